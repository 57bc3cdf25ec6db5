#pragma once
// The game's content-package service: a process-wide queue of package keys still to download
// and a list of keys already downloaded, plus loads, instantiations and releases by key for
// every other part. Its routines run on a host component passed in by the caller and stop with
// it; a host that is gone or inactive never calls back.
//
// A download check works on the keys queued when it starts (it takes them off the queue), so
// checks running side by side never drop each other's keys: a key queued while a check runs
// waits for the next check. A key whose size query or download fails is reported (one error
// line, and `false` to callers that ask for the outcome) and is not recorded as downloaded.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/packages/content_packages.h"
#include "engine/routine.h"

/// The content-package service (static only).
class AssetsManager {
 public:
  AssetsManager() = delete;

  /// Keys queued for download (a key may be queued twice); a check takes what it finds.
  static std::vector<std::string> DownloadList;
  /// Keys downloaded (or found to need no download) in this process; only grows.
  static std::vector<std::string> DownloadDoneList;

  /// The package system every operation goes to.
  static engine::packages::ContentPackages& Packages() { return engine::packages::ContentPackages::Default(); }

  /// Queues `key` unless it is downloaded already (then logs ">>> 已載： " + key).
  static void AddDownloadList(const std::string& key);
  /// Records `key` as downloaded unless it is listed already (then logs ">>> 已載： " + key).
  static void AddDoneList(const std::string& key);
  /// True when `key` was downloaded in this process (logs the done list's length).
  static bool IsAssetExist(const std::string& key);

  /// Sizes and downloads the queued keys on `host`, then calls `OnCompleted`; with nothing
  /// queued it calls back at once, before returning. Failures are logged; the call still comes.
  static void CheckDownLoad(engine::Component* host, std::function<void()> OnCompleted);
  /// As above; `OnCompleted` learns whether every key downloaded.
  static void CheckDownLoad(engine::Component* host, std::function<void(bool)> OnCompleted);

  /// Asks for the download size of `key` on `host`; `callback` receives the answer.
  static void CheckDownloadSize(engine::Component* host, const std::string& key,
                                std::function<void(engine::packages::DownloadSizeOperation&)> callback);

  /// Loads the asset of `key` as a T on `host`; `callback` receives the finished load, failed or not.
  template <class T>
  static void LoadAsset(engine::Component* host, const std::string& key,
                        std::function<void(engine::packages::LoadOperation<T>&)> callback) {
    auto op = Packages().LoadAssetAsync<T>(key);
    Await(host, op, [op, callback = std::move(callback)] {
      if (callback) callback(*op);
    });
  }

  /// Instantiates the object template of `key` (no parent, tracked) on `host`; `callback`
  /// receives the finished instantiation, failed or not.
  static void InstantiateAsset(engine::Component* host, const std::string& key,
                               std::function<void(engine::packages::InstantiateOperation&)> callback);

  /// Gives back an asset loaded by key.
  template <class T>
  static void UnLoadAsset(const std::shared_ptr<T>& asset) {
    if (asset) Packages().Release(asset.get());
  }
  /// Releases and destroys an instance made by InstantiateAsset.
  static void UnLoadInstantiate(engine::GameObject* instance);

  /// Forgets both lists (tests; a new process starts with them empty).
  static void ResetForTests();

 private:
  // Runs `then` on `host` once `op` is done (at once without a host); nothing when the host goes.
  static void Await(engine::Component* host, std::shared_ptr<engine::AsyncOperation> op, std::function<void()> then);
  static engine::Routine AwaitRoutine(std::shared_ptr<engine::AsyncOperation> op, std::function<void()> then);
  static engine::Routine CheckDownLoadRoutine(std::function<void(bool)> onCompleted);
};

#pragma once
// Scene components over the content-package service: AssetsHandle takes download keys and
// size-check requests from the trigger bus and fires one of two scene-wired events; the
// downloader AssetsDownload fetches its keys one after another with progress on the start-up
// bar and fires a scene-wired event when done. The lobby's game tiles use a subclass of it.
//
// A download that fails is logged at error level and its key is not recorded as downloaded.
// When the scene wires DownLoadFailedEvent, a run with a failed key fires that event instead
// of finishing; left unwired, the run finishes as usual so the boot goes on without the key.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/packages/content_packages.h"
#include "engine/routine.h"
#include "framework/assets/asset_types.h"

class AssetsDownload;

/// Sizes key lists and queues keys for a downloader, on requests from the trigger bus.
class AssetsHandle : public engine::Component {
 public:
  /// The ID that "AddDownloadKey" requests must carry to reach this handle.
  int32_t _handlerID = 0;
  /// The keys to size; replaced by each bus size check.
  std::vector<std::string> checkList;
  /// Fired at the end of the first-frame setup.
  engine::EventList start;
  /// Fired when the summed size is 0 or less.
  engine::EventList DontNeedToDownload;
  /// Fired when the summed size is above 0.
  engine::EventList NeedToDownload;
  /// The downloader that receives the queued keys.
  engine::Handle<AssetsDownload> _downloader;
  /// Keys in the running check.
  int32_t checkCount = 0;
  /// Size answers received in the running check.
  int32_t respondCount = 0;
  /// Sum of the running check's answers, bytes.
  int64_t downLoadSize = 0;

  /// Broadcasts "AddDownloadKey" with the key and the boxed handler ID.
  static void AddDownload(int32_t handlerID, const std::string& addKey);
  /// Broadcasts "CheckAssetSize" with the key list as object.
  static void StartCheckAssetSize(const std::vector<std::string>& assetKeys);

  /// "AddDownloadKey": queues `s` on the downloader when the ID in `o` is this handle's.
  void AddDownload(const std::string& s, const engine::Boxed& o);
  /// "CheckAssetSize": sizes the list in `o` after 3 seconds.
  void CheckAssetSize(const std::string& s, const engine::Boxed& o);
  /// Sizes the scene-set `checkList` at once.
  void CheckAsset();
  /// One size answer.
  void OnCompleted(engine::packages::DownloadSizeOperation& handle);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  void RunCheck(std::vector<std::string> keys);
  void Answer(std::uint64_t generation, engine::packages::DownloadSizeOperation& handle);
  std::uint64_t generation_ = 0;
  engine::ScopedConnection addDownloadKey_;  // bound at start
  engine::ScopedConnection checkAssetSize_;  // bound at start
};

/// Downloads its keys one after another and fires DownLoadDoneEvent when done.
class AssetsDownload : public engine::Component {
 public:
  /// The keys this component downloads, in order.
  std::vector<std::string> _downLoadList;
  /// Fired when the downloads are done.
  engine::EventList DownLoadDoneEvent;
  /// Fired instead of finishing when a key failed (when wired).
  engine::EventList DownLoadFailedEvent;

  /// Appends a key unless the list holds it.
  void AddToDownloadList(const std::string& addValue);
  /// Loads the first key as a slot configuration after the downloads.
  virtual void Preload();
  /// Downloads without a finishing callback.
  void Download() { Download(std::function<void()>()); }
  /// Downloads, then calls `onFinish`.
  virtual void Download(std::function<void()> onFinish);
  /// The download routine.
  virtual engine::Routine IDownload(std::function<void()> onFinish);
  /// A slot configuration load ended (null when none was loaded): fires DownLoadDoneEvent.
  virtual void OnCompleted(engine::packages::LoadOperation<SlotGameConfigAsset>* handle);
  /// Reports the download size (nothing in this class).
  virtual void GetSize() {}

  void ReadFields(engine::Fields& fields) override;

 protected:
  /// After a run in which `failedKeys` failed: fires DownLoadFailedEvent and returns false when
  /// it is wired; otherwise logs that the run goes on and returns true.
  bool ContinueAfterFailure(const std::vector<std::string>& failedKeys);
  /// Loads the first key as a slot configuration and hands it to OnCompleted.
  void LoadFirstConfig();
};

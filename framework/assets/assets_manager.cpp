/*
 * Queues package keys and works through the queue in a coroutine that sizes a key, downloads it
 * when it has bytes to fetch, and records it as done. The two static lists are shared by the
 * callers in the process, and a running check reads the queue live, so code that touches it must
 * expect changes across a suspension. Single-key requests start their operation first and then go
 * through Await, which picks between a host coroutine and the operation's own completion event.
 */
#include "framework/assets/assets_manager.h"

#include <algorithm>

#include "engine/boxed.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"

std::vector<std::string> AssetsManager::DownloadList;
std::vector<std::string> AssetsManager::DownloadDoneList;

namespace {
// Exact, case-sensitive match by linear search.
bool Listed(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}
}  // namespace

void AssetsManager::AddDownloadList(const std::string& key) {
  if (Listed(DownloadDoneList, key)) {
    engine::log::Info(">>> 已載： " + key);
    return;
  }
  DownloadList.push_back(key);
}

void AssetsManager::AddDoneList(const std::string& key) {
  if (Listed(DownloadDoneList, key)) {
    engine::log::Info(">>> 已載： " + key);
    return;
  }
  DownloadDoneList.push_back(key);
}

// Answers from the list alone, without asking the package system: a key counts once a check has
// finished it or AddDoneList has recorded it.
bool AssetsManager::IsAssetExist(const std::string& key) {
  engine::log::Info("目前DownloadDownList長度:{0}", DownloadDoneList.size());
  return Listed(DownloadDoneList, key);
}

void AssetsManager::CheckDownLoad(engine::Component* host, std::function<void()> OnCompleted) {
  // Adapts to the other overload by dropping the outcome, so this caller is called back after a
  // run with failed keys too. The wrapper itself is non-empty, hence the null test on the caller's
  // function inside it.
  CheckDownLoad(host, std::function<void(bool)>([OnCompleted = std::move(OnCompleted)](bool) {
                  if (OnCompleted) OnCompleted();
                }));
}

void AssetsManager::CheckDownLoad(engine::Component* host, std::function<void(bool)> OnCompleted) {
  // Tested before the host, so an empty queue reports success even when the host is null or
  // inactive.
  if (DownloadList.empty()) {
    if (OnCompleted) OnCompleted(true);
    return;
  }
  // The callback is dropped on this path; a caller that waits for it has to pass an active host.
  if (!engine::Alive(host) || !host->gameObject().ActiveInHierarchy()) {
    engine::log::Error("[AssetsManager] a download check needs an active host; the queued keys stay queued");
    return;
  }
  host->StartCoroutine(CheckDownLoadRoutine(std::move(OnCompleted)));
}

engine::Routine AssetsManager::CheckDownLoadRoutine(std::function<void(bool)> onCompleted) {
  auto& packages = Packages();
  packages.ClearDependencyCacheAsync(DownloadList);  // not waited for: it runs before the size queries
  bool allDownloaded = true;
  // The queue is read by index as it stands at each step: a key queued while the check runs is
  // handled by it too, and checks running at once share the queue (the first to finish empties it).
  for (std::size_t j = 0; j < DownloadList.size(); ++j) {
    // Copied, not referenced: other code may push to or clear the list while the routine is
    // suspended, which would leave a reference dangling.
    const std::string key = DownloadList[j];
    auto size = packages.GetDownloadSizeAsync({key});
    co_await size;
    engine::log::Info(">>> Start Download 【" + key + "】 Size：" + std::to_string(size->Result()));
    if (!size->Succeeded()) {
      engine::log::Error("[AssetsManager] 【{}】 cannot be sized: {}; it is not recorded as downloaded", key,
                         size->Error());
      allDownloaded = false;
      continue;
    }
    // A size of 0 means nothing to fetch, and the key goes straight to the done list. With A at 0
    // bytes, B at 500 failing and C at 300 succeeding, the list gains A and C and the callback
    // receives false.
    if (size->Result() > 0) {
      auto download = packages.DownloadDependenciesAsync({key});
      // Polled once a frame rather than awaited, so that progress can be broadcast while the
      // download runs.
      while (!download->IsDone()) {
        TriggerManager::Broadcast(framework_events::kLoadingScreenProgessUpdate, TriggerType::Trigger, std::string(),
                                  engine::Boxed(download->Progress()));
        co_await engine::EndOfFrame{};
      }
      if (!download->Succeeded()) {
        engine::log::Error("[AssetsManager] download of 【{}】 failed: {}; it is not recorded as downloaded", key,
                           download->Error());
        allDownloaded = false;
        continue;
      }
    }
    DownloadDoneList.push_back(key);
  }
  // Failed keys leave the queue as well, so a retry has to queue them again. Clearing comes before
  // the callback because the callback may queue new keys, which a later clear would drop.
  DownloadList.clear();
  if (onCompleted) onCompleted(allDownloaded);
}

void AssetsManager::CheckDownloadSize(engine::Component* host, const std::string& key,
                                      std::function<void(engine::packages::DownloadSizeOperation&)> callback) {
  auto op = Packages().GetDownloadSizeAsync({key});
  Await(host, op, [op, callback = std::move(callback)] {
    if (callback) callback(*op);
  });
}

void AssetsManager::InstantiateAsset(engine::Component* host, const std::string& key,
                                     std::function<void(engine::packages::InstantiateOperation&)> callback) {
  auto op = Packages().InstantiateAsync(key);
  Await(host, op, [op, callback = std::move(callback)] {
    if (callback) callback(*op);
  });
}

void AssetsManager::UnLoadInstantiate(engine::GameObject* instance) {
  if (instance) Packages().ReleaseInstance(instance);
}

void AssetsManager::ResetForTests() {
  DownloadList.clear();
  DownloadDoneList.clear();
}

void AssetsManager::Await(engine::Component* host, std::shared_ptr<engine::AsyncOperation> op,
                          std::function<void()> then) {
  // A null host means the work belongs to no component: the continuation hangs on the operation. A
  // host that is given but gone drops the continuation instead, though the operation has already
  // been started.
  if (host == nullptr) {
    op->OnCompleted([then = std::move(then)](engine::AsyncOperation&) {
      if (then) then();
    });
    return;
  }
  if (!engine::Alive(host)) return;
  host->StartCoroutine(AwaitRoutine(std::move(op), std::move(then)));
}

// Both parameters are taken by value so that the coroutine frame owns them while it is suspended.
engine::Routine AssetsManager::AwaitRoutine(std::shared_ptr<engine::AsyncOperation> op, std::function<void()> then) {
  co_await op;
  if (then) then();
}

/*
 * Finds out whether assets must be downloaded, and downloads them. AssetsHandle's static calls
 * broadcast requests, which reach each handle whose Start has connected it: a key goes on to the
 * downloader of the handle with the matching ID, and a size check adds up one answer per key and
 * raises one of two events. AssetsDownload works through its key list in a coroutine, one key at a
 * time, then raises its done event or hands the failures to the failure event. Callbacks hold
 * engine handles because a query or load can outlast its component.
 */
#include "framework/assets/assets_download.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "framework/assets/assets_manager.h"
#include "framework/events/delay_do.h"
#include "framework/events/time_counter.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/scene_loading.h"

namespace {

// The percentage of a fraction as at least three digits ("025", "100").
std::string ThreeDigits(float p) { return fmt::format("{:03d}", static_cast<int>(std::lround(p * 100.f))); }

std::string Join(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& k : keys) out += (out.empty() ? "" : ", ") + k;
  return out;
}

}  // namespace

// ---- AssetsHandle ----------------------------------------------------------------------

void AssetsHandle::AddDownload(int32_t handlerID, const std::string& addKey) {
  // All connected handles receive this and the ID picks the taker; two handles sharing an ID would
  // both add the key.
  TriggerManager::Broadcast(TriggerIDCollection::AssetsControl::AddDownloadKey, TriggerType::Trigger, addKey,
                            engine::Boxed(handlerID));
}

void AssetsHandle::StartCheckAssetSize(const std::vector<std::string>& assetKeys) {
  TriggerManager::Broadcast(TriggerIDCollection::AssetsControl::CheckAssetSize, TriggerType::Trigger, std::string(),
                            engine::Boxed(assetKeys));
}

void AssetsHandle::Start() {
  // AddDownload is overloaded with the static sender, so the cast is needed to name the member
  // version.
  addDownloadKey_ = TriggerManager::Connect(
      TriggerIDCollection::AssetsControl::AddDownloadKey,
      TriggerCallBack::Bind(this, static_cast<void (AssetsHandle::*)(const std::string&, const engine::Boxed&)>(
                                      &AssetsHandle::AddDownload)),
      {});
  checkAssetSize_ = TriggerManager::Connect(TriggerIDCollection::AssetsControl::CheckAssetSize,
                                            TriggerCallBack::Bind(this, &AssetsHandle::CheckAssetSize), {});
  // Comes after both connections, so a listener of `start` can broadcast a request that this
  // handle hears.
  start.Invoke();
}

void AssetsHandle::AddDownload(const std::string& s, const engine::Boxed& o) {
  int32_t id = 0;
  // A payload that is no number is dropped here, so the exception does not travel back into the
  // broadcast.
  try {
    id = engine::ToInt32(o);
  } catch (const engine::ConversionError& e) {
    engine::log::Warning("[AssetsHandle] \"AddDownloadKey\" for \"{}\" carries no handler ID ({})", s, e.what());
    return;
  }
  // Not an error: the broadcast also reaches handles it is not meant for.
  if (id != _handlerID) return;
  if (auto* downloader = _downloader.Get()) downloader->AddToDownloadList(s);
  else engine::log::Warning("[AssetsHandle] handler {} has no downloader for \"{}\"", _handlerID, s);
}

void AssetsHandle::CheckAssetSize(const std::string&, const engine::Boxed& o) {
  const auto* list = o.As<std::vector<std::string>>();
  if (!list) {
    engine::log::Warning("[AssetsHandle] \"CheckAssetSize\" carries no key list ({})", o.TypeName());
    return;
  }
  // Copied because the boxed list belongs to the broadcast, while the coroutine uses the keys
  // after the delay.
  std::vector<std::string> keys = *list;
  engine::Handle<AssetsHandle> self(this);
  StartCoroutine(DelayDoFunc::DelayDo(
      [self, keys] {
        if (auto* h = self.Get()) {
          h->checkList = keys;
          h->RunCheck(keys);
        }
      },
      3.0f));
}

// Repeats the check with the list read from the fields, or with the one from the latest delayed
// check.
void AssetsHandle::CheckAsset() { RunCheck(checkList); }

void AssetsHandle::RunCheck(std::vector<std::string> keys) {
  // Each check counts afresh: answers of an earlier check that arrive late are ignored.
  const std::uint64_t generation = ++generation_;
  // The totals are set before the first query, so an answer that arrives inside the loop cannot
  // complete the check too early. An empty list sends no query and raises neither event.
  checkCount = static_cast<int32_t>(keys.size());
  respondCount = 0;
  downLoadSize = 0;
  engine::Handle<AssetsHandle> self(this);
  for (const auto& key : keys) {
    // Each answer carries the number of its check: once a second check has raised generation_ to
    // 2, an answer marked 1 is dropped.
    AssetsManager::CheckDownloadSize(this, key, [self, generation](engine::packages::DownloadSizeOperation& handle) {
      if (auto* h = self.Get()) h->Answer(generation, handle);
    });
  }
}

void AssetsHandle::OnCompleted(engine::packages::DownloadSizeOperation& handle) { Answer(generation_, handle); }

void AssetsHandle::Answer(std::uint64_t generation, engine::packages::DownloadSizeOperation& handle) {
  if (generation != generation_) return;
  if (!handle.Succeeded()) engine::log::Error("[AssetsHandle] a size query failed: {}", handle.Error());
  // A failed query counts as an answer too; otherwise respondCount would not reach checkCount and
  // no event would follow.
  respondCount += 1;
  downLoadSize += handle.Result();
  // Raises one event, on the last answer. Three keys with sizes 0, 0 and 500 do nothing twice,
  // then reach 3 of 3 with a total of 500 and raise NeedToDownload.
  if (respondCount != checkCount) return;
  if (downLoadSize <= 0) DontNeedToDownload.Invoke();
  else NeedToDownload.Invoke();
}

void AssetsHandle::ReadFields(engine::Fields& fields) {
  fields.Read("_handlerID", _handlerID);
  fields.Read("checkList", checkList);
  fields.Read("start", start);
  fields.Read("DontNeedToDownload", DontNeedToDownload);
  fields.Read("NeedToDownload", NeedToDownload);
  fields.Read("_downloader", _downloader);
}

// ---- AssetsDownload --------------------------------------------------------------------

void AssetsDownload::AddToDownloadList(const std::string& addValue) {
  // Skips duplicates and keeps the order of arrival; the first key is the one LoadFirstConfig
  // loads.
  if (std::find(_downLoadList.begin(), _downLoadList.end(), addValue) == _downLoadList.end())
    _downLoadList.push_back(addValue);
}

void AssetsDownload::Download(std::function<void()> onFinish) { StartCoroutine(IDownload(std::move(onFinish))); }

void AssetsDownload::Preload() {
  engine::Handle<AssetsDownload> self(this);
  StartCoroutine(IDownload([self] {
    if (auto* d = self.Get()) d->LoadFirstConfig();
  }));
}

void AssetsDownload::LoadFirstConfig() {
  // front() on an empty vector is undefined, so this test has to come first.
  if (_downLoadList.empty()) {
    engine::log::Error("[AssetsDownload] \"{}\" has no key to load a slot configuration from", name());
    return;
  }
  engine::Handle<AssetsDownload> self(this);
  AssetsManager::LoadAsset<SlotGameConfigAsset>(this, _downLoadList.front(),
                                                [self](engine::packages::LoadOperation<SlotGameConfigAsset>& op) {
                                                  if (auto* d = self.Get()) d->OnCompleted(&op);
                                                });
}

void AssetsDownload::OnCompleted(engine::packages::LoadOperation<SlotGameConfigAsset>*) { DownLoadDoneEvent.Invoke(); }

// Tells IDownload whether to finish normally. Listeners on the failure event take over and stop
// it; without any, the failure is logged and the run goes on.
bool AssetsDownload::ContinueAfterFailure(const std::vector<std::string>& failedKeys) {
  if (failedKeys.empty()) return true;
  if (!DownLoadFailedEvent.Empty()) {
    engine::log::Error("[AssetsDownload] \"{}\": {} failed to download", name(), Join(failedKeys));
    DownLoadFailedEvent.Invoke();
    return false;
  }
  engine::log::Warning("[AssetsDownload] \"{}\": {} failed to download; going on without it", name(), Join(failedKeys));
  return true;
}

// The callback is taken by value so that it lives in the coroutine's frame across every
// suspension.
engine::Routine AssetsDownload::IDownload(std::function<void()> onFinish) {
  auto& packages = AssetsManager::Packages();
  float lastReported = 0.f;
  // A snapshot: keys added while the coroutine is suspended wait for the next run, and the loop's
  // indexes stay valid.
  const std::vector<std::string> keys = _downLoadList;
  const float count = static_cast<float>(keys.size());
  std::vector<std::string> failed;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string key = keys[i];
    auto size = packages.GetDownloadSizeAsync({key});
    co_await size;
    if (!size->Succeeded()) {
      engine::log::Error("[AssetsDownload] 【{}】 cannot be sized: {}", key, size->Error());
      failed.push_back(key);
      continue;
    }
    // Nothing to fetch: the key is neither a failure nor recorded as done.
    if (size->Result() <= 0) continue;
    TimeCounter::CountStart("下載" + key);
    auto download = packages.DownloadDependenciesAsync({key});
    while (!download->IsDone()) {
      const float p = download->GetDownloadStatus().Percent();
      // Reports in steps of at least a quarter: after 0.3 was reported, 0.5 is passed over and 0.6
      // is shown.
      if (std::fabs(p - lastReported) >= 0.25f) {
        engine::log::Info("【Bundle Downloading】 Asset_{0}...{1}  {2}%", key, p, ThreeDigits(p));
        lastReported = p;
        // Maps the whole run onto 0.2 to 0.6 of the bar. With four keys, the second at half gives
        // (0.5 + 1) / 4 * 0.4 + 0.2 = 0.35.
        SceneProgressComponentHelper::UpdateLogoPercentage(
            (p + static_cast<float>(i)) / count * 0.4f + 0.2f,
            "Bundle Downloading: Asset_" + key + " " + ThreeDigits(p) + " ...");
      }
      // Hands control back each frame; without it the loop would hold the thread until the
      // download ended.
      co_await engine::EndOfFrame{};
    }
    // Stops the timing before the result is examined, so a failed download closes its count too.
    TimeCounter::CountFinish();
    if (!download->Succeeded()) {
      engine::log::Error("[AssetsDownload] download of 【{}】 failed: {}; it is not recorded as downloaded", key,
                         download->Error());
      failed.push_back(key);
      continue;
    }
    AssetsManager::AddDoneList(key);
  }
  co_await engine::WaitForSeconds{2.f};
  // Once the failure event has taken over, neither the done event nor onFinish runs.
  if (!ContinueAfterFailure(failed)) co_return;
  DownLoadDoneEvent.Invoke();
  if (onFinish) onFinish();
}

void AssetsDownload::ReadFields(engine::Fields& fields) {
  fields.Read("_downLoadList", _downLoadList);
  fields.Read("DownLoadDoneEvent", DownLoadDoneEvent);
  fields.Read("DownLoadFailedEvent", DownLoadFailedEvent);
}

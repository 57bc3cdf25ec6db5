/*
 * Takes a game tile's content from download to loaded configuration. IDownload sizes and fetches
 * the keys one after another, reporting to the tile, then waits and passes on to
 * LoadWhatTheGameNeeds unless ContinueAfterFailure refuses. From there the language pack comes
 * first, when a label is set, then the slot configuration, and the chain ends in OnCompleted.
 * GetSize and LoadConfig are separate entries that run their own routines and do not fire
 * DownLoadDoneEvent.
 */
#include "framework/assets/test_download.h"

#include "engine/log.h"
#include "framework/assets/assets_manager.h"
#include "framework/localisation/language.h"

// Casts each component of the object to the interface and passes over one that is no longer alive.
// The routines call this again after each wait instead of keeping the pointer, since the tile may
// be destroyed between frames.
IGameSelectTile* TestDownload::Tile() const {
  engine::GameObject* object = _gameSelect.Get();
  if (!object) return nullptr;
  for (const auto& c : object->Components())
    if (auto* tile = dynamic_cast<IGameSelectTile*>(c.get()); tile && engine::Alive(c.get())) return tile;
  return nullptr;
}

void TestDownload::Preload() { StartCoroutine(IDownload(std::function<void()>())); }

engine::Routine TestDownload::IDownload(std::function<void()> onDownFinish) {
  auto& packages = AssetsManager::Packages();
  // The loop runs over a copy because it suspends inside its body; a change to _downLoadList
  // during a wait would otherwise invalidate the iteration.
  const std::vector<std::string> keys = _downLoadList;
  std::vector<std::string> failed;
  for (const std::string& key : keys) {
    auto size = packages.GetDownloadSizeAsync({key});
    co_await size;
    if (!size->Succeeded()) {
      engine::log::Error("[TestDownload] 【{}】 cannot be sized: {}", key, size->Error());
      failed.push_back(key);
      continue;
    }
    // The division drops the remainder: 2,750,000 bytes are shown as 2, and 999,999 bytes as 0.
    if (IGameSelectTile* tile = Tile()) tile->SetDataSize(static_cast<float>(WholeMegabytes(size->Result())));
    engine::log::Info(">>> Start Download 【" + key + "】 Size：" + std::to_string(size->Result()));
    // With nothing to fetch, the key skips both the download and AddDoneList.
    if (size->Result() <= 0) continue;
    auto download = packages.DownloadDependenciesAsync({key});
    while (!download->IsDone()) {
      if (IGameSelectTile* tile = Tile()) tile->UpdatePercentComplete(download->Progress(), 1.f);
      co_await engine::EndOfFrame{};
    }
    // IsDone ends the loop above for a failed download too, so success has to be checked before
    // the key is recorded.
    if (!download->Succeeded()) {
      engine::log::Error("[TestDownload] download of 【{}】 failed: {}; it is not recorded as downloaded", key,
                         download->Error());
      failed.push_back(key);
      continue;
    }
    AssetsManager::AddDoneList(key);
  }
  if (_demo) {
    if (IGameSelectTile* tile = Tile()) tile->SetDataSize(static_cast<float>(_demoDataSize));
    // The fill runs from 0.02 in steps of 0.01, one per frame, so it takes about 98 frames and its
    // length depends on the frame rate.
    float p = 0.02f;
    if (IGameSelectTile* tile = Tile()) tile->UpdatePercentComplete(p, 1.f);
    co_await engine::EndOfFrame{};
    while (p < 1.f) {
      p += 0.01f;
      if (IGameSelectTile* tile = Tile()) tile->UpdatePercentComplete(p, 1.f);
      co_await engine::EndOfFrame{};
    }
  }
  co_await engine::WaitForSeconds{2.f};
  // A refusal ends the routine here: neither onDownFinish nor the loading below runs.
  if (!ContinueAfterFailure(failed)) co_return;
  if (onDownFinish) onDownFinish();
  LoadWhatTheGameNeeds();
}

void TestDownload::LoadWhatTheGameNeeds() {
  // The loads finish later, when this component may already be gone, so the callbacks hold a
  // handle and test it instead of capturing a raw pointer.
  engine::Handle<TestDownload> self(this);
  auto loadConfig = [self] {
    TestDownload* d = self.Get();
    if (!d) return;
    // Calling front() on an empty list is undefined, so this case goes straight to OnCompleted,
    // which still fires the event for those waiting on it.
    if (d->_downLoadList.empty()) {
      engine::log::Error("[TestDownload] \"{}\" has no configuration key", d->name());
      d->OnCompleted(nullptr);
      return;
    }
    AssetsManager::LoadAsset<SlotGameConfigAsset>(d, d->_downLoadList.front(),
                                                  [self](engine::packages::LoadOperation<SlotGameConfigAsset>& op) {
                                                    if (auto* t = self.Get()) t->OnCompleted(&op);
                                                  });
  };
  if (!_addressableLanguageLabel.empty()) {
    engine::log::Info("Language開始AB讀取");
    AssetsManager::LoadAsset<LanguageConfig>(
        this, Language::GetGameLanguageConfigName(_addressableLanguageLabel),
        [loadConfig](engine::packages::LoadOperation<LanguageConfig>& op) {
          engine::log::Info("Language讀取OVER");
          if (Language* language = Language::Instance()) language->OnSelectGame(op.Result());
          else engine::log::Warning("[TestDownload] no language service to take the game's pack");
          // Called whatever the language load brought, so a missing language pack or service does
          // not hold back the configuration.
          loadConfig();
        });
    return;
  }
  // Reached only without a language label. A fish game takes no slot configuration, so it finishes
  // at once.
  IGameSelectTile* tile = Tile();
  if (tile && tile->IsFishGame()) {
    OnCompleted(nullptr);
    return;
  }
  loadConfig();
}

void TestDownload::OnCompleted(engine::packages::LoadOperation<SlotGameConfigAsset>* handle) {
  IGameSelectTile* tile = Tile();
  // A fish tile is left alone even if the language path loaded a configuration. A slot tile gets
  // nullptr when the load failed, and the event fires in each of these cases.
  if (tile && !tile->IsFishGame()) tile->SetConfig(handle && handle->Succeeded() ? handle->Result() : nullptr);
  DownLoadDoneEvent.Invoke();
}

void TestDownload::GetSize() { StartCoroutine(GetSizeRoutine()); }

engine::Routine TestDownload::GetSizeRoutine() {
  // Every answer is waited for: the package system answers on a later frame, so reading the
  // answers at once would always report nothing.
  std::vector<std::shared_ptr<engine::packages::DownloadSizeOperation>> answers;
  // The queries are all started before the first one is awaited, so their waits overlap instead of
  // adding up.
  for (const auto& key : _downLoadList) answers.push_back(AssetsManager::Packages().GetDownloadSizeAsync({key}));
  int64_t total = 0;
  for (auto& answer : answers) {
    co_await answer;
    if (!answer->Succeeded()) engine::log::Error("[TestDownload] a size query failed: {}", answer->Error());
    total += answer->Result();
  }
  // The bytes are summed before the division: two keys of 600,000 bytes give 1, whereas dividing
  // each first would give 0.
  if (IGameSelectTile* tile = Tile()) tile->SetDataSize(static_cast<float>(WholeMegabytes(total)));
}

void TestDownload::LoadConfig() { StartCoroutine(LoadConfigRoutine()); }

engine::Routine TestDownload::LoadConfigRoutine() {
  if (_downLoadList.empty()) {
    engine::log::Error("[TestDownload] \"{}\" has no configuration key", name());
    co_return;
  }
  const std::string key = _downLoadList.front();
  auto download = AssetsManager::Packages().DownloadDependenciesAsync({key});
  co_await download;
  // Success decides only whether the key is recorded; the load below is attempted either way.
  if (download->Succeeded()) {
    AssetsManager::AddDoneList(key);
  } else {
    engine::log::Error("[TestDownload] download of 【{}】 failed: {}; it is not recorded as downloaded", key,
                       download->Error());
  }
  engine::Handle<TestDownload> self(this);
  AssetsManager::LoadAsset<SlotGameConfigAsset>(this, key,
                                                [self](engine::packages::LoadOperation<SlotGameConfigAsset>& op) {
                                                  if (auto* d = self.Get()) d->ApplyConfig(&op);
                                                });
}

// Unlike OnCompleted, this neither asks whether the tile is a fish game nor fires
// DownLoadDoneEvent.
void TestDownload::ApplyConfig(engine::packages::LoadOperation<SlotGameConfigAsset>* handle) {
  if (IGameSelectTile* tile = Tile()) tile->SetConfig(handle && handle->Succeeded() ? handle->Result() : nullptr);
}

void TestDownload::ReadFields(engine::Fields& fields) {
  AssetsDownload::ReadFields(fields);
  fields.Read("_gameSelect", _gameSelect);
  fields.Read("_demo", _demo);
  fields.Read("_demoDataSize", _demoDataSize);
  fields.Read("_addressableLanguageLabel", _addressableLanguageLabel);
}

/*
 * Carries the client from the start-up scene to the lobby as a chain of flow states. A state does
 * its step in Process, and the flow moves on when the IsFinished trigger is set, either there or
 * later from a load callback. LobbyState prepares more in Preload, in a fixed order: persistent
 * objects, player record, panels. Those callbacks can arrive after the state is gone or has been
 * left, so they check a life token, an entry number and an active flag before touching it.
 * LogoState and LobbyState share the list of boot scenes, which decides what survives a return to
 * the logo. A step the boot cannot do without ends in StopBoot when it fails.
 */
#include "framework/flow/boot_states.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "engine/application.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/packages/content_packages.h"
#include "engine/scene_loader.h"
#include "engine/ui/sprite.h"
#include "framework/assets/asset_types.h"
#include "framework/assets/assets_download.h"
#include "framework/assets/assets_manager.h"
#include "framework/events/framework_events.h"
#include "framework/events/time_counter.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_services.h"
#include "framework/flow/boot_settings.h"
#include "framework/flow/game_flow.h"
#include "framework/localisation/language.h"
#include "framework/native/native_bridge.h"
#include "framework/ui/stackable_ui.h"
#include "framework/utility/seam.h"

namespace {

// The package handler of the start-up scene that downloads the lobby language package.
constexpr int32_t kLanguageHandlerID = 1001;

constexpr const char* kStartUpScene = "StartUp";
constexpr const char* kLogoScene = "Logo";
constexpr const char* kDontDestroyKey = "DontDestroy";
constexpr const char* kClientSocketKey = "ClientSocket";
constexpr const char* kAdjustEventManagerKey = "AdjustEventManager";
constexpr const char* kLoadingLobbyEvent = framework_events::kLoadingLobby;

}  // namespace

namespace Zolv::Varemo::GameFlow {
namespace {

// True while the behaviour watched by `alive` still exists.
bool Alive(const std::weak_ptr<const void>& alive) { return !alive.expired(); }

}  // namespace

// The log line appears only when the value passes the recorded percentage, so repeated or lower
// reports stay quiet; the display call is made either way. Percent runs from 0 to 1: 0.92 is
// logged as 92%.
void SetBootProgress(float percent, const std::string& text) {
  if (percent > SceneProgressComponentHelper::_currentPercent)
    engine::log::Info("[Boot] {}% {}", static_cast<int>(std::lround(percent * 100.f)), text);
  SceneProgressComponentHelper::UpdateLogoPercentage(percent, text);
}

// Needed when the boot runs again: with a mark of 0.92 left from an earlier pass, the report of
// 0.2 would count as no progress and not be logged.
void ResetBootProgress() { SceneProgressComponentHelper::_currentPercent = 0.f; }

// With no current application this only logs and returns, so callers must leave their own path
// after it.
void StopBoot(const std::string& reason) {
  engine::log::Error("[Boot] {}: the boot cannot go on; the client stops", reason);
  if (engine::Application* app = engine::Application::Current()) app->Quit(kBootFailedExitStatus);
}

// ---- StartUpState ------------------------------------------------------------------------

void StartUpState::Process() {
  // Registered before the bridge is looked up, so pictures can get their atlases even when there
  // is no bridge. Process sets no flow trigger, on success either; it only starts the SDK.
  engine::ui::SpriteAtlasManager::SetAtlasRequested(&StartUpState::RequestAtlas);
  NativeBridge* bridge = NativeBridge::Instance();
  if (bridge == nullptr) {
    engine::log::Error("[StartUpState] no SDK bridge in the scene: the account SDK cannot start");
    return;
  }
  bridge->InitializePlugin(std::string(NativeBridge::kPluginName));
}

// Answers only with a loaded atlas. On a missing key, a wrong type, a failed load or unreadable
// data it logs and returns without running the callback.
void StartUpState::RequestAtlas(const std::string& tag,
                                std::function<void(std::shared_ptr<engine::ui::SpriteAtlas>)> callback) {
  engine::log::Info("【SPRITE ATLAS MANAGER】要求" + tag);
  // A picture names its atlas; the atlas comes from its file under SpriteAtlas/ or from a content
  // package key of that name. A key of that name that holds something else (a machine's scene is
  // named like its atlas) is not loaded as an atlas: the missing file is what is reported, once.
  const engine::packages::AssetEntry* entry = AssetsManager::Packages().GetCatalog().FindAsset(tag);
  if (entry == nullptr || entry->type != engine::packages::AssetTypeName<engine::ui::SpriteAtlas>::value) {
    static std::set<std::string, std::less<>> reported;
    // insert reports true only the first time a tag is added, which limits the error to one line
    // per tag however many pictures ask for it.
    if (reported.insert(tag).second)
      engine::log::Error("【SPRITE ATLAS MANAGER】the sprite atlas {} is missing: no file SpriteAtlas/{}.json", tag,
                         tag);
    return;
  }
  auto op = AssetsManager::Packages().LoadAssetAsync(tag);
  // The callback reads the operation it is handed (holding `op` in it would make a cycle).
  op->OnCompleted([tag, callback = std::move(callback)](engine::AsyncOperation& done) {
    auto* op = static_cast<engine::packages::AssetOperation*>(&done);
    if (!op->Succeeded() || op->RawAsset() == nullptr) {
      engine::log::Error("【SPRITE ATLAS MANAGER】{} failed to load: {}", tag, op->Error());
      return;
    }
    std::string error;
    std::optional<nlohmann::json> data = engine::packages::ParseAssetJson(*op->RawAsset(), error);
    std::shared_ptr<engine::ui::SpriteAtlas> atlas =
        data ? engine::ui::SpriteAtlas::FromJson(*data, op->RawAsset()->Describe()) : nullptr;
    if (!atlas) {
      engine::log::Error("【SPRITE ATLAS MANAGER】{} is not a sprite atlas {}", tag, error);
      return;
    }
    if (callback) callback(std::move(atlas));
  });
}

// ---- LogoState ---------------------------------------------------------------------------

void LogoState::Process() {
  // The scene to unload is chosen before the logo load starts, so it names the scene the flow came
  // from: the start-up scene on the first pass, the last recorded one after that.
  if (fristLogin) {
    fristLogin = false;
    tempLastestScene = kStartUpScene;
  } else {
    tempLastestScene = LoadSceneHelper::LastestScene();
  }
  // Called for its effect: the result is kept in the handler, where
  // DeviceResourceHandler::ResourceLevel() reads it.
  DeviceResourceHandler::GetCurrentDeviceResourceLevel();
  if (engine::SceneLoader::IsLoaded(kLogoScene)) {
    // The logo of an earlier pass is still up (its lobby never loaded): a second load would be
    // refused without an answer and the flow would wait here for good.
    engine::log::Warning("[LogoState] the logo is still shown; the flow goes on from it");
    OnLogoLoaded();
    return;
  }
  // The success callback uses `this`, so it needs the life token. The failure callback touches
  // nothing of the state and stops the boot without asking.
  const std::weak_ptr<const void> alive = Watch();
  LoadSceneHelper::LoadAdditiveScene(
      kLogoScene, {},
      [this, alive] {
        if (Alive(alive)) OnLogoLoaded();
      },
      [](const std::string& reason) {
        StopBoot("the scene \"" + std::string(kLogoScene) + "\" could not be loaded (" + reason + ")");
      });
}

// Reached from the load callback or directly from Process when the logo was already up. A failed
// unload is only a warning, and IsFinished is set on every path, so a stuck scene does not hold
// the flow here.
void LogoState::OnLogoLoaded() {
  if (tempLastestScene.empty()) {
    engine::log::Warning("[LogoState] no scene recorded before the logo; nothing to unload");
  } else if (!LoadSceneHelper::UnloadSceneAsync(tempLastestScene)) {
    engine::log::Warning("[LogoState] the scene {} could not be unloaded", tempLastestScene);
  }
  if (tempLastestScene != kStartUpScene) {
    // After a loss: what the lobby road loaded goes too, newest first. A scene left recorded
    // would refuse its next load without a callback, and the lobby (which unloads the logo once
    // it has loaded) would never come back.
    std::vector<std::string> recorded = LoadSceneHelper::RecordedSceneNames();
    // The loop walks a local list, so unloading does not disturb it. Example: with boot scene Base
    // and the recorded scenes Base, Lobby, Panel, Logo, it skips Logo, unloads Panel, then Lobby,
    // and keeps Base.
    for (auto it = recorded.rbegin(); it != recorded.rend(); ++it) {
      if (*it == kLogoScene || std::find(bootScenes.begin(), bootScenes.end(), *it) != bootScenes.end()) continue;
      engine::log::Info("[LogoState] unloads {} left from the last pass", *it);
      if (!LoadSceneHelper::UnloadSceneAsync(*it))
        engine::log::Warning("[LogoState] the scene {} could not be unloaded", *it);
    }
  }
  GameFlow::SetTrigger(GameFlow::IsFinished);
}

// ---- CheckBundleState --------------------------------------------------------------------

void CheckBundleState::ReadFields(engine::Fields& fields) { fields.Read("AssetCheckKeys", AssetCheckKeys); }

// An empty key list goes straight on. Otherwise no trigger is set here: the flow waits for what
// the size check sets going.
void CheckBundleState::Process() {
  if (AssetCheckKeys.empty()) {
    engine::log::Info("確認Bundle是否更新，因為還沒有實質功能，暫時先直接進入Login");
    OnNoNewBundle();
  } else {
    engine::log::Info("需要更新");
    OnFindNewBundle();
  }
}

void CheckBundleState::OnNoNewBundle() {
  // Set before the trigger, so a transition that depends on both finds the flag already true.
  GameFlow::SetBool(GameFlow::BundleUpdated, true);
  GameFlow::SetTrigger(GameFlow::IsFinished);
  if (Language* language = Language::Instance()) language->BuildLobbyLanguageTable();
  else engine::log::Warning("[CheckBundleState] no localisation service: the lobby text table is not built");
}

// The key list must be complete and the language download registered before the size check starts,
// which is why that call is last. Example: from {A}, a downloaded game language B and the lobby
// language L, the check gets {A, B, L}; a second round leaves the list unchanged.
void CheckBundleState::OnFindNewBundle() {
  ResetBootProgress();
  SetBootProgress(0.2f, "Bundle Processing...");
  const std::string lobbyLanguageKey = Language::GetLobbyLanguageConfigName();
  CheckLanguageBundles();
  AddCheckKey(lobbyLanguageKey);
  AssetsHandle::AddDownload(kLanguageHandlerID, lobbyLanguageKey);
  AssetsHandle::StartCheckAssetSize(AssetCheckKeys);
}

void CheckBundleState::CheckLanguageBundles() {
  const std::vector<std::string> downloaded = Language::GetDownloadedKeys();
  // With nothing downloaded, only the lobby language key is added to the configured ones.
  if (downloaded.empty()) return;
  for (std::string& key : Language::GetGameLanguageConfigNames(downloaded)) AddCheckKey(std::move(key));
}

void CheckBundleState::AddCheckKey(std::string key) {
  // The state runs again on every return to the logo: a key already listed is not listed again,
  // or the list (and the size check over it) would grow with every round.
  if (std::find(AssetCheckKeys.begin(), AssetCheckKeys.end(), key) == AssetCheckKeys.end())
    AssetCheckKeys.push_back(std::move(key));
}

// ---- BundleUpdate, LoginState --------------------------------------------------------------

void BundleUpdate::Process() { GameFlow::SetTrigger(GameFlow::IsFinished); }

void LoginState::Process() { Login(); }

// Only starts the login and returns; no trigger is set here, so the flow stays in this state until
// the login's outcome moves it. Without a bridge nothing is started.
void LoginState::Login() {
  SetBootProgress(0.8f, "Logining To Game Server...");
  NativeBridge* bridge = NativeBridge::Instance();
  if (bridge == nullptr) {
    engine::log::Error("[LoginState] no SDK bridge: the player cannot log in");
    return;
  }
  bridge->OnBtnClickLogin();
}

// ---- LobbyState --------------------------------------------------------------------------

void LobbyState::ReadFields(engine::Fields& fields) { fields.Read("PreloadScenes", PreloadScenes); }

void LobbyState::Preload() {
  // Taken once. On a later entry the lobby's own scenes could be recorded too, and listing them
  // here would make LogoState spare them when it cleans up.
  if (!_isLobbyInstanceSpawn && LogoState::bootScenes.empty()) {
    // First entry: every scene up now (but the logo) belongs to the boot and outlives a loss.
    for (const std::string& name : LoadSceneHelper::RecordedSceneNames())
      if (name != kLogoScene) LogoState::bootScenes.push_back(name);
  }
  // Makes callbacks of earlier entries stale. Example: a panel requested in entry 3 that arrives
  // during entry 4 carries 3, fails the comparison and is not counted; _active covers the time
  // between leaving and entering again.
  ++_entry;
  _active = true;
  // Both counters are set before any load starts, because OnPanelLoaded compares them as soon as a
  // panel reports.
  _targetCount = static_cast<int>(PreloadScenes.size());
  _loadedCount = 0;
  SetBootProgress(0.9f, "Start Preloading");
  if (_isLobbyInstanceSpawn) {
    PreloadPanels();
    return;
  }
  GameFlow* host = GameFlow::Instance();
  if (host == nullptr) {
    engine::log::Error("[LobbyState] no flow object to host the lobby objects' creation");
    return;
  }
  TimeCounter::CountStart("生成DontDestroy物件");
  const std::weak_ptr<const void> alive = Watch();
  const uint64_t entry = _entry;
  AssetsManager::InstantiateAsset(
      host, kDontDestroyKey, [this, alive, entry](engine::packages::InstantiateOperation& op) {
        // `this` is a bare pointer in the callback, so no member may be touched before this check.
        if (!Alive(alive)) return;
        if (!op.Succeeded() || op.Result() == nullptr) {
          StopBoot("the persistent lobby objects \"" + std::string(kDontDestroyKey) + "\" could not be created (" +
                   op.Error() + ")");
          return;
        }
        // Done before the check for a left state on purpose: the objects exist now, so they are
        // kept and recorded even if the player has moved on, and the next entry does not create
        // them again.
        OnLobbyInstanceCreated(op.Result());
        if (entry != _entry || !_active) return;  // the state was left meanwhile
        TimeCounter::CountStart("從Server取得PlayerInfo");
        LobbyConnection* connection = seam::Get<LobbyConnection>();
        // Checks everything a second time, since the server's answer can come long after the
        // objects were created.
        auto onRecord = [this, alive, entry] {
          if (!Alive(alive) || entry != _entry || !_active) return;
          TimeCounter::CountFinish();
          PreloadPanels();
        };
        if (!(connection != nullptr && connection->RequestPlayerInfo(onRecord))) {
          // Offline (or without socket helpers) nothing would ever answer: go on without a record.
          engine::log::Info("[LobbyState] no player record to fetch; the lobby opens with the data held");
          TimeCounter::CountFinish();
          PreloadPanels();
        }
      });
}

// Closes the timing begun in Preload. As the object outlives scene changes, the flag lets later
// entries skip its creation and, with it, the request for the player record.
void LobbyState::OnLobbyInstanceCreated(engine::GameObject* created) {
  TimeCounter::CountFinish();
  created->SetName(kDontDestroyKey);
  engine::DontDestroyOnLoad(created);
  _isLobbyInstanceSpawn = true;
}

void LobbyState::PreloadPanels() {
  TimeCounter::CountStart("進入大廳前的複數頁面預讀取");
  IsInLobby = true;
  engine::log::Info("IsInLobby>>> O");
  if (PreloadScenes.empty()) {
    // Nothing to wait for: the lobby opens at once.
    OnPanelLoaded();
    return;
  }
  const std::weak_ptr<const void> alive = Watch();
  const uint64_t entry = _entry;
  // A copy: the list is flow data and must not change under the loop.
  const std::vector<SceneNameEnum> scenes = PreloadScenes;
  // Every list entry must report once, because _targetCount was taken from the same list in
  // Preload. The callbacks hold copies of the name, token and entry number, as they may run after
  // this method has returned.
  for (SceneNameEnum scene : scenes) {
    const std::string name(SceneNameOf(scene));
    StackableUISystem::PreloadStackableUI(
        name,
        [this, alive, entry] {
          if (Alive(alive) && entry == _entry && _active) OnPanelLoaded();
        },
        [name](const std::string& reason) {
          // The preparation only finishes when every panel has loaded: this one never will.
          StopBoot("the lobby panel \"" + name + "\" could not be preloaded (" + reason + ")");
        });
  }
}

// Example: with three panels the first two calls stop at 1 < 3 and 2 < 3, and the third finishes.
// With none, the count stays 0, 0 < 0 is false and the single call finishes at once. The
// PreloadFinish test keeps an extra call from closing the timing twice.
void LobbyState::OnPanelLoaded() {
  if (_targetCount > 0) ++_loadedCount;
  if (_loadedCount < _targetCount || PreloadFinish) return;
  PreloadFinish = true;
  SetBootProgress(0.92f, "Preloading Success");
  TimeCounter::CountFinish();
}

// The broadcast runs its listeners inside the call, so they are done before the slot table
// handshake restarts. An exception from a listener would skip the handshake.
void LobbyState::Process() {
  engine::log::Info("[LobbyState] → " + std::string(kLoadingLobbyEvent));
  TriggerManager::Broadcast(kLoadingLobbyEvent, TriggerType::Trigger);
  if (LobbyConnection* connection = seam::Get<LobbyConnection>()) connection->MainGameInitState();
}

// Clearing _active turns callbacks still under way into no-ops. The persistent objects stay, ready
// for the next entry.
void LobbyState::Clear() {
  engine::log::Info("IsInLobby>>> X");
  IsInLobby = false;
  _active = false;
}

// The level-up presentation is switched before the trigger, so it is in place when the fish game
// starts. Without a lobby implementation the switch is skipped and the flow still moves.
// GoToSlotGame works the same way with the camera presentation.
void LobbyState::GoToFishGame() {
  if (LobbyScreens* lobby = seam::Get<LobbyScreens>()) lobby->SwitchLevelUpToOverlay();
  GameFlow::SetTrigger(GameFlow::FishGame);
}

void LobbyState::GoToSlotGame() {
  if (LobbyScreens* lobby = seam::Get<LobbyScreens>()) lobby->SwitchLevelUpToCamera();
  GameFlow::SetTrigger(GameFlow::SlotGame);
}

// ---- SampleState -------------------------------------------------------------------------

void SampleState::Preload() {
  engine::log::Info("Preload");
  if (GameFlow* flow = GameFlow::Instance()) flow->StartCoroutine(Test());
}

engine::Routine SampleState::Test() {
  // The coroutine is hosted by the flow object and can outlive this state. The token is therefore
  // taken before the three-second wait and checked after it, before the member is written.
  const std::weak_ptr<const void> alive = Watch();
  engine::WaitForSeconds wait{3.f};
  co_await wait;
  if (Alive(alive)) PreloadFinish = true;
}

void SampleState::Process() {
  engine::log::Info("Load完成");
  GameFlow::SetTrigger(GameFlow::IsFinished);
}

void SampleState::Clear() { engine::log::Info("清除"); }

}  // namespace Zolv::Varemo::GameFlow

// ---- BundleUpdateForMono -----------------------------------------------------------------

using Zolv::Varemo::GameFlow::GameFlow;
using Zolv::Varemo::GameFlow::LobbyConnection;
using Zolv::Varemo::GameFlow::SetBootProgress;

void BundleUpdateForMono::ReadFields(engine::Fields& fields) { fields.Read("_admRoot", _admRoot); }

// Creates the connection object unless one exists; in that case it finishes at once, so a repeated
// pass does not make a second. Of the two objects requested, only the ClientSocket one decides the
// flow: the other may fail without a message and is not waited for.
void BundleUpdateForMono::DownLoadDone() {
  LobbyConnection* connection = seam::Get<LobbyConnection>();
  if (connection != nullptr && connection->ClientSocketExists()) {
    GameFlow::SetTrigger(GameFlow::IsFinished);
    return;
  }
  // Copied into the callback so that it does not depend on this component. If the parent is gone
  // by then, the created object simply stays without one.
  engine::Handle<engine::GameObject> root = _admRoot;
  AssetsManager::InstantiateAsset(this, kAdjustEventManagerKey, [root](engine::packages::InstantiateOperation& op) {
    engine::GameObject* created = op.Result();
    if (!op.Succeeded() || created == nullptr) return;
    if (engine::GameObject* parent = root.Get()) created->transform().SetParent(&parent->transform(), false);
  });
  SetBootProgress(0.65f, "Init CLSO...");
  TimeCounter::CountStart("生成ClientSocket");
  // Captures nothing, so it stays valid when this component is destroyed before the object
  // arrives.
  AssetsManager::InstantiateAsset(this, kClientSocketKey, [](engine::packages::InstantiateOperation& op) {
    engine::GameObject* created = op.Result();
    if (!op.Succeeded() || created == nullptr) {
      Zolv::Varemo::GameFlow::StopBoot("the connection object \"" + std::string(kClientSocketKey) +
                                       "\" could not be created (" + op.Error() + ")");
      return;
    }
    SetBootProgress(0.7f, "Init CLSO Sucess...");
    LobbyConnection* connection = seam::Get<LobbyConnection>();
    // The connection must be adopted before IsFinished is set, as the states that follow work
    // through it. An object without the component is treated like a failed creation and stops the
    // boot.
    if (!(connection != nullptr && connection->AdoptClientSocket(*created))) {
      engine::log::Error("[BundleUpdateForMono] the \"ClientSocket\" object carries no connection component");
      Zolv::Varemo::GameFlow::StopBoot("the connection object \"" + std::string(kClientSocketKey) +
                                       "\" has no connection component");
      return;
    }
    GameFlow::SetTrigger(GameFlow::IsFinished);
    TimeCounter::CountFinish();
  });
}

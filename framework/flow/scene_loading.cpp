/*
 * Loads and unloads scenes under a shared record of names, and drives a progress bar for one kind
 * of load. A main or additive request checks the record, waits for the downloads, then runs a
 * routine on the one LoadSceneHelper that Awake registered; without such a host it starts nothing.
 * Record, handle map and loading set are shared by all callers, and Prune matches them to the
 * engine's real scenes before a load checks them. Both component helpers wrap the additive load
 * and raise an event after it; the second also sends its percentage over the message bus to its
 * own bar.
 */
#include "framework/flow/scene_loading.h"

#include <algorithm>
#include <cmath>

#include "engine/boxed.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene_loader.h"
#include "engine/time.h"
#include "framework/assets/assets_manager.h"
#include "framework/events/framework_events.h"
#include "framework/events/message_manager.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/utility/seam.h"

namespace {

// Serves both directions, so an enumerator without a row here has an empty name and its text does
// not parse.
constexpr std::pair<std::string_view, SceneNameEnum> kSceneNames[] = {
    {"Logo", SceneNameEnum::Logo},
    {"Lobby", SceneNameEnum::Lobby},
    {"Lobby_Inbox_V3", SceneNameEnum::Lobby_Inbox_V3},
    {"Lobby_Rank", SceneNameEnum::Lobby_Rank},
    {"Lobby_Chat_V3", SceneNameEnum::Lobby_Chat_V3},
    {"Lobby_Main_V3", SceneNameEnum::Lobby_Main_V3},
    {"Lobby_Shop_V3", SceneNameEnum::Lobby_Shop_V3},
    {"Lobby_Vip_V2", SceneNameEnum::Lobby_Vip_V2},
    {"Lobby_LoginGift", SceneNameEnum::Lobby_LoginGift},
    {"Lobby_Activity", SceneNameEnum::Lobby_Activity},
};

// Keeps a name in the loading set while its routine lives (the routine may die with its host
// when a single-mode load replaces the host's scene).
struct LoadingMark {
  std::multiset<std::string>* set;
  std::multiset<std::string>::iterator it;
  bool done = false;
  void Clear() {
    // Erasing by iterator removes just this mark's entry when the same name is in the set twice;
    // erasing by key would remove both. The flag keeps the destructor from erasing again after an
    // early Clear.
    if (!done) set->erase(it);
    done = true;
  }
  ~LoadingMark() { Clear(); }
};

// Critically damped approach of `current` towards `target` (the spring used by the bar).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x) without calling it. From rest at 0 towards 1, with smoothTime 0.5 and a
  // frame of 0.1 s: omega is 4, x 0.4, decay about 0.670 and temp -0.4, so velocity becomes about
  // 1.07 and output about 0.062.
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // No overshoot past the target.
  if ((target - current > 0.f) == (output > target)) {
    output = target;
    velocity = deltaTime > 0.f ? (output - target) / deltaTime : 0.f;
  }
  return output;
}

std::string ArgName(const nlohmann::json& arg) { return arg.is_string() ? arg.get<std::string>() : std::string(); }

}  // namespace

std::string_view SceneNameOf(SceneNameEnum value) {
  for (const auto& [name, v] : kSceneNames)
    if (v == value) return name;
  return {};
}

std::optional<SceneNameEnum> engine::EnumNames<SceneNameEnum>::Parse(std::string_view name) {
  for (const auto& [n, v] : kSceneNames)
    if (n == name) return v;
  return std::nullopt;
}

// ---- LoadSceneHelper -----------------------------------------------------------------

void LoadSceneHelper::Awake() { _monoHelper = engine::Handle<LoadSceneHelper>(this); }

void LoadSceneHelper::OnDestroy() {
  // A newer helper may have taken the handle over in its Awake, so only the one it still points to
  // clears it.
  if (_monoHelper.Get() == this) _monoHelper = nullptr;
}

void LoadSceneHelper::Prune() {
  // A recorded name whose scene is neither loaded nor loading was unloaded by another road.
  std::vector<std::string> keep;
  keep.reserve(_recordedSceneName.size());
  for (const auto& name : _recordedSceneName) {
    // A name still loading is kept although its scene is not loaded yet; without that test a
    // running load would lose its record at the next look. A failed load drops out here with its
    // handle once its routine has ended, and the name can then be requested again.
    if (loading_.count(name) || engine::SceneLoader::IsLoaded(name)) keep.push_back(name);
    else _handles.erase(name);
  }
  _recordedSceneName.swap(keep);
}

bool LoadSceneHelper::Recorded(const std::string& name) {
  Prune();
  return std::find(_recordedSceneName.begin(), _recordedSceneName.end(), name) != _recordedSceneName.end();
}

const std::vector<std::string>& LoadSceneHelper::RecordedSceneNames() {
  Prune();
  return _recordedSceneName;
}

std::string LoadSceneHelper::LastestScene() {
  Prune();
  return _recordedSceneName.empty() ? std::string() : _recordedSceneName.back();
}

void LoadSceneHelper::ResetForTests() {
  _recordedSceneName.clear();
  _handles.clear();
  loading_.clear();
}

void LoadSceneHelper::LoadMainScene(const std::string& sceneName, Progress onSceneLoadingPercentage,
                                    Loaded onSceneLoaded) {
  // Neither early return calls a callback, so a caller waiting for onSceneLoaded hears nothing
  // when there is no host or the name is recorded already.
  LoadSceneHelper* host = _monoHelper.Get();
  if (!host) return;
  if (Recorded(sceneName)) {
    engine::log::Warning("已讀取的Scene:" + sceneName);
    return;
  }
  // The host may be destroyed during the download, so the callback holds a handle, not the
  // pointer, and starts nothing once the host is gone.
  engine::Handle<LoadSceneHelper> hostHandle(host);
  AssetsManager::CheckDownLoad(host, [hostHandle, sceneName, onSceneLoadingPercentage, onSceneLoaded] {
    engine::log::Info(">>> Start LoadAsyncScene(" + sceneName + ")");
    if (LoadSceneHelper* h = hostHandle.Get())
      h->StartCoroutine(MainRoutine(sceneName, onSceneLoadingPercentage, onSceneLoaded));
  });
}

engine::Routine LoadSceneHelper::MainRoutine(std::string name, Progress progress, Loaded loaded) {
  engine::log::Info("SceneName:" + name);
  // Recorded along with the mark before the load begins: the record turns a second request away,
  // and the mark keeps Prune from dropping the record meanwhile.
  _recordedSceneName.push_back(name);
  LoadingMark mark{&loading_, loading_.insert(name)};
  auto op =
      AssetsManager::Packages().LoadSceneAsync(name, engine::LoadSceneMode::Single, /*activateOnLoad=*/false, 100);
  while (!op->IsDone()) {
    if (progress) progress(op->Progress());
    co_await engine::EndOfFrame{};
  }
  if (!op->Succeeded()) {
    engine::log::Info(">>> 場景加載失敗");
    co_return;
  }
  // Called before the activation, unlike in AdditiveRoutine, because a single-mode activation may
  // remove the host's scene and end this routine before any later line runs.
  if (loaded) loaded();
  co_await engine::EndOfFrame{};
  auto activation = op->ActivateAsync();
  co_await activation;
}

void LoadSceneHelper::LoadAdditiveScene(const std::string& sceneName, Progress onSceneLoadingPercentage,
                                        Loaded onSceneLoaded, Failed onSceneFailed) {
  LoadSceneHelper* host = _monoHelper.Get();
  if (!host) return;
  if (Recorded(sceneName)) {
    engine::log::Warning("已讀取的Scene:" + sceneName);
    return;
  }
  engine::Handle<LoadSceneHelper> hostHandle(host);
  AssetsManager::CheckDownLoad(host, [hostHandle, sceneName, onSceneLoadingPercentage, onSceneLoaded, onSceneFailed] {
    engine::log::Info(">>> Start LoadAAdditiveScene(" + sceneName + ")");
    if (LoadSceneHelper* h = hostHandle.Get())
      h->StartCoroutine(AdditiveRoutine(sceneName, onSceneLoadingPercentage, onSceneLoaded, onSceneFailed));
  });
}

engine::Routine LoadSceneHelper::AdditiveRoutine(std::string name, Progress progress, Loaded loaded, Failed failed) {
  _recordedSceneName.push_back(name);
  LoadingMark mark{&loading_, loading_.insert(name)};
  auto op =
      AssetsManager::Packages().LoadSceneAsync(name, engine::LoadSceneMode::Additive, /*activateOnLoad=*/true, 100);
  // Decided before the map is filled, because afterwards count would find this load's own entry
  // and the extra reference below would not be taken.
  const bool firstHandle = !name.empty() && !_handles.count(name);
  if (name.empty()) engine::log::Warning("SceneNameEmpty");
  else if (firstHandle) _handles[name] = op;
  while (!op->IsDone()) {
    if (progress) progress(op->Progress());
    co_await engine::EndOfFrame{};
  }
  if (!op->Succeeded()) {
    engine::log::Info(">>> AdditiveScene加載失敗:" + name);
    if (failed) failed(op->Error());
    co_return;
  }
  // The first additive load of a name keeps one more reference for as long as its scene lives.
  if (firstHandle) AssetsManager::Packages().Acquire(*op);
  co_await engine::EndOfFrame{};
  auto activation = op->ActivateAsync();
  co_await activation;
  // From here on the engine's loaded state vouches for the name. The mark goes before the
  // callback, so if the callback unloads the scene, Prune can see it as gone.
  mark.Clear();
  if (loaded) loaded();
}

bool LoadSceneHelper::UnloadSceneAsync(const std::string& sceneName) {
  // Only an unload that has failed by the time the call returns counts as a failure and keeps the
  // record. One still under way gives true, and the name is forgotten before the scene is gone.
  auto op = engine::SceneLoader::UnloadSceneAsync(sceneName);
  if (op->IsDone() && !op->Succeeded()) {
    engine::log::Error("【Error - 卸載場景失敗】--->場景名:" + sceneName);
    return false;
  }
  auto it = std::find(_recordedSceneName.begin(), _recordedSceneName.end(), sceneName);
  if (it != _recordedSceneName.end()) _recordedSceneName.erase(it);
  _handles.erase(sceneName);
  return true;
}

void LoadSceneHelper::UnloadSceneAsync(const std::string& sceneName, Loaded onSceneUnLoaded) {
  LoadSceneHelper* host = _monoHelper.Get();
  if (!host) {
    engine::log::Error("[LoadSceneHelper] no host to unload \"{}\" on", sceneName);
    return;
  }
  host->StartCoroutine(UnloadRoutine(sceneName, std::move(onSceneUnLoaded)));
  auto it = std::find(_recordedSceneName.begin(), _recordedSceneName.end(), sceneName);
  if (it != _recordedSceneName.end()) _recordedSceneName.erase(it);
  _handles.erase(sceneName);
}

engine::Routine LoadSceneHelper::UnloadRoutine(std::string name, Loaded unloaded) {
  engine::log::Info("SceneName:" + name);
  auto op = engine::SceneLoader::UnloadSceneAsync(name);
  if (op->IsDone() && !op->Succeeded()) engine::log::Error("【Error - 卸載場景失敗】--->場景名:" + name);
  co_await engine::EndOfFrame{};
  if (unloaded) unloaded();
}

// Only the record goes: the scene is not unloaded and the handle stays, so a later additive load
// of the name takes no further reference.
void LoadSceneHelper::CheckAndRemoveSceneRecord(const std::string& sceneName) {
  engine::log::Info("卸載場景Record>>>" + sceneName);
  auto it = std::find(_recordedSceneName.begin(), _recordedSceneName.end(), sceneName);
  if (it != _recordedSceneName.end()) _recordedSceneName.erase(it);
}

engine::Routine LoadSceneHelper::LoadAsyncSceneLocal(std::string seneName) {
  auto op = engine::SceneLoader::LoadSceneAsync(seneName, engine::LoadSceneMode::Single);
  op->allowSceneActivation = false;
  while (!op->IsDone()) {
    // The loading screen gets 0.45 as 0.45; from 0.9 on it gets a full 1 and the scene is let go.
    // Unlike LoadingControl's routine for local scenes, this one leaves IsDone alone, and it adds
    // no name to the record.
    if (op->Progress() < 0.9f) {
      TriggerManager::Broadcast(framework_events::kLoadingScreenProgessUpdate, TriggerType::Trigger, std::string(),
                                engine::Boxed(op->Progress()));
    } else {
      TriggerManager::Broadcast(framework_events::kLoadingScreenProgessUpdate, TriggerType::Trigger, std::string(),
                                engine::Boxed(static_cast<int32_t>(1)));
      op->allowSceneActivation = true;
    }
    co_await engine::EndOfFrame{};
  }
}

// ---- SceneComponentHelper ------------------------------------------------------------

void SceneComponentHelper::LoadScene() { LoadScene(_sceneName); }

void SceneComponentHelper::LoadScene(const std::string& sceneName) {
  // The component may be gone when the load ends; its event is then skipped, while the load itself
  // goes on.
  engine::Handle<SceneComponentHelper> self(this);
  LoadSceneHelper::LoadAdditiveScene(sceneName, {}, [self] {
    if (auto* s = self.Get()) s->_afterLoadScene.Invoke();
  });
}

void SceneComponentHelper::LoadScene(std::function<void()> actOnLoaded) {
  engine::Handle<SceneComponentHelper> self(this);
  LoadSceneHelper::LoadAdditiveScene(_sceneName, {}, [self, actOnLoaded] {
    if (auto* s = self.Get()) s->_afterLoadScene.Invoke();
    if (actOnLoaded) actOnLoaded();
  });
}

void SceneComponentHelper::LoadScene(std::function<void()> actOnLoaded,
                                     std::function<void(const std::string& reason)> actOnFailed) {
  auto fail = [actOnFailed](const std::string& reason) {
    if (actOnFailed) actOnFailed(reason);
  };
  // LoadAdditiveScene returns from these two cases without calling its callbacks, so they are
  // tested here first to let the caller hear of them. After that, fail is passed on for errors of
  // the load itself.
  if (LoadSceneHelper::Host() == nullptr) return fail("no scene loader");
  const std::vector<std::string>& recorded = LoadSceneHelper::RecordedSceneNames();
  if (std::find(recorded.begin(), recorded.end(), _sceneName) != recorded.end())
    return fail("the scene is loaded already");
  engine::Handle<SceneComponentHelper> self(this);
  LoadSceneHelper::LoadAdditiveScene(
      _sceneName, {},
      [self, actOnLoaded] {
        if (auto* s = self.Get()) s->_afterLoadScene.Invoke();
        if (actOnLoaded) actOnLoaded();
      },
      fail);
}

void SceneComponentHelper::UnloadScene() { UnloadScene(_sceneName); }

void SceneComponentHelper::UnloadScene(const std::string& sceneName) {
  if (!LoadSceneHelper::UnloadSceneAsync(sceneName)) return;
  engine::log::Info("卸載" + sceneName);
}

void SceneComponentHelper::LoadSceneOp(const nlohmann::json& arg) {
  if (arg.is_string()) LoadScene(ArgName(arg));
  else LoadScene();
}

void SceneComponentHelper::UnloadSceneOp(const nlohmann::json& arg) {
  if (arg.is_string()) UnloadScene(ArgName(arg));
  else UnloadScene();
}

void SceneComponentHelper::ReadFields(engine::Fields& fields) {
  fields.Read("_sceneName", _sceneName);
  fields.Read("_afterLoadScene", _afterLoadScene);
}

// ---- SceneProgressComponentHelper ----------------------------------------------------

void SceneProgressComponentHelper::UpdateLogoPercentage(float percent, const std::string& detail) {
  engine::log::Info("PERCENT:{0}", percent);
  // Lets a value through only if it beats the highest one so far: after 0.6, a 0.5 is dropped and
  // a 0.7 goes out, so late or repeated reports cannot move the bar back.
  if (percent <= _currentPercent) return;
  _currentPercent = percent;
  KvetCore::MessageManager::Broadcast<float, std::string>(_broadcastKey, percent, detail);
}

void SceneProgressComponentHelper::Start() {
  // Closes the click-blocking input mask (what UIMaskController::CloseMask broadcasts).
  TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::OpenMask, TriggerType::UnTrigger, std::string());
  // Listens on the same key that UpdateLogoPercentage broadcasts on, so this component's own
  // updates and those of other senders take one road to PercentageUpdate.
  percentage_ = KvetCore::MessageManager::Connect(
      _broadcastKey, engine::Callback<float, std::string>::Bind(this, &SceneProgressComponentHelper::PercentageUpdate));
}

void SceneProgressComponentHelper::LoadScene() {
  if (_sceneName == "SlotGame_Fafafa") {
    // For this one scene a gate must be registered and must allow the load; a missing gate counts
    // as a refusal, and the request ends without a callback or message.
    SlotSceneGate* gate = seam::Get<SlotSceneGate>();
    if (!(gate != nullptr && gate->SlotSceneLoadAllowed())) return;
  }
  LoadScene(_sceneName);
}

void SceneProgressComponentHelper::LoadScene(const std::string& sceneName) {
  engine::Handle<SceneProgressComponentHelper> self(this);
  LoadSceneHelper::LoadAdditiveScene(sceneName, {}, [self] {
    if (auto* s = self.Get()) s->OnLoadSceneOver();
  });
}

void SceneProgressComponentHelper::OnLoadSceneOver() {
  UpdateLogoPercentage(1.f, "Going To Scene");
  _afterLoadScene.Invoke();
}

void SceneProgressComponentHelper::UnloadScene() { UnloadScene(_sceneName); }

void SceneProgressComponentHelper::UnloadScene(const std::string& sceneName) {
  if (!LoadSceneHelper::UnloadSceneAsync(sceneName)) return;
  engine::log::Info("卸載" + sceneName);
}

void SceneProgressComponentHelper::LoadSceneOp(const nlohmann::json& arg) {
  if (arg.is_string()) LoadScene(ArgName(arg));
  else LoadScene();
}

void SceneProgressComponentHelper::UnloadSceneOp(const nlohmann::json& arg) {
  if (arg.is_string()) UnloadScene(ArgName(arg));
  else UnloadScene();
}

void SceneProgressComponentHelper::PercentageUpdate(float percent, std::string detail) {
  if (auto* t = _textDetail.Get()) t->SetText(detail);
  // The running animation stops; this handle stays set until the new one ends, so an update
  // that arrives during the new one's first wait still stops it (only one animation runs).
  if (_sliderC) StopCoroutine(_sliderC);
  _sliderC = StartCoroutine(Animate(percent));
}

engine::Routine SceneProgressComponentHelper::Animate(float to) {
  engine::ui::Slider* slider = _slider.Get();
  const float now = slider ? slider->value() : 0.f;
  if (to < now) co_await engine::NextFrame{};  // a bar that moves down waits one frame first
  // Read again through the handle, because the bar may have moved or been destroyed during the
  // one-frame wait; the pointer fetched above is not used past it.
  float current = _slider ? _slider->value() : now;
  // One random length between 0.3 and 1 s serves as both running time and smooth time of the
  // spring. The spring can still be short of the target when time is up, so the Show(to) after the
  // loop sets the exact end. _velocity is not reset, so a move that replaces a running one starts
  // at its speed.
  _duration = engine::Random::Range(0.3f, 1.f);
  _targetTime = engine::Clock().WallMillis() + static_cast<std::int64_t>(_duration * 1000.f);
  while (engine::Clock().WallMillis() <= _targetTime) {
    current = SmoothDamp(current, to, _velocity, _duration, engine::Time::deltaTime);
    Show(current);
    co_await engine::EndOfFrame{};
  }
  Show(to);
  _sliderC = engine::RoutineHandle();
}

// Cuts instead of rounding: 0.456 gives 45 and 0.999 gives 99, so 100 appears only when p reaches
// 1.
int SceneProgressComponentHelper::WholePercent(float p) { return static_cast<int>(p * 100.f); }

void SceneProgressComponentHelper::Show(float p) {
  // Bar and text share this whole number so that they agree: 0.456 sets the bar to 0.45 and shows
  // 45%. Animate keeps its own uncut value, so the loss does not build up from frame to frame.
  const int whole = WholePercent(p);
  if (auto* s = _slider.Get()) s->SetValue(static_cast<float>(whole) / 100.f);
  if (auto* t = _text.Get()) t->SetText(_content + std::to_string(whole) + "%");
}

void SceneProgressComponentHelper::ReadFields(engine::Fields& fields) {
  fields.Read("_sceneName", _sceneName);
  fields.Read("_afterLoadScene", _afterLoadScene);
  fields.Read("_slider", _slider);
  fields.Read("_text", _text);
  fields.Read("_content", _content);
  fields.Read("_textDetail", _textDetail);
}

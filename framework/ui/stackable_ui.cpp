/*
 * Opens, stacks and closes panels that live in additive scenes. Open takes a panel from the static
 * cache of preloaded panels or loads its scene, then OpenUI attaches the data and registers the
 * panel, and the stack gives it a canvas order above the panel below. CloseUI runs the other way:
 * it hides the panel or unloads its scene, then makes the nearest panel that is still open current
 * again. Cache and stack hold handles, which read as null once a panel is destroyed, so each use
 * checks them first.
 */
#include "framework/ui/stackable_ui.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/input.h"
#include "engine/world.h"
#include "framework/flow/scene_loading.h"
#include "framework/utility/seam.h"

namespace {

// The scene-loading service as the stack uses it.
class SceneServicePanelScenes final : public PanelScenes {
 public:
  void LoadAdditiveScene(const std::string& name, std::function<void()> onLoaded,
                         std::function<void(const std::string& reason)> onFailed) override {
    LoadSceneHelper::LoadAdditiveScene(name, {}, std::move(onLoaded), std::move(onFailed));
  }
  void UnloadSceneAsync(const std::string& name) override { LoadSceneHelper::UnloadSceneAsync(name, {}); }
};

// The loader of panel scenes: a fake set by a test, else the scene-loading service while its
// host exists, else none (the built-in scene data is used).
PanelScenes* PanelSceneLoader() {
  if (PanelScenes* set = seam::Get<PanelScenes>()) return set;
  static SceneServicePanelScenes service;
  // The host is looked up on each call, so the answer can change while the program runs. Callers
  // take nullptr as the sign to use engine::SceneData themselves.
  return LoadSceneHelper::Host() != nullptr ? &service : nullptr;
}

}  // namespace

namespace {
constexpr const char* kNoPanel = "找不到繼承StackableUIBase物件，SceneName:";
}

// The pair shares ownership of the data but holds the panel only by handle, so a stacked pair
// keeps its record alive and not its panel.
StackPair::StackPair(std::shared_ptr<StackableInfoBase> data, StackableUIBase* ui)
    : Data(std::move(data)), StackableUI(ui) {}

// ---- StackableUIBase ---------------------------------------------------------------------

void StackableUIBase::OpenUI(std::shared_ptr<StackableInfoBase> data) {
  if (engine::ui::Button* close = _buttonClose.Get()) {
    const auto entry = engine::Callback<>::Bind(this, &StackableUIBase::OnMobileReturnButtonPress);
    close->onClick.RemoveListener(entry);  // one entry however often the panel opens
    close->onClick.AddListener(entry);
  }
  // The data comes before the registration because RegisitStackableSystem builds its pair from
  // RawData. OnOpenUI runs last, when the panel is stacked and IsOpening is already true.
  CombineData(std::move(data));
  RegisitStackableSystem();
  is_opening_ = true;
  if (OnOpenUI) OnOpenUI();
}

void StackableUIBase::CombineData(std::shared_ptr<StackableInfoBase> data) {
  const auto redraw = engine::Callback<>::Bind(this, &StackableUIBase::UpdateUI);
  // The old record is let go first, so a later change to it no longer redraws this panel.
  if (RawData) RawData->OnInfoUpdate.Remove(redraw);
  RawData = std::move(data);
  if (RawData) {
    RawData->OnInfoUpdate.Remove(redraw);
    RawData->OnInfoUpdate.Add(redraw);
  }
  // This runs for a null record too, so an UpdateUI override must cope with an empty RawData.
  UpdateUI();
}

void StackableUIBase::RegisitStackableSystem() {
  if (auto* system = StackableUISystem::Instance()) system->RegisitStack(StackPair(RawData, this));
}

void StackableUIBase::SetCanvasOrder(int sortingOrder) {
  // Stored even when there is no canvas, because RegisitStack computes the next panel's order from
  // this value.
  _canvasSortingOrder = sortingOrder;
  if (engine::ui::Canvas* c = _canvas.Get()) c->sortingOrder = sortingOrder;
}

void StackableUIBase::SetToTopLayer() {
  if (engine::ui::Canvas* c = _canvas.Get()) c->sortingOrder = StackableUISystem::kTopLayerOrder;
}

void StackableUIBase::RecoverCanvasOrder() {
  if (engine::ui::Canvas* c = _canvas.Get()) c->sortingOrder = _canvasSortingOrder;
}

void StackableUIBase::Hide() {
  // OnHide runs while the object is still active.
  OnHide();
  gameObject().SetActive(false);
}

void StackableUIBase::CloseUIProcess() {
  if (AllowDisable) {
    Hide();
    return;
  }
  const std::string name = UIName();
  if (PanelScenes* scenes = PanelSceneLoader()) scenes->UnloadSceneAsync(name);
  else if (auto* system = StackableUISystem::Instance()) {
    // Unloading destroys this panel, so it waits for the end of the frame.
    system->StartCoroutine([](std::string scene) -> engine::Routine {
      // The scene name is a parameter, not a capture: parameters are copied into the coroutine's
      // frame, while the lambda object is gone once the StartCoroutine statement ends.
      co_await engine::EndOfFrame{};
      // Looked up again after the wait, since the scene may have gone in the meantime.
      if (engine::World::Current().FindScene(scene)) engine::SceneData::UnloadScene(scene);
    }(name));
  }
}

void StackableUIBase::CloseUI() {
  // Unloading may destroy this panel inside CloseUIProcess, so what comes after it is taken now.
  engine::Handle<StackableUIBase> self(this);
  StackableUISystem* system = StackableUISystem::Instance();
  engine::Handle<StackableUISystem> systemHandle(system);
  // Must be read before CloseUIProcess: if that destroys the panel, its handle in the stack reads
  // as null and CurrentUI could no longer match it.
  const bool wasCurrent = system && system->CurrentUI() == this;
  std::function<void()> onClose = OnCloseUIEvent;
  CloseUIProcess();
  if (self) {
    if (engine::ui::Button* close = _buttonClose.Get())
      close->onClick.RemoveListener(engine::Callback<>::Bind(this, &StackableUIBase::OnMobileReturnButtonPress));
    // Cleared before the stack is updated, so OnCloseUI skips other entries of this same panel, as
    // when it was opened twice in a row.
    is_opening_ = false;
  }
  if (onClose) onClose();
  if (StackableUISystem* s = systemHandle.Get()) {
    if (wasCurrent) s->OnCloseUI();
    else s->RemoveFromStack(self.Get());
  }
}

// The fixed entry bound to the close button. It forwards to the virtual method, which the back key
// calls directly, so one override changes both.
void StackableUIBase::OnMobileReturnButtonPress() { OnMobileReturnButtonPressProcess(); }

void StackableUIBase::OnMobileReturnButtonPressProcess() { CloseUI(); }

void StackableUIBase::OnDestroy() {
  // The one place a destroyed panel forgets its scene's record: panels that override this
  // call it and leave the record to it.
  LoadSceneHelper::CheckAndRemoveSceneRecord(UIName());
  // The record is shared and may outlive the panel, so the panel's redraw entry is taken off it
  // here.
  if (RawData) {
    RawData->OnInfoUpdate.Remove(engine::Callback<>::Bind(this, &StackableUIBase::UpdateUI));
    RawData.reset();
  }
}

void StackableUIBase::ReadFields(engine::Fields& f) {
  f.Read("AllowDisable", AllowDisable);
  f.Read("_canvas", _canvas);
  f.Read("_buttonClose", _buttonClose);
}

void SimpleStackablePanel::ReadFields(engine::Fields& f) {
  StackableUIBase::ReadFields(f);
  f.Read("_uiName", _uiName);
}

// ---- StackableUISystem -------------------------------------------------------------------

std::map<std::string, engine::Handle<StackableUIBase>>& StackableUISystem::_preloadedScenes() {
  // One cache for the whole program, created on first use and usable without a system instance. An
  // entry can outlast its panel: the name stays while the handle reads as null.
  static std::map<std::string, engine::Handle<StackableUIBase>> cache;
  return cache;
}

engine::GameObject* StackableUISystem::FirstRoot(const std::string& sceneName) {
  engine::Scene* scene = engine::World::Current().FindScene(sceneName);
  if (!scene || scene->RootCount() == 0) return nullptr;
  return scene->Root(0);
}

void StackableUISystem::LoadAdditive(const std::string& name, std::function<void()> onLoaded,
                                     std::function<void(const std::string& reason)> onFailed) {
  if (PanelScenes* scenes = PanelSceneLoader()) {
    scenes->LoadAdditiveScene(name, std::move(onLoaded), std::move(onFailed));
    return;
  }
  StackableUISystem* system = Instance();
  if (!system) return;
  system->StartCoroutine([](std::string scene, std::function<void()> done,
                            std::function<void(const std::string&)> failed) -> engine::Routine {
    co_await engine::NextFrame{};
    if (engine::World::Current().FindScene(scene)) {
      // As with the PanelScenes loader, neither callback runs for a scene that is loaded already.
      engine::log::Warning("[StackableUI] scene \"{}\" is loaded already", scene);
      co_return;
    }
    if (!engine::SceneData::LoadScene(scene, engine::LoadSceneMode::Additive)) {
      if (failed) failed("the scene could not be loaded");
      co_return;
    }
    if (done) done();
  }(name, std::move(onLoaded), std::move(onFailed)));
}

void StackableUISystem::Unload(const std::string& name) {
  if (PanelScenes* scenes = PanelSceneLoader()) {
    scenes->UnloadSceneAsync(name);
    return;
  }
  if (engine::World::Current().FindScene(name)) engine::SceneData::UnloadScene(name);
}

void StackableUISystem::PreloadStackableUI(const std::string& additiveSceneName, std::function<void()> onLoaded,
                                           std::function<void(const std::string& reason)> onFailed) {
  LoadAdditive(
      additiveSceneName,
      [additiveSceneName, onLoaded, onFailed] {
        engine::GameObject* root = FirstRoot(additiveSceneName);
        StackableUIBase* panel = root ? root->GetComponent<StackableUIBase>() : nullptr;
        if (!panel) {
          engine::log::Error(std::string(kNoPanel) + additiveSceneName);
          // onFailed serves two cases: the scene did not load (passed on to LoadAdditive), or it
          // loaded without a panel on its first root (here).
          if (onFailed) onFailed("the scene holds no panel");
          return;
        }
        // Hide also calls the panel's OnHide, so an override must work on a panel that was never
        // opened.
        panel->Hide();
        // A live panel already cached for this name stays; one whose scene is gone is replaced
        // (otherwise the name would never be preloaded again, for example by a later client run).
        auto& cached = _preloadedScenes()[additiveSceneName];
        if (!cached) cached = panel;
        if (onLoaded) onLoaded();
      },
      onFailed);
}

void StackableUISystem::Open(const std::string& name, std::shared_ptr<StackableInfoBase> data,
                             std::function<void()> onLoaded, bool isPreload, bool isTopLayer, Picker pick,
                             const char*) {
  if (isPreload) {
    auto it = _preloadedScenes().find(name);
    if (it != _preloadedScenes().end() && it->second) {
      StackableUIBase* cached = it->second.Get();
      // Preloading left the object inactive, so it is switched on before the panel opens.
      cached->gameObject().SetActive(true);
      StackableUIBase* panel = pick(cached->gameObject());
      if (!panel) {
        engine::log::Error(std::string(kNoPanel) + name);
        return;
      }
      panel->OpenUI(std::move(data));
      // Must follow OpenUI, whose registration sets the stack's order on the canvas and would
      // overwrite 490.
      if (isTopLayer) panel->SetToTopLayer();
      if (onLoaded) onLoaded();
      return;
    }
    // Not preloaded (or gone): open it by loading its scene instead.
    engine::log::Warning("[StackableUI] \"{}\" is not preloaded; its scene is loaded", name);
  }
  // The load finishes later, so the callback keeps its own copies of the name, data and picker.
  LoadAdditive(name, [name, data, onLoaded, pick] {
    engine::GameObject* root = FirstRoot(name);
    StackableUIBase* panel = root ? pick(*root) : nullptr;
    if (!panel) {
      engine::log::Error(std::string(kNoPanel) + name);
      return;
    }
    panel->OpenUI(data);
    if (onLoaded) onLoaded();
  });
}

void StackableUISystem::UnloadCachedScenes() {
  if (auto* system = Instance()) system->Clear();
  std::vector<std::string> names;
  for (const auto& [name, panel] : _preloadedScenes()) names.push_back(name);
  // The names are copied out and the cache emptied before the first unload, so Preloaded and Open
  // can't find a panel whose scene is being unloaded.
  _preloadedScenes().clear();
  for (const auto& n : names) Unload(n);
}

void StackableUISystem::ClearPreload() { _preloadedScenes().clear(); }

StackableUIBase* StackableUISystem::Preloaded(const std::string& sceneName) {
  // Uses find, not the index operator, so that asking about an unknown scene adds no empty entry.
  auto it = _preloadedScenes().find(sceneName);
  return it == _preloadedScenes().end() ? nullptr : it->second.Get();
}

// With the default fields, panels opened one after another get 10, 15 and 20. If the current panel
// has been destroyed, its pair is still pushed but the new one starts at 10 again.
void StackableUISystem::RegisitStack(const StackPair& pair) {
  int order = _canvasOrderStart;
  if (_currentUIPair) {
    _cachedStackUIs.push_back(*_currentUIPair);
    if (StackableUIBase* below = _currentUIPair->StackableUI.Get())
      order = below->CanvasSortingOrder() + _canvasOrderOffset;
  }
  _currentUIPair = pair;
  if (StackableUIBase* panel = pair.StackableUI.Get()) panel->SetCanvasOrder(order);
}

// Pops until an open panel turns up. With A and B stacked, B on top but destroyed, B is dropped
// and A becomes current. A is not opened again and keeps its order. If none is left, there is no
// current panel.
void StackableUISystem::OnCloseUI() {
  _currentUIPair.reset();
  while (!_cachedStackUIs.empty()) {
    StackPair top = _cachedStackUIs.back();
    _cachedStackUIs.pop_back();
    StackableUIBase* panel = top.StackableUI.Get();
    if (panel && panel->IsOpening()) {
      _currentUIPair = top;
      return;
    }
    // A panel that is gone or no longer open is not brought back.
  }
}

void StackableUISystem::RemoveFromStack(StackableUIBase* panel) {
  // Entries whose panel is gone are swept out as well, so CloseUI may pass nullptr for a panel
  // destroyed while closing.
  std::erase_if(_cachedStackUIs,
                [panel](const StackPair& p) { return !p.StackableUI || p.StackableUI.Get() == panel; });
}

// Only the bookkeeping is emptied; the panels are neither hidden nor closed.
void StackableUISystem::Clear() {
  _cachedStackUIs.clear();
  _currentUIPair.reset();
}

StackableUIBase* StackableUISystem::CurrentUI() const {
  return _currentUIPair ? _currentUIPair->StackableUI.Get() : nullptr;
}

void StackableUISystem::Update() {
  if (!engine::ui::Input::GetKeyDown(engine::ui::KeyCode::Escape)) return;
  if (StackableUIBase* panel = CurrentUI()) panel->OnMobileReturnButtonPressProcess();
}

#pragma once
// Stacked panels. Each full-screen lobby panel lives in an additive scene of its own, with a
// StackableUIBase on the scene's first root object. StackableUISystem opens panels (from a cache
// of preloaded, hidden panel scenes, or by loading the scene), stacks them so that closing the
// top one returns to the one below, gives each newly opened panel a canvas sorting order 5 above
// the one below (10 for the first), and routes the device back key to the top panel.
//
// Closing. When the top panel closes, the panel below becomes current again. A stacked panel
// that is no longer open by then (it was closed while covered, or it is the same panel opened
// twice in a row) is dropped from the stack instead of being opened again, so a closed panel
// never comes back by itself. A panel closed while covered leaves the stack at once; the top
// panel stays current.
//
// Scenes are loaded and unloaded through the scene-loading service (LoadSceneHelper) when its
// host exists, so a panel scene passes the package check like any other scene; in a world
// without that service the built-in scene data is used, loads completing on the next frame and
// unloads at the end of the frame.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/delegate.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "framework/utility/singleton.h"

class StackableUIBase;

/// Base of a panel's open-data record.
class StackableInfoBase {
 public:
  virtual ~StackableInfoBase() = default;
  /// The panel's redraw: whoever changes the record invokes it.
  engine::Multicast<> OnInfoUpdate;
};

/// A panel and the data it was opened with, as kept in the stack.
class StackPair {
 public:
  StackPair(std::shared_ptr<StackableInfoBase> data, StackableUIBase* ui);
  std::shared_ptr<StackableInfoBase> Data;
  engine::Handle<StackableUIBase> StackableUI;
};

/// How panel scenes are loaded and unloaded. The stack uses the scene-loading service
/// (LoadSceneHelper: the package check first, then the record of loaded scenes) whenever its host
/// exists; a test may set a fake of its own (seam::Set<PanelScenes>).
class PanelScenes {
 public:
  static constexpr std::string_view kSeamName = "PanelScenes";
  virtual ~PanelScenes() = default;
  /// Loads a scene additively and calls onLoaded once it is loaded, onFailed (may be empty) with
  /// the reason when it could not be loaded; neither when it is loaded already.
  virtual void LoadAdditiveScene(const std::string& name, std::function<void()> onLoaded,
                                 std::function<void(const std::string& reason)> onFailed) = 0;
  /// Unloads a scene (not at once: the panel asking may sit in it).
  virtual void UnloadSceneAsync(const std::string& name) = 0;
};

/// Base of every stacked panel.
class StackableUIBase : public engine::Component {
 public:
  /// Invoked at the end of each opening.
  std::function<void()> OnOpenUI;
  /// Invoked during each closing.
  std::function<void()> OnCloseUIEvent;
  /// Closing hides the panel instead of unloading its scene.
  bool AllowDisable = false;
  /// The canvas whose sorting order the stack manages.
  engine::Handle<engine::ui::Canvas> _canvas;
  /// The panel's close button (optional).
  engine::Handle<engine::ui::Button> _buttonClose;
  /// The open data of the current opening.
  std::shared_ptr<StackableInfoBase> RawData;

  /// True from opening until closing.
  bool IsOpening() const { return is_opening_; }

  /// The name of the panel's own scene.
  virtual std::string UIName() const = 0;
  /// Opens the panel with its data: close button, data, stack, then OnOpenUI.
  virtual void OpenUI(std::shared_ptr<StackableInfoBase> data);
  /// Called when the panel is hidden (empty in the base).
  virtual void OnHide() {}
  /// Hides the panel (AllowDisable) or unloads its scene.
  virtual void CloseUIProcess();
  /// The back key and close button's action (base: CloseUI).
  virtual void OnMobileReturnButtonPressProcess();
  /// Registers the panel with the stack (base: a pair of RawData and this panel).
  virtual void RegisitStackableSystem();
  /// Redraws from RawData.
  virtual void UpdateUI() = 0;

  /// The sorting order the stack gave the panel.
  int CanvasSortingOrder() const { return _canvasSortingOrder; }
  /// Stores an order and applies it to the canvas.
  void SetCanvasOrder(int sortingOrder);
  /// Shows the canvas at the top layer (490) without storing it.
  void SetToTopLayer();
  /// Applies the stored order again.
  void RecoverCanvasOrder();
  /// Takes the open data, follows its updates and redraws once.
  void CombineData(std::shared_ptr<StackableInfoBase> data);
  /// OnHide, then deactivates the panel's object.
  void Hide();
  /// Closes the panel and returns to the one below.
  void CloseUI();
  /// The close button's entry.
  void OnMobileReturnButtonPress();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnDestroy() override;

 private:
  bool is_opening_ = false;
  int _canvasSortingOrder = 0;
};

/// Opens, stacks and closes panels; routes the back key to the top one.
class StackableUISystem : public Zolv::Varemo::Utility::Singleton<StackableUISystem> {
 public:
  /// Order of a panel opened with no panel open.
  int _canvasOrderStart = 10;
  /// Step above the panel below.
  int _canvasOrderOffset = 5;
  /// The top-layer sorting order.
  static constexpr int kTopLayerOrder = 490;

  /// Loads a panel scene, hides its panel and caches it; onLoaded afterwards.
  static void PreloadStackableUI(const std::string& additiveSceneName, std::function<void()> onLoaded = {},
                                 std::function<void(const std::string& reason)> onFailed = {});
  /// Opens a panel of type T from the cache (isPreload) or by loading its scene; onLoaded
  /// afterwards. isTopLayer shows a cached panel at the top layer.
  template <class T>
  static void OpenStackableUI(const std::string& additiveSceneName, std::shared_ptr<StackableInfoBase> openData,
                              std::function<void()> onLoaded = {}, bool isPreload = true, bool isTopLayer = false);
  /// Forgets all stacked panels and unloads every cached scene.
  static void UnloadCachedScenes();
  /// Empties the cache without unloading anything.
  static void ClearPreload();
  /// The cached panel of a scene, or nullptr.
  static StackableUIBase* Preloaded(const std::string& sceneName);

  /// Pushes the current pair and makes `pair` current with its sorting order.
  void RegisitStack(const StackPair& pair);
  /// Drops the current pair and returns to the next stacked panel that is still open.
  void OnCloseUI();
  /// Removes a panel closed while covered from the stack.
  void RemoveFromStack(StackableUIBase* panel);
  /// Empties the stack and drops the current pair.
  void Clear();
  /// The top panel, or nullptr.
  StackableUIBase* CurrentUI() const;
  /// The stacked pairs below the current one, bottom first.
  const std::vector<StackPair>& CachedStack() const { return _cachedStackUIs; }

 protected:
  void Update() override;

 private:
  using Picker = std::function<StackableUIBase*(engine::GameObject&)>;
  static void Open(const std::string& name, std::shared_ptr<StackableInfoBase> data, std::function<void()> onLoaded,
                   bool isPreload, bool isTopLayer, Picker pick, const char* typeName);
  static void LoadAdditive(const std::string& name, std::function<void()> onLoaded,
                           std::function<void(const std::string& reason)> onFailed = {});
  static void Unload(const std::string& name);
  static engine::GameObject* FirstRoot(const std::string& sceneName);
  static std::map<std::string, engine::Handle<StackableUIBase>>& _preloadedScenes();

  std::vector<StackPair> _cachedStackUIs;
  std::optional<StackPair> _currentUIPair;
};

/// A panel for plain scenes: its scene name is a field, its redraw counts.
class SimpleStackablePanel : public StackableUIBase {
 public:
  /// The panel's scene name.
  std::string _uiName;
  /// How often UpdateUI ran.
  int UpdateCount = 0;

  std::string UIName() const override { return _uiName; }
  void UpdateUI() override { ++UpdateCount; }
  void ReadFields(engine::Fields& fields) override;
};

// ---- templates -------------------------------------------------------------------------

template <class T>
void StackableUISystem::OpenStackableUI(const std::string& additiveSceneName,
                                        std::shared_ptr<StackableInfoBase> openData, std::function<void()> onLoaded,
                                        bool isPreload, bool isTopLayer) {
  static_assert(std::is_base_of_v<StackableUIBase, T>, "panels derive from StackableUIBase");
  Open(
      additiveSceneName, std::move(openData), std::move(onLoaded), isPreload, isTopLayer,
      [](engine::GameObject& o) -> StackableUIBase* { return o.GetComponent<T>(); }, typeid(T).name());
}

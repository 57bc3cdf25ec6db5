#pragma once
// Pointer events for interface objects: hit tests against graphics, the handler interfaces
// that components implement, and the event system that turns injected pointer actions into
// down, up, click, enter, exit, begin drag, drag and end drag events.
//
// Hit test. A screen point hits every graphic that is a raycast target, active and enabled,
// whose rectangle contains the point and that no filter above it vetoes: a mask (Mask,
// RectMask2D) outside whose rectangle the point lies, or a canvas group that does not block
// raycasts. Every enabled root canvas takes part, unless a GraphicRaycaster on it is disabled.
// The topmost hit wins: overlay canvases above the others, then the higher sorting order (a
// nested canvas draws with its parent's order unless it overrides sorting), then the later
// root canvas, then the later graphic in the canvas's draw order (pre-order: children after
// their parent, later siblings after earlier ones).
//
// Delivery. An event goes to the first object, from the hit object upward, with an active and
// enabled component implementing the event's handler ("the handler of the hit"); enter and exit
// go to every object of the hovered chain that starts or stops being under the pointer. A press
// goes to the down handler of the hit (or, without one, the click handler); moving a pressed
// pointer by pixelDragThreshold starts a drag on the drag handler of the pressed hit, which ends
// the click (the pressed object gets its up event then); a release sends up to the pressed
// object, then click when the release hits the same click handler and no drag started, then end
// drag to the dragged object.
//
// Injection. PointerInput queues pointer actions (by screen point, or by object path: the
// centre of the object's rectangle on screen, so whatever covers it gets the event); the
// enabled event system processes the queue in the input phase of the next frame, one action
// after the other. With no enabled event system, injection logs a warning and drops the action.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine::ui {

class Camera;
class Graphic;

/// A pointer button.
enum class InputButton : int32_t { Left = 0, Right = 1, Middle = 2 };

/// One graphic under a screen point.
struct RaycastResult {
  Handle<GameObject> gameObject;
  Handle<Graphic> graphic;
  /// The camera that converted the point (none for overlay canvases).
  Handle<Camera> eventCamera;
  Vec2 screenPosition{};
  Vec3 worldPosition{};
  int sortingOrder = 0;
  /// Position in its canvas's draw order.
  int depth = 0;
  bool IsValid() const { return static_cast<bool>(gameObject); }
};

/// The state of one pointer, passed to every pointer handler.
class PointerEventData {
 public:
  int pointerId = -1;
  InputButton button = InputButton::Left;
  Vec2 position{};
  Vec2 delta{};
  Vec2 pressPosition{};
  int clickCount = 0;
  double clickTime = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  /// The object under the pointer that got enter.
  Handle<GameObject> pointerEnter;
  /// The object that got the press (down handler or click handler of the hit).
  Handle<GameObject> pointerPress;
  /// The object hit by the press, whether or not it handles it.
  Handle<GameObject> rawPointerPress;
  Handle<GameObject> lastPress;
  /// The object being dragged (drag handler of the pressed hit).
  Handle<GameObject> pointerDrag;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  /// The objects under the pointer that got enter, hit first.
  std::vector<Handle<GameObject>> hovered;
  /// Set by a handler that consumed the event.
  bool used = false;

  /// The camera of the current hit (nullptr for overlay canvases).
  Camera* enterEventCamera() const;
  /// The camera of the press hit.
  Camera* pressEventCamera() const;
  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
  void Use() { used = true; }
  void Reset() { used = false; }
};

/// The pointer data as event-list argument: {"position": [x, y], "delta": [..], "pressPosition":
/// [..], "button": 0, "pointerId": -1, "clickCount": n, "dragging": bool, "target": "<name>"}.
nlohmann::json ToJson(const PointerEventData& data);

/// Handler of the pointer entering the object.
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
/// Handler of the pointer leaving the object.
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
/// Handler of a press on the object.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
/// Handler of the release of a press that began on the object.
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
/// Handler of a click (press and release on the same object, no drag).
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
/// Handler told at the press that a drag may follow.
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
/// Handler of the start of a drag.
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
/// Handler of each drag movement.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
/// Handler of the end of a drag.
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
/// Handler of a drag released over the object.
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& e) = 0;
};
/// Handler of a scroll wheel over the object.
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};
/// Handler of the object becoming the selected one.
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
/// Handler of the object no longer being the selected one.
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

/// Event delivery helpers (static only).
class ExecuteEvents {
 public:
  ExecuteEvents() = delete;

  /// Calls `fn` on every active and enabled component of `object` implementing H. Returns
  /// whether any did.
  template <class H, class F>
  static bool Execute(GameObject* object, F&& fn) {
    if (!object || !object->IsAlive() || !object->ActiveInHierarchy()) return false;
    std::vector<Handle<Component>> targets;
    for (const auto& c : object->Components())
      if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) targets.emplace_back(c.get());
    bool any = false;
    for (const auto& h : targets)
      if (Component* c = h.Get(); c && c->IsActiveAndEnabled()) {
        fn(*dynamic_cast<H*>(c));
        any = true;
      }
    return any;
  }

  /// The first object from `object` upward with an active, enabled handler H, or nullptr.
  template <class H>
  static GameObject* GetEventHandler(GameObject* object) {
    for (GameObject* o = object; o; o = o->Parent())
      for (const auto& c : o->Components())
        if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return o;
    return nullptr;
  }

  /// Delivers to GetEventHandler<H>(object); returns the object that handled it, or nullptr.
  template <class H, class F>
  static GameObject* ExecuteHierarchy(GameObject* object, F&& fn) {
    GameObject* target = GetEventHandler<H>(object);
    if (target) Execute<H>(target, fn);
    return target;
  }
};

/// One queued pointer action.
struct PointerAction {
  enum class Kind { Down, Up, Move, Scroll };
  Kind kind = Kind::Down;
  /// The screen point, or empty when `path` names the object whose centre to use.
  std::optional<Vec2> screen;
  std::string path;
  /// Added to the point (object paths: an offset from the centre).
  Vec2 offset{};
  /// The point is the pointer's press position plus `offset` (drags by object path).
  bool fromPress = false;
  InputButton button = InputButton::Left;
  int pointerId = -1;
  Vec2 scrollDelta{};
};

/// Marks a canvas as taking pointer input; disabling it turns the canvas off for hits.
class GraphicRaycaster : public Component {};

/// Turns queued pointer actions into pointer events; keeps the selected object.
class EventSystem : public Component {
 public:
  EventSystem();
  ~EventSystem() override;

  /// Pixels a pressed pointer must move before a drag starts.
  int pixelDragThreshold = 10;

  /// The event system in use: the first enabled one, or nullptr.
  static EventSystem* current();

  /// Every graphic under a screen point, topmost first.
  std::vector<RaycastResult> RaycastAll(Vec2 screen) const;
  /// The topmost object under a screen point, or nullptr.
  GameObject* RaycastTop(Vec2 screen) const;
  /// True when the pointer (id) is over an interface object.
  bool IsPointerOverGameObject(int pointerId = -1) const;

  /// The selected object (focus), or nullptr.
  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  /// Makes `object` the selected one (deselect then select handlers run).
  void SetSelectedGameObject(GameObject* object);

  /// Processes every queued pointer action now (the input phase does this each frame).
  void ProcessQueue();
  /// The data of a pointer (id -1: the mouse), or nullptr when it has never been used.
  const PointerEventData* PointerData(int pointerId = -1) const;

  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct PointerState;
  void Process(const PointerAction& action);
  void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
  PointerState& State(int pointerId);
  void Press(PointerState& s, Vec2 screen, InputButton button);
  void Move(PointerState& s, Vec2 screen);
  void Release(PointerState& s, Vec2 screen);

  ScopedConnection hook_;  // the input-phase hook while enabled
  Handle<GameObject> selected_;
  std::vector<std::unique_ptr<PointerState>> pointers_;
};

/// Queues pointer input for the event system (static only).
class PointerInput {
 public:
  PointerInput() = delete;

  /// Presses at a screen point.
  static void Down(Vec2 screen, InputButton button = InputButton::Left, int pointerId = -1);
  /// Moves the pointer (a drag when pressed).
  static void Move(Vec2 screen, int pointerId = -1);
  /// Releases at a screen point.
  static void Up(Vec2 screen, InputButton button = InputButton::Left, int pointerId = -1);
  /// Press and release at a screen point.
  static void Click(Vec2 screen, InputButton button = InputButton::Left, int pointerId = -1);
  /// Press, moves in `steps` even steps, release: a drag from one point to another.
  static void Drag(Vec2 from, Vec2 to, int steps = 4, int pointerId = -1);
  /// A scroll wheel turn at a screen point.
  static void Scroll(Vec2 screen, Vec2 delta);

  /// The same, at the centre of the object found by path (engine::Find), plus `offset`.
  static void DownOn(const std::string& path, Vec2 offset = {}, InputButton button = InputButton::Left);
  static void MoveOn(const std::string& path, Vec2 offset = {});
  static void UpOn(const std::string& path, Vec2 offset = {}, InputButton button = InputButton::Left);
  static void ClickOn(const std::string& path, InputButton button = InputButton::Left);
  /// A drag starting at the object's centre and moving by `delta`.
  static void DragOn(const std::string& path, Vec2 delta, int steps = 4);

  /// The screen point of an object's centre (nullopt when no active object has that path).
  static std::optional<Vec2> ScreenPointOf(const std::string& path);
  /// Number of actions waiting.
  static int Pending();
  /// Drops every waiting action.
  static void Clear();

 private:
  static void Queue(PointerAction action);
};

}  // namespace engine::ui

/*
 * Turns queued pointer actions into handler calls on interface objects. PointerInput appends
 * actions to one shared queue, and in the Input phase the current event system takes the whole
 * queue and plays it in order. Each action resolves to a screen point and moves the pointer there,
 * which raycasts the canvases and updates hover and drag; then it presses, releases or scrolls on
 * the top hit. State kept per pointer links a press to its later moves and release, so an Up with
 * no press before it only moves the pointer.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <deque>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"

namespace engine::ui {
namespace {

// Kept in the order of enabling, and the front one is current. Handles let current() drop systems
// that no longer exist.
std::vector<Handle<EventSystem>>& EnabledSystems() {
  static std::vector<Handle<EventSystem>> list;
  return list;
}

// The queue belongs to no system, so actions still waiting when one is disabled go to whichever is
// current next.
std::deque<PointerAction>& PendingActions() {
  static std::deque<PointerAction> q;
  return q;
}

KeyCode MouseKey(InputButton b) {
  switch (b) {
    case InputButton::Left: return KeyCode::Mouse0;
    case InputButton::Right: return KeyCode::Mouse1;
    case InputButton::Middle: return KeyCode::Mouse2;
  }
  return KeyCode::None;
}

bool CanvasTakesInput(const Canvas& c) {
  auto rays = c.gameObject().GetComponents<GraphicRaycaster>();
  // A canvas without a raycaster takes input. This case needs its own return because any_of on an
  // empty list is false.
  if (rays.empty()) return true;
  return std::any_of(rays.begin(), rays.end(), [](GraphicRaycaster* r) { return r->Enabled(); });
}

// Sort key of a hit: larger is nearer the viewer.
struct HitKey {
  int modeRank;
  float cameraDepth;
  int sortingOrder;
  int rootIndex;
  int depth;
  // Compared from left to right, so an overlay canvas (modeRank 1) beats other canvases whatever
  // their camera depth or order. The tree depth decides only between graphics of one root with
  // equal sorting order.
  auto Tuple() const { return std::tie(modeRank, cameraDepth, sortingOrder, rootIndex, depth); }
};

bool IsAncestorOrSelf(const GameObject* ancestor, const GameObject* o) {
  for (; o; o = o->Parent())
    if (o == ancestor) return true;
  return false;
}

}  // namespace

Camera* PointerEventData::enterEventCamera() const { return pointerCurrentRaycast.eventCamera.Get(); }
Camera* PointerEventData::pressEventCamera() const { return pointerPressRaycast.eventCamera.Get(); }

nlohmann::json ToJson(const PointerEventData& d) {
  // The object under the pointer now, not the pressed one; the name is empty when there is none.
  GameObject* target = d.pointerCurrentRaycast.gameObject.Get();
  return nlohmann::json{{"position", {d.position.x, d.position.y}},
                        {"delta", {d.delta.x, d.delta.y}},
                        {"pressPosition", {d.pressPosition.x, d.pressPosition.y}},
                        {"button", static_cast<int>(d.button)},
                        {"pointerId", d.pointerId},
                        {"clickCount", d.clickCount},
                        {"dragging", d.dragging},
                        {"target", target ? target->Name() : std::string()}};
}

// ---- EventSystem -----------------------------------------------------------------------

struct EventSystem::PointerState {
  PointerEventData data;
  // Set by Press and cleared by Release; Move deals with dragging only while it is set.
  bool pressed = false;
};

EventSystem::EventSystem() = default;
// Defaulted here, after PointerState is defined, because deleting the owned states needs the
// complete type.
EventSystem::~EventSystem() = default;

EventSystem* EventSystem::current() {
  auto& list = EnabledSystems();
  std::erase_if(list, [](const Handle<EventSystem>& h) { return !h; });
  return list.empty() ? nullptr : list.front().Get();
}

void EventSystem::OnEnable() {
  auto& list = EnabledSystems();
  if (std::find(list.begin(), list.end(), Handle<EventSystem>(this)) == list.end()) list.emplace_back(this);
  if (!hook_)
    hook_ = World::Current().ConnectHook(Phase::Input, [this] {
      // Each enabled system has its own hook, but only the current one may take the queue.
      if (current() == this) ProcessQueue();
    });
}

void EventSystem::OnDisable() {
  auto& list = EnabledSystems();
  std::erase_if(list, [this](const Handle<EventSystem>& h) { return !h || h.Get() == this; });
  hook_.Reset();
}

void EventSystem::OnDestroy() { OnDisable(); }

// Collects the hits of all root canvases and sorts them nearest first. Nested canvases are reached
// through their root's tree, so only roots are listed.
std::vector<RaycastResult> EventSystem::RaycastAll(Vec2 screen) const {
  struct Hit {
    RaycastResult r;
    HitKey key;
  };
  std::vector<Hit> hits;
  std::vector<Canvas*> roots;
  for (Canvas* c : FindObjectsOfType<Canvas>())
    if (c->IsActiveAndEnabled() && c->IsRootCanvas() && CanvasTakesInput(*c)) roots.push_back(c);
  for (int ri = 0; ri < static_cast<int>(roots.size()); ++ri) {
    Canvas* root = roots[ri];
    Camera* cam = root->EventCamera();
    // Rectangles must be up to date before points are tested against them.
    RectTransformUtility::SyncTree(root->gameObject());
    int depth = 0;
    root->gameObject().ForEachInTree(
        [&](GameObject& o) {
          for (const auto& comp : o.Components()) {
            auto* g = dynamic_cast<Graphic*>(comp.get());
            if (!g) continue;
            // Counted before the filters, so a graphic's depth is its place in the tree and
            // doesn't shift when others stop being targets. Later graphics get higher numbers and
            // so count as nearer.
            const int d = depth++;
            if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
            Canvas* own = g->canvas();
            if (own && !CanvasTakesInput(*own)) continue;
            if (!g->Raycast(screen, cam)) continue;
            Hit h;
            h.r.gameObject = Handle<GameObject>(&o);
            h.r.graphic = Handle<Graphic>(g);
            h.r.eventCamera = Handle<Camera>(cam);
            h.r.screenPosition = screen;
            RectTransformUtility::ScreenPointToWorldPointInRectangle(o.transform(), screen, cam, h.r.worldPosition);
            // A nested canvas that overrides sorting can lift its graphics above others in the
            // same root.
            h.r.sortingOrder = own ? own->EffectiveSortingOrder() : root->sortingOrder;
            h.r.depth = d;
            h.key = HitKey{root->renderMode == RenderMode::ScreenSpaceOverlay ? 1 : 0, cam ? cam->depth : 0.f,
                           h.r.sortingOrder, ri, d};
            hits.push_back(std::move(h));
          }
        },
        false);
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.key.Tuple() > b.key.Tuple(); });
  std::vector<RaycastResult> out;
  out.reserve(hits.size());
  for (auto& h : hits) out.push_back(std::move(h.r));
  return out;
}

GameObject* EventSystem::RaycastTop(Vec2 screen) const {
  auto hits = RaycastAll(screen);
  return hits.empty() ? nullptr : hits.front().gameObject.Get();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  for (const auto& p : pointers_)
    if (p->data.pointerId == pointerId) return static_cast<bool>(p->data.pointerEnter);
  return false;
}

const PointerEventData* EventSystem::PointerData(int pointerId) const {
  for (const auto& p : pointers_)
    if (p->data.pointerId == pointerId) return &p->data;
  return nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  GameObject* old = selected_.Get();
  if (old == object) return;
  // The selection changes before either handler runs, so OnDeselect already sees the new one.
  selected_ = Handle<GameObject>(object);
  if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  if (object) ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

EventSystem::PointerState& EventSystem::State(int pointerId) {
  for (auto& p : pointers_)
    if (p->data.pointerId == pointerId) return *p;
  // Each state is allocated on its own, so references to it stay valid when pointers_ grows.
  auto s = std::make_unique<PointerState>();
  s->data.pointerId = pointerId;
  pointers_.push_back(std::move(s));
  return *pointers_.back();
}

void EventSystem::ProcessQueue() {
  std::deque<PointerAction> batch;
  // Taking the queue first means that actions queued by a handler wait for the next run and can't
  // extend this one without end.
  batch.swap(PendingActions());
  for (const PointerAction& a : batch) {
    // A handler may disable or destroy this system; the rest of the batch is then discarded.
    if (!IsAlive() || !IsActiveAndEnabled()) break;
    Process(a);
  }
}

void EventSystem::Process(const PointerAction& action) {
  Vec2 screen{};
  if (action.fromPress) {
    // Measured from where the press landed, so a drag keeps its path even when the dragged object
    // moves along with it.
    screen = State(action.pointerId).data.pressPosition + action.offset;
  } else if (action.screen) {
    screen = *action.screen + action.offset;
  } else {
    // The path is resolved now rather than when queued, so it sees what earlier actions in the
    // batch have moved.
    auto p = PointerInput::ScreenPointOf(action.path);
    if (!p) {
      log::Warning("[EventSystem] no active object at \"{}\"; pointer action dropped", action.path);
      return;
    }
    screen = *p + action.offset;
  }
  // Pointer -1 is the mouse, the one pointer that is mirrored to Input.
  if (action.pointerId == -1) Input::SetMousePosition(screen);
  PointerState& s = State(action.pointerId);
  switch (action.kind) {
    case PointerAction::Kind::Down:
      Move(s, screen);
      Press(s, screen, action.button);
      break;
    case PointerAction::Kind::Move: Move(s, screen); break;
    case PointerAction::Kind::Up:
      Move(s, screen);
      Release(s, screen);
      break;
    case PointerAction::Kind::Scroll: {
      Move(s, screen);
      PointerEventData& d = s.data;
      // Carries the scroll amount for the length of the call, then is cleared so that it isn't
      // taken for pointer movement.
      d.delta = action.scrollDelta;
      ExecuteEvents::ExecuteHierarchy<IScrollHandler>(d.pointerCurrentRaycast.gameObject.Get(),
                                                      [&](IScrollHandler& h) { h.OnScroll(d); });
      d.delta = {};
      break;
    }
  }
}

// Sends exit and enter calls only for the part of the tree that changed. Going from A/B/x to A/C/y
// exits x and B, then enters y and C; A stays hovered and hears nothing.
void EventSystem::HandleEnterExit(PointerEventData& d, GameObject* newEnter) {
  GameObject* oldEnter = d.pointerEnter.Get();
  if (!newEnter || !oldEnter) {
    std::vector<Handle<GameObject>> hovered;
    // Without an old or a new target there is no shared ancestor to keep, so everything hovered is
    // exited. The list is emptied first, so handlers see no hovered objects.
    hovered.swap(d.hovered);
    for (auto& h : hovered)
      ExecuteEvents::Execute<IPointerExitHandler>(h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
    if (!newEnter) {
      d.pointerEnter = {};
      return;
    }
    oldEnter = nullptr;
  }
  if (oldEnter == newEnter) return;
  GameObject* common = nullptr;
  if (oldEnter)
    for (GameObject* o = newEnter; o; o = o->Parent())
      if (IsAncestorOrSelf(o, oldEnter)) {
        // The nearest ancestor of the new target that also contains the old one. It stays null for
        // separate trees, and both walks below then run up to the top.
        common = o;
        break;
      }
  if (oldEnter) {
    for (GameObject* o = oldEnter; o && o != common; o = o->Parent()) {
      ExecuteEvents::Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& x) { x.OnPointerExit(d); });
      std::erase_if(d.hovered, [o](const Handle<GameObject>& h) { return !h || h.Get() == o; });
    }
  }
  d.pointerEnter = Handle<GameObject>(newEnter);
  for (GameObject* o = newEnter; o && o != common; o = o->Parent()) {
    ExecuteEvents::Execute<IPointerEnterHandler>(o, [&](IPointerEnterHandler& x) { x.OnPointerEnter(d); });
    d.hovered.emplace_back(o);
  }
}

void EventSystem::Move(PointerState& s, Vec2 screen) {
  PointerEventData& d = s.data;
  d.delta = screen - d.position;
  d.position = screen;
  auto hits = RaycastAll(screen);
  // Press and Release rely on this result, which is why Process calls Move before them.
  d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  HandleEnterExit(d, d.pointerCurrentRaycast.gameObject.Get());
  if (!s.pressed) return;
  GameObject* drag = d.pointerDrag.Get();
  // The drag starts once per press, when the pointer is at least the threshold away from the press
  // point: with a threshold of 10, a press at (100, 100) and a move to (106, 108) is exactly 10
  // away and starts it.
  if (drag && !d.dragging &&
      (!d.useDragThreshold || Vec2::Distance(d.pressPosition, d.position) >= static_cast<float>(pixelDragThreshold))) {
    ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    d.dragging = true;
    // When the drag goes to another object than the pressed one, such as a scroll area around a
    // button, the press is withdrawn and no click follows. When both are the same object, the
    // press stays and a click is still possible.
    if (d.pointerPress.Get() != drag) {
      ExecuteEvents::Execute<IPointerUpHandler>(d.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
      d.eligibleForClick = false;
      d.pointerPress = {};
      d.rawPointerPress = {};
    }
  }
  // Also reached by the move that began the drag, so OnBeginDrag is followed by OnDrag for the
  // same movement. The target is read again because a handler may have changed it.
  if (d.dragging && d.IsPointerMoving())
    ExecuteEvents::Execute<IDragHandler>(d.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Press(PointerState& s, Vec2 screen, InputButton button) {
  PointerEventData& d = s.data;
  d.button = button;
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  d.useDragThreshold = true;
  d.pressPosition = screen;
  // Keeps the hit from the press while pointerCurrentRaycast goes on changing with later moves.
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  GameObject* hit = d.pointerCurrentRaycast.gameObject.Get();

  // Pressing elsewhere than on the selected object takes the selection away.
  if (GameObject* sel = selected_.Get(); sel && ExecuteEvents::GetEventHandler<ISelectHandler>(hit) != sel)
    SetSelectedGameObject(nullptr);

  GameObject* pressed =
      ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  // Objects that handle only clicks still have to become the pressed object, or Release would have
  // nothing to click.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
  const double now = Time::unscaledTime;
  // The time is compared with the previous press, not the first: presses on one object at 1.0, 1.2
  // and 1.4 seconds count 1, 2, 3. A press taken over by a drag leaves lastPress empty, so
  // counting restarts.
  if (pressed && pressed == d.lastPress.Get() && now - d.clickTime < 0.3) ++d.clickCount;
  else d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = Handle<GameObject>(pressed);
  d.rawPointerPress = Handle<GameObject>(hit);
  // Only noted here; the drag itself begins in Move.
  d.pointerDrag = Handle<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(hit));
  if (GameObject* drag = d.pointerDrag.Get())
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
  s.pressed = true;
}

void EventSystem::Release(PointerState& s, Vec2) {
  PointerEventData& d = s.data;
  if (!s.pressed) return;
  GameObject* pressed = d.pointerPress.Get();
  ExecuteEvents::Execute<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  GameObject* hit = d.pointerCurrentRaycast.gameObject.Get();
  GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
  // Read again because the OnPointerUp handler may have destroyed the object or changed the press.
  pressed = d.pointerPress.Get();
  // A click needs the release to be over the same click handler as the press. Only when there is
  // no click can the release count as a drop.
  if (pressed && pressed == clickHandler && d.eligibleForClick) {
    ExecuteEvents::Execute<IPointerClickHandler>(pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  } else if (d.pointerDrag && d.dragging) {
    ExecuteEvents::ExecuteHierarchy<IDropHandler>(hit, [&](IDropHandler& h) { h.OnDrop(d); });
  }
  // Must come before pointerPress is cleared, since the next Press uses it to count clicks.
  d.lastPress = d.pointerPress;
  d.eligibleForClick = false;
  d.pointerPress = {};
  d.rawPointerPress = {};
  // OnEndDrag runs after OnDrop, and dragging is still true during both.
  if (d.pointerDrag && d.dragging)
    ExecuteEvents::Execute<IEndDragHandler>(d.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  d.dragging = false;
  d.pointerDrag = {};
  s.pressed = false;
}

void EventSystem::ReadFields(Fields& f) { f.Read("pixelDragThreshold", pixelDragThreshold); }

// ---- PointerInput ----------------------------------------------------------------------

void PointerInput::Queue(PointerAction action) {
  // Checked when queuing, so that actions don't pile up with no system to take them.
  if (!EventSystem::current()) {
    log::Warning("[EventSystem] no enabled event system; pointer input dropped");
    return;
  }
  if (action.pointerId == -1) {
    // The button state reaches Input as soon as the action is queued, while the mouse position
    // follows when it is processed.
    if (action.kind == PointerAction::Kind::Down) Input::KeyDown(MouseKey(action.button));
    if (action.kind == PointerAction::Kind::Up) Input::KeyUp(MouseKey(action.button));
  }
  PendingActions().push_back(std::move(action));
}

void PointerInput::Down(Vec2 screen, InputButton button, int pointerId) {
  PointerAction a;
  a.kind = PointerAction::Kind::Down;
  a.screen = screen;
  a.button = button;
  a.pointerId = pointerId;
  Queue(std::move(a));
}

void PointerInput::Move(Vec2 screen, int pointerId) {
  PointerAction a;
  a.kind = PointerAction::Kind::Move;
  a.screen = screen;
  a.pointerId = pointerId;
  Queue(std::move(a));
}

void PointerInput::Up(Vec2 screen, InputButton button, int pointerId) {
  PointerAction a;
  a.kind = PointerAction::Kind::Up;
  a.screen = screen;
  a.button = button;
  a.pointerId = pointerId;
  Queue(std::move(a));
}

void PointerInput::Click(Vec2 screen, InputButton button, int pointerId) {
  // Both actions are queued together, and no handler runs until the queue is processed.
  Down(screen, button, pointerId);
  Up(screen, button, pointerId);
}

void PointerInput::Drag(Vec2 from, Vec2 to, int steps, int pointerId) {
  // At least one step, which avoids dividing by zero and makes sure the pointer reaches the end.
  steps = std::max(1, steps);
  Down(from, InputButton::Left, pointerId);
  // Evenly spaced and ending exactly on the target: 4 steps from x = 0 to x = 100 move to 25, 50,
  // 75 and 100.
  for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps), pointerId);
  Up(to, InputButton::Left, pointerId);
}

void PointerInput::Scroll(Vec2 screen, Vec2 delta) {
  PointerAction a;
  a.kind = PointerAction::Kind::Scroll;
  a.screen = screen;
  a.scrollDelta = delta;
  Queue(std::move(a));
}

void PointerInput::DownOn(const std::string& path, Vec2 offset, InputButton button) {
  PointerAction a;
  a.kind = PointerAction::Kind::Down;
  a.path = path;
  a.offset = offset;
  a.button = button;
  Queue(std::move(a));
}

void PointerInput::MoveOn(const std::string& path, Vec2 offset) {
  PointerAction a;
  a.kind = PointerAction::Kind::Move;
  a.path = path;
  a.offset = offset;
  Queue(std::move(a));
}

void PointerInput::UpOn(const std::string& path, Vec2 offset, InputButton button) {
  PointerAction a;
  a.kind = PointerAction::Kind::Up;
  a.path = path;
  a.offset = offset;
  a.button = button;
  Queue(std::move(a));
}

void PointerInput::ClickOn(const std::string& path, InputButton button) {
  // The release looks the path up again after the press was handled, so it follows an object that
  // the press moved.
  DownOn(path, {}, button);
  UpOn(path, {}, button);
}

void PointerInput::DragOn(const std::string& path, Vec2 delta, int steps) {
  steps = std::max(1, steps);
  DownOn(path);
  for (int i = 1; i <= steps; ++i) {
    PointerAction a;
    a.kind = PointerAction::Kind::Move;
    // Following the path instead would add the object's own movement to the offset. The press
    // position is looked up by pointer id, so these actions keep the same default id as DownOn.
    a.fromPress = true;
    a.offset = delta * (static_cast<float>(i) / steps);
    Queue(std::move(a));
  }
  PointerAction up;
  up.kind = PointerAction::Kind::Up;
  up.fromPress = true;
  up.offset = delta;
  Queue(std::move(up));
}

std::optional<Vec2> PointerInput::ScreenPointOf(const std::string& path) {
  GameObject* o = Find(path);
  if (!o) return std::nullopt;
  Transform& t = o->transform();
  // A rectangle is hit at its centre, whereas other objects use their position as seen by the main
  // camera.
  if (t.IsRect()) return RectTransformUtility::ScreenCenter(t);
  Camera* cam = Camera::Main();
  return RectTransformUtility::WorldToScreenPoint(cam, t.Position());
}

// Actions of the batch being processed are no longer counted, as they have left the queue.
int PointerInput::Pending() { return static_cast<int>(PendingActions().size()); }

// Drops only waiting actions; button states already passed to Input and pointers already pressed
// stay as they are.
void PointerInput::Clear() { PendingActions().clear(); }

}  // namespace engine::ui

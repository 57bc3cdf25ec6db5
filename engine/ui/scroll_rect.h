#pragma once
// Scroll views: a content rectangle moved inside a viewport by dragging, the scroll wheel or
// code. Positions are read and written as normalised positions (0..1 per axis: 0 shows the
// left or bottom end of the content, 1 the right or top end). After a drag the content keeps
// moving with its release velocity, slowing by `decelerationRate` per second (inertia); with
// elastic movement it may be pulled past its ends while dragged and springs back afterwards;
// clamped movement never leaves the ends. Movement is stepped in late update on unscaled time,
// so a paused game still scrolls.
//
// onValueChanged fires with the normalised position ([x, y] for scene-wired calls and argument
// listeners) in every late update in which the content moved; code can also add to
// `positionChanged`.
#include "engine/delegate.h"
#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_enums.h"

namespace engine::ui {

/// How the content may move past its ends.
enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

/// A scroll view: content moved inside a viewport.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  /// The moved rectangle (a child of the viewport).
  Handle<GameObject> content;
  /// The visible area; this object when not set.
  Handle<GameObject> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  /// Seconds an elastic content takes to spring back.
  float elasticity = 0.1f;
  bool inertia = true;
  /// Part of the velocity kept after one second (0..1).
  float decelerationRate = 0.135f;
  /// Content units per wheel step.
  float scrollSensitivity = 1.f;
  /// Fired with the normalised position when the content moved.
  EventList onValueChanged;
  /// Code listeners of position changes (called after onValueChanged).
  Multicast<Vec2> positionChanged;

  /// The content's velocity in units per second.
  Vec2 velocity() const { return velocity_; }
  void SetVelocity(Vec2 v) { velocity_ = v; }
  /// Stops the inertia movement.
  void StopMovement() { velocity_ = {}; }
  /// True while a drag is in progress.
  bool IsDragging() const { return dragging_; }

  /// Both normalised positions.
  Vec2 normalizedPosition();
  void SetNormalizedPosition(Vec2 value);
  /// 0 shows the content's left end, 1 its right end.
  float horizontalNormalizedPosition() { return NormalizedPosition(0); }
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
  /// 0 shows the content's bottom end, 1 its top end.
  float verticalNormalizedPosition() { return NormalizedPosition(1); }
  void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

  /// The content's anchored position.
  Vec2 ContentPosition() const;
  /// Moves the content (only along the enabled axes) and fires the change at the next late update.
  void SetContentPosition(Vec2 anchored);

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  /// The viewport's transform (this object's when not set).
  Transform& ViewTransform() const;
  /// Content and view bounds in the viewport's space; false without content.
  bool Bounds(Vec2& contentMin, Vec2& contentMax, Vec2& viewMin, Vec2& viewMax) const;
  /// How far the content must move (after moving by `delta`) to cover the view.
  Vec2 CalculateOffset(Vec2 delta) const;
  /// Called after the content moved in late update, drag or scroll (rows follow the content).
  virtual void OnContentMoved() {}

 private:
  float NormalizedPosition(int axis);
  void SetNormalizedPosition(float value, int axis);
  void FireIfMoved();

  Vec2 velocity_{};
  bool dragging_ = false;
  Vec2 pointer_start_{};
  Vec2 content_start_{};
  Vec2 prev_position_{};
  Vec2 prev_normalized_{-1, -1};
  bool has_prev_ = false;
};

}  // namespace engine::ui

ENGINE_UI_ENUM_NAMES(engine::ui::MovementType, {"Unrestricted", Unrestricted}, {"Elastic", Elastic},
                     {"Clamped", Clamped})

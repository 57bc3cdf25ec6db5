#pragma once
// Paging and scroll markers: UIFlipPage (a vertical flipper of three pictures), ScrollItemMark
// and ScrollPageMark (dots under a horizontal scroll view that follow the page and scroll to a
// page on request), ScrollTools (an endless carousel of cards) and ScrollManager (a vertical
// list that settles on fixed rest positions). Movements are per-frame routines that take one
// step when started and then one step at the end of each frame.
//
// The two markers and the lobby shop panel share the trigger-bus event "navigation", whose
// parameter is a page index as decimal text; the markers fire it from their dots and bind it
// while enabled, so every enabled binder reacts to every dot.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/sprite.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_listener.h"
#include "framework/ui/input_relays.h"

/// The event ID of page-dot presses.
inline constexpr std::string_view kNavigationEventId = framework_events::kNavigation;

/// A vertical flipper of three pictures (left, centre, right lie one above another).
class UIFlipPage : public engine::Component {
 public:
  engine::Handle<engine::ui::Image> _imageCenter, _imageLeft, _imageRight;
  /// Interpolation fraction per step (0..1).
  float _moveSpeed = 0.2f;
  /// World heights of the three pictures, recorded at creation.
  float _pivotLeft = 0, _pivotRight = 0, _pivotCenter = 0;
  /// Arrival distance in world units.
  float _threahold = 0.5f;
  /// A drag has started: flip requests are dropped.
  bool _isTouching = false;
  /// Sprites of the left, centre and right picture.
  std::vector<std::shared_ptr<const engine::ui::Sprite>> _layoutSprite{3};

  /// Stores and applies three sprites (left, centre, right).
  void UpdateSprites(std::vector<std::shared_ptr<const engine::ui::Sprite>> spritesLCR);
  /// Left, centre and right pictures take their stored sprites.
  void ResetSprites();
  /// Animates one flip towards the right (up) or left (down) height; `afterFliped` runs on arrival.
  void FlipUp(std::function<void()> afterFliped);
  void FlipDown(std::function<void()> afterFliped);
  /// A drag began: sets `_isTouching` and refreshes.
  void OnStartDrag();
  /// Follows a drag past the threshold to the right or left rest height.
  void OnDragReach(bool isRight);
  /// Returns to the centre after a drag fell back below the threshold.
  void OnDragLeaveThreahold();
  /// Entry point of the drag recogniser's states.
  void OnDragFinish(UIDragRecognizer::DragState state, std::function<void()> afterFliped);
  /// Stops the running flip and puts the flipper at the centre height.
  void Refresh();
  /// Puts the flipper at the centre height.
  void ResetPosition();
  /// Finishes a flip: the picture that slid in becomes the centre one, the strip goes back.
  void ResetWhenMoveOver(bool isRight);
  /// Sets an object's world y, keeping x and z.
  static void SetPositionY(engine::Transform& obj, float posY);

  /// True while a flip runs.
  bool Flipping() const { return flip_.Running(); }
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  engine::Routine IMove(bool isUp, std::function<void()> afterFliped);
  engine::Routine IMoveToTargetY(float y, std::function<void()> afterMoved);
  engine::Routine IMoveToCenter();
  void Flip(bool isUp, std::function<void()> afterFliped);
  engine::RoutineHandle flip_;
  engine::RoutineHandle follow_;
};

/// Shared part of the two page markers: dots, page index and the scroll to a page.
class PageMarkerBase : public engine::Component {
 public:
  /// The visible viewport; its size-delta width is the page width.
  engine::Handle<engine::GameObject> scrollView;
  /// The scrolled content.
  engine::Handle<engine::GameObject> content;
  /// Parent of the generated dots.
  engine::Handle<engine::GameObject> pageMarkLayout;
  /// One dot: carries an image and a button.
  engine::TemplateRef pageMark;
  /// The generated dots, in page order.
  std::vector<engine::Handle<engine::ui::Image>> pageMarkList;
  int pageIndex = 0;
  int pageCount = 0;
  float pageWeight = 0;
  float Spacing = 0;

  /// Steps by `i` pages (wrapping around) and scrolls there.
  void ArrowButton(int i);
  /// The "navigation" handler: scrolls to the page named by `s`.
  void _navigation(const std::string& s, const engine::Boxed& o);
  /// True while a scroll to a page runs.
  bool Scrolling() const;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  /// Builds `count` dots under the layout, each firing "navigation" with its index.
  void BuildDots(int count, bool resetTransform);
  /// The page of the content's anchored x: |round-half-even(x / pageWeight)|.
  int PageOfContent() const;
  /// Where "navigation" with `index` scrolls to; false (logged) when the index is refused.
  virtual bool NavigationTarget(int index, engine::Vec3& target) const = 0;
  /// y of arrow and navigation targets.
  virtual float TargetY() const = 0;
  engine::Routine moveToPage(engine::Vec3 target);
  engine::RoutineHandle scroll_;

 private:
  engine::ScopedConnection navigation_;  // "navigation" while enabled
};

/// Page dots or item marks under a horizontal scroll view.
class ScrollItemMark : public PageMarkerBase {
 public:
  /// Dots per page width, or marks set in the scene per item anchor.
  enum class Marktype : int32_t { PageDot = 0, Item = 1 };
  Marktype marktype = Marktype::PageDot;
  /// The item marks (Item mode), one per entry of `separateObjects`.
  std::vector<engine::Handle<engine::ui::Image>> itemMark;
  /// One anchor per item inside the content (Item mode).
  std::vector<engine::Handle<engine::GameObject>> separateObjects;
  std::shared_ptr<const engine::ui::Sprite> oriSprite, selectSprite;

  /// Recomputes the page from the content position and recolours the dots.
  void checkPageDot();
  /// Recomputes the current item and restyles the item marks.
  void checkItemMark();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  bool NavigationTarget(int index, engine::Vec3& target) const override;
  float TargetY() const override { return 0; }
};

/// Scene data names the mark mode "PageDot" or "Item".
template <>
struct engine::EnumNames<ScrollItemMark::Marktype> {
  static std::optional<ScrollItemMark::Marktype> Parse(std::string_view name);
};

/// Page dots (one per child of the content) under a horizontal scroll view.
class ScrollPageMark : public PageMarkerBase {
 public:
  /// [0] dot of another page, [1] dot of the current page.
  std::vector<std::shared_ptr<const engine::ui::Sprite>> pageMarkType{2};

  /// Recomputes the page from the content position and restyles the dots.
  void checkPage();
  /// Stops the running scroll.
  void _navigationStop();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  bool NavigationTarget(int index, engine::Vec3& target) const override;
  float TargetY() const override;
};

/// An endless horizontal carousel stepped by its bus event (Trigger right, UnTrigger left) or a swipe.
class ScrollTools : public TriggerListener,
                    public engine::ui::IPointerDownHandler,
                    public engine::ui::IPointerUpHandler {
 public:
  /// The strip whose children are the cards.
  engine::Handle<engine::GameObject> moveTarget;
  /// Seconds of one step.
  float scrollTime = 0.3f;
  /// Card pitch and step width.
  float spacing = 300;
  engine::Vec3 DownPos{};
  int lastIndex = 0;
  bool isStartLerp = false;
  float currentTime = 0;
  engine::Vec3 start{}, target{};
  int childindex = 0;
  engine::Handle<engine::GameObject> childCurrent, childTarget;
  engine::Vec3 childTargetPos{};
  int focusIndex = 0;

  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  /// Starts a step in direction `index` (+1 right, -1 left) by `x` units.
  void SetChildIndex(int index, float x);
  /// Starts moving the strip by `x`.
  void SetTagetMove(float x);
  /// Puts the wrapping card at the far end after a step.
  void MoveChildObj();
  /// Sets each card's animator flag "Focus" (true for the card arriving at the focus).
  void FocusEffect();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;
};

/// Makes a vertical scroll view settle on one of a few rest positions after a drag.
class ScrollManager : public engine::Component,
                      public engine::ui::IBeginDragHandler,
                      public engine::ui::IEndDragHandler {
 public:
  engine::Handle<engine::ui::ScrollRect> scrollRect;
  /// Approach rate per second.
  float smoothing = 2;
  /// Rest positions as vertical normalised positions (1 = top).
  std::vector<float> pageArray{1.0f, 0.53f, 0.03f};
  /// The rest position aimed at.
  float targetPos = 1;

  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;
  /// Aims at the entry of `pageArray` nearest to `position` (ties: the earlier one).
  void AimNearest(float position);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Update() override;
};

/// Registers the paging component types.
void RegisterPagingTypes();

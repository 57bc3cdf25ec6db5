#pragma once
// The lobby's banner carousel. On its first frame it asks the lobby server for the advert list
// (main 8, sub 0) and builds one page per advert in SortID order (ties keep the server's
// order), each with its click action (shop, game start through "OnStartGame", activity jump)
// and a page mark below the carousel that navigates to it when tapped. The pages advance by
// themselves every `showSeconds` of the reply, and the player can swipe one page to either
// side. Offline nothing is asked and the carousel stays empty.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ad.pb.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/sprite.h"

/// A designer entry of the banner pictures: the advert icon it serves and its sprite.
struct ItemData {
  /// Matched against the advert's `Icon`.
  std::string IconID;
  /// The sprite's name in a sprite atlas (used by OnCompleted).
  std::string Icon_SA_ID;
  /// The picture.
  std::shared_ptr<const engine::ui::Sprite> IconSprite;
  void ReadFields(engine::Fields& fields);
};

/// The banner carousel; it sits on the scroll view's object, beside its ScrollRect.
class UIItemScroll : public engine::Component,
                     public engine::ui::IBeginDragHandler,
                     public engine::ui::IEndDragHandler {
 public:
  /// The scroll view (carries the ScrollRect, looked up on the first frame).
  engine::Handle<engine::GameObject> scrollView;
  engine::Handle<engine::ui::ScrollRect> scrollRect;
  /// Parent of the pages; what moves.
  engine::Handle<engine::GameObject> content;
  /// Parent of the page marks.
  engine::Handle<engine::GameObject> marks;
  /// The current page.
  int32_t pageIndex = 0;
  /// Number of page marks.
  int32_t pageCount = 0;
  /// The banner pictures.
  std::vector<ItemData> separateIcon;
  /// The created pages and marks, in page order.
  std::vector<engine::Handle<engine::GameObject>> separateObjects;
  std::vector<engine::Handle<engine::ui::Image>> itemMark;
  /// The page template (an image with a button) and the mark template (an image with a button).
  engine::Handle<engine::GameObject> separateObj;
  engine::Handle<engine::ui::Image> itemMarkObj;
  /// Mark pictures of the other pages and of the current one.
  std::shared_ptr<const engine::ui::Sprite> oriSprite, selectSprite;
  /// Bus event of page navigation (its parameter is a page index as decimal text).
  std::string eventName = "eventname";
  /// Whether pages advance by themselves.
  bool autoScroll = false;
  /// Seconds between automatic page changes (from the server).
  float duration = 0;
  /// Drag bookkeeping: horizontal normalised scroll positions.
  bool isDrag = false;
  float beginDragPos = 0, endDragPos = 0;

  /// Sorts adverts by SortID, ascending; equal keys keep their order.
  static std::vector<lbyproto::AdItem> SortAdverts(std::vector<lbyproto::AdItem> list);

  /// Asks the server for the advert list (nothing offline).
  void GetServer();
  /// The advert list's reply: builds the pages (once; a later reply is ignored).
  void OnAdList(int showSeconds, const std::vector<lbyproto::AdItem>& list);
  /// Bus handler of `eventName`: goes to the page whose index is `s`.
  void Navigation(const std::string& s, const engine::Boxed& o);
  /// The automatic step: the next page, the first after the last.
  void DoAutoScroll();
  /// Builds pages from the designer pictures alone (no click actions).
  void TestItemMark();
  /// Takes the pictures named by `Icon_SA_ID` from a loaded atlas, then asks the server.
  void OnCompleted(const std::shared_ptr<engine::ui::SpriteAtlas>& atlas);

  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;

  /// True while the automatic page change is scheduled.
  bool AutoScrolling() const { return auto_.Running(); }
  /// True while a page change moves the content.
  bool Moving() const { return move_.Running(); }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  engine::GameObject* AddPage(const std::shared_ptr<const engine::ui::Sprite>& picture);
  void WireMarks();
  void RefreshMarks();
  void StartAutoScroll();
  void CancelAutoScroll();
  float ScrollPosition();
  void GoTo(int32_t index);
  engine::Routine MoveTo(engine::Vec3 target);
  engine::Routine AutoScrollLoop(float period);

  engine::ScopedConnection navigation_;
  engine::RoutineHandle move_;
  engine::RoutineHandle auto_;
  bool built_ = false;
};

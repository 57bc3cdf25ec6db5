// The banner carousel's and the news panel's rules on the shipped lobby scene, carousel template
// and panel scenes (real registration and assets, no server): advert order, pictures, marks and
// click actions, the automatic page change and swipes on the manual clock, the news panel's
// automatic page change, tabs, tab reset on reopening, drags and actions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/registration.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "framework/events/event_sources.h"
#include "framework/events/trigger_manager.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/news/ui_item_scroll.h"
#include "lobby/news/ui_lobby_news.h"
#include "support/bus_recorder.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

lbyproto::AdItem Ad(int32_t sortId, const std::string& icon, int32_t action = 2, const std::string& param = "") {
  lbyproto::AdItem item;
  item.set_sortid(sortId);
  item.set_icon(icon);
  item.set_action(action);
  item.set_actionparam(param);
  return item;
}

std::string SpriteName(const engine::ui::Image* image) {
  return image && image->sprite() ? image->sprite()->name : std::string("<none>");
}

// The real client's types and assets, on the manual clock.
class ShippedAssetsTest : public ::testing::Test {
 protected:
  ShippedAssetsTest() {
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    engine::PlayerPrefs::DeleteAll();
    varemo::RegisterAllTypes();
    TriggerManager::BindedTriggers().clear();
  }
  ~ShippedAssetsTest() override { engine::PlayerPrefs::DeleteAll(); }

  // Runs frames up to `seconds` of game time since the test began.
  void RunTo(double seconds) {
    while (elapsed + 1e-9 < seconds) {
      app.Tick(kFrame);
      elapsed += kFrame;
    }
  }

  engine::log::Capture log;
  engine::ManualClock clock;
  engine::Application app{&clock};
  double elapsed = 0;
};

// ---- the banner carousel --------------------------------------------------------------------

class CarouselTest : public ShippedAssetsTest {
 protected:
  CarouselTest() {
    UILobby::_isFristLoginIn = false;  // no activity popup over the lobby here
    EXPECT_NE(engine::SceneData::LoadScene("Lobby"), nullptr);
    RunTo(2 * kFrame);  // first frame: the carousel asks (no helper here, so nothing is sent)
    engine::GameObject* view = engine::Find("LobbyCanvas/ItemScroll");
    carousel = view ? view->GetComponent<UIItemScroll>() : nullptr;
  }
  ~CarouselTest() override { UILobby::_isFristLoginIn = true; }

  // The reply of the advert list, then a frame for the pages' layout.
  void Reply(int seconds, const std::vector<lbyproto::AdItem>& list) {
    carousel->OnAdList(seconds, list);
    RunTo(elapsed + 2 * kFrame);
  }
  std::vector<std::string> PagePictures() const {
    std::vector<std::string> names;
    for (const auto& page : carousel->separateObjects)
      names.push_back(SpriteName(page.Get() ? page.Get()->GetComponent<engine::ui::Image>() : nullptr));
    return names;
  }
  // Goes to a page and waits until the content has arrived there.
  void Settle(int page) {
    carousel->Navigation(std::to_string(page), {});
    for (int i = 0; i < 300 && carousel->Moving(); ++i) RunTo(elapsed + kFrame);
  }

  UIItemScroll* carousel = nullptr;
};

TEST_F(CarouselTest, AdvertsArePagedBySortIdAndTiesKeepTheServersOrder) {
  struct Case {
    const char* what;
    std::vector<lbyproto::AdItem> list;
    std::vector<std::string> icons;
  };
  const Case cases[] = {
      {"3, 1, 2", {Ad(3, "c"), Ad(1, "a"), Ad(2, "b")}, {"a", "b", "c"}},
      {"ties keep the server's order", {Ad(2, "x"), Ad(1, "a"), Ad(2, "y"), Ad(2, "z")}, {"a", "x", "y", "z"}},
      {"negative keys first", {Ad(0, "zero"), Ad(-5, "minus")}, {"minus", "zero"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> icons;
    for (const lbyproto::AdItem& ad : UIItemScroll::SortAdverts(c.list)) icons.push_back(ad.icon());
    EXPECT_EQ(icons, c.icons);
  }

  // The shipped carousel builds its pages in that order, each with the designer's picture of its
  // icon; an icon without a picture keeps the page template's.
  ASSERT_NE(carousel, nullptr);
  Reply(5, {Ad(2, "ad_game_5"), Ad(1, "ad_shop"), Ad(3, "no_such_icon"), Ad(2, "ad_game_3")});
  EXPECT_EQ(PagePictures(),
            (std::vector<std::string>{"Banner_Shop", "Banner_Game_5", "Banner_Game_3", "Banner_Default"}));
  EXPECT_TRUE(log.Contains("[UIItemScroll] advert list shown: 4 pages, 5 s each"));
  // A second reply changes nothing.
  Reply(5, {Ad(1, "ad_event")});
  EXPECT_EQ(carousel->separateObjects.size(), 4u);
  EXPECT_EQ(carousel->itemMark.size(), 4u);
}

TEST_F(CarouselTest, MarksNavigateToTheirPagesAndPagesRunTheirActions) {
  ASSERT_NE(carousel, nullptr);
  Reply(5, {Ad(1, "ad_shop", 0), Ad(2, "ad_game_5", 1, "205"), Ad(3, "ad_game_3", 1, "301"), Ad(4, "ad_event", 2)});
  ASSERT_EQ(carousel->pageCount, 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    engine::ui::Image* mark = carousel->itemMark[static_cast<size_t>(i)].Get();
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(SpriteName(mark), i == 0 ? "Dot_Selected" : "Dot_Normal");
    auto* trigger = mark->gameObject().GetComponent<ButtonToTrigger>();
    ASSERT_NE(trigger, nullptr);
    ASSERT_EQ(trigger->Triggers.size(), 1u);
    EXPECT_EQ(trigger->Triggers[0].EventId, "LobbyBannerNavigation");
    EXPECT_EQ(trigger->Triggers[0].TriggerType, TriggerType::Trigger);
    EXPECT_EQ(trigger->Triggers[0].Parameter, std::to_string(i));
  }
  // Tapping mark 2 goes to page 2 and the marks follow once the content arrived.
  carousel->itemMark[2].Get()->gameObject().GetComponent<engine::ui::Button>()->Press();
  EXPECT_EQ(carousel->pageIndex, 2);
  for (int i = 0; i < 300 && carousel->Moving(); ++i) RunTo(elapsed + kFrame);
  EXPECT_EQ(SpriteName(carousel->itemMark[2].Get()), "Dot_Selected");
  EXPECT_EQ(SpriteName(carousel->itemMark[0].Get()), "Dot_Normal");
  engine::Transform& content = carousel->content.Get()->transform();
  const float page2 = carousel->separateObjects[2].Get()->transform().Rect().anchoredPosition.x -
                      carousel->separateObjects[0].Get()->transform().Rect().anchoredPosition.x;
  EXPECT_GT(page2, 0.f) << "the pages stand side by side";
  EXPECT_NEAR(content.localPosition.x, -page2, 4.f);

  testsupport::BusRecorder bus({"OnStartGame"});
  auto press = [&](int page) {
    carousel->separateObjects[static_cast<size_t>(page)].Get()->GetComponent<engine::ui::Button>()->Press();
  };
  press(2);
  press(1);
  EXPECT_EQ(bus.Texts("OnStartGame"), (std::vector<std::string>{"301", "205"}));
  EXPECT_TRUE(log.Contains(">>> 跳轉遊戲ID： 301"));
  press(3);
  EXPECT_TRUE(log.Contains(">>> 跳轉活動"));
  press(0);  // the shop: no game start
  EXPECT_EQ(bus.Count("OnStartGame"), 2);
}

TEST_F(CarouselTest, NavigationTakesOnlyTheIndexOfAPage) {
  ASSERT_NE(carousel, nullptr);
  // Without pages every navigation and automatic step is ignored.
  carousel->Navigation("0", {});
  carousel->DoAutoScroll();
  EXPECT_EQ(carousel->pageIndex, 0);
  EXPECT_FALSE(carousel->Moving());

  Reply(5, {Ad(1, "a"), Ad(2, "b"), Ad(3, "c")});
  Settle(1);
  for (const char* bad : {"abc", "-1", "3", " 2", "2.0", "", "99999999999"}) {
    SCOPED_TRACE(std::string("\"") + bad + "\"");
    TriggerManager::Broadcast("LobbyBannerNavigation", TriggerType::Trigger, bad);
    EXPECT_EQ(carousel->pageIndex, 1);
    EXPECT_FALSE(carousel->Moving());
  }
  TriggerManager::Broadcast("LobbyBannerNavigation", TriggerType::Trigger, "2");
  EXPECT_EQ(carousel->pageIndex, 2);
  // The page marks' own event of other widgets does not move the carousel.
  TriggerManager::Broadcast("navigation", TriggerType::Trigger, "0");
  EXPECT_EQ(carousel->pageIndex, 2);
}

TEST_F(CarouselTest, PagesAdvanceEveryShowSecondsAndAgainAfterASwipe) {
  ASSERT_NE(carousel, nullptr);
  Reply(5, {Ad(1, "a"), Ad(2, "b"), Ad(3, "c")});
  const double built = elapsed;
  struct Step {
    double at;
    int page;
  };
  // 5 s after the pages were built, then every 5 s; the last page wraps to the first.
  for (const Step& s : {Step{4.9, 0}, Step{5.1, 1}, Step{9.9, 1}, Step{10.1, 2}, Step{15.1, 0}, Step{20.1, 1}}) {
    RunTo(built + s.at);
    EXPECT_EQ(carousel->pageIndex, s.page) << "at " << s.at << " s";
  }

  // A swipe stops the automatic change; 0.1 s after it ends the 5 s wait starts again.
  RunTo(built + 22);
  engine::ui::PointerEventData drag;
  carousel->OnBeginDrag(drag);
  EXPECT_FALSE(carousel->AutoScrolling());
  RunTo(built + 30);
  EXPECT_EQ(carousel->pageIndex, 1) << "no automatic change while dragging";
  carousel->OnEndDrag(drag);  // no movement: back one page
  EXPECT_EQ(carousel->pageIndex, 0);
  const double ended = elapsed;
  RunTo(ended + 0.05);
  EXPECT_FALSE(carousel->AutoScrolling());
  RunTo(ended + 0.15);
  EXPECT_TRUE(carousel->AutoScrolling());
  RunTo(ended + 5.05);
  EXPECT_EQ(carousel->pageIndex, 0);
  RunTo(ended + 5.15);
  EXPECT_EQ(carousel->pageIndex, 1);

  // Two swipes in quick succession leave one automatic change, not two.
  carousel->OnBeginDrag(drag);
  carousel->OnEndDrag(drag);
  carousel->OnBeginDrag(drag);
  carousel->OnEndDrag(drag);
  const double twice = elapsed;
  EXPECT_EQ(carousel->pageIndex, 0);
  RunTo(twice + 5.05);
  EXPECT_EQ(carousel->pageIndex, 0);
  RunTo(twice + 5.2);
  EXPECT_EQ(carousel->pageIndex, 1);
  RunTo(twice + 9.9);
  EXPECT_EQ(carousel->pageIndex, 1) << "one timer: the next change comes 5 s later";
}

TEST_F(CarouselTest, TheDesignerTableAloneBuildsPagesWithoutActions) {
  ASSERT_NE(carousel, nullptr);
  // An atlas load hands in the pictures by their sprite names first (then the list is asked for,
  // which here, without a connection, sends nothing).
  auto atlas = std::make_shared<engine::ui::SpriteAtlas>("Banners");
  engine::ui::Sprite shop;
  shop.name = "Banner_Shop";
  shop.size = {10, 10};
  atlas->Add(shop);
  carousel->separateIcon[0].IconSprite = nullptr;
  carousel->OnCompleted(atlas);
  ASSERT_NE(carousel->separateIcon[0].IconSprite, nullptr);
  EXPECT_EQ(carousel->separateIcon[0].IconSprite->atlas, "Banners");
  EXPECT_EQ(carousel->separateIcon[1].IconSprite->atlas, "Lobby") << "names the atlas lacks keep their picture";

  testsupport::BusRecorder bus({"OnStartGame"});
  carousel->TestItemMark();
  RunTo(elapsed + 2 * kFrame);
  EXPECT_EQ(PagePictures(),
            (std::vector<std::string>{"Banner_Shop", "Banner_Game_5", "Banner_Game_3", "Banner_Event"}));
  EXPECT_EQ(carousel->pageCount, 4);
  for (const auto& page : carousel->separateObjects) page.Get()->GetComponent<engine::ui::Button>()->Press();
  EXPECT_EQ(bus.Count("OnStartGame"), 0);
  EXPECT_FALSE(log.Contains(">>> 跳轉"));
}

TEST_F(CarouselTest, ANonPositivePeriodChangesNoPageByItself) {
  ASSERT_NE(carousel, nullptr);
  Reply(0, {Ad(1, "a"), Ad(2, "b")});
  EXPECT_FALSE(carousel->AutoScrolling());
  EXPECT_TRUE(log.Contains("no automatic page change with a period of 0 s"));
  RunTo(elapsed + 3);
  EXPECT_EQ(carousel->pageIndex, 0);
}

TEST_F(CarouselTest, ASwipeGoesOnePageTheWayItMoved) {
  ASSERT_NE(carousel, nullptr);
  Reply(5, {Ad(1, "a"), Ad(2, "b"), Ad(3, "c")});
  engine::ui::ScrollRect* view = carousel->scrollRect.Get();
  ASSERT_NE(view, nullptr);
  struct Case {
    int from;
    float delta;  // change of the horizontal scroll position during the drag
    int to;
  };
  const Case cases[] = {
      {0, 0.2f, 1},  {1, 0.3f, 2},  {2, 0.1f, 2},   // forward; none past the last page
      {2, -0.2f, 1}, {1, -0.3f, 0}, {0, -0.1f, 0},  // back; none before the first
      {1, 0.f, 0},   {0, 0.f, 0},                   // no movement counts as back
  };
  engine::ui::PointerEventData drag;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.delta));
    Settle(c.from);
    ASSERT_EQ(carousel->pageIndex, c.from);
    const float start = view->horizontalNormalizedPosition();
    carousel->OnBeginDrag(drag);
    view->SetHorizontalNormalizedPosition(start + c.delta);
    carousel->OnEndDrag(drag);
    EXPECT_NEAR(carousel->endDragPos - carousel->beginDragPos, c.delta, 1e-4f);
    EXPECT_EQ(carousel->pageIndex, c.to);
  }
}

// ---- the news panel -------------------------------------------------------------------------

class NewsPanelTest : public ShippedAssetsTest {
 protected:
  // Loads a panel scene as the lobby's cache would, and returns its panel.
  UILobbyNews* LoadPanel(const std::string& scene) {
    engine::Scene* loaded = engine::SceneData::LoadScene(scene, engine::LoadSceneMode::Additive);
    EXPECT_NE(loaded, nullptr) << scene;
    if (!loaded || loaded->RootCount() == 0) return nullptr;
    return loaded->Root(0)->GetComponent<UILobbyNews>();
  }
  static std::shared_ptr<LobbyEventUIData> Pages(int count, int32_t action = 2, const std::string& param = "") {
    static const char* kPictures[] = {"Lobby/News_Welcome", "Lobby/News_Jackpot", "Lobby/News_Shop",
                                      "Lobby/Dot_Normal"};
    auto data = std::make_shared<LobbyEventUIData>();
    for (int i = 0; i < count; ++i) {
      LobbyEventUILayoutData page;
      page.TabTitle = "Tab " + std::to_string(i);
      page.EventImage = engine::ui::SpriteAtlasLibrary::FindSprite(kPictures[i % 4]);
      page.Action = action;
      page.ActionParam = param;
      data->LayoutDatas.push_back(page);
    }
    return data;
  }
  static std::string Shown(UILobbyNews* panel) { return SpriteName(panel->_fliper.Get()->_imageCenter.Get()); }
  static std::vector<bool> TabStates(UILobbyNews* panel) {
    std::vector<bool> on;
    for (const auto& t : panel->_tabs) on.push_back(t.Get() && t.Get()->isOn());
    return on;
  }
};

TEST_F(NewsPanelTest, PagesChangeByThemselvesAndATabResetsTheWait) {
  UILobbyNews* panel = LoadPanel("Lobby_Event_V3");
  ASSERT_NE(panel, nullptr);
  ASSERT_FLOAT_EQ(panel->_changeDuration, 5.f);
  panel->OpenUI(Pages(3));
  EXPECT_EQ(panel->CurrentSpriteIndex(), 0);
  EXPECT_EQ(Shown(panel), "News_Welcome");
  // The flip view holds the next, current and previous pictures on its left, centre and right.
  EXPECT_EQ(SpriteName(panel->_fliper.Get()->_imageLeft.Get()), "News_Jackpot");
  EXPECT_EQ(SpriteName(panel->_fliper.Get()->_imageRight.Get()), "News_Shop");

  // Without input: 0, 1, 2, 0, each after 5 s (plus the flip itself, well under a second).
  struct Step {
    double at;
    int page;
    const char* picture;
  };
  for (const Step& s : {Step{4.9, 0, "News_Welcome"}, Step{6, 1, "News_Jackpot"}, Step{9.9, 1, "News_Jackpot"},
                        Step{12, 2, "News_Shop"}, Step{18, 0, "News_Welcome"}}) {
    RunTo(s.at);
    EXPECT_EQ(panel->CurrentSpriteIndex(), s.page) << "at " << s.at << " s";
    EXPECT_EQ(Shown(panel), s.picture) << "at " << s.at << " s";
  }
  // Tapping tab 2 shows page 2 at once; the next change comes 5 s after the tap.
  RunTo(21);
  panel->_tabs[2].Get()->SetIsOn(true);
  EXPECT_EQ(panel->CurrentSpriteIndex(), 2);
  EXPECT_EQ(Shown(panel), "News_Shop");
  EXPECT_EQ(TabStates(panel), (std::vector<bool>{false, false, true}));
  RunTo(25.9);
  EXPECT_EQ(panel->CurrentSpriteIndex(), 2);
  RunTo(27);
  EXPECT_EQ(panel->CurrentSpriteIndex(), 0);
  EXPECT_EQ(TabStates(panel), (std::vector<bool>{true, false, false}));
}

TEST_F(NewsPanelTest, OnePageStaysAndNoPagesDoNothing) {
  UILobbyNews* panel = LoadPanel("Lobby_Event_V3");
  ASSERT_NE(panel, nullptr);
  panel->OpenUI(Pages(1));
  RunTo(12);
  EXPECT_EQ(panel->CurrentSpriteIndex(), 0);
  EXPECT_EQ(Shown(panel), "News_Welcome");
  EXPECT_EQ(TabStates(panel), (std::vector<bool>{true}));

  panel->OpenUI(Pages(0));
  RunTo(13);
  EXPECT_TRUE(panel->_tabs.empty());
  EXPECT_EQ(Shown(panel), "<none>") << "no picture of the last opening";
  EXPECT_EQ(panel->_tabRoot.Get()->transform().ChildCount(), 1) << "only the first tab's position mark is left";
  RunTo(25);
  EXPECT_EQ(panel->CurrentSpriteIndex(), 0);
  EXPECT_FALSE(panel->_fliper.Get()->Flipping());
  panel->OnClickADEvent();  // no page: the panel only closes
  EXPECT_FALSE(panel->IsOpening());
}

TEST_F(NewsPanelTest, TabsStandOneStepApartAndReopeningStartsAfresh) {
  UILobbyNews* panel = LoadPanel("Lobby_Event_V3");
  ASSERT_NE(panel, nullptr);
  ASSERT_FLOAT_EQ(panel->_posTabVerticleOffset, -130.f);
  panel->OpenUI(Pages(4));
  ASSERT_EQ(panel->_tabs.size(), 4u);
  const engine::Vec3 start = panel->_posTabStart.Get()->transform().localPosition;
  const float offsets[] = {0, -130, -260, -390};
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    engine::Transform& tab = panel->_tabs[k].Get()->transform();
    EXPECT_FLOAT_EQ(tab.localPosition.x, start.x);
    EXPECT_FLOAT_EQ(tab.localPosition.y, start.y + offsets[k]);
    EXPECT_EQ(tab.Parent(), &panel->_tabRoot.Get()->transform());
    engine::GameObject* caption =
        tab.gameObject().transform().Find("Caption") ? &tab.Find("Caption")->gameObject() : nullptr;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetComponent<engine::ui::Text>()->text(), "Tab " + std::to_string(k));
  }
  EXPECT_NEAR(panel->_content.Get()->transform().Rect().sizeDelta.y, 516.4f, 1e-3f);

  // Move on to page 2, then open again with two pages: two fresh tabs, page 0 shown.
  panel->AddIndex();
  panel->AddIndex();
  EXPECT_EQ(panel->CurrentSpriteIndex(), 2);
  panel->OpenUI(Pages(2));
  RunTo(elapsed + kFrame);  // the old tabs go at the end of the frame
  EXPECT_EQ(panel->_tabs.size(), 2u);
  EXPECT_EQ(panel->_tabRoot.Get()->transform().ChildCount(), 3) << "two tabs and the position mark";
  EXPECT_EQ(panel->CurrentSpriteIndex(), 0);
  EXPECT_EQ(TabStates(panel), (std::vector<bool>{true, false}));
  EXPECT_EQ(Shown(panel), "News_Welcome");
  EXPECT_NEAR(panel->_content.Get()->transform().Rect().sizeDelta.y, 258.2f, 1e-3f);
  // Backwards from the first page wraps to the last.
  panel->MinusIndex();
  EXPECT_EQ(panel->CurrentSpriteIndex(), 1);
  EXPECT_EQ(TabStates(panel), (std::vector<bool>{false, true}));
}

TEST_F(NewsPanelTest, AVerticalDragFlipsToTheNextOrThePreviousPage) {
  UILobbyNews* panel = LoadPanel("Lobby_Activity");
  ASSERT_NE(panel, nullptr);
  panel->OpenUI(Pages(3));
  using S = UIDragRecognizer::DragState;
  struct Case {
    S state;
    int page;
  };
  // Up brings the next page, down the previous; a drag that did not pass the threshold keeps it.
  for (const Case& c :
       {Case{S::DragOverTriggerUp, 1}, Case{S::DragOverTriggerUp, 2}, Case{S::DragOverNoTrigger, 2},
        Case{S::DragOverTriggerUp, 0}, Case{S::DragOverTriggerDown, 2}, Case{S::DragOverTriggerDown, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.state));
    panel->_dragDetector.Get()->OnDragStateChange.Invoke(c.state);
    RunTo(elapsed + 1);
    EXPECT_EQ(panel->CurrentSpriteIndex(), c.page);
    EXPECT_FALSE(panel->_fliper.Get()->Flipping());
  }
  // A flip restarts the wait: no automatic change for 5 s after it.
  RunTo(elapsed + 3.5);
  EXPECT_EQ(panel->CurrentSpriteIndex(), 1);
}

TEST_F(NewsPanelTest, TappingThePictureRunsItsActionAndCloses) {
  struct Case {
    int32_t action;
    const char* param;
    std::vector<std::string> starts;
    const char* line;
  };
  const Case cases[] = {
      {1, "301", {"301"}, ">>> 跳轉遊戲ID： 301"},
      {2, "", {}, ">>> 跳轉活動"},
      {0, "", {}, "\"Lobby_Shop_V3\""},  // the shop panel is asked for
      {7, "9", {}, nullptr},             // unknown actions still close
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    UILobbyNews* panel = LoadPanel("Lobby_Activity");
    ASSERT_NE(panel, nullptr);
    panel->OpenUI(Pages(2, c.action, c.param));
    ASSERT_TRUE(panel->IsOpening());
    testsupport::BusRecorder bus({"OnStartGame"});
    log.Clear();
    panel->OnClickADEvent();
    EXPECT_EQ(bus.Texts("OnStartGame"), c.starts);
    if (c.line) EXPECT_TRUE(log.Contains(c.line)) << c.line;
    EXPECT_FALSE(panel->IsOpening()) << "the panel closed";
    RunTo(elapsed + 2 * kFrame);
    EXPECT_EQ(engine::World::Current().FindScene("Lobby_Activity"), nullptr) << "and its scene went";
  }
}

TEST_F(NewsPanelTest, ThePanelIsNamedAfterTheSceneItLivesIn) {
  UILobbyNews* news = LoadPanel("Lobby_Event_V3");
  UILobbyNews* activity = LoadPanel("Lobby_Activity");
  ASSERT_NE(news, nullptr);
  ASSERT_NE(activity, nullptr);
  EXPECT_EQ(news->UIName(), "Lobby_Event_V3");
  EXPECT_EQ(activity->UIName(), "Lobby_Activity");
  // Both scenes are loaded for each opening and unloaded on closing, by the name of their own scene.
  EXPECT_FALSE(news->AllowDisable);
  EXPECT_FALSE(activity->AllowDisable);
}

}  // namespace

// A lobby tour through the banner carousel and the news and activity panels on the shipped
// client (real registration, composition and assets) against the local test server: the advert
// list is asked for and shown in SortID order, the first-run popup opens the activity panel once,
// the news and activity buttons open their panels with the hub's pages, taps and swipes on the
// carousel change its page and run its banners, and the back key closes the panels.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <memory>
#include <string>
#include <vector>

#include "ad.pb.h"
#include "engine/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "framework/ui/paging.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/news/ui_item_scroll.h"
#include "lobby/news/ui_lobby_news.h"
#include "support/bus_recorder.h"

namespace {

using varemo::testserver::Endpoint;

class LobbyTourNewsTest : public clienttest::InProcessClient {
 protected:
  LobbyTourNewsTest() { UILobby::_isFristLoginIn = true; }
  ~LobbyTourNewsTest() override { UILobby::_isFristLoginIn = true; }

  static UIItemScroll* Carousel() {
    engine::GameObject* view = engine::Find("LobbyCanvas/ItemScroll");
    return view ? view->GetComponent<UIItemScroll>() : nullptr;
  }
  static std::vector<std::string> PagePictures(const UIItemScroll& carousel) {
    std::vector<std::string> names;
    for (const auto& page : carousel.separateObjects) {
      auto* image = page.Get() ? page.Get()->GetComponent<engine::ui::Image>() : nullptr;
      names.push_back(image && image->sprite() ? image->sprite()->name : "<none>");
    }
    return names;
  }
  // The panel of a loaded panel scene, or null.
  static UILobbyNews* PanelOf(const std::string& scene) {
    engine::Scene* s = engine::World::Current().FindScene(scene);
    return s && s->RootCount() > 0 ? s->Root(0)->GetComponent<UILobbyNews>() : nullptr;
  }
  static std::vector<std::string> TabTitles(const UILobbyNews& panel) {
    std::vector<std::string> titles;
    for (const auto& tab : panel._tabs) {
      engine::Transform* caption = tab.Get() ? tab.Get()->transform().Find("Caption") : nullptr;
      titles.push_back(caption ? caption->gameObject().GetComponent<engine::ui::Text>()->text() : "<none>");
    }
    return titles;
  }
  static std::string Picture(const UILobbyNews& panel) {
    engine::ui::Image* centre = panel._fliper.Get()->_imageCenter.Get();
    return centre && centre->sprite() ? centre->sprite()->name : "<none>";
  }
  static std::string TextAt(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    auto* text = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->text() : "<none>";
  }
  // Waits until the carousel's content has arrived at its page.
  bool Settled(UIItemScroll& carousel) {
    return RunUntil([&] { return !carousel.Moving(); }, 3);
  }
};

const std::vector<std::string> kTabs = {"Welcome", "Jackpot Week", "Coin Sale"};

TEST_F(LobbyTourNewsTest, TheCarouselAndTheNewsAndActivityPanels) {
  GoOnline(varemo::testserver::Script::Default());
  BootToLobby();
  testsupport::BusRecorder bus({"OnStartGame"});
  ASSERT_TRUE(RunUntil([] { return Carousel() != nullptr; }, 3)) << "the lobby scene holds the carousel";

  // The carousel asks once for the advert list and shows its banners in SortID order.
  ASSERT_TRUE(RunUntil([this] { return !server->ReceivedWith(Endpoint::Lobby, 8, 0).empty(); }, 5))
      << "the advert list was asked for";
  UIItemScroll* carousel = Carousel();
  ASSERT_NE(carousel, nullptr);
  ASSERT_TRUE(RunUntil([&] { return carousel->separateObjects.size() == 4; }, 5)) << "the advert list was shown";
  EXPECT_EQ(PagePictures(*carousel),
            (std::vector<std::string>{"Banner_Shop", "Banner_Game_5", "Banner_Game_3", "Banner_Event"}));
  EXPECT_EQ(carousel->pageCount, 4);
  EXPECT_FLOAT_EQ(carousel->duration, 5.f);
  EXPECT_TRUE(log.Contains("[UIItemScroll] advert list shown: 4 pages, 5 s each: ad_shop (SortID 1, action 0)"));

  // The first-run popup opens the activity panel with the hub's pages.
  auto activityOpen = [] {
    UILobbyNews* panel = PanelOf("Lobby_Activity");
    return panel && panel->IsOpening();
  };
  ASSERT_TRUE(RunUntil(activityOpen, 3)) << "the first-run popup opened the activity panel";
  EXPECT_EQ(log.Count(">>> Show Activity"), 1);
  EXPECT_EQ(TabTitles(*PanelOf("Lobby_Activity")), kTabs);
  EXPECT_EQ(Picture(*PanelOf("Lobby_Activity")), "News_Welcome");
  EXPECT_EQ(TextAt("LobbyActivityPanel/Card/Title"), "Events");
  engine::ui::Input::PressBack();
  ASSERT_TRUE(RunUntil([] { return PanelOf("Lobby_Activity") == nullptr; }, 2)) << "the back key closed it";

  // The news button loads the news panel with the same pages; the back key closes and unloads it,
  // and the button opens it again.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    engine::ui::PointerInput::ClickOn("LobbyCanvas/BottomBar/ButtonNews");
    ASSERT_TRUE(RunUntil(
        [] {
          UILobbyNews* news = PanelOf("Lobby_Event_V3");
          return news && news->IsOpening();
        },
        3))
        << "the news button opened the news panel";
    UILobbyNews* news = PanelOf("Lobby_Event_V3");
    EXPECT_EQ(TabTitles(*news), kTabs);
    EXPECT_EQ(news->CurrentSpriteIndex(), 0);
    EXPECT_EQ(Picture(*news), "News_Welcome");
    EXPECT_EQ(TextAt("LobbyNewsPanel/Card/Title"), "News");
    engine::ui::Input::PressBack();
    ASSERT_TRUE(RunUntil([] { return PanelOf("Lobby_Event_V3") == nullptr; }, 2)) << "closed and unloaded";
  }
  EXPECT_EQ(log.Count("按下News按鈕"), 2);

  // The activity button opens the activity panel again at its first page; tapping the picture
  // runs that page's action (the activity jump) and closes the panel. While it is open, closing
  // a news panel opened over it unloads the news scene only.
  engine::ui::PointerInput::ClickOn("LobbyCanvas/BottomBar/ButtonActivity");
  ASSERT_TRUE(RunUntil(activityOpen, 2));
  UILobbyNews* activity = PanelOf("Lobby_Activity");
  EXPECT_EQ(TabTitles(*activity), kTabs);
  EXPECT_EQ(activity->CurrentSpriteIndex(), 0);
  UILobby* hub = engine::Find("LobbyCanvas")->GetComponent<UILobby>();
  hub->OnPressButtonNews();
  ASSERT_TRUE(RunUntil([] { return PanelOf("Lobby_Event_V3") && PanelOf("Lobby_Event_V3")->IsOpening(); }, 2));
  engine::ui::Input::PressBack();
  ASSERT_TRUE(RunUntil([] { return PanelOf("Lobby_Event_V3") == nullptr; }, 2));
  ASSERT_EQ(PanelOf("Lobby_Activity"), activity) << "the activity panel stayed";
  EXPECT_TRUE(activity->IsOpening());
  engine::ui::PointerInput::ClickOn("LobbyActivityPanel/Card/Viewer");
  ASSERT_TRUE(RunUntil([] { return PanelOf("Lobby_Activity") == nullptr; }, 2)) << "the tap closed the panel";
  EXPECT_TRUE(log.Contains(">>> 跳轉活動"));
  EXPECT_EQ(log.Count(">>> Show Activity"), 1) << "the first-run popup came once";

  // A tap on mark 3 goes to the activity banner; a tap on it logs the jump.
  log.Clear();
  engine::ui::PointerInput::ClickOn("LobbyCanvas/ItemScroll/Marks/Mark3");
  ASSERT_TRUE(RunUntil([&] { return carousel->pageIndex == 3; }, 1)) << "mark 3 chose page 3";
  ASSERT_TRUE(Settled(*carousel));
  engine::ui::PointerInput::ClickOn("LobbyCanvas/ItemScroll/Content/Page3");
  ASSERT_TRUE(RunUntil([&] { return log.Contains(">>> 跳轉活動"); }, 1));

  // A swipe to the right goes back one page, to the banner of game 3, which starts it.
  engine::ui::PointerInput::DragOn("LobbyCanvas/ItemScroll", {150, 0});
  ASSERT_TRUE(RunUntil([&] { return carousel->pageIndex == 2; }, 1)) << "the swipe went back one page";
  ASSERT_TRUE(Settled(*carousel));
  engine::ui::PointerInput::ClickOn("LobbyCanvas/ItemScroll/Content/Page2");
  ASSERT_TRUE(RunUntil([&] { return !bus.Texts("OnStartGame").empty(); }, 1));
  EXPECT_EQ(bus.Texts("OnStartGame"), (std::vector<std::string>{"3"}));

  // By itself the carousel moves on 5 s after the swipe.
  ASSERT_TRUE(RunUntil([&] { return carousel->pageIndex == 3; }, 6));
  EXPECT_EQ(server->ReceivedWith(Endpoint::Lobby, 8, 0).size(), 1u) << "asked once";
  EXPECT_FALSE(log.Contains("unknown key \"Lobby_Activity\""));
}

TEST_F(LobbyTourNewsTest, AVerticalDragOnTheNewsPictureFlipsToTheNeighbouringPage) {
  UILobby::_isFristLoginIn = false;  // no first-run popup over the news panel
  GoOnline(varemo::testserver::Script::Default());
  BootToLobby();
  ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr && Carousel() != nullptr; }, 5));
  engine::ui::PointerInput::ClickOn("LobbyCanvas/BottomBar/ButtonNews");
  ASSERT_TRUE(RunUntil([] { return PanelOf("Lobby_Event_V3") && PanelOf("Lobby_Event_V3")->IsOpening(); }, 3));
  UILobbyNews* news = PanelOf("Lobby_Event_V3");
  UIFlipPage* flipper = news->_fliper.Get();
  ASSERT_NE(flipper, nullptr);
  ASSERT_EQ(news->CurrentSpriteIndex(), 0);
  const float rest = flipper->transform().Position().y;
  // A drag past the recogniser's threshold one way flips to a neighbour; the other way comes back.
  engine::ui::PointerInput::DragOn("LobbyNewsPanel/Card/Viewer", {0, 150}, 6);
  ASSERT_TRUE(RunUntil([&] { return !flipper->Flipping() && news->CurrentSpriteIndex() != 0; }, 3));
  const int32_t turned = news->CurrentSpriteIndex();
  EXPECT_FALSE(log.Contains(">>> 跳轉活動")) << "a swipe is not a tap on the picture";
  ASSERT_EQ(PanelOf("Lobby_Event_V3"), news) << "the panel stays open";
  EXPECT_TRUE(turned == 1 || turned == 2) << turned;
  EXPECT_EQ(Picture(*news), news->_eventDatas[static_cast<size_t>(turned)].EventImage->name);
  EXPECT_FLOAT_EQ(flipper->transform().Position().y, rest) << "the strip is back at rest";
  engine::ui::PointerInput::DragOn("LobbyNewsPanel/Card/Viewer", {0, -150}, 6);
  ASSERT_TRUE(RunUntil([&] { return news->CurrentSpriteIndex() == 0 && !flipper->Flipping(); }, 3));
  EXPECT_EQ(Picture(*news), "News_Welcome");
  // A tap still runs the page's action and closes the panel.
  engine::ui::PointerInput::ClickOn("LobbyNewsPanel/Card/Viewer");
  ASSERT_TRUE(RunUntil([] { return PanelOf("Lobby_Event_V3") == nullptr; }, 2));
  EXPECT_TRUE(log.Contains(">>> 跳轉活動"));
}

TEST_F(LobbyTourNewsTest, AScriptedAdvertListTakesThePlaceOfTheSample) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  auto list = std::make_shared<lbyproto::AdList>();
  for (auto [sortId, icon] : {std::pair{9, "ad_event"}, std::pair{4, "ad_game_5"}}) {
    lbyproto::AdItem* item = list->add_list();
    item->set_sortid(sortId);
    item->set_icon(icon);
    item->set_action(2);
  }
  list->set_showseconds(3);
  script.replies.push_back(varemo::testserver::ReplyRule{8, 0, {varemo::testserver::ScriptedFrame{8, 0, list}}});
  GoOnline(std::move(script));
  BootToLobby();
  ASSERT_TRUE(RunUntil([] { return Carousel() != nullptr; }, 3)) << "the lobby scene holds the carousel";
  UIItemScroll* carousel = Carousel();
  ASSERT_TRUE(RunUntil([&] { return carousel->separateObjects.size() == 2; }, 5));
  EXPECT_EQ(PagePictures(*carousel), (std::vector<std::string>{"Banner_Game_5", "Banner_Event"}));
  EXPECT_FLOAT_EQ(carousel->duration, 3.f);
  EXPECT_TRUE(log.Contains("[UIItemScroll] advert list shown: 2 pages, 3 s each"));
}

}  // namespace

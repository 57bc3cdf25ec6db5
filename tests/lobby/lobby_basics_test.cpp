// The lobby services the boot and the connection use: the marquee's waiting queue, the VIP
// level-up popup's gathering and states, the switcher between its two popups, the main panel's
// redraw request, and the game enumeration's names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/object.h"
#include "framework/events/message_manager.h"
#include "framework/events/trigger_manager.h"
#include "framework/framework_types.h"
#include "lobby/hub/lobby_game.h"
#include "lobby/lobby_types.h"
#include "lobby/news/ui_scroll_msg.h"
#include "lobby/profile/ui_lobby_main.h"
#include "lobby/service_links.h"
#include "lobby/vip/vip_level_up.h"

namespace {

// A rate of 0 makes a one-time line. A positive rate is a period in seconds, so 30 puts the due
// time 30000 ms after the arrival.
lbyproto::MarqueeMsg Marquee(const char* text, int rate) {
  lbyproto::MarqueeMsg msg;
  msg.set_msg(text);
  msg.set_rate(rate);
  return msg;
}

// The level travels as text, and the tests pass it with a prefix in either case or bare: "VIP3",
// "vip5" and "2".
lbyproto::VipLvlUp LevelUp(const char* level, double coin, const char* type) {
  lbyproto::VipLvlUp up;
  up.set_viplvl(level);
  up.set_getcoin(coin);
  up.set_level_type(type);
  return up;
}

class LobbyBasicsTest : public ::testing::Test {
 protected:
  LobbyBasicsTest() {
    RegisterFrameworkTypes();
    RegisterLobbyBasics();
    // Bindings are static and may still hold callbacks that captured an earlier test's fixture, so
    // the table is emptied before this fixture binds its counters.
    TriggerManager::BindedTriggers().clear();
    UIScrollMsg::ClearMarqueeList();
    TriggerManager::Bind(
        "UISM_AddMessage",
        TriggerCallBack::From([this](const std::string&, const engine::Boxed&) { ++addMessageBroadcasts; }), {});
    TriggerManager::Bind("PauseBGM",
                         TriggerCallBack::From([this](const std::string&, const engine::Boxed&) { ++pauses; }), {});
    TriggerManager::Bind("ReplayBGM",
                         TriggerCallBack::From([this](const std::string&, const engine::Boxed&) { ++replays; }), {});
  }
  ~LobbyBasicsTest() override { UIScrollMsg::ClearMarqueeList(); }

  // A popup built as scene data builds it: fields first, then awake.
  VIPLevelUp* Popup(const char* name, float delayMs) {
    engine::GameObject* object = engine::GameObject::Create(name);
    // Inactive while the component is added, so awake is held back until SetActive(true) and finds
    // the delay already set.
    object->SetActive(false);
    auto* popup = object->AddComponent<VIPLevelUp>();
    popup->_delayOnReceiveMilliseconds = delayMs;
    object->SetActive(true);
    return popup;
  }

  // Declared before app, which keeps its address: members are destroyed in reverse order, so the
  // clock outlives the application.
  engine::ManualClock clock;
  engine::Application app{&clock};
  int addMessageBroadcasts = 0;
  int pauses = 0;
  int replays = 0;
};

}  // namespace

// Without a running marquee a line goes to the cached list, yet it is still broadcast. Once a
// marquee has taken the lines over, new ones go straight to Messages in order of arrival, not of
// due time: "third" is due almost at once but stands behind "second", which is due after 30 s.
TEST_F(LobbyBasicsTest, MarqueeLinesWaitUntilAMarqueeStartsThenKeepTheirOrder) {
  UIScrollMsg::AddMarqueeMessage(Marquee("first", 0));
  UIScrollMsg::AddMarqueeMessage(Marquee("second", 30));
  EXPECT_EQ(addMessageBroadcasts, 2);
  EXPECT_TRUE(UIScrollMsg::Messages().empty());
  ASSERT_EQ(UIScrollMsg::CachedMessages().size(), 2u);
  // A one-time line is due at once, a repeating one a period after it arrived.
  const int64_t now = clock.WallMillis();
  EXPECT_EQ(UIScrollMsg::CachedMessages()[0].TriggerTime, now);
  EXPECT_EQ(UIScrollMsg::CachedMessages()[1].TriggerTime, now + 30000);

  engine::GameObject::Create("Marquee")->AddComponent<UIScrollMsg>();
  app.Tick();  // the first frame takes the waiting lines over
  EXPECT_TRUE(UIScrollMsg::IsInit());
  EXPECT_TRUE(UIScrollMsg::CachedMessages().empty());
  ASSERT_EQ(UIScrollMsg::Messages().size(), 2u);
  EXPECT_EQ(UIScrollMsg::Messages()[0].Info, "first");
  EXPECT_EQ(UIScrollMsg::Messages()[1].Info, "second");

  UIScrollMsg::AddMarqueeMessage(Marquee("third", 0));
  ASSERT_EQ(UIScrollMsg::Messages().size(), 3u);
  EXPECT_EQ(UIScrollMsg::Messages()[2].Info, "third");
}

TEST_F(LobbyBasicsTest, ClearingTheMarqueeDropsEverythingAndLaterLinesQueueAgain) {
  engine::GameObject::Create("Marquee")->AddComponent<UIScrollMsg>();
  // This tick initialises the marquee, so the line added next lands in Messages and the clearing
  // has something to drop.
  app.Tick();
  UIScrollMsg::AddMarqueeMessage(Marquee("before the restart", 0));
  UIScrollMsg::ClearMarqueeList();
  EXPECT_TRUE(UIScrollMsg::Messages().empty());
  // Clearing also resets the init flag. That is why the later line waits in the cached list
  // although the marquee object still exists.
  EXPECT_FALSE(UIScrollMsg::IsInit());
  UIScrollMsg::AddMarqueeMessage(Marquee("after the restart", 0));
  EXPECT_TRUE(UIScrollMsg::Messages().empty());
  EXPECT_EQ(UIScrollMsg::CachedMessages().size(), 1u);
}

TEST_F(LobbyBasicsTest, RestartPathEmptiesTheMarqueeThroughTheLobbyScreens) {
  UIScrollMsg::AddMarqueeMessage(Marquee("pushed during login", 0));
  LobbyScreensLink screens;
  // Called through the interface type, with the line still in the cached list because no marquee
  // has been created.
  static_cast<Zolv::Varemo::GameFlow::LobbyScreens&>(screens).ClearMarqueeList();
  EXPECT_TRUE(UIScrollMsg::CachedMessages().empty());
}

// Each push restarts the 1000 ms delay. The second one comes at frame 12 (0.2 s), which moves the
// opening to 1.2 s: frame 66 (1.1 s) still waits and frame 75 (1.25 s) finds the popup playing. It
// then holds the highest level, 5 out of 3 and 5, and the sum of the coins, 100 + 250 = 350.
TEST_F(LobbyBasicsTest, LevelUpsCloseTogetherAreGatheredIntoOnePopup) {
  VIPLevelUp* popup = Popup("Popup", 1000.f);
  popup->AddLvlUpNotify(LevelUp("VIP3", 100, "gold"));
  app.RunFrames(12, 1.0 / 60.0);  // 0.2 s later
  popup->AddLvlUpNotify(LevelUp("vip5", 250, "gold"));
  EXPECT_EQ(popup->State(), VIPLevelUp::LayoutType::Waiting);
  app.RunFrames(54, 1.0 / 60.0);  // 1.1 s after the first: the second push moved the opening back
  EXPECT_EQ(popup->State(), VIPLevelUp::LayoutType::Waiting);
  app.RunFrames(9, 1.0 / 60.0);  // 1.25 s
  EXPECT_EQ(popup->State(), VIPLevelUp::LayoutType::Playing);
  EXPECT_EQ(popup->MaxLvl(), 5);
  EXPECT_DOUBLE_EQ(popup->TotalGold(), 350);
  EXPECT_TRUE(popup->IsGold());
  EXPECT_TRUE(popup->Pending().empty());
  // Two pushes, one popup, hence a single pause of the music.
  EXPECT_EQ(pauses, 1);
}

TEST_F(LobbyBasicsTest, LevelUpDuringAPopupOpensASecondOneAfterTheDelay) {
  VIPLevelUp* popup = Popup("Popup", 500.f);
  popup->AddLvlUpNotify(LevelUp("2", 10, "silver"));
  // 40 frames are about 0.67 s, past the 500 ms delay.
  app.RunFrames(40, 1.0 / 60.0);
  ASSERT_EQ(popup->State(), VIPLevelUp::LayoutType::Playing);
  popup->AddLvlUpNotify(LevelUp("3", 20, "silver"));
  EXPECT_EQ(popup->State(), VIPLevelUp::LayoutType::PlayingAndWaiting);
  // Two seconds are four times the delay, so the state shows that the delay alone does not open a
  // second popup over the first.
  app.RunFrames(120, 1.0 / 60.0);
  EXPECT_EQ(popup->State(), VIPLevelUp::LayoutType::PlayingAndWaiting) << "waits for the first popup to close";
  popup->CloseAllItems();
  EXPECT_EQ(replays, 1);
  // A push is still held, so closing leads back to Waiting and not to Off.
  EXPECT_EQ(popup->State(), VIPLevelUp::LayoutType::Waiting);
  app.RunFrames(40, 1.0 / 60.0);
  EXPECT_EQ(popup->State(), VIPLevelUp::LayoutType::Playing);
  EXPECT_EQ(popup->MaxLvl(), 3);
  popup->CloseAllItems();
  // Nothing is pending this time, so closing ends in Off.
  EXPECT_EQ(popup->State(), VIPLevelUp::LayoutType::Off);
}

// Creating a popup makes it the receiver of pushes, and the switcher then hands that role to one
// of its two popups. No frame is run here, so a pushed level-up stays in the Pending list of the
// popup that received it, where the test can count it.
TEST_F(LobbyBasicsTest, SwitcherChoosesThePopupThatReceivesPushes) {
  VIPLevelUp* overlay = Popup("Overlay", 1000.f);
  VIPLevelUp* camera = Popup("Camera", 1000.f);
  EXPECT_EQ(VIPLevelUp::Instance(), camera) << "the popup created last receives the pushes";
  engine::GameObject* object = engine::GameObject::Create("Switcher");
  // Held inactive so that both popups are assigned before the switcher awakes.
  object->SetActive(false);
  auto* switcher = object->AddComponent<LevelUpSwitcher>();
  switcher->_overlay = overlay;
  switcher->_camera = camera;
  object->SetActive(true);
  ASSERT_EQ(LevelUpSwitcher::Instance(), switcher);

  // The way into a game goes through the lobby screens.
  LobbyScreensLink screens;
  screens.SwitchLevelUpToOverlay();
  EXPECT_EQ(VIPLevelUp::Instance(), overlay);
  VIPLevelUp::Instance()->AddLvlUpNotify(LevelUp("4", 1, "gold"));
  EXPECT_EQ(overlay->Pending().size(), 1u);
  EXPECT_TRUE(camera->Pending().empty());
  screens.SwitchLevelUpToCamera();
  EXPECT_EQ(VIPLevelUp::Instance(), camera);
}

TEST_F(LobbyBasicsTest, MainPanelRedrawReachesItsListenerAndNeverFailsWithoutOne) {
  UILobbyMain::UpdateLobbyMainUI();  // nobody listens: nothing happens
  int redraws = 0;
  auto listener = engine::Callback<>::From([&] { ++redraws; });
  // The callback is kept in a variable because RemoveListener needs the same one again.
  KvetCore::MessageManager::AddListener("UILM_UpdateUI", listener);
  UILobbyMain::UpdateLobbyMainUI();
  EXPECT_EQ(redraws, 1);
  KvetCore::MessageManager::RemoveListener("UILM_UpdateUI", listener);
  // A listener of another signature makes the bus refuse the broadcast: a warning, no failure.
  auto odd = engine::Callback<int>::From([](int) {});
  KvetCore::MessageManager::AddListener("UILM_UpdateUI", odd);
  // Capturing starts only now, so the warning has to come from the broadcast below and not from
  // the earlier ones.
  engine::log::Capture log;
  UILobbyMain::UpdateLobbyMainUI();
  EXPECT_TRUE(
      log.Contains("[UILobbyMain] Broadcasting message \"UILM_UpdateUI\" but listeners have a different signature"));
  EXPECT_TRUE(KvetCore::MessageManager::HaveListener("UILM_UpdateUI")) << "the refused broadcast keeps the listener";
  // The bus is reached through static calls and would carry this listener into later tests.
  KvetCore::MessageManager::RemoveListener("UILM_UpdateUI", odd);
}

// Checks the table both ways, from member to name and from name to member. The numbers have gaps:
// 4 belongs to no member and gives an empty name instead of a failure. Parsing respects case, so
// "slotzeus" finds nothing.
TEST(LobbyGameNames, MembersAndNumbersMatch) {
  struct Case {
    LobbyGame game;
    int32_t number;
    const char* name;
  };
  for (const Case& c : {Case{LobbyGame::None, 0, "None"}, Case{LobbyGame::SlotZeus, 5, "SlotZeus"},
                        Case{LobbyGame::SlotMine, 9, "SlotMine"}, Case{LobbyGame::FishGame3, 1000, "FishGame3"},
                        Case{LobbyGame::VevaVivu4, 1001, "VevaVivu4"}}) {
    EXPECT_EQ(static_cast<int32_t>(c.game), c.number);
    EXPECT_EQ(LobbyGameName(c.game), c.name);
    EXPECT_EQ(engine::EnumNames<LobbyGame>::Parse(c.name), c.game);
  }
  EXPECT_EQ(LobbyGameName(static_cast<LobbyGame>(4)), "");
  EXPECT_FALSE(engine::EnumNames<LobbyGame>::Parse("slotzeus").has_value());
}

// The loading screen of whole-scene changes: the bus events around a change, the screen that
// hides itself (or stays), the one-time fill for the fish tables, failed loads, the relay that
// holds fish-protocol replies until the scene is ready (in arrival order), and the view.
#include <gtest/gtest.h>

#include "content_fixture.h"

#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace contenttest {
namespace {

// Drives a LoadingControl through the bus messages the game uses and records the four message
// kinds it answers with. The recorder is a member built before the constructor body, so it already
// listens when the control is created.
class LoadingControlTest : public ContentTest {
 protected:
  LoadingControlTest()
      : bus_({"DestoryMsg", "ShowLoadingScreen", "LoadingScreenProgessUpdate", "ShowLoadingFileName"}) {
    auto* obj = engine::GameObject::Create("LoadingControl");
    // The control must outlive the scene it replaces; otherwise its own loading routine would end
    // with the old scene.
    engine::DontDestroyOnLoad(obj);
    control_ = obj->AddComponent<LoadingControl>();
  }
  void Change(const std::string& scene, const engine::Boxed& o = {}) {
    TriggerManager::Broadcast("ChangeGameScene", TriggerType::Trigger, scene, o);
  }
  // Counts the UnTrigger messages, each of which takes the screen down. The total runs over the
  // whole test, so after a second change it is expected to be 2.
  int Hides() {
    int n = 0;
    for (const auto& e : bus_.Of("ShowLoadingScreen")) n += e.type == TriggerType::UnTrigger;
    return n;
  }
  BusRecorder bus_;
  LoadingControl* control_;
};

TEST_F(LoadingControlTest, AChangeShowsTheScreenLoadsTheSceneAndHidesTwoSecondsLater) {
  // The flag is static and is raised first, so finding it false right after the broadcast proves
  // that the change itself lowered it.
  LoadingControl::IsDone = true;
  engine::log::Capture log;
  Change("FishLobby");
  EXPECT_FALSE(LoadingControl::IsDone);
  // No frame has run yet: the three opening messages are sent inside the broadcast. The assert
  // also guards the indexing below.
  ASSERT_GE(bus_.events.size(), 3u);
  EXPECT_EQ(bus_.events[0].id, "DestoryMsg");
  EXPECT_EQ(bus_.events[0].text, "Spawn_Idle_Wait");
  EXPECT_EQ(bus_.events[1].id, "ShowLoadingScreen");
  EXPECT_EQ(bus_.events[1].type, TriggerType::Trigger);
  EXPECT_EQ(bus_.events[2].id, "LoadingScreenProgessUpdate");
  // The boxed type is part of the contract: the opening 0 and the closing 1 are integers, while
  // other steps may be floats.
  EXPECT_TRUE(bus_.events[2].object.Is<int32_t>());
  EXPECT_EQ(engine::ToInt32(bus_.events[2].object), 0);

  ASSERT_TRUE(TickUntil([] { return LoadingControl::IsDone; }));
  EXPECT_TRUE(SceneLoaded("FishLobby"));
  EXPECT_TRUE(log.Contains(">>> Start LoadAsyncScene()"));
  const auto progress = bus_.Of("LoadingScreenProgessUpdate");
  EXPECT_TRUE(progress.back().object.Is<int32_t>()) << "the integer 1 before activation";
  EXPECT_EQ(engine::ToInt32(progress.back().object), 1);
  // The two waits bracket the two-second delay, with the screen still up at 1.9 s and hidden by
  // 2.1 s.
  TickSeconds(1.9);
  EXPECT_EQ(Hides(), 0);
  TickSeconds(0.2);
  EXPECT_EQ(Hides(), 1);
}

TEST_F(LoadingControlTest, AFalseFlagLeavesTheScreenUp) {
  // The boxed false travels with the change request and turns off the automatic hide. The three
  // seconds below run well past the usual two.
  Change("FishLobby", engine::Boxed(false));
  ASSERT_TRUE(TickUntil([] { return LoadingControl::IsDone; }));
  TickSeconds(3);
  EXPECT_EQ(Hides(), 0);
  EXPECT_FALSE(control_->autoClose);
}

// The first entry to a fish table plays an extra progress fill after the load; a second entry
// through the same control must skip it.
TEST_F(LoadingControlTest, FishTablesGetOneFillThenTheUsualWait) {
  Change("F4_Game");
  ASSERT_TRUE(TickUntil([&] { return Hides() == 1; }));
  // The fill follows the integer 1 that closed the load.
  std::vector<float> fill;
  // Any integer message clears the collected values, and only the integer 1 starts collecting.
  // Floats sent during the load itself are therefore left out, and what remains is the fill that
  // follows it.
  bool afterLoad = false;
  for (const auto& e : bus_.Of("LoadingScreenProgessUpdate")) {
    if (e.object.Is<int32_t>()) {
      afterLoad = engine::ToInt32(e.object) == 1;
      fill.clear();
    } else if (afterLoad) {
      fill.push_back(engine::ToFloat(e.object));
    }
  }
  // The 101 values run from 0 to just under 1, as steps of 0.01 do: a hundred float additions of
  // 0.01 end slightly short of 1, hence the open upper bound instead of an equality.
  ASSERT_EQ(fill.size(), 101u);
  EXPECT_EQ(fill.front(), 0.f);
  EXPECT_LT(fill.back(), 1.f);
  EXPECT_GT(fill.back(), 0.99f);
  EXPECT_EQ(control_->LoadingCount, 1.f);

  Change("F4_Game");
  ASSERT_TRUE(TickUntil([] { return LoadingControl::IsDone; }));
  // Marks where the second change finished loading, so the loop at the end looks only at later
  // messages and finds no progress among them.
  const size_t again = bus_.events.size();
  TickSeconds(1.9);
  EXPECT_EQ(Hides(), 1);
  TickSeconds(0.2);
  EXPECT_EQ(Hides(), 2);
  for (size_t i = again; i < bus_.events.size(); ++i) EXPECT_NE(bus_.events[i].id, "LoadingScreenProgessUpdate");
}

TEST_F(LoadingControlTest, AFailedLoadLeavesTheFlagDownAndStillHidesTheScreen) {
  engine::log::Capture log;
  Change("NoSuchScene");
  // The 2.5 s cover the failed load and the two-second delay, so the screen does not stay up for
  // good although the ready flag is never raised.
  TickSeconds(2.5);
  EXPECT_FALSE(LoadingControl::IsDone);
  EXPECT_TRUE(log.Contains(">>> 場景加載失敗"));
  EXPECT_EQ(Hides(), 1);
}

// The download list is filled before the change, and the package must be in the done list by the
// time the scene reports ready.
TEST_F(LoadingControlTest, QueuedPackagesDownloadFirstWithTheirProgress) {
  AssetsManager::AddDownloadList("SlotGame_Fafafa_Config");
  Change("FishLobby");
  ASSERT_TRUE(TickUntil([] { return LoadingControl::IsDone; }));
  EXPECT_EQ(AssetsManager::DownloadDoneList, std::vector<std::string>{"SlotGame_Fafafa_Config"});
  EXPECT_GT(bus_.Of("LoadingScreenProgessUpdate").size(), 5u);
}

// The relay is a static coroutine, so it needs a component to run on, and a held reply lives only
// as long as that host. The recorder's order is what these tests check.
class RelayTest : public ContentTest {
 protected:
  RelayTest() : bus_({"3Bet", "3Hit", "3Other"}) {
    host_ = engine::GameObject::Create("Socket")->AddComponent<LoadingControl>();
  }
  std::vector<std::string> Heard() {
    std::vector<std::string> out;
    for (const auto& e : bus_.events) out.push_back(e.id + " " + e.text);
    return out;
  }
  BusRecorder bus_;
  LoadingControl* host_;
};

TEST_F(RelayTest, AReplyGoesOutAtOnceWhenTheSceneIsReady) {
  LoadingControl::IsDone = true;
  // The coroutine runs up to its first wait inside StartCoroutine, so with the flag up the reply
  // is out before the call returns. No frame is ticked in this test.
  host_->StartCoroutine(LoadingControl::CheckSceneLoadingStatus("3Bet", "{\"a\":1}"));
  host_->StartCoroutine(LoadingControl::CheckSceneLoadingStatus("3Hit", "{\"b\":2}"));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"3Bet {\"a\":1}", "3Hit {\"b\":2}"})) << "inside the receive call";
}

// Each relay polls once a second from its own start, so a later reply can wake before an earlier
// one. Order has to come from a shared queue and not from the timers.
TEST_F(RelayTest, HeldRepliesReachTheBusInArrivalOrder) {
  host_->StartCoroutine(LoadingControl::CheckSceneLoadingStatus("3Bet", "first"));
  TickSeconds(0.5);
  host_->StartCoroutine(LoadingControl::CheckSceneLoadingStatus("3Hit", "second"));
  TickSeconds(0.7);
  EXPECT_TRUE(Heard().empty());
  // Ready between the two replies' one-second checks: the later reply's check comes first.
  LoadingControl::IsDone = true;
  // The first relay checks at 1.0 s and 2.0 s, the second at 1.5 s. The flag goes up at 1.2 s and
  // this runs to 1.6 s, so the second relay wakes alone and must send "first" before its own
  // "second".
  TickSeconds(0.4);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"3Bet first", "3Hit second"}));
  EXPECT_EQ(LoadingControl::HeldReplies(), 0u);
  // A reply arriving while older ones wait still goes after them.
  LoadingControl::IsDone = false;
  host_->StartCoroutine(LoadingControl::CheckSceneLoadingStatus("3Other", "old"));
  LoadingControl::IsDone = true;
  // The scene is ready, yet "old" is still waiting for its next check. The new relay sends it
  // ahead of its own reply, all within this call.
  host_->StartCoroutine(LoadingControl::CheckSceneLoadingStatus("3Bet", "new"));
  EXPECT_EQ(Heard().back(), "3Bet new");
  EXPECT_EQ(Heard()[Heard().size() - 2], "3Other old");
  // Long enough for the relay of "old" to wake and find its reply already sent; sending it again
  // would make five entries instead of four.
  TickSeconds(1.5);
  EXPECT_EQ(Heard().size(), 4u) << "each reply once";
}

// The dead host's reply is the older one, so this also shows that an abandoned entry does not
// block those queued behind it.
TEST_F(RelayTest, AReplyWhoseRelayDiedIsDropped) {
  auto* other = engine::GameObject::Create("Table")->AddComponent<LoadingControl>();
  other->StartCoroutine(LoadingControl::CheckSceneLoadingStatus("3Bet", "gone"));
  host_->StartCoroutine(LoadingControl::CheckSceneLoadingStatus("3Hit", "kept"));
  engine::Destroy(&other->gameObject());
  app.Tick();
  LoadingControl::IsDone = true;
  // A little over one second, enough for the surviving relay to reach its next check after the
  // flag went up.
  TickSeconds(1.1);
  EXPECT_EQ(Heard(), std::vector<std::string>{"3Hit kept"});
}

// Builds the loading view by hand from plain objects and feeds it through the bus. Sprites are
// named after their slot, so a test can read back which entry of each list was chosen.
class LoadingScreenTest : public ContentTest {
 protected:
  LoadingScreenTest() {
    auto atlas = std::make_shared<engine::ui::SpriteAtlas>("Loading");
    for (const char* n : {"bg0", "bg1", "bg2", "bar0", "bar1", "cur0", "cur1", "frame0", "frame1", "frame2"}) {
      engine::ui::Sprite s;
      s.name = n;
      atlas->Add(s);
    }
    // The atlas library is shared between tests, so the destructor releases this atlas by the name
    // it was registered under.
    engine::ui::SpriteAtlasLibrary::Register(atlas);
    auto* root = engine::GameObject::Create("LoadingScreen");
    auto* bgObj = engine::GameObject::Create("BG", &root->transform());
    bg_ = bgObj->AddComponent<engine::ui::Image>();
    // The background starts hidden so that the hall test can prove that choosing a page also shows
    // it.
    bgObj->SetActive(false);
    frame_ = engine::GameObject::Create("Frame", &root->transform())->AddComponent<engine::ui::Image>();
    auto* barObj = engine::GameObject::Create("Bar", &root->transform());
    bar_ = barObj->AddComponent<engine::ui::Slider>();
    auto* fillObj = engine::GameObject::Create("Fill", &barObj->transform());
    fill_ = fillObj->AddComponent<engine::ui::Image>();
    // The bar's sprite is checked on this fill image, which the view can reach through the slider.
    bar_->fillRect = engine::Handle<engine::GameObject>(fillObj);
    auto* cursorObj = engine::GameObject::Create("Cursor", &barObj->transform());
    cursor_ = cursorObj->AddComponent<engine::ui::Image>();
    text_ = engine::GameObject::Create("Text", &root->transform())->AddComponent<engine::ui::Text>();
    file_ = engine::GameObject::Create("File", &root->transform())->AddComponent<engine::ui::Text>();
    screen_ = root->AddComponent<LoadingScreen>();
    screen_->BG = engine::Handle<engine::ui::Image>(bg_);
    screen_->ProgressFrame = engine::Handle<engine::ui::Image>(frame_);
    screen_->Progress = engine::Handle<engine::ui::Slider>(bar_);
    screen_->ProgressCursor = engine::Handle<engine::GameObject>(cursorObj);
    screen_->ProgressText = engine::Handle<engine::ui::Text>(text_);
    screen_->ProgressFileName = engine::Handle<engine::ui::Text>(file_);
    // There are three backgrounds and three frames but only two bars and two cursors, so the hall
    // index cannot be used directly for all four lists.
    screen_->BGSprite = {"Loading/bg0", "Loading/bg1", "Loading/bg2"};
    screen_->ProgressFrameType = {"Loading/frame0", "Loading/frame1", "Loading/frame2"};
    screen_->ProgressType = {"Loading/bar0", "Loading/bar1"};
    screen_->CursorType = {"Loading/cur0", "Loading/cur1"};
  }
  ~LoadingScreenTest() override { engine::ui::SpriteAtlasLibrary::Release("Loading"); }
  // An image without a sprite gives "none", so a failed lookup reads as a plain mismatch instead
  // of a null access.
  static std::string Name(engine::ui::Image* i) { return i->sprite() ? i->sprite()->name : std::string("none"); }

  engine::ui::Image *bg_, *frame_, *fill_, *cursor_;
  engine::ui::Slider* bar_;
  engine::ui::Text *text_, *file_;
  LoadingScreen* screen_;
};

TEST_F(LoadingScreenTest, HallPagesPickTheirSpritesFromTheBus) {
  struct Case {
    const char* hall;
    const char* bg;
    const char* frame;
    const char* bar;
    const char* cursor;
  };
  // Hall numbers on the bus start at 1 while pavilion_id starts at 0, so "3" gives 2. Halls 1 and
  // 2 share the first bar and cursor, and hall 3 takes the second pair.
  for (const Case& c : {Case{"1", "bg0", "frame0", "bar0", "cur0"}, Case{"2", "bg1", "frame1", "bar0", "cur0"},
                        Case{"3", "bg2", "frame2", "bar1", "cur1"}}) {
    SCOPED_TRACE(c.hall);
    TriggerManager::Broadcast("ShowLoadingPage", TriggerType::Trigger, c.hall);
    EXPECT_EQ(screen_->pavilion_id, std::stoi(c.hall) - 1);
    EXPECT_EQ(Name(bg_), c.bg);
    EXPECT_TRUE(bg_->gameObject().ActiveSelf());
    EXPECT_EQ(Name(frame_), c.frame);
    EXPECT_EQ(Name(fill_), c.bar);
    EXPECT_EQ(Name(cursor_), c.cursor);
  }
  engine::log::Capture log;
  // Text that is not a number has to be reported in the log; an exception escaping from the
  // conversion would fail the test.
  TriggerManager::Broadcast("ShowLoadingPage", TriggerType::Trigger, "lobby");
  EXPECT_TRUE(log.Contains("needs a hall number"));
}

TEST_F(LoadingScreenTest, ProgressShowsOneDecimalAndTheFileLine) {
  struct Case {
    engine::Boxed value;
    float bar;
    const char* text;
  };
  // Integers and floats both arrive as a fraction of 1, so the integer 1 means 100.0% and not 1%.
  // The float 0.123 becomes 12.3%, with one decimal kept even for whole values.
  for (const Case& c :
       {Case{engine::Boxed(0.5f), 0.5f, "50.0%"}, Case{engine::Boxed(static_cast<int32_t>(1)), 1.f, "100.0%"},
        Case{engine::Boxed(static_cast<int32_t>(0)), 0.f, "0.0%"}, Case{engine::Boxed(0.123f), 0.123f, "12.3%"}}) {
    // The text part stays empty because the progress value travels in the boxed argument.
    TriggerManager::Broadcast("LoadingScreenProgessUpdate", TriggerType::Trigger, "", c.value);
    EXPECT_FLOAT_EQ(bar_->value(), c.bar);
    EXPECT_EQ(text_->text(), c.text);
  }
  TriggerManager::Broadcast("SetFileName", TriggerType::Trigger, "Loading hall 3");
  EXPECT_EQ(file_->text(), "Loading hall 3");
}

}  // namespace
}  // namespace contenttest

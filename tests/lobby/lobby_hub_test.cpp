// The lobby hub's rules (tile order, "OnStartGame" routing, page dots, inbox badge counts, the
// icon loop and the first-run popup) on code-made screens, and the shipped hub through the
// client's real registration, composition and assets: booted offline, it shows its tiles in the
// designer's order and its buttons answer injected clicks.
#include <gtest/gtest.h>

#include "support/bus_recorder.h"
#include "support/in_process_client.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/composition.h"
#include "app/registration.h"
#include "engine/animator.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/net_io.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/system_info.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "framework/events/trigger_manager.h"
#include "framework/framework_types.h"
#include "framework/native/desktop_sdk.h"
#include "framework/ui/gauges.h"
#include "framework/ui/hint_node.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/hub/game_select.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/lobby_types.h"
#include "lobby/service_links.h"
#include "message.pb.h"
#include "slot/session/slot_layers.h"
#include "tools/lobby_server/test_server.h"

#include <nlohmann/json.hpp>

namespace {

// One step in seconds; the icon test both ticks by it and adds it up, so its own count of time
// matches the application's.
constexpr double kFrame = 1.0 / 60.0;

// A tile template made in code: one object carrying a GameSelect.
engine::TemplateRef TileTemplate() {
  // Static, so the text is parsed once and the entries share one document.
  static const std::shared_ptr<const engine::SceneDocument> doc =
      engine::SceneData::Parse(R"({"objects": [{"name": "Tile", "components": [{"type": "GameSelect"}]}]})",
                               "tile template")
          .document;
  return engine::TemplateRef::FromDocument(doc);
}

// With withTemplate false, Obj keeps its default value, which makes a catalogue entry that has
// nothing to build a tile from.
GameSelectData Entry(int32_t id, bool showJP = false, bool withTemplate = true) {
  GameSelectData d;
  d.ID = id;
  d.ShowJP = showJP;
  if (withTemplate) d.Obj = TileTemplate();
  return d;
}

class LobbyHubRulesTest : public ::testing::Test {
 protected:
  LobbyHubRulesTest() {
    RegisterFrameworkTypes();
    RegisterLobbyBasics();
    TriggerManager::BindedTriggers().clear();
    // The flag is static and the first-run popup clears it, so it is set here and once more in the
    // destructor.
    UILobby::_isFristLoginIn = true;
  }
  ~LobbyHubRulesTest() override { UILobby::_isFristLoginIn = true; }

  // A hub screen built as scene data builds it: fields first, then awake.
  UILobby* Hub(std::vector<int32_t> sort, std::vector<GameSelectData> list,
               const std::function<void(UILobby&)>& more = {}) {
    engine::GameObject* object = engine::GameObject::Create("Hub");
    // The hub builds its tiles while it awakes, and the tests read them without running a frame.
    // The tile parent, both lists and the changes made by more must therefore be in place before
    // SetActive(true).
    object->SetActive(false);
    auto* hub = object->AddComponent<UILobby>();
    engine::GameObject* tiles = engine::GameObject::Create("Tiles");
    tiles->transform().SetParent(&object->transform());
    hub->_gameConnect = engine::Handle<engine::GameObject>(tiles);
    hub->GameSelectSort = std::move(sort);
    hub->GameSelectList = std::move(list);
    hub->_adDelaySeconds = 1000.f;  // no popup unless a test asks for it
    // Runs after the defaults, so a test can replace them, as the popup test does with the delay.
    if (more) more(*hub);
    object->SetActive(true);
    return hub;
  }

  // Returns the ids in list order and checks on the way that each entry has a button whose GameID
  // agrees with the entry's own ID. It uses EXPECT because ASSERT works only in functions that
  // return void; the button is therefore tested again before it is used.
  static std::vector<int32_t> TileIds(const UILobby& hub) {
    std::vector<int32_t> ids;
    for (const GameSelectButton& b : hub.GameSelectButtonList) {
      EXPECT_NE(b.Btn.Get(), nullptr);
      if (b.Btn.Get()) EXPECT_EQ(b.Btn.Get()->GameID(), b.ID);
      ids.push_back(b.ID);
    }
    return ids;
  }

  // The application keeps the clock's address, so the clock is declared first and destroyed last.
  engine::ManualClock clock;
  engine::Application app{&clock};
};

// The sort list drives the tiles and the catalogue is only looked up. With sort {7, 5, 3} and
// entries 3 and 5, the 7 finds nothing and leaves no gap, so the tiles are {5, 3}. An entry that
// the sort list does not name, as in the last case, gets no tile.
TEST_F(LobbyHubRulesTest, TilesFollowTheDisplayOrderSkippingUnknownAndRepeatingListedIds) {
  struct Case {
    const char* what;
    std::vector<int32_t> sort;
    std::vector<GameSelectData> list;
    std::vector<int32_t> tiles;
  };
  const Case cases[] = {
      {"display order, not catalogue order", {5, 3}, {Entry(3), Entry(5)}, {5, 3}},
      {"an id without an entry is skipped", {7, 5, 3}, {Entry(3), Entry(5)}, {5, 3}},
      {"an entry without a template is skipped", {5, 3}, {Entry(3), Entry(5, false, false)}, {3}},
      {"an id listed twice gives two tiles", {5, 3, 5}, {Entry(3), Entry(5)}, {5, 3, 5}},
      {"the first entry of a repeated catalogue id wins", {5}, {Entry(5, true), Entry(5, false)}, {5}},
      {"nothing to show", {}, {Entry(3)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The hubs of earlier rounds are still alive, so the checks go through this hub's own pointers
    // and not through a search by name.
    UILobby* hub = Hub(c.sort, c.list);
    EXPECT_EQ(TileIds(*hub), c.tiles);
    // The tiles sit under the tile parent in the same order.
    engine::Transform& parent = hub->_gameConnect.Get()->transform();
    // Also shows that a skipped id left no empty child behind.
    ASSERT_EQ(parent.ChildCount(), static_cast<int>(c.tiles.size()));
    for (int i = 0; i < parent.ChildCount(); ++i)
      EXPECT_EQ(parent.GetChild(i)->gameObject().GetComponent<GameSelect>(), hub->GameSelectButtonList[i].Btn.Get());
  }
  // Ids cannot tell the two entries numbered 5 apart. Only the first has ShowJP set, so a tile
  // that shows it was made from the first.
  UILobby* hub = Hub({5}, {Entry(5, true), Entry(5, false)});
  EXPECT_TRUE(hub->GameSelectButtonList[0].Btn.Get()->ShowsJP());
}

// The parameter is compared as text: read as numbers, "05", " 5" and "5.0" would all mean game 5,
// yet none may press a tile. For a match the state decides: a ready tile is started, one that
// needs its download asks for the size, and one already downloading does nothing.
TEST_F(LobbyHubRulesTest, OnStartGameMatchesTheIdTextExactlyAndGoesByTheTileState) {
  struct Case {
    const char* parameter;
    GameSelect::GameState state;
    int downloads, starts;  // presses on the first tile of game 5
  };
  const Case cases[] = {
      {"5", GameSelect::GameState::AlreadyDownload, 0, 1},  {"5", GameSelect::GameState::NeedDownload, 1, 0},
      {"5", GameSelect::GameState::Downloading, 0, 0},      {"05", GameSelect::GameState::AlreadyDownload, 0, 0},
      {" 5", GameSelect::GameState::AlreadyDownload, 0, 0}, {"5.0", GameSelect::GameState::AlreadyDownload, 0, 0},
      {"", GameSelect::GameState::AlreadyDownload, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.parameter + "\"");
    // Emptied before this round's hub is made, so no binding of an earlier round can answer the
    // broadcast.
    TriggerManager::BindedTriggers().clear();
    // Three tiles: another game at index 0, then game 5 twice, so that both a wrong match and a
    // second match would show.
    UILobby* hub = Hub({3, 5, 5}, {Entry(3), Entry(5)});
    GameSelect* first5 = hub->GameSelectButtonList[1].Btn.Get();
    GameSelect* second5 = hub->GameSelectButtonList[2].Btn.Get();
    first5->SetGameState(c.state);
    // A download press asks for the download's size first.
    int downloads = 0, otherDownloads = 0;
    first5->GetDownlosdSizeEvent.AddListener([&] { ++downloads; });
    second5->GetDownlosdSizeEvent.AddListener([&] { ++otherDownloads; });
    TriggerManager::Broadcast("OnStartGame", TriggerType::Trigger, c.parameter);
    EXPECT_EQ(downloads, c.downloads);
    EXPECT_EQ(first5->StartPresses(), c.starts);
    // The second tile keeps its initial state, so both kinds of press are summed to catch either.
    EXPECT_EQ(otherDownloads + second5->StartPresses(), 0) << "only the first matching tile";
    EXPECT_EQ(hub->GameSelectButtonList[0].Btn.Get()->StartPresses(), 0);
    engine::Destroy(&hub->gameObject());
    // Gives the destruction a frame to finish before the next round builds its hub.
    app.Tick();
  }
}

// Each page covers 1/total of the scroll range and the dot is the page the value falls in: with 4
// pages a page is 0.25 wide, so 0.24 is on page 0 and 0.25 begins page 1. Results are held within
// the pages: 1 would give 4 and 1.5 would give 6, and both end at 3, while -0.3 ends at 0.
TEST_F(LobbyHubRulesTest, PageDotOfAScrollValue) {
  // NaN compares false with every number, so ordinary range checks do not sort it out; the table
  // pins the last dot for it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    int32_t total, dot;
  };
  const Case cases[] = {
      {0.f, 4, 0},
      {0.5f, 4, 2},
      {0.99f, 4, 3},
      {1.f, 4, 3},
      {1.5f, 4, 3},
      {-0.3f, 4, 0},
      {0.24f, 4, 0},
      {0.25f, 4, 1},
      {0.5f, 1, 0},
      {nan, 4, 3},
      // No pages: no dot, and no division by a page width of zero.
      {0.f, 0, -1},
      {0.5f, 0, -1},
      {1.f, 0, -1},
      {0.5f, -2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.total));
    EXPECT_EQ(UILobby::DotIndex(c.value, c.total), c.dot);
  }
}

TEST_F(LobbyHubRulesTest, InboxBadgesCountUnclaimedGiftsAndEveryFriendRequest) {
  auto message = [](lbyproto::GetMessageRsp& r, lbyproto::MessageKind kind, lbyproto::MessageState state) {
    lbyproto::Message* m = r.add_list();
    m->set_kind(kind);
    m->set_state(state);
  };
  lbyproto::GetMessageRsp reply;
  message(reply, lbyproto::Reward, lbyproto::Collected);
  message(reply, lbyproto::FriendGift, lbyproto::DefaultState);
  message(reply, lbyproto::FriendAddRequest, lbyproto::Collected);
  // The first count is of gifts and rewards still to collect, the second of friend requests in
  // whatever state. The collected reward adds nothing, the friend gift makes 1, and the request
  // makes 1 although it is marked as collected.
  EXPECT_EQ(UILobby::CountInbox(reply), (InboxCounts{1, 1}));
  message(reply, lbyproto::Reward, lbyproto::DefaultState);
  message(reply, lbyproto::DefaultKind, lbyproto::DefaultState);
  message(reply, lbyproto::FriendAddRequest, lbyproto::DefaultState);
  // The new reward and the new request raise one count each, to 2 and 2; the message of
  // DefaultKind belongs to neither.
  EXPECT_EQ(UILobby::CountInbox(reply), (InboxCounts{2, 2}));
  EXPECT_EQ(UILobby::CountInbox(lbyproto::GetMessageRsp{}), (InboxCounts{0, 0}));
}

// Samples the triggers shortly before and shortly after each expected moment, which bounds the
// time from both sides without depending on the exact frame.
TEST_F(LobbyHubRulesTest, IconsUnlockInTurnAfterThreeSecondsThenEveryTwo) {
  auto graph = engine::AnimatorController::Parse(
      nlohmann::json::parse(R"({"parameters": [{"name": "Unlock", "kind": "trigger"}], "states": [{"name": "Idle"}]})"),
      "icons");
  ASSERT_NE(graph, nullptr);
  std::vector<engine::Animator*> icons;
  UILobby* hub = Hub({}, {}, [&](UILobby& h) {
    for (const char* name : {"IconA", "IconB"}) {
      auto* animator = engine::GameObject::Create(name)->AddComponent<engine::Animator>();
      animator->SetController(graph);
      icons.push_back(animator);
      h.IconList.emplace_back(animator);
    }
  });
  ASSERT_NE(hub, nullptr);
  // The trigger stays set (no transition consumes it), so each icon's flag shows when it was set.
  double elapsed = 0;
  // Ticks on until the given time since the start, then tells which icons had their trigger set
  // since the previous call. The triggers are reset after reading, so each window starts empty.
  // The 1e-9 absorbs the rounding in a sum of many 1/60 steps, which could otherwise cost an extra
  // frame.
  auto setAt = [&](double seconds) {
    std::vector<bool> set;
    for (; elapsed < seconds - 1e-9; elapsed += kFrame) app.Tick(kFrame);
    for (engine::Animator* a : icons) set.push_back(a->GetBool("Unlock"));
    for (engine::Animator* a : icons) a->ResetTrigger("Unlock");
    return set;
  };
  EXPECT_EQ(setAt(2.9), (std::vector<bool>{false, false}));
  EXPECT_EQ(setAt(3.2), (std::vector<bool>{true, false}));
  EXPECT_EQ(setAt(4.9), (std::vector<bool>{false, false}));
  EXPECT_EQ(setAt(5.2), (std::vector<bool>{false, true}));
  // The cycle lasts 3 + 2 × 2 seconds: the first icon again at 10.
  EXPECT_EQ(setAt(9.9), (std::vector<bool>{false, false}));
  // The last icon is followed by its two seconds as well: the first at 3, the second at 5, the end
  // of the round at 7, and three more seconds make 10.
  EXPECT_EQ(setAt(10.2), (std::vector<bool>{true, false}));
}

TEST_F(LobbyHubRulesTest, TheFirstRunPopupOpensOncePerRunAfterItsDelay) {
  engine::log::Capture log;
  UILobby* hub = Hub({}, {}, [](UILobby& h) { h._adDelaySeconds = 2.f; });
  // 60 frames are 1 s, short of the 2 s delay; the 90 that follow bring the total to 2.5 s.
  app.RunFrames(60, 1.0 / 60.0);
  EXPECT_FALSE(log.Contains(">>> Show Activity")) << "not before the delay";
  app.RunFrames(90, 1.0 / 60.0);
  EXPECT_EQ(log.Count(">>> Show Activity"), 1);
  EXPECT_EQ(log.Count("按下Activity按鈕"), 1);
  // Being static, the cleared flag is what a later hub in the same process finds.
  EXPECT_FALSE(UILobby::_isFristLoginIn);

  // The lobby again in the same run: no popup.
  engine::Destroy(&hub->gameObject());
  app.Tick();
  Hub({}, {}, [](UILobby& h) { h._adDelaySeconds = 0.5f; });
  // Two seconds pass, four times the new hub's delay, and the count stays at the 1 left by the
  // first hub.
  app.RunFrames(120, 1.0 / 60.0);
  EXPECT_EQ(log.Count(">>> Show Activity"), 1);
}

// ---- the tile's download view ------------------------------------------------------------

class GameTileTest : public LobbyHubRulesTest {
 protected:
  GameTileTest() {
    // Finished downloads are recorded in the preferences and a running one in a static flag. Both
    // outlast a tile, so they are reset before this one awakes and again in the destructor.
    engine::PlayerPrefs::DeleteAll();
    GameSelect::_isDownloading = false;
    engine::GameObject* object = engine::GameObject::Create("Tile");
    // Inactive until its handles are set, so the tile does not awake without its parts.
    object->SetActive(false);
    tile = object->AddComponent<GameSelect>();
    mask = engine::GameObject::Create("Mask");
    mask->transform().SetParent(&object->transform());
    auto* download = engine::GameObject::Create("Download")->AddComponent<engine::ui::Button>();
    download->transform().SetParent(&object->transform());
    ring = engine::GameObject::Create("Ring")->AddComponent<CircleSlider>();
    ring->transform().SetParent(&object->transform());
    // Hidden at first, which the view test relies on: its first state, NeedDownload, leaves the
    // ring as it finds it.
    ring->gameObject().SetActive(false);
    percent = engine::GameObject::Create("Percent")->AddComponent<engine::ui::Text>();
    percent->transform().SetParent(&object->transform());
    tile->_mask = engine::Handle<engine::GameObject>(mask);
    tile->_downloadButton = engine::Handle<engine::ui::Button>(download);
    tile->_progressSlider = engine::Handle<CircleSlider>(ring);
    tile->_percentText = engine::Handle<engine::ui::Text>(percent);
    object->SetActive(true);
  }
  ~GameTileTest() override {
    GameSelect::_isDownloading = false;
    engine::PlayerPrefs::DeleteAll();
  }

  GameSelect* tile = nullptr;
  engine::GameObject* mask = nullptr;
  CircleSlider* ring = nullptr;
  engine::ui::Text* percent = nullptr;
};

TEST_F(GameTileTest, TheViewFollowsTheState) {
  using S = GameSelect::GameState;
  struct Case {
    S state;
    bool mask, download, ring;
  };
  // The ring is left as it was outside downloading: shown once a download began.
  const Case cases[] = {
      {S::NeedDownload, false, true, false},
      {S::Downloading, true, false, true},
      {S::AlreadyDownload, false, false, true},
      {S::NeedDownload, false, true, true},
  };
  // One tile goes through the cases in order, and the order matters: the ring shown by Downloading
  // stays visible in the two cases after it, so NeedDownload expects no ring the first time and a
  // ring the last time.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    tile->SetGameState(c.state);
    EXPECT_EQ(tile->State(), c.state);
    EXPECT_EQ(mask->ActiveSelf(), c.mask);
    EXPECT_EQ(tile->_downloadButton.Get()->gameObject().ActiveSelf(), c.download);
    EXPECT_EQ(ring->gameObject().ActiveSelf(), c.ring);
  }
}

TEST_F(GameTileTest, ProgressShowsTheAmountAndTheRingAndAFullDownloadIsReady) {
  // The size is the full amount that the text counts towards: half of 200 reads "100".
  tile->SetDataSize(200.f);
  tile->SetGameState(GameSelect::GameState::Downloading);
  // Set by hand because this test does not go through ConfirmDownload, which raises the flag when
  // a player agrees to a download.
  GameSelect::_isDownloading = true;
  tile->UpdatePercentComplete(0.5f, 1.f);
  EXPECT_EQ(percent->text(), "100");
  EXPECT_FLOAT_EQ(ring->Value(), 0.5f);
  EXPECT_EQ(tile->State(), GameSelect::GameState::Downloading);
  // 200 × 0.999 is 199.8, which rounding would show as a finished "200".
  tile->UpdatePercentComplete(0.999f, 1.f);
  EXPECT_EQ(percent->text(), "199") << "the integer part, not rounded";
  tile->UpdatePercentComplete(1.f, 1.f);
  EXPECT_EQ(percent->text(), "200");
  EXPECT_EQ(tile->State(), GameSelect::GameState::AlreadyDownload);
  EXPECT_FALSE(mask->ActiveSelf());
  EXPECT_TRUE(GameSelect::_isDownloading) << "only the downloader's done hook frees the next download";
  // The label is the key that OnDownloadOver records, so it has to be set before the call.
  tile->_packageLanguageLabel = "GameLanguage_Done";
  tile->OnDownloadOver();
  EXPECT_NE(engine::PlayerPrefs::GetString("downloadedGameKeys").find("GameLanguage_Done"), std::string::npos)
      << "recorded as downloaded once it succeeded";
  EXPECT_FALSE(GameSelect::_isDownloading);
  EXPECT_EQ(tile->State(), GameSelect::GameState::AlreadyDownload);
}

TEST_F(GameTileTest, StartingTheDownloadShowsTheMaskAndFiresTheHook) {
  int started = 0;
  tile->StartDownlosdEvent.AddListener([&] { ++started; });
  engine::log::Capture log;
  // Called directly and not through ConfirmDownload, which shows that the hook and the change of
  // view come from StartDownload itself.
  tile->StartDownload();
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(log.Contains("開始下載動作"));
  EXPECT_EQ(tile->State(), GameSelect::GameState::Downloading);
  EXPECT_TRUE(mask->ActiveSelf());
  EXPECT_TRUE(ring->gameObject().ActiveSelf());
}

TEST_F(GameTileTest, APressDuringADownloadOnlyHintsAndAFailedDownloadFreesTheTile) {
  int sizeAsked = 0, started = 0;
  tile->GetDownlosdSizeEvent.AddListener([&] { ++sizeAsked; });
  tile->StartDownlosdEvent.AddListener([&] { ++started; });
  tile->_packageLanguageLabel = "GameLanguage_Test";
  tile->SetGameState(GameSelect::GameState::NeedDownload);

  // Raises the static flag and starts the download within the same call, so no frame has to run
  // before the checks.
  tile->ConfirmDownload();
  EXPECT_TRUE(GameSelect::_isDownloading);
  EXPECT_EQ(started, 1);
  // Asking for the size is the first step of a download press, so a count of 0 shows that this
  // press ended before it could lead to a second download.
  tile->OnPressDownloadButton();
  EXPECT_EQ(sizeAsked, 0) << "a second download waits for the first";
  EXPECT_EQ(started, 1);

  // A failure takes back what ConfirmDownload did: the flag falls, and the state returns to
  // NeedDownload, which hides the mask and brings the download button back for another try.
  tile->OnDownloadFailed();
  EXPECT_EQ(engine::PlayerPrefs::GetString("downloadedGameKeys").find("GameLanguage_Test"), std::string::npos)
      << "a failed download is not recorded as downloaded";
  EXPECT_FALSE(GameSelect::_isDownloading) << "the next download may start";
  EXPECT_EQ(tile->State(), GameSelect::GameState::NeedDownload);
  EXPECT_FALSE(mask->ActiveSelf());
  EXPECT_TRUE(tile->_downloadButton.Get()->gameObject().ActiveSelf());
}

// {0} takes the size and {1} the unit. A whole size loses its decimals, 500 and not 500.0, while
// 12.5 keeps the one it needs.
TEST_F(GameTileTest, ThePromptShowsTheSizeInItsShortestFormAndTheUnit) {
  const std::string pattern = "This game needs a download of {0} {1}. Download it now?";
  EXPECT_EQ(GameSelect::RequiresText(pattern, 500.f, "MB"), "This game needs a download of 500 MB. Download it now?");
  EXPECT_EQ(GameSelect::RequiresText(pattern, 12.5f, "MB"), "This game needs a download of 12.5 MB. Download it now?");
  // A pattern without {1} just leaves the unit out, and a size of zero still prints a digit.
  EXPECT_EQ(GameSelect::RequiresText("{0}", 0.f, "MB"), "0");
}

// ---- the shipped hub ----------------------------------------------------------------------

class ShippedHubTest : public clienttest::InProcessClient {
 protected:
  ShippedHubTest() { UILobby::_isFristLoginIn = true; }
  ~ShippedHubTest() override { UILobby::_isFristLoginIn = true; }

  // Boots from the start-up scene until the hub is on screen and the logo has gone.
  void BootToHub() {
    ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
    ASSERT_TRUE(RunUntil([this] { return lobbies == 1 && ShippedHub() != nullptr; }, 30)) << "the hub did not open";
    // Waited for separately, since the hub can be up while the logo is still on screen.
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5)) << "the logo screen went";
  }

  // Looks the hub up afresh on each call and gives null until the canvas exists, so it can serve
  // as a wait condition during the boot.
  static UILobby* ShippedHub() {
    engine::GameObject* canvas = engine::Find("LobbyCanvas");
    return canvas ? canvas->GetComponent<UILobby>() : nullptr;
  }
};

TEST_F(ShippedHubTest, TheOfflineBootShowsTheHubAndItsButtonsAnswerClicks) {
  // Values that differ from the scene's are put in before the boot, so the 0 and the 10 checked
  // below must have been published by the lobby scene.
  SlotLayerConfig::SetInstance(SlotLayerConfig{7, 3});
  BootToHub();
  UILobby* hub = ShippedHub();
  EXPECT_EQ(SlotLayerConfig::Instance().SpacingValue, 0) << "the lobby scene published the slot layer settings";
  EXPECT_EQ(SlotLayerConfig::Instance().LayerCountPerReel, 10);

  // The sample tiles, in the designer's order, under the tile row.
  std::vector<int32_t> ids;
  for (const GameSelectButton& b : hub->GameSelectButtonList) ids.push_back(b.ID);
  // The themed machines' tiles follow the sample row.
  EXPECT_EQ(ids, (std::vector<int32_t>{1,   5,   111, 1000, 3,   8,   6,   2,   201, 205,
                                       206, 208, 209, 210,  211, 212, 213, 113, 114, 207}));
  engine::GameObject* tiles = engine::Find("LobbyCanvas/GameList/Tiles");
  ASSERT_NE(tiles, nullptr);
  // As many children as ids in the list above: each listed tile was built, and nothing else sits
  // in the row.
  EXPECT_EQ(tiles->transform().ChildCount(), 20);
  EXPECT_TRUE(hub->GameSelectButtonList[0].Btn.Get()->ShowsJP());
  EXPECT_FALSE(hub->GameSelectButtonList[4].Btn.Get()->ShowsJP());
  for (const char* button :
       {"TopBar/ButtonMain", "TopBar/ButtonVIP", "TopBar/ButtonShop", "BottomBar/ButtonInbox", "BottomBar/ButtonNews",
        "BottomBar/ButtonRank", "BottomBar/ButtonChat", "BottomBar/ButtonActivity", "BottomBar/ButtonTreasure"})
    EXPECT_NE(engine::Find(std::string("LobbyCanvas/") + button), nullptr) << button;
  EXPECT_FALSE(log.Contains("unknown component type")) << "every type of the hub is registered";
  EXPECT_FALSE(log.Contains("Load failed."));

  // The treasure button shows the treasure.
  EXPECT_EQ(engine::Find("LobbyCanvas/Treasure"), nullptr);
  engine::ui::PointerInput::ClickOn("LobbyCanvas/BottomBar/ButtonTreasure");
  ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyCanvas/Treasure") != nullptr; }, 1));

  // The profile button opens the preloaded profile panel; the back key closes it.
  StackableUIBase* profile = StackableUISystem::Preloaded("Lobby_Main_V3");
  ASSERT_NE(profile, nullptr) << "the lobby preloads the profile panel";
  // Preloaded means present but closed, so the click has only to open it.
  EXPECT_FALSE(profile->IsOpening());
  engine::ui::PointerInput::ClickOn("LobbyCanvas/TopBar/ButtonMain");
  ASSERT_TRUE(RunUntil([&] { return profile->IsOpening(); }, 1)) << "the click opened the profile";
  EXPECT_TRUE(log.Contains("按下Main按鈕"));
  ASSERT_TRUE(RunUntil(
      [] {
        // Polled, as the localised text may arrive some frames after the panel opens.
        engine::GameObject* title = engine::Find("LobbyMainPanel/Card/Title");
        return title && title->GetComponent<engine::ui::Text>()->text() == "Profile";
      },
      1))
      << "the profile panel shows its localised title";
  engine::ui::Input::PressBack();
  EXPECT_TRUE(RunUntil([&] { return !profile->IsOpening(); }, 1)) << "the back key closed it";

  // A start request for a shipped tile reaches it; a leading zero does not.
  GameSelect* tile5 = hub->GameSelectButtonList[1].Btn.Get();
  TriggerManager::Broadcast("OnStartGame", TriggerType::Trigger, "05");
  EXPECT_EQ(tile5->StartPresses(), 0);
  TriggerManager::Broadcast("OnStartGame", TriggerType::Trigger, "5");
  // A broadcast reaches its listeners before it returns, so the presses can be read without
  // running a frame, unlike those made by clicks.
  EXPECT_EQ(tile5->StartPresses(), 1);

  // The shop button calls the hub with its page from the scene's wiring.
  engine::ui::PointerInput::ClickOn("LobbyCanvas/TopBar/ButtonShop");
  EXPECT_TRUE(RunUntil([&] { return log.Contains("按下Shop按鈕"); }, 1));
  EXPECT_FALSE(log.Contains("OnPressButtonShop")) << "the scene's call is made without an error line";
  // The shop opened over the hub; the back key closes it again.
  auto current = [] { return StackableUISystem::Instance() ? StackableUISystem::Instance()->CurrentUI() : nullptr; };
  ASSERT_TRUE(RunUntil([&] { return current() != nullptr; }, 2)) << "the shop opened";
  engine::ui::Input::PressBack();
  ASSERT_TRUE(RunUntil([&] { return current() == nullptr; }, 2)) << "the back key closed the shop";
  // Closing unloads the shop's scene, so the next opening loads it afresh.
  ASSERT_TRUE(RunUntil([] { return engine::World::Current().FindScene("Lobby_Shop_V3") == nullptr; }, 1));

  // A click on the tile itself is its start press.
  GameSelect* first = hub->GameSelectButtonList[0].Btn.Get();
  engine::ui::PointerInput::ClickOn("LobbyCanvas/GameList/Tiles/GameSelect");
  // The broadcasts above went to another tile, so this one's count starts at 0 and the click alone
  // makes it 1.
  EXPECT_TRUE(RunUntil([&] { return first->StartPresses() == 1; }, 1));
}

TEST_F(ShippedHubTest, TheInboxButtonAsksForTheCollectListAndSetsTheBadgesFromTheReply) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  // Held by a shared pointer because the scripted frame takes the same list.
  auto list = std::make_shared<lbyproto::GetMessageRsp>();
  auto add = [&](lbyproto::MessageKind kind, lbyproto::MessageState state) {
    lbyproto::Message* m = list->add_list();
    m->set_kind(kind);
    m->set_state(state);
  };
  // Of these four, the collected reward does not count, the friend gift and the open reward make 2
  // to collect, and the request makes 1 although it is marked as collected.
  add(lbyproto::Reward, lbyproto::Collected);
  add(lbyproto::FriendGift, lbyproto::DefaultState);
  add(lbyproto::FriendAddRequest, lbyproto::Collected);
  add(lbyproto::Reward, lbyproto::DefaultState);
  // The rule answers requests with the pair 4 and 1, the same pair by which the received requests
  // are counted below.
  script.replies.push_back(varemo::testserver::ReplyRule{4, 1, {varemo::testserver::ScriptedFrame{4, 1, list}}});
  // The script is moved into the server here, so its rules must be complete by now, and this has
  // to come before the boot for the login to go online.
  GoOnline(std::move(script));
  BootToHub();
  using varemo::testserver::Endpoint;
  // The login's own request for the list has been answered; the badges start from nothing here.
  ASSERT_TRUE(RunUntil([this] { return server->ReceivedWith(Endpoint::Lobby, 4, 1).size() == 1; }, 5));
  // The condition never holds, so this just lets half a second pass for the login's reply to
  // arrive. Were the badges zeroed before it, that reply could set them again and pass for the
  // answer to the click.
  RunUntil([] { return false; }, 0.5);
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxCollect, 0);
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxRequest, 0);

  engine::ui::PointerInput::ClickOn("LobbyCanvas/BottomBar/ButtonInbox");
  // Two in all: the login's request and the one made by the click.
  ASSERT_TRUE(RunUntil([this] { return server->ReceivedWith(Endpoint::Lobby, 4, 1).size() == 2; }, 2))
      << "the click asked for the collect list";
  EXPECT_TRUE(log.Contains("按下Inbox按鈕"));
  // Both badge values come from one reply, so only one of them needs waiting for.
  ASSERT_TRUE(RunUntil([] { return HintNodeSystem::ValueOf(HintNodeKey::KeyInboxRequest) == 1; }, 5));
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxCollect), 2) << "a gift and a reward still to collect";
  // The inbox badge on the button shows the root's count.
  engine::GameObject* badge = engine::Find("LobbyCanvas/BottomBar/ButtonInbox/Badge/Dot/Count");
  ASSERT_NE(badge, nullptr);
  // The root adds its two nodes: 2 to collect and 1 request make 3.
  EXPECT_EQ(badge->GetComponent<engine::ui::Text>()->text(), "3");
}

TEST_F(ShippedHubTest, APortraitScreenRaisesTheTurnNoticeAboveTheLobbyAndLandscapeTakesItAway) {
  BootToHub();
  // Kept so that the landscape size can be put back after the turn.
  const int32_t width = engine::SystemInfo::ScreenWidth(), height = engine::SystemInfo::ScreenHeight();
  ASSERT_GT(width, height) << "the lobby starts in landscape";
  engine::Transform& canvas = engine::Find("LobbyCanvas")->transform();
  // The notice is part of the canvas from the start, only hidden.
  engine::Transform* found = canvas.Find("TurnNotice");
  ASSERT_NE(found, nullptr);
  engine::GameObject* notice = &found->gameObject();
  EXPECT_FALSE(notice->ActiveSelf());
  // Created after the boot, so it records only what the turns below broadcast.
  testsupport::BusRecorder bus({"Spawn_TurnPhoneRotation"});
  engine::SystemInfo::SetScreenSize(720, 1280);
  RunFor(0.2);
  // Put back before the assertions, because a failed ASSERT leaves the test at once and the
  // portrait size would stay for later ones. No frame runs in between, so the checks still see the
  // state that portrait produced.
  engine::SystemInfo::SetScreenSize(width, height);
  // A single event over 0.2 s of frames: the turn is announced when it happens and not on each
  // frame.
  ASSERT_EQ(bus.events.size(), 1u);
  EXPECT_EQ(bus.events[0].type, TriggerType::Trigger);
  EXPECT_TRUE(notice->ActiveSelf());
  // Siblings are drawn in index order, so the last index lies on top.
  EXPECT_EQ(notice->transform().GetSiblingIndex(), canvas.ChildCount() - 1) << "drawn above the rest of the lobby";
  RunFor(0.2);
  // The restored size takes effect in the frames just run, and leaving portrait sends the matching
  // UnTrigger.
  ASSERT_EQ(bus.events.size(), 2u);
  EXPECT_EQ(bus.events[1].type, TriggerType::UnTrigger);
  EXPECT_FALSE(notice->ActiveSelf());
}

}  // namespace

// The game tile's rules: its download states, the jackpot ticker's ranges on a seeded generator
// and the manual clock, the currency chooser of the shipped template (the balance checked is the
// currency the game is asked for), and the launch road's faults against the local test server:
// an address that never comes, comes late or is refused, and a game connection that fails.
#include <gtest/gtest.h>

#include "launch_client.h"

#include <memory>
#include <string>
#include <vector>

#include "app/registration.h"
#include "brand.pb.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "framework/account/player_account_data.h"
#include "framework/assets/test_download.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/game_states.h"
#include "framework/ui/number_widgets.h"
#include "lobby/hub/game_select.h"
#include "lobby/hub/ui_coin_select.h"
#include "tools/lobby_server/script.h"

namespace {

using Zolv::Varemo::DataStructure::PlayerAccountData;
// Length of one simulated frame in seconds. The loops below count in it: 300 frames are 5 s, 600
// frames are 10 s and 60 * 60 frames are a minute, all without real waiting.
constexpr double kFrame = 1.0 / 60.0;

// The client's real types in a bare world (no boot), with the shipped assets. There is no
// camera or event system here: the handlers are called directly (the tour clicks them).
class TileWorldTest : public ::testing::Test {
 protected:
  // The members at the end of the class are built before this body runs, so the log capture and
  // the application already exist here. What is reset is shared by the whole process and would
  // otherwise carry over from the test before.
  TileWorldTest() {
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    engine::PlayerPrefs::DeleteAll();
    varemo::RegisterAllTypes();
    TriggerManager::BindedTriggers().clear();
    // One flag serves all tiles. Left true by an earlier test, it would make the next confirmed
    // prompt do nothing.
    GameSelect::_isDownloading = false;
    PlayerAccountData::ResetForTests();
  }
  // This body runs before the members are destroyed, so the shared state is cleared while the
  // application still exists, and a test of another fixture starts without it.
  ~TileWorldTest() override {
    GameSelect::_isDownloading = false;
    PlayerAccountData::ResetForTests();
    engine::PlayerPrefs::DeleteAll();
  }

  engine::log::Capture log;
  engine::ManualClock clock;
  // Must stay below the clock whose address it takes: members are built in order of declaration
  // and destroyed in reverse, so the clock outlives the application.
  engine::Application app{&clock};
};

// ---- download states ----------------------------------------------------------------------

TEST_F(TileWorldTest, DownloadStatesFollowTheirEvents) {
  using S = GameSelect::GameState;
  enum class Event { Confirm, FullProgress, HalfProgress, DownloadOver, DownloadFailed, SetNeed };
  struct Case {
    const char* what;
    S from;
    bool downloading;  // _isDownloading before
    Event event;
    S to;
    bool downloadingAfter;
    bool recorded;  // the game is listed as downloaded
  };
  // Full progress and the done hook have separate rows because they leave different things behind.
  // UpdatePercentComplete(1, 1) makes the tile AlreadyDownload but keeps the flag and records
  // nothing; only OnDownloadOver also clears the flag and writes the label to the prefs.
  const Case cases[] = {
      {"a confirmed prompt starts the download", S::NeedDownload, false, Event::Confirm, S::Downloading, true, false},
      {"a second prompt waits for the first", S::NeedDownload, true, Event::Confirm, S::NeedDownload, true, false},
      {"half the progress keeps downloading", S::Downloading, true, Event::HalfProgress, S::Downloading, true, false},
      {"full progress is ready, the done hook frees", S::Downloading, true, Event::FullProgress, S::AlreadyDownload,
       true, false},
      {"the done hook: ready, free and recorded", S::Downloading, true, Event::DownloadOver, S::AlreadyDownload, false,
       true},
      {"a failed download: to download again, free, not recorded", S::Downloading, true, Event::DownloadFailed,
       S::NeedDownload, false, false},
      {"set by hand", S::AlreadyDownload, false, Event::SetNeed, S::NeedDownload, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The done-hook row writes the label that the rows after it expect to be missing, so each row
    // starts from empty prefs.
    engine::PlayerPrefs::DeleteAll();
    auto* tile = engine::GameObject::Create("Tile")->AddComponent<GameSelect>();
    tile->_packageLanguageLabel = "GameLanguage_Case";
    tile->SetGameState(c.from);
    // Set after SetGameState, so that the value in the row is the one the event meets.
    GameSelect::_isDownloading = c.downloading;
    switch (c.event) {
      case Event::Confirm: tile->ConfirmDownload(); break;
      case Event::FullProgress: tile->UpdatePercentComplete(1.f, 1.f); break;
      case Event::HalfProgress: tile->UpdatePercentComplete(0.5f, 1.f); break;
      case Event::DownloadOver: tile->OnDownloadOver(); break;
      case Event::DownloadFailed: tile->OnDownloadFailed(); break;
      case Event::SetNeed: tile->SetGameState(S::NeedDownload); break;
    }
    EXPECT_EQ(tile->State(), c.to);
    EXPECT_EQ(GameSelect::_isDownloading, c.downloadingAfter);
    // The pref can hold several games, so the label is searched for inside the string instead of
    // being compared with the whole of it.
    EXPECT_EQ(engine::PlayerPrefs::GetString("downloadedGameKeys").find("GameLanguage_Case") != std::string::npos,
              c.recorded);
    // The frame after Destroy lets the engine finish with this tile before the next row creates
    // another object of the same name.
    engine::Destroy(&tile->gameObject());
    app.Tick();
  }
}

// Runs the whole failure path with a real downloader in place of a direct call to
// OnDownloadFailed: ConfirmDownload raises the start event, the listener starts the downloader,
// and its failure comes back to the tile through _gameSelect.
TEST_F(TileWorldTest, ADownloadThatFailsInTheDownloaderFreesTheTileAndIsNotRecorded) {
  engine::GameObject* object = engine::GameObject::Create("Tile");
  // Inactive while the parts are put together, so that the components first run with their
  // references already filled in.
  object->SetActive(false);
  auto* tile = object->AddComponent<GameSelect>();
  auto* downloader = object->AddComponent<TestDownload>();
  engine::GameObject* mask = engine::GameObject::Create("Mask");
  mask->transform().SetParent(&object->transform());
  downloader->_gameSelect = engine::Handle<engine::GameObject>(object);
  // The shipped assets have nothing under this key, which is what makes the download fail without
  // any server.
  downloader->_downLoadList = {"NoSuchGame_Config"};
  tile->_assetHandler = engine::Handle<TestDownload>(downloader);
  tile->_mask = engine::Handle<engine::GameObject>(mask);
  tile->_packageLanguageLabel = "NoSuchGame_Language";
  // Written straight to the field, without SetGameState, because the object is still inactive.
  tile->_gameState = GameSelect::GameState::NeedDownload;
  // The only link between the tile and the downloader here. Without it ConfirmDownload would still
  // raise the flag, but nothing would ever lower it again.
  tile->StartDownlosdEvent.AddListener([downloader] { downloader->Download(); });
  object->SetActive(true);
  app.Tick(kFrame);

  tile->ConfirmDownload();
  EXPECT_TRUE(mask->ActiveSelf());
  EXPECT_TRUE(GameSelect::_isDownloading);
  // Waits up to 5 simulated seconds. The bound turns a failure that is never reported into a
  // failed check on the next line and not an endless loop.
  for (int i = 0; i < 300 && GameSelect::_isDownloading; ++i) app.Tick(kFrame);
  EXPECT_FALSE(GameSelect::_isDownloading) << "the failure freed the next download";
  EXPECT_EQ(tile->State(), GameSelect::GameState::NeedDownload);
  EXPECT_FALSE(mask->ActiveSelf()) << "the tile's mask closed";
  EXPECT_NE(engine::Find("CanvasTextHint"), nullptr) << "the player is told";
  EXPECT_EQ(engine::PlayerPrefs::GetString("downloadedGameKeys").find("NoSuchGame_Language"), std::string::npos);
  // The tile was given no game number above, so the message names game 0.
  EXPECT_TRUE(log.Contains("the download of game 0 failed"));
}

// ---- jackpot ticker -----------------------------------------------------------------------

class JackpotTickerTest : public TileWorldTest {
 protected:
  // A tile with a ticker text; `active` false leaves the ticker's object hidden.
  GameSelect* Tile(int32_t start, double max, bool active = true) {
    engine::GameObject* object = engine::GameObject::Create("Tile");
    // The first value is drawn when the object first runs, so the start, the ceiling and the text
    // must be in place before it is made active.
    object->SetActive(false);
    auto* tile = object->AddComponent<GameSelect>();
    engine::GameObject* label = engine::GameObject::Create("Amount");
    label->transform().SetParent(&object->transform());
    text = label->AddComponent<engine::ui::Text>();
    auto* number = label->AddComponent<TextScrollNumber>();
    number->textNumber = engine::Handle<engine::ui::Text>(text);
    // Hides the ticker's own object only; the tile above it still becomes active and runs.
    label->SetActive(active);
    tile->_jpNum = engine::Handle<TextScrollNumber>(number);
    tile->_startMoney = start;
    tile->_moneyMax = max;
    object->SetActive(true);
    app.Tick(kFrame);  // the tile's first frame
    return tile;
  }
  // Points at the text of the tile made last. Each call of Tile overwrites it, so a test with two
  // tiles must finish with the first one's text before it makes the second.
  engine::ui::Text* text = nullptr;
};

// The ceiling of 0 lies below every first value, so no step can follow and only the opening draw
// is measured. With a start of 1000000 the value may be 1000000 to 1012499. Forty seeds are tried
// because a single draw could fall inside the range by luck.
TEST_F(JackpotTickerTest, TheFirstValueAndWaitStayInTheirRanges) {
  for (int32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    // Must come before Tile, which runs the frame in which the first value and wait are drawn.
    engine::Random::InitState(seed);
    GameSelect* tile = Tile(1000000, 0);
    EXPECT_GE(tile->JackpotMoney(), 1000000);
    EXPECT_LT(tile->JackpotMoney(), 1000000 + 12500);
    EXPECT_GE(tile->JackpotWait(), 0.2f);
    EXPECT_LE(tile->JackpotWait(), 4.f);
    // The full value with two decimals and no separators, for example "1000000.00", already after
    // the first frame: the number does not count up to it.
    EXPECT_EQ(text->text(), std::to_string(tile->JackpotMoney()) + ".00") << "shown at once";
    engine::Destroy(&tile->gameObject());
    app.Tick(kFrame);
  }
}

// Follows one seeded ticker through its whole life. Steps are found by watching the value from
// outside, frame by frame, so the test does not depend on how the ticker schedules them.
TEST_F(JackpotTickerTest, StepsRiseInTheirRangesUntilTheCeilingThenStop) {
  engine::Random::InitState(7);
  GameSelect* tile = Tile(100000, 1000000);
  int32_t last = tile->JackpotMoney();
  std::vector<int32_t> steps;
  std::vector<float> waits;
  // Simulates 120 s. Even if every wait took the longest 4 s, there would be room for about thirty
  // steps, while steps of average size need about sixteen to reach the ceiling.
  for (double t = 0; t < 120; t += kFrame) {
    app.Tick(kFrame);
    // The shortest wait between steps is 2.2 s, about 132 frames, so two steps cannot fall into
    // one frame and the difference is always a single step.
    if (tile->JackpotMoney() != last) {
      steps.push_back(tile->JackpotMoney() - last);
      waits.push_back(tile->JackpotWait());
      last = tile->JackpotMoney();
    }
  }
  // Nine is the fewest steps possible. From a first value of 112499, eight of the largest steps,
  // 99999 each, reach only 912491; the ninth gives 1012490 and passes the ceiling.
  ASSERT_GE(steps.size(), 9u) << "about (1000000 - 100000) / 55000 steps";
  for (int32_t step : steps) {
    EXPECT_GE(step, 10000);
    EXPECT_LT(step, 100000);
  }
  for (float wait : waits) {
    EXPECT_GE(wait, 2.2f);
    EXPECT_LE(wait, 4.f);
  }
  EXPECT_GE(tile->JackpotMoney(), 1000000) << "it reached the ceiling";
  // The ceiling is compared before a step is added and the sum is not cut back to it. A value of
  // 999999 may therefore still take a step of 99999 and end at 1099998.
  EXPECT_LT(tile->JackpotMoney(), 1000000 + 100000) << "overshooting by one step at most";
  const int32_t final = tile->JackpotMoney();
  // These 10 s are more than twice the longest wait, so a ticker that was still running would have
  // moved by now.
  for (int i = 0; i < 600; ++i) app.Tick(kFrame);
  EXPECT_EQ(tile->JackpotMoney(), final) << "the ticker ended";
}

TEST_F(JackpotTickerTest, ACeilingBelowTheFirstValueOrAHiddenTickerNeverMoves) {
  engine::Random::InitState(3);
  // The start is already above the ceiling. The first value is still drawn and shown, but no step
  // may follow it.
  GameSelect* low = Tile(500000, 400000);
  const int32_t first = low->JackpotMoney();
  // Copied now, because the second call of Tile below makes the text pointer refer to another
  // label.
  const std::string shown = text->text();
  for (int i = 0; i < 600; ++i) app.Tick(kFrame);
  EXPECT_EQ(low->JackpotMoney(), first);
  EXPECT_EQ(text->text(), shown);

  // The ceiling leaves plenty of room here, so only the hidden object can be what holds the ticker
  // back. Not even the first value is drawn: the money stays 0 and the text empty.
  GameSelect* hidden = Tile(500000, 9000000, /*active=*/false);
  for (int i = 0; i < 600; ++i) app.Tick(kFrame);
  EXPECT_EQ(hidden->JackpotMoney(), 0) << "a hidden ticker does not start";
  EXPECT_EQ(text->text(), "");
}

// The ceiling is a double and may lie far beyond the int32_t that holds the money. From 2147000000
// only 483647 are left up to 2147483647, which is about nine steps of average size, so the ticker
// comes to the end of the range within the simulated minute.
TEST_F(JackpotTickerTest, ACeilingBeyondTheValueRangeEndsTheTickerInsteadOfOverflowing) {
  engine::Random::InitState(5);
  GameSelect* tile = Tile(2147000000, 1e12);
  for (int i = 0; i < 60 * 60; ++i) app.Tick(kFrame);
  // A sum that wrapped round would be negative, so this check is the one that would notice it.
  EXPECT_GT(tile->JackpotMoney(), 2147000000);
  EXPECT_LE(tile->JackpotMoney(), std::numeric_limits<int32_t>::max());
}

// ---- currency chooser ---------------------------------------------------------------------

class CoinChooserTest : public TileWorldTest {
 protected:
  // The base fixture has already set the asset root and registered the types, both of which the
  // template needs to be instantiated.
  CoinChooserTest() {
    root = engine::Instantiate(engine::TemplateRef("Prefabs/Lobby/CoinSelect"));
    app.Tick(kFrame);  // the chooser's first frame wires its buttons
    chooser = UICoinSelect::Instance.Get();
  }
  engine::GameObject* Find(const std::string& path) { return engine::Find("CoinSelect/" + path); }
  // Relies on Find giving null for an object that is hidden as well as for one that does not
  // exist: the same chooser instance is opened and closed over and over here.
  bool Shown(const std::string& path) { return Find(path) != nullptr; }

  engine::GameObject* root = nullptr;
  UICoinSelect* chooser = nullptr;
};

TEST_F(CoinChooserTest, TheCheckedCurrencyIsTheOneShownAndTheOneTheGameGets) {
  // Gold and Silver are pressed while the chooser is open. GoldBeforeOpen is pressed before
  // OpenPanel, to see whether opening keeps the coin that was left in the frame.
  enum class Press { None, Gold, Silver, GoldBeforeOpen };
  struct Case {
    const char* what;
    double gold, silver;
    Press press;
    bool starts;
    const char* currency;  // in the store after confirming
    const char* info;      // the not-enough message, empty when none
  };
  // The last two rows give money to one currency only, so the result tells which one was checked.
  // With gold 10 and silver 0 and the frame left on gold, the game starts; had opening gone back
  // to silver, the balance would be 0 and the panel would show. The last row is the mirror image.
  const Case cases[] = {
      {"gold 0: choosing gold shows the panel", 0, 10, Press::Gold, false, "gcn",
       "Your Gold balance is not enough for the game"},
      {"gold 0: choosing silver starts", 0, 10, Press::Silver, true, "scn", ""},
      {"nothing pressed: the frame rests on silver", 0, 10, Press::None, true, "scn", ""},
      {"silver 0: choosing silver shows the panel", 10, 0, Press::Silver, false, "scn",
       "Your SLIVER balance is not enough for the game"},
      {"the frame left on gold: gold is checked, not the chooser's silver", 10, 0, Press::GoldBeforeOpen, true, "gcn",
       ""},
      {"the frame left on gold with no gold: the panel, for gold", 0, 10, Press::GoldBeforeOpen, false, "gcn",
       "Your Gold balance is not enough for the game"},
  };
  ASSERT_NE(chooser, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerAccountData::UpdateBalance(c.gold, c.silver);
    // All rows share one chooser, which keeps the choice of the row before, so each row has to put
    // the frame back on silver itself.
    chooser->OnPressSilver();  // the frame starts on silver
    if (c.press == Press::GoldBeforeOpen) chooser->OnPressGold();
    // A count and not a flag, so that a second run of the action after the second confirm would be
    // seen.
    int started = 0;
    chooser->OpenPanel(UICoinSelect::CheckCallback::From([&] { ++started; }));
    EXPECT_TRUE(Shown("Panel"));
    EXPECT_FALSE(Shown("Panel/NoMoney"));
    if (c.press == Press::Gold) chooser->OnPressGold();
    if (c.press == Press::Silver) chooser->OnPressSilver();
    app.Tick(kFrame);
    EXPECT_EQ(PlayerAccountData::CurrentCurrency(), c.currency) << "the store follows the coin shown";
    EXPECT_EQ(chooser->CurrentCurrency(), c.currency) << "and so does the chooser's selection";
    chooser->OnPressCheck();
    EXPECT_EQ(started, c.starts ? 1 : 0);
    EXPECT_EQ(Shown("Panel"), !c.starts) << "the chooser stays open without balance";
    EXPECT_EQ(Shown("Panel/NoMoney"), !c.starts);
    if (!c.starts) {
      EXPECT_EQ(Find("Panel/NoMoney/Info")->GetComponent<engine::ui::Text>()->text(), c.info);
      chooser->OnClickChoose();
      EXPECT_FALSE(Shown("Panel/NoMoney")) << "choosing again closes the panel";
      EXPECT_TRUE(Shown("Panel"));
    }
    // Neither confirming nor closing the not-enough panel may switch the player to the currency
    // that still has money.
    EXPECT_EQ(PlayerAccountData::CurrentCurrency(), c.currency);
    // A second confirm does not run the first game's action again.
    if (c.starts) {
      chooser->OnPressCheck();
      EXPECT_EQ(started, 1);
    }
  }
}

TEST_F(CoinChooserTest, TheShopButtonOpensTheShopAndLeavesTheChooserOpen) {
  PlayerAccountData::UpdateBalance(0, 0);
  // An empty action is enough: both balances are 0, so the confirm stops at the not-enough panel
  // before there is anything to run.
  chooser->OpenPanel({});
  chooser->OnPressCheck();
  ASSERT_TRUE(Shown("Panel/NoMoney"));
  chooser->OnClickShop();
  // The scene is not there as soon as the button is pressed, so up to 180 frames, 3 simulated
  // seconds, are given for it to load.
  for (int i = 0; i < 180 && engine::World::Current().FindScene("Lobby_Shop_V3") == nullptr; ++i) app.Tick(kFrame);
  EXPECT_NE(engine::World::Current().FindScene("Lobby_Shop_V3"), nullptr) << "the shop panel's scene loaded";
  EXPECT_FALSE(log.Contains("the shop cannot open"));
  EXPECT_FALSE(Shown("Panel/NoMoney"));
  EXPECT_TRUE(Shown("Panel"));
}

// ---- launch faults against the local test server --------------------------------------------

class LaunchFaultTest : public launchtest::LaunchClient {
 protected:
  // Looked up on each call and not kept, so no test holds a tile pointer across a change of scene.
  GameSelect* tile111() { return Tile("GameSelect_111"); }
  bool MaskShown() { return engine::Find("CoinSelect/LaunchMask") != nullptr; }
  // Gives an empty string when no hint is on screen or it has no text, so a missing hint shows up
  // as a failed comparison and not as a null access.
  std::string HintText() {
    engine::GameObject* hint = engine::Find("CanvasTextHint");
    engine::ui::Text* text = hint ? hint->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
    return text ? text->text() : std::string();
  }
  // Message 12/0 asks for a game's address. The count runs from the start of the connection and is
  // not reset between launches, so a second start is expected to bring it to 2.
  size_t AddressRequests() { return server->ReceivedWith(launchtest::Endpoint::Lobby, 12, 0).size(); }
};

// The server takes the request for game 111 but sends nothing back, so only the client's own 10 s
// limit can end the launch.
TEST_F(LaunchFaultTest, AnAddressThatNeverComesClosesTheMaskAfterTheTimeOutAndFreesTheTile) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  script.silentGameUrls = {"111"};
  BootOnline(std::move(script));
  Start("GameSelect_111", "Gold");
  ASSERT_TRUE(RunUntil([this] { return AddressRequests() == 1; }, 2));
  ASSERT_TRUE(MaskShown());
  // Stops at 9 s, just inside the limit; the 2 s allowed further down then reach past it. Together
  // they place the time-out between 9 and about 11 s.
  RunFor(9);
  EXPECT_TRUE(MaskShown()) << "waiting within the time-out";
  EXPECT_TRUE(tile111()->Launching());
  ASSERT_TRUE(RunUntil([this] { return !MaskShown(); }, 2)) << "the time-out closed the mask";
  EXPECT_FALSE(tile111()->Launching());
  EXPECT_EQ(HintText(), "The game server did not answer. Please try again.");
  EXPECT_TRUE(log.Contains("no address for game 111 within 10 s"));

  // The tile is free: a second start asks again and, answered, reaches the game.
  server->script().silentGameUrls.clear();
  // The script was changed on the running server, so this start uses the same client and
  // connection and shows that the time-out left nothing behind that blocks a launch.
  Start("GameSelect_111", "Gold");
  ASSERT_TRUE(RunUntil([this] { return AddressRequests() == 2; }, 2));
  ASSERT_TRUE(RunUntil([this] { return log.Contains("[GameSelect] game 111 is ready"); }, 5));
  EXPECT_FALSE(MaskShown());
  ExpectNoTokenLogged();
}

TEST_F(LaunchFaultTest, AnAddressAfterTheTimeOutIsIgnored) {
  BootOnline();
  auto late = std::make_shared<lbyproto::GameUrlResp>();
  late->set_gameurl(server->GameUrlFor("111"));
  // The first pair of numbers names the request the rule answers, the pair in the frame names the
  // reply that is sent.
  varemo::testserver::ReplyRule rule{12, 0, {varemo::testserver::ScriptedFrame{12, 0, late}}};
  // Two seconds past the client's 10 s limit, so the reply is certain to find the launch already
  // given up.
  rule.afterMs = 12000;
  server->script().replies.push_back(rule);
  Start("GameSelect_111", "Gold");
  // The request count matters in this condition: the mask is also absent before the launch puts it
  // up, and without the count the wait could end at once. The 11 s end after the time-out but
  // before the reply at 12 s.
  ASSERT_TRUE(RunUntil([this] { return !MaskShown() && AddressRequests() == 1; }, 11)) << "timed out first";
  ASSERT_TRUE(RunUntil([this] { return log.Contains("a late address for game 111 is ignored"); }, 3))
      << "the held reply came after its delay";
  // Gives a wrongly opened game connection time to reach the server before the count below is
  // taken.
  RunFor(0.5);
  EXPECT_EQ(server->OpenCount(launchtest::Endpoint::Game), 0) << "no game connection for a launch given up";
  EXPECT_FALSE(MaskShown());
}

TEST_F(LaunchFaultTest, ARefusedAddressOrAFailedConnectionClosesTheMask) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  script.refuseGameUrls = {"111"};
  BootOnline(std::move(script));
  Start("GameSelect_111", "Gold");
  ASSERT_TRUE(RunUntil([this] { return AddressRequests() == 1 && !MaskShown(); }, 3));
  EXPECT_EQ(HintText(), "The game could not be started. Please try again.");
  EXPECT_FALSE(tile111()->Launching());
  EXPECT_EQ(server->OpenCount(launchtest::Endpoint::Game), 0);

  // An address the game server refuses at the handshake: no close is reported, so the wait for
  // the connection ends with the same time-out, and the mask closes.
  server->script().refuseGameUrls.clear();
  // This reply is a valid address on the test server, but its token is wrong. The lobby step
  // therefore succeeds, and the failure comes only when the game connection is made.
  auto bad = std::make_shared<lbyproto::GameUrlResp>();
  bad->set_gameurl(server->BaseUrl() + "/game?gameId=111&fun=true&token=wrong&wallet_mechanism=seamless");
  server->script().replies.push_back(
      varemo::testserver::ReplyRule{12, 0, {varemo::testserver::ScriptedFrame{12, 0, bad}}});
  Start("GameSelect_111", "Gold");
  // The 12 s leave room for the 10 s time-out that ends this wait.
  ASSERT_TRUE(RunUntil([this] { return log.Contains("連接遊戲失敗"); }, 12)) << "the game connection failed";
  EXPECT_EQ(HintText(), "The game could not be started. Please try again.");
  EXPECT_FALSE(MaskShown());
  EXPECT_FALSE(tile111()->Launching());
  EXPECT_GE(server->RefusedCount(), 1);
  ExpectNoTokenLogged();
}

}  // namespace

namespace {

// Offline play: the slot tile asks no server and reaches its game scene at once.
class OfflineLaunchTest : public launchtest::LaunchClient {};

TEST_F(OfflineLaunchTest, TheSlotTileStartsWithoutAnyServer) {
  // GoOnline is not called before the scene loads, and that is all that makes this run an offline
  // one.
  ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
  ASSERT_TRUE(RunUntil([this] { return lobbies == 1 && engine::Find("LobbyCanvas") != nullptr; }, 30));
  ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
  // No server sends a balance here. At 0 the chooser would stop at its not-enough panel and the
  // game would never start.
  PlayerAccountData::UpdateBalance(100, 100);
  Start("GameSelect_111", "Silver");
  // Shorter than the 10 s address time-out, so a launch that waited for an address first could not
  // pass.
  ASSERT_TRUE(RunUntil([this] { return log.Contains("[GameSelect] game 111 is ready"); }, 5));
  EXPECT_TRUE(SlotGameState::IsInGame);
  EXPECT_NE(engine::World::Current().FindScene("Slot_111"), nullptr);
  EXPECT_EQ(engine::Find("CoinSelect/LaunchMask"), nullptr);
  EXPECT_FALSE(log.Contains("no address for game"));
}

}  // namespace

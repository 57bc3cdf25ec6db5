// Every themed machine as a player reaches it: the shipped client boots (offline, and online
// against the local server), the machine starts from its lobby tile, and a spin plays through the
// machine's reels and result chain to "SettlementFinish" and back to the idle main game. Feature
// rows play into the machine's feature (offline from its demo panels, online from scripted
// server replies), press what a player presses, and check that the feature was heard and logged.
//
// To add a machine or a feature, add a row to Rows(): the machine, a short name, the feature bits
// of the demo panel played offline, the server's replies online, the buttons a player presses
// while they show (each click goes through the event system's hit test, so a covered button is
// not pressed), the events that must be heard and a log line that must be written.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/time.h"
#include "themes_kit.h"

namespace {

using themekit::Reply;

struct MachineRow {
  int32_t machine = 0;
  /// Names the row in the test's name.
  std::string feature;
  /// Offline: the feature bits of the demo panel played (0: a panel without a feature).
  uint32_t offlineBits = 0;
  /// Online: the server's replies to the machine's bets, in turn (none: drawn by the server).
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  /// Buttons (object names or paths) pressed whenever they show and can be pressed.
  std::vector<std::string> press;
  /// Events heard at least once before the round settles.
  std::vector<std::string> heard;
  /// A line the log holds at the end (empty: none).
  std::string logged;
  /// Plays offline only (the server's replies carry no count this machine's feature reads).
  bool offlineOnly = false;
  /// Further buttons pressed whenever they show, of which the feature may leave some unopened.
  std::vector<std::string> pressAny = {};
  /// Boards of alike cards (object names): one card under each picked at a time, each once.
  std::vector<std::string> pickUnder = {};
  /// Online: the local server answers the feature's steps itself (the scripted replies the spins).
  bool serverSteps = false;
};

/// `reply` with its cells' logos (`logos`) and other fields (`fields`) set.
slotgameproto::SCPlayerBetRes WithCells(slotgameproto::SCPlayerBetRes reply, std::vector<double> logos,
                                        std::vector<double> fields = {}) {
  for (double logo : logos) reply.add_logos(logo);
  for (double field : fields) reply.add_otherfields(field);
  return reply;
}

std::vector<MachineRow> Rows() {
  std::vector<MachineRow> rows;
  // A plain spin on every themed machine.
  for (int32_t machine : {113, 114, 201, 205, 206, 207, 208, 209, 210, 211, 212, 213})
    rows.push_back({machine, "Spin", 0, {}, {}, {}, ""});
  // clang-format off
  // Fafafa: the server's free game, its spins waiting for each win display; the scatter choice of
  // the high free game (the choice's reply is its first spin).
  rows.push_back({201, "FreeGame", 2, {Reply(2, {0, 2}), Reply(1, {0, 1}, "1"), Reply(1, {0, 0}, "2")}, {},
                  {"FreeGameFinish", "UpdateTotalWinForFG"}, "FG Object Execute"});
  rows.push_back({201, "HighFreeGame", 16, {Reply(16), Reply(1, {0, 0, 8}, "3"), Reply(1, {0, 0, 0}, "4")}, {"HiFG"},
                  {"FreeGameFinish"}, "SG Object Execute"});
  // Xmas: the ball pyramid, opened ball by ball from the bottom row up to its end; online each
  // pick is answered by the server's pyramid.
  rows.push_back({207, "BallPyramid", 4, {Reply(4)}, {}, {"BonusGameFinish", "BounsGameUpStair", "BounsGameGetMoney"},
                  "ballmoney:", false, {}, {"Pyramid"}, true});
  // Zeus: designer spins, the end with its cue.
  rows.push_back({205, "FreeGame", 2, {Reply(2)}, {}, {"FreeGameFinish", "slot005_001"}, "TotalWin"});
  // JTW: designer spins and the hit game until its end panel, whose button hands the chain on.
  rows.push_back({206, "HitGame", 2, {Reply(2)}, {"EndButton"}, {"JTWFGHitGameOver", "slot006_018", "CollectCoin"},
                  "JTW free game total"});
  // Dragon: the spin-count pick, then the server's spins.
  rows.push_back({208, "FreeGame", 2, {Reply(2, {0, 0}), Reply(1, {0, 1}, "1"), Reply(1, {0, 0}, "2")}, {"spins_10"},
                  {"FreeGameFinish", "UpdateTotalWinForFG"}, "Dragon  GameFinish  winmoney"});
  // Jack: the scatter hold-and-spin (its count is the designer's offline, the server's free-game
  // slot online: three spins) and the path board after a pick.
  rows.push_back({209, "HoldAndSpin", 16, {Reply(16, {0, 3}), Reply(1, {0, 2}), Reply(1, {0, 1}), Reply(0, {0, 0})}, {}, {"FreeGameFinish", "DCG001_001"}, "Jack ScatterWin Effect", false});
  rows.push_back({209, "PathBoard", 4, {Reply(4)}, {"PathPick0"}, {"BonusGameFinish"}, ">>> 遊戲結束"});
  // Sherlock: designer spins, settled at once at the end.
  rows.push_back({210, "FreeGame", 2, {Reply(2)}, {}, {"FreeGameFinish"}, "TotalWin"});
  // Pirates: the spin-count pick, designer spins.
  rows.push_back({211, "FreeGame", 2, {Reply(2)}, {"Spins5"}, {"FreeGameFinish"}, "TotalWin"});
  // Egypt: the server's spins and the settlement panel.
  rows.push_back({212, "FreeGame", 2, {Reply(2, {0, 2}), Reply(1, {0, 1}, "1"), Reply(1, {0, 0}, "2")}, {},
                  {"FreeGameFinish", "UpdateTotalWinForFG"}, "TotalWin"});
  // TigerLion: the scatter wheel spun by its countdown, then the chosen list's spins.
  rows.push_back({213, "ScatterWheel", 16, {Reply(16)}, {"WheelSpin"}, {"FreeGameFinish"}, ">>> 開始遊戲轉盤"});
  // Zeus: the pinning re-spin bonus on its designer wheels.
  rows.push_back({205, "BonusGame", 4, {Reply(4)}, {}, {"BonusGameFinish"}, ">>> SetMainGameWheels"});
  // JTW: the option wheel, one spin per VS icon; each end panel's collect hands on (a free-game
  // card plays the free game to its end button). It plays on local results only: the server's
  // reply carries no cell logos, so a VS icon never counts there.
  const std::vector<int32_t> vsPanel = {7, 6, 3, 4, 7, 2, 1, 6, 8, 4, 5, 7, 2, 6, 1};
  rows.push_back({206, "OptionWheel", 4,
                  {WithCells(Reply(4, {}, "0", vsPanel), {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0})}, {"Collect"},
                  {"CollectUIMoveToUpper", "UpdateTotalWinUI"}, "BG中獎2次", true, {"EndButton"}});
  // Sherlock: the hidden-object menu, a scene, its items found (or the clock runs out).
  std::vector<std::string> items = {"Scene0"};
  for (int item = 0; item < 12; ++item) items.push_back("Item" + std::to_string(item));
  rows.push_back({210, "HiddenObjects", 4, {Reply(4)}, {"Scene0"}, {"BonusGameFinish"}, ">>>>BG END", false, items});
  // Egypt: the bonus cells' prizes fly to the win; the jackpot tiers fly their own amounts.
  const std::vector<int32_t> egyptPanel = {3, 4, 11, 5, 6, 2, 11, 6, 1, 4, 5, 2, 11, 3, 6};
  rows.push_back({212, "BonusPrizes", 4,
                  {WithCells(Reply(4, {}, "225", egyptPanel), {}, {0, 0, 50, 0, 0, 0, 75, 0, 0, 0, 0, 0, 100, 0, 0})},
                  {}, {"slot002_005", "UpdateTotalWinUI"}, ""});
  rows.push_back({212, "Jackpot", 8,
                  {WithCells(Reply(8, {}, "0", egyptPanel), {}, {0, 0, -2, 0, 0, 0, -1, 0, 0, 0, 0, 0, -4, 0, 0})},
                  {}, {"slot002_005", "UpdateTotalWinUI"}, ""});
  // TigerLion: the rail board, a rail picked (offline the countdown picks too).
  std::vector<slotgameproto::SCPlayerBetRes> rail = {Reply(4, {0}), Reply(0, {0}, "0")};
  for (double award : {30, 0, 25}) rail.back().add_logos(award);
  rows.push_back({213, "RailBoard", 4, rail, {}, {"BonusGameFinish", "UpdateTotalWinForBG"}, "", false,
                  {"PickRail1", "PickRail2", "PickRail3"}});
  // Mine: the any game's re-spins pin prize cells, which are collected one by one at its end; on
  // 113 the rail board after a rail is picked.
  const std::vector<double> prizes = {0, 0, 0, 0, 50, 0, 0, 0, 0, 75, 0, 0, 0, 0, 0};
  for (int32_t machine : {113, 114})
    rows.push_back({machine, "AnyGame", 16, {Reply(16, {0, 2}), WithCells(Reply(0, {0, 1}), prizes), WithCells(Reply(0, {0, 0}), prizes)},
                    {}, {"FreeGameFinish", "CollectSFX"}, "pinningObjDic.Count"});
  std::vector<slotgameproto::SCPlayerBetRes> mineRail = {Reply(4, {0}), Reply(0, {0}, "0")};
  for (double award : {30, 0, 25}) mineRail.back().add_logos(award);
  rows.push_back({113, "RailBoard", 4, mineRail, {}, {"BonusGameFinish", "UpdateTotalWinForBG"}, "", false,
                  {"PickRail1", "PickRail2", "PickRail3"}});
  // Fafafa: the scatter choice's other option, the hold-and-collect panel.
  rows.push_back({201, "AnyGameChoice", 16, {Reply(16), WithCells(Reply(0, {0, 0, 0, 1}), prizes), WithCells(Reply(0, {0, 0, 0, 0}), prizes)},
                  {"AnyGame"}, {"FreeGameFinish"}, "SG Object Execute"});
  // Fafafa: the jackpot cards picked one by one until three alike; online the first pick asks.
  rows.push_back({201, "JackpotCards", 8,
                  {Reply(8, {}, "0", {13, 3, 13, 7, 2, 13, 11, 13, 3, 8, 11, 13, 13, 3, 11}), Reply(0, {}, "120", {1, 3, 1})},
                  {}, {"FreeGameFinish"}, ">>>> JP Win", false, {}, {"FaJackpot"}});
  // clang-format on
  return rows;
}

struct Case {
  MachineRow row;
  bool online = false;
};

/// Names a case in failure messages.
void PrintTo(const Case& c, std::ostream* out) {
  *out << "machine " << c.row.machine << " " << c.row.feature << (c.online ? " online" : " offline");
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const MachineRow& row : Rows())
    for (bool online : {false, true})
      if (!online || !row.offlineOnly) cases.push_back({row, online});
  return cases;
}

class ThemeMachines : public themekit::ThemeMachine, public ::testing::WithParamInterface<Case> {
 protected:
  /// Offline: makes the machine's demo panel with `bits` (0: no feature bit beyond a line win)
  /// the next spin's panel.
  void ChooseDemoPanel(uint32_t bits) {
    const std::vector<WhellsData> panels = DemoPanels();
    for (size_t i = 0; i < panels.size(); ++i)
      if (const auto type = static_cast<uint32_t>(panels[i].resultProcessType);
          bits == 0 ? type <= 1 : (type & bits) == bits) {
        TriggerManager::Broadcast("SetDemoWhells", TriggerType::Trigger, std::to_string(i));
        return;
      }
    ADD_FAILURE() << "no demo panel with bits " << bits;
  }
};

TEST_P(ThemeMachines, StartFromTheTileAndPlayASpinToItsSettlement) {
  const Case& c = GetParam();
  const MachineRow& row = c.row;
  std::vector<std::string> events = themekit::DefaultEvents();
  events.insert(events.end(), row.heard.begin(), row.heard.end());
  serverFeatureSteps = row.serverSteps;
  EnterFromTile(row.machine, c.online, row.replies, events);
  if (HasFatalFailure()) return;
  EXPECT_NE(engine::Find("Reels_" + std::to_string(row.machine)), nullptr) << "the machine plays on its own reels";
  if (!c.online) ChooseDemoPanel(row.offlineBits);

  const int settled = log.Count(">>>SettlementFinish");
  Spin();
  std::map<std::string, double> pressedAt;
  std::set<const engine::GameObject*> picked;
  CoveredCards().clear();
  auto heardAll = [&] {
    for (const std::string& event : row.heard)
      if (bus->Count(event) == 0) return false;
    return row.logged.empty() || log.Contains(row.logged);
  };
  const bool done = RunUntil(
      [&] {
        for (const std::vector<std::string>* list : {&row.press, &row.pressAny})
          for (const std::string& button : *list) {
            auto last = pressedAt.find(button);
            if (last != pressedAt.end() && engine::Time::time - last->second < 1) continue;
            if (PressIfShown(button)) pressedAt[button] = engine::Time::time;
          }
        for (const std::string& board : row.pickUnder) {
          auto last = pressedAt.find(board);
          if (last != pressedAt.end() && engine::Time::time - last->second < 1) continue;
          if (PressOneUnder(board, picked)) pressedAt[board] = engine::Time::time;
        }
        return log.Count(">>>SettlementFinish") > settled && heardAll() && Settled();
      },
      400);
  for (const std::string& event : row.heard) EXPECT_GE(bus->Count(event), 1) << event;
  if (!row.logged.empty()) EXPECT_TRUE(log.Contains(row.logged)) << row.logged;
  for (const std::string& board : row.pickUnder) EXPECT_TRUE(pressedAt.count(board)) << "a card of " << board;
  for (const std::string& covered : CoveredCards()) ADD_FAILURE() << covered;
  for (const std::string& button : row.press)
    EXPECT_TRUE(pressedAt.count(button)) << button << " was pressed (" << Covered() << ")";
  ASSERT_TRUE(done) << "the round settled and the machine waits in its main game";
  EXPECT_TRUE(log.Contains("[SlotGameManager] spin result: panel [")) << "the spin was handed over";
  if (c.online) EXPECT_FALSE(Bets().empty()) << "the spin went to the server";
  if (c.online && row.serverSteps) EXPECT_GE(Bets().size(), 2u) << "the feature's steps went to the server";
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return "Machine" + std::to_string(info.param.row.machine) + "_" + info.param.row.feature +
         (info.param.online ? "_Online" : "_Offline");
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeMachines, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace

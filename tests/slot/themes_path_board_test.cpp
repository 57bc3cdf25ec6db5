// The Jack path bonus board through its machine's scene and result chain against the local
// server's scripted replies: the route from the pick and the route tables (a -1 ends it), exactly
// as many objects shown as the reply has prizes (kept within the route), the prizes in order, the
// walker reaching the last waypoint through its contacts, and the settlement.
#include <gtest/gtest.h>

#include "engine/ui/selectable.h"
#include "slot/themes/jack/jack_bonus_game.h"
#include "slot/themes/mine/feature_steps.h"
#include "slot/themes/mine/mine_bonus_game.h"
#include "themes_kit.h"

namespace {

constexpr uint32_t kBonus = static_cast<uint32_t>(ResultProcessType::BonusGameWin);

// Builds one scripted server reply: the awards travel in the logos field and the prepare values in
// preparefields. The win is always "0" and the 15 panel cells are all 1, so the amounts checked
// later come from the bonus values alone.
slotgameproto::SCPlayerBetRes Reply(uint32_t flag, std::vector<int32_t> awards, std::vector<double> prepare = {}) {
  slotgameproto::SCPlayerBetRes reply;
  reply.set_processflag(flag);
  reply.set_winmoney("0");
  reply.set_balance("900");
  for (int i = 0; i < 15; ++i) reply.add_panel(1);
  for (int32_t a : awards) reply.add_logos(a);
  for (double p : prepare) reply.add_preparefields(p);
  return reply;
}

TEST(ThemesPathBoardRoute, TheRouteTablesAndTheHiddenCount) {
  using Layout = JackBonusGameProcessLayout;
  // The pick takes the place of the table's first entry, and the later entries follow as they
  // stand: pick 2 with {0, 3, 1} gives {2, 3, 1}.
  EXPECT_EQ(Layout::RoutePaths(0, {0, 1}, 2), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(Layout::RoutePaths(1, {0, -1}, 2), (std::vector<int32_t>{1})) << "-1 ends the route";
  EXPECT_EQ(Layout::RoutePaths(2, {0, 3, 1}, 3), (std::vector<int32_t>{2, 3, 1}));
  EXPECT_EQ(Layout::RoutePaths(2, {0}, 3), (std::vector<int32_t>{2})) << "a short table ends the route";
  struct Case {
    int32_t n, a, hidden;
  };
  // One object stays visible even without prizes, so 4 objects and 0 prizes hide 3, not 4. The
  // count never goes below 0: 2 objects and 5 prizes hide none.
  for (const Case& c : {Case{4, 3, 1}, Case{4, 4, 0}, Case{4, 0, 3}, Case{2, 5, 0}, Case{0, 2, 0}, Case{1, 0, 0}})
    EXPECT_EQ(Layout::HiddenCount(c.n, c.a), c.hidden) << c.n << " objects, " << c.a << " prizes";
}

struct PathCase {
  const char* name;
  int32_t path;
  std::vector<int32_t> awards;
  // At least 1, and no more than the route has objects, whatever the number of awards.
  int32_t visible;
  std::vector<int32_t> collected;  // the awards the walker collects, in order
  int32_t lastWaypoint;
};

class ThemesPathBoard : public themekit::ThemeMachine, public ::testing::WithParamInterface<PathCase> {
 protected:
  // Null until the bonus object is in the scene and again once it has gone, so the test can wait
  // for both moments.
  static JackBonusGameProcessLayout* Board() {
    engine::GameObject* object = engine::Find("JackBonusGame");
    return object ? object->GetComponent<JackBonusGameProcessLayout>() : nullptr;
  }
  static engine::Decimal Value(int32_t award) { return mine::CellValue(award, mine::CurrentBet()); }
};

TEST_P(ThemesPathBoard, TheWalkerCollectsTheShownPrizesToTheLastWaypoint) {
  const PathCase& c = GetParam();
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  // Replies are used in order: the first answers the spin and starts the bonus with 4 already won,
  // the second answers the pick with the awards.
  replies.push_back(Reply(kBonus, {}, {4}));
  replies.push_back(Reply(0, c.awards));
  EnterOnline(209, std::move(replies), {"BonusGameFinish", "UpdateTotalWinForBG", "UpdateTotalWinUI", "ShowJackLogo"});
  Spin();
  ASSERT_TRUE(RunUntil([] { return Board() != nullptr; }, 20));
  JackBonusGameProcessLayout* board = Board();
  RunFor(2);
  ASSERT_TRUE(board->_mainGame->ActiveSelf()) << "the board shows 1.5 s in";
  engine::ui::Button* pick = board->_buttons[static_cast<size_t>(c.path)].Get();
  pick->Press();
  pick->Press();
  // The repeated press and this other button must send nothing, which leaves two bets in all: the
  // spin and the first press.
  board->_buttons[3]->Press();
  ASSERT_TRUE(RunUntil([board] { return board->_pathID >= 0; }, 5));
  EXPECT_EQ(Bets().size(), 2u) << "one request for the one pick";
  int32_t shown = 0;
  // Null entries count as not shown.
  for (const auto& obj : board->_bounsObjCollection) shown += obj && obj->gameObject().ActiveSelf() ? 1 : 0;
  EXPECT_EQ(shown, c.visible);
  ASSERT_FALSE(board->_bounsObjCollection.empty());
  EXPECT_TRUE(board->_bounsObjCollection.front()->gameObject().ActiveSelf()) << "the first route object always shows";
  EXPECT_TRUE(log.Contains("_bounsCollection 后 ：  " + std::to_string(board->_bounsObjCollection.size())));
  EXPECT_TRUE(log.Contains("随机个数  randomNum："));
  ASSERT_TRUE(StepUntil("BonusGameFinish", 120)) << "the walker reaches the end";
  EXPECT_EQ(board->_playerPointIndex, c.lastWaypoint);
  // The total starts from the 4 in the first reply. With awards {30, 60, 25, 15, 20} on a route of
  // two objects, only 30 and 60 are added.
  engine::Decimal total(4);
  for (int32_t a : c.collected) total += Value(a);
  EXPECT_EQ(bus->Texts("UpdateTotalWinForBG"), std::vector<std::string>{total.ToString()});
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI").back(), (total - engine::Decimal(4)).ToString())
      << "the shown win grows by the bonus's own collection";
  // The raw board pointer must not be used from here on, because the wait ends when the object is
  // gone.
  ASSERT_TRUE(RunUntil([] { return Board() == nullptr; }, 10));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

// Each case's name becomes part of its test name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Routes, ThemesPathBoard,
                         ::testing::Values(PathCase{"TwoAreas", 0, {30, 60, 25}, 3, {30, 60, 25}, 3},
                                           PathCase{"CutOffNoPrizes", 1, {}, 1, {}, 1},
                                           PathCase{
                                               "CutOffMorePrizesThanObjects", 1, {30, 60, 25, 15, 20}, 2, {30, 60}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

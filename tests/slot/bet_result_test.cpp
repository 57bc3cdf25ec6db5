// The slot engine's result conversions: feature counts by machine, the award rule, the win and
// balance texts, the back button and the reconnect flag, and the connection layer's hooks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/log.h"
#include "net/seams.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_links.h"

namespace {

// The conversion reads and writes static members of SlotUtility, so each test starts from known
// values and puts them back afterwards.
class BetResultTest : public ::testing::Test {
 protected:
  BetResultTest() {
    SlotUtility::isDisconnect = false;
    SlotUtility::Hud = &hud;
  }
  // Hud points into this fixture and has to be cleared before the fixture is gone, or a later
  // conversion would call through a dangling pointer. The machine number is reset for the same
  // reason: it changes how the next reply is read.
  ~BetResultTest() override {
    SlotUtility::CurrentSlotGameID = 0;
    SlotUtility::Hud = nullptr;
    SlotUtility::isDisconnect = false;
  }
  // Builds a reply from the three lists that decide feature counts and awards; every other field
  // keeps its default, so balance and win are empty texts.
  static slotgameproto::SCPlayerBetRes Reply(std::initializer_list<int32_t> times, std::initializer_list<double> logos,
                                             std::initializer_list<double> others) {
    slotgameproto::SCPlayerBetRes reply;
    for (int32_t t : times) reply.add_gametimes(t);
    for (double l : logos) reply.add_logos(l);
    for (double o : others) reply.add_otherfields(o);
    return reply;
  }
  // The in-game interface, recorded.
  struct RecordingHud : SlotHud {
    // The recorder only refers to the list, which belongs to the fixture.
    std::vector<bool>& shown;
    explicit RecordingHud(std::vector<bool>& list) : shown(list) {}
    void SetBackButtonActive(bool isActive) override { shown.push_back(isActive); }
  };
  // Declared before hud, because members are built in this order and hud takes a reference to the
  // list.
  std::vector<bool> backButton;
  RecordingHud hud{backButton};
};

}  // namespace

TEST_F(BetResultTest, AwardsComeFromTheLogosOrTheOtherFields) {
  auto fromLogos = SlotUtility::ConvertToResultData(Reply({}, {2.7, -1.5}, {}));
  // Awards are whole numbers cut towards zero, 2.7 to 2 and -1.5 to -1, while agLogos keeps the
  // fractions.
  EXPECT_EQ(fromLogos->award, (std::vector<int32_t>{2, -1}));
  EXPECT_EQ(fromLogos->agLogos, (std::vector<double>{2.7, -1.5}));
  auto fromOthers = SlotUtility::ConvertToResultData(Reply({0, 0, 0}, {9}, {5, 0, 7}));
  // With no machine chosen and three other fields present, these win over the logo 9.
  EXPECT_EQ(fromOthers->award, (std::vector<int32_t>{5, 0, 7}));
  auto saturated = SlotUtility::ConvertToResultData(Reply({}, {1e12, -1e12}, {}));
  // Values outside the 32-bit range stop at its ends; a plain cast of 1e12 would be undefined
  // behaviour. The lower end is written as a subtraction because 2147483648 does not fit an int
  // before the minus sign is applied.
  EXPECT_EQ(saturated->award, (std::vector<int32_t>{2147483647, -2147483647 - 1}));
  // A running any-game takes the logos even when other fields are there.
  SlotUtility::CurrentSlotGameID = 111;
  auto anyGame = SlotUtility::ConvertToResultData(Reply({4}, {3}, {5, 0, 7}));
  // On machine 111 the first count, 4, fills both fields.
  EXPECT_EQ(anyGame->BGTimes, 4);
  EXPECT_EQ(anyGame->AGTimes, 4);
  EXPECT_EQ(anyGame->award, (std::vector<int32_t>{3}));
}

TEST_F(BetResultTest, FeatureCountsFollowTheMachine) {
  // One reply's list of counts with the four results expected from it. Which position feeds which
  // result depends on the machine, so the same list can give different counts.
  struct Case {
    int32_t machine;
    std::initializer_list<int32_t> times;
    int32_t fg, ag, hg, retrigger;
  };
  // Machines 113 and 112 get the same list {0, 3}: both take 3 as FGTimes, but only 113 takes it
  // as AGTimes too. For 114 the sixth count, 2, gives HGTimes and RetriggerTimes. For 120 the 9 in
  // seventh place must not show up in any of the four.
  for (const Case& c : {Case{113, {0, 3}, 3, 3, 0, 0}, Case{112, {0, 3}, 3, 0, 0, 0},
                        Case{114, {0, 0, 0, 0, 0, 2}, 0, 0, 2, 2}, Case{120, {0, 1, 0, 0, 0, 0, 9}, 1, 1, 0, 0}}) {
    // The machine has to be set before the conversion, which takes it from the static member and
    // not from the reply.
    SlotUtility::CurrentSlotGameID = c.machine;
    auto r = SlotUtility::ConvertToResultData(Reply(c.times, {}, {}));
    EXPECT_EQ(r->FGTimes, c.fg) << c.machine;
    EXPECT_EQ(r->AGTimes, c.ag) << c.machine;
    EXPECT_EQ(r->HGTimes, c.hg) << c.machine;
    EXPECT_EQ(r->RetriggerTimes, c.retrigger) << c.machine;
  }
}

TEST_F(BetResultTest, SpinReplyFieldsAndTheBackButton) {
  slotgameproto::SCPlayerBetRes reply = Reply({0, 3}, {}, {});
  reply.set_roundid("R7");
  reply.set_balance("1234.5");
  reply.set_winmoney("12.50");
  reply.set_gamemul(2);
  reply.set_processflag(9);
  reply.add_panel(1);
  reply.add_panel(2);
  reply.add_aggregatefields()->add_symbol(4);
  reply.add_extrafields()->add_symbol(6);
  auto r = SlotUtility::ConvertToResultData(reply);
  EXPECT_EQ(r->roundID, "R7");
  EXPECT_DOUBLE_EQ(r->blance, 1234.5);
  // The win keeps its trailing zero, which a double could not do; the balance above is compared as
  // a double.
  EXPECT_EQ(r->WinMoney.ToString(), "12.50");
  EXPECT_DOUBLE_EQ(r->MultiWild, 2);
  EXPECT_EQ(r->ProcessFlag, 9u);
  EXPECT_EQ(r->Panel, (std::vector<int32_t>{1, 2}));
  // Each record becomes one inner list of its symbols, so one record with the symbol 4 gives
  // {{4}}.
  EXPECT_EQ(r->aggregateFields, (std::vector<std::vector<int32_t>>{{4}}));
  EXPECT_EQ(r->ExtraFields, (std::vector<std::vector<int32_t>>{{6}}));
  // A spin reply leaves the bet at 0; the resume data further down does fill it.
  EXPECT_DOUBLE_EQ(r->BetMoney, 0);
  // A pending feature hides the back button; a plain spin shows it.
  SlotUtility::ConvertToResultData(Reply({}, {}, {}));
  // Two conversions leave two entries: false from the reply with 3 pending, true from the empty
  // one.
  EXPECT_EQ(backButton, (std::vector<bool>{false, true}));
}

TEST_F(BetResultTest, EmptyTextsGiveZeroWithOneWarning) {
  engine::log::Capture log;
  auto r = SlotUtility::ConvertToResultData(Reply({}, {}, {}));
  EXPECT_DOUBLE_EQ(r->blance, 0);
  EXPECT_TRUE(r->WinMoney.IsZero());
  // The count covers this text alone. The empty balance is logged in other words, which the last
  // test counts.
  EXPECT_EQ(log.Count(">>>> responseData.WinMoney is string.Empty"), 1);
}

TEST_F(BetResultTest, ResumeDataSetsTheReconnectFlagBothWays) {
  slotgameproto::GameSceneData scene;
  scene.set_bet(20);
  scene.add_gametimes(0);
  scene.add_gametimes(2);
  scene.set_balance("999");
  scene.set_processflag(4);
  auto r = SlotUtility::ConvertToResultData(scene);
  EXPECT_TRUE(SlotUtility::isDisconnect);
  EXPECT_DOUBLE_EQ(r->BetMoney, 20);
  EXPECT_EQ(r->FGTimes, 2);
  EXPECT_EQ(r->ProcessFlag, 0u) << "resume data sets no feature bits";
  EXPECT_DOUBLE_EQ(r->blance, 0) << "nor a balance";
  EXPECT_TRUE(backButton.empty()) << "nor touches the back button";
  // The flag is static and still true from the first scene, so the empty scene has to clear it
  // actively.
  SlotUtility::ConvertToResultData(slotgameproto::GameSceneData{});
  EXPECT_FALSE(SlotUtility::isDisconnect);
}

TEST(SlotBasics, TheConnectionLayerConvertsThroughTheSlotEngine) {
  SlotResultsLink link;
  // The calls go through the interface, as the connection layer makes them, and not through the
  // concrete type.
  net::SlotResults& slot = link;
  slotgameproto::SCPlayerBetRes reply;
  reply.set_roundid("R1");
  std::shared_ptr<BetResultData> result = slot.ConvertBetResult(reply);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->roundID, "R1");
  ASSERT_NE(slot.ConvertSceneData(slotgameproto::GameSceneData{}), nullptr);
  EXPECT_EQ(slot.SlotProcessManagerName(), "") << "no slot scene carries a result manager yet";
}

TEST_F(BetResultTest, ABalanceTheClientCannotShowExactlyIsRefusedAndNothingElseIsLost) {
  struct Case {
    const char* text;
    double kept;  // 0: refused, the shown balance keeps its last value
  };
  const Case cases[] = {
      {"1250.5", 1250.5}, {"9007199254740992", 9007199254740992.0},
      {"nan", 0},         {"NaN", 0},
      {"inf", 0},         {"-5", 0},
      {"1e400", 0},       {"9223372036854775808", 0},  // 2^63: a double would show another number
      {"12 coins", 0},    {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new capture for each case keeps one case's messages out of the next case's count.
    engine::log::Capture log;
    slotgameproto::SCPlayerBetRes reply = Reply({}, {}, {});
    reply.set_balance(c.text);
    reply.add_panel(3);
    auto result = SlotUtility::ConvertToResultData(reply);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->blance, c.kept);
    // A refused balance also reads as 0, so this flag is what tells a reader of the result not to
    // show it.
    EXPECT_EQ(result->balanceKept, c.kept == 0) << "a refused balance leaves the shown one as it is";
    EXPECT_EQ(result->Panel, std::vector<int32_t>{3}) << "the rest of the reply is still read";
    EXPECT_EQ(log.Count("is refused"), c.kept == 0 ? 1 : 0);
  }
}

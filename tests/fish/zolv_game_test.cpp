// The fish game's shared definitions: enumeration values, fish predicates, coin counts, amount
// texts, symbol rules, robot names, the device kind and the shuffles.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/system_info.h"
#include "fish/config/zolv_game.h"
#include "fish/effects/extra_bonus_msg.h"

namespace {

// Checks ZolvGame's static helpers against literal tables of inputs and results, with no app,
// scene or fixture behind them. V turns an enumerator into its number so that it can be compared
// with a literal. The fixed rules are compared value by value, with the input attached to the
// failure text. The random helpers are called repeatedly and judged by properties that hold for
// any draw, such as length, character ranges and membership.
template <class E>
int V(E e) {
  return static_cast<int>(e);
}

// The numbers are the contract here. Inserting or reordering an enumerator shifts the values after
// it and fails this test, while code that uses only the names would still compile.
TEST(ZolvGame, EnumerationValues) {
  using G = ZolvGame;
  EXPECT_EQ((std::vector<int>{V(G::FreeGameType::None), V(G::FreeGameType::Bomb), V(G::FreeGameType::Autocannons),
                              V(G::FreeGameType::Mine), V(G::FreeGameType::Drill)}),
            (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(V(G::BonusGameType::Thunder_OneShoot), 1);
  EXPECT_EQ(V(G::BonusGameType::GoldenCompass), 4);
  EXPECT_EQ(V(G::SkillType::Mine), 2) << "skills order mine and auto cannons unlike free games";
  EXPECT_EQ(V(G::SkillType::Autocannons), 3);
  EXPECT_EQ(V(G::SkillType::OneShoot), 9);
  EXPECT_EQ(V(G::TurnType::Spin), 2);
  EXPECT_EQ(V(G::LobbyKind::mainlobby), 1);
  EXPECT_EQ(V(G::TransferGoldType::TransferWait), 6);
  EXPECT_EQ(V(G::OsType::IOS), 3);
}

// The four predicates overlap without following from one another: 20004 is a free-spin fish but
// belongs to neither game, and 20006 is a bonus-game fish without free spins. 20000 and 20007 lie
// just outside the special ids.
TEST(ZolvGame, FishPredicates) {
  // id: special, free-spin, free-game, bonus-game
  const std::map<int, std::array<bool, 4>> table = {
      {20000, {false, false, false, false}}, {20001, {true, true, true, false}},    {20002, {true, true, true, false}},
      {20003, {true, true, false, true}},    {20004, {true, true, false, false}},   {20005, {true, true, false, true}},
      {20006, {true, false, false, true}},   {20007, {false, false, false, false}}, {1, {false, false, false, false}},
  };
  for (const auto& [id, want] : table) {
    EXPECT_EQ(ZolvGame::IsSpecialFish(id), want[0]) << id;
    EXPECT_EQ(ZolvGame::IsFreeSpinFish(id), want[1]) << id;
    EXPECT_EQ(ZolvGame::IsFreeGameFish(id), want[2]) << id;
    EXPECT_EQ(ZolvGame::IsBonusGameFish(id), want[3]) << id;
  }
  // IsFreeGame takes a small number, not a fish id. 1 and 4 pass while 2 and 3 between them fail,
  // so a range check could not replace it.
  EXPECT_TRUE(ZolvGame::IsFreeGame(1));
  EXPECT_TRUE(ZolvGame::IsFreeGame(4));
  EXPECT_FALSE(ZolvGame::IsFreeGame(2));
  EXPECT_FALSE(ZolvGame::IsFreeGame(3));
}

TEST(ZolvGame, CoinCounts) {
  // The count follows the odds from 0 to 10 and is held at both ends: 11 and 250 give 10, and -5
  // gives 0.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {3, 3}, {10, 10}, {11, 10}, {250, 10}, {-5, 0}};
  for (auto [odds, coins] : cases) EXPECT_EQ(ZolvGame::GetCoinCount(odds), coins) << odds;
}

TEST(ZolvGame, ShortAmountTexts) {
  // Rounding to two decimals comes before the choice of suffix, so 999.999 becomes 1000 and prints
  // as 1K. 0.125 goes to 0.12, which half-up rounding would miss. Scaled amounts keep their
  // further digits, as in 1.23456K, and -0.001 loses its sign along with its value.
  const std::pair<double, const char*> cases[] = {
      {0.1, "0.1"},       {5, "5"},        {0.125, "0.12"}, {0.135, "0.14"},
      {999.99, "999.99"}, {999.999, "1K"}, {1500, "1.5K"},  {1234.56, "1.23456K"},
      {2000000, "2M"},    {0, "0"},        {-0.001, "0"},   {123456789, "123.456789M"}};
  for (auto [value, text] : cases) EXPECT_EQ(ZolvGame::ValueToStr(value), text) << value;
}

TEST(ZolvGame, SymbolRules) {
  EXPECT_EQ(ZolvGame::CheckVendorShow(10617, "$"), "$");
  EXPECT_EQ(ZolvGame::CheckVendorShow(10618, "$"), "");
  EXPECT_EQ(ZolvGame::CheckVendorShow(10620, "$"), "");
  EXPECT_EQ(ZolvGame::CheckCashinoIdShow("", "$"), "$");
  // The two ids differ only in their last digit, so a match on the prefix would fail one of them.
  EXPECT_EQ(ZolvGame::CheckCashinoIdShow("TEST-3456", "$"), "");
  EXPECT_EQ(ZolvGame::CheckCashinoIdShow("TEST-3457", "$"), "$");
}

TEST(ZolvGame, RobotNamesAreMasked) {
  for (int i = 0; i < 200; ++i) {
    const std::string name = ZolvGame::FindRobotName();
    // Fifteen bytes in all. This is an ASSERT because the indexing and the substr at 12 below need
    // a name of that length.
    ASSERT_EQ(name.size(), 3u + 9u + 3u) << name;  // "❋" is three bytes of UTF-8
    EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << name;
    EXPECT_TRUE(name[1] >= 'A' && name[1] <= 'Z') << name;
    EXPECT_EQ(name[2], '0') << name;
    EXPECT_EQ(name.substr(3, 9), "❋❋❋");
    for (char c : name.substr(12)) EXPECT_TRUE(c >= '0' && c <= '9') << name;
  }
}

TEST(ZolvGame, ClientClockIsWholeSeconds) {
  // The floor comparison refuses fractions, and the lower bound refuses a clock that counts from
  // program start instead of the Unix epoch.
  const double t = ZolvGame::GetTemp();
  EXPECT_EQ(t, std::floor(t));
  EXPECT_GT(t, 1.7e9);
}

TEST(ZolvGame, Shuffles) {
  std::vector<int32_t> a{1, 2, 3, 4, 5, 6};
  ZolvGame::GetRandomArray(a);
  // Sorting a copy removes the order, so a lost or doubled element shows up while any arrangement
  // passes, the unchanged one included.
  std::vector<int32_t> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int32_t>{1, 2, 3, 4, 5, 6})) << "a permutation";
  std::vector<int32_t> none;
  EXPECT_TRUE(ZolvGame::GetRandomArray(none).empty());

  EXPECT_EQ(ZolvGame::GetRandomList(std::vector<std::string>{"x"}), (std::vector<std::string>{"x"}));
  // Uniform: the first element does not always end last (200 rounds all ending in 1 would be
  // one chance in 3^200).
  bool firstElsewhere = false;
  for (int i = 0; i < 200; ++i) {
    auto out = ZolvGame::GetRandomList(std::vector<int>{1, 2, 3});
    // The last element has to be read before the sort below. Afterwards it is 3 in every round,
    // and the flag would be set even without a shuffle.
    firstElsewhere = firstElsewhere || out.back() != 1;
    std::sort(out.begin(), out.end());
    ASSERT_EQ(out, (std::vector<int>{1, 2, 3}));
  }
  EXPECT_TRUE(firstElsewhere);
}

TEST(ZolvGame, BonusRecordStartsEmpty) {
  const ExtraBonusMsg m;
  EXPECT_EQ(m.FreeGameType + m.BonusType + m.ConnonIndex + m.SeatId + m.GameCount + m.GoalOdds, 0);
  EXPECT_EQ(m.Odds + m.Reward + m.Fish_Reward + m.Total_Rewrad, 0.0);
  EXPECT_FALSE(m.Fish_name || m.SeatName || m.FreeGameFishId || m.Fly_To_Pos || m.BonusWin || m.BonusOdds);
  EXPECT_FALSE(m.Is_Local);
  const Pos p;
  EXPECT_EQ(p.X + p.Y, 0.0);
}

}  // namespace

// The designer-list free games played on their machines through the result chain: the spins, the
// retrigger rules and the feature's total reaching the session once.
#include <gtest/gtest.h>

#include "engine/random.h"
#include "engine/ui/text.h"
#include "slot/themes/sherlock/sherlock_free_game.h"
#include "themes_kit.h"

namespace {

constexpr int32_t kSherlock = 210;
constexpr uint32_t kFreeSpinWin = 3;  // a line win that starts the free game

class ThemesFreeGames : public themekit::ThemeMachine {
 protected:
  template <class Layout>
  static Layout* Live(const char* name) {
    engine::GameObject* object = engine::Find(name);
    return object ? object->GetComponent<Layout>() : nullptr;
  }
  static engine::Decimal Sum(const std::vector<std::string>& texts) {
    engine::Decimal sum;
    for (const std::string& t : texts) sum += engine::Decimal::Parse(t).value_or(engine::Decimal());
    return sum;
  }
};

TEST_F(ThemesFreeGames, SherlockPlaysItsSpinsAndHandsTheTotalOverOnce) {
  engine::Random::InitState(7);
  EnterMachine(kSherlock);
  Play(DemoResult(kFreeSpinWin));
  ASSERT_TRUE(RunUntil([] { return Live<SherlockFreeGameProcessLayout>("SherlockFreeGame") != nullptr; }, 5));
  auto* layout = Live<SherlockFreeGameProcessLayout>("SherlockFreeGame");
  RunFor(0.1);
  EXPECT_EQ(session->FreeGameCount, 8) << "the template's count, once";
  EXPECT_EQ(GameModeStack::GetGameState(), CurrentSlotGameType::InFG);
  const int autoSpins = bus->Count("AutoFreeSpin");
  ASSERT_TRUE(StepUntil("FreeGameFinish", 120));
  (void)layout;
  const int spins = bus->Count("AutoFreeSpin") - autoSpins - 1;  // the last one settles
  const int extra = spins - 8;
  EXPECT_GE(extra, 0) << "icon 12 adds spins, never takes them";
  EXPECT_EQ(static_cast<int>(bus->Texts("UpdateTotalWin").size()), spins);
  EXPECT_TRUE(bus->Texts("UpdateTotalWinForFG").empty()) << "no running total is reported per spin";
  EXPECT_EQ(session->TotalWinForFG, Sum(bus->Texts("UpdateTotalWin")))
      << "the feature's total reaches the free-game total once";
  EXPECT_TRUE(log.Contains("TotalWin" + Sum(bus->Texts("UpdateTotalWin")).ToString()));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
  EXPECT_EQ(Live<SherlockFreeGameProcessLayout>("SherlockFreeGame"), nullptr);
}

TEST_F(ThemesFreeGames, ASherlockRetriggerAddsTheTemplatesCountOnceAndContinuesAtOnce) {
  EnterMachine(kSherlock);
  Play(DemoResult(kFreeSpinWin));
  ASSERT_TRUE(RunUntil([] { return Live<SherlockFreeGameProcessLayout>("SherlockFreeGame") != nullptr; }, 5));
  ASSERT_TRUE(RunUntil([this] { return session->FreeGameCount <= 3; }, 60));
  const int left = session->FreeGameCount;
  bool continued = false;
  SlotResultProcessHandlerBase* freeGame = SlotProcessManager::Instance()->GetProcess(2);
  ASSERT_NE(freeGame, nullptr);
  freeGame->CheckResult(kFreeSpinWin);
  freeGame->ExecuteProcess(DemoResult(kFreeSpinWin), [&] { continued = true; });
  EXPECT_EQ(session->FreeGameCount, left + 8) << "8 more, not 16";
  EXPECT_TRUE(continued);
  ASSERT_TRUE(StepUntil("FreeGameFinish", 120));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

}  // namespace

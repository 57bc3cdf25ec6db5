// The rail bonus board through the Mine machine's scene and result chain against the local
// server's scripted replies: the countdown and its words, one request per pick, the chosen rail's
// diamonds met by the cart's collider and collected at award / 50 x bet, the end piece on the
// last pick, and the settlement.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "slot/themes/mine/feature_steps.h"
#include "slot/themes/mine/mine_bonus_game.h"
#include "themes_kit.h"

namespace {

constexpr uint32_t kBonus = static_cast<uint32_t>(ResultProcessType::BonusGameWin);

/// A reply whose first feature count is `bgTimes` and whose cells carry `awards`.
slotgameproto::SCPlayerBetRes Pick(uint32_t flag, int32_t bgTimes, std::vector<int32_t> awards,
                                   std::vector<double> prepare = {}) {
  slotgameproto::SCPlayerBetRes reply;
  reply.set_processflag(flag);
  reply.set_winmoney("0");
  reply.set_balance("900");
  for (size_t i = 0; i < 15; ++i) reply.add_panel(i == 2 ? 2 : 1);
  reply.add_gametimes(bgTimes);
  for (int32_t a : awards) reply.add_logos(a);
  for (double p : prepare) reply.add_preparefields(p);
  return reply;
}

class ThemesRailBoard : public themekit::ThemeMachine {
 protected:
  static MineBonusGameProcessLayout* Board() {
    engine::GameObject* object = engine::Find("MineBonusGame");
    return object ? object->GetComponent<MineBonusGameProcessLayout>() : nullptr;
  }
  static void Press(const char* name) { engine::Find(name)->GetComponent<engine::ui::Button>()->Press(); }
  static engine::Decimal Value(int32_t award) { return mine::CellValue(award, mine::CurrentBet()); }
};

// The arc of a flying amount: the turn follows the share of the angle and the length goes from one
// end's to the other's; opposite or zero vectors go straight.
TEST(ThemesRailBoardData, TheArcTurnsByTheShareOfTheAngle) {
  struct Case {
    engine::Vec3 from, to;
    float t;
    engine::Vec3 expected;
  };
  const float h = std::sqrt(0.5f);
  for (const Case& c : {Case{{1, 0, 0}, {0, 1, 0}, 0.5f, {h, h, 0}},          // half a right angle
                        Case{{2, 0, 0}, {0, 4, 0}, 0.5f, {3 * h, 3 * h, 0}},  // the length halfway too
                        Case{{1, 0, 0}, {0, 1, 0}, 1.5f, {0, 1, 0}},          // past the end: the end
                        Case{{1, 0, 0}, {-1, 0, 0}, 0.25f, {0.5f, 0, 0}},     // opposite: straight
                        Case{{0, 0, 0}, {0, 2, 0}, 0.5f, {0, 1, 0}}}) {
    const engine::Vec3 got = mine::Slerp(c.from, c.to, c.t);
    EXPECT_NEAR(got.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(got.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(got.z, c.expected.z, 1e-5f);
  }
}

TEST(ThemesRailBoardData, TheDefaultBoardAndAPickReplacingOneRail) {
  const MineBounsGameData board = MineBonusGameProcessLayout::GetMineBounsGameData();
  ASSERT_EQ(board.BonusWin.size(), 3u);
  EXPECT_EQ(board.BonusWin[0].size(), 8u);
  EXPECT_EQ(board.BonusWin[1].size(), 11u);
  EXPECT_EQ(board.BonusType[2].front(), 2);
  BetResultData reply;
  reply.award = {5, 0, 7};
  reply.Panel = {1, 1, 2};
  const MineBounsGameData picked = MineBonusGameProcessLayout::GetMineBounsGameData(reply, 2);
  EXPECT_EQ(picked.BonusWin[1], (std::vector<engine::Decimal>{5, 0, 7}));
  EXPECT_EQ(picked.BonusType[1], (std::vector<int32_t>{1, 1, 2}));
  EXPECT_EQ(picked.BonusWin[0], board.BonusWin[0]) << "the other rails keep the default board";
}

TEST_F(ThemesRailBoard, TwoRidesCollectTheChosenRailsDiamondsAndTheEndPieceSettles) {
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  replies.push_back(Pick(kBonus, 0, {}, {5}));                              // the spin that starts the bonus
  replies.push_back(Pick(0, 1, {30, 25, 0, 60, 20, 0, 0, 0, 0, 0, 0, 0}));  // first pick: one more to come
  replies.push_back(Pick(0, 0, {20, 0, 60, 15, 25, 0, 0, 0, 0, 0, 0, 0}));  // last pick: the end piece
  EnterOnline(113, std::move(replies),
              {"BonusGameFinish", "UpdateTotalWinForBG", "UpdateTotalWinUI", "StartBounsGame", "slot009_007",
               "slot009_009", "CloseTopPlayerUI", "OpenTopPlayerUI"});
  Spin();
  ASSERT_TRUE(RunUntil([] { return Board() != nullptr; }, 10));
  MineBonusGameProcessLayout* board = Board();
  EXPECT_EQ(board->totalMoney, engine::Decimal(5));
  ASSERT_TRUE(StepUntil("StartBounsGame", 10)) << "the template starts the bonus";
  EXPECT_EQ(bus->Count("CloseTopPlayerUI"), 1);
  ASSERT_TRUE(RunUntil([board] { return board->text_Timer->VisibleText() == "15"; }, 5));
  EXPECT_EQ(board->text_EngTimer->VisibleText(), "FIFTEEN");
  ASSERT_TRUE(RunUntil([board] { return board->text_Timer->VisibleText() == "12"; }, 5));
  EXPECT_EQ(board->text_EngTimer->VisibleText(), "TWELVE");

  // A pick sends one step; a second tap and the countdown wait for its reply.
  Press("PickRail1");
  Press("PickRail1");
  Press("PickRail3");
  EXPECT_TRUE(board->pending);
  ASSERT_TRUE(RunUntil([board] { return board->startRun; }, 5));
  EXPECT_EQ(Bets().size(), 2u) << "one request for the pick";
  EXPECT_FALSE(board->text_Timer->gameObject().ActiveSelf()) << "the countdown hides with the reply";
  EXPECT_TRUE(board->Rail1[0]->ActiveSelf()) << "more picks to come: the running piece";
  EXPECT_FALSE(board->Rail1[1]->ActiveSelf());
  SlotMineBonusPlayer* cart = engine::Find("MineCart")->GetComponent<SlotMineBonusPlayer>();
  ASSERT_TRUE(RunUntil([board] { return !board->startRun; }, 15)) << "the ride ends after one board length";
  EXPECT_EQ(cart->collected, 4) << "one diamond per positive award of the chosen rail";
  EXPECT_FLOAT_EQ(engine::Find("MineCart")->transform().localPosition.y, 130) << "the cart rides rail 1's lane";
  const engine::Decimal first = Value(30) + Value(25) + Value(60) + Value(20);
  EXPECT_EQ(board->totalMoney, engine::Decimal(5) + first);

  // The countdown picks the last rail by itself when it reaches 0.
  ASSERT_TRUE(RunUntil([board] { return board->text_Timer->VisibleText() == "0"; }, 20));
  EXPECT_EQ(board->text_EngTimer->VisibleText(), "");
  ASSERT_TRUE(RunUntil([board] { return board->startRun; }, 5));
  EXPECT_EQ(Bets().size(), 3u);
  const int32_t rail = board->selectedRail;
  ASSERT_GE(rail, 1);
  const auto& pieces = rail == 1 ? board->Rail1 : rail == 2 ? board->Rail2 : board->Rail3;
  EXPECT_TRUE(pieces[1]->ActiveSelf()) << "no picks left: the end piece";
  ASSERT_TRUE(StepUntil("slot009_009", 15)) << "the cart meets the end marker";
  EXPECT_EQ(cart->collected, 8);
  const engine::Decimal total = engine::Decimal(5) + first + Value(20) + Value(60) + Value(15) + Value(25);
  EXPECT_EQ(bus->Texts("UpdateTotalWinForBG"), std::vector<std::string>{total.ToString()});
  EXPECT_EQ(bus->Texts("UpdateTotalWinUI").back(), (total - engine::Decimal(5)).ToString())
      << "a feature result: the shown total grows by the diamonds alone";
  EXPECT_EQ(bus->Count("OpenTopPlayerUI"), 1);
  ASSERT_TRUE(StepUntil("BonusGameFinish", 10));
  for (const char* animated : {"MineCart", "PickRail1", "PickRail2", "PickRail3"})
    EXPECT_FALSE(log.Contains(std::string("[Animator] '") + animated + "'")) << animated << " plays what it is told";
  ASSERT_TRUE(RunUntil([] { return Board() == nullptr; }, 10));
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

// A diamond's picture on machine 113 follows its award's tenth, kept within the pictures there are.
TEST_F(ThemesRailBoard, ADiamondsPictureIsClampedToItsPictures) {
  EnterMachine(113, {});
  struct Case {
    int32_t award, type, picture;
  };
  for (const Case& c : {Case{30, 1, 3}, Case{0, 1, 0}, Case{60, 1, 5}, Case{900, 1, 5}, Case{40, 2, 0}}) {
    SCOPED_TRACE(c.award);
    engine::GameObject* gem = engine::Instantiate(engine::TemplateRef("Prefabs/Slot/Themes/Mine/BonusDiamond"));
    ASSERT_NE(gem, nullptr);
    SlotMineBounsDiamond* diamond = gem->GetComponent<SlotMineBounsDiamond>();
    ASSERT_EQ(diamond->sprites.size(), 6u);
    diamond->init(engine::Decimal(c.award), c.type);
    EXPECT_EQ(diamond->spriteIndex, c.picture);
    EXPECT_EQ(diamond->Money, Value(c.award));
    engine::Destroy(gem);
  }
}

// The TigerLion board: its start and end effects, and its end shows the player strip again.
TEST_F(ThemesRailBoard, TheTigerLionBoardEndsWithThePlayerStripShown) {
  std::vector<slotgameproto::SCPlayerBetRes> replies;
  replies.push_back(Pick(kBonus, 0, {}));
  replies.push_back(Pick(0, 0, {30, 0, 25}));
  EnterOnline(213, std::move(replies),
              {"BonusGameFinish", "UpdateTotalWinForBG", "TransitionsEffect", "StartBounsGame", "CloseTopPlayerUI",
               "OpenTopPlayerUI"});
  Spin();
  ASSERT_TRUE(RunUntil([] { return engine::Find("TigerLionBonusGame") != nullptr; }, 10));
  ASSERT_TRUE(StepUntil("StartBounsGame", 10));
  EXPECT_EQ(bus->Count("TransitionsEffect"), 2) << "in at 2.7 s, out as the picks start";
  EXPECT_EQ(bus->Count("CloseTopPlayerUI"), 1);
  RunFor(2.5);
  Press("PickRail2");
  ASSERT_TRUE(StepUntil("BonusGameFinish", 30));
  EXPECT_EQ(bus->Texts("UpdateTotalWinForBG"), std::vector<std::string>{(Value(30) + Value(25)).ToString()});
  EXPECT_EQ(bus->Count("TransitionsEffect"), 3);
  EXPECT_EQ(bus->Count("OpenTopPlayerUI"), 1) << "the strip hidden at the start is shown again";
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

// While a pick waits for its reply the countdown runs on below 0, and neither the buttons nor the
// countdown's 0 send another, however long the reply takes.
TEST_F(ThemesRailBoard, APendingPickHoldsTheButtonsAndTheCountdown) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  script.bets.push_back(std::make_shared<slotgameproto::SCPlayerBetRes>(Pick(kBonus, 0, {})));
  script.silentBets = {1};  // the pick goes unanswered
  GoOnline(std::move(script));
  BootToLobby();
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  ASSERT_NE(helpers, nullptr);
  std::string url;
  helpers->BrandHelper->Send_GetGameUrlRequest(
      113, net::BrandSocketHelper::SlotUrlCallback::From([&](const std::string& u) { url = u; }));
  ASSERT_TRUE(RunUntil([&] { return !url.empty(); }, 5));
  net::ClientSocket::Instance->ConectToGameSocket(url);
  ASSERT_TRUE(RunUntil([helpers] { return helpers->MainGameHelper->IsSitDown(); }, 5));
  EnterBooted(113, {"StartBounsGame"});
  helpers->MainGameHelper->SendGameInitOver(false);
  Spin();
  ASSERT_TRUE(RunUntil([] { return Board() != nullptr; }, 10));
  MineBonusGameProcessLayout* board = Board();
  ASSERT_TRUE(StepUntil("StartBounsGame", 10));
  ASSERT_TRUE(RunUntil([board] { return board->text_Timer->VisibleText() == "3"; }, 20));
  Press("PickRail2");
  RunFor(10);
  EXPECT_LE(std::stoi(board->text_Timer->VisibleText()), -6) << "the countdown runs on below 0 with the pick";
  EXPECT_EQ(board->text_EngTimer->VisibleText(), "");
  Press("PickRail1");
  EXPECT_EQ(Bets().size(), 2u) << "the spin and the one pick";
  EXPECT_FALSE(board->buttonSelectRail1->interactable());
  RunFor(60);
  EXPECT_TRUE(board->pending) << "the pick waits for its answer however long it takes";
  EXPECT_FALSE(board->buttonSelectRail1->interactable());
  EXPECT_EQ(Bets().size(), 2u) << "the countdown's 0 sent nothing more";
  EXPECT_FALSE(board->startRun);
}

// Offline the machine's demo panel starts the board; the countdown picks and the template's
// steps fill the rails until the end piece.
TEST_F(ThemesRailBoard, OfflineTheCountdownPicksAndTheDesignerStepsEndTheBonus) {
  EnterMachine(113, {"BonusGameFinish", "UpdateTotalWinForBG"});
  Play(DemoResult(kBonus));
  ASSERT_TRUE(RunUntil([] { return Board() != nullptr; }, 10));
  ASSERT_TRUE(StepUntil("BonusGameFinish", 120));
  const engine::Decimal total =
      Value(30) + Value(25) + Value(60) + Value(20) + Value(20) + Value(60) + Value(15) + Value(25);
  EXPECT_EQ(bus->Texts("UpdateTotalWinForBG"), std::vector<std::string>{total.ToString()});
  ASSERT_TRUE(RunUntil([this] { return Settled(); }, 60));
}

}  // namespace

// The fish table controller in the whole client (shipped "Fish_Table" scene, real registration):
// the seat layout around the local player, robots offline with their timings, fire requests to
// the local simulation offline and to "3Bet" online, the answer handlers, the bullet edge turn,
// amount texts, the guarded inputs, and the 60 s focus disconnect with its recovery.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/prefs.h"
#include "engine/ui/text.h"
#include "fish/config/zolv_game.h"
#include "fish/table/game_logic.h"
#include "framework/native/adjust_event.h"
#include "framework/ui/input_relays.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

// Drives the fish table through the running client: a test sits the local player down, acts on the
// table by touches, trigger broadcasts or direct changes to seats and robot records, then advances
// time before checking the result. Local shots surface in two places, so the checks differ by
// mode: offline they land in the fake layer's `bets`, online in the list of records the fish
// server received. Going online has to come before sitting down, because the fixture decides by
// the server's existence whether to wait for the socket. Hall data, credit and robot times are
// overwritten in place to reach edge cases without long waits.
struct Layout {
  int own;
  // Expected seat numbers in anchor order. The local seat comes first, so own seat 3 gives 3, 4,
  // 1, 2: the pairs swap, but the order within a pair stays.
  int ids[4];
};

TEST_F(TableTest, TheSeatLayoutTurnsTheTableAboutForSeatsThreeAndFour) {
  for (const Layout& c : {Layout{1, {1, 2, 3, 4}}, Layout{3, {3, 4, 1, 2}}}) {
    SCOPED_TRACE(c.own);
    // The first pass finds no table and goes through the full boot. The second already has one, so
    // it leaves to the room lobby and picks the hall again by hand.
    if (GameLogic::GetInstance() == nullptr) SitAtTable(2, c.own);
    else {
      Table().ExitGame();
      ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10));
      RunFor(0.5);
      // The seat must be stored before the room is picked: offline the table is laid out around
      // this value.
      PlayerData::Instance()->SeatId = c.own;
      TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, "2");
      // An existing table is not enough to go on with; the checks below index four seats, so the
      // wait covers those too.
      ASSERT_TRUE(
          RunUntil([] { return GameLogic::GetInstance() && GameLogic::GetInstance()->SeatsCom.size() == 4; }, 10));
      RunFor(0.1);
    }
    GameLogic& g = Table();
    ASSERT_EQ(g.SeatsCom.size(), 4u);
    // Flips belong to the anchor, not to the seat number, so the same values hold for both passes.
    // Seat 3 is flipped both ways at anchor 2 in the first pass and not at all at anchor 0 in the
    // second.
    const bool h[4] = {false, true, true, false}, v[4] = {false, false, true, true};
    for (int i = 0; i < 4; ++i) {
      PlayerSeat* s = g.SeatsCom[static_cast<std::size_t>(i)].Get();
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->SeatID, c.ids[i]) << "anchor " << i;
      EXPECT_EQ(s->IsHFlip, h[i]);
      EXPECT_EQ(s->IsVFlip, v[i]);
      EXPECT_EQ(GameLogic::getSeat(c.ids[i]), s);
      EXPECT_EQ(s->gameObject().transform().Parent(), &g.Seats[static_cast<std::size_t>(i)]->transform());
    }
    EXPECT_EQ(g.SeatsCom[0].Get(), &Local()) << "the local player sits at anchor 0, unflipped";
    EXPECT_EQ(GameLogic::getSeat(5), nullptr);
  }
  // Checks the line logged for the second pass, where the local player has seat 3.
  EXPECT_TRUE(
      log.Contains("[FishTable] seats of hall 2: anchor 0 seat 3 (local), anchor 1 seat 4, anchor 2 seat 1, "
                   "anchor 3 seat 2; robots on"));
}

TEST_F(TableTest, OfflineTwoRobotsSitOnceTheClockPassesTheirLoginTimeAndTheThirdSeatStaysFree) {
  SitAtTable(2);
  GameLogic& g = Table();
  std::vector<int> scheduled;
  for (int id = 2; id <= 4; ++id) {
    const RobotMan& r = g.robotarray[static_cast<std::size_t>(id)];
    // Records are indexed by seat number, and a login time of 0 means that no robot is due at that
    // seat.
    if (r.LoginTime == 0) continue;
    scheduled.push_back(id);
    EXPECT_GE(r.LoginTime - g.Timestamp, 3);
    EXPECT_LE(r.LoginTime - g.Timestamp, 5);
    // Both times are points on the table's clock, so the length of a robot's stay is their
    // difference: 295 to 599 seconds.
    EXPECT_GE(r.PlayTime - r.LoginTime, 295);
    EXPECT_LE(r.PlayTime - r.LoginTime, 599);
  }
  ASSERT_EQ(scheduled.size(), 2u) << "two of the three free seats are scheduled";
  EXPECT_EQ(g.robotarray[1].LoginTime, 0) << "never the local seat";
  // The shortest login delay is 3 seconds, so nobody may sit yet. The 3.1 seconds added below go
  // past the longest delay of 5.
  RunFor(3);
  for (int id : scheduled) EXPECT_FALSE(GameLogic::getSeat(id)->IsBot) << "not before the login time";
  RunFor(3.1);
  int robots = 0;
  for (int id = 2; id <= 4; ++id) {
    PlayerSeat* s = GameLogic::getSeat(id);
    if (!s->IsBot) continue;
    ++robots;
    EXPECT_EQ(s->FireType, SeatShotType::AFKShot);
    EXPECT_GE(s->Credit(), 100 * 50.0) << "hall 2's fifth bet is 50: 100 to 199 times that";
    EXPECT_LT(s->Credit(), 200 * 50.0);
    // Sitting down resets the login time. A seated robot therefore has login time 0 with its play
    // time still set.
    EXPECT_EQ(g.robotarray[static_cast<std::size_t>(id)].LoginTime, 0);
  }
  EXPECT_EQ(robots, 2);

  // A single free seat schedules nobody.
  g.SetLoginRobot(1);
  int pending = 0;
  // The two seated robots already have login time 0, so a non-zero value here could only come from
  // the call just made.
  for (int id = 2; id <= 4; ++id) pending += g.robotarray[static_cast<std::size_t>(id)].LoginTime != 0;
  EXPECT_EQ(pending, 0);
}

TEST_F(TableTest, AHallWithFewerThanFiveBetIdsStillSeatsRobotsAndOneWithNoneSeatsNobody) {
  SitAtTable(2);
  auto& halls = GameSetting::GetInstance()->Themedata->game_model.pavilion_list;
  // Hall 2 is entry 1 of the list. The change comes after the robots were scheduled but before
  // they sit, and still sets their credit: with a last bet of 2 it runs from 100 * 2 = 200 to
  // below 200 * 2 = 400.
  halls[1].bet_id_list = {6, 7};  // values 1 and 2
  RunFor(6.5);
  int robots = 0;
  for (int id = 2; id <= 4; ++id) {
    PlayerSeat* s = GameLogic::getSeat(id);
    if (!s->IsBot) continue;
    ++robots;
    EXPECT_GE(s->Credit(), 200.0) << "the last bet id stands in for the fifth";
    EXPECT_LT(s->Credit(), 400.0);
  }
  EXPECT_EQ(robots, 2);
  for (int id = 2; id <= 4; ++id)
    if (GameLogic::getSeat(id)->IsBot) GameLogic::getSeat(id)->playerLeave();
  // Wipes the times left from the first round, so that a robot seated below could only come from
  // the new request.
  Table().robotarray = {};
  halls[1].bet_id_list.clear();
  Table().SetLoginRobot(2);
  // Runs past the longest login delay, so an empty seat means the robot was turned away, not that
  // it is still due.
  RunFor(6.5);
  for (int id = 2; id <= 4; ++id) EXPECT_FALSE(GameLogic::getSeat(id)->IsBot);
  EXPECT_TRUE(log.Contains("[FishTable] no robot bet in hall 2"));
  // The error-page helper opens nothing and runs no script text.
  TriggerManager::Broadcast("OpenBlankTab", TriggerType::Trigger, "<script>alert(1)</script>");
  EXPECT_TRUE(log.Contains("no hosting page to open the error page in"));
}

TEST_F(TableTest, ARobotWhoseTimeIsUpStaysUntilItIsBackInAutoPlayAndARobotWithoutCreditLeaves) {
  SitAtTable(2);
  GameLogic& g = Table();
  RunFor(6.5);
  std::vector<PlayerSeat*> bots;
  for (int id = 2; id <= 4; ++id)
    if (GameLogic::getSeat(id)->IsBot) bots.push_back(GameLogic::getSeat(id));
  ASSERT_EQ(bots.size(), 2u);
  PlayerSeat* a = bots[0];
  // Puts the end of play one second behind the clock instead of waiting out at least 295 seconds.
  // The mode must change before time runs on, or the robot would leave at once.
  g.robotarray[static_cast<std::size_t>(a->SeatID)].PlayTime = g.Timestamp - 1;
  a->FireType = SeatShotType::AutoShot_Autocannons;
  RunFor(0.5);
  EXPECT_TRUE(a->IsBot) << "in another mode it stays";
  a->FireType = SeatShotType::AFKShot;
  RunFor(0.1);
  EXPECT_FALSE(a->IsBot) << "back in auto-play it leaves";
  // The other robot is seated and has login time 0, so the one pending entry is the replacement,
  // whichever free seat it gets.
  int pending = 0;
  for (int id = 2; id <= 4; ++id) pending += g.robotarray[static_cast<std::size_t>(id)].LoginTime != 0;
  EXPECT_EQ(pending, 1) << "a replacement is scheduled";

  // A robot that cannot pay its bet leaves at its next shot and frees its seat.
  PlayerSeat* b = bots[1];
  testsupport::BusRecorder bus({"Robotleave", "RequestFire"});
  // The fake's fish list was empty until now. Robot `a` has left, so the first bet recorded
  // belongs to `b`.
  fake.fish = {FishView{"F1", 10009, {0, 0, 0}}};  // an elite fish: robots take it
  b->SetCredit(b->BetValue);
  ASSERT_TRUE(RunUntil([&] { return !fake.bets.empty(); }, 3)) << "credit equal to the bet still fires";
  EXPECT_EQ(fake.bets.back().SeatID, b->SeatID);
  // Half the bet is below the price of a shot, while the exact bet above was still enough: the
  // limit is inclusive.
  b->SetCredit(b->BetValue / 2);
  ASSERT_TRUE(RunUntil([&] { return !b->IsBot; }, 3));
  const RobotMan& freed = g.robotarray[static_cast<std::size_t>(b->SeatID)];
  // Login time 0 with a play time set is the mark of a robot still seated, so that is the one
  // combination ruled out.
  EXPECT_FALSE(freed.LoginTime == 0 && freed.PlayTime != 0) << "the seat is free (or scheduled for a replacement)";
  const auto tape = bus.Tape();
  // A tape entry reads name, T for a trigger, then the payload; the leave message carries an empty
  // one.
  EXPECT_NE(std::find(tape.begin(), tape.end(), "Robotleave:T:"), tape.end());
}

TEST_F(TableTest, OfflineFireRequestsGoToTheLocalSimulationAndItsAnswersUpdateTheSeat) {
  SitAtTable(1);
  PlayerSeat& local = Local();
  // Makes the fake answer a bet at once with a "3Bet" broadcast: the seat's credit less 0.1, and
  // bullet ids counted from "L1". The credit text below follows from it: 50,000 - 0.1 shows as
  // 49,999.90.
  fake.answer = true;
  fake.bet = 0.1;
  const double credit = local.Credit();
  local.Touch(true, {0, 200, 0});
  RunFor(0.1);
  ASSERT_EQ(fake.bets.size(), 1u);
  const fish::BetData& b = fake.bets[0];
  EXPECT_EQ(b.SeatID, 1);
  EXPECT_EQ(b.BetIndex, local.BetID) << "the bet id, not the list index";
  EXPECT_EQ(b.BetType, local.CannonIndex + 1);
  EXPECT_EQ(b.ClientTime, static_cast<int32_t>(GameLogic::Now()));
  EXPECT_NEAR(local.Credit(), credit - 0.1, 1e-9);
  EXPECT_EQ(local.BulletMap.count("L1"), 1u);
  EXPECT_EQ(engine::Find("Table/ScaleView/Seat0/PlayerSeat/UI/GoldNum")->GetComponent<engine::ui::Text>()->text(),
            "49,999.90");

  // Guarded inputs: a fire request for a seat the table lacks, a "3Bet" for such a seat, z = 0.
  TriggerManager::Broadcast("RequestFire", TriggerType::Trigger, R"({"SeatID":9,"BetIndex":1})");
  EXPECT_EQ(fake.bets.size(), 1u);
  EXPECT_TRUE(log.Contains("fire request for seat 9, which this table does not have"));
  TriggerManager::Broadcast("3Bet", TriggerType::Trigger, R"({"SeatID":7,"BulletID":"x","Credit":1})");
  EXPECT_TRUE(log.Contains(">>>>> _3Bet() seatID[7] Is null"));
  TriggerManager::Broadcast("3Bet", TriggerType::Trigger, R"({"SeatID":2,"BulletID":"y","Credit":1})");
  // Seat 2 exists but is unoccupied: too little time has passed for a robot to log in.
  EXPECT_TRUE(GameLogic::getSeat(2)->BulletMap.empty()) << "an empty seat takes no shot";
  TriggerManager::Broadcast("NeedExplosion", TriggerType::Trigger, "worldpos", engine::Boxed(engine::Vec3{1, 2, 0}));
  EXPECT_FALSE(Table().ExplosionObj->ActiveSelf());
  // With a non-zero z the explosion shows, and a world x of 2 becomes a local x of 4: the position
  // is converted, not copied.
  TriggerManager::Broadcast("NeedExplosion", TriggerType::Trigger, "worldpos", engine::Boxed(engine::Vec3{2, 4, 10}));
  EXPECT_TRUE(Table().ExplosionObj->ActiveSelf());
  EXPECT_FLOAT_EQ(Table().ExplosionObj->transform().localPosition.x, 4.f);

  // Credit answers: a negative credit becomes 0; a free-bet answer without a bullet id changes nothing.
  TriggerManager::Broadcast("9GetCredit", TriggerType::Trigger, R"({"Credit":-5})");
  EXPECT_EQ(local.Credit(), 0);
  TriggerManager::Broadcast("7FreeBet", TriggerType::Trigger, R"({"SeatID":1,"BulletID":"","Credit":99})");
  // The credit is already 0, so taking over the 99 from the ignored answer would show.
  EXPECT_EQ(local.Credit(), 0);
  TriggerManager::Broadcast("9TimeCheck", TriggerType::Trigger, R"({"ClientTime":10,"ServerTime":13})");
  EXPECT_TRUE(log.Contains("timecheck:3"));
}

TEST_F(TableTest, BulletsTurnAtTheCanvasEdgesAndAmountsFollowTheHall) {
  SitAtTable(1);
  engine::GameObject* b = engine::GameObject::Create("bullet");
  testsupport::BusRecorder bus({"ShakeTrigger"});
  struct Case {
    engine::Vec3 pos;
    float z;  // rotation about z (0 = up)
    bool shake;
    float expect;
    int shakes;
  };
  for (const Case& c : {Case{{0, -400, 0}, 0, true, 0, 1},       // already heading up: no turn, still a shake
                        Case{{700, 0, 0}, -45, false, 45, 0},    // right and up: turned left and up
                        Case{{0, 400, 0}, 180, false, 180, 0},   // heading down above the top: unchanged
                        Case{{0, 400, 0}, 0, false, 180, 0}}) {  // heading up above the top: turned down
    bus.Clear();
    b->transform().localPosition = c.pos;
    b->transform().SetLocalEulerAngles({0, 0, c.z});
    GameLogic::BulletScreenSide(b->transform(), c.shake);
    float z = b->transform().LocalEulerAngles().z;
    // Folds the angle so that equal headings compare as equal: 359.995 becomes -0.005, close to 0,
    // and -180 becomes 180.
    if (z < -1) z += 360;
    if (z > 359) z -= 360;
    EXPECT_NEAR(z, c.expect, 0.01) << c.pos.x << "," << c.pos.y;
    EXPECT_EQ(static_cast<int>(bus.Tape().size()), c.shakes);
  }
  EXPECT_EQ(GameLogic::CoverToPavilionWinValue(1234.56, true), "+1,234.56");
  EXPECT_EQ(GameLogic::CoverToPavilionWinValue(1234.56, false), "1,234.56");
  // Hall 2 shows whole amounts, rounded and not cut off: 1,234.56 becomes 1,235.
  Table().pavilion_id = 2;
  EXPECT_EQ(GameLogic::CoverToPavilionWinValue(1234.56, true), "+1,235");
}

TEST_F(TableTest, OnlineAShotGoesToTheFishServerAsThreeBetAndIsCounted) {
  GoOnlineWithFish();
  SitAtTable(1);
  PlayerSeat& local = Local();
  EXPECT_FALSE(GameLogic::RobotsPlay());
  EXPECT_EQ(Table().robotarray[2].LoginTime + Table().robotarray[3].LoginTime + Table().robotarray[4].LoginTime, 0);
  // The tally is kept in the player preferences and may not start at 0, so the check compares
  // against this reading.
  const float fired = engine::PlayerPrefs::GetFloat("fire_Tally", 0);
  local.Touch(true, {0, 200, 0});
  const auto bets = [&] {
    int n = 0;
    for (const auto& r : fish_->Received()) n += r.command == "3Bet";
    return n;
  };
  // Waits for the answer as well as the request: the bullet and the new credit come with the
  // server's reply, not with the touch.
  ASSERT_TRUE(RunUntil([&] { return bets() == 1 && !local.BulletMap.empty(); }, 5));
  const auto& sent = *std::find_if(fish_->Received().begin(), fish_->Received().end(),
                                   [](const auto& r) { return r.command == "3Bet"; });
  EXPECT_EQ(sent.record.value("SeatID", 0), 1);
  EXPECT_EQ(sent.record.value("BetIndex", 0), 1);
  EXPECT_TRUE(fake.bets.empty()) << "the local seat's shot does not go to the simulation online";
  EXPECT_NEAR(local.Credit(), 1000 - 0.1, 1e-6);
  ASSERT_NE(AdjustEventManager::instance(), nullptr);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("fire_Tally", 0), fired + 1) << "the shot is counted";
  // Credit polling every 10 seconds.
  const auto polls = [&] {
    int n = 0;
    for (const auto& r : fish_->Received()) n += r.command == "9GetCredit";
    return n;
  };
  const int before = polls();
  RunFor(10.2);
  EXPECT_EQ(polls(), before + 1);
}

TEST_F(TableTest, OnlineAShotInHallThreeCostsHallThreesBet) {
  GoOnlineWithFish();
  SitAtTable(3);
  PlayerSeat& local = Local();
  EXPECT_DOUBLE_EQ(local.BetValue, 2.0) << "hall 3's first bet";
  local.Touch(true, {0, 200, 0});
  ASSERT_TRUE(RunUntil([&] { return !local.BulletMap.empty(); }, 5));
  // The server's 1000 less the bet of 2 leaves 998, so the hall's own bet is charged and not hall
  // 1's 0.1.
  EXPECT_NEAR(local.Credit(), 1000 - 2.0, 1e-6);
  EXPECT_EQ(local.CannonIndex, 2);
}

TEST_F(TableTest, AMainLobbyPlayerCanLeaveTheTableToo) {
  GoOnlineWithFish();
  SitAtTable(2);
  Network::Instance()->Lobbykind = static_cast<int32_t>(ZolvGame::LobbyKind::mainlobby);
  testsupport::BusRecorder bus({"ChangeGameScene", "ShowLoadingPage"});
  Table().ExitGame();
  // Compared without running a frame: both messages go out inside the exit call, the scene change
  // first.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"ChangeGameScene:T:Fish_Lobby", "ShowLoadingPage:T:2"}));
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10));
}

TEST_F(TableTest, APressOnTheSeaFiresOneShot) {
  SitAtTable(1);
  engine::GameObject* sea = engine::Find("Table/ScaleView/Sea");
  ASSERT_NE(sea, nullptr);
  auto* relay = sea->GetComponent<UITrigger>();
  ASSERT_NE(relay, nullptr);
  engine::ui::PointerEventData e;
  relay->OnPointerDown(e);
  // Releases after a short hold and then runs half a second more, so that a repeated shot would be
  // recorded too.
  RunFor(0.05);
  relay->OnPointerUp(e);
  RunFor(0.5);
  EXPECT_EQ(fake.bets.size(), 1u) << "one press, one shot";
}

TEST_F(TableTest, OnlineFocusLostForSixtySecondsDropsTheConnectionAndComingBackReconnectsFromTheRoomLobby) {
  GoOnlineWithFish();
  SitAtTable(3);
  testsupport::BusRecorder bus({"ShowMsg"});
  app->SetFocused(false);
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"ShowMsg:T:Msg_Enterbg"}));
  waitForNetwork = false;
  RunFor(30);
  app->SetFocused(true);
  // 30 seconds away plus 40 back pass the 60-second mark, so this fails if coming back does not
  // stop the countdown.
  RunFor(40);
  EXPECT_TRUE(ZolvSocket::Instance()->IsOpen()) << "back within 60 s: the connection stays";

  app->SetFocused(false);
  // The second absence counts from zero: still connected after 59 seconds, dropped by 60.5.
  RunFor(59);
  EXPECT_TRUE(ZolvSocket::Instance()->IsOpen());
  RunFor(1.5);
  EXPECT_FALSE(ZolvSocket::Instance()->HasConnection()) << "60 s away: the connection is dropped";
  Local().Touch(true, {0, 100, 0});
  RunFor(0.1);
  EXPECT_TRUE(log.Contains("the fish connection is closed: the shot of seat 1 is not sent")) << "not silently";
  // Losing focus again recorded another message; clearing leaves just what the return sends.
  bus.Clear();
  app->SetFocused(true);
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"ShowMsg:T:MessageBox_Error15"})) << "the player is told";
  waitForNetwork = true;
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10))
      << "back in the room lobby";
  ASSERT_TRUE(RunUntil([] { return ZolvSocket::Instance()->IsOpen(); }, 10)) << "and connected again";
  EXPECT_EQ(Network::Instance()->CurrentState, Network::NetworkState::ConnectToLobby);
  TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, "3");
  ASSERT_TRUE(RunUntil([] { return GameLogic::GetInstance() != nullptr; }, 10)) << "a hall pick sits again";
}

}  // namespace
}  // namespace fishtest

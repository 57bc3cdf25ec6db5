// The fish registry on the shipped templates: spawn timing, the special-lead, duplicate-id and
// slot rules, announcements, every hit answer, the bomb's two events, the hit history and the
// pre-spawn progress.
#include <gtest/gtest.h>

#include "fish/effects/extra_bonus_msg.h"
#include "fishes_fixture.h"
#include "support/bus_recorder.h"

namespace fishtest {
namespace {

using testsupport::BusRecorder;

// Each test queues fish groups, runs the clock and broadcasts answers as JSON text, the form in
// which the registry receives them. Results are read from the registry's own lists, the test seats
// or a bus recorder.
class FishRegistryTest : public FishesTest {
 protected:
  // Win fills Odds as well, so a win of 0 gives an answer that hits without killing. ServerTime is
  // fixed because the history test compares its formatted text.
  std::string Hit(const std::string& fishId, int seat, double win, int skill = 0, int bonus = 0) {
    fish::HitDataResponse r;
    r.FishID = fishId;
    r.SeatID = seat;
    r.Odds = win;
    r.Win = win;
    r.GetSkill = skill;
    r.BonusType = bonus;
    r.BulletIndex = 2;
    r.ServerTime = 1767270896;  // 2026-01-01 12:34:56 UTC
    r.TransactionID = "T1";
    return fish::ToJson(r);
  }
};

TEST_F(FishRegistryTest, AGroupSpawnsInTheSecondItStartsOrLaterByTheOnlineOffset) {
  // The arguments are group, path, start second, end second and fish ids. A start equal to Now()
  // is already due, so one tick is enough offline.
  Queue(5, 4, Now(), Now() + 36, {"1"});
  app.Tick();
  EXPECT_EQ(Groups().size(), 1u);
  table.online = true;
  table.offset = 5;
  // The start is again Now(), but the online offset of 5 holds the group back: after 4 seconds it
  // is still queued, and after 5.1 seconds it has spawned.
  Queue(5, 5, Now(), Now() + 36, {"2"});
  TickSeconds(4);
  EXPECT_EQ(Groups().size(), 1u);
  EXPECT_EQ(registry->fish_spawn_array.size(), 1u);
  TickSeconds(1.1);
  EXPECT_EQ(Groups().size(), 2u);
  EXPECT_TRUE(registry->fish_spawn_array.empty());
}

TEST_F(FishRegistryTest, ReleasePathMovesQueuedGroupsOfThatPathEarlier) {
  Queue(5, 2, Now() + 10, Now() + 46, {"1"});
  Queue(5, 3, Now() + 10, Now() + 46, {"2"});
  // The text names the path and the boxed number is the shift in seconds. Start and end both move,
  // 10 to 7 and 46 to 43, so the swim still lasts 36 seconds; the group on path 3 keeps its times.
  TriggerManager::Broadcast("ReleasePath", TriggerType::Trigger, "2", engine::Boxed(int64_t{3}));
  ASSERT_EQ(registry->fish_spawn_array.size(), 2u);
  EXPECT_EQ(registry->fish_spawn_array[0].PathStartTime, Now() + 7);
  EXPECT_EQ(registry->fish_spawn_array[0].PathEndTime, Now() + 43);
  EXPECT_EQ(registry->fish_spawn_array[1].PathStartTime, Now() + 10);
  TriggerManager::Broadcast("ReleasePath", TriggerType::Trigger, "x", engine::Boxed(int64_t{3}));  // ignored
  EXPECT_EQ(registry->fish_spawn_array[1].PathStartTime, Now() + 10);
}

TEST_F(FishRegistryTest, ASecondSpecialLeadWaitsUntilTheFirstIsGone) {
  Queue(6, 2, Now(), Now() + 35, {"1"});
  app.Tick();
  Queue(6, 6, Now(), Now() + 35, {"2"});
  app.Tick();
  EXPECT_EQ(Groups().size(), 1u);
  EXPECT_EQ(registry->GetFishData("2"), nullptr);
  // A win of 30 kills the first lead. The clock then runs 1.5 seconds because the lead must have
  // left fish_list, not merely be dead, before the next one is tried.
  TriggerManager::Broadcast("3Hit", TriggerType::Trigger, Hit("1", 3, 30));
  TickSeconds(1.5);
  EXPECT_TRUE(registry->fish_list.empty());
  // A new group with its own id is used here, so the check does not depend on what became of the
  // blocked "2".
  Queue(6, 6, Now(), Now() + 35, {"3"});
  app.Tick();
  EXPECT_NE(registry->GetFishData("3"), nullptr);
}

TEST_F(FishRegistryTest, SlotsIdsAndDuplicates) {
  // A formation of two slots takes two of three fish; a blank id leaves its slot empty.
  Queue(3, 3, Now(), Now() + 34, {"1", "2", "3"});
  Queue(3, 3, Now(), Now() + 34, {" ", "4"});
  Queue(2, 2, Now(), Now() + 32, {"abc", "4", "5"});  // "abc" swims unregistered, "4" is a duplicate
  app.Tick();
  auto groups = Groups();
  ASSERT_EQ(groups.size(), 3u);
  int pairs = 0, trio = 0;
  // The conditional picks which counter receives the children. The two groups with id 3 give 2 + 1
  // = 3, the blank slot adding nothing; the other group gives 3, because the unregistered fish and
  // the duplicate still swim.
  for (FishGroup* g : groups) (g->GroupID == 3 ? pairs : trio) += g->childCount;
  EXPECT_EQ(pairs, 3);
  EXPECT_EQ(trio, 3);
  EXPECT_NE(registry->GetFishData("1"), nullptr);
  EXPECT_NE(registry->GetFishData("2"), nullptr);
  EXPECT_EQ(registry->GetFishData("3"), nullptr);
  EXPECT_EQ(registry->GetFishData("abc"), nullptr);
  Fish* four = registry->GetFishData("4");
  ASSERT_NE(four, nullptr);
  EXPECT_EQ(four->TypeID, 10003);  // the first one registered keeps the id
  // Eight ids were queued, but only "1", "2", "4" and "5" are registered: "3" had no slot, one was
  // blank, "abc" was refused and the second "4" was a duplicate. The dictionary and the list must
  // agree on this.
  EXPECT_EQ(registry->fish_dic.size(), 4u);
  EXPECT_EQ(registry->fish_list.size(), 4u);
  // A group id the theme lacks is dropped.
  Queue(5, 2, Now(), Now() + 30, {"9"});
  // The queued record is changed in place, so the tick meets a group id with no template and must
  // go on without creating the fish.
  registry->fish_spawn_array.back().GroupID = 77;
  app.Tick();
  EXPECT_EQ(registry->GetFishData("9"), nullptr);
}

TEST_F(FishRegistryTest, AnnouncementsComeOneEveryTwoSecondsAndAreFoundByExactId) {
  BusRecorder bus({"ShowFishAnnounce_30001"});
  // "12" stands ahead of "1" on purpose: a lookup by prefix or substring would stop at "12", and a
  // search for "2" would wrongly find it too.
  registry->fish_announce.push_back({30001, {"150"}, true, "12"});
  registry->fish_announce.push_back({30001, {"150"}, true, "1"});
  registry->fish_announce.push_back({30001, {"150"}, true, "3"});
  const FishModelData* one = registry->GetFishAnnounce("1");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->FishID, "1");
  EXPECT_EQ(registry->GetFishAnnounce("2"), nullptr);
  // The first announcement goes out on the first tick without a wait. The next is still missing
  // after 1.9 more seconds and present after 2.1, which brackets the two-second gap.
  app.Tick();
  EXPECT_EQ(bus.Count("ShowFishAnnounce_30001"), 1);
  TickSeconds(1.9);
  EXPECT_EQ(bus.Count("ShowFishAnnounce_30001"), 1);
  TickSeconds(0.2);
  EXPECT_EQ(bus.Count("ShowFishAnnounce_30001"), 2);
  TickSeconds(2.1);
  EXPECT_EQ(bus.Count("ShowFishAnnounce_30001"), 3);
}

TEST_F(FishRegistryTest, TheBombSendsTwoEventsAndOtherSkillsTheirSigns) {
  BusRecorder bus({"BoomSkillEvent1", "SpawnAutocannonsSign", "SpawnMineSign", "SpawnDrillSign"});
  Queue(2, 2, Now(), Now() + 32, {"1", "2", "3"});
  app.Tick();
  TriggerManager::Broadcast("3Hit", TriggerType::Trigger, Hit("1", 1, 0, 1));
  // Nothing may come by 2.45 seconds and one event must be there by 2.55, so the first bomb event
  // falls about 2.5 seconds after the hit.
  TickSeconds(2.45);
  EXPECT_EQ(bus.Count("BoomSkillEvent1"), 0);
  TickSeconds(0.1);
  ASSERT_EQ(bus.Count("BoomSkillEvent1"), 1);
  std::vector<int> counts;
  auto msg = bus.Of("BoomSkillEvent1")[0].object.Shared<ExtraBonusMsg>();
  ASSERT_TRUE(msg);
  // The count is copied now because both events share one message object. By the second event the
  // same msg reads 20, and the earlier 30 would be lost.
  counts.push_back(msg->GameCount);
  TickSeconds(0.6);
  ASSERT_EQ(bus.Count("BoomSkillEvent1"), 2);
  counts.push_back(msg->GameCount);
  EXPECT_EQ(counts, (std::vector<int>{30, 20}));
  EXPECT_EQ(msg->FreeGameFishId, std::optional<std::string>("1"));
  // Four skills are sent for three recorded signs, and each sign must come exactly once, so two
  // skills raising the same sign would fail.
  for (int skill : {2, 3, 4, 5}) TriggerManager::Broadcast("3Hit", TriggerType::Trigger, Hit("2", 1, 0, skill));
  EXPECT_EQ(bus.Count("SpawnAutocannonsSign"), 1);
  EXPECT_EQ(bus.Count("SpawnMineSign"), 1);
  EXPECT_EQ(bus.Count("SpawnDrillSign"), 1);
  // This is the value Hit puts into BulletIndex.
  EXPECT_EQ(bus.Of("SpawnDrillSign")[0].object.As<ExtraBonusMsg>()->ConnonIndex, 2);
}

TEST_F(FishRegistryTest, BonusesOpenForTheLocalSeatOnlyAndNeedTheirPrizeLists) {
  BusRecorder bus({"OpenFreeShot1", "SetBonusGameStatus", "AddExtraBonus", "OpenFreeShot3"});
  Queue(2, 2, Now(), Now() + 32, {"1", "2", "3"});
  app.Tick();
  // Hit returns text, so it is parsed back into a record to add the optional prize lists before
  // sending it again.
  fish::HitDataResponse r = *fish::FromJson<fish::HitDataResponse>(Hit("1", 1, 0, 0, 1));
  r.BonusWin = std::vector<double>{40, 80};
  r.BonusOdds = std::vector<int32_t>{20, 40};
  r.GoalOdds = std::vector<int32_t>{60};
  TriggerManager::Broadcast("3Hit", TriggerType::Trigger, fish::ToJson(r));
  ASSERT_EQ(bus.Count("OpenFreeShot1"), 1);
  EXPECT_EQ(bus.Texts("SetBonusGameStatus"), std::vector<std::string>{"true"});
  const auto* msg = bus.Of("OpenFreeShot1")[0].object.As<ExtraBonusMsg>();
  // The reward is the first entry of BonusWin, 40, not the sum of the list.
  EXPECT_DOUBLE_EQ(msg->Reward, 40);
  EXPECT_EQ(msg->GoalOdds, 60);
  r.BonusType = 2;
  TriggerManager::Broadcast("3Hit", TriggerType::Trigger, fish::ToJson(r));
  EXPECT_EQ(bus.Count("AddExtraBonus"), 1);
  r.SeatID = 3;
  r.BonusType = 1;
  TriggerManager::Broadcast("3Hit", TriggerType::Trigger, fish::ToJson(r));
  EXPECT_EQ(bus.Count("OpenFreeShot3"), 0);
  // Empty prize lists open nothing instead of reading a missing element.
  r.SeatID = 1;
  // Only BonusWin is emptied while the two odds lists stay filled, so one empty list is enough to
  // stop the bonus. The count of 1 is left from the first answer.
  r.BonusWin = std::vector<double>{};
  TriggerManager::Broadcast("3Hit", TriggerType::Trigger, fish::ToJson(r));
  EXPECT_EQ(bus.Count("OpenFreeShot1"), 1);
}

TEST_F(FishRegistryTest, OnlineTheLocalSeatTakesTheServersCreditOnceOfflineTheSimulationKeepsIt) {
  Queue(2, 2, Now(), Now() + 32, {"1", "2", "3"});
  app.Tick();
  TestSeat& me = table.Seat(1);
  me.credit = 100;
  TriggerManager::Broadcast("3Hit", TriggerType::Trigger, Hit("1", 1, 10));
  EXPECT_DOUBLE_EQ(me.credit, 100);  // offline the simulation already paid the win
  EXPECT_EQ(me.creditByKill, 0);
  table.online = true;
  me.online = true;
  fish::HitDataResponse r = *fish::FromJson<fish::HitDataResponse>(Hit("2", 1, 10));
  r.Credit = 555;
  TriggerManager::Broadcast("3Hit", TriggerType::Trigger, fish::ToJson(r));
  // The server's figure replaces the credit: adding the win to the old 100 would give 110.
  EXPECT_DOUBLE_EQ(me.credit, 555);
  EXPECT_EQ(me.creditByKill, 1);
  // Free answers are not credited by the simulation: the registry pays them.
  table.online = false;
  me.online = false;
  fish::RevFreeSpinData s;
  s.FishID = "3";
  s.SeatID = 1;
  s.Win = 7;
  s.Odds = 7;
  TriggerManager::Broadcast("8FreeSpin", TriggerType::Trigger, fish::ToJson(s));
  // The free win is added to the credit left by the online part: 555 + 7 = 562.
  EXPECT_DOUBLE_EQ(me.credit, 562);
}

TEST_F(FishRegistryTest, FreeHitsAndSkillHits) {
  Queue(2, 2, Now(), Now() + 32, {"1", "2", "3"});
  app.Tick();
  table.Seat(1).autoCannons = true;
  TriggerManager::Broadcast("7FreeHit", TriggerType::Trigger, Hit("1", 1, 5));
  // A free hit kills the fish yet writes no history, so the entry checked further down can only
  // come from the thunder strike.
  EXPECT_TRUE(registry->hit_history.empty());
  EXPECT_TRUE(registry->GetFishData("1")->IsDead);
  // A skill hit without a win flashes only another player's fish.
  fish::RevFreeSpinData s;
  s.FishID = "2";
  s.BetIndex = 1;
  for (int seat : {1, 2, 3}) {
    s.SeatID = seat;
    TriggerManager::Broadcast("8FreeSpin", TriggerType::Trigger, fish::ToJson(s));
  }
  // The count is the total over all three answers, so only one of the three seats may cause a
  // flash.
  EXPECT_EQ(registry->GetFishData("2")->hitFlashes, 1);
  s.SeatID = 9;
  TriggerManager::Broadcast("8FreeSpin", TriggerType::Trigger, fish::ToJson(s));  // logged, nothing
  // A thunder strike and a killing shot kill and write the history of the local seat.
  fish::BonusHitResponse b;
  b.FishID = "2";
  b.SeatID = 1;
  b.BetIndex = 3;
  b.BonusOdds = std::vector<int32_t>{20};
  b.BonusWin = std::vector<double>{2};
  TriggerManager::Broadcast("8BonusHit", TriggerType::Trigger, fish::ToJson(b));
  EXPECT_TRUE(registry->GetFishData("2")->IsDead);
  ASSERT_EQ(registry->hit_history.size(), 1u);
  // The history stores the bet amount, not the position: bet position 3 is a bet of 5.
  EXPECT_DOUBLE_EQ(registry->hit_history.back().Bet, 5);
  // The recorder starts only here, after the thunder strike, so the single event it holds belongs
  // to the killing shot.
  BusRecorder bus({"SaveOneShootReward"});
  fish::MustKillResponse m;
  m.FishID = "3";
  m.SeatID = 2;
  m.TotalWin = 40;
  TriggerManager::Broadcast("8MustKill", TriggerType::Trigger, fish::ToJson(m));
  EXPECT_TRUE(registry->GetFishData("3")->IsDead);
  ASSERT_EQ(bus.Count("SaveOneShootReward"), 1);
  EXPECT_DOUBLE_EQ(engine::ToDouble(bus.events[0].object), 40);
  EXPECT_EQ(registry->hit_history.size(), 1u);                                // a robot's shot has no history here
  TriggerManager::Broadcast("8MustKill", TriggerType::Trigger, "{not json");  // logged, nothing
}

TEST_F(FishRegistryTest, TheHistoryKeepsFiveHundredEntriesWithTwentyFourHourUtcTimes) {
  Queue(5, 4, Now(), Now() + 36, {"1"});
  app.Tick();
  BusRecorder bus({"HistoryUpdated"});
  // A zero win leaves the fish alive, so one fish can take all 501 hits, one more than the history
  // holds.
  for (int i = 0; i < 501; ++i) TriggerManager::Broadcast("3Hit", TriggerType::Trigger, Hit("1", 1, 0));
  EXPECT_EQ(registry->hit_history.size(), 500u);
  EXPECT_EQ(bus.Count("HistoryUpdated"), 501);
  const fish::BetSlipList& e = registry->hit_history.back();
  EXPECT_EQ(e.BetTime, std::optional<std::string>("2026-01-01 12:34:56"));
  // The history's ID is the fish type, not the id "1" of the fish that was hit.
  EXPECT_EQ(e.ID, std::optional<std::string>("10004"));
  EXPECT_DOUBLE_EQ(e.Bet, 2);
  EXPECT_EQ(e.TradeID, std::optional<std::string>("T1"));
  // The seat's counter is not capped with the history: it counts all 501 hits.
  EXPECT_EQ(table.Seat(1).oneShoot, 501);
  // An afternoon hour is needed to tell the clocks apart: a twelve-hour format would print
  // 07:00:00.
  EXPECT_EQ(FishManager::HistoryTime(1767294000), "2026-01-01 19:00:00");
}

TEST_F(FishRegistryTest, PreSpawnWarmsThePoolsAndReportsProgressToOne) {
  registry->FishPrefabs = {{10001, 3}, {30001, 1}, {10002, 0}};
  BusRecorder bus({"LoadingScreenProgessUpdate", "StartSpawnFish", "ShowLoadingScreen", "DestroyMsg"});
  registry->PreSpawn();  // the warming runs at once, before the spawner's first tick
  // A count of 3 still leaves one pooled object, so the number in FishPrefabs is not the resulting
  // pool size. A count of 0 warms nothing.
  EXPECT_EQ(registry->fish_Pool[10001].size(), 1u);
  EXPECT_EQ(registry->fish_Pool[30001].size(), 1u);
  EXPECT_EQ(registry->fish_Pool[10002].size(), 0u);
  EXPECT_EQ(bus.Count("StartSpawnFish"), 1);
  TickSeconds(20);
  auto progress = bus.Of("LoadingScreenProgessUpdate");
  // The updates run from 0 to 0.71 in steps of 0.01, which makes 72, and a last one jumps straight
  // to 1, giving 73.
  ASSERT_EQ(progress.size(), 73u);
  EXPECT_EQ(engine::ToInt32(progress.front().object), 0);
  EXPECT_NEAR(engine::ToFloat(progress[71].object), 0.71f, 0.001f);
  EXPECT_EQ(engine::ToInt32(progress.back().object), 1);
  ASSERT_EQ(bus.Count("ShowLoadingScreen"), 1);
  // The message type is checked along with the id, since a Trigger under the same id would
  // otherwise pass the count.
  EXPECT_EQ(bus.Of("ShowLoadingScreen")[0].type, TriggerType::UnTrigger);
  EXPECT_EQ(bus.Texts("DestroyMsg"), std::vector<std::string>{"Spawn_Idle_Wait"});
}

}  // namespace
}  // namespace fishtest

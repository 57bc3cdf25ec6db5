// The shipped room lobby ("Fish_Lobby") in the whole client, offline: the balance and bet
// ranges it shows, the tour's timing over the six highlights, stopping the tour, a hall pick that
// loads the table at once, and picks that name no hall.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene_data.h"
#include "engine/time.h"
#include "engine/ui/text.h"
#include "fish/fish_launch.h"
#include "fish/lobby/lobby_logic.h"
#include "fish/table/table_arrival.h"
#include "framework/flow/game_states.h"
#include "support/bus_recorder.h"
#include "support/in_process_client.h"

namespace fishtest {
namespace {

// Enters the room lobby in a booted client and checks it through its label texts, the bus and the
// log. EnterOffline has to come before any tour stop or hall pick, since it waits until LobbyLogic
// exists; a recorder that should see the tour begin is made before it. The order of these names
// matters: the expected tapes are built from it, and StopTour takes a zero-based position in it.
const std::vector<std::string> kHighlights = {"Room_HoverAnimA", "Room_HoverAnimB", "Room_HoverAnimC",
                                              "Room_HoverAnimD", "Room_HoverAnimE", "Room_HoverAnimF"};

class RoomLobbyTest : public clienttest::InProcessClient {
 protected:
  // The counter is static and outlives a test, so it is cleared for the later check that exactly
  // one table was reached.
  RoomLobbyTest() { FishTableArrival::reached = 0; }
  /// Boots offline and enters the room lobby; returns the game time at which it was created.
  double EnterOffline() {
    BootToLobby();
    fish::EnterFishGame();
    // EXPECT and not ASSERT, because a fatal assertion does not compile in a function that returns
    // a value.
    EXPECT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 5));
    return engine::Time::time;
  }
  static std::string Label(const char* path) {
    engine::GameObject* o = engine::Find(path);
    auto* text = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->text() : "<none>";
  }
};

TEST_F(RoomLobbyTest, OfflineItShowsTheTableCreditAndItsOwnBetRanges) {
  EnterOffline();
  RunFor(0.1);
  EXPECT_TRUE(FishGameState::IsInGame);
  EXPECT_EQ(Label("RoomLobby/Balance/GoldNumber"), "50,000.00");
  EXPECT_EQ(Label("RoomLobby/Balance/GoldSymbol"), "$");
  EXPECT_EQ(Label("RoomLobby/Halls/Hall1/BetRange"), "0.1~5");
  EXPECT_EQ(Label("RoomLobby/Halls/Hall5/BetRange"), "50~5K");
  EXPECT_EQ(Label("RoomLobby/Version"), "20201015_01");
}

// As the room lobby starts it lets go of the cached templates nothing holds; one still held stays.
TEST_F(RoomLobbyTest, ItsStartReleasesTheTemplatesNothingHolds) {
  BootToLobby();
  // Only a weak pointer is kept: the returned owner is gone at the end of this statement, which
  // leaves the cache as the holder.
  std::weak_ptr<const engine::SceneDocument> dropped =
      engine::SceneData::LoadDocument("FishGame/Decoration/WaveHerald");
  const std::shared_ptr<const engine::SceneDocument> held =
      engine::SceneData::LoadDocument("FishGame/Decoration/WaveHeraldPicture");
  ASSERT_FALSE(dropped.expired()) << "the cache holds it";
  ASSERT_NE(held, nullptr);
  fish::EnterFishGame();
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 5));
  RunFor(0.1);
  EXPECT_TRUE(dropped.expired()) << "released when the room lobby started";
  // Compares addresses. The held document is still alive, so a fresh load after a release would be
  // a different object.
  EXPECT_EQ(engine::SceneData::LoadDocument("FishGame/Decoration/WaveHeraldPicture"), held) << "a held one stays";
}

TEST_F(RoomLobbyTest, TheTourLastsFourteenAndAHalfSecondsAndEndsWithNoHighlight) {
  // Made before entering, because the lobby switches highlights off as soon as the tour starts.
  testsupport::BusRecorder bus(kHighlights);
  std::vector<double> at;
  TriggerManager::Bind(
      "Room_HoverAnimA",
      TriggerCallBack::From([&](const std::string&, const engine::Boxed&) { at.push_back(engine::Time::time); }), {});
  const double start = EnterOffline();
  RunFor(16);
  std::vector<std::string> expected;
  // The tape starts with B to F switched off and A lit. Each step then switches the old highlight
  // off before lighting the next, and F goes off last: 5 + 1 + 10 + 1 = 17 entries.
  for (std::size_t i = 1; i < kHighlights.size(); ++i) expected.push_back(kHighlights[i] + ":U:");
  expected.push_back(kHighlights[0] + ":T:");
  for (std::size_t k = 1; k < kHighlights.size(); ++k) {
    expected.push_back(kHighlights[k - 1] + ":U:");
    expected.push_back(kHighlights[k] + ":T:");
  }
  expected.push_back(kHighlights.back() + ":U:");
  EXPECT_EQ(bus.Tape(), expected);
  ASSERT_EQ(at.size(), 1u);
  // The first highlight comes 2.5 s in, which leaves 12 s of the 14.5 for six highlights, 2 s each
  // on average. The tolerance allows for whole frames.
  EXPECT_NEAR(at[0] - start, 2.5, 0.1);
  EXPECT_FALSE(engine::FindObjectOfType<LobbyLogic>()->TourRunning());
}

TEST_F(RoomLobbyTest, StoppingTheTourLeavesTheChosenHighlightOnlyOnce) {
  EnterOffline();
  // Past the 2.5 s at which the first highlight lights, so the tour is under way when it is
  // stopped.
  RunFor(3);
  testsupport::BusRecorder bus(kHighlights);
  TriggerManager::Broadcast("StopTour", TriggerType::Trigger, "2");
  std::vector<std::string> expected;
  // Position 2 is Room_HoverAnimC. The other five are switched off whether lit or not, and C
  // itself gets no event.
  for (std::size_t i = 0; i < kHighlights.size(); ++i)
    if (i != 2) expected.push_back(kHighlights[i] + ":U:");
  EXPECT_EQ(bus.Tape(), expected);
  bus.Clear();
  TriggerManager::Broadcast("StopTour", TriggerType::Trigger, "4");
  // Together with the 3 s before, this runs past the tour's full 14.5 s, so a tour still going
  // would leave entries on the tape.
  RunFor(14);
  EXPECT_TRUE(bus.Tape().empty()) << "a second stop changes nothing and the tour is over";
}

TEST_F(RoomLobbyTest, AHallPickLoadsTheTableAtOnceOfflineAndBadPicksDoNothing) {
  EnterOffline();
  RunFor(0.1);
  testsupport::BusRecorder bus({"ShowLoadingPage", "ChangeGameScene"});
  // Halls run from 1 to 5: "0" and "6" lie just outside, and "2.5" must not be cut down to hall 2.
  for (const char* bad : {"", "x", "0", "6", "2.5", "-1"})
    TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, bad);
  EXPECT_TRUE(bus.Tape().empty());
  TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, "2");
  // The order counts: the loading page, which carries the hall number, comes up before the scene
  // changes.
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"ShowLoadingPage:T:2", "ChangeGameScene:T:Fish_Table"}));
  ASSERT_TRUE(RunUntil([] { return FishTableArrival::reached == 1; }, 10));
  EXPECT_TRUE(log.Contains("[FishTable] table reached: hall 2, seat 1, credit 50,000.00 (offline)"));
}

}  // namespace
}  // namespace fishtest

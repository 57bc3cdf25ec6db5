#pragma once
// The fish table in the whole client: boots to the casino lobby, enters the room lobby and sits
// at a table of the shipped "Fish_Table" scene, offline or against the local fish server. The
// table's fish layer is the scene's own, or (the default) a fake installed over it through the
// table's seam once the table is reached, so a test chooses the fish and records the shots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brand.pb.h"
#include "fish/fish_launch.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/fishes/simulation_control.h"
#include "fish/lobby/lobby_logic.h"
#include "fish/lobby/player_data.h"
#include "fish/net/fish_json.h"
#include "fish/net/network.h"
#include "fish/net/zolv_socket.h"
#include "fish/table/game_logic.h"
#include "framework/events/trigger_manager.h"
#include "support/in_process_client.h"
#include "tools/fish_server/fish_server.h"

namespace fishtest {

/// A table's fish layer: the fish are a list the test fills; the shots it is asked to answer are
/// recorded, and "3Bet" is answered with the bet taken when `answer` is set. With `forward` set,
/// the strikes it records also go on to the scene's local result simulation.
class FakeFishLayer : public FishLayerPort {
 public:
  std::vector<fish::BetData> bets, freeBets;
  bool answer = false;
  bool forward = false;
  double bet = 1;
  int bullets = 0;
  std::vector<fish::FreeSpinData> freeSpins;
  std::vector<fish::HitDataRequest> hitRequests;
  std::vector<fish::BonusHitRequest> bonusHits;
  std::vector<fish::MustKillRequest> mustKills;
  std::vector<FishView> fish;
  bool poolState = false;
  std::vector<std::string> hits;

  void Bet(const fish::BetData& r) override {
    bets.push_back(r);
    if (!answer) return;
    PlayerSeat* seat = GameLogic::getSeat(r.SeatID);
    fish::RevBetData a;
    a.SeatID = r.SeatID;
    a.BulletID = "L" + std::to_string(++bullets);
    a.Credit = (seat ? seat->Credit() : 0) - bet;
    TriggerManager::Broadcast("3Bet", TriggerType::Trigger, fish::ToJson(a));
  }
  void FreeSpinBet(const fish::BetData& r) override { freeBets.push_back(r); }
  void FreeSpinHit(const fish::FreeSpinData& r) override {
    freeSpins.push_back(r);
    if (Simulation_Control* sim = Forward()) sim->FreeSpinHit(r);
  }
  void FreeHit(const fish::FreeSpinData& r) override {
    freeSpins.push_back(r);
    if (Simulation_Control* sim = Forward()) sim->FreeHit(r);
  }
  void Hit(const fish::HitDataRequest& r) override {
    hitRequests.push_back(r);
    if (Simulation_Control* sim = Forward()) sim->Hit(r);
  }
  void FreeBonusHit(const fish::BonusHitRequest& r) override {
    bonusHits.push_back(r);
    if (Simulation_Control* sim = Forward()) sim->FreeBonusHit(r);
  }
  void FreeMustKillHit(const fish::MustKillRequest& r) override {
    mustKills.push_back(r);
    if (Simulation_Control* sim = Forward()) sim->FreeMustKillHit(r);
  }
  std::vector<FishView> Registered() const override { return fish; }
  std::vector<FishView> CurrentGame() const override { return fish; }
  std::optional<FishView> FindFish(const std::string& uid) const override {
    for (const FishView& f : fish)
      if (f.UID == uid) return f;
    return std::nullopt;
  }
  bool SpawnerInPoolState() const override { return poolState; }
  void HitFish(const std::string& uid, double, bool) override { hits.push_back(uid); }

 private:
  Simulation_Control* Forward() const { return forward ? Simulation_Control::GetInstance() : nullptr; }
};

class TableTest : public clienttest::InProcessClient {
 protected:
  ~TableTest() override {
    app.reset();
    fish_.reset();
    if (GetFishLayerPort() == &fake) SetFishLayerPort(nullptr);
  }

  /// Online: the lobby server's game-address reply names the local fish server.
  void GoOnlineWithFish() {
    fish_ = std::make_unique<varemo::fishserver::FishServer>();
    varemo::testserver::Script script = varemo::testserver::Script::Default();
    auto reply = std::make_shared<lbyproto::GameUrlResp>();
    reply->set_gameurl(fish_->Url() + "?gameId=1001012010&fun=true&token=tok&wallet_mechanism=seamless");
    script.replies.push_back(varemo::testserver::ReplyRule{12, 0, {varemo::testserver::ScriptedFrame{12, 0, reply}}});
    GoOnline(std::move(script));
  }

  /// Sits at a table of `hall`: offline at once, online once the connection is open and logged in.
  /// `seat` is the local seat offline (online the server hands it out).
  void SitAtTable(int hall, int seat = 1) {
    BootToLobby();
    fish::EnterFishGame();
    ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10));
    if (fish_) {
      ASSERT_TRUE(RunUntil([] { return ZolvSocket::Instance() != nullptr && ZolvSocket::Instance()->IsOpen(); }, 20));
    }
    PlayerData::Instance()->SeatId = seat;
    TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, std::to_string(hall));
    ASSERT_TRUE(RunUntil(
        [] {
          GameLogic* g = GameLogic::GetInstance();
          PlayerSeat* s = g ? g->getLocalPlayerSeat() : nullptr;
          return s != nullptr && s->IsLocal && !s->BetIDList.empty();
        },
        20))
        << "the table was not reached";
    if (fakeLayer) SetFishLayerPort(&fake);
    RunFor(0.1);
  }

  GameLogic& Table() { return *GameLogic::GetInstance(); }
  PlayerSeat& Local() { return *Table().getLocalPlayerSeat(); }

  /// Stands in for the scene's fish layer once the table is reached (unless `fakeLayer` is off).
  FakeFishLayer fake;
  bool fakeLayer = true;
  std::unique_ptr<varemo::fishserver::FishServer> fish_;
};

}  // namespace fishtest

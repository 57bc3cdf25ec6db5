#pragma once
// The killing shot: the local player's reward for a hit answer with a jackpot type. The cannon
// (`CannonOneShoot`, spawned by the scene on "SpawnOneShootCannon" with the answer as spawn data)
// picks low-odds fish whose odds together fit the answer's goal odds, freezes them, turns to
// each in list order and fires a bullet that is sure to kill it ("8MustKill"); the wins are
// summed and shown 2.5 s after the last shot; wins arriving later still add to `Reward` but
// are not shown. A search
// that finds fewer than two targets releases them and repeats 3 s later, until at least two
// are found: the shot keeps its win for fish still to come. The cannon ends itself `EndHoldSeconds`
// after the total is shown, sending the final report and letting the seat open a later shot.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "fish/bullets/bullets.h"
#include "fish/cannons/cannons.h"
#include "fish/net/fish_records.h"

class Fish;

namespace BulletSystem {

/// The bullet of the killing shot: homes on its frozen target and reports "8MustKill".
class BulletOneShoot : public BulletBase {
 public:
  ZolvGame::BonusGameType BonusType = ZolvGame::BonusGameType::Thunder_OneShoot;
  bool IsEnd = false;
  float fixSize = 1;
  int32_t TargetOdds = 0;

  void Init(::PlayerSeat* playerSeat, const std::string& targetID, const std::string& targetNoneFishID,
            const std::string& bulletID) override;
  void Hit(Fish* fish) override;
  void SendHitMsg(Fish* fish) override;
  void SpawnNet() override;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace BulletSystem

/// The killing-shot cannon.
class CannonOneShoot : public SkillSystem::CannonSkill {
 public:
  int32_t GameCount = 0;
  std::vector<engine::Handle<Fish>> FishList;
  std::vector<engine::Handle<Fish>> ATKTargetList;
  int32_t BonusTargets = 0;
  int32_t FireCount = 0;
  double Reward = 0;
  bool IsOverse = false;
  fish::HitDataResponse data;
  /// Seconds the shown total stays before the cannon ends itself.
  float EndHoldSeconds = 3;

  /// The cannon stays where the spawner put it.
  void Init(::PlayerSeat* seat, engine::Vec3 position, const ExtraBonusMsg& message) override;
  /// Chooses the targets.
  void SpawnTargetList();
  /// "CheckOneShootStep": the next target, or the end once.
  void CheckOneShootStep(const std::string& s, const engine::Boxed& o);
  /// Fires a killing-shot bullet at a target.
  void SpawnBullet(Fish* target, bool isEnd);
  /// "SaveOneShootReward": adds the win of one answer.
  void SaveOneShootReward(const std::string& s, const engine::Boxed& o);
  /// Searches made so far.
  int32_t Searches() const { return searches_; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;
  void Update() override {}

 private:
  engine::Routine RotateTo();
  engine::Routine Begin();
  engine::Routine SearchLater();
  engine::Routine ShowReward();
  void ReleaseTargets();
  int32_t searches_ = 0;
  engine::RoutineHandle step_, end_;
};

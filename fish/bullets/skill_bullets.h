#pragma once
// The skill weapons, which strike fish without a bet of their own and report their strikes as
// free hits of the skill or bonus the seat won: the drill (`BulletDrill`: bounces about, 30
// strikes at most, explodes at 6 s handing its strikes left to the seat's bomb, ends at 9.5 s),
// the laser beam (`BulletSkill`: strikes each fish in the beam at most once per 1.5 s, for as
// long as the beam is on), the thunder (`BulletSystem::BulletThunder`: picks fish until the
// bonus's goal odds are used up and strikes them with one lightning chain) and the line effect
// `ChainLightning` (a jagged line between two points, redrawn every few frames).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "fish/bullets/bullets.h"
#include "fish/config/zolv_game.h"

namespace engine {
class Collider2D;
}

class PlayerSeat;
class Fish;

/// The drill of the drill cannon.
class BulletDrill : public engine::Component {
 public:
  engine::Handle<engine::Animator> animator;
  std::string FreegameFishID;
  float bulletSpeed = 800;
  bool is_local = false, is_bot = false;
  bool canmove = true;
  int32_t seat_id = 0, bet_id = 0;
  engine::Handle<PlayerSeat> seat;
  int32_t DrillHitCount = 30;
  engine::Handle<engine::GameObject> canvas2D;
  float fixSize = 1;
  int32_t Basebetindex = 0;

  /// Takes the seat's flags, ids and the granting fish (right after the cannon placed it).
  void Init(bool islocal, bool isbot, int32_t seatid, int32_t betid, int32_t fort_index, PlayerSeat* seat,
            const std::string& FreegameFishID);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;

 private:
  engine::Routine Schedule();
  void Explode();
};

/// The laser beam on the seat's skill collider.
class BulletSkill : public engine::Component {
 public:
  engine::Handle<PlayerSeat> seat;
  std::string FreegameFishID;
  engine::TemplateRef NetPrefab;
  /// Fish UID to the wall-clock milliseconds of its last strike.
  std::map<std::string, int64_t> hit_fish_map;
  engine::Handle<engine::GameObject> NetRoot;
  /// Wall-clock milliseconds as of the last frame.
  int64_t time = 0;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void Update() override;
  void OnTriggerStay2D(engine::Collider2D& other) override;
};

namespace BulletSystem {

/// The thunder of the thunder bonus game.
class BulletThunder : public BulletBase {
 public:
  ZolvGame::BonusGameType BonusType = ZolvGame::BonusGameType::Thunder_OneShoot;
  bool IsEnd = false;
  int32_t GoalOdds = 0;
  /// The fish chosen for this strike, in choice order.
  std::vector<engine::Handle<Fish>> hitFishLog;

  void Init(::PlayerSeat* playerSeat, const std::string& targetID, const std::string& targetNoneFishID,
            const std::string& bulletID, const ExtraBonusMsg& data) override;
  void Hit(Fish* fish) override;
  void SendHitMsg(Fish* fish) override;
  void SpawnNet(engine::Vec3 pos) override;

  void ReadFields(engine::Fields& fields) override;

 private:
  engine::Routine Strike();
};

}  // namespace BulletSystem

/// A jagged line between two points, rebuilt every `frame`-th frame.
class ChainLightning : public engine::Component {
 public:
  float frame = 1;
  float detail = 1;
  float displacement = 15;
  engine::Handle<engine::GameObject> EndPostion;
  engine::Handle<engine::GameObject> StartPosition;
  float yOffset = 0;
  /// The points of the current line (what the line is drawn through).
  std::vector<engine::Vec3> _linePosList;

  /// Splits the segment while its displacement is at least `detail`, appending the points.
  void CollectLinPos(engine::Vec3 startPos, engine::Vec3 destPos, float displace);
  /// Rebuilds the line now.
  void Rebuild();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Update() override;
};

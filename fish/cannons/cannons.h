#pragma once
// Cannons of the fish table. `Cannon` is one of a seat's cannon skins: it fires the seat's
// normal bullets from its muzzle. A skill cannon (`SkillSystem::CannonSkill` and the drill,
// laser and thunder cannons) is made at the seat when it wins a skill or a bonus: it opens,
// counts down, and fires once, on the skill button or when the countdown ends; it is destroyed
// when its skill finishes ("FinishSkill" + seat id), which hands the seat back its shot mode.
// The laser ends after its duration; a robot's drill or thunder cannon, which fires nothing,
// finishes at once.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "fish/config/zolv_game.h"
#include "fish/effects/extra_bonus_msg.h"

namespace engine {
class Animator;
namespace ui {
class Image;
}
}  // namespace engine

class PlayerSeat;
class BulletDrill;

namespace BulletSystem {
class Bullet;
class BulletBase;
}  // namespace BulletSystem

/// A cannon skin of a seat: fires the seat's normal bullets.
class Cannon : public engine::Component {
 public:
  /// The muzzle.
  engine::Handle<engine::GameObject> SpawnPos;
  engine::TemplateRef BulletPrefab;
  engine::Handle<engine::Animator> CannonAnimator;
  std::string CannonShowSoundID, CannonLoopSoundID, CannonFireSoundID;
  std::vector<engine::Handle<engine::ui::Image>> CannonImageList;
  bool IsLocalPlayer = true;

  /// Tints the skin for the local player (white) or another seat (half transparent).
  void Init(bool isLocalPlayer);
  /// A pooled bullet at the muzzle, turned as the cannon, under the bullet root; nullptr when
  /// the skin has no bullet.
  BulletSystem::Bullet* SpawnBullet_New();

  void ReadFields(engine::Fields& fields) override;
};

namespace SkillSystem {

/// A skill cannon: opens, counts down and fires once.
class CannonSkill : public engine::Component {
 public:
  engine::Handle<::PlayerSeat> PlayerSeat;
  ZolvGame::SkillType SkillType = ZolvGame::SkillType::None;
  engine::TemplateRef BulletPrefab;
  engine::Handle<engine::GameObject> SpawnPos;
  engine::Handle<engine::Animator> CannonAnimator;
  std::string CannonShowSoundID, CannonLoopSoundID, CannonFireSoundID;
  /// Seconds from the start to the opening.
  float DelayStartTime = 2;
  /// The local seat's countdown in seconds.
  int32_t DelayFireTime = 20;
  bool IsTiming = false;
  /// Wall-clock milliseconds of the opening.
  int64_t time = 0;
  bool IsExitGame = false;
  ExtraBonusMsg extrabonumsg;
  int32_t temptime = -1;

  /// Takes its seat and message and sits on the seat's cannon mount at `position`.
  virtual void Init(::PlayerSeat* seat, engine::Vec3 position, const ExtraBonusMsg& message);
  /// Binds "ExitGame", "FinishSkill" + seat id and the seat's skill button.
  virtual void BinEvent();
  virtual void UnBinEvent();
  /// Fires unless the seat already fired its skill.
  virtual void AutoFire();
  /// Fires the skill.
  virtual void Fire();
  /// "ExitGame": the table is being left.
  void ExitGame();
  /// "FinishSkill" + seat id: the skill cannon goes.
  void FinishSkill();
  /// A pooled skill bullet placed at the muzzle (the thunder's).
  BulletSystem::BulletBase* SpawnBullet();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  /// The common first part of every Fire.
  void FireCommon(bool untriggerButton);
  /// Fires an event when the table has one; shorthand for the sound cues.
  static void Cue(const std::string& id, bool untrigger = false);
  /// The skill cannon ends on the next frame (a robot's skill that fires nothing).
  void FinishSoon();
  /// Seconds since the opening, whole, truncated.
  int32_t ElapsedSeconds() const;

  std::vector<engine::ScopedConnection> events_;
  engine::RoutineHandle opening_, firing_;

 private:
  engine::Routine Opening();
};

/// The drill cannon: the local seat's press or countdown fires a drill on the next frame.
class CannonSkillDrill : public CannonSkill {
 public:
  void Fire() override;
  /// A pooled drill placed at the muzzle and initialised for the seat.
  BulletDrill* SpawnDrill();

 private:
  engine::Routine FireNextFrame();
};

/// The laser cannon: switches the seat's laser beam on 0.5 s after firing; ends after `Duration`.
class CannonSkillLaser : public CannonSkill {
 public:
  /// Seconds the beam lasts after it is switched on; the skill then finishes.
  float Duration = 8;
  void Fire() override;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  engine::Routine Beam();
};

/// The thunder cannon of the thunder bonus: releases the thunder 2 s after firing.
class CannonSkillThunder : public CannonSkill {
 public:
  void Init(::PlayerSeat* seat, engine::Vec3 position, const ExtraBonusMsg& message) override;
  void Fire() override;

 private:
  engine::Routine Release();
};

}  // namespace SkillSystem

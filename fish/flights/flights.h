#pragma once
// Coin and win flights of the fish table, spawned by the scene's trigger spawners with a
// `FlyCoinMsg` as spawn data: the particle coin flights `FlyCoin` and `FlyCoinRec` (the coins
// gather at the winning seat's coin icon; a local flight announces its arrival once), the win
// text `CoinFX` and the rolling grand-prize counter `CoinSimple`. A particle flight ends its
// object when its particles have finished or after `LifeSeconds`, whichever comes first.
#include <cstdint>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/effects/particle_system.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/ui/text.h"
#include "framework/ui/fly_object.h"

/// Coins that fly out, wait, and are pulled to the target.
class FlyCoin : public FlyObject {
 public:
  engine::Handle<engine::effects::ParticleSystem> ps;
  /// The particle buffer: at most 10 coins move each frame.
  std::vector<engine::effects::Particle> particles = std::vector<engine::effects::Particle>(10);
  /// Seconds after which the flight's object goes whatever its particles do.
  float LifeSeconds = 6;

  engine::Routine Fly() override;
  void Move() override;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override {}
  void OnEnable() override;
  /// Takes the flight record, the particle system (first time: its limit), the place and target.
  void TakeFlight();
  /// Ends the object once the particles have finished or the flight's time is up.
  engine::Routine EndWhenDone();
  /// One frame of the particle pull; `snap` puts an arrived particle on the target.
  void Pull(bool snap);
};

/// Coins that wait 2 s and are pulled to the target, snapping onto it.
class FlyCoinRec : public FlyCoin {
 public:
  using FlyCoin::Fly;
  /// Waits `time` seconds, then pulls the coins when the particle system plays.
  engine::Routine Fly(float time);
  void Move() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

/// The win text of a kill or bonus: "+amount" at the win's place.
class CoinFX : public engine::Component {
 public:
  engine::Handle<engine::ui::Text> textCom;
  std::shared_ptr<FlyCoinMsg> data;
  /// Seconds the text stays before its object goes (0: it stays).
  float LifeSeconds = 0;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
};

/// The grand-prize counter: rolls up to the reward of "CoinSampleData".
class CoinSimple : public engine::Component {
 public:
  engine::Handle<engine::ui::Text> text;
  double Reward = 0;
  /// Roll steps (0.1 s each).
  float EffectTime = 500;
  double result = 0;

  /// "CoinSampleData": a new reward; a roll under way stops and the new one starts.
  void CoinSampleData(const std::string& s, const engine::Boxed& o);
  /// The roll.
  engine::Routine RollNumber();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::ScopedConnection event_;
  engine::RoutineHandle roll_;
};

/// Registers the flight types.
void RegisterFlightTypes();

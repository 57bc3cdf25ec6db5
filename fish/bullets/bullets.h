#pragma once
// Bullets of the fish table. A seat's cannon takes a pooled bullet for every accepted shot; the
// bullet flies straight and bounces off the play area's edges, or homes on the seat's locked
// fish; on its first strike of a hittable fish it reports the hit (the fish server for the
// local seat online, else the local result simulation), asks for a net where it struck and goes
// back to the pool. A bullet that strikes nothing flies and bounces on until it does: the shot is
// paid for, and the seat's cap of live bullets is what bounds them. Nets are pooled particle
// effects that go back to the pool when their particles have finished.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"

namespace engine {
class BoxCollider2D;
class Collider2D;
namespace ui {
class Image;
}
namespace effects {
class ParticleSystem;
}
}  // namespace engine

class PlayerSeat;
class Fish;
struct ExtraBonusMsg;

namespace BulletSystem {

/// The object of "SpawnNet": where to show which net, and whether it is the local player's.
struct ShowNetData {
  /// False draws the net half transparent.
  bool IsLocal = false;
  /// The net template; a request without one shows nothing.
  engine::TemplateRef NetPrefab;
  /// World x and y of the net.
  engine::Vec2 Pos{};
  float DelayTime = 0;
};

/// The base of every bullet (normal, thunder, killing shot): the seat it belongs to, its ids and
/// targets, and the net request that ends it.
class BulletBase : public engine::Component {
 public:
  engine::TemplateRef NetPrefab;
  std::string BulletUID;
  int32_t BetIndex = 0;
  int32_t BetID = 0;
  int32_t SeatID = 0;
  /// Design speed in canvas units per second.
  float Speed = 800;
  /// The speed in use: Speed times the canvas scale factor.
  float SpeedBullet = 800;
  std::string TargetFishID, TargetNoneFishID;
  /// Trigger-bus id of the strike's sound cue.
  std::string BulletSoundID;
  engine::Handle<engine::ui::Image> BulletImage;
  engine::Handle<engine::BoxCollider2D> Collider;
  bool CanHit = true;
  bool CanMove = true;
  bool IsLocal = false;
  bool IsBot = false;
  /// A free bullet of the auto-cannons (set on its template).
  bool IsFreeSpin = false;
  engine::Handle<engine::GameObject> Canvas2D;
  engine::Vec2 DirNoneTarget{};
  engine::Handle<PlayerSeat> PlayerSeat;
  engine::Handle<Fish> TargetFish;
  engine::Handle<Fish> TargetNoneFish;

  /// Prepares a fresh or reused bullet for a seat's shot.
  virtual void Init(::PlayerSeat* playerSeat, const std::string& targetID, const std::string& targetNoneFishID,
                    const std::string& bulletID);
  /// A bonus bullet's set-up (the thunder's); nothing here.
  virtual void Init(::PlayerSeat* playerSeat, const std::string& targetID, const std::string& targetNoneFishID,
                    const std::string& bulletID, const ExtraBonusMsg& data);
  /// Strikes a fish; nothing here.
  virtual void Hit(Fish* fish);
  /// Reports a strike; nothing here.
  virtual void SendHitMsg(Fish* fish);
  /// A net at the bullet's own place (drawn half transparent); the bullet goes back to the pool.
  virtual void SpawnNet();
  /// A net at a world point; the bullet goes back to the pool.
  virtual void SpawnNet(engine::Vec3 pos);
  /// The bullet leaves its seat's bullet map.
  virtual void UpdateBulletMap();

  void ReadFields(engine::Fields& fields) override;

 protected:
  /// Fires "SpawnNet" with the bullet's template at `pos`.
  void RequestNet(engine::Vec3 pos, bool isLocal);
  /// Switches the bullet's collider.
  void SetCollider(bool on);
  /// The fish of a contact's collider when it is a target, else nullptr.
  static Fish* TargetOf(engine::Collider2D& other);
};

/// The normal bullet: straight with edge bounces, or homing on a locked fish.
class Bullet : public BulletBase {
 public:
  /// The seat's free bullets left when this free bullet was fired.
  int32_t FreeBulletID = 0;

  void Init(::PlayerSeat* playerSeat, const std::string& targetID, const std::string& targetNoneFishID,
            const std::string& bulletID) override;
  void Hit(Fish* fish) override;
  void SendHitMsg(Fish* fish) override;
  /// One frame of flight.
  void MoveLogic();

 protected:
  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;

 private:
  bool speed_taken_ = false;
};

}  // namespace BulletSystem

/// A net effect: particle systems tinted half transparent for other seats' strikes; back to the
/// pool once its particles have finished.
class Net : public engine::Component {
 public:
  std::vector<engine::Handle<engine::effects::ParticleSystem>> Particles;
  engine::Color Alpha{1, 1, 1, 0.5f};
  bool OpenAlpha = false;
  /// Seconds a net without live particles stays before it goes back to the pool.
  float HoldSeconds = 1;

  /// Tints the particles with Alpha (isAlpha) or white.
  void SetColor(bool isAlpha);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;

 private:
  float shown_ = 0;
};

/// The table's "SpawnNet" handler: takes the requested net from the pool, places it under the
/// bullet root and tints it.
class NetSpawner : public engine::Component {
 public:
  /// "SpawnNet": a `ShowNetData` object shows its net; anything else shows nothing.
  void SpawnNet(const std::string& s, const engine::Boxed& o);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::ScopedConnection event_;
};

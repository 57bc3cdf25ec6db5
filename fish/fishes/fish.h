#pragma once
// Fish and fish groups on the table's paths. A `FishGroup` moves its slots along a path by the
// table clock; each slot holds one pooled `Fish`. A fish's `Posto2D` keeps a flat proxy on the
// table canvas (`Fish2DCollider`, with a 2D box collider that bullets meet and clicks reach).
// Kills fly coins through the trigger bus and send the fish back to the registry's pool.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "fish/fish_events.h"
#include "fish/fishes/spawn_records.h"
#include "fish/net/fish_records.h"
#include "framework/ui/fly_coin_msg.h"

namespace engine {
class BoxCollider2D;
class Path;
}  // namespace engine

class FishGroup;
class FishHPBar;

/// Samples a path at time fraction t with the table's reverse flag: a mirrored point is
/// (1280 - x, 720 - y, z) and a mirrored direction is negated.
engine::Vec3 SamplePathPoint(const engine::Path& path, float t, bool reverse);
/// The path's direction at t, negated when reversed.
engine::Vec3 SamplePathDirection(const engine::Path& path, float t, bool reverse);

/// One fish: its id, type and odds, its proxy, hit and kill reactions and its death.
class Fish : public engine::Component {
 public:
  engine::Handle<engine::GameObject> Center;
  engine::Handle<engine::GameObject> Fish2D;
  engine::Handle<engine::BoxCollider2D> FishCollider2D;
  /// Seconds the death animation plays; 0: the fish has no death animation and goes at once.
  float deadSeconds = 0.6f;
  std::string UID;
  int32_t TypeID = 0;
  int32_t KillBySeatID = -1;
  std::string GoldEventID = fish_events::kSpawnGoldCoin;
  bool NotInScreen = true;
  bool IsDead = false;
  bool isSpecial = false;
  bool CanHit = true;
  std::vector<int32_t> Odds;
  engine::Handle<FishGroup> FishGroupComponent;
  int32_t FishGroupIndex = 0;
  float side_x = 0, side_y = 0;
  float betvalue = 0;
  /// Hit flashes shown (the hit reaction's count).
  int32_t hitFlashes = 0;

  /// Prepares a pooled fish for a new life.
  void init(const std::string& uid, int32_t typeId, std::vector<int32_t> odd, FishGroup* group, int32_t index);
  /// The HP-bar variant's set-up; a plain fish does nothing here.
  virtual void init(const std::string& uid, int32_t typeId, std::vector<int32_t> odd, FishGroup* group, int32_t index,
                    FishHPBar* hpBar, bool showHpBar);
  /// Attaches the proxy.
  void SetFish2D(engine::GameObject* fish2D);
  /// Applies a kill by a seat: coins, credit, death.
  void kill(int32_t killBySeatId, const fish::HitDataResponse& killMsg, bool UpgradeCredit);
  /// Hit flash; a local hit also shows the price mark.
  virtual void Hit(double bet, bool islocal);
  /// Back to the pool.
  virtual void OnDie();
  /// Shows the price mark of the fish type.
  void OnPointEnter();
  /// "SetAspectRatio": takes the canvas half sizes.
  void RefreshSide(const std::string& text, const engine::Boxed& obj);
  /// Bonus games: only type 20005 stays hittable while `status` is set.
  virtual void SetHitStatus_Special(bool status);
  /// Resumes the fish's group.
  void MoveContinue();
  /// Pauses the fish's group.
  void MovePause();
  /// The proxy's world position (the aim point).
  engine::Vec2 GetHitPos() const;
  /// True while the fish is on screen, alive and hittable.
  bool CheckIsTarget() const { return !NotInScreen && !IsDead && CanHit; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  float deadLeft_ = 0;
  engine::ScopedConnection aspect_;
};

/// A formation of fish that moves along a path by the table clock.
class FishGroup : public engine::Component {
 public:
  std::string SpawnPoolName;
  int32_t GroupID = 0;
  int32_t PathID = 0;
  float LifeTime = 0;
  int64_t PathStartTime = 0, PathEndTime = 0;
  bool canMove = true;
  int32_t childCount = 0;
  std::vector<engine::Handle<Fish>> childComponent;
  const engine::Path* path = nullptr;
  engine::Vec3 clearPos{};
  float pass = 0;
  float currentTime = 0, time = 0;
  bool isClearScene = false;
  bool issendFishGroupDestroy = false;

  /// Takes the queued group's ids and times and its path; the group starts on the path's first point.
  void init(const Group_info& groupinfo);
  /// A fish of the group died.
  void onChildDestroy(int32_t index);
  /// The group's end: its fish back to the pool, "FishGroupDestroy" once, the object destroyed.
  void OnDie();
  /// "ClearSceneFish": the group leaves along its heading.
  void ClearSceneFish(const std::string& text, const engine::Boxed& obj);

 protected:
  void Update() override;

 private:
  void ClearStep(float dt);
  bool dying_ = false;
  bool pathMissingLogged_ = false;
  engine::ScopedConnection clear_;
};

class PlayerSeatView;

/// The fish's flat proxy on the table canvas: clicks, double clicks and the bonus marker.
class Fish2DCollider : public engine::Component {
 public:
  float Interval = 1;
  double firstClicked = -1000, secondClIcked = -1000;
  engine::Handle<engine::GameObject> RedMark;
  engine::Handle<engine::GameObject> OriFishObj;
  engine::Handle<Fish> fish;
  engine::Handle<engine::BoxCollider2D> boxCollider;

  /// Stores the fish and applies the bonus marker rule.
  void init(Fish* f);
  /// "SetBonusGameStatus": the marker follows the table's bonus state.
  void SetBonusGameStatus(const std::string& text, const engine::Boxed& obj);
  /// A click on the proxy: fire, click or double click.
  void OnPointerClick();
  /// The pointer entered the proxy.
  void OnPointerEnter();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  void ApplyMarker();
  engine::ScopedConnection bonus_;
};

/// Keeps a fish's proxy on the canvas at the projected position of the fish, sized by depth.
class Posto2D : public engine::Component {
 public:
  float proportion = 1;
  engine::TemplateRef fish2DPrefab;
  /// The fish's body size (length, height) at depth 40.
  engine::Vec2 bodySize{1, 1};
  float zoom = 100;
  engine::Vec2 vector2{};
  engine::Handle<engine::GameObject> fish2d;
  int32_t IsLookDown = 0;
  /// A FishDontRotate on the fish or below it: the proxy keeps its own rotation.
  bool is_dontrot = false;

  /// "SetIsLookDown": the camera's view.
  void SetIsLookDown(const std::string& text, const engine::Boxed& obj);
  /// Destroys the proxy.
  void RemoveFish2d();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 protected:
  engine::ScopedConnection look_;
  engine::Handle<engine::BoxCollider2D> box_;
  engine::Vec3 lastRight_{0, 0, 0};
  engine::Quat rotation_{};
};

/// Keeps the part of a fish it sits on upright: every frame its up axis is the world up. Its presence
/// also keeps the fish's proxy from turning with the fish.
class FishDontRotate : public engine::Component {
 protected:
  void Update() override;
};

/// Shows its object mirrored while it is on the left of the table (world x below -15) and as
/// authored on the right (above 15); in between it keeps the last of the two.
class LookAtMainCamera : public engine::Component {
 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Vec3 scale_{1, 1, 1};
  engine::Vec3 mirrored_{-1, 1, 1};
};

/// Follows a table path by time for a decoration object: over `life_t` seconds it moves its object
/// along the path `PathId` of the table's settings (GameSetting::GetPath), turns it along the path and
/// lets its parts trail behind, and destroys the object at the end. Without a path it does nothing.
class MoveOnPath : public engine::Component {
 public:
  int32_t PathId = 0;
  /// Seconds since the start.
  float current_t = 0;
  /// Seconds from path start to end.
  float life_t = 10;
  const engine::Path* path = nullptr;

  void init(int32_t id, float lifetime);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;
};

/// Registers the fish types of this folder.
void RegisterFishesTypes();

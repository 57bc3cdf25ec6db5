/*
 * Moves pooled bullets, turns contacts into hit reports and shows a net where they land. Init
 * prepares a bullet for its shot; MoveLogic then homes on a locked fish or flies straight, and
 * either closeness or a collider contact leads to Hit. Hit reports through SendHitMsg and ends in
 * SpawnNet, which broadcasts a net request, returns the bullet to the pool and removes it from its
 * seat. NetSpawner answers that request with a pooled Net, which goes back to the pool by itself.
 * TargetFish selects the flight mode, and CanHit allows one reported hit for each Init.
 */
#include "fish/bullets/bullets.h"

#include <cmath>

#include "engine/effects/particle_system.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/time.h"
#include "engine/ui/image.h"
#include "fish/bullets/weapon_links.h"
#include "fish/config/game_setting.h"
#include "fish/config/zolv_game.h"
#include "fish/effects/extra_bonus_msg.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_manager.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/assets/pool.h"
#include "framework/events/trigger_manager.h"

namespace BulletSystem {

namespace {

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

Fish* Registered(const std::string& uid) {
  // Gives null for an empty UID or a missing registry, so callers can treat both as a fish that is
  // gone.
  FishManager* registry = FishManager::instance;
  return registry != nullptr && !uid.empty() ? registry->GetFishData(uid) : nullptr;
}

engine::Vec3 FishPoint(const Fish& fish) {
  const engine::GameObject* proxy = fish.Fish2D.Get();
  return proxy != nullptr ? proxy->transform().Position() : fish.transform().Position();
}

}  // namespace

// ---- BulletBase ----

void BulletBase::ReadFields(engine::Fields& f) {
  f.Read("NetPrefab", NetPrefab);
  f.Read("Speed", Speed);
  f.Read("BulletSoundID", BulletSoundID);
  f.Read("BulletImage", BulletImage);
  f.Read("Collider", Collider);
  f.Read("CanMove", CanMove);
  f.Read("IsFreeSpin", IsFreeSpin);
}

void BulletBase::Init(::PlayerSeat* playerSeat, const std::string& targetID, const std::string& targetNoneFishID,
                      const std::string& bulletID) {
  // A pooled bullet still carries the state of its last shot, so the scale, targets, collider, hit
  // flag and colour are set again here.
  transform().localScale = {1, 1, 1};
  PlayerSeat = engine::Handle<::PlayerSeat>(playerSeat);
  if (playerSeat != nullptr) {
    SeatID = playerSeat->SeatID;
    BetIndex = BetID = playerSeat->BetID;
    IsLocal = playerSeat->IsLocal;
    IsBot = playerSeat->IsBot;
  }
  TargetFishID.clear();
  TargetNoneFishID.clear();
  TargetFish = {};
  TargetNoneFish = {};
  if (!targetID.empty()) {
    TargetFishID = targetID;
    if (Fish* fish = Registered(targetID)) {
      // A homing bullet lands by distance in MoveLogic; with the collider off it does not strike
      // other fish on the way.
      SetCollider(false);
      TargetFish = engine::Handle<Fish>(fish);
    } else {
      // Without a registered target the bullet flies straight and needs its collider to hit
      // anything.
      SetCollider(true);
      engine::log::Info(">>> Can't find target UID：{}", targetID);
    }
  }
  // This fish only gives the first heading. MoveLogic homes on TargetFish alone, and turns the
  // collider back on at the first step without one.
  if (!targetNoneFishID.empty()) {
    TargetNoneFishID = targetNoneFishID;
    if (Fish* fish = Registered(targetNoneFishID)) {
      SetCollider(false);
      TargetNoneFish = engine::Handle<Fish>(fish);
      DirNoneTarget = weapons::Direction2D(transform().Position(), fish->GetHitPos());
      weapons::SetUpDirection(transform(), DirNoneTarget);
    }
  }
  BulletUID = bulletID;
  CanHit = true;
  SetEnabled(true);
  // Bullets of other seats are drawn half transparent.
  if (engine::ui::Image* image = BulletImage.Get()) image->color = {1, 1, 1, IsLocal ? 1.f : 0.5f};
}

void BulletBase::Init(::PlayerSeat*, const std::string&, const std::string&, const std::string&, const ExtraBonusMsg&) {
}

void BulletBase::Hit(Fish*) {}

void BulletBase::SendHitMsg(Fish*) {}

void BulletBase::RequestNet(engine::Vec3 pos, bool isLocal) {
  auto net = std::make_shared<ShowNetData>();
  net->Pos = {pos.x, pos.y};
  net->IsLocal = isLocal;
  net->DelayTime = 0;
  net->NetPrefab = NetPrefab;
  TriggerManager::Broadcast(fish_events::kSpawnNet, TriggerType::Trigger, "", engine::Boxed(net));
}

void BulletBase::SpawnNet() {
  // Requested before the bullet goes back to the pool, while its position is still that of the
  // shot.
  RequestNet(transform().Position(), false);
  weapons::ReturnToPool(gameObject());
  UpdateBulletMap();
}

void BulletBase::SpawnNet(engine::Vec3 pos) {
  RequestNet(pos, IsLocal);
  weapons::ReturnToPool(gameObject());
  UpdateBulletMap();
}

void BulletBase::UpdateBulletMap() {
  // Called after the return to the pool, so it relies on BulletUID and PlayerSeat still holding
  // the values of this shot.
  if (::PlayerSeat* seat = PlayerSeat.Get()) seat->RemoveBullet(BulletUID);
}

void BulletBase::SetCollider(bool on) {
  // MoveLogic calls this every frame in straight flight, so the collider is touched only when its
  // state changes.
  if (engine::BoxCollider2D* c = Collider.Get(); c != nullptr && c->Enabled() != on) c->SetEnabled(on);
}

Fish* BulletBase::TargetOf(engine::Collider2D& other) {
  const Fish2DCollider* proxy = other.gameObject().GetComponent<Fish2DCollider>();
  // Gives null for a collider that stands for no fish and for a fish that is not a valid target
  // now.
  Fish* fish = proxy != nullptr ? proxy->fish.Get() : nullptr;
  return fish != nullptr && fish->CheckIsTarget() ? fish : nullptr;
}

// ---- Bullet ----

void Bullet::Init(::PlayerSeat* playerSeat, const std::string& targetID, const std::string& targetNoneFishID,
                  const std::string& bulletID) {
  BulletBase::Init(playerSeat, targetID, targetNoneFishID, bulletID);
}

void Bullet::Start() {
  Canvas2D = engine::Handle<engine::GameObject>(weapons::TableCanvas());
  if (!speed_taken_) {
    // A pooled bullet keeps the speed of its first start.
    SpeedBullet = Speed * weapons::CanvasScale();
    speed_taken_ = true;
  }
}

void Bullet::Update() {
  // A bullet that strikes nothing flies and bounces on: there is no lifetime.
  if (CanMove) MoveLogic();
}

void Bullet::MoveLogic() {
  const float dt = engine::Time::deltaTime;
  Fish* target = TargetFish.Get();
  if (target == nullptr) {
    SetCollider(true);
    engine::Transform& t = transform();
    // The heading is the bullet's own up axis, so the rotation alone steers it. At a SpeedBullet
    // of 600, a frame of 1/60 s moves it 10 units.
    t.localPosition = t.localPosition + (t.localRotation * engine::Vec3{0, 1, 0}) * (SpeedBullet * dt);
    GameLogic::BulletScreenSide(t, false);
    return;
  }
  // A live handle is not enough: the fish must still be the one registered under the locked UID
  // and still count as a target.
  if (Registered(TargetFishID) != target || !target->CheckIsTarget()) {
    // The locked fish is gone: the bullet flies straight on from its heading.
    TargetFish = {};
    SetCollider(true);
    // The bullet stands still for this frame; straight flight begins with the next Update.
    return;
  }
  const engine::Vec2 hit = target->GetHitPos();
  const engine::Vec3 pos = transform().Position();
  const engine::Vec2 d = weapons::Direction2D(pos, hit);
  if (engine::Vec2::Distance(hit, {pos.x, pos.y}) < 30) {
    // Copied before Hit, which may return the bullet to the pool.
    const bool bot = IsBot;
    const std::string sound = BulletSoundID;
    Hit(target);
    if (!bot && !sound.empty()) TriggerManager::Broadcast(sound, TriggerType::Trigger);
    return;
  }
  transform().SetPosition(pos + engine::Vec3{d.x, d.y, 0} * (SpeedBullet * dt));
  // Turning the bullet with its flight also gives it the heading it keeps if the target is lost.
  weapons::SetUpDirection(transform(), d);
}

void Bullet::OnTriggerEnter2D(engine::Collider2D& other) {
  if (Fish* fish = TargetOf(other)) Hit(fish);
}

void Bullet::Hit(Fish* fish) {
  if (fish == nullptr) return;
  // Returns before the collider is switched off and CanHit is cleared, so the bullet can still hit
  // another fish.
  if (IsFreeSpin && ZolvGame::IsSpecialFish(fish->TypeID)) {
    TargetFish = {};  // a free bullet passes through special fish
    return;
  }
  SetCollider(false);
  double bet = GameSetting::GetBetNum(BetID).value_or(0);
  // A second contact after a reported hit ends here, without another report or net.
  if (!CanHit) return;
  ::PlayerSeat* seat = PlayerSeat.Get();
  if (IsLocal) {
    // The local bullet still ends with a net, but no hit is reported for a fish that can no longer
    // be hit.
    if (!Enabled() || !fish->CheckIsTarget()) {
      SpawnNet(FishPoint(*fish));
      return;
    }
    if (const FishModel* model = GameSetting::GetFishModel(fish->TypeID);
        model != nullptr && seat != nullptr && (model->item_id == 4 || model->item_id == 2)) {
      const engine::Vec2 p = fish->GetHitPos();
      // FGSignFly::Start places its sign at this point, so it is stored before the hit is
      // reported.
      seat->FGSignPos = {p.x, p.y, 0};
    }
    SendHitMsg(fish);
    CanHit = false;
    // A free shot counts with the seat's first bet value, in line with SendHitMsg, which sends the
    // first bet id.
    if (IsFreeSpin && seat != nullptr) bet = weapons::FirstBetValue(*seat);
    fish->Hit(bet, IsLocal);
    if (!Blank(BulletSoundID)) TriggerManager::Broadcast(BulletSoundID, TriggerType::Trigger);
  } else {
    // Hits of other seats are passed to SendHitMsg as well, but without the fish's own Hit call or
    // the sound.
    SendHitMsg(fish);
    CanHit = false;
  }
  SpawnNet(FishPoint(*fish));
}

// A normal shot reports the bet index taken in Init; a free shot uses a separate message with the
// seat's first bet id and the Autocannons game type.
void Bullet::SendHitMsg(Fish* fish) {
  const ::PlayerSeat* seat = PlayerSeat.Get();
  if (!IsFreeSpin) {
    fish::HitDataRequest hit;
    hit.SeatID = SeatID;
    hit.BulletID = BulletUID;
    hit.BetIndex = BetIndex;
    hit.FishID = fish->UID;
    hit.TypeID = fish->TypeID;
    weapons::ReportHit(seat, hit);
    return;
  }
  // Hit already filters special fish for free bullets; this check keeps the rule for a direct call
  // too.
  if (ZolvGame::IsSpecialFish(fish->TypeID)) return;
  fish::FreeSpinData hit;
  hit.SeatID = SeatID;
  hit.BetIndex = seat != nullptr ? weapons::FirstBetId(*seat) : 0;
  hit.FishID = fish->UID;
  hit.TypeID = fish->TypeID;
  hit.FreegameType = static_cast<int32_t>(ZolvGame::FreeGameType::Autocannons);
  hit.BulletID = BulletUID;
  hit.FreegameFishID = "";
  weapons::ReportFreeHit(seat, hit);
}

}  // namespace BulletSystem

// ---- Net ----

void Net::ReadFields(engine::Fields& f) {
  f.Read("Particles", Particles);
  f.Read("Alpha", Alpha);
  f.Read("HoldSeconds", HoldSeconds);
}

void Net::SetColor(bool isAlpha) {
  if (Particles.empty()) return;
  const engine::Color c = isAlpha ? Alpha : engine::Color{1, 1, 1, 1};
  // Both ends of the start colour range get the same value, so new particles do not vary in
  // colour.
  for (const auto& h : Particles)
    if (engine::effects::ParticleSystem* ps = h.Get()) ps->startColorMin = ps->startColorMax = c;
  OpenAlpha = isAlpha;
}

// A pooled net is enabled again for each use, so its hold time must start from zero.
void Net::OnEnable() { shown_ = 0; }

void Net::Update() {
  shown_ += engine::Time::deltaTime;
  bool alive = false;
  for (const auto& h : Particles)
    if (const engine::effects::ParticleSystem* ps = h.Get(); ps != nullptr && ps->IsAlive()) alive = true;
  // The net goes back to the pool once its particles have finished (a net without particle
  // systems after its hold time).
  if (!alive && (!Particles.empty() || shown_ >= HoldSeconds)) weapons::ReturnToPool(gameObject());
}

void Net::OnDisable() {
  // Only a tinted net needs its particles set back to white, so that its next use does not inherit
  // the tint.
  if (!OpenAlpha) return;
  for (const auto& h : Particles)
    if (engine::effects::ParticleSystem* ps = h.Get()) ps->startColorMin = ps->startColorMax = {1, 1, 1, 1};
  OpenAlpha = false;
}

// ---- NetSpawner ----

void NetSpawner::Awake() {
  event_ = TriggerManager::Connect(fish_events::kSpawnNet, TriggerCallBack::Bind(this, &NetSpawner::SpawnNet), {});
}

void NetSpawner::OnDestroy() { event_ = {}; }

void NetSpawner::SpawnNet(const std::string&, const engine::Boxed& o) {
  const BulletSystem::ShowNetData* request = o.As<BulletSystem::ShowNetData>();
  // A request with another payload or without a prefab is dropped, and so is one made while there
  // is no pool.
  if (request == nullptr || !request->NetPrefab) return;
  SharedObjectPool* pool = SharedObjectPool::GetInstance();
  engine::GameObject* net =
      pool != nullptr ? pool->CreateObject(request->NetPrefab.Name(), PoolTemplate(request->NetPrefab)) : nullptr;
  if (net == nullptr) return;
  engine::Transform& t = net->transform();
  // The parent is set before the position, so that reparenting cannot move the net off the
  // requested point.
  if (engine::Transform* root = weapons::BulletRoot()) t.SetParent(root, true);
  // The request carries only x and y; the net keeps its own depth.
  t.SetPosition({request->Pos.x, request->Pos.y, t.Position().z});
  t.localRotation = engine::Quat::Identity();
  // Nets not marked as local get the Alpha tint, including those from SpawnNet without a position,
  // which passes false.
  if (Net* n = net->GetComponent<Net>()) n->SetColor(!request->IsLocal);
}

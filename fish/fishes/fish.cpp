/*
 * Runs the fish on the table from spawn to pool. A FishGroup follows its path and carries fish in
 * child slots, while Posto2D gives a fish a flat proxy on the canvas and Fish2DCollider turns
 * clicks on that proxy into events. Fish::kill shows the win and starts the death; Fish::OnDie
 * returns the fish to the pool and reports to its group, which ends when its last fish has gone.
 * Table, seats and paths come through the table port, which may be absent, so its users check for
 * null.
 */
#include "fish/fishes/fish.h"

#include <algorithm>
#include <cmath>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/path.h"
#include "engine/physics2d.h"
#include "engine/system_info.h"
#include "engine/time.h"
#include "engine/world.h"
#include "fish/config/game_setting.h"
#include "fish/config/zolv_game.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish_manager.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/fishes/simulation_fish.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"

namespace {

// Turns a direction into a rotation about z; 57.29578 converts radians to degrees. Straight up,
// (0, 1), gives 90 degrees, and a zero vector gives 0.
engine::Quat HeadingRotation(engine::Vec3 dir) {
  const float deg = std::atan2(dir.y, dir.x) * 57.29578f;
  return engine::Quat::Euler({0, 0, deg});
}

}  // namespace

engine::Vec3 SamplePathPoint(const engine::Path& path, float t, bool reverse) {
  engine::Vec3 p = path.PointAt(std::clamp(t, 0.f, 1.f));
  // Reversed, the point makes a half turn about the middle of a 1280 by 720 field: (100, 50)
  // becomes (1180, 670). SamplePathDirection negates the tangent to match, so both have to get the
  // same flag.
  if (reverse) p = {1280.f - p.x, 720.f - p.y, p.z};
  return p;
}

engine::Vec3 SamplePathDirection(const engine::Path& path, float t, bool reverse) {
  engine::Vec3 d = path.TangentAt(std::clamp(t, 0.f, 1.f));
  return reverse ? -d : d;
}

// ---- Fish ----

void Fish::ReadFields(engine::Fields& f) {
  f.Read("deadSeconds", deadSeconds);
  f.Read("GoldEventID", GoldEventID);
}

void Fish::Awake() {
  Center = engine::Handle<engine::GameObject>(&gameObject());
  aspect_ =
      TriggerManager::Connect(framework_events::kSetAspectRatio, TriggerCallBack::Bind(this, &Fish::RefreshSide), {});
}

void Fish::OnDestroy() {
  // Posto2D creates the proxy outside this object's hierarchy, so it would stay behind if it were
  // not removed here.
  if (Fish2D) engine::World::Current().MarkDestroy(Fish2D.Get());
}

// Prepares a new fish or one taken from the pool, so it has to reset whatever the last life left
// behind, such as the death countdown and the hit flag.
void Fish::init(const std::string& uid, int32_t typeId, std::vector<int32_t> odd, FishGroup* group, int32_t index) {
  UID = uid;
  Odds = std::move(odd);
  FishGroupComponent = engine::Handle<FishGroup>(group);
  FishGroupIndex = index;
  TypeID = typeId;
  KillBySeatID = -1;
  gameObject().SetActive(true);
  // Counts as off screen until the first Update has measured the proxy.
  NotInScreen = true;
  IsDead = false;
  CanHit = true;
  deadLeft_ = 0;
  FishTablePort* table = GetFishTablePort();
  const float coin = table ? table->GetSenceValue(table->PavilionId()) : 0.f;
  // The coin value of the hall times the first odds: 0.5 with odds {20, 30} gives 10. Without odds
  // or a table it is 0.
  betvalue = coin * static_cast<float>(Odds.empty() ? 0 : Odds[0]);
  transform().SetRotation(engine::Quat::Identity());
  // A new fish may have no proxy yet; SetFish2D switches it on when Posto2D hands it over.
  if (Fish2D) Fish2D->SetActive(true);
  isSpecial = ZolvGame::IsSpecialFish(TypeID);
}

void Fish::init(const std::string&, int32_t, std::vector<int32_t>, FishGroup*, int32_t, FishHPBar*, bool) {}

void Fish::SetFish2D(engine::GameObject* fish2D) {
  Fish2D = engine::Handle<engine::GameObject>(fish2D);
  FishCollider2D =
      engine::Handle<engine::BoxCollider2D>(fish2D ? fish2D->GetComponent<engine::BoxCollider2D>() : nullptr);
  if (fish2D) fish2D->SetActive(true);
}

void Fish::RefreshSide(const std::string&, const engine::Boxed&) {
  if (FishTablePort* table = GetFishTablePort()) {
    const engine::Vec2 half = table->CanvasHalfSize();
    side_x = half.x;
    side_y = half.y;
  }
}

void Fish::Update() {
  // On-screen test of the proxy: the edge itself counts as off screen.
  if (FishTablePort* table = GetFishTablePort(); table && Fish2D) {
    engine::Vec2 half = table->CanvasHalfSize();
    // A screen narrower than high (portrait) turns the canvas: its halves swap.
    if (engine::SystemInfo::ScreenWidth() < engine::SystemInfo::ScreenHeight()) std::swap(half.x, half.y);
    if (side_x != half.x) {
      side_x = half.x;
      side_y = half.y;
    }
    const engine::Vec3 p = Fish2D->transform().localPosition;
    NotInScreen = !(-side_x < p.x && p.x < side_x && -side_y < p.y && p.y < side_y);
  }
  // Runs only while a death animation is due; OnDie clears IsDead, so the countdown ends with it.
  if (IsDead) {
    deadLeft_ -= engine::Time::deltaTime;
    if (deadLeft_ <= 0) OnDie();
  }
}

// The amount is ignored here, since a hit takes no life from the fish: it only counts a flash and,
// for the local player, shows the price mark as pointing at the fish does.
void Fish::Hit(double, bool islocal) {
  ++hitFlashes;
  if (islocal) OnPointEnter();
}

void Fish::OnPointEnter() {
  if (FishTablePort* table = GetFishTablePort()) table->SetMarkPriceIcon(TypeID, Fish2D.Get());
}

// Shows a win and starts the death. The coin message is filled first, from the proxy's position
// while it is still known, then credit and coins go out, and only then may OnDie recycle the fish.
void Fish::kill(int32_t killBySeatId, const fish::HitDataResponse& killMsg, bool UpgradeCredit) {
  // A second win on a dying fish (another seat's kill, a bonus strike) still shows its coins and
  // credit; the fish dies only once.
  const bool dying = IsDead;
  IsDead = true;
  FishTablePort* table = GetFishTablePort();
  FishSeatPort* seat = table ? table->GetSeat(killBySeatId) : nullptr;
  auto msg = std::make_shared<FlyCoinMsg>();
  msg->Pos = Fish2D ? Fish2D->transform().Position() : transform().Position();
  // Without a seat the message keeps its default target, and the kill is shown with silver coins.
  if (seat) {
    msg->TargetPos = seat->GoldIconPosition();
    msg->TargetPos.z = 0;
    msg->IsLocal = seat->IsLocal();
  }
  msg->Odds = killMsg.Odds;
  msg->Win = killMsg.Win;
  // Rounded to a whole number and limited to 10: odds of 25 fly 10 coins, odds of 3.2 fly 3, odds
  // of 0.4 none.
  msg->CoinCount = ZolvGame::GetCoinCount(static_cast<int32_t>(std::nearbyint(killMsg.Odds)));
  msg->BombDelayTime = 0;
  // An inactive proxy is also skipped by Posto2D::LateUpdate, so it stays where it was.
  if (Fish2D) Fish2D->SetActive(false);
  if (!dying)
    transform().SetParent(FishManager::instance && FishManager::instance->FishPool
                              ? &FishManager::instance->FishPool->transform()
                              : nullptr,
                          true);
  if (UpgradeCredit && seat) seat->updateCreditByKill(killMsg);
  if (seat && seat->IsLocal()) {
    TriggerManager::Broadcast(GoldEventID, TriggerType::Trigger, {}, engine::Boxed(msg));
    TriggerManager::Broadcast(fish_events::kSpawnCoinText, TriggerType::Trigger, {}, engine::Boxed(msg));
  } else {
    TriggerManager::Broadcast(fish_events::kSpawnSilverCoin, TriggerType::Trigger, {}, engine::Boxed(msg));
  }
  const bool grand = killMsg.Odds >= 100;
  if (dying) {
    // the death animation already runs
  } else if (deadSeconds > 0) {
    // Update counts this down and then calls OnDie. A second kill during that time leaves the
    // countdown as it is.
    deadLeft_ = deadSeconds;
  } else {
    OnDie();
  }
  // From odds of 100 the grand prize is shown as well, even on a fish that is already dying.
  if (grand) {
    TriggerManager::Broadcast(fish_events::kSpawnGrandPrize + std::to_string(killBySeatId), TriggerType::Trigger, {},
                              engine::Boxed(killMsg.Win));
  }
}

// Ends this life of the fish. The pool and registry are told first and the group last, because the
// group may end itself in answer.
void Fish::OnDie() {
  if (Fish2D) Fish2D->SetActive(false);
  gameObject().SetActive(false);
  // Parks the fish far outside the visible field until it is reused.
  transform().SetPosition({-2000, 2000, 0});
  transform().SetRotation(engine::Quat::Identity());
  IsDead = false;
  deadLeft_ = 0;
  FishManager* registry = FishManager::instance;
  if (registry) {
    registry->OnPushPool(TypeID, &gameObject());
    registry->removeFish(UID, this);
  }
  FishGroup* group = FishGroupComponent.Get();
  // Cleared before the call, so that a repeated OnDie cannot lower the group's count a second time
  // for the same fish.
  FishGroupComponent = {};
  if (group) group->onChildDestroy(FishGroupIndex);
}

// While the status is set, a fish cannot be hit, except type 20005, which stays open to hits in
// both states.
void Fish::SetHitStatus_Special(bool status) { CanHit = TypeID == 20005 || !status; }

void Fish::MoveContinue() {
  if (FishGroupComponent) FishGroupComponent->canMove = true;
}

// Stops the whole group, including its other fish. A group that is clearing the scene still moves,
// since FishGroup::Update handles that before it looks at canMove.
void Fish::MovePause() {
  if (FishGroupComponent) FishGroupComponent->canMove = false;
}

engine::Vec2 Fish::GetHitPos() const {
  const engine::Vec3 p = Fish2D ? Fish2D->transform().Position() : transform().Position();
  return {p.x, p.y};
}

// ---- FishGroup ----

void FishGroup::init(const Group_info& groupinfo) {
  clear_ = TriggerManager::Connect(fish_events::kClearSceneFish,
                                   TriggerCallBack::Bind(this, &FishGroup::ClearSceneFish), {});
  GroupID = groupinfo.GroupID;
  PathID = groupinfo.PathID;
  PathStartTime = groupinfo.PathStartTime;
  PathEndTime = groupinfo.PathEndTime;
  SpawnPoolName = groupinfo.SpawnPoolName;
  // Start and end times are in seconds, as pass grows by the frame time. Start 100 and end 130
  // give a life of 30; joining at 106 gives pass 6, so the group starts at 0.2 of its path.
  LifeTime = static_cast<float>(PathEndTime - PathStartTime);
  FishTablePort* table = GetFishTablePort();
  pass = table ? static_cast<float>(table->Timestamp() - PathStartTime) : 0.f;
  path = table ? table->GetPath(PathID) : nullptr;
  isClearScene = false;
  issendFishGroupDestroy = true;
  dying_ = false;
  // The group starts where it would be by now, on its path (not at a tangent's value).
  if (path && !path->Empty() && LifeTime > 0) {
    // A path can only have come from a table, so table is not null here.
    const bool rev = table->IsReverse();
    time = currentTime = pass / LifeTime;
    transform().localPosition = SamplePathPoint(*path, time, rev);
    // Set directly, where Update eases, so a new group does not swing round from its default
    // heading.
    transform().localRotation = HeadingRotation(SamplePathDirection(*path, time, rev));
  }
}

void FishGroup::Update() {
  if (dying_) return;
  const float dt = engine::Time::deltaTime;
  // Checked before canMove and the life time: a group leaving the scene follows neither any more.
  if (isClearScene) {
    ClearStep(dt);
    return;
  }
  if (!canMove) return;
  pass += dt;
  // A life time of 0 (or less) ends the group at once instead of dividing by zero.
  const float t = LifeTime > 0 ? pass / LifeTime : 1.f;
  currentTime = t;
  if (t >= 1) {
    OnDie();
    return;
  }
  if (!path || path->Empty()) {
    // Logged once per group; time still runs on, so a group without a path ends when its life
    // does.
    if (!pathMissingLogged_) engine::log::Warning(">>> PathID：{}_is null", PathID);
    pathMissingLogged_ = true;
    return;
  }
  const bool rev = GetFishTablePort() && GetFishTablePort()->IsReverse();
  time = t;
  transform().localPosition = SamplePathPoint(*path, t, rev);
  // Closes a share of the remaining angle, three times the frame time: 6 percent at 0.02 seconds.
  // The limit of 1 keeps a long frame from turning past the goal.
  transform().localRotation = engine::Quat::Slerp(
      transform().localRotation, HeadingRotation(SamplePathDirection(*path, t, rev)), std::min(dt * 3.f, 1.f));
  const float pull = std::min(dt, 1.f);
  // The first object in a slot drifts back to the slot's centre, by 2 percent of the distance in a
  // frame of 0.02 seconds. Empty slots are passed over.
  for (int i = 0; i < gameObject().ChildCount(); ++i) {
    engine::GameObject* slot = gameObject().Child(i);
    if (slot->ChildCount() == 0) continue;
    engine::Transform& fishT = slot->Child(0)->transform();
    fishT.localPosition = engine::Vec3::Lerp(fishT.localPosition, {}, pull);
  }
}

void FishGroup::ClearStep(float dt) {
  // Works out to 30 units per second at any frame rate: 0.5 in a frame of one sixtieth of a
  // second.
  transform().localPosition = engine::Vec3::MoveTowards(transform().localPosition, clearPos, 0.5f * dt * 60.f);
  const bool all =
      Simulation_Fish::Instance && Simulation_Fish::Instance->fishspawnstate == FishSpawnState::ChangeSceneFishWave;
  // OnDie removes the fish from childComponent through onChildDestroy, so the loop needs a copy of
  // its own.
  std::vector<engine::Handle<Fish>> snapshot = childComponent;
  for (auto& f : snapshot) {
    if (!f) continue;
    // Normally a fish leaves once it is off screen; during a scene change with a fish wave it goes
    // at once.
    if (all || f->NotInScreen) f->OnDie();
  }
}

void FishGroup::ClearSceneFish(const std::string&, const engine::Boxed&) {
  if (isClearScene || !path || path->Empty()) return;
  const bool rev = GetFishTablePort() && GetFishTablePort()->IsReverse();
  // The goal lies 2000 units ahead in the current direction, far enough for the fish to leave the
  // screen on the way.
  const engine::Vec3 d = SamplePathDirection(*path, time, rev).Normalized() * 2000.f;
  clearPos = transform().localPosition + d;
  isClearScene = true;
}

void FishGroup::onChildDestroy(int32_t index) {
  // Lowered even when no entry matches, as happens while OnDie has already emptied the list. The
  // count, not the list's size, decides when the group ends.
  --childCount;
  for (size_t i = 0; i < childComponent.size(); ++i) {
    if (childComponent[i] && childComponent[i]->FishGroupIndex == index) {
      childComponent.erase(childComponent.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  if (childCount <= 0) OnDie();
}

void FishGroup::OnDie() {
  if (dying_) return;  // the group's end runs once
  dying_ = true;
  std::vector<engine::Handle<Fish>> snapshot = childComponent;
  // Emptied before the fish are ended: their calls back into onChildDestroy then find nothing to
  // erase, and the flag above stops OnDie from starting again.
  childComponent.clear();
  for (auto& f : snapshot) {
    if (f) f->OnDie();
  }
  if (issendFishGroupDestroy) {
    issendFishGroupDestroy = false;
    TriggerManager::Broadcast(fish_events::kFishGroupDestroy, TriggerType::Trigger, SpawnPoolName);
  }
  clear_.Reset();
  engine::World::Current().MarkDestroy(&gameObject());
}

// ---- Fish2DCollider ----

void Fish2DCollider::ReadFields(engine::Fields& f) {
  f.Read("Interval", Interval);
  f.Read("RedMark", RedMark);
}

void Fish2DCollider::init(Fish* f) {
  fish = engine::Handle<Fish>(f);
  boxCollider = engine::Handle<engine::BoxCollider2D>(GetComponent<engine::BoxCollider2D>());
  ApplyMarker();
}

void Fish2DCollider::Start() {
  // Both callbacks lead to the same method, since the marker depends on the table's state and not
  // on which of them fires.
  bonus_ = TriggerManager::Connect(fish_events::kSetBonusGameStatus,
                                   TriggerCallBack::Bind(this, &Fish2DCollider::SetBonusGameStatus),
                                   TriggerCallBack::Bind(this, &Fish2DCollider::SetBonusGameStatus));
}

void Fish2DCollider::ApplyMarker() {
  if (!RedMark) return;
  FishTablePort* table = GetFishTablePort();
  // The mark shows only on a special fish, and only while the table has a bonus game open.
  RedMark->SetActive(fish && fish->isSpecial && table && table->IsBonusGameOpen());
}

void Fish2DCollider::SetBonusGameStatus(const std::string&, const engine::Boxed&) { ApplyMarker(); }

// Decides what a click means, in this order: no valid target, fire with auto cannons, ignored for
// certain fire types, double click, single click.
void Fish2DCollider::OnPointerClick() {
  if (!fish || !fish->CheckIsTarget()) {
    engine::log::Info(">>> Fish can't be target");
    return;
  }
  FishTablePort* table = GetFishTablePort();
  FishSeatPort* seat = table ? table->GetLocalSeat() : nullptr;
  if (seat && seat->IsAutoCannons()) {
    TriggerManager::Broadcast(fish_events::kPressFireBullet, TriggerType::Trigger);
    return;
  }
  if (seat && seat->FireType() >= 5 && seat->FireType() <= 8) return;
  const double now = engine::Time::realtimeSinceStartup;
  secondClIcked = now;
  engine::Boxed target(fish.Get());
  // With an Interval of 0.3, clicks at 1.0 and 1.2 make a double click. firstClicked stays at 1.0
  // then, so a third click at 1.25 counts as double again.
  if (now - firstClicked < Interval) {
    engine::log::Info(">>> doubleclick");
    TriggerManager::Broadcast(fish_events::kPressLockBtn, TriggerType::Trigger, {});
    TriggerManager::Broadcast(fish_events::kDoubleClickFish, TriggerType::Trigger, {}, target);
    return;
  }
  TriggerManager::Broadcast(fish_events::kClickFish, TriggerType::Trigger, {}, target);
  firstClicked = now;
}

void Fish2DCollider::OnPointerEnter() {
  if (fish) fish->OnPointEnter();
}

// ---- Posto2D ----

void Posto2D::ReadFields(engine::Fields& f) {
  f.Read("fish2DPrefab", fish2DPrefab);
  f.Read("bodySize", bodySize);
  f.Read("zoom", zoom);
}

void Posto2D::SetIsLookDown(const std::string& text, const engine::Boxed&) {
  try {
    // stoi throws on text without a leading number and on values out of range; both end in the
    // warning and keep the old value. Text such as "2x" is read as 2.
    IsLookDown = std::stoi(text);
  } catch (const std::exception&) {
    engine::log::Warning("[Posto2D] \"SetIsLookDown\" with '{}' is not a number; ignored", text);
  }
}

void Posto2D::Start() {
  look_ =
      TriggerManager::Connect(fish_events::kSetIsLookDown, TriggerCallBack::Bind(this, &Posto2D::SetIsLookDown), {});
  // A fish without a proxy prefab gets no proxy, and LateUpdate then returns at once.
  if (fish2DPrefab.Path().empty()) return;
  engine::Transform* parent = FishManager::instance && FishManager::instance->FishPool_2D
                                  ? &FishManager::instance->FishPool_2D->transform()
                                  : nullptr;
  engine::GameObject* proxy = engine::Instantiate(fish2DPrefab, parent);
  if (!proxy) return;
  fish2d = engine::Handle<engine::GameObject>(proxy);
  Fish* localfish = GetComponent<Fish>();
  if (auto* c = proxy->GetComponent<Fish2DCollider>()) {
    c->OriFishObj = engine::Handle<engine::GameObject>(&gameObject());
    c->init(localfish);
  }
  if (localfish) localfish->SetFish2D(proxy);
  is_dontrot = gameObject().GetComponentInChildren<FishDontRotate>(true) != nullptr;
  // Places and sizes the proxy immediately, so it does not first appear at the prefab's own
  // position.
  LateUpdate();
}

// Copies the fish's place, heading and size to the proxy, after the Update calls that move the
// fish.
void Posto2D::LateUpdate() {
  if (!fish2d || !fish2d->ActiveSelf()) return;
  FishTablePort* table = GetFishTablePort();
  if (!table) return;
  engine::Vec3 world;
  engine::Quat rotation;
  transform().GetPositionAndRotation(world, rotation);
  const engine::Vec3 canvas = table->WorldToCanvasPoint(world);
  vector2 = {canvas.x, canvas.y};
  engine::Transform& p = fish2d->transform();
  p.localPosition = {vector2.x, vector2.y, 0};
  // The proxy turns with the fish's heading in the canvas plane, never upside down: a turn about z
  // by the angle of (c, s), the heading flipped when it points left, made from its half angle.
  const engine::Vec3 right = is_dontrot ? engine::Vec3{1, 0, 0} : rotation * engine::Vec3{1, 0, 0};
  // The square roots are needed only when the heading changes; otherwise the stored rotation is
  // used again.
  if (!(right == lastRight_)) {
    lastRight_ = right;
    float c = right.x, s = right.y;
    // A heading of (-0.8, 0.6) becomes (0.8, -0.6), about 37 degrees downward, so the picture
    // tilts by at most 90 degrees either way.
    if (c < 0) c = -c, s = -s;
    const float len = std::sqrt(c * c + s * s);
    if (len > 1e-6f) {
      c /= len;
      s /= len;
      // Half-angle formulas in place of an arc tangent: for (0.8, -0.6) this gives 0.949 and the
      // next line -0.316, with the sign taken from s.
      const float half = std::sqrt(std::max(0.f, (1 + c) * 0.5f));
      const float sine = std::copysign(std::sqrt(std::max(0.f, (1 - c) * 0.5f)), s);
      rotation_ = engine::Quat{0, 0, sine, half};
    } else {
      // The heading points along the view axis and has no direction on the canvas, so the proxy
      // stays level.
      rotation_ = engine::Quat::Identity();
    }
  }
  p.localRotation = rotation_;
  // Depth 0 (or behind the camera) keeps the last size instead of dividing by zero.
  if (world.z > 1e-3f) proportion = 40.f / world.z;
  // The collider is looked up again only when it is missing or belongs to another proxy.
  if (!box_ || &box_->gameObject() != fish2d.Get())
    box_ = engine::Handle<engine::BoxCollider2D>(fish2d->GetComponent<engine::BoxCollider2D>());
  if (engine::BoxCollider2D* box = box_.Get()) {
    const engine::Vec2 size{bodySize.x * proportion * zoom, bodySize.y * proportion * zoom};
    if (!(box->Size() == size)) box->SetSize(size);  // an unchanged shape keeps its world shape
    if (fish2d->transform().IsRect() && !(fish2d->transform().Rect().sizeDelta == size))
      fish2d->transform().Rect().sizeDelta = size;  // its picture shows the body
  }
}

void Posto2D::RemoveFish2d() {
  if (fish2d) engine::World::Current().MarkDestroy(fish2d.Get());
  // With the handle empty, LateUpdate stops and a second call does nothing.
  fish2d = {};
}

void Posto2D::OnDestroy() { RemoveFish2d(); }

// ---- FishDontRotate, LookAtMainCamera ----

void FishDontRotate::Update() {
  // The shortest turn that brings the up axis onto the world up.
  const engine::Vec3 up = transform().Up();
  const engine::Vec3 world{0, 1, 0};
  const float cosine = engine::Vec3::Dot(up, world);
  // Already upright within rounding, so there is nothing to turn.
  if (cosine > 1.f - 1e-6f) return;
  const engine::Vec3 axis = engine::Vec3::Cross(up, world);
  const float length = axis.Length();
  // The cross product gives the axis and, with the cosine, the angle: an up axis of (1, 0, 0)
  // turns 90 degrees about z. Pointing straight down leaves no axis, so a half turn about z is
  // used.
  const engine::Quat turn = length > 1e-6f
                                ? engine::Quat::AngleAxis(std::atan2(length, cosine) * 57.29578f, axis * (1.f / length))
                                : engine::Quat::AngleAxis(180.f, engine::Vec3{0, 0, 1});
  // Multiplied from the left because the turn is measured in world axes, not the object's own.
  transform().SetRotation(turn * transform().Rotation());
}

void LookAtMainCamera::Start() {
  scale_ = transform().localScale;
  mirrored_ = {-scale_.x, scale_.y, scale_.z};
}

void LookAtMainCamera::Update() {
  if (!gameObject().ActiveInHierarchy()) return;
  const float x = transform().Position().x;
  // Mirrored left of -15, normal right of 15. In between the last scale stays, so an object near
  // the middle does not flicker from one to the other.
  if (x < -15.f) transform().localScale = mirrored_;
  else if (x > 15.f) transform().localScale = scale_;
}

// ---- MoveOnPath ----

void MoveOnPath::init(int32_t id, float lifetime) {
  PathId = id;
  life_t = lifetime;
}

void MoveOnPath::ReadFields(engine::Fields& fields) {
  fields.Read("PathId", PathId);
  fields.Read("life_t", life_t);
}

void MoveOnPath::Start() { path = GameSetting::GetPath(PathId); }

void MoveOnPath::Update() {
  const float dt = engine::Time::deltaTime;
  current_t += dt;
  const float t = current_t / life_t;
  // Asked for again each frame, so a path that becomes available after Start is still picked up.
  // Time runs on meanwhile, and the object joins the path part of the way along.
  path = GameSetting::GetPath(PathId);
  if (path == nullptr) return;
  transform().localPosition = path->PointAt(std::clamp(t, 0.f, 1.f));
  // The parts keep their place while the object turns, then catch up with it.
  std::vector<std::pair<engine::Transform*, engine::Vec3>> parts;
  for (int i = 0; i < gameObject().ChildCount(); ++i) {
    engine::GameObject* slot = gameObject().Child(i);
    if (slot->ChildCount() == 0) continue;
    engine::Transform& part = slot->Child(0)->transform();
    // World positions are noted after the move but before the turn, because turning the parent
    // would carry the parts along.
    parts.emplace_back(&part, part.Position());
  }
  const float follow = std::min(dt * 3.f, 1.f);
  transform().localRotation =
      engine::Quat::Slerp(transform().localRotation, HeadingRotation(path->TangentAt(std::clamp(t, 0.f, 1.f))), follow);
  const float pull = std::min(dt, 1.f);
  for (auto& [part, remembered] : parts) {
    // Puts the part at the share follow of the way from its noted place to where the turn took it;
    // the next line then draws it toward the slot's centre.
    part->SetPosition(remembered + (part->Position() - remembered) * follow);
    part->localPosition = engine::Vec3::Lerp(part->localPosition, {}, pull);
  }
  // Reached only with a path: the object is placed at the end point once before it is removed.
  if (t >= 1) engine::World::Current().MarkDestroy(&gameObject());
}

/*
 * Drives a seat's normal cannon skins and its skill cannons. A skin hands out a pooled bullet at
 * its muzzle. A skill cannon runs on coroutines and events: Init stores the seat, Start subscribes
 * to that seat's finish event and waits for the opening, Update counts down on the wall clock, and
 * Fire goes through FireCommon before the weapon is released. The finish event destroys the
 * cannon, and OnDestroy then returns the seat to normal shooting. The seat is held as a handle and
 * tested for null, since it can disappear while a routine waits.
 */
#include "fish/cannons/cannons.h"

#include <memory>

#include "engine/animator.h"
#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "fish/bullets/bullets.h"
#include "fish/bullets/skill_bullets.h"
#include "fish/bullets/weapon_links.h"
#include "fish/fish_events.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/events/delay_do.h"
#include "framework/events/trigger_manager.h"

namespace {

void Broadcast(std::string_view id, const std::string& text = {}, const engine::Boxed& o = {},
               TriggerType type = TriggerType::Trigger) {
  TriggerManager::Broadcast(id, type, text, o);
}

// An animator that is unset or already gone is skipped, so a cannon without one still works.
void SetTrigger(const engine::Handle<engine::Animator>& animator, std::string_view name) {
  if (engine::Animator* a = animator.Get()) a->SetTrigger(name);
}

// Places a weapon object at a muzzle, turned about z as `turn` is.
void PlaceAtMuzzle(engine::GameObject& obj, const engine::Handle<engine::GameObject>& muzzle,
                   const engine::Transform& turn) {
  const engine::GameObject* m = muzzle.Get();
  // Without a muzzle the weapon starts at the position of `turn`, which callers pass as the
  // cannon's own transform.
  obj.transform().SetPosition(m != nullptr ? m->transform().Position() : turn.Position());
  // Only the z angle is copied, so a tilt about x or y cannot turn the weapon out of the 2D plane.
  obj.transform().SetRotation(engine::Quat::Euler({0, 0, turn.Rotation().EulerAngles().z}));
}

void ShowObject(const engine::Handle<engine::GameObject>& o, bool shown) {
  if (engine::GameObject* g = o.Get()) g->SetActive(shown);
}

}  // namespace

// ---- Cannon ----

void Cannon::ReadFields(engine::Fields& f) {
  f.Read("SpawnPos", SpawnPos);
  f.Read("BulletPrefab", BulletPrefab);
  f.Read("CannonAnimator", CannonAnimator);
  f.Read("CannonShowSoundID", CannonShowSoundID);
  f.Read("CannonLoopSoundID", CannonLoopSoundID);
  f.Read("CannonFireSoundID", CannonFireSoundID);
  f.Read("CannonImageList", CannonImageList);
  f.Read("IsLocalPlayer", IsLocalPlayer);
}

void Cannon::Init(bool isLocalPlayer) {
  IsLocalPlayer = isLocalPlayer;
  for (const auto& h : CannonImageList)
    if (engine::ui::Image* image = h.Get()) image->color = {1, 1, 1, isLocalPlayer ? 1.f : 0.5f};
}

// The animation and the local seat's sound start before the bullet is taken, so they play even
// when the result is nullptr. The bullet is only placed here; giving it its seat and bet is left
// to the caller.
BulletSystem::Bullet* Cannon::SpawnBullet_New() {
  SetTrigger(CannonAnimator, "fire");
  if (IsLocalPlayer && !CannonFireSoundID.empty()) Broadcast(CannonFireSoundID);
  engine::GameObject* obj = weapons::TakeWeaponObject(BulletPrefab);
  if (obj == nullptr) {
    engine::log::Error("[FishWeapons] the cannon '{}' has no bullet to fire", name());
    return nullptr;
  }
  PlaceAtMuzzle(*obj, SpawnPos, transform());
  return obj->GetComponent<BulletSystem::Bullet>();
}

namespace SkillSystem {

// ---- CannonSkill ----

void CannonSkill::ReadFields(engine::Fields& f) {
  // The enum travels as an int32_t; SkillType changes only if the field is read, so its default
  // survives missing data.
  int32_t skill = static_cast<int32_t>(SkillType);
  if (f.Read("SkillType", skill)) SkillType = static_cast<ZolvGame::SkillType>(skill);
  f.Read("BulletPrefab", BulletPrefab);
  f.Read("SpawnPos", SpawnPos);
  f.Read("CannonAnimator", CannonAnimator);
  f.Read("CannonShowSoundID", CannonShowSoundID);
  f.Read("CannonLoopSoundID", CannonLoopSoundID);
  f.Read("CannonFireSoundID", CannonFireSoundID);
  f.Read("DelayStartTime", DelayStartTime);
  f.Read("DelayFireTime", DelayFireTime);
}

// The untrigger form takes back a cue sent earlier: Fire uses it on the show sound that Opening
// started.
void CannonSkill::Cue(const std::string& id, bool untrigger) {
  if (!id.empty()) Broadcast(id, {}, {}, untrigger ? TriggerType::UnTrigger : TriggerType::Trigger);
}

// Must run before Start, because BinEvent builds the finish event's name from the seat stored
// here.
void CannonSkill::Init(::PlayerSeat* seat, engine::Vec3 position, const ExtraBonusMsg& message) {
  PlayerSeat = engine::Handle<::PlayerSeat>(seat);
  extrabonumsg = message;
  if (seat != nullptr)
    if (engine::GameObject* mount = seat->Cannon2D.Get()) transform().SetParent(&mount->transform(), true);
  // The local position and rotation are set after the parent, since they are relative to it.
  transform().localPosition = position;
  transform().localRotation = engine::Quat::Identity();
}

void CannonSkill::Start() {
  BinEvent();
  SetTrigger(CannonAnimator, "openskill");
  opening_ = StartCoroutine(Opening());
}

engine::Routine CannonSkill::Opening() {
  co_await engine::WaitForSeconds{DelayStartTime};
  IsTiming = true;
  // The countdown starts here and not in Start, so DelayStartTime does not eat into the player's
  // seconds.
  time = engine::Clock().WallMillis();
  ::PlayerSeat* seat = PlayerSeat.Get();
  if (seat != nullptr && seat->IsLocal) {
    Cue(CannonShowSoundID);
    if (TriggerListener* button = seat->SkillButton.Get()) button->OnTrigger("", {});
    ShowObject(seat->FreeShotTimeCount, true);
  }
}

void CannonSkill::BinEvent() {
  // Old connections go first; binding twice would otherwise run each callback twice per event.
  UnBinEvent();
  const ::PlayerSeat* seat = PlayerSeat.Get();
  const std::string id = std::to_string(seat != nullptr ? seat->SeatID : 0);
  // The callbacks hold a handle instead of `this`, so an event that arrives after the cannon is
  // gone does nothing.
  engine::Handle<CannonSkill> self(this);
  const auto call = [self](void (CannonSkill::*m)()) {
    return TriggerCallBack::From([self, m](const std::string&, const engine::Boxed&) {
      if (CannonSkill* c = self.Get()) (c->*m)();
    });
  };
  events_.push_back(TriggerManager::Connect(fish_events::kExitGame, call(&CannonSkill::ExitGame), {}));
  // The seat id in the name keeps one seat's finish from ending another seat's cannon. Without a
  // seat the id falls back to 0.
  events_.push_back(TriggerManager::Connect(fish_events::kFinishSkill + id, call(&CannonSkill::FinishSkill), {}));
}

void CannonSkill::UnBinEvent() { events_.clear(); }

void CannonSkill::ExitGame() { IsExitGame = true; }

// The finish event may come again while destruction is pending; the check keeps Destroy to one
// call.
void CannonSkill::FinishSkill() {
  if (!gameObject().IsPendingDestroy()) engine::Destroy(&gameObject());
}

// Truncation means 2999 ms counts as 2 seconds, so a countdown from 20 shows 20 for the whole
// first second.
int32_t CannonSkill::ElapsedSeconds() const {
  return static_cast<int32_t>((engine::Clock().WallMillis() - time) / 1000);
}

void CannonSkill::Update() {
  if (!IsTiming) return;
  ::PlayerSeat* seat = PlayerSeat.Get();
  if (seat == nullptr) return;
  if (seat->IsLocal) {
    // With DelayFireTime 20, 5 elapsed seconds leave 15, and the shot goes off at 20 elapsed
    // seconds, when 0 are left.
    const int32_t left = DelayFireTime - ElapsedSeconds();
    if (left < 1) AutoFire();
    else Broadcast(fish_events::kSetFreeShotTimeLeft, std::to_string(left));
    // The time left is broadcast each frame, but the tick sounds only when the whole second
    // changes. temptime starts at -1, so the first counted frame ticks too.
    if (left != temptime) {
      Broadcast(fish_events::kSfx_weapon_count);
      temptime = left;
    }
  } else {
    // Other seats do not wait for the local countdown: their cannon fires by itself 3 seconds
    // after opening, without ticks.
    const int32_t left = 3 - ElapsedSeconds();
    if (left < 1) AutoFire();
    else Broadcast(fish_events::kSetFreeShotTimeLeft, std::to_string(left));
  }
}

// Calls the virtual Fire, so the countdown releases whatever the derived cannon fires. The
// FireType test stops a second shot once FireCommon has marked the seat; a direct call to Fire
// does not pass through this test.
void CannonSkill::AutoFire() {
  const ::PlayerSeat* seat = PlayerSeat.Get();
  if (seat != nullptr && seat->FireType != SeatShotType::FreeShotFire) Fire();
}

// Clearing IsTiming comes first and stops Update's countdown even when the seat is gone. The
// thunder cannon passes false and so leaves the skill button triggered.
void CannonSkill::FireCommon(bool untriggerButton) {
  IsTiming = false;
  SetTrigger(CannonAnimator, "skillshoot");
  ::PlayerSeat* seat = PlayerSeat.Get();
  if (seat == nullptr) return;
  if (untriggerButton)
    if (TriggerListener* button = seat->SkillButton.Get()) button->UnTrigger("", {});
  ShowObject(seat->FreeShotTimeCount, false);
  // From here on AutoFire refuses to fire for this seat; OnDestroy calls CloseFreeShot to end this
  // mode.
  seat->FireType = SeatShotType::FreeShotFire;
  if (seat->IsLocal) Broadcast(fish_events::kSetBonusGameStopChangeVeiw, "true");
}

void CannonSkill::Fire() {
  FireCommon(true);
  const ::PlayerSeat* seat = PlayerSeat.Get();
  if (seat != nullptr && seat->IsLocal) {
    Cue(CannonFireSoundID);
    Cue(CannonShowSoundID, true);
  }
}

// Ends the skill through the seat's finish event instead of destroying the cannon directly, so the
// usual FinishSkill and OnDestroy path runs. The lambda owns a copy of the event name and does not
// touch the cannon.
void CannonSkill::FinishSoon() {
  const ::PlayerSeat* seat = PlayerSeat.Get();
  const std::string id = fish_events::kFinishSkill + std::to_string(seat != nullptr ? seat->SeatID : 0);
  engine::log::Info("[FishWeapons] the robot's {} fires nothing: its skill ends", name());
  firing_ = StartCoroutine(DelayDoFunc::DelayDo([id] { Broadcast(id); }, 0.f));
}

BulletSystem::BulletBase* CannonSkill::SpawnBullet() {
  engine::GameObject* obj = weapons::TakeWeaponObject(BulletPrefab);
  if (obj == nullptr) {
    engine::log::Error("[FishWeapons] the skill cannon '{}' has no bullet", name());
    return nullptr;
  }
  PlaceAtMuzzle(*obj, SpawnPos, transform());
  return obj->GetComponent<BulletSystem::BulletBase>();
}

// When the table is being left, the seat is not touched and no bonus is reported. Otherwise the
// local seat announces the end of the bonus, and each seat gets its normal shooting back, with
// robots set up again as robots.
void CannonSkill::OnDestroy() {
  UnBinEvent();
  if (IsExitGame) return;
  IsTiming = false;
  ::PlayerSeat* seat = PlayerSeat.Get();
  if (seat == nullptr) return;
  // The message is copied into shared storage, so a listener may keep it after this cannon is
  // destroyed.
  if (seat->IsLocal)
    Broadcast(fish_events::kExtraBonusClose, "", engine::Boxed(std::make_shared<ExtraBonusMsg>(extrabonumsg)));
  seat->CloseFreeShot();
  if (seat->IsBot) seat->setSeatbot();
}

// ---- drill ----

void CannonSkillDrill::Fire() {
  FireCommon(true);
  const ::PlayerSeat* seat = PlayerSeat.Get();
  if (seat == nullptr) return;
  // Only the local seat launches a drill. The cannon then stays until the finish event arrives,
  // while on other seats FinishSoon sends that event at once.
  if (seat->IsLocal) firing_ = StartCoroutine(FireNextFrame());
  else FinishSoon();
}

engine::Routine CannonSkillDrill::FireNextFrame() {
  co_await engine::NextFrame{};
  // The fire sound and the shake follow a successful spawn, so a missing drill leaves no effects
  // without a shot.
  if (SpawnDrill() == nullptr) co_return;
  Cue(CannonFireSoundID);
  Cue(CannonShowSoundID, true);
  Broadcast(fish_events::kShakeTrigger, {}, engine::Boxed(static_cast<int32_t>(6)));
}

BulletDrill* CannonSkillDrill::SpawnDrill() {
  ::PlayerSeat* seat = PlayerSeat.Get();
  engine::GameObject* obj = weapons::TakeWeaponObject(BulletPrefab);
  BulletDrill* drill = obj != nullptr ? obj->GetComponent<BulletDrill>() : nullptr;
  if (drill == nullptr || seat == nullptr) {
    engine::log::Error("[FishWeapons] the drill cannon '{}' has no drill", name());
    return nullptr;
  }
  PlaceAtMuzzle(*obj, SpawnPos, transform());
  // The fish id is optional in the message; an absent one is passed on as an empty string.
  drill->Init(seat->IsLocal, seat->IsBot, seat->SeatID, seat->BetID, seat->CannonIndex, seat,
              extrabonumsg.FreeGameFishId.value_or(""));
  return drill;
}

// ---- laser ----

void CannonSkillLaser::ReadFields(engine::Fields& f) {
  CannonSkill::ReadFields(f);
  f.Read("Duration", Duration);
}

void CannonSkillLaser::Start() {
  // The base class binds the events and starts the opening; the beam object, which belongs to the
  // seat and not to this cannon, only needs to learn its seat before Beam switches it on.
  CannonSkill::Start();
  const ::PlayerSeat* seat = PlayerSeat.Get();
  engine::GameObject* beam = seat != nullptr ? seat->SkillCollider.Get() : nullptr;
  if (BulletSkill* skill = beam != nullptr ? beam->GetComponent<BulletSkill>() : nullptr)
    skill->seat = engine::Handle<::PlayerSeat>(PlayerSeat.Get());
}

void CannonSkillLaser::Fire() {
  FireCommon(true);
  const ::PlayerSeat* seat = PlayerSeat.Get();
  if (seat == nullptr) return;
  if (seat->IsLocal) Cue(CannonFireSoundID);
  Broadcast(fish_events::kShakeTrigger, {}, engine::Boxed(static_cast<int32_t>(16)));
  // Unlike the drill and the thunder, the beam runs for every seat, so a remote laser also ends by
  // its Duration.
  firing_ = StartCoroutine(Beam());
}

engine::Routine CannonSkillLaser::Beam() {
  co_await engine::WaitForSeconds{0.5f};
  ::PlayerSeat* seat = PlayerSeat.Get();
  if (seat == nullptr) co_return;
  ShowObject(seat->SkillCollider, true);
  // The beam lasts its duration; then the skill finishes and the cannon goes.
  co_await engine::WaitForSeconds{Duration};
  // This cannon listens to the event itself through BinEvent, so the broadcast leads to
  // FinishSkill and its destruction.
  Broadcast(fish_events::kFinishSkill + std::to_string(seat->SeatID));
}

// ---- thunder ----

void CannonSkillThunder::Init(::PlayerSeat* seat, engine::Vec3 position, const ExtraBonusMsg& message) {
  PlayerSeat = engine::Handle<::PlayerSeat>(seat);
  extrabonumsg = message;
  // The thunder cannon sits on the table canvas instead of the seat's mount, under "ScaleView" if
  // that child exists. Without a canvas the parent stays as it was.
  if (engine::GameObject* canvas = weapons::TableCanvas()) {
    engine::Transform* view = canvas->transform().Find("ScaleView");
    transform().SetParent(view != nullptr ? view : &canvas->transform(), true);
  }
  transform().localPosition = position;
  transform().localRotation = engine::Quat::Identity();
  // Unlike the base Init, the scale is reset too, so the size follows the new parent alone.
  transform().localScale = {1, 1, 1};
}

void CannonSkillThunder::Fire() {
  FireCommon(false);
  const ::PlayerSeat* seat = PlayerSeat.Get();
  if (seat == nullptr) return;
  if (seat->IsLocal) firing_ = StartCoroutine(Release());
  else FinishSoon();
}

engine::Routine CannonSkillThunder::Release() {
  // The seat is looked up after the wait, because it may have gone during those 2 seconds.
  co_await engine::WaitForSeconds{2.f};
  ::PlayerSeat* seat = PlayerSeat.Get();
  BulletSystem::BulletBase* bullet = SpawnBullet();
  if (bullet == nullptr || seat == nullptr) co_return;
  bullet->Init(seat, "", "", "", extrabonumsg);
  Cue(CannonFireSoundID);
  Cue(CannonShowSoundID, true);
  Broadcast(fish_events::kShakeTrigger, {}, engine::Boxed(static_cast<int32_t>(6)));
}

}  // namespace SkillSystem

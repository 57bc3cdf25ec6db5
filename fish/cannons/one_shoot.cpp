/*
 * Runs the killing shot from the choice of targets to the shown total. The cannon picks and
 * freezes a group of fish, then works as a loop over one event: CheckOneShootStep starts RotateTo,
 * which turns, fires, waits and broadcasts the step event again until GameCount reaches zero.
 * ShowReward then shows the sum that SaveOneShootReward has collected and destroys the cannon. The
 * bullet homes on its fish, hits once, reports the kill and destroys itself. Frozen fish must be
 * released on every way out, so a failed search and OnDestroy both call ReleaseTargets.
 */
#include "fish/cannons/one_shoot.h"

#include <algorithm>
#include <cmath>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/time.h"
#include "fish/bullets/weapon_links.h"
#include "fish/config/game_setting.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_manager.h"
#include "fish/net/fish_json.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/spawners.h"

namespace {

void Broadcast(std::string_view id, const std::string& text = {}, const engine::Boxed& o = {}) {
  TriggerManager::Broadcast(id, TriggerType::Trigger, text, o);
}

}  // namespace

// ---- BulletOneShoot ----

namespace BulletSystem {

void BulletOneShoot::ReadFields(engine::Fields& f) {
  BulletBase::ReadFields(f);
  int32_t type = static_cast<int32_t>(BonusType);
  if (f.Read("BonusType", type)) BonusType = static_cast<ZolvGame::BonusGameType>(type);
}

// With a target id the bullet homes on that fish; with an empty one it flies straight and its
// collider does the hitting. An id that is no longer registered leaves TargetFish empty, so Update
// falls back to straight flight.
void BulletOneShoot::Init(::PlayerSeat* playerSeat, const std::string& targetID, const std::string& targetNoneFishID,
                          const std::string& bulletID) {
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
  const FishManager* registry = FishManager::instance;
  if (targetID.empty()) {
    SetCollider(true);
  } else {
    TargetFishID = targetID;
    if (Fish* fish = registry != nullptr ? registry->GetFishData(targetID) : nullptr) {
      TargetFish = engine::Handle<Fish>(fish);
      TargetOdds = weapons::FirstOdds(*fish);
    } else {
      engine::log::Info(">>> Can't find target UID：{}", targetID);
    }
  }
  if (!targetNoneFishID.empty()) {
    TargetNoneFishID = targetNoneFishID;
    if (Fish* fish = registry != nullptr ? registry->GetFishData(targetNoneFishID) : nullptr) {
      TargetNoneFish = engine::Handle<Fish>(fish);
      // This second fish only sets the starting direction; Update does not follow it.
      DirNoneTarget = weapons::Direction2D(transform().Position(), fish->GetHitPos());
      weapons::SetUpDirection(transform(), DirNoneTarget);
    }
  }
  BulletUID = bulletID;
  // Re-arms the single hit that Hit uses up.
  CanHit = true;
  SetEnabled(true);
  // For a vertically flipped seat the local angles are mirrored, so a z turn of 30 degrees becomes
  // -30. This must follow the aiming above, which sets the rotation.
  if (playerSeat != nullptr && playerSeat->IsVFlip) {
    const engine::Vec3 e = transform().LocalEulerAngles();
    transform().SetLocalEulerAngles({-e.x, -e.y, -e.z});
  }
}

void BulletOneShoot::Start() {
  Canvas2D = engine::Handle<engine::GameObject>(weapons::TableCanvas());
  fixSize = weapons::CanvasScale();
  // Scaling the speed by the canvas keeps the apparent speed the same at different canvas sizes.
  SpeedBullet = Speed * fixSize;
}

void BulletOneShoot::Update() {
  if (!CanMove) return;
  const float dt = engine::Time::deltaTime;
  // While the target lives, the hit is decided by distance alone: under 30 units counts as a hit,
  // otherwise the bullet steps closer and turns to face the fish. The early return keeps the
  // straight flight below from moving it a second time.
  if (Fish* target = TargetFish.Get()) {
    const engine::Vec2 hit = target->GetHitPos();
    const engine::Vec3 pos = transform().Position();
    const engine::Vec2 d = weapons::Direction2D(pos, hit);
    if (engine::Vec2::Distance(hit, {pos.x, pos.y}) < 30) {
      Hit(target);
    } else {
      transform().SetPosition(pos + engine::Vec3{d.x, d.y, 0} * (SpeedBullet * dt));
      weapons::SetUpDirection(transform(), d);
    }
    return;
  }
  // Reached with no living target: the collider goes on so that the bullet can hit another fish on
  // its way.
  SetCollider(true);
  engine::Transform& t = transform();
  // Moves along the bullet's own up axis, the one SetUpDirection aims.
  t.localPosition = t.localPosition + (t.localRotation * engine::Vec3{0, 1, 0}) * (SpeedBullet * dt);
  GameLogic::BulletScreenSide(t, false);
}

void BulletOneShoot::OnTriggerEnter2D(engine::Collider2D& other) {
  Fish* fish = TargetOf(other);
  // The limit of 30 is the same as in the target search, so a stray bullet cannot take a high-odds
  // fish.
  if (fish == nullptr || weapons::FirstOdds(*fish) > 30 || !CanHit) return;
  SetCollider(false);
  Hit(fish);
}

// CanHit makes the hit count once, even if the distance test and the collider both report it.
// SpawnNet comes last because it destroys the bullet, whose fields the report still needs.
void BulletOneShoot::Hit(Fish* fish) {
  if (!CanHit) return;
  CanHit = false;
  const ::PlayerSeat* seat = PlayerSeat.Get();
  fish->Hit(seat != nullptr ? weapons::FirstBetValue(*seat) : 0, IsLocal);
  SendHitMsg(fish);
  SpawnNet();
}

void BulletOneShoot::SpawnNet() {
  RequestNet(transform().Position(), false);
  engine::Destroy(&gameObject());
}

void BulletOneShoot::SendHitMsg(Fish* fish) {
  // Special fish get no must-kill report; the target search leaves them out as well.
  if (ZolvGame::IsSpecialFish(fish->TypeID)) return;
  fish::MustKillRequest hit;
  hit.SeatID = SeatID;
  hit.BetIndex = BetIndex;
  hit.FishID = fish->UID;
  hit.BetType = BetIndex;
  hit.TypeID = fish->TypeID;
  hit.JackpotType = static_cast<int32_t>(BonusType);
  hit.JPFishID = fish->UID;
  hit.End = IsEnd;
  weapons::ReportMustKill(PlayerSeat.Get(), hit);
}

}  // namespace BulletSystem

// ---- CannonOneShoot ----

void CannonOneShoot::ReadFields(engine::Fields& f) {
  SkillSystem::CannonSkill::ReadFields(f);
  f.Read("EndHoldSeconds", EndHoldSeconds);
}

// Deliberately empty: the base version would move the cannon to a seat's mount. The seat is taken
// in Start instead.
void CannonOneShoot::Init(::PlayerSeat*, engine::Vec3, const ExtraBonusMsg&) {}

// The base Start is not called, so there is no opening countdown and no binding of the skill
// events. The local player's seat is used.
void CannonOneShoot::Start() {
  IsOverse = false;
  GameLogic* table = GameLogic::GetInstance();
  PlayerSeat = table != nullptr ? table->PlayerLocal : engine::Handle<::PlayerSeat>();
  if (const TriggerSpawnData* spawn = GetComponent<TriggerSpawnData>()) {
    // The answer may arrive as a ready record or as JSON text. If neither can be read, `data`
    // keeps its defaults.
    if (const fish::HitDataResponse* r = spawn->data.As<fish::HitDataResponse>()) {
      data = *r;
    } else if (const std::string* text = spawn->data.As<std::string>()) {
      if (std::optional<fish::HitDataResponse> parsed = fish::FromJson<fish::HitDataResponse>(*text)) data = *parsed;
    }
  }
  events_.push_back(TriggerManager::Connect(fish_events::kCheckOneShootStep,
                                            TriggerCallBack::Bind(this, &CannonOneShoot::CheckOneShootStep), {}));
  events_.push_back(TriggerManager::Connect(fish_events::kSaveOneShootReward,
                                            TriggerCallBack::Bind(this, &CannonOneShoot::SaveOneShootReward), {}));
  // The events are bound before the first routine starts, so the first step and the first win find
  // a listener.
  step_ = StartCoroutine(Begin());
}

engine::Routine CannonOneShoot::Begin() {
  co_await engine::WaitForSeconds{DelayStartTime};
  SpawnTargetList();
}

engine::Routine CannonOneShoot::SearchLater() {
  co_await engine::WaitForSeconds{3.f};
  SpawnTargetList();
}

// Walks the fish in list order and takes each one whose odds still fit the remaining budget,
// without going back for a better sum. With goal odds 40 and fish of 12, 25, 5 and 3, it takes 12
// (28 left) and 25 (3 left), skips 5, and takes 3 (0 left), giving three targets.
void CannonOneShoot::SpawnTargetList() {
  ++searches_;
  ATKTargetList.clear();
  // Only the first goal value is used; without one the budget is 0.
  BonusTargets = data.GoalOdds && !data.GoalOdds->empty() ? data.GoalOdds->front() : 0;
  FishList.clear();
  if (const FishManager* registry = FishManager::instance)
    for (Fish* f : registry->GetFishListCurrentGame()) FishList.emplace_back(f);
  for (const auto& h : FishList) {
    Fish* fish = h.Get();
    if (fish == nullptr) continue;
    const int32_t odds = weapons::FirstOdds(*fish);
    if (odds > 30 || ZolvGame::IsSpecialFish(fish->TypeID)) continue;
    if (BonusTargets < odds || !fish->CheckIsTarget()) continue;
    // The same fish may appear twice in the list; comparing UIDs keeps it from being paid for and
    // shot twice.
    const bool chosen = std::any_of(ATKTargetList.begin(), ATKTargetList.end(), [&](const engine::Handle<Fish>& t) {
      return t.Get() != nullptr && t->UID == fish->UID;
    });
    if (chosen) continue;
    BonusTargets -= odds;
    // The fish is frozen as soon as it is chosen, before the number of targets is known.
    // ReleaseTargets undoes both settings.
    fish->MovePause();
    fish->CanHit = false;
    ATKTargetList.push_back(h);
  }
  GameCount = static_cast<int32_t>(ATKTargetList.size());
  if (GameCount > 1) {
    CheckOneShootStep({}, {});
    return;
  }
  // Too few fish yet: release them and look again in 3 s (a routine, so nothing spins in the
  // frame), until at least two are found.
  ReleaseTargets();
  // Emptied after the release, so that OnDestroy does not release the same fish again during the
  // wait.
  ATKTargetList.clear();
  step_ = StartCoroutine(SearchLater());
}

void CannonOneShoot::ReleaseTargets() {
  for (const auto& h : ATKTargetList)
    if (Fish* fish = h.Get()) {
      fish->MoveContinue();
      fish->CanHit = true;
    }
}

// GameCount is the number of shots still to start. The routine stopped here is the one that called
// the step, so a routine must make that call its last action. IsOverse lets the ending run once,
// even if more step events arrive.
void CannonOneShoot::CheckOneShootStep(const std::string&, const engine::Boxed&) {
  if (GameCount > 0) {
    StopAllCoroutines();
    step_ = StartCoroutine(RotateTo());
    return;
  }
  if (IsOverse) return;
  IsOverse = true;
  Broadcast(fish_events::kOneShootCannonEnd);
  end_ = StartCoroutine(ShowReward());
}

engine::Routine CannonOneShoot::ShowReward() {
  co_await engine::WaitForSeconds{1.5f};
  Broadcast(fish_events::kCreateRewardFX);
  // Reward is read after the 1.5 second wait, so wins that arrive during it are still in the shown
  // total.
  Broadcast(fish_events::kSetOneShootReward, GameLogic::CoverToPavilionWinValue(Reward, false));
  co_await engine::WaitForSeconds{EndHoldSeconds};
  engine::Destroy(&gameObject());
}

// Handles one target per run. The counters move before the shot: with three targets GameCount goes
// 3, 2, 1, 0 while FireCount goes 0, 1, 2, 3. Each exit broadcasts the step event; an exit without
// it would leave the cannon waiting forever.
engine::Routine CannonOneShoot::RotateTo() {
  if (FireCount >= static_cast<int32_t>(ATKTargetList.size())) {
    ++FireCount;
    --GameCount;
    Broadcast(fish_events::kCheckOneShootStep);
    co_return;
  }
  Fish* fish = ATKTargetList[static_cast<std::size_t>(FireCount)].Get();
  --GameCount;
  ++FireCount;
  // The fish vanished before its turn: go straight to the next one, without the 1 second pause.
  if (fish == nullptr) {
    Broadcast(fish_events::kCheckOneShootStep);
    co_return;
  }
  const engine::Handle<Fish> target(fish);
  // The cannon's up point moves straight towards the target by at most 0.4 a frame until it
  // faces it within 0.1; the test of each pass uses the distance measured before that pass's turn.
  auto upPoint = [this] {
    const engine::Vec3 u = transform().Up();
    return engine::Vec3{u.x, u.y, 0}.Normalized();
  };
  auto toward = [this, &target] {
    const engine::Vec3 p = transform().Position();
    const auto h = target->GetHitPos();
    return engine::Vec3{h.x - p.x, h.y - p.y, 0};
  };
  // Both vectors have length 1, so the distance runs from 0 (facing the target) to 2 (facing
  // away); 0.1 is an angle of about 6 degrees.
  float dis = engine::Vec3::Distance(upPoint(), toward().Normalized());
  // The target is checked again after each frame's wait, before `toward` uses it, because the fish
  // may be gone by then.
  while (dis > 0.1f && target.Get() != nullptr) {
    const engine::Vec3 up = upPoint(), dir = toward();
    if (dir.x == 0 && dir.y == 0) break;  // the target sits on the cannon: nothing to turn to
    dis = engine::Vec3::Distance(up, dir.Normalized());
    // Since `dir` is not normalized, a distant target gives nearly a full 0.4 step: from up (0, 1)
    // towards (100, 0) the point reaches about (0.4, 0.996), a turn of roughly 22 degrees.
    engine::Vec3 moved = engine::Vec3::MoveTowards(up, dir, 0.4f);
    // A target exactly behind leaves the moved point on the same line: step sideways instead,
    // or the cannon would never turn.
    if (up.x * moved.y - up.y * moved.x == 0.f && up.x * dir.x + up.y * dir.y < 0.f) moved = {-up.y, up.x, 0};
    weapons::SetUpDirection(transform(), {moved.x, moved.y});
    co_await engine::EndOfFrame{};
  }
  // If the fish was lost during the turn, no bullet is fired, but the pause and the next step
  // still follow.
  if (Fish* f = target.Get()) {
    SpawnBullet(f, false);
    Broadcast(fish_events::kOneShootCannonFire);
  }
  co_await engine::WaitForSeconds{1.f};
  Broadcast(fish_events::kCheckOneShootStep);
}

void CannonOneShoot::SpawnBullet(Fish* target, bool isEnd) {
  Broadcast(fish_events::kSfx_killing_shot_bullet);
  if (!BulletPrefab) {
    engine::log::Error("[FishWeapons] the killing shot has no bullet");
    return;
  }
  engine::Transform* root = weapons::BulletRoot();
  engine::GameObject* obj = engine::Instantiate(BulletPrefab, root, false);
  if (obj == nullptr) return;
  if (engine::GameObject* canvas = weapons::TableCanvas())
    obj->transform().localScale = obj->transform().localScale * canvas->transform().localScale.x;
  const engine::GameObject* muzzle = SpawnPos.Get();
  // Without a muzzle the bullet leaves from the cannon itself, with the cannon's rotation.
  const engine::Transform& from = muzzle != nullptr ? muzzle->transform() : transform();
  obj->transform().SetPosition(from.Position());
  obj->transform().SetRotation(from.Rotation());
  if (auto* bullet = obj->GetComponent<BulletSystem::BulletOneShoot>()) {
    // The cannon passes false for its shots; the closing report with End set is sent by OnDestroy.
    bullet->IsEnd = isEnd;
    bullet->Init(PlayerSeat.Get(), target->UID, "", "");
  }
}

void CannonOneShoot::SaveOneShootReward(const std::string&, const engine::Boxed& o) {
  // A win arriving after the total was shown still adds to Reward; the shown text stays.
  if (const double* win = o.As<double>()) Reward += *win;
}

// Replaces the base version, so the seat's free-shot mode is not touched here. The seat may open a
// new killing shot from now on, and the closing report goes out only if this seat is one that
// sends to the server.
void CannonOneShoot::OnDestroy() {
  ::PlayerSeat* seat = PlayerSeat.Get();
  if (seat != nullptr) seat->IsOneShootOpening = false;
  if (weapons::SendsToServer(seat)) {
    fish::MustKillRequest end;
    end.JackpotType = 1;
    end.SeatID = seat->SeatID;
    end.End = true;
    weapons::ReportMustKill(seat, end);
  }
  // Covers a cannon destroyed before it has fired at all its targets, whose remaining fish would
  // otherwise stay frozen.
  ReleaseTargets();
  events_.clear();
  Broadcast(fish_events::kSetOneShootEnergyValue, "0");
}

/*
 * Strikes fish for the drill, the laser beam and the thunder, and builds the points of the
 * lightning line. The drill and the beam find fish through 2D contacts, the thunder through the
 * fish manager's list. A strike requests a net, calls the fish's own Hit and is then handed to the
 * weapons reporting functions, which choose between server and local simulation; special fish are
 * left out of these reports. Coroutines time the end of the drill and the thunder, and both finish
 * by broadcasting the finish-skill event with the seat id appended.
 */
#include "fish/bullets/skill_bullets.h"

#include <cmath>
#include <memory>

#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/random.h"
#include "engine/time.h"
#include "fish/bullets/weapon_links.h"
#include "fish/config/game_setting.h"
#include "fish/effects/extra_bonus_msg.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_manager.h"
#include "fish/lobby/player_data.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/events/trigger_manager.h"

namespace {

void Broadcast(std::string_view id, const std::string& text = {}, const engine::Boxed& o = {},
               TriggerType type = TriggerType::Trigger) {
  TriggerManager::Broadcast(id, type, text, o);
}

// Contacts happen on the fish's 2D proxy, so a net belongs at the proxy's position; the fish's own
// transform is the fallback when there is no proxy.
engine::Vec3 FishPoint(const Fish& fish) {
  const engine::GameObject* proxy = fish.Fish2D.Get();
  return proxy != nullptr ? proxy->transform().Position() : fish.transform().Position();
}

// The struck collider sits on the proxy object, whose Fish2DCollider links back to the fish. The
// result is nullptr for any other collider and for a proxy whose fish is gone.
Fish* FishOfContact(engine::Collider2D& other) {
  const Fish2DCollider* proxy = other.gameObject().GetComponent<Fish2DCollider>();
  return proxy != nullptr ? proxy->fish.Get() : nullptr;
}

void NetAt(const Fish& fish, const engine::TemplateRef& prefab, bool isLocal) {
  auto net = std::make_shared<BulletSystem::ShowNetData>();
  const engine::Vec3 p = FishPoint(fish);
  net->Pos = {p.x, p.y};
  net->NetPrefab = prefab;
  net->IsLocal = isLocal;
  net->DelayTime = 0;
  Broadcast(fish_events::kSpawnNet, "", engine::Boxed(net));
}

}  // namespace

// ---- BulletDrill ----

void BulletDrill::ReadFields(engine::Fields& f) { f.Read("animator", animator); }

void BulletDrill::Init(bool islocal, bool isbot, int32_t seatid, int32_t betid, int32_t /*fort_index*/,
                       PlayerSeat* owner, const std::string& freegameFishID) {
  is_local = islocal;
  is_bot = isbot;
  seat_id = seatid;
  bet_id = betid;
  seat = engine::Handle<PlayerSeat>(owner);
  FreegameFishID = freegameFishID;
  // A flipped seat needs the drill's rotation mirrored: a local z of 30 becomes -30. A second call
  // would negate it back, so Init must run once per drill, after placement.
  if (owner != nullptr && owner->IsVFlip) {
    const engine::Vec3 e = transform().LocalEulerAngles();
    transform().SetLocalEulerAngles({-e.x, -e.y, -e.z});
  }
}

void BulletDrill::Start() {
  canvas2D = engine::Handle<engine::GameObject>(weapons::TableCanvas());
  const PlayerData* data = PlayerData::Instance();
  const std::vector<int32_t> ids = GameSetting::GetBetIdList(data != nullptr ? data->pavilion_id : 1);
  Basebetindex = ids.empty() ? 0 : ids.front();
  fixSize = weapons::CanvasScale();
  // Replaces the design speed with one for the real canvas: at a scale of 1.5 the drill covers
  // 1200 units per second.
  bulletSpeed = 800 * fixSize;
  StartCoroutine(Schedule());
}

// Timeline from Start: turn animation at 5 s, explosion at 6 s, bomb event at 6.6 s, end at 9.5 s.
engine::Routine BulletDrill::Schedule() {
  co_await engine::WaitForSeconds{5.f};
  if (engine::Animator* a = animator.Get()) a->SetTrigger("StartTurn");
  co_await engine::WaitForSeconds{1.f};
  // Exploding clears canmove, which also blocks further strikes, so the DrillHitCount copied into
  // GameCount below is final: 18 strikes made leave 12 of 30.
  Explode();
  ExtraBonusMsg boom;
  boom.Odds = 0;
  boom.Reward = 0;
  const PlayerSeat* owner = seat.Get();
  boom.SeatName = owner != nullptr ? owner->gameObject().Name() : std::string();
  boom.SeatId = seat_id;
  boom.Fly_To_Pos = Pos{0, 0};
  boom.Is_Local = owner != nullptr && owner->IsLocal;
  boom.ConnonIndex = -1;
  boom.FreeGameFishId = FreegameFishID;
  boom.GameCount = DrillHitCount;
  co_await engine::WaitForSeconds{0.6f};
  Broadcast(fish_events::kBoomSkillEvent + std::to_string(seat_id), "",
            engine::Boxed(std::make_shared<ExtraBonusMsg>(boom)));
  co_await engine::WaitForSeconds{2.9f};
  // The end: the drill goes (it does not return to the pool) and the drill cannon finishes.
  const int32_t id = seat_id;
  engine::Destroy(&gameObject());
  Broadcast(fish_events::kFinishSkill + std::to_string(id));
}

void BulletDrill::Explode() {
  if (engine::Animator* a = animator.Get()) a->SetTrigger("StartBoom");
  Broadcast(fish_events::kShakeTrigger, {}, engine::Boxed(static_cast<int32_t>(6)));
  canmove = false;
}

void BulletDrill::Update() {
  if (!canmove) return;
  // Moves first and checks the edges second, so the check works on this frame's new position.
  transform().SetPosition(transform().Position() + transform().Up() * (bulletSpeed * engine::Time::deltaTime));
  GameLogic::BulletScreenSide(transform(), true);
}

void BulletDrill::OnTriggerEnter2D(engine::Collider2D& other) {
  // Only drills of the local seat or a bot strike; other players' drills just fly here.
  if (!(is_local || is_bot) || !Enabled() || DrillHitCount < 1 || !canmove) return;
  Fish* fish = FishOfContact(other);
  if (fish == nullptr || !fish->CheckIsTarget()) return;
  // Counted before the special-fish test, so a special fish uses up a strike although it is not
  // reported.
  DrillHitCount -= 1;
  NetAt(*fish, {}, false);
  PlayerSeat* owner = seat.Get();
  fish->Hit(owner != nullptr ? weapons::FirstBetValue(*owner) : 0, is_local);
  if (ZolvGame::IsSpecialFish(fish->TypeID)) return;
  fish::FreeSpinData hit;
  hit.SeatID = seat_id;
  hit.BetIndex = owner != nullptr ? weapons::FirstBetId(*owner) : 0;
  hit.FishID = fish->UID;
  hit.TypeID = fish->TypeID;
  hit.FreegameType = static_cast<int32_t>(ZolvGame::FreeGameType::Drill);
  hit.FreegameFishID = owner != nullptr ? owner->FreeGameFishID : std::string();
  // The drill reports as its own seat: online only the local seat's strikes go to the server.
  if (owner != nullptr) weapons::ReportFreeSpin(owner, hit);
}

// ---- BulletSkill (the laser beam) ----

void BulletSkill::ReadFields(engine::Fields& f) {
  f.Read("FreegameFishID", FreegameFishID);
  f.Read("NetPrefab", NetPrefab);
  f.Read("NetRoot", NetRoot);
}

// Sets the time at once, so a contact that arrives before the first Update is not stamped with an
// old value.
void BulletSkill::OnEnable() { time = engine::Clock().WallMillis(); }

void BulletSkill::Update() {
  time = engine::Clock().WallMillis();
  for (auto it = hit_fish_map.begin(); it != hit_fish_map.end();) {
    // A fish struck at 10000 ms is still listed at 11499 and dropped at 11500, after which its
    // next contact strikes again.
    if (time - it->second >= 1500) it = hit_fish_map.erase(it);
    else ++it;
  }
}

// Called repeatedly while a fish stays in the beam; a fish still listed in hit_fish_map is
// ignored.
void BulletSkill::OnTriggerStay2D(engine::Collider2D& other) {
  PlayerSeat* owner = seat.Get();
  if (owner == nullptr || !(owner->IsLocal || owner->IsBot) || !Enabled()) return;
  Fish* fish = FishOfContact(other);
  if (fish == nullptr || !fish->CheckIsTarget() || hit_fish_map.count(fish->UID) != 0) return;
  hit_fish_map[fish->UID] = time;
  NetAt(*fish, NetPrefab, owner->IsLocal);
  fish->Hit(weapons::FirstBetValue(*owner), owner->IsLocal);
  if (ZolvGame::IsSpecialFish(fish->TypeID)) return;
  fish::FreeSpinData hit;
  hit.SeatID = owner->SeatID;
  hit.BetIndex = weapons::FirstBetId(*owner);
  hit.FishID = fish->UID;
  hit.TypeID = fish->TypeID;
  hit.FreegameType = static_cast<int32_t>(ZolvGame::FreeGameType::Mine);
  hit.FreegameFishID = owner->FreeGameFishID;
  weapons::ReportFreeSpin(owner, hit);
}

// ---- BulletThunder ----

namespace BulletSystem {

void BulletThunder::ReadFields(engine::Fields& f) {
  BulletBase::ReadFields(f);
  int32_t type = static_cast<int32_t>(BonusType);
  if (f.Read("BonusType", type)) BonusType = static_cast<ZolvGame::BonusGameType>(type);
}

void BulletThunder::Init(::PlayerSeat* playerSeat, const std::string&, const std::string&, const std::string&,
                         const ExtraBonusMsg& data) {
  // A reused thunder still holds the fish of its last strike, and Strike would hit them again.
  hitFishLog.clear();
  Broadcast(fish_events::kSetLightningPath, "", engine::Boxed(&gameObject()));
  PlayerSeat = engine::Handle<::PlayerSeat>(playerSeat);
  if (playerSeat != nullptr) {
    SeatID = playerSeat->SeatID;
    BetIndex = playerSeat->BetID;
    IsLocal = playerSeat->IsLocal;
    IsBot = playerSeat->IsBot;
  }
  IsEnd = false;
  GoalOdds = data.GoalOdds;
  // Started last because Strike depends on the seat, ids and GoalOdds set above.
  StartCoroutine(Strike());
}

engine::Routine BulletThunder::Strike() {
  const FishManager* registry = FishManager::instance;
  const std::vector<Fish*> live = registry != nullptr ? registry->GetFishListCurrentGame() : std::vector<Fish*>{};
  std::vector<engine::Handle<Fish>> all;
  // Picking spreads over several frames, so the raw pointers are turned into handles that can tell
  // when a fish has gone.
  for (Fish* f : live) all.emplace_back(f);
  for (const auto& h : all) {
    Fish* fish = h.Get();
    if (fish == nullptr || ZolvGame::IsSpecialFish(fish->TypeID)) continue;
    const int32_t odds = weapons::FirstOdds(*fish);
    // Fish are taken greedily in list order. With GoalOdds 50 and odds of 20, 40 and 30, the first
    // leaves 30, the second is passed over and the third leaves 0.
    if (GoalOdds < odds) continue;
    GoalOdds -= odds;
    if (!fish->CheckIsTarget()) continue;  // fits, uses the odds, but is not struck
    hitFishLog.push_back(h);
    if (GoalOdds >= 1) co_await engine::EndOfFrame{};
  }
  // Striking waits until picking is complete; the End request below therefore follows the fish
  // reports.
  for (const auto& h : hitFishLog)
    if (Fish* fish = h.Get()) Hit(fish);
  ::PlayerSeat* seat = PlayerSeat.Get();
  // Only a seat that reports to the server sends this closing request; the local simulation gets
  // none.
  if (weapons::SendsToServer(seat)) {
    fish::BonusHitRequest end;
    end.SeatID = SeatID;
    end.BonusType = static_cast<int32_t>(BonusType);
    end.End = true;
    weapons::ReportBonusHit(seat, end);
  }
  co_await engine::WaitForSeconds{3.f};
  Broadcast(fish_events::kFinishSkill + std::to_string(SeatID));
  Broadcast(fish_events::kSetLightningPath, "", {}, TriggerType::UnTrigger);
  Broadcast(fish_events::kSetBonusGameStatus, "false", {}, TriggerType::UnTrigger);
  // Undoes what Hit did to each chosen fish that still exists: its coin event is restored and its
  // movement resumes.
  for (const auto& h : hitFishLog)
    if (Fish* fish = h.Get()) {
      fish->GoldEventID = fish_events::kSpawnGoldCoin;
      fish->MoveContinue();
    }
  co_await engine::WaitForSeconds{2.f};
  weapons::ReturnToPool(gameObject());
}

void BulletThunder::Hit(Fish* fish) {
  fish->GoldEventID = fish_events::kSpawnGoldCoinRec;
  const ::PlayerSeat* seat = PlayerSeat.Get();
  fish->Hit(seat != nullptr ? weapons::FirstBetValue(*seat) : 0, IsLocal);
  fish->MovePause();
  SendHitMsg(fish);
  Broadcast(fish_events::kSetLightningPath, "", engine::Boxed(&fish->gameObject()));
  const engine::GameObject* proxy = fish->Fish2D.Get();
  SpawnNet(proxy != nullptr ? proxy->transform().Position() : fish->transform().Position());
}

// Unlike the base version, this does not return the bullet to the pool: Strike is still running on
// it, may have more fish to hit, and returns it at its own end.
void BulletThunder::SpawnNet(engine::Vec3 pos) { RequestNet(pos, false); }

void BulletThunder::SendHitMsg(Fish* fish) {
  if (ZolvGame::IsSpecialFish(fish->TypeID)) return;
  fish::BonusHitRequest hit;
  hit.SeatID = SeatID;
  hit.BetIndex = BetIndex;
  hit.FishID = fish->UID;
  hit.BetType = BetIndex;
  hit.TypeID = fish->TypeID;
  hit.BonusType = static_cast<int32_t>(BonusType);
  hit.BonusgameFishID = fish->UID;
  hit.End = IsEnd;
  weapons::ReportBonusHit(PlayerSeat.Get(), hit);
}

}  // namespace BulletSystem

// ---- ChainLightning ----

void ChainLightning::ReadFields(engine::Fields& f) {
  f.Read("frame", frame);
  f.Read("detail", detail);
  f.Read("displacement", displacement);
  f.Read("EndPostion", EndPostion);
  f.Read("StartPosition", StartPosition);
  f.Read("yOffset", yOffset);
}

void ChainLightning::Update() {
  if (engine::Time::timeScale == 0) return;
  // Zero is tested first because fmod by zero gives NaN, which is unequal to 0 and would block
  // every rebuild. A frame value of 3 rebuilds on frames 3, 6 and 9.
  if (frame != 0 && std::fmod(static_cast<float>(engine::Time::frameCount), frame) != 0) return;
  Rebuild();
}

void ChainLightning::Rebuild() {
  _linePosList.clear();
  const auto end = [this](const engine::Handle<engine::GameObject>& h) {
    const engine::GameObject* o = h.Get();
    // A missing end counts as the origin, without yOffset.
    return o != nullptr ? o->transform().Position() + engine::Vec3{0, yOffset, 0} : engine::Vec3{};
  };
  const engine::Vec3 start = end(StartPosition), dest = end(EndPostion);
  CollectLinPos(start, dest, displacement);
  // CollectLinPos appends only the start of each piece, so the final point is added here.
  _linePosList.push_back(dest);
}

void ChainLightning::CollectLinPos(engine::Vec3 startPos, engine::Vec3 destPos, float displace) {
  // With the defaults, 15 halves to 7.5, 3.75, 1.875 and 0.9375, which is below 1: four levels of
  // splitting give 16 pieces and, with the end, 17 points. Without the test for a detail of 0 or
  // less the recursion would not end.
  if (displace < detail || detail <= 0) {
    _linePosList.push_back(startPos);
    return;
  }
  const float r1 = engine::Random::Value(), r2 = engine::Random::Value();
  // Shifts the midpoint by at most half of displace either way on x and y, so 15 moves it up to
  // 7.5; z is flattened to 0.
  const engine::Vec3 m{(startPos.x + destPos.x) / 2 + displace * (r1 - 0.5f),
                       (startPos.y + destPos.y) / 2 + displace * (r2 - 0.5f), 0};
  displace /= 2;
  // The first half goes before the second to keep the points in order along the line.
  CollectLinPos(startPos, m, displace);
  CollectLinPos(m, destPos, displace);
}

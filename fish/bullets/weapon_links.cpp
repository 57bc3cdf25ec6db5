/*
 * Connects the weapons to the table, the network and the object pool. Strike reports share one
 * fork: SendsToServer decides whether a request goes to the socket as JSON or unchanged to the
 * fish layer's local simulation. The canvas and pool helpers scale and parent weapon objects, and
 * return null or a neutral value when the table is absent. The remaining functions compute
 * directions, read a seat's first bet, and drive cannons through components looked up on each
 * call.
 */
#include "fish/bullets/weapon_links.h"

#include <cmath>

#include "engine/log.h"
#include "engine/ui/rect_transform.h"
#include "fish/bullets/bullets.h"
#include "fish/cannons/cannons.h"
#include "fish/config/game_setting.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/net/fish_json.h"
#include "fish/net/network.h"
#include "fish/net/zolv_socket.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/assets/pool.h"
#include "framework/flow/boot_settings.h"

namespace weapons {

namespace {

// The table's fish layer, whose local result simulation answers what the fish server does not
// take; nullptr after a line naming the report that goes unanswered.
FishLayerPort* AnsweringLayer(const char* what) {
  FishLayerPort* layer = GetFishLayerPort();
  if (layer == nullptr) engine::log::Warning("[FishWeapons] no fish layer at the table: a {} is not answered", what);
  return layer;
}

}  // namespace

// A null seat, a seat that is not local and offline play all give false, which sends their reports
// to the fish layer.
bool SendsToServer(const PlayerSeat* seat) { return seat != nullptr && seat->IsLocal && Network::Online(); }

void ReportHit(const PlayerSeat* seat, const fish::HitDataRequest& request) {
  if (SendsToServer(seat)) {
    if (ZolvSocket* socket = ZolvSocket::Instance()) socket->Hit(fish::ToJson(request));
  } else if (FishLayerPort* layer = AnsweringLayer("bullet hit")) {
    layer->Hit(request);
  }
}

void ReportFreeHit(const PlayerSeat* seat, const fish::FreeSpinData& request) {
  if (SendsToServer(seat)) {
    if (ZolvSocket* socket = ZolvSocket::Instance()) socket->FreeHit(fish::ToJson(request));
  } else if (FishLayerPort* layer = AnsweringLayer("free bullet hit")) {
    layer->FreeHit(request);
  }
}

// Takes the same data type as ReportFreeHit but a different route on both sides, so the two are
// not interchangeable. The drill and the laser beam report through here.
void ReportFreeSpin(const PlayerSeat* seat, const fish::FreeSpinData& request) {
  if (SendsToServer(seat)) {
    if (ZolvSocket* socket = ZolvSocket::Instance()) socket->FreeSpin(fish::ToJson(request));
  } else if (FishLayerPort* layer = AnsweringLayer("skill hit")) {
    layer->FreeSpinHit(request);
  }
}

void ReportBonusHit(const PlayerSeat* seat, const fish::BonusHitRequest& request) {
  if (SendsToServer(seat)) {
    if (ZolvSocket* socket = ZolvSocket::Instance()) socket->BonusHit(fish::ToJson(request));
  } else if (FishLayerPort* layer = AnsweringLayer("thunder hit")) {
    layer->FreeBonusHit(request);
  }
}

void ReportMustKill(const PlayerSeat* seat, const fish::MustKillRequest& request) {
  if (SendsToServer(seat)) {
    if (ZolvSocket* socket = ZolvSocket::Instance()) socket->JackPotHit(fish::ToJson(request));
  } else if (FishLayerPort* layer = AnsweringLayer("killing-shot hit")) {
    layer->FreeMustKillHit(request);
  }
}

engine::GameObject* TableCanvas() {
  GameLogic* table = GameLogic::GetInstance();
  return table != nullptr ? &table->gameObject() : nullptr;
}

// Ratio of the canvas's actual width to the design width: 1920 over a design of 1280 gives 1.5.
// Without a table or a positive width it is 1, which leaves design speeds unchanged.
float CanvasScale() {
  engine::GameObject* canvas = TableCanvas();
  const int32_t design = GlobalSetting::Data().defaultScreenWidth;
  if (canvas == nullptr || design <= 0) return 1;
  const float width = engine::ui::RectTransformUtility::RectSize(canvas->transform()).x;
  return width > 0 ? width / static_cast<float>(design) : 1;
}

engine::Transform* BulletRoot() {
  GameLogic* table = GameLogic::GetInstance();
  engine::GameObject* root = table != nullptr ? table->BulletRoot.Get() : nullptr;
  return root != nullptr ? &root->transform() : nullptr;
}

// Takes an object from the pool under the template's name and puts it below the bullet root if
// there is one. Callers must expect nullptr for an empty template, a missing pool or a failed
// creation.
engine::GameObject* TakeWeaponObject(const engine::TemplateRef& prefab) {
  if (!prefab) return nullptr;
  SharedObjectPool* pool = SharedObjectPool::GetInstance();
  if (pool == nullptr) return nullptr;
  const std::string key = prefab.Name();
  // Must be read before CreateObject: the cache growing past this count is what marks the object
  // as new rather than reused.
  const std::size_t made = pool->cache[key].size();
  engine::GameObject* obj = pool->CreateObject(key, PoolTemplate(prefab));
  if (obj == nullptr) return nullptr;
  if (engine::Transform* root = BulletRoot()) obj->transform().SetParent(root, true);
  // Only a new object takes the canvas scale: a reused one has it already.
  if (engine::GameObject* canvas = TableCanvas(); canvas != nullptr && pool->cache[key].size() > made)
    obj->transform().localScale = obj->transform().localScale * canvas->transform().localScale.x;
  return obj;
}

// Without a pool the object is only switched off, not destroyed.
void ReturnToPool(engine::GameObject& obj) {
  if (SharedObjectPool* pool = SharedObjectPool::Instance()) pool->CollectObject(&obj);
  else obj.SetActive(false);
}

void SetUpDirection(engine::Transform& t, engine::Vec2 dir) {
  // A zero vector has no angle, so the rotation stays as it is. Direction2D returns such a vector
  // when both points coincide.
  if (dir.x == 0 && dir.y == 0) return;
  // The angle is measured from the up axis, counterclockwise: (0, 1) gives 0 degrees and (1, 0)
  // gives -90, which turns up to the right. The factor converts radians to degrees.
  const float deg = std::atan2(-dir.x, dir.y) * 57.29578f;
  t.SetRotation(engine::Quat::Euler({0, 0, deg}));
}

// Unit vector in the plane, ignoring z: from (0, 0) to (3, 4) it is (0.6, 0.8). The length test
// prevents a division by zero.
engine::Vec2 Direction2D(engine::Vec3 from, engine::Vec2 to) {
  const engine::Vec2 d{to.x - from.x, to.y - from.y};
  const float len = d.Length();
  return len > 1e-6f ? engine::Vec2{d.x / len, d.y / len} : engine::Vec2{0, 0};
}

int32_t FirstBetId(const PlayerSeat& seat) { return seat.BetIDList.empty() ? 0 : seat.BetIDList.front(); }

// An empty bet list and an id without a known bet both count as 0.
double FirstBetValue(const PlayerSeat& seat) {
  return seat.BetIDList.empty() ? 0 : GameSetting::GetBetNum(seat.BetIDList.front()).value_or(0);
}

int32_t FirstOdds(const Fish& fish) { return fish.Odds.empty() ? 0 : fish.Odds.front(); }

bool SpawnSeatBullet(PlayerSeat& seat, const std::string& bulletId, const std::string& targetId,
                     const std::string& nonTargetId) {
  const std::size_t i = static_cast<std::size_t>(seat.CannonIndex);
  // The sign test has to come before i is used, because the cast turns -1 into a huge index.
  engine::GameObject* skin = seat.CannonIndex >= 0 && i < seat.CannonList.size() ? seat.CannonList[i].Get() : nullptr;
  Cannon* cannon = skin != nullptr ? skin->GetComponent<Cannon>() : nullptr;
  if (cannon == nullptr) return false;
  BulletSystem::Bullet* bullet = cannon->SpawnBullet_New();
  if (bullet == nullptr) return false;
  // Init gives a reused bullet this shot's seat, targets and id; a false result means that no
  // bullet was set up.
  bullet->Init(&seat, targetId, nonTargetId, bulletId);
  return true;
}

// An object without a CannonSkill component is left untouched.
void InitSkillCannon(engine::GameObject& cannon, PlayerSeat& seat, engine::Vec3 localPosition,
                     const ExtraBonusMsg& message) {
  if (auto* skill = cannon.GetComponent<SkillSystem::CannonSkill>()) skill->Init(&seat, localPosition, message);
}

void PressSkillCannon(engine::GameObject& cannon) {
  // A second press would fire a second thunder and pay its bonus twice.
  if (auto* skill = cannon.GetComponent<SkillSystem::CannonSkill>(); skill != nullptr && skill->IsTiming) skill->Fire();
}

}  // namespace weapons

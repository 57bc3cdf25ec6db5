// The seat's side of its bullets: the strike report (through the weapons' report route, to the
// fish server or the local result simulation), and the seat's own stand-in flight, which strikes
// the aimed fish when the seat's cannon has no bullet to fire.
#include <cmath>
#include <limits>

#include "engine/routine.h"
#include "fish/bullets/weapon_links.h"
#include "fish/config/zolv_game.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/table/player_seat.h"

namespace {

// Half the width of the lane along the aim in which an untargeted bullet meets a fish.
constexpr float kLaneHalfWidth = 60.f;

}  // namespace

// The strike goes the way every bullet's strike goes (weapons::ReportHit / ReportFreeHit).
void PlayerSeat::ReportHit(const SeatBullet& bullet, const std::string& fishId, int32_t typeId) {
  if (!bullet.freespin) {
    fish::HitDataRequest hit;
    hit.SeatID = SeatID;
    hit.BulletID = bullet.BulletID;
    hit.BetIndex = BetID;
    hit.FishID = fishId;
    hit.TypeID = typeId;
    weapons::ReportHit(this, hit);
    return;
  }
  if (ZolvGame::IsSpecialFish(typeId)) return;
  fish::FreeSpinData hit;
  hit.SeatID = SeatID;
  hit.BetIndex = BetIDList.empty() ? BetID : BetIDList.front();
  hit.FishID = fishId;
  hit.TypeID = typeId;
  hit.FreegameType = 2;  // the auto-cannons
  hit.BulletID = bullet.BulletID;
  hit.FreegameFishID = "";
  weapons::ReportFreeHit(this, hit);
}

std::string PlayerSeat::StrikeTarget(const SeatBullet& bullet, float aim, int32_t& typeId) const {
  const FishLayerPort* layer = GetFishLayerPort();
  if (layer == nullptr) return {};
  for (const std::string* id : {&bullet.TargetFishID, &bullet.NonTargetFishID}) {
    if (id->empty()) continue;
    if (std::optional<FishView> f = layer->FindFish(*id); f && f->IsTarget) {
      typeId = f->TypeID;
      return f->UID;
    }
  }
  // An untargeted bullet meets the nearest fish in its lane along the aim.
  engine::Vec3 origin{};
  if (const engine::GameObject* c = Cannon2D.Get()) origin = c->transform().Position();
  const float rad = aim * 0.017453292f;
  float dx = std::cos(rad), dy = std::sin(rad);
  if (IsVFlip) dx = -dx, dy = -dy;
  std::string best;
  float bestAlong = std::numeric_limits<float>::max();
  for (const FishView& f : layer->CurrentGame()) {
    if (!f.IsTarget) continue;
    const float px = f.Position.x - origin.x, py = f.Position.y - origin.y;
    const float along = px * dx + py * dy;
    const float across = std::abs(px * dy - py * dx);
    if (along <= 0 || across > kLaneHalfWidth || along >= bestAlong) continue;
    bestAlong = along;
    best = f.UID;
    typeId = f.TypeID;
  }
  return best;
}

engine::Routine PlayerSeat::StrikeLater(std::string bulletId, float aim) {
  const int steps = 1 + static_cast<int>(std::ceil(kMissSeconds / kStrikeSeconds - 1e-4f));
  for (int step = 0; step < steps; ++step) {
    co_await engine::WaitForSeconds{kStrikeSeconds};
    auto it = BulletMap.find(bulletId);
    if (it == BulletMap.end()) co_return;  // struck or taken off by someone else
    int32_t typeId = 0;
    const std::string fishId = StrikeTarget(it->second, aim, typeId);
    if (fishId.empty()) continue;
    const SeatBullet bullet = it->second;
    BulletMap.erase(it);
    if (FishLayerPort* layer = GetFishLayerPort()) layer->HitFish(fishId, BetValue, IsLocal);
    ReportHit(bullet, fishId, typeId);
    co_return;
  }
  BulletMap.erase(bulletId);  // it left the table without meeting a fish
}

// The seat's targets: the fish a player clicks or double-clicks, the lock shot's fish, the auto-play
// targets and the robots' picks, each found by id in the table's fish registry.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/system_info.h"
#include "engine/time.h"
#include "fish/bullets/weapon_links.h"
#include "fish/cannons/cannons.h"
#include "fish/config/zolv_game.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_layer.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/lobby/player_data.h"
#include "fish/net/fish_json.h"
#include "fish/net/network.h"
#include "fish/table/game_logic.h"
#include "fish/table/platform_data.h"
#include "fish/table/player_seat.h"
#include "fish/table/seat_common.h"
#include "framework/account/player_account_data.h"
#include "framework/assets/asset_types.h"
#include "framework/assets/assets_manager.h"
#include "framework/events/delay_do.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"

using seat_common::FindRegistered;
using seat_common::Fire;
using seat_common::RandomRegistered;

// What a click does depends on the firing mode: it locks the fish, aims at it, or in auto-play
// only turns the cannon. Modes without a case, such as the free shots, ignore it.
void PlayerSeat::ClickFish(const std::string& uid, engine::Vec3 pos) {
  switch (FireType) {
    case SeatShotType::NormalShot: {
      const GameLogic* g = GameLogic::GetInstance();
      const engine::GameObject* lock = g != nullptr ? g->LockBtn.Get() : nullptr;
      // Without a visible lock button a normal shot can't turn into a lock shot. With one, the
      // same click both changes the mode and, by falling through, takes the fish as target.
      if (lock == nullptr || !lock->ActiveInHierarchy()) return;
      FireType = SeatShotType::LockShot;
      [[fallthrough]];
    }
    case SeatShotType::LockShot:
      TargetFishID = uid;
      UpdateFireType();
      return;
    case SeatShotType::AutoShot:
      // In auto fire the first click aims and remembers the fish, and a second click in a row on
      // it locks. Clicking A, B, B locks B, while after A, B a click on A only aims again.
      if (PreLockFishID == uid) {
        FireType = SeatShotType::LockShot;
        Fire(fish_events::kSetLockFireCheck, TriggerType::Trigger, "LockToggle");
        TargetFishID = uid;
      } else {
        RotationTo(pos);
        NeedFire = true;
        PreLockFishID = uid;
      }
      return;
    case SeatShotType::AFKShot:
      RotationTo(pos);
      NeedFire = false;
      Fire(fish_events::kStopSkill);
      return;
    default: return;
  }
}

// Locks the fish from any mode except during auto-cannons, whose own firing mode would be
// overwritten here.
void PlayerSeat::DoubleClickFish(const std::string& uid) {
  if (IsAutoCannons) return;
  FireType = SeatShotType::LockShot;
  Fire(fish_events::kSetLockFireCheck, TriggerType::Trigger, "LockToggle");
  Fire(fish_events::kTrigger_Lock, TriggerType::Trigger, "Lock");
  TargetFishID = uid;
  UpdateFireType();
}

// ---- targets ----

void PlayerSeat::UpdateLockShot() {
  // Follows the target by its id, looked up anew on each call, so a fish that has left the
  // registry is noticed here and released.
  const std::optional<FishView> f = FindRegistered(TargetFishID);
  // A fish registered without an object yet has no place to aim at. Target and firing state are
  // left alone until a later call.
  if (f && !f->HasObject) return;
  if (f && !f->IsDead) {
    if (!f->NotInScreen) {
      if (IsLocal)
        if (engine::GameObject* mark = MarkLock.Get()) {
          mark->SetActive(true);
          mark->transform().SetPosition(f->Position);
        }
      RotationTo(f->Position);
      NeedFire = true;
    } else {
      // Off the screen, the local seat holds its fire but keeps the target, so the lock resumes
      // when the fish returns. Other seats let the fish go.
      NeedFire = false;
      if (IsLocal) Show(MarkLock, false);
      else TargetFishID.clear();
    }
    return;
  }
  NeedFire = false;
  TargetFishID.clear();
  if (IsLocal) Show(MarkLock, false);
}

// A chosen target is handled like a lock shot. When UpdateLockShot clears it, the next call picks
// a new one, at random for robots and from the target list otherwise.
void PlayerSeat::UpdateAFKShot() {
  if (!TargetFishID.empty()) UpdateLockShot();
  else if (IsBot) TakeBotAFKTargetFish();
  else TakeAFKTargetFish();
}

void PlayerSeat::TakeAFKTargetFish() {
  if (!TargetFishID.empty()) return;
  const FishLayerPort* source = GetFishLayerPort();
  const std::vector<FishView> fish = source != nullptr ? source->CurrentGame() : std::vector<FishView>{};
  std::string chosen;
  for (const auto& [slot, type] : AfkTargetFishTypeMap.Entries())
    for (const FishView& f : fish)
      if (f.TypeID == type && f.IsTarget) {
        // The break leaves only the inner loop. If fish of several listed types are present, the
        // type that comes last in the entries decides.
        chosen = f.UID;
        break;
      }
  TargetFishID = chosen;
}

// Draws one fish per call and takes it only if it is a target and either the spawner is in its
// pool state or the fish's kind is Elite. An unsuitable draw leaves the seat without a target
// until the next call.
void PlayerSeat::TakeBotAFKTargetFish() {
  const std::optional<FishView> pick = RandomRegistered(RobotChangeBetRan);
  if (!pick) return;
  const FishView& f = *pick;
  if (!f.IsTarget) return;
  const FishLayerPort* source = GetFishLayerPort();
  auto model = fish_model.find(f.TypeID);
  const bool elite = model != fish_model.end() && model->second.fish_kind == "Elite";
  if ((source != nullptr && source->SpawnerInPoolState()) || elite) TargetFishID = f.UID;
}

void PlayerSeat::TakeBotNonTargetFish() {
  const std::optional<FishView> pick = RandomRegistered(RobotChangeBetRan);
  if (!pick) return;
  const FishView& f = *pick;
  if (!f.IsTarget || ZolvGame::IsSpecialFish(f.TypeID)) return;
  // The pick goes into NonTargerFishID, which UpdateNonLockShot follows. A leftover target would
  // come first in StrikeTarget.
  TargetFishID.clear();
  NonTargerFishID = f.UID;
  RotationTo(f.Position);
}

// Unlike UpdateLockShot, this gives up a fish as soon as it leaves the screen, for the local seat
// too.
void PlayerSeat::UpdateNonLockShot() {
  const std::optional<FishView> f = FindRegistered(NonTargerFishID);
  if (f && !f->HasObject) return;
  if (f && !f->IsDead && !f->NotInScreen) {
    RotationTo(f->Position);
    NeedFire = true;
  } else {
    NeedFire = false;
    NonTargerFishID.clear();
  }
}

// ---- auto-play target list ----

void PlayerSeat::AddAFKTarget(const std::string&, const engine::Boxed& o) {
  // Puts the type into the lowest free slot of six: with 1, 2 and 4 taken it gets 3. A type
  // already listed, or a full list, ends at toggleOff instead.
  if (!IsLocal) return;
  const AFKSetData* d = o.As<AFKSetData>();
  if (d == nullptr) return;
  if (!AfkTargetFishTypeMap.HasType(d->type_id))
    for (int32_t slot = 1; slot <= 6; ++slot)
      if (!AfkTargetFishTypeMap.HasSlot(slot)) {
        AfkTargetFishTypeMap.Put(slot, d->type_id);
        Fire(fish_events::kReflashAFKUI);
        return;
      }
  if (d->toggleOff) d->toggleOff();
}

void PlayerSeat::RemoveAFKTarget(const std::string&, const engine::Boxed& o) {
  if (!IsLocal) return;
  const AFKSetData* d = o.As<AFKSetData>();
  if (d == nullptr) return;
  for (int32_t slot = 1; slot <= 6; ++slot)
    for (const auto& [s, type] : AfkTargetFishTypeMap.Entries())
      if (s == slot && type == d->type_id) {
        // Only this slot is emptied and the others keep their numbers, so the next added type can
        // fill the gap. The return must follow at once, because the loop is still walking the
        // entries just changed.
        AfkTargetFishTypeMap.Remove(slot);
        Fire(fish_events::kReflashAFKUI);
        return;
      }
}

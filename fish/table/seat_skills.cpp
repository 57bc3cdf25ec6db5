// The skills and bonus openings of a seat: free shots (auto-cannons, mine, drill, bonus cannons)
// opening and closing, the auto-cannons' idle countdown and end, the bomb, the killing-shot
// energy per bet, the held-back bonus, the grand prize and the resume after a free login.
#include <cmath>

#include "engine/clock.h"
#include "engine/format.h"
#include "engine/log.h"
#include "fish/bullets/weapon_links.h"
#include "fish/config/zolv_game.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/net/network.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/events/delay_do.h"
#include "framework/events/trigger_manager.h"

namespace {

void Fire(std::string_view id, TriggerType type = TriggerType::Trigger, const std::string& text = {},
          const engine::Boxed& o = {}) {
  TriggerManager::Broadcast(id, type, text, o);
}

// Keeps the fraction of a second, so 1500 ms reads as 1.5. The idle check and the countdown both
// measure with this clock.
double WallSeconds() { return static_cast<double>(engine::Clock().WallMillis()) / 1000.0; }

std::string Decimal(double v) { return engine::ToString(v); }

}  // namespace

// A negative count is stored as 0. The count is kept even when the seat has no text to show it in.
void PlayerSeat::SetFreeBuletCount(int32_t n) {
  free_bullets_ = n < 0 ? 0 : n;
  if (AutocannonsText.Get()) AutocannonsText->SetText(std::to_string(free_bullets_));
}

// Hides the seat's own cannon while a skill weapon takes its place. CloseFreeShot shows it again
// through the same index check. The FreeShotOpen mode set here also makes OpenFreeShot refuse a
// second opening.
void PlayerSeat::OpeningStep() {
  FireType = SeatShotType::FreeShotOpen;
  if (CannonIndex >= 0 && CannonIndex < static_cast<int32_t>(CannonList.size()))
    Show(CannonList[static_cast<std::size_t>(CannonIndex)], false);
  Fire(fish_events::kTrigger_SkillBlock);
}

// Opens in two independent stages: FreeGameType picks auto-cannons or a skill cannon, then a
// BonusType of 1 or more sets up a bonus cannon. A message whose FreeGameType matches no case can
// therefore still open a bonus.
void PlayerSeat::OpenFreeShot(const std::string&, const engine::Boxed& o) {
  const ExtraBonusMsg* msg = o.As<ExtraBonusMsg>();
  if (msg == nullptr) return;
  // Cleared ahead of the guard below, so even an opening that is refused drops the seat's current
  // target.
  TargetFishID.clear();
  if (FireType == SeatShotType::FreeShotOpen || FireType == SeatShotType::FreeShotFire || IsAutoCannons) return;
  // Saved only after the guard. Otherwise a second opening would store FreeShotOpen here, and
  // CloseFreeShot would put the seat back into that mode.
  FireTypeOld = FireType;
  FreeGameFishID = msg->FreeGameFishId.value_or("");
  ShowAll(FreeShotDisableObjList, false);
  const auto skillCannon = [&](bool local) -> engine::GameObject* {
    const std::size_t i = static_cast<std::size_t>(msg->ConnonIndex);
    // The index comes from the message, so a negative or too large value is logged and leaves the
    // seat without a skill cannon instead of reading outside the list.
    if (msg->ConnonIndex < 0 || i >= CannonSkillPrefab.size()) {
      engine::log::Error("[FishTable] seat {} has no skill cannon {}", SeatID, msg->ConnonIndex);
      return nullptr;
    }
    // The skill cannon hangs under the seat's cannon, or under the seat itself when that object is
    // gone.
    engine::GameObject* holder = Cannon2D.Get() ? Cannon2D.Get() : &gameObject();
    engine::GameObject* obj = engine::Instantiate(CannonSkillPrefab[i], &holder->transform());
    CannonSkill = engine::Handle<engine::GameObject>(obj);
    if (obj != nullptr) weapons::InitSkillCannon(*obj, *this, {0, 0, 0}, *msg);
    (void)local;
    return obj;
  };
  switch (static_cast<ZolvGame::FreeGameType>(msg->FreeGameType)) {
    case ZolvGame::FreeGameType::Autocannons: {
      if (IsLocal) {
        Fire(fish_events::kSfx_Install_auto_cannon);
        Fire(fish_events::kTrigger_SkillBlock);
      }
      const int32_t n = static_cast<int32_t>(CannonList.size());
      // With an empty CannonList only a negative index is refused. The refusal shows the hidden
      // objects again and returns before the BonusType stage, so nothing of the opening remains
      // except the cleared target and the stored fish id.
      if (msg->ConnonIndex < 0 || (n > 0 && msg->ConnonIndex >= n)) {
        engine::log::Error("[FishTable] seat {} has no cannon {} for its auto-cannons", SeatID, msg->ConnonIndex);
        FireType = FireTypeOld;
        ShowAll(FreeShotDisableObjList, true);
        return;
      }
      // Auto-cannons begin with the player's own shots. Reciprocal switches them to automatic fire
      // once the idle countdown has run out.
      FireType = SeatShotType::NormalShot;
      SetFreeBuletCount(msg->GameCount);
      // Must be saved before ChangeCannon, because EndAutoCannons goes back to this index.
      CannonIndexOld = CannonIndex;
      ChangeCannon(CannonIndex, msg->ConnonIndex);
      Show(MarkLock, false);
      Show(AutoCannonsUI, true);
      IsAutoCannons = true;
      break;
    }
    case ZolvGame::FreeGameType::Mine:
    case ZolvGame::FreeGameType::Drill:
      // Only the local seat goes through OpeningStep. Other seats keep their firing mode and their
      // visible cannon, but still receive the skill cannon below.
      if (IsLocal) {
        if (msg->FreeGameType == static_cast<int32_t>(ZolvGame::FreeGameType::Drill))
          Fire(fish_events::kSfx_Install_drill);
        OpeningStep();
      }
      Show(MarkLock, false);
      skillCannon(IsLocal);
      break;
    default: break;
  }
  if (msg->BonusType >= 1) {
    Show(MarkLock, false);
    if (IsLocal) {
      Fire(fish_events::kSfx_weapon_count, TriggerType::UnTrigger);
      AutoCannonsCheckStop = false;
      // Type 1 leaves the cannon, the firing mode and the bottom panel as they are. Higher types
      // hide the cannon and the panel until CloseFreeShot.
      if (msg->BonusType != 1) {
        OpeningStep();
        Show(Bottom, false);
      }
    }
    skillCannon(IsLocal);
  }
}

// Takes back what the opening hid and returns the seat to a firing mode. The local seat goes by
// the mode OpenFreeShot saved in FireTypeOld, while other seats go to AFKShot. It doesn't restore
// the cannon index, so EndAutoCannons does that before calling here.
void PlayerSeat::CloseFreeShot() {
  Fire(fish_events::kTrigger_SkillBlock, TriggerType::UnTrigger);
  if (TriggerListener* button = SkillButton.Get()) button->UnTrigger("", {});
  NeedFire = false;
  Show(FreeShotTimeCount, false);
  Show(SkillCollider, false);
  ShowAll(FreeShotDisableObjList, true);
  if (IsLocal) {
    Show(Bottom, true);
    switch (FireTypeOld) {
      case SeatShotType::LockShot:
        // A lock shot comes back as a normal shot with the lock switched off, since OpenFreeShot
        // has already dropped the locked fish.
        FireType = SeatShotType::NormalShot;
        Fire(fish_events::kSetLockFire, TriggerType::UnTrigger);
        Fire(fish_events::kTrigger_NormalShot);
        break;
      case SeatShotType::AFKShot:
        FireType = SeatShotType::AFKShot;
        // With both ids empty, the next UpdateAFKShot picks a fresh fish instead of following one
        // from before the free game.
        TargetFishID.clear();
        NonTargerFishID.clear();
        Fire(fish_events::kTrigger_AFK);
        break;
      case SeatShotType::AutoShot:
        Fire(fish_events::kSetAutoFire);
        Fire(fish_events::kTrigger_Auto);
        NeedFire = false;
        break;
      default: FireType = FireTypeOld; break;
    }
  } else {
    FireType = SeatShotType::AFKShot;
  }
  if (CannonIndex >= 0 && CannonIndex < static_cast<int32_t>(CannonList.size()))
    Show(CannonList[static_cast<std::size_t>(CannonIndex)], true);
}

void PlayerSeat::PressSkillButton() {
  engine::log::Info(">>> [{}] 按下技能按鈕", SeatID);
  Show(FreeShotTimeCount, false);
  if (engine::GameObject* cannon = CannonSkill.Get()) weapons::PressSkillCannon(*cannon);
}

// Ends the auto-cannons in a fixed order. The old cannon is put back before CloseFreeShot, which
// shows whichever cannon CannonIndex names at that moment.
void PlayerSeat::EndAutoCannons() {
  IsAutoCannons = false;
  AutoCannonsCheckStop = false;
  Show(AutoCannonsUI, false);
  if (CannonIndex != CannonIndexOld) ChangeCannon(CannonIndex, CannonIndexOld);
  if (IsLocal) {
    auto msg = std::make_shared<ExtraBonusMsg>();
    msg->SeatId = SeatID;
    // The close message carries nothing but the seat id. It is sent for the local seat only.
    Fire(fish_events::kExtraBonusClose, TriggerType::Trigger, "", engine::Boxed(msg));
  } else {
    FireType = SeatShotType::AFKShot;
  }
  CloseFreeShot();
}

// Starts the countdown that Reciprocal runs, once the auto-cannons have been idle for three
// seconds. If firing stopped at 100.0, a call at 102.9 does nothing and one at 103.0 starts it.
void PlayerSeat::CheckAutoCannonsIdle() {
  // While the waiting display is up the countdown is already running. Going on would either stop
  // it or set its start time anew.
  if (const engine::GameObject* w = WaitFire.Get(); w != nullptr && w->ActiveSelf()) return;
  // A flag left over from an earlier countdown is cleared here, which uses up one call. A new
  // countdown can start on the next call at the earliest.
  if (WallSeconds() - StopFireTime < 3.0 || NeedFire || AutoCannonsCheckStop) {
    AutoCannonsCheckStop = false;
    Show(FreeShotTimeCount, false);
    Show(WaitFire, false);
    return;
  }
  // Reciprocal counts its ten seconds from this moment.
  Time = WallSeconds();
  AutoCannonsCheckStop = true;
  Show(FreeShotTimeCount, true);
  Show(WaitFire, true);
}

// Counts down from 10 by whole elapsed seconds: 0.4 s gives 10, 3.7 s gives 7, 9.2 s gives 1. At
// 10.0 s the result is 0 and the seat goes over to automatic fire.
void PlayerSeat::Reciprocal() {
  const int32_t left = 10 - static_cast<int32_t>(std::floor(WallSeconds() - Time));
  if (left >= 1) {
    Fire(fish_events::kSetFreeShotTimeLeft, TriggerType::Trigger, std::to_string(left));
    // The remaining time is sent on every call, but the sound plays only when the number changes.
    if (left != temptime) {
      Fire(fish_events::kSfx_weapon_count);
      temptime = left;
    }
    return;
  }
  FireType = SeatShotType::AutoShot_Autocannons;
  AutoCannonsCheckStop = false;
  // No running countdown shows -1, so the next one sounds on its first number.
  temptime = -1;
}

// Goes over the registered fish once and returns true when BoomShotCount reaches the count. If the
// fish run out first it returns false and keeps the counter, so the next pass counts on from
// there.
bool PlayerSeat::BombPass(const ExtraBonusMsg& msg, int32_t count) {
  const FishLayerPort* source = GetFishLayerPort();
  // The pass walks its own list of fish, so a hit that changes the registry doesn't disturb the
  // loop.
  const std::vector<FishView> fish = source != nullptr ? source->Registered() : std::vector<FishView>{};
  // Uses the first bet of the seat's list, not the bet currently chosen. An empty list gives bet
  // 0, and a bet without a known value counts as 0.
  const int32_t bet = BetIDList.empty() ? 0 : BetIDList.front();
  const double betValue = GameSetting::GetBetNum(bet).value_or(0);
  for (const FishView& f : fish) {
    if (f.IsTarget && !ZolvGame::IsSpecialFish(f.TypeID)) {
      if (FishLayerPort* src = GetFishLayerPort()) src->HitFish(f.UID, betValue, IsLocal);
      Fire(fish_events::kSpawnNet, TriggerType::Trigger, "", engine::Boxed(f.Position));
      fish::FreeSpinData hit;
      hit.SeatID = SeatID;
      hit.BetIndex = bet;
      hit.FishID = f.UID;
      hit.TypeID = f.TypeID;
      hit.FreegameType = msg.FreeGameType;
      hit.FreegameFishID = msg.FreeGameFishId;
      weapons::ReportFreeSpin(this, hit);
    }
    // Fish skipped above, being special or not targetable, use up the count as well.
    if (++BoomShotCount >= count) {
      BoomShotCount = 0;
      return true;
    }
  }
  return false;
}

void PlayerSeat::BoomSkillEvent(const std::string&, const engine::Boxed& o) {
  const ExtraBonusMsg* msg = o.As<ExtraBonusMsg>();
  if (msg == nullptr) return;
  // BombPass checks the count after handling a fish, so a count of 0 would still strike the first
  // one if it got that far.
  if (msg->GameCount <= 0) {
    engine::log::Warning("[FishTable] a bomb of seat {} with {} hits does nothing", SeatID, msg->GameCount);
    return;
  }
  // A bomb worth more hits than there are fish goes over the fish again from the first, the count
  // going on, until it has struck its count. Every pass that ran out of fish reports the end once
  // the passes after it are done; the pass that reaches the count reports nothing. The passes run
  // in a loop, so a large count over few fish cannot exhaust the stack.
  int32_t ranOut = 0;
  for (;;) {
    const FishLayerPort* source = GetFishLayerPort();
    // Checked again before each pass, since hits may have thinned out the fish. Fewer than two
    // registered fish end the bomb, even with part of its count left.
    if (source == nullptr || source->Registered().size() < 2) {
      BoomShotCount = 0;  // the next bomb counts from its own start
      break;
    }
    if (BombPass(*msg, msg->GameCount)) break;
    // For a count of 5 with three fish that stay registered, the first pass stops at 3 and is
    // counted here. The second reaches 5 and leaves the loop, so one end report follows.
    ++ranOut;
  }
  // Other seats and other free-game ids strike their fish but send no end report.
  if (!IsLocal || msg->FreeGameFishId.value_or("") != "20001") return;
  for (int32_t i = 0; i < ranOut; ++i) {
    fish::FreeSpinData end;
    end.SeatID = SeatID;
    end.BulletID = "";
    end.FishID = "";
    end.End = true;
    end.FreegameFishID = "1";
    weapons::ReportFreeSpin(this, end);
  }
}

// Stores the energy for the current bet and, when the answer carries a jackpot, starts the
// opening. Once IsOneShootOpening is set, further answers are ignored until it is cleared.
void PlayerSeat::UpdateOneShoot(double JpPercent, int32_t JackpotType, const engine::Boxed& answer) {
  if (IsOneShootOpening) return;
  if (BetIndex >= 0 && BetIndex < static_cast<int32_t>(BetOneShootLog.size())) {
    // A JpPercent of 50 is stored as 0.4 and 100 as 0.8. The full value 1 is sent separately, when
    // the opening starts.
    BetOneShootLog[static_cast<std::size_t>(BetIndex)] = JpPercent * 0.008;
    Fire(fish_events::kSetOneShootEnergyValue, TriggerType::Trigger,
         Decimal(BetOneShootLog[static_cast<std::size_t>(BetIndex)]));
  }
  if (JackpotType < 1) return;
  IsOneShootOpening = true;
  Fire(fish_events::kSetOneShootEnergyValue, TriggerType::Trigger, "1");
  Fire(fish_events::kSfx_killing_shot_energy);
  // The answer is captured by value because the broadcast happens a second later, when the
  // caller's reference may no longer be valid.
  one_shoot_ = StartCoroutine(DelayDoFunc::DelayDo(
      [answer] { TriggerManager::Broadcast(fish_events::kSpawnOneShootCannon, TriggerType::Trigger, "", answer); },
      1.f));
  Fire(fish_events::kShowOneShootOpening);
}

// Sends the energy stored for the current bet, since each bet keeps its own value. An index
// outside the list sends nothing.
void PlayerSeat::UpdateHissatsuUI() {
  if (BetIndex < 0 || BetIndex >= static_cast<int32_t>(BetOneShootLog.size())) return;
  Fire(fish_events::kSetOneShootEnergyValue, TriggerType::Trigger,
       Decimal(BetOneShootLog[static_cast<std::size_t>(BetIndex)]));
}

// Every message for another seat is ignored. The gold replaces the running bonus and is not added
// to it.
void PlayerSeat::UpgradeBonusGameValue(const std::string&, const engine::Boxed& o) {
  const fish::BonusGameUpdata* d = o.As<fish::BonusGameUpdata>();
  if (d == nullptr || d->SeatId != SeatID) return;
  RunTurnBonus = d->Gold;
  updateCredit();
}

void PlayerSeat::SpawnGrandPrize(const std::string& s, const engine::Boxed& o) {
  // The seat's own effect for its cannon; other seats' effects stay still.
  if (CannonIndex >= 0 && CannonIndex < static_cast<int32_t>(GrandPrizeList.size())) {
    if (TriggerListener* effect = GrandPrizeList[static_cast<std::size_t>(CannonIndex)].Get()) effect->OnTrigger(s, o);
  }
  // Sent even when the current cannon has no effect to play.
  Fire(fish_events::kCoinSampleData, TriggerType::Trigger, "", o);
}

// An effect that is still playing is left to finish and isn't restarted.
void PlayerSeat::PlayGoldEffect(const std::string&, const engine::Boxed&) {
  if (engine::effects::ParticleSystem* effect = GoldEffect.Get(); effect != nullptr && !effect->isPlaying())
    effect->Play();
}

// Finds the bet by exact value, and the first match wins. Without a match BetIndex stays as it
// was, but UpdateBet still runs.
void PlayerSeat::FreeLoginChangBetIndex(double betvalue) {
  if (!IsLocal) return;
  for (std::size_t i = 0; i < BetIDList.size(); ++i)
    if (GameSetting::GetBetNum(BetIDList[i]) == betvalue) {
      BetIndex = static_cast<int32_t>(i);
      break;
    }
  UpdateBet();
}

// Restores the bet first, so that a free game opened afterwards starts with the bet index already
// set.
void PlayerSeat::FreeLoginResume() {
  engine::log::Info(">>> 玩家呼叫復原機制");
  const Network* network = Network::Instance();
  if (network == nullptr) return;
  FreeLoginChangBetIndex(network->FreeBetValue);
  const std::shared_ptr<ExtraBonusMsg> msg = network->FreeExtraBonusGamemsg;
  if (network->freegameType == 2) Fire(fish_events::kAddExtraBonus, TriggerType::Trigger, "", engine::Boxed(msg));
  if (network->bonustype == 1 && msg) {
    // The seat id is part of the event name, so the delayed opening is addressed to this seat
    // alone. The lambda holds its own share of the message, which keeps it alive over the seven
    // seconds.
    const std::string id = fish_events::kOpenFreeShot + std::to_string(SeatID);
    resume_ = StartCoroutine(DelayDoFunc::DelayDo(
        [id, msg] { TriggerManager::Broadcast(id, TriggerType::Trigger, "", engine::Boxed(msg)); }, 7.f));
  }
}

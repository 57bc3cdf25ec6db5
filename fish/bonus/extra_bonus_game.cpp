#include "fish/bonus/extra_bonus_game.h"

#include "engine/clock.h"
#include "engine/format.h"
#include "engine/log.h"
#include "fish/fish_events.h"
#include "fish/net/fish_records.h"
#include "fish/table/game_logic.h"
#include "framework/events/delay_do.h"
#include "framework/events/trigger_manager.h"

namespace {

void Fire(std::string_view id, TriggerType type, const std::string& text, const engine::Boxed& o = {}) {
  TriggerManager::Broadcast(id, type, text, o);
}

}  // namespace

int32_t ExtraBonusGame::LocalSeatId() {
  GameLogic* table = GameLogic::GetInstance();
  PlayerSeat* seat = table != nullptr ? table->getLocalPlayerSeat() : nullptr;
  return seat != nullptr ? seat->SeatID : -1;
}

void ExtraBonusGame::Awake() {
  starttime = engine::Clock().WallMillis();
  events_.push_back(TriggerManager::Connect(fish_events::kAddExtraBonus,
                                            TriggerCallBack::Bind(this, &ExtraBonusGame::_AddExtraBonus), {}));
  events_.push_back(TriggerManager::Connect(fish_events::kExtraBonusClose,
                                            TriggerCallBack::Bind(this, &ExtraBonusGame::_ExtraBonusClose), {}));
  events_.push_back(TriggerManager::Connect(fish_events::kPlayerInSeat,
                                            TriggerCallBack::Bind(this, &ExtraBonusGame::_PlayerInSeat), {}));
}

void ExtraBonusGame::OnDestroy() { events_.clear(); }

void ExtraBonusGame::_PlayerInSeat(const std::string&, const engine::Boxed&) { InSeat = true; }

void ExtraBonusGame::_AddExtraBonus(const std::string&, const engine::Boxed& o) {
  std::shared_ptr<ExtraBonusMsg> msg = o.Shared<ExtraBonusMsg>();
  if (!msg) {
    if (const ExtraBonusMsg* v = o.As<ExtraBonusMsg>()) msg = std::make_shared<ExtraBonusMsg>(*v);
  }
  if (!msg || msg->SeatId != LocalSeatId()) return;
  if (msg->FreeGameType > 0) {
    SkillList.push_back(msg);
    engine::log::Info(">>> ExtraBonusGame _AddExtraBonus 加入freegameType：{}", msg->FreeGameType);
  } else if (msg->BonusType > 0) {
    ExtrabounusList.push_back(msg);
    DoUpgardBonusGold(msg->SeatId);
    engine::log::Info(">>> ExtraBonusGame _AddExtraBonus 加入BonusType：{}", msg->BonusType);
  }
}

void ExtraBonusGame::DoUpgardBonusGold(int32_t seatId) {
  auto update = std::make_shared<fish::BonusGameUpdata>();
  double gold = tempvalue;
  for (const auto& m : ExtrabounusList) gold += m->Reward;
  update->SeatId = seatId;
  update->Gold = gold;
  Fire(fish_events::kUpgradeBonusGameValue, TriggerType::Trigger, "", engine::Boxed(update));
}

void ExtraBonusGame::Update() {
  if (IsPlay || !InSeat) return;
  if (engine::Clock().WallMillis() < starttime) return;
  if (!SkillList.empty()) {
    std::shared_ptr<ExtraBonusMsg> skill = SkillList.front();
    SkillList.pop_front();
    IsPlay = true;
    Fire(fish_events::kOpenFreeShot + std::to_string(skill->SeatId), TriggerType::Trigger, "", engine::Boxed(skill));
    if (skill->FreeGameType >= 2 && skill->FreeGameType <= 4)
      Fire(fish_events::kSetBonusGameStatus, TriggerType::Trigger, "true");
    return;
  }
  if (ExtrabounusList.empty()) return;
  std::shared_ptr<ExtraBonusMsg> bonus = ExtrabounusList.front();
  ExtrabounusList.pop_front();
  tempvalue = engine::RoundToEven(bonus->Reward, 2);
  // A type without a game opens nothing and keeps the queue busy until the seat's close arrives.
  if (bonus->BonusType == 2 || bonus->BonusType == 3)
    Fire(fish_events::kShowLottery + std::to_string(bonus->BonusType), TriggerType::Trigger, "", engine::Boxed(bonus));
  else if (bonus->BonusType == 4) Fire(fish_events::kShowTurntable, TriggerType::Trigger, "", engine::Boxed(bonus));
  IsPlay = true;
  Fire(fish_events::kSetBonusGameStopChangeVeiw, TriggerType::Trigger, "true");
}

void ExtraBonusGame::_ExtraBonusClose(const std::string&, const engine::Boxed& o) {
  const ExtraBonusMsg* msg = o.As<ExtraBonusMsg>();
  if (msg == nullptr || msg->SeatId != LocalSeatId()) return;
  tempvalue = 0;
  DoUpgardBonusGold(msg->SeatId);
  engine::Handle<ExtraBonusGame> self(this);
  StopCoroutine(reopen_);
  reopen_ = StartCoroutine(DelayDoFunc::DelayDo(
      [self] {
        if (ExtraBonusGame* q = self.Get()) q->IsPlay = false;
      },
      1.f));
  Fire(fish_events::kSetBonusGameStatus, TriggerType::UnTrigger, "false");
  Fire(fish_events::kSetBonusGameStopChangeVeiw, TriggerType::Trigger, "false");
}

/*
 * Plays the server's part for shots and hits that are settled locally. Each request handler fills
 * an answer record from the request, the table port and the live fish, then broadcasts it under
 * the matching command word. Plain, free and skill hits first roll KillTest and then draw WinOdds,
 * while bonus and must-kill strikes go straight to the odds. Only Bet and Hit change a seat's
 * credit here. Bullet ids, transaction ids and jackpot meters carry over from one request to the
 * next.
 */
#include "fish/fishes/simulation_control.h"

#include <algorithm>
#include <cmath>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/random.h"
#include "fish/config/zolv_game.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_manager.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/net/fish_protocol.h"
#include "framework/events/trigger_manager.h"

namespace {

constexpr int32_t kBonusOdds[6] = {20, 40, 60, 80, 100, 200};
constexpr int32_t kGoalOdds[5] = {20, 40, 60, 80, 100};

// The answer goes out under the server's command word with its record as the object: the table's
// handlers take the record as it is, and no JSON is written for an answer that never leaves the
// process (the text stays empty).
template <class R>
void Reply(std::string_view id, const R& record) {
  // The record is copied into shared ownership, so a handler may keep it after the caller's local
  // one is gone.
  TriggerManager::Broadcast(id, TriggerType::Trigger, {}, engine::Boxed(std::make_shared<R>(record)));
}

// A request without a fish id looks up the empty string; callers must handle nullptr, which also
// comes back when no registry exists.
Fish* FindFish(const fish::Text& id) {
  return FishManager::instance ? FishManager::instance->GetFishData(id.value_or("")) : nullptr;
}

// Draws from engine::Random, not from random_, which is the generator that the seed field sets.
int32_t DrawGoal() { return kGoalOdds[engine::Random::Range(0, 5)]; }

}  // namespace

void Simulation_Control::ReadFields(engine::Fields& f) {
  f.Read("RTP", RTP);
  f.Read("seed", seed);
}

void Simulation_Control::Awake() {
  Instance = this;
  // Seed 0 means "not set" and keeps the generator as it was constructed.
  if (seed != 0) random_ = engine::Rng(seed);
}

void Simulation_Control::Start() { bullet_id_count = 0; }

void Simulation_Control::OnDestroy() {
  // Clears the pointer only if it is still this object, so a newer instance that has already woken
  // stays in place.
  if (Instance == this) Instance = nullptr;
}

// Two entries with a non-zero second are the bounds of a draw; otherwise the first entry is fixed.
// {30, 0} gives 30, and an empty list gives 0.
int32_t Simulation_Control::WinOdds(const Fish& fish) {
  if (fish.Odds.empty()) return 0;
  if (fish.Odds.size() >= 2 && fish.Odds[1] != 0) return random_.Next(fish.Odds[0], fish.Odds[1]);
  return fish.Odds[0];
}

bool Simulation_Control::KillTest(const Fish& fish) {
  // The draw comes before the odds check, so each call uses one number of the seeded sequence even
  // for a fish without odds. The tiny offset keeps the result above 0, so an RTP of 0 kills
  // nothing.
  const double r = 0.0000001 + (1 - 0.0000001) * random_.NextDouble();
  if (fish.Odds.empty() || fish.Odds[0] <= 0) return false;  // no positive odds: never divide by 0
  // Higher odds make a kill rarer in proportion: RTP 0.9 with odds 30 gives a chance of 0.03. For
  // a range, the first entry sets the chance.
  const float chance = RTP / static_cast<float>(fish.Odds[0]);
  return r <= chance;
}

// All refusals come before any change: an unknown seat, an unknown bet or too little credit
// returns without an answer, a debit or a used bullet id.
void Simulation_Control::Bet(const fish::BetData& request) {
  FishTablePort* table = GetFishTablePort();
  FishSeatPort* seat = table ? table->GetSeat(request.SeatID) : nullptr;
  if (!seat) return;
  const auto bet = table->GetBetNum(request.BetIndex);
  if (!bet) return;
  if (!request.FreeGame) {
    // Credit equal to the bet is enough: 10 with a bet of 10 leaves 0.
    if (seat->Credit() < *bet) return;
    seat->SetCredit(seat->Credit() - *bet);
  }
  ++bullet_id_count;
  fish::RevBetData a;
  a.SeatID = request.SeatID;
  a.Betindex = request.BetIndex;
  a.BetType = request.BetType;
  a.Angle = request.Angle;
  a.BulletID = std::to_string(bullet_id_count);
  a.Client_time = static_cast<int64_t>(ZolvGame::GetTemp());
  a.Credit = seat->Credit();
  Reply(fish::cmd::kBet, a);
}

// Takes no credit and never looks up the bet's value. It shares the bullet counter with Bet, so
// ids stay distinct between paid and free shots.
void Simulation_Control::FreeSpinBet(const fish::BetData& request) {
  FishTablePort* table = GetFishTablePort();
  FishSeatPort* seat = table ? table->GetSeat(request.SeatID) : nullptr;
  if (!seat) return;
  ++bullet_id_count;
  fish::RevBetData a;
  a.SeatID = request.SeatID;
  a.Betindex = request.BetIndex;
  a.BetType = request.BetType;
  a.Angle = request.Angle;
  a.BulletID = std::to_string(bullet_id_count);
  a.Client_time = static_cast<int64_t>(ZolvGame::GetTemp());
  a.Credit = seat->Credit();
  Reply(fish::cmd::kFreeBet, a);
}

void Simulation_Control::Hit(const fish::HitDataRequest& request) {
  FishTablePort* table = GetFishTablePort();
  if (!table) return;
  // An unknown bet counts as 0: the hit is still answered, but the meter stands still and a kill
  // wins nothing.
  const double bet = table->GetBetNum(request.BetIndex).value_or(0.0);
  fish::HitDataResponse a;
  a.BulletID = request.BulletID;
  a.FishID = request.FishID;
  a.SeatID = request.SeatID;
  FishSeatPort* seat = table->GetSeat(request.SeatID);
  if (!seat) return;
  a.BulletIndex = request.BetIndex;
  a.ServerTime = table->Timestamp();
  a.TransactionID = a.RountID = std::to_string(transaction_count);
  a.BonusOdds = std::vector<int32_t>(6, 0);
  // Six zeros stand in for "no bonus"; the credit step below reads the first entry even on a miss,
  // so the list must not be empty.
  a.BonusWin = std::vector<double>(6, 0.0);
  // The jackpot meter of the seat's bet position; positions past the meter's six have none.
  const int32_t pos = seat->BetIndex();
  a.GoalOdds = std::vector<int32_t>{0};
  if (pos >= 0 && pos < static_cast<int32_t>(tempJpPercent.size()) && bet > 0) {
    int32_t& meter = tempJpPercent[pos];
    // The bet cancels out, leaving about 2.5 percent per hit, kill or not. With a bet of 1 this is
    // exactly 2.5, which rounds to the even 2, so a meter at 0 fills after fifty such hits.
    meter += static_cast<int32_t>(std::nearbyint(bet / (bet * 40) * 100));
    // Stored before the reset, so the answer that grants the jackpot reports the full meter, not
    // 0.
    a.JpPercent = meter;
    if (meter >= 100) {
      meter = 0;
      a.JackpotType = 1;
      a.GameCount = engine::Random::Range(2, 5);
      a.GoalOdds = std::vector<int32_t>{DrawGoal()};
    }
  }
  ++transaction_count;
  Fish* fish = FindFish(request.FishID);
  if (!fish) engine::log::Info(">>> Simulation_Control Hit() Fish Dic Get null");
  if (fish && KillTest(*fish)) {
    const fishes::FishTypeRecord* model = table->Theme().GetFishModel(fish->TypeID);
    if (model && model->free_game_id > 0) {
      a.GetSkill = model->free_game_id;
      a.GameCount = model->bullet_count;
    }
    if (model && model->bonus_game_id > 0) {
      std::vector<int32_t> odds(std::begin(kBonusOdds), std::end(kBonusOdds));
      ZolvGame::GetRandomArray(odds);
      a.BonusOdds = odds;
      std::vector<double> wins;
      // Wins follow the order of the drawn odds, so equal positions in the two lists belong
      // together.
      for (int32_t o : odds) wins.push_back(bet * o);
      a.BonusWin = wins;
      a.BonusType = model->bonus_game_id;
      if (model->bonus_game_id == 1) a.GoalOdds = std::vector<int32_t>{DrawGoal()};
    }
    a.Odds = WinOdds(*fish);
    a.Win = bet * a.Odds;
  }
  // Of the bonus list only the first entry is paid. With bet 2, odds 30 and a first bonus entry of
  // 60, the seat gains 60 + 120 = 180. The answer's credit is read afterwards and so includes it.
  seat->SetCredit(seat->Credit() + a.Win + a.BonusWin->front());
  a.Credit = seat->Credit();
  // A win above 0 is set only in the kill branch, so fish is not null here.
  if (a.Win > 0 && a.Odds >= 100) {
    auto odds = std::make_shared<fish::RevOdds>();
    odds->FishType = fish->TypeID;
    odds->UserID = "Guest";
    odds->Odds = a.Odds;
    odds->Win = a.Win;
    TriggerManager::Broadcast(fish::cmd::kOdds, TriggerType::Trigger, {}, engine::Boxed(odds));
  }
  Reply(fish::cmd::kHit, a);
}

// No seat is looked up and no credit changes; the win travels only in the answer. A missing or
// surviving fish still gets a reply with no win set.
void Simulation_Control::FreeHit(const fish::FreeSpinData& request) {
  FishTablePort* table = GetFishTablePort();
  if (!table) return;
  // A free bullet's strike is answered as the server answers "7FreeHit": a hit record.
  fish::HitDataResponse a;
  a.FishID = request.FishID;
  a.SeatID = request.SeatID;
  a.BulletIndex = request.BetIndex;
  a.ServerTime = table->Timestamp();
  Fish* fish = FindFish(request.FishID);
  if (fish && KillTest(*fish)) {
    a.Odds = WinOdds(*fish);
    a.Win = table->GetBetNum(request.BetIndex).value_or(0.0) * a.Odds;
    const fishes::FishTypeRecord* model = table->Theme().GetFishModel(fish->TypeID);
    if (model && model->item_id > 0) a.GetSkill = model->item_id;
  }
  Reply(fish::cmd::kFreeHit, a);
}

void Simulation_Control::FreeSpinHit(const fish::FreeSpinData& request) {
  FishTablePort* table = GetFishTablePort();
  if (!table) return;
  fish::RevFreeSpinData a;
  a.FishID = request.FishID;
  a.SeatID = request.SeatID;
  a.BetIndex = request.BetIndex;
  a.ServerTime = table->Timestamp();
  Fish* fish = FindFish(request.FishID);
  if (fish && KillTest(*fish)) {
    a.Odds = WinOdds(*fish);
    // Priced by the hall's coin value, not by the bet: value 2 with odds 50 wins 100.
    a.Win = a.Odds * table->GetSenceValue(table->PavilionId());
    const fishes::FishTypeRecord* model = table->Theme().GetFishModel(fish->TypeID);
    if (model && model->item_id > 0) a.GetSkill = model->item_id;
  }
  Reply(fish::cmd::kFreeSpin, a);
}

// There is no kill roll: a fish still in the registry always yields its odds, priced by the hall's
// coin value.
void Simulation_Control::FreeBonusHit(const fish::BonusHitRequest& request) {
  FishTablePort* table = GetFishTablePort();
  if (!table) return;
  fish::BonusHitResponse a;
  a.FishID = request.FishID;
  a.SeatID = request.SeatID;
  a.BetIndex = request.BetIndex;
  a.ServerTime = table->Timestamp();
  a.BonusOdds = std::vector<int32_t>{0};
  // One zero entry keeps index 0 valid for the reward broadcast when the fish is gone.
  a.BonusWin = std::vector<double>{0.0};
  if (Fish* fish = FindFish(request.FishID)) {
    a.Odds = WinOdds(*fish);
    (*a.BonusOdds)[0] = a.Odds;
    (*a.BonusWin)[0] = table->GetSenceValue(table->PavilionId()) * a.Odds;
    const fishes::FishTypeRecord* model = table->Theme().GetFishModel(fish->TypeID);
    if (model && model->item_id > 0) a.GetSkill = model->item_id;
  }
  Reply(fish::cmd::kBonusHit, a);
  // Follows every answer, with 0 when no fish was found. The amount is rounded to two decimals,
  // ties to even: 0.125 becomes 0.12.
  TriggerManager::Broadcast(fish_events::kSaveOneShootReward, TriggerType::Trigger, {},
                            engine::Boxed(engine::RoundToEven((*a.BonusWin)[0], 2)));
}

// Like the bonus strike it skips the kill roll, but the win uses the bet's value. A vanished fish
// is still answered, without a win.
void Simulation_Control::FreeMustKillHit(const fish::MustKillRequest& request) {
  FishTablePort* table = GetFishTablePort();
  if (!table) return;
  fish::MustKillResponse a;
  a.FishID = request.FishID;
  a.SeatID = request.SeatID;
  a.BetIndex = request.BetIndex;
  a.ServerTime = table->Timestamp();
  if (Fish* fish = FindFish(request.FishID)) {
    a.Odds = WinOdds(*fish);
    a.TotalWin = table->GetBetNum(request.BetIndex).value_or(0.0) * a.Odds;
  }
  Reply(fish::cmd::kMustKill, a);
}

/*
 * Runs one seat of the table, from sitting down to asking for shots and leaving. In each frame
 * Update first lets the shot mode decide whether NeedFire is raised, then UpdateRequestFire checks
 * the period, the bet, the credit and the bullet count and sends a fire request as an event. The
 * answer comes back through SpawnBullet, which fills BulletMap, and updateCreditByFire. Pointer
 * touches and mode events do not fire by themselves: they change FireType, TouchStart, NeedFire
 * and the target ids, which the next frame reads. The bet list is filled in Start, so a bet chosen
 * before that has no effect.
 */
#include "fish/table/player_seat.h"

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
#include "framework/account/player_account_data.h"
#include "framework/assets/asset_types.h"
#include "framework/assets/assets_manager.h"
#include "framework/events/delay_do.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"

#include "fish/table/seat_common.h"

using seat_common::Fire;
using seat_common::TableClock;
using seat_common::WallSeconds;

// ---- building ----

void PlayerSeat::ReadFields(engine::Fields& f) {
  f.Read("PlayName", PlayName);
  f.Read("GoldFlag", GoldFlag);
  f.Read("BetNum", BetNum);
  f.Read("GoldNum", GoldNum);
  f.Read("AutoFireFx", AutoFireFx);
  f.Read("GrandPrizeList", GrandPrizeList);
  f.Read("CoinIcon", CoinIcon);
  f.Read("CoinIconOther", CoinIconOther);
  f.Read("GoldEffect", GoldEffect);
  f.Read("FreeShotTimeCount", FreeShotTimeCount);
  f.Read("Cannon2D", Cannon2D);
  f.Read("Arrow", Arrow);
  f.Read("WaitFire", WaitFire);
  f.Read("UI", UI);
  // The stored field is called "WaitPlayer", but the member it fills is WaitPlayerObj.
  f.Read("WaitPlayer", WaitPlayerObj);
  f.Read("CannonRoot", CannonRoot);
  f.Read("AutoCannonsUI", AutoCannonsUI);
  f.Read("Bottom", Bottom);
  f.Read("LocalNodeList", LocalNodeList);
  f.Read("RemoteNodeList", RemoteNodeList);
  f.Read("HFlipNodeList", HFlipNodeList);
  f.Read("VFlipNodeList", VFlipNodeList);
  f.Read("CannonList", CannonList);
  f.Read("SkillCollider", SkillCollider);
  f.Read("SkillButton", SkillButton);
  f.Read("GoldIcon", GoldIcon);
  f.Read("AutocannonsText", AutocannonsText);
  f.Read("FreeShotDisableObjList", FreeShotDisableObjList);
  f.Read("CannonSkillPrefab", CannonSkillPrefab);
  f.Read("IsHFlip", IsHFlip);
  f.Read("IsVFlip", IsVFlip);
}

void PlayerSeat::Show(const engine::Handle<engine::GameObject>& o, bool shown) {
  // An unset handle, or one whose object is gone, is skipped, so callers can pass optional scene
  // references without checking them.
  if (engine::GameObject* g = o.Get()) g->SetActive(shown);
}

void PlayerSeat::ShowAll(const std::vector<engine::Handle<engine::GameObject>>& list, bool shown) {
  for (const auto& o : list) Show(o, shown);
}

void PlayerSeat::Awake() {
  // Idle time is counted from now. Left at 0, the 60-second check in CheckStopTime would pass at
  // once.
  StopFireTime = WallSeconds();
  InitUI(SeatUIEnum::WaitPlayer);
}

void PlayerSeat::init(engine::GameObject* /*bulletroot*/, engine::GameObject* seat3d) {
  Seat3D = engine::Handle<engine::GameObject>(seat3d);
  NeedFire = false;
  Show(WaitFire, false);
  // All cannons start hidden; sitInSeat then shows the one that belongs to the hall.
  for (const auto& c : CannonList) Show(c, false);
}

// Mirrors the listed nodes by negating their scale. Call it once per seat: a second call would
// turn them back.
void PlayerSeat::initFlip() {
  if (IsHFlip)
    for (const auto& o : HFlipNodeList)
      if (engine::GameObject* g = o.Get()) g->transform().localScale.x = -g->transform().localScale.x;
  if (IsVFlip)
    for (const auto& o : VFlipNodeList)
      if (engine::GameObject* g = o.Get()) g->transform().localScale.y = -g->transform().localScale.y;
}

void PlayerSeat::Start() {
  started_ = true;
  // The fish models are copied from the theme data, so without a setting or theme the map keeps
  // what it had.
  if (GameSetting* setting = GameSetting::GetInstance(); setting != nullptr && setting->Themedata)
    fish_model = setting->Themedata->fish_model_dic;
  RobotCheckBetTime = TableClock();
  FireRate = 0.25f;
  MaxAngle = 5;
  // Sitting down does not set the mode itself. A robot seated before Start gets its auto-play mode
  // here; one seated later needs setSeatbot.
  FireType = IsBot ? SeatShotType::AFKShot : SeatShotType::NormalShot;
  if (const GameLogic* g = GameLogic::GetInstance()) MarkLock = g->MarkLock;
  Show(MarkLock, false);
  const PlayerData* data = PlayerData::Instance();
  // Online, the bet list sent with the hall's settings comes first. Otherwise the configured list
  // of the current hall is used, with hall 1 standing in when there is no table.
  if (Network::Online() && data != nullptr && data->pavilion_setting && data->pavilion_setting->Betidlist)
    BetIDList = *data->pavilion_setting->Betidlist;
  else BetIDList = GameSetting::GetBetIdList(GameLogic::GetInstance() ? GameLogic::GetInstance()->pavilion_id : 1);
  // One energy entry per bet, at the same index as BetIDList, so it has to be sized after that
  // list is chosen.
  if (IsLocal) BetOneShootLog.assign(BetIDList.size(), 0.0);
  UpdateBet();
  CannonIndex = GetCannonIndex();
  updateCredit();
  // Depends on who sits here at this moment: the local player must be seated before Start runs to
  // get the coin effect, the stored targets and the free-login resume.
  if (IsLocal) {
    gold_effect_ = TriggerManager::Connect(framework_events::kPlayGoldEffect,
                                           TriggerCallBack::Bind(this, &PlayerSeat::PlayGoldEffect), {});
    const std::string stored = PlatformData::GetAFKSettingData();
    if (!stored.empty()) {
      if (std::optional<AfkTargetMap> map = AfkTargetMap::FromJson(stored)) AfkTargetFishTypeMap = std::move(*map);
      else engine::log::Warning("[FishTable] the stored auto-play targets do not read; the list starts empty");
    }
    const Network* network = Network::Instance();
    if (network != nullptr && network->IsFreeLogin) FreeLoginResume();
  }
}

void PlayerSeat::OnDestroy() {
  // The connections are scoped, so dropping them unbinds this seat's handlers before the seat is
  // gone.
  local_events_.clear();
  seat_events_.clear();
  BulletMap.clear();
}

// ---- sitting and leaving ----

void PlayerSeat::InitUI(SeatUIEnum type) {
  // The skill button and the effects below are reset for any new look, so nothing of the former
  // player stays visible.
  if (TriggerListener* button = SkillButton.Get()) button->UnTrigger("", {});
  Show(AutoFireFx, false);
  Show(FreeShotTimeCount, false);
  Show(WaitFire, false);
  const bool wait = type == SeatUIEnum::WaitPlayer, local = type == SeatUIEnum::LocalPlayer,
             remote = type == SeatUIEnum::RemotePlayer;
  // A robot look stops after the reset and leaves the nodes as they were. sitInSeat shows robots
  // with the RemotePlayer look instead.
  if (type == SeatUIEnum::RobotPlayer) return;
  Show(Arrow, local);
  Show(CannonRoot, !wait);
  Show(UI, !wait);
  Show(AutoCannonsUI, false);
  Show(WaitPlayerObj, wait);
  ShowAll(RemoteNodeList, remote);
  ShowAll(LocalNodeList, local);
  if (local) BindLocalEvents();
}

void PlayerSeat::sitInSeat(bool isLocal, double credit, const std::string& playername) {
  // A seat can be taken many times. Without this check each sitting would add another set of
  // handlers, and one skill event would run several times.
  if (seat_events_.empty()) {
    // Skills and bonus openings of this seat arrive on numbered events; bound once per seat.
    const std::string id = std::to_string(SeatID);
    seat_events_.push_back(TriggerManager::Connect(fish_events::kOpenFreeShot + id,
                                                   TriggerCallBack::Bind(this, &PlayerSeat::OpenFreeShot), {}));
    seat_events_.push_back(TriggerManager::Connect(fish_events::kBoomSkillEvent + id,
                                                   TriggerCallBack::Bind(this, &PlayerSeat::BoomSkillEvent), {}));
    seat_events_.push_back(TriggerManager::Connect(fish_events::kSpawnGrandPrize + id,
                                                   TriggerCallBack::Bind(this, &PlayerSeat::SpawnGrandPrize), {}));
  }
  BetIndex = 0;
  NeedFire = false;
  IsLocal = isLocal;
  SetCredit(credit);
  CannonIndex = GetCannonIndex();
  if (CannonIndex >= 0 && CannonIndex < static_cast<int32_t>(CannonList.size()))
    Show(CannonList[static_cast<std::size_t>(CannonIndex)], true);
  // Every cannon is initialised, including the hidden ones, because ChangeCannon only switches
  // visibility and would otherwise show one that was not set up.
  for (const auto& skin : CannonList)
    if (Cannon* cannon = skin.Get() ? skin->GetComponent<Cannon>() : nullptr) cannon->Init(isLocal);
  if (GoldFlag.Get() != nullptr && Network::Instance() != nullptr)
    GoldFlag->SetText(Network::Instance()->CurrencySymbol);
  updateCredit();
  UpdateBet();
  Show(WaitFire, false);
  Show(Seat3D, true);
  if (isLocal) {
    InitUI(SeatUIEnum::LocalPlayer);
    if (PlayName.Get()) PlayName->SetText(playername);
    IsBot = false;
    Fire(fish_events::kPlayerInSeat, TriggerType::Trigger, "", engine::Boxed(std::string()));
  } else {
    InitUI(SeatUIEnum::RemotePlayer);
    // Other seats show a name from FindRobotName; the playername argument is used for the local
    // player alone.
    if (PlayName.Get()) PlayName->SetText(ZolvGame::FindRobotName());
    IsBot = true;
    if (Bottom) {
      if (auto* base = Bottom->GetComponent<engine::ui::Image>()) {
        base->color = {1, 1, 1, 0.5f};
        // The colour is written straight into the field, so the image has to be told to rebuild
        // its vertices with the new half-transparent value.
        base->SetVerticesDirty();
      }
    }
    RobotChangeBet();
  }
  SetIconType();
}

void PlayerSeat::SetIconType() {
  const std::string currency = Zolv::Varemo::DataStructure::PlayerAccountData::CurrentCurrency();
  // The atlas may finish loading after the seat is destroyed. The callback therefore holds a
  // handle and checks it, and it keeps its own copy of the currency chosen when the load began.
  engine::Handle<PlayerSeat> self(this);
  AssetsManager::LoadAsset<engine::ui::SpriteAtlas>(
      this, "LobbyAtlas", [self, currency](engine::packages::LoadOperation<engine::ui::SpriteAtlas>& op) {
        PlayerSeat* seat = self.Get();
        if (seat == nullptr || !op.Succeeded() || !op.Result()) return;
        auto sprite = op.Result()->GetSprite(currency);
        if (!sprite) return;
        if (seat->CoinIcon) seat->CoinIcon->SetSprite(sprite);
        if (seat->CoinIconOther) seat->CoinIconOther->SetSprite(sprite);
      });
}

void PlayerSeat::setSeatbot() {
  IsBot = true;
  FireType = SeatShotType::AFKShot;
}

void PlayerSeat::playerLeave() {
  if (engine::GameObject* skill = CannonSkill.Get()) engine::Destroy(skill);
  CannonSkill = {};
  // Auto-cannons swap the shown cannon, so the former one is put back for the next player. This
  // has to happen before the seat forgets its state.
  if (IsAutoCannons) {
    IsAutoCannons = false;
    ChangeCannon(CannonIndex, CannonIndexOld);
  }
  InitUI(SeatUIEnum::WaitPlayer);
  FireType = SeatShotType::NormalShot;
  // The local event connections stay bound after leaving; clearing IsLocal is what makes the mode,
  // bet and click handlers ignore further events.
  IsLocal = false;
  IsBot = false;
  NeedFire = false;
  TargetFishID.clear();
  NonTargerFishID.clear();
}

void PlayerSeat::BindLocalEvents() {
  // Bound on the first local sitting and kept, so sitting down again does not make one bet click
  // count twice.
  if (!local_events_.empty()) return;
  engine::Handle<PlayerSeat> self(this);
  const auto call = [self](void (PlayerSeat::*m)()) {
    return TriggerCallBack::From([self, m](const std::string&, const engine::Boxed&) {
      // Both the handle and IsLocal are checked when the event arrives, not when it is bound,
      // because the seat may have been left or destroyed since.
      if (PlayerSeat* s = self.Get(); s != nullptr && s->IsLocal) (s->*m)();
    });
  };
  // Connects one event id to a trigger and an untrigger handler. A null member becomes an empty
  // callback, as for the bet and stop-skill events.
  const auto both = [&](const char* id, void (PlayerSeat::*t)(), void (PlayerSeat::*u)()) {
    local_events_.push_back(
        TriggerManager::Connect(id, t ? call(t) : TriggerCallBack{}, u ? call(u) : TriggerCallBack{}));
  };
  both(fish_events::kSetAutoFire, &PlayerSeat::OnAutoFire, &PlayerSeat::UnAutoFire);
  both(fish_events::kSetAFKFire, &PlayerSeat::OnAFKFire, &PlayerSeat::UnAFKFire);
  both(fish_events::kSetLockFire, &PlayerSeat::OnLockFire, &PlayerSeat::UnLockFire);
  both(fish_events::kStopSkill, &PlayerSeat::StopSkill, nullptr);
  both(fish_events::kBetPlus, &PlayerSeat::BetPlus, nullptr);
  both(fish_events::kBetMinus, &PlayerSeat::BetMinus, nullptr);
  const auto fishEvent = [self](bool dbl) {
    return TriggerCallBack::From([self, dbl](const std::string& s, const engine::Boxed& o) {
      PlayerSeat* seat = self.Get();
      if (seat == nullptr || !seat->IsLocal) return;
      // The fish's proxy sends the fish itself; a view of it or its id as text serve too.
      std::optional<FishView> f;
      if (const FishView* v = o.As<FishView>()) f = *v;
      else if (Fish* const* fish = o.As<Fish*>(); fish != nullptr && *fish != nullptr) f = FishLayer::ViewOf(**fish);
      const std::string uid = f ? f->UID : s;
      if (uid.empty()) return;
      if (dbl) seat->DoubleClickFish(uid);
      else seat->ClickFish(uid, f ? f->Position : engine::Vec3{});
    });
  };
  local_events_.push_back(TriggerManager::Connect(fish_events::kClickFish, fishEvent(false), {}));
  local_events_.push_back(TriggerManager::Connect(fish_events::kDoubleClickFish, fishEvent(true), {}));
  local_events_.push_back(TriggerManager::Connect(fish_events::kUpgradeBonusGameValue,
                                                  TriggerCallBack::Bind(this, &PlayerSeat::UpgradeBonusGameValue), {}));
  local_events_.push_back(
      TriggerManager::Connect(fish_events::kAddAFKTarget, TriggerCallBack::Bind(this, &PlayerSeat::AddAFKTarget), {}));
  local_events_.push_back(TriggerManager::Connect(fish_events::kRemoveAFKTarget,
                                                  TriggerCallBack::Bind(this, &PlayerSeat::RemoveAFKTarget), {}));
}

// ---- bet, credit, cannons ----

void PlayerSeat::UpdateBet() {
  if (BetIDList.empty()) return;
  // An index outside the list falls back to the first bet, for example index 7 after a change to a
  // list of five.
  if (BetIndex < 0 || BetIndex >= static_cast<int32_t>(BetIDList.size())) BetIndex = 0;
  BetID = BetIDList[static_cast<std::size_t>(BetIndex)];
  // BetID has already changed here. If the id has no configured value, BetValue and the shown text
  // keep the previous amount, and UpdateRequestFire later drops the shot.
  if (std::optional<double> v = GameSetting::GetBetNum(BetID)) BetValue = *v;
  if (BetNum.Get()) BetNum->SetText(ZolvGame::ValueToStr(BetValue));
  // The fish of an HP-bar table apply their bet rule again for the local player's new bet.
  if (IsLocal) {
    const GameLogic* table = GameLogic::GetInstance();
    TriggerManager::Broadcast(fish_events::kCheckHitStatus, TriggerType::Trigger,
                              table != nullptr && table->IsBonusGameOpen ? "True" : "False");
  }
}

void PlayerSeat::BetPlus() {
  if (BetIDList.empty()) return;
  // Wraps past the end: with three bets the index goes 0, 1, 2, 0.
  BetIndex = BetIndex + 1 >= static_cast<int32_t>(BetIDList.size()) ? 0 : BetIndex + 1;
  UpdateBet();
  UpdateCannon();
  UpdateHissatsuUI();
}

void PlayerSeat::BetMinus() {
  if (BetIDList.empty()) return;
  // Wraps the other way: with three bets, index 0 goes to 2.
  BetIndex = BetIndex - 1 < 0 ? static_cast<int32_t>(BetIDList.size()) - 1 : BetIndex - 1;
  UpdateBet();
  UpdateCannon();
  UpdateHissatsuUI();
}

void PlayerSeat::RobotChangeBet() {
  // The upper bound is exclusive. At clock 100 a roll of 12 stores 112, and Update picks a new bet
  // once the clock has passed 112.
  RobotCheckBetTime = TableClock() + GameSetting::RandomInt(RobotChangeBetRan, 5, 30);
  BetIndex = GameSetting::RandomInt(RobotChangeBetRan, 0, static_cast<int32_t>(BetIDList.size()));
  UpdateBet();
}

void PlayerSeat::updateCredit() {
  // RunTurnBonus is held back from the display while it is not zero: a credit of 120 with a bonus
  // of 50 shows 70. The stored credit is not touched, and the text does not go below zero.
  if (GoldNum.Get()) GoldNum->SetText(engine::Format(std::max(Credit() - RunTurnBonus, 0.0), "N2"));
}

void PlayerSeat::updateCreditByFire(const fish::RevBetData& answer) {
  // Rounded to two decimals so that small fractions do not build up: 12.3456 becomes 1234.56, then
  // 1235, then 12.35.
  SetCredit(std::nearbyint(answer.Credit * 100.0) / 100.0);
  updateCredit();
}

void PlayerSeat::updateCreditByKill(double credit, double win) {
  // The server's credit is taken as the new total for the local player. Other seats, and offline
  // play, add the win to the credit they already hold.
  if (Network::Online() && IsLocal) SetCredit(credit);
  else SetCredit(Credit() + win);
  updateCredit();
}

void PlayerSeat::updateOfflineCredit(double delta) {
  if (Network::Online()) return;
  SetCredit(Credit() + delta);
}

SeatBullet* PlayerSeat::SpawnBullet(const fish::RevBetData& answer, bool freespin) {
  const std::string id = answer.BulletID.value_or("");
  // An answer repeated with the same bullet id finds the existing entry and fires no second
  // bullet. An answer without an id is stored under the empty text, so two of those share one
  // entry.
  auto [it, added] = BulletMap.try_emplace(id);
  if (added) {
    // The target ids are copied, so this record keeps its fish when the seat later aims at another
    // one.
    it->second = SeatBullet{id, freespin, 0, TargetFishID, NonTargerFishID};
    // The seat's cannon fires a real bullet; a seat whose cannon has none strikes the aimed fish
    // after a flight time.
    if (!weapons::SpawnSeatBullet(*this, id, TargetFishID, NonTargerFishID)) StartCoroutine(StrikeLater(id, aim_));
  }
  // Points into the map. Other insertions do not move the entry, but the pointer is dead once
  // RemoveBullet erases this id.
  return &it->second;
}

int32_t PlayerSeat::GetCannonIndex() {
  const GameLogic* g = GameLogic::GetInstance();
  switch (g != nullptr ? g->pavilion_id : 1) {
    case 2: return 1;
    case 3:
    case 4:
    case 5: return 2;
    default: return 0;
  }
}

void PlayerSeat::UpdateCannon() {
  if (GetCannonIndex() != CannonIndex) ChangeCannon(CannonIndex, GetCannonIndex());
}

void PlayerSeat::ChangeCannon(int32_t oldIndex, int32_t newIndex) {
  const int32_t n = static_cast<int32_t>(CannonList.size());
  // With an empty cannon list any index from 0 up is accepted and just recorded, as there is
  // nothing to show.
  if (newIndex < 0 || (n > 0 && newIndex >= n)) {
    engine::log::Error("[FishTable] seat {} has no cannon {}: the cannon stays {}", SeatID, newIndex, CannonIndex);
    return;
  }
  if (oldIndex >= 0 && oldIndex < n) Show(CannonList[static_cast<std::size_t>(oldIndex)], false);
  if (newIndex < n) Show(CannonList[static_cast<std::size_t>(newIndex)], true);
  CannonIndex = newIndex;
}

// ---- per frame ----

void PlayerSeat::Update() {
  if (!IsLocal && !IsBot) return;  // an empty seat fires nothing
  // The order matters: the mode raises NeedFire first, so UpdateRequestFire can act on it in the
  // same frame.
  UpdateFireType();
  UpdateNormalShot();
  UpdateRequestFire();
  CheckStopTime();
  if (AutoCannonsCheckStop) Reciprocal();
  if (IsBot && RobotCheckBetTime < TableClock()) RobotChangeBet();
}

void PlayerSeat::UpdateFireType() {
  if (IsAutoCannons) {
    // Robots with auto-cannons are driven by the second branch of UpdateNormalShot, so their
    // NeedFire is left alone here.
    if (!IsLocal) return;
    // The local player's auto-cannons repeat only in AutoShot_Autocannons mode. Any other mode, or
    // a running countdown, drops the seat to single shots.
    if (AutoCannonsCheckStop || FireType != SeatShotType::AutoShot_Autocannons) {
      NeedFire = false;
      FireType = SeatShotType::NormalShot;
    } else {
      NeedFire = true;
    }
    return;
  }
  // While a bonus is still held back, no mode raises new shots here. A press still counts, because
  // Update also calls UpdateNormalShot directly.
  if (RunTurnBonus != 0) return;
  switch (FireType) {
    case SeatShotType::NormalShot: UpdateNormalShot(); break;
    case SeatShotType::AutoShot: NeedFire = true; break;
    case SeatShotType::AFKShot: UpdateAFKShot(); break;
    case SeatShotType::LockShot: UpdateLockShot(); break;
    default: break;
  }
}

void PlayerSeat::UpdateNormalShot() {
  if (TouchStart && FireType == SeatShotType::NormalShot) {
    NeedFire = true;
    PressShotPending = true;
    // The press is used up here, so holding the pointer in normal mode gives one shot and not a
    // stream.
    TouchStart = false;
  } else if (IsBot && IsAutoCannons) {
    // The first frame without a fish picks one; the following frames work with that fish.
    if (NonTargerFishID.empty()) TakeBotNonTargetFish();
    else UpdateNonLockShot();
    NeedFire = true;
  }
}

void PlayerSeat::UpdateRequestFire() {
  if (!NeedFire) return;
  const GameLogic* g = GameLogic::GetInstance();
  // When the period has not passed or the table has stopped fire, NeedFire stays raised, so the
  // shot waits instead of being lost.
  const bool ready = engine::Time::time > NextFire && !(g != nullptr && g->stop_fire);
  if (!ready) return;
  PressShotPending = false;
  const std::optional<double> bet = GameSetting::GetBetNum(BetID);
  if (!bet) {
    NeedFire = false;  // no value for this bet: the shot is abandoned
    return;
  }
  // A credit equal to the bet still fires: 10 pays for a bet of 10, 9.99 does not.
  if (Credit() < *bet) {
    NeedFire = false;
    if (IsLocal) {
      // The untriggers end the firing modes through the seat's own handlers, so the seat does not
      // ask again and repeat the message in each frame.
      Fire(fish_events::kSetAutoFire, TriggerType::UnTrigger);
      Fire(fish_events::kSetAFKFire, TriggerType::UnTrigger);
      Fire(fish_events::kSetLockFire, TriggerType::UnTrigger);
      Fire(TriggerIDCollection::Language::ShowMsg, TriggerType::Trigger, framework_events::kMessageBox_Error13);
    } else if (IsBot) {
      FireType = SeatShotType::NormalShot;
      if (GameLogic* gl = GameLogic::GetInstance(); gl != nullptr && SeatID >= 0 && SeatID <= 4)
        gl->robotarray[static_cast<std::size_t>(SeatID)].PlayTime = 0;
      engine::log::Info("[FishTable] the robot at seat {} cannot pay its bet and leaves", SeatID);
      // Leaving clears IsBot, so Update treats the seat as empty from the next frame on. The table
      // is told after the seat has been reset.
      playerLeave();
      Fire(fish_events::kRobotleave);
    }
    return;
  }
  // One raise gives one request. The repeating modes raise the flag again in the next frame.
  NeedFire = false;
  // With 20 bullets alive the shot is refused. NextFire is not moved, so a repeating mode can
  // shoot as soon as a bullet is removed.
  if (BulletMap.size() >= kMaxBullets) {
    StopFireTime = WallSeconds();
    if (IsLocal && can_show_max_bullet) {
      Fire(fish_events::kShowBulletMax);
      // Blocks the notice for five seconds; otherwise a held auto mode would send it in each
      // refused frame.
      can_show_max_bullet = false;
      engine::Handle<PlayerSeat> self(this);
      bullet_notice_ = StartCoroutine(DelayDoFunc::DelayDo(
          [self] {
            if (PlayerSeat* s = self.Get()) s->can_show_max_bullet = true;
          },
          5.f));
    }
    return;
  }
  // A shot at time 10.0 allows the next one after 10.25. The period starts with the request, not
  // with the answer.
  NextFire = engine::Time::time + FireRate;
  if (IsAutoCannons && FreeBuletCount() <= 0) {
    EndAutoCannons();
  } else {
    fish::BetData request;
    request.SeatID = SeatID;
    // The request's BetIndex field carries the bet id, not the position in BetIDList.
    request.BetIndex = BetID;
    // Cannon indices start at 0 and bet types at 1, so cannon 2 sends type 3.
    request.BetType = CannonIndex + 1;
    request.ClientTime = static_cast<int32_t>(GameLogic::Now());
    // Sending takes no credit and adds no bullet here; both change when the answer reaches the
    // seat.
    Fire(IsAutoCannons ? fish_events::kRequestFreeFire : fish_events::kRequestFire, TriggerType::Trigger,
         fish::ToJson(request));
  }
  StopFireTime = WallSeconds();
  Show(Arrow, false);
  Show(WaitFire, false);
}

void PlayerSeat::CheckStopTime() {
  if (!IsLocal) return;
  if (IsAutoCannons) {
    CheckAutoCannonsIdle();
    return;
  }
  engine::GameObject* arrow = Arrow.Get();
  if (arrow == nullptr || arrow->ActiveSelf()) return;
  // The arrow comes back after a minute without a shot. Refused shots at the bullet limit also
  // restart that minute.
  if (WallSeconds() - StopFireTime >= 60.0 && !NeedFire) arrow->SetActive(true);
}

// ---- aiming ----

void PlayerSeat::RotationTo(engine::Vec3 pos) {
  engine::Vec3 origin{};
  if (const engine::GameObject* c = Cannon2D.Get()) origin = c->transform().Position();
  const float dx = pos.x - origin.x, dy = pos.y - origin.y;
  // A vertically flipped seat negates both axes, so a point straight below it, with dx 0 and dy
  // -1, still gives 90 degrees.
  float angle = (IsVFlip ? std::atan2(-dy, -dx) : std::atan2(dy, dx)) * 57.29578f;
  const bool landscape = engine::SystemInfo::ScreenWidth() > engine::SystemInfo::ScreenHeight();
  if (landscape) {
    // In landscape the aim stays between 5 and 175 degrees with MaxAngle 5. Points behind the
    // cannon go to the nearer side: -30 becomes 5 and -120 becomes 175.
    if (angle < -90 || angle > 180 - MaxAngle) angle = 180 - MaxAngle;
    else if (angle < MaxAngle) angle = MaxAngle;
  } else if (angle < MaxAngle - 90) {
    // Any other screen shape has just a lower limit: with MaxAngle 5, an angle of -120 becomes -85
    // and 180 stays.
    angle = MaxAngle - 90;
  }
  aim_ = angle;
  // The cannon points up when unrotated, so an aim of 90 degrees is a rotation of 0.
  if (engine::GameObject* c = Cannon2D.Get()) c->transform().SetRotation(engine::Quat::Euler({0, 0, angle - 90}));
}

void PlayerSeat::Touch(bool isStart, engine::Vec3 pos) {
  if (!IsLocal) return;
  Show(Arrow, false);
  Show(WaitFire, false);
  // A press during FreeShotFire does not start a shot; it goes through the same branches as a
  // release.
  if (isStart && FireType != SeatShotType::FreeShotFire) {
    TouchStart = true;
    RotationTo(pos);
  } else if (!IsAutoCannons) {
    // A tap shorter than the fire period still makes its one shot once the period has passed; the
    // release only ends what a held mode was firing.
    if (!(PressShotPending && FireType == SeatShotType::NormalShot)) NeedFire = false;
    Fire(fish_events::kTrigger_NormalShot);
    // UnLockFire handles this event. It sets normal mode and drops both targets, except in
    // FreeShotFire.
    Fire(fish_events::kSetLockFire, TriggerType::UnTrigger);
  } else {
    // Letting go ends the repeated fire of the auto-cannons, since UpdateFireType finds a mode
    // other than AutoShot_Autocannons.
    FireType = SeatShotType::NormalShot;
    TouchStart = isStart;
  }
}

// ---- modes and clicks ----

void PlayerSeat::OnAutoFire() {
  FireType = SeatShotType::AutoShot;
  Show(MarkLock, false);
  // Auto fire follows the aim, so fish chosen in an earlier mode must not be handed to the new
  // bullets.
  TargetFishID.clear();
  NonTargerFishID.clear();
}

void PlayerSeat::UnAutoFire() {
  FireType = SeatShotType::NormalShot;
  Show(AutoFireFx, false);
  // Takes back a shot that was raised but still waits for the fire period.
  NeedFire = false;
  TouchStart = false;
}

void PlayerSeat::OnAFKFire() {
  // A seat that already has a target keeps its current mode; StartAFK drops the target and
  // switches regardless.
  if (!TargetFishID.empty()) return;
  FireType = SeatShotType::AFKShot;
  Show(MarkLock, false);
}

void PlayerSeat::UnAFKFire() {
  FireType = SeatShotType::NormalShot;
  Show(MarkLock, false);
  TouchStart = false;
  TargetFishID.clear();
  NonTargerFishID.clear();
}

void PlayerSeat::OnLockFire() {
  FireType = SeatShotType::LockShot;
  TargetFishID.clear();
  NonTargerFishID.clear();
}

void PlayerSeat::UnLockFire() {
  // Touch sends the unlock event on each release, so without this check letting go would break off
  // a running free shot.
  if (FireType == SeatShotType::FreeShotFire) return;
  Show(MarkLock, false);
  FireType = SeatShotType::NormalShot;
  TargetFishID.clear();
  NonTargerFishID.clear();
  Show(AutoFireFx, false);
  TouchStart = false;
}

void PlayerSeat::StartAFK() {
  FireType = SeatShotType::AFKShot;
  TargetFishID.clear();
  NonTargerFishID.clear();
}

void PlayerSeat::StopSkill() {
  engine::log::Info(">>> StopSkill");
  Fire(fish_events::kSkillStopCheck, TriggerType::UnTrigger);
  if (FireType == SeatShotType::LockShot) {
    // The mode is not changed here. The click event with false asks for the switch to go off, and
    // modes other than lock and auto are left running.
    Fire(fish_events::kLockFireClick, TriggerType::Trigger, "", engine::Boxed(false));
  } else if (FireType == SeatShotType::AutoShot) {
    Fire(fish_events::kAutoFireClick, TriggerType::Trigger, "", engine::Boxed(false));
    NeedFire = false;
  }
}

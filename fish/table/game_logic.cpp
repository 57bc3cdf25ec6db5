/*
 * Runs the fish table: it builds the four seats, schedules robots, routes shots to the server or
 * the local simulation, and applies the answers to the seats. A fire request goes out through
 * RequestFire and comes back as an event to _3Bet, where the seat's credit changes and its bullet
 * appears. Seats are looked up by seat number in SeatComp, so InitSeatComp has to run before a
 * seat is asked for. The fish layer reaches the table through the port that Awake registers and
 * OnDestroy withdraws.
 */
#include "fish/table/game_logic.h"

#include <cmath>

#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/system_info.h"
#include "engine/time.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "fish/config/game_setting.h"
#include "fish/config/zolv_game.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/fishes/fish_theme.h"
#include "fish/icons/fish_icon.h"
#include "fish/lobby/player_data.h"
#include "fish/net/fish_json.h"
#include "fish/net/fish_protocol.h"
#include "fish/net/network.h"
#include "fish/net/zolv_socket.h"
#include "fish/table/afk_setting.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_settings.h"
#include "framework/native/adjust_event.h"

namespace {

void Fire(std::string_view id, const std::string& text = {}, const engine::Boxed& o = {}) {
  TriggerManager::Broadcast(id, TriggerType::Trigger, text, o);
}

bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// The record passed as the object (the local simulation passes its answer along with the text),
// else the one read from the event's text.
template <class R>
std::optional<R> RecordOf(const std::string& text, const engine::Boxed& o, const char* what) {
  // The object wins over the text. Blank text without an object gives nullopt silently, while text
  // that does not parse is logged with its reason.
  if (const R* r = o.As<R>()) return *r;
  if (!Blank(text)) {
    std::string why;
    std::optional<R> r = fish::FromJson<R>(text, &why);
    if (!r) engine::log::Error("[FishTable] unreadable {}: {}", what, why);
    return r;
  }
  return std::nullopt;
}

}  // namespace

namespace {

// One seat as the fish layer sees it: a view of the seat's component that reads empty once the
// seat is gone.
class TableSeatLink : public FishSeatPort {
 public:
  // The handle is checked on each call because the table's port keeps this link even after the
  // seat is gone; a lost seat then reads as id 0, credit 0 and not local.
  explicit TableSeatLink(PlayerSeat* seat) : seat_(seat) {}
  PlayerSeat* Seat() const { return seat_.Get(); }
  int32_t SeatID() const override { return seat_ ? seat_->SeatID : 0; }
  bool IsLocal() const override { return seat_ && seat_->IsLocal; }
  bool IsBot() const override { return seat_ && seat_->IsBot; }
  bool IsAutoCannons() const override { return seat_ && seat_->IsAutoCannons; }
  int32_t FireType() const override { return seat_ ? static_cast<int32_t>(seat_->FireType) : 0; }
  double Credit() const override { return seat_ ? seat_->Credit() : 0; }
  void SetCredit(double credit) override {
    if (seat_) seat_->SetCredit(credit);
  }
  int32_t BetIndex() const override { return seat_ ? seat_->BetIndex : 0; }
  int32_t BetID() const override { return seat_ ? seat_->BetID : 0; }
  void updateCreditByKill(const fish::HitDataResponse& kill) override {
    if (seat_) seat_->updateCreditByKill(kill.Credit, kill.Win);
  }
  void updateOfflineCredit(double win) override {
    if (seat_) seat_->updateOfflineCredit(win);
  }
  void UpdateOneShoot(const fish::HitDataResponse& hit) override {
    if (seat_)
      seat_->UpdateOneShoot(hit.JpPercent, hit.JackpotType,
                            engine::Boxed(std::make_shared<fish::HitDataResponse>(hit)));
  }
  // Falls back in steps: the gold text's position, the seat's own position, then the origin when
  // the seat is gone.
  engine::Vec3 GoldIconPosition() const override {
    if (!seat_) return {};
    if (const engine::ui::Text* gold = seat_->GoldFlag.Get()) return gold->transform().Position();
    return seat_->transform().Position();
  }
  std::string SeatName() const override { return seat_ ? seat_->gameObject().Name() : std::string(); }

 private:
  engine::Handle<PlayerSeat> seat_;
};

// The table as its fish layer sees it: the controller's clock, hall, seats and canvas, the
// configuration's theme and bets, and the shipped fish, group and path assets.
class TableLink : public FishTablePort {
 public:
  explicit TableLink(GameLogic& table) : table_(table) {}

  int64_t Timestamp() const override { return table_.Timestamp; }
  int64_t CurrentTimeMillis() const override { return engine::Clock().WallMillis(); }
  bool Online() const override { return Network::Online(); }
  int64_t TimeOffset() const override {
    const ZolvSocket* socket = ZolvSocket::Instance();
    return socket ? socket->time_offset : 0;
  }
  bool IsReverse() const override { return table_.isReverse; }
  int32_t PavilionId() const override { return table_.pavilion_id; }
  int32_t PavilionMode() const override {
    const PlayerData* data = PlayerData::Instance();
    return data ? data->pavilion_mode : 0;
  }
  bool IsBonusGameOpen() const override { return table_.IsBonusGameOpen; }
  FishSeatPort* GetSeat(int32_t seatId) override {
    PlayerSeat* seat = GameLogic::getSeat(seatId);
    if (seat == nullptr) return nullptr;
    // One link per seat component, found again by comparing components, so repeated calls return
    // the same pointer. The links are held by unique_ptr, so their addresses stay valid when the
    // vector grows.
    for (auto& link : seats_)
      if (link->Seat() == seat) return link.get();
    seats_.push_back(std::make_unique<TableSeatLink>(seat));
    return seats_.back().get();
  }
  FishSeatPort* GetLocalSeat() override {
    const PlayerData* data = PlayerData::Instance();
    return GetSeat(data != nullptr ? data->SeatId : 1);
  }
  // The theme as the table's settings parsed it; a table without one (or with a theme that did not
  // read) has an empty theme, said once: no fish swim.
  fishes::ThemeRecords& Theme() override {
    if (GameSetting* setting = GameSetting::GetInstance(); setting != nullptr && setting->Themedata)
      return *setting->Themedata;
    if (!empty_logged_) {
      empty_logged_ = true;
      engine::log::Error("[FishTable] the table has no readable fish theme: no fish swim");
    }
    // The caller gets a writable reference, so the fallback is emptied on each call and nothing
    // written into it carries over.
    empty_theme_ = {};
    return empty_theme_;
  }
  std::optional<double> GetBetNum(int32_t betId) override { return GameSetting::GetBetNum(betId); }
  float GetSenceValue(int32_t hall) override { return GameSetting::GetSenceValue(hall); }
  // Paths and templates come from the lists the table's settings hold (the HP-bar table names the
  // fish that carry a bar).
  const engine::Path* GetPath(int32_t pathId) override { return GameSetting::GetPath_ForID(pathId); }
  std::string FishTemplate(int32_t typeId) override { return GameSetting::GetFishPrefab(typeId).Path(); }
  std::string GroupTemplate(int32_t formationId) override { return GameSetting::GetGroupPrefab(formationId).Path(); }
  engine::Vec3 WorldToCanvasPoint(engine::Vec3 world) const override { return table_.WorldToCanvasPoint(world); }
  engine::Vec2 CanvasHalfSize() const override { return table_.CanvasHalfSize(); }
  float CanvasScaleX() const override { return table_.CanvasUI ? table_.CanvasUI->transform().localScale.x : 1.f; }
  void SetMarkPriceIcon(int32_t typeId, engine::GameObject* proxy) override { table_.SetMarkPriceIcon(typeId, proxy); }

 private:
  GameLogic& table_;
  fishes::ThemeRecords empty_theme_;
  bool empty_logged_ = false;
  std::vector<std::unique_ptr<TableSeatLink>> seats_;
};

}  // namespace

void GameLogic::ReadFields(engine::Fields& fields) {
  fields.Read("_sceneName", _sceneName);
  fields.Read("_sceneAssetName", _sceneAssetName);
  fields.Read("Camera3D", Camera3D);
  fields.Read("CameraUI", CameraUI);
  fields.Read("CanvasUI", CanvasUI);
  fields.Read("PlayerPrefab", PlayerPrefab);
  fields.Read("AFKSettingPrefab", AFKSettingPrefab);
  fields.Read("Seats", Seats);
  fields.Read("LockBtn", LockBtn);
  fields.Read("BulletRoot", BulletRoot);
  fields.Read("MarkPrice", MarkPrice);
  fields.Read("MarkLock", MarkLock);
  fields.Read("ExplosionObj", ExplosionObj);
  fields.Read("isReverse", isReverse);
  fields.Read("stop_fire", stop_fire);
  fields.Read("MaxRobot", MaxRobot);
}

// Whole seconds: 1999 ms gives 1. The robot times are in this unit.
int64_t GameLogic::Now() { return engine::Clock().WallMillis() / 1000; }

bool GameLogic::RobotsPlay() { return !Network::Online() || GlobalSetting::Data().SLotGame; }

// getSeat returns null until instance_ is set, and the fish layer cannot reach this table until
// the port is registered, so both come before Start builds anything.
void GameLogic::Awake() {
  instance_ = this;
  Timestamp = Now();
  port_ = std::make_unique<TableLink>(*this);
  SetFishTablePort(port_.get());
}

// The order matters: the hall number selects the scene, the seats must exist before a robot or the
// local player can sit, and the answers are bound before credit polling begins.
void GameLogic::Start() {
  Timestamp = Now();
  if (const PlayerData* data = PlayerData::Instance();
      data != nullptr && data->pavilion_id >= 1 && data->pavilion_id <= 5)
    pavilion_id = data->pavilion_id;
  InitScene();
  InitSeatComp();
  bindEvent();
  Fire(framework_events::kSetAspectRatio);
  TriggerManager::Broadcast(TriggerIDCollection::Language::ShowMsg, TriggerType::UnTrigger,
                            framework_events::kShowWait);
  if (RobotsPlay()) {
    // Cleared entries have both times at 0, which SetLoginRobot reads as a free seat.
    robotarray = {};
    SetLoginRobot(2);
  } else {
    Fire(framework_events::kDestoryMsg, "Spawn_Idle_Wait");
    credit_poll_ = StartCoroutine(GetCredit());
  }
  PlayerLocal = engine::Handle<PlayerSeat>(getLocalPlayerSeat());
  const PlayerData* data = PlayerData::Instance();
  if (PlayerSeat* local = PlayerLocal.Get())
    local->sitInSeat(true, data ? data->Credit : 0, data ? data->Name : std::string());
  LogSeats();
}

void GameLogic::LogSeats() const {
  std::string seats;
  for (std::size_t i = 0; i < SeatsCom.size(); ++i) {
    const PlayerSeat* s = SeatsCom[i].Get();
    if (s == nullptr) continue;
    if (!seats.empty()) seats += ", ";
    seats += "anchor " + std::to_string(i) + " seat " + std::to_string(s->SeatID) +
             (s->IsLocal ? " (local)" : (s->IsBot ? " (robot)" : ""));
  }
  engine::log::Info("[FishTable] seats of hall {}: {}; robots {}", pavilion_id, seats, RobotsPlay() ? "on" : "off");
}

void GameLogic::InitScene() {
  // Halls count from 1 and the list from 0, so hall 3 takes entry 2. A hall of 0 would become a
  // huge unsigned index, fail the bound check and give an empty name.
  const std::size_t i = static_cast<std::size_t>(pavilion_id - 1);
  Fire(fish_events::kSpawnScenePrefab, i < _sceneAssetName.size() ? _sceneAssetName[i] : std::string());
}

void GameLogic::InitSeatComp() {
  if (Seats.size() != 4) {
    engine::log::Error("[FishTable] the table needs four seat anchors, it has {}", Seats.size());
    return;
  }
  const PlayerData* data = PlayerData::Instance();
  const int32_t own = data != nullptr ? data->SeatId : 1;
  // The tables are indexed by anchor. With kLow, own seats 1 and 2 stand at anchors 0 and 1. An
  // own seat of 3 or 4 uses kHigh, which puts seat 3 at anchor 0 and seat 4 at anchor 1. The local
  // player therefore sits at anchor 0 or 1 whichever of the four seats was given.
  static constexpr bool kH[4] = {false, true, true, false};
  static constexpr bool kV[4] = {false, false, true, true};
  static constexpr int32_t kLow[4] = {1, 2, 3, 4};
  static constexpr int32_t kHigh[4] = {3, 4, 1, 2};
  SeatsCom.clear();
  for (std::size_t i = 0; i < 4; ++i) {
    engine::GameObject* anchor = Seats[i].Get();
    engine::GameObject* obj = anchor ? engine::Instantiate(PlayerPrefab, &anchor->transform()) : nullptr;
    PlayerSeat* seat = obj ? obj->GetComponent<PlayerSeat>() : nullptr;
    if (seat == nullptr) {
      engine::log::Error("[FishTable] seat {} could not be built", i);
      // An empty handle keeps the index of SeatsCom equal to the anchor's index, on which the text
      // in LogSeats relies.
      SeatsCom.emplace_back();
      continue;
    }
    obj->transform().localPosition = {0, 0, 0};
    obj->transform().localScale = seat->IsHFlip ? engine::Vec3{-1, 1, 1} : engine::Vec3{1, 1, 1};
    seat->IsHFlip = kH[i];
    seat->IsVFlip = kV[i];
    seat->SeatID = own <= 2 ? kLow[i] : kHigh[i];
    SeatsCom.emplace_back(seat);
  }
  for (auto& h : SeatsCom) {
    PlayerSeat* seat = h.Get();
    if (seat == nullptr) continue;
    SeatComp[seat->SeatID] = h;
    seat->init(BulletRoot.Get(), Seats[static_cast<std::size_t>(seat->SeatID - 1)].Get());
    seat->initFlip();
  }
}

void GameLogic::bindEvent() {
  // A handle, not this: the lambdas that capture it check it and do nothing once the table is
  // gone.
  engine::Handle<GameLogic> self(this);
  // Binds a method to the trigger side; an untrigger of the same event does nothing here. The
  // connection lives as long as its entry in events_.
  const auto on = [&](const char* id, void (GameLogic::*m)(const std::string&, const engine::Boxed&)) {
    events_.push_back(TriggerManager::Connect(id, TriggerCallBack::Bind(this, m), {}));
  };
  // For methods without parameters. A null member pointer gives an empty callback, so kExitGame
  // reacts to its trigger but not to its untrigger.
  const auto plain = [&](const char* id, void (GameLogic::*trig)(), void (GameLogic::*untrig)()) {
    const auto call = [self](void (GameLogic::*m)()) {
      return TriggerCallBack::From([self, m](const std::string&, const engine::Boxed&) {
        if (GameLogic* g = self.Get()) (g->*m)();
      });
    };
    events_.push_back(
        TriggerManager::Connect(id, trig ? call(trig) : TriggerCallBack{}, untrig ? call(untrig) : TriggerCallBack{}));
  };
  plain(fish_events::kPressFireBullet, &GameLogic::PressFireBullet, &GameLogic::ReleaseFireBullet);
  on(fish::cmd::kBet, &GameLogic::_3Bet);
  on(fish::cmd::kFreeBet, &GameLogic::_3FreeBet);
  events_.push_back(TriggerManager::Connect(
      fish::cmd::kOdds, TriggerCallBack::From([](const std::string&, const engine::Boxed&) {}), {}));
  on(fish::cmd::kGetCredit, &GameLogic::_9GetCredit);
  on(fish::cmd::kTimeCheck, &GameLogic::_timeCheck);
  on(fish::cmd::kLogout, &GameLogic::_6logout);
  on(fish_events::kRequestFire, &GameLogic::RequestFire);
  on(fish_events::kRequestFreeFire, &GameLogic::RequestFreeFire);
  plain(fish_events::kExitGame, &GameLogic::ExitGame, nullptr);
  // Both sides lead to the same method, because the new state is in the text and not in the
  // trigger type.
  events_.push_back(TriggerManager::Connect(fish_events::kSetBonusGameStatus,
                                            TriggerCallBack::Bind(this, &GameLogic::SetBonusGameStatus),
                                            TriggerCallBack::Bind(this, &GameLogic::SetBonusGameStatus)));
  on(fish_events::kNeedExplosion, &GameLogic::ShowExplosion);
  events_.push_back(TriggerManager::Connect(fish_events::kRobotleave,
                                            TriggerCallBack::From([self](const std::string&, const engine::Boxed&) {
                                              if (GameLogic* g = self.Get()) g->SetLoginRobot(1);
                                            }),
                                            {}));
  // The web page's error tab is not opened from settings text: nothing runs in a hosting page.
  events_.push_back(TriggerManager::Connect(
      fish_events::kOpenBlankTab, TriggerCallBack::From([](const std::string&, const engine::Boxed&) {
        engine::log::Info("[FishTable] no hosting page to open the error page in");
      }),
      {}));
}

void GameLogic::OnDestroy() {
  events_.clear();
  SeatComp.clear();
  // Port and instance are cleared only while they still point to this table, so a new table that
  // registered before this one was destroyed keeps its own.
  if (GetFishTablePort() == port_.get()) SetFishTablePort(nullptr);
  if (instance_ == this) instance_ = nullptr;
}

// Null covers three cases: no table, a number the table does not have, and a seat object that is
// gone. Callers have to check.
PlayerSeat* GameLogic::getSeat(int32_t seatid) {
  if (instance_ == nullptr) return nullptr;
  auto it = instance_->SeatComp.find(seatid);
  return it != instance_->SeatComp.end() ? it->second.Get() : nullptr;
}

PlayerSeat* GameLogic::getLocalPlayerSeat() {
  const PlayerData* data = PlayerData::Instance();
  return getSeat(data != nullptr ? data->SeatId : 1);
}

// ---- robots ----

void GameLogic::SetLoginRobot(int32_t maxplayer) {
  const PlayerData* data = PlayerData::Instance();
  const int32_t own = data != nullptr ? data->SeatId : 1;
  std::vector<int32_t> free;
  // Entry 0 is skipped, and at most entries 1 to 4 are looked at. An entry is free when both its
  // times are 0 and its seat is not the player's own.
  for (int32_t i = 1; i <= MaxRobot && i < 5; ++i) {
    const int32_t id = robotseatdata[static_cast<std::size_t>(i)];
    const RobotMan& r = robotarray[static_cast<std::size_t>(i)];
    if (id != own && r.LoginTime == 0 && r.PlayTime == 0) free.push_back(id);
  }
  // With three free seats and maxplayer 2, two are scheduled and one is left; a later call then
  // finds fewer than two and adds nobody. When one robot leaves, two are free again and one more
  // can come.
  if (free.size() < 2) return;
  for (int32_t n = 0; n < maxplayer && !free.empty(); ++n) {
    // k is used as an index, so the draw relies on its upper bound being exclusive; erasing the
    // drawn id keeps a seat from being drawn twice.
    const int32_t k = GameSetting::RandomInt(rand, 0, static_cast<int32_t>(free.size()));
    SetRobotTime(free[static_cast<std::size_t>(k)]);
    free.erase(free.begin() + k);
  }
}

void GameLogic::SetRobotTime(int32_t index) {
  if (index < 0 || index > 4) return;
  RobotMan& r = robotarray[static_cast<std::size_t>(index)];
  // Both times are set together, LoginTime a few seconds ahead and PlayTime at least 300. With
  // Timestamp 1000 the robot sits down after 1004 at the earliest and may leave after 1300 at the
  // earliest.
  r.LoginTime = Timestamp + GameSetting::RandomInt(rand, 4, 6);
  r.PlayTime = Timestamp + GameSetting::RandomInt(rand, 300, 600);
}

// A robot seat passes through three states held in its two times: LoginTime above 0 means a robot
// is due, LoginTime 0 with PlayTime above 0 means it is playing, and both 0 means the seat is
// free. The player's own seat is skipped.
void GameLogic::checkRobot() {
  const int64_t now = Timestamp;
  const PlayerData* data = PlayerData::Instance();
  const int32_t own = data != nullptr ? data->SeatId : 1;
  for (int32_t id = 1; id <= 4; ++id) {
    if (id == own) continue;
    RobotMan& r = robotarray[static_cast<std::size_t>(id)];
    PlayerSeat* s = getSeat(id);
    if (s == nullptr) continue;
    if (r.LoginTime > 0) {
      if (now <= r.LoginTime) continue;
      const std::vector<int32_t> ids = GameSetting::GetBetIdList(pavilion_id);
      // A hall with fewer than five bet ids has no robot bet: the robot takes the hall's last one.
      const std::optional<double> base =
          ids.empty() ? std::nullopt : GameSetting::GetBetNum(ids[std::min<std::size_t>(4, ids.size() - 1)]);
      // Cleared before the bet is checked, so a hall without a usable bet logs its error once per
      // scheduled robot and not on every frame.
      r.LoginTime = 0;
      if (!base) {
        engine::log::Error("[FishTable] no robot bet in hall {}: seat {} stays free", pavilion_id, id);
        r.PlayTime = 0;
        continue;
      }
      const double credit = *base * GameSetting::RandomInt(rand, 100, 200);
      s->sitInSeat(false, credit, "");
      s->setSeatbot();
      engine::log::Info("[FishTable] a robot sits at seat {} with credit {}", id, engine::Format(credit, "N2"));
    } else if (r.PlayTime > 0 && now > r.PlayTime && s->FireType == SeatShotType::AFKShot) {
      // Reached when the play time is over and the seat is in AFKShot; in another mode the robot
      // stays until it is back in that mode. PlayTime is zeroed before SetLoginRobot, so that this
      // entry counts as free in its search.
      r.PlayTime = 0;
      s->playerLeave();
      engine::log::Info("[FishTable] the robot at seat {} leaves", id);
      SetLoginRobot(1);
    }
  }
}

// ---- fire routing and answers ----

void GameLogic::RequestFire(const std::string& s, const engine::Boxed& o) {
  // Splits by who answers the shot. Offline, or for a seat that is not the player's, the local
  // simulation gets the request; online, the player's own shot goes to the server. This method
  // changes neither credit nor bullets: that waits for the answer in _3Bet.
  std::optional<fish::BetData> request = RecordOf<fish::BetData>(s, o, "fire request");
  if (!request) return;
  PlayerSeat* seat = getSeat(request->SeatID);
  if (seat == nullptr) {
    engine::log::Error("[FishTable] fire request for seat {}, which this table does not have", request->SeatID);
    return;
  }
  if (!Network::Online() || !seat->IsLocal) {
    if (FishLayerPort* sim = GetFishLayerPort()) sim->Bet(*request);
    else if (!unanswered_logged_) {
      unanswered_logged_ = true;
      engine::log::Warning("[FishTable] no local result simulation: the shots of seat {} get no answer",
                           request->SeatID);
    }
    return;
  }
  ZolvSocket* socket = ZolvSocket::Instance();
  if (socket == nullptr || !socket->IsOpen()) {
    if (!closed_logged_)
      engine::log::Warning("[FishTable] the fish connection is closed: the shot of seat {} is not sent",
                           request->SeatID);
    closed_logged_ = true;  // once until a shot goes out again
    return;
  }
  closed_logged_ = false;
  socket->Bet(fish::ToJson(*request));
  AdjustEventManager::ReportFishShot();
  // A shot's bullet leaves only on the server's answer. More shots without one than a seat may
  // have bullets in the sea is a server gone silent: the player sees the cannon do nothing.
  if (++shots_unanswered_ > PlayerSeat::kMaxBullets && !silence_logged_) {
    // Stays set until _3Bet sees an answer for the local seat, which also zeroes the counter, so a
    // long silence gives one warning.
    silence_logged_ = true;
    engine::log::Warning(
        "[FishTable] the fish server has answered none of the last {} shots of seat {}: they take no credit and "
        "fire no bullet until it answers",
        shots_unanswered_, request->SeatID);
  }
}

void GameLogic::RequestFreeFire(const std::string& s, const engine::Boxed& o) {
  std::optional<fish::BetData> request = RecordOf<fish::BetData>(s, o, "free fire request");
  if (!request) return;
  PlayerSeat* seat = getSeat(request->SeatID);
  if (seat == nullptr) {
    engine::log::Error("[FishTable] free fire request for seat {}, which this table does not have", request->SeatID);
    return;
  }
  // Same split as in RequestFire. A closed connection is not checked here, because SendFrame logs
  // it and sends nothing.
  if (!Network::Online() || !seat->IsLocal) {
    if (FishLayerPort* sim = GetFishLayerPort()) sim->FreeSpinBet(*request);
    return;
  }
  if (ZolvSocket* socket = ZolvSocket::Instance()) socket->FreeSpinBet(fish::ToJson(*request));
}

void GameLogic::_3Bet(const std::string& s, const engine::Boxed& o) {
  std::optional<fish::RevBetData> answer = RecordOf<fish::RevBetData>(s, o, "\"3Bet\" answer");
  if (!answer) return;
  PlayerSeat* seat = getSeat(answer->SeatID);
  if (seat == nullptr) {
    engine::log::Info(">>>>> _3Bet() seatID[{}] Is null", answer->SeatID);
    return;
  }
  if (!seat->IsLocal && !seat->IsBot) {
    // Nobody sits there at this client's table: the shot has no cannon to leave from.
    engine::log::Info("[FishTable] \"3Bet\" answer for the empty seat {} dropped", answer->SeatID);
    return;
  }
  // Answers for robots do not count: robot shots go to the simulation and say nothing about the
  // server.
  if (seat->IsLocal) {
    if (silence_logged_) engine::log::Info("[FishTable] the fish server answers the shots again");
    shots_unanswered_ = 0;
    silence_logged_ = false;
  }
  seat->updateCreditByFire(*answer);
  seat->SpawnBullet(*answer, false);
}

void GameLogic::_3FreeBet(const std::string& s, const engine::Boxed& o) {
  std::optional<fish::RevBetData> answer = RecordOf<fish::RevBetData>(s, o, "\"7FreeBet\" answer");
  if (!answer || !answer->BulletID || answer->BulletID->empty()) return;
  PlayerSeat* seat = getSeat(answer->SeatID);
  if (seat == nullptr) return;
  seat->updateCreditByFire(*answer);
  SeatBullet* bullet = seat->SpawnBullet(*answer, true);
  // The bullet takes the count before it is lowered: with 3 left it gets FreeBulletID 3 and the
  // seat goes to 2. The count drops even when SpawnBullet returns no bullet.
  if (bullet != nullptr) bullet->FreeBulletID = seat->FreeBuletCount();
  seat->SetFreeBuletCount(seat->FreeBuletCount() - 1);
  if (seat->FreeBuletCount() <= 0) seat->ChangeCannon(seat->CannonIndex, seat->CannonIndexOld);
}

void GameLogic::_9GetCredit(const std::string& s, const engine::Boxed& o) {
  std::optional<fish::RevGetCredit> answer = RecordOf<fish::RevGetCredit>(s, o, "\"9GetCredit\" answer");
  if (!answer) return;
  if (PlayerSeat* local = getLocalPlayerSeat()) {
    // A negative credit sets the seat to 0; one the seat cannot show (not a number, beyond 2^53)
    // is refused and the seat keeps its credit.
    if (!(answer->Credit < 0) && !Network::ShowableCredit(answer->Credit, "9GetCredit", local->Credit())) return;
    // Not a number is not below 0, so the test above sends it to ShowableCredit, while a negative
    // value skips that check and reaches SetCredit.
    local->SetCredit(answer->Credit);
    local->updateCredit();
  }
}

void GameLogic::_timeCheck(const std::string& s, const engine::Boxed& o) {
  std::optional<fish::RevTimeCheck> answer = RecordOf<fish::RevTimeCheck>(s, o, "\"9TimeCheck\" answer");
  if (!answer) return;
  // Server minus client: 1005 and 1000 give 5, so adding the offset to the client's clock gives
  // the server's time.
  const int64_t offset = answer->ServerTime - answer->ClientTime;
  if (ZolvSocket* socket = ZolvSocket::Instance()) socket->time_offset = offset;
  engine::log::Info("timecheck:{}", offset);
}

void GameLogic::_6logout(const std::string& s, const engine::Boxed&) {
  engine::log::Info("_6logout.......................");
  if (!fish::FromJson<fish::RevLogout>(s)) return;
  const Network* network = Network::Instance();
  if (network == nullptr || network->Lobbykind != static_cast<int32_t>(ZolvGame::LobbyKind::mainlobby)) return;
  // Only a web build has a hosting page to send back to the main lobby; this client has none.
  engine::log::Info("openstr....................... (no hosting page: the main lobby is not opened)");
}

void GameLogic::SetBonusGameStatus(const std::string& s, const engine::Boxed&) {
  std::string lower;
  // The cast to unsigned char is needed because tolower is undefined for negative character
  // values. The lowered copy lets "True" and "true" both count; other text leaves the flag as it
  // was.
  for (char c : s) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true") IsBonusGameOpen = true;
  else if (lower == "false") IsBonusGameOpen = false;
  else engine::log::Warning("[FishTable] \"SetBonusGameStatus\" with \"{}\" is no flag", s);
}

void GameLogic::ShowExplosion(const std::string& s, const engine::Boxed& o) {
  engine::GameObject* explosion = ExplosionObj.Get();
  const engine::Vec3* q = o.As<engine::Vec3>();
  if (explosion == nullptr || q == nullptr) return;
  engine::Vec3 p = *q;
  if (s != "worldpos" && explosion->transform().Parent() != nullptr)
    p = explosion->transform().Parent()->InverseTransformPoint(p);
  if (std::abs(p.z) < 1e-6f) {
    engine::log::Warning("[FishTable] an explosion at depth 0 has no place on the view ray: not shown");
    return;
  }
  // Moves the point along its ray from the origin to depth 20: (3, 2, 10) becomes (6, 4, 20),
  // which lies in the same direction. The test on z above keeps the division away from 0.
  explosion->transform().localPosition = {20 * p.x / p.z, 20 * p.y / p.z, 20};
  Fire(fish_events::kShakeTrigger, {}, engine::Boxed(static_cast<int32_t>(6)));
  explosion->SetActive(true);
}

// ---- per frame, polling, canvas ----

void GameLogic::Update() {
  Timestamp = Now();
  if (RobotsPlay()) checkRobot();
}

engine::Routine GameLogic::GetCredit() {
  for (;;) {
    // Waits before the first request, so polling starts one interval after Start. Without a socket
    // the round is skipped and the loop goes on; answers arrive in _9GetCredit.
    co_await engine::WaitForSeconds{kCreditPollSeconds};
    if (ZolvSocket* socket = ZolvSocket::Instance()) socket->GetCredit();
  }
}

engine::Vec3 GameLogic::WorldToCanvasPoint(engine::Vec3 pos) const {
  if (const engine::ui::Camera* cam = Camera3D.Get()) {
    const engine::Vec3 v = cam->WorldToViewportPoint(pos);
    // Viewport 0 to 1 becomes canvas units around the centre: (0.5, 0.5) gives (0, 0) and (1, 1)
    // gives (640, 360).
    return {v.x * 1280.f - 640.f, v.y * 720.f - 360.f, 0};
  }
  // Without a fish camera the fish swim flat on the table canvas in table coordinates (0..1280 by
  // 0..720 from its lower left corner): the canvas point is that point moved to the centre.
  const engine::GameObject* canvas = CanvasUI ? CanvasUI.Get() : &gameObject();
  const engine::Vec3 local = canvas->transform().InverseTransformPoint(pos);
  return {local.x - 640.f, local.y - 360.f, 0};
}

engine::Vec2 GameLogic::CanvasHalfSize() const {
  engine::GameObject* canvas = CanvasUI ? CanvasUI.Get() : const_cast<engine::GameObject*>(&gameObject());
  HalfSizeMemo& m = half_size_;
  const int width = engine::SystemInfo::ScreenWidth(), height = engine::SystemInfo::ScreenHeight();
  // The size is worked out once per frame; a different canvas or screen size also makes the stored
  // value stale.
  if (m.frame == engine::Time::frameCount && m.canvas == canvas && m.screenWidth == width && m.screenHeight == height)
    return m.half;
  // Half of 1280 by 720, kept when the canvas is not a rect or has a side of 0.
  engine::Vec2 half{640, 360};
  if (canvas->transform().IsRect()) {
    const engine::Vec2 size = engine::ui::RectTransformUtility::RectSize(canvas->transform());
    if (size.x > 0 && size.y > 0) half = {size.x / 2, size.y / 2};
  }
  m = {engine::Time::frameCount, width, height, canvas, half};
  return half;
}

void GameLogic::BulletScreenSide(engine::Transform& bullet, bool Shake) {
  const engine::Vec3 p = bullet.localPosition;
  // Angle 0 points up and positive angles turn left, so the heading is (-sin, cos). The factor
  // turns degrees into radians.
  const float theta = bullet.LocalEulerAngles().z * 0.017453292f;
  float hx = -std::sin(theta), hy = std::cos(theta);
  bool changed = false;
  const auto shake = [Shake] {
    if (Shake) Fire(fish_events::kShakeTrigger, {}, engine::Boxed(static_cast<int32_t>(2)));
  };
  if (p.y < -360) {
    // A component is turned only while it still points outward. A bullet that is outside but
    // already heading back keeps its course; otherwise it would flip on each call and stay stuck
    // at the edge. The shake does not depend on the turn.
    if (hy < 0) hy = -hy, changed = true;
    shake();
  }
  if (p.y > 360) {
    if (hy > 0) hy = -hy, changed = true;
    shake();
  }
  if (p.x < -640) {
    if (hx < 0) hx = -hx, changed = true;
    shake();
  }
  if (p.x > 640) {
    if (hx > 0) hx = -hx, changed = true;
    shake();
  }
  if (!changed) return;
  const float len = std::sqrt(hx * hx + hy * hy);
  // Back to degrees: at x = -650 and angle 90 the heading (-1, 0) becomes (1, 0), acos(0) is 90,
  // and since hx is positive the new angle is -90. The clamp keeps rounding from pushing the value
  // out of the range of acos.
  const float a = std::acos(std::clamp(hy / (len > 0 ? len : 1), -1.f, 1.f)) * 57.29578f;
  bullet.SetLocalEulerAngles({0, 0, hx > 0 ? -a : a});
}

std::string GameLogic::CoverToPavilionWinValue(double win, bool symbol) {
  const GameLogic* g = instance_;
  // Hall 1 shows two decimals and other halls none; without a table the format of hall 1 is used.
  // The plus sign follows symbol, not the sign of win.
  const int32_t hall = g != nullptr ? g->pavilion_id : 1;
  return (symbol ? "+" : "") + engine::Format(win, hall == 1 ? "N2" : "N0");
}

// ---- pointer, leaving, focus ----

void GameLogic::PressFireBullet() {
  PlayerSeat* local = PlayerLocal.Get();
  if (local == nullptr) return;
  if (local->FireType == SeatShotType::LockShot) {
    Fire(fish_events::kSetLockFireCheck);
    Fire(fish_events::kLockFireClick);
    Fire(fish_events::kUi_perspective_switch);
  }
  const engine::Vec2 m = engine::ui::Input::mousePosition();
  engine::Vec3 p{m.x, m.y, 0};
  if (const engine::ui::Camera* cam = CameraUI.Get()) p = cam->ScreenToWorldPoint(p);
  local->Touch(true, p);
}

void GameLogic::ReleaseFireBullet() {
  if (PlayerSeat* local = PlayerLocal.Get()) local->Touch(false, {0, 0, 0});
}

void GameLogic::ExitGame() {
  // The way back always works: a main-lobby player also returns to the room lobby (this client
  // has no hosting page to hand the player back to).
  engine::log::Info("[FishTable] leaving the table for the room lobby");
  // Without player data the loading page is given hall 1. The scene change is requested online and
  // offline alike; the network state is set last and only online.
  PlayerData* data = PlayerData::Instance();
  TriggerManager::Broadcast(framework_events::kChangeGameScene, TriggerType::Trigger, _sceneName, engine::Boxed(true));
  TriggerManager::Broadcast(framework_events::kShowLoadingPage, TriggerType::Trigger,
                            std::to_string(data ? data->pavilion_id : 1));
  if (Network::Online())
    if (Network* network = Network::Instance()) network->SetStatus(Network::NetworkState::BackToLobby);
}

void GameLogic::OnApplicationFocus(bool focused) {
  if (focused) {
    inBackGround = false;
    // Back before the countdown ends: the connection was not touched and play goes on. If the
    // countdown had already run out, dropped_ is set and the recovery below runs.
    if (disconnect_.Running()) StopCoroutine(disconnect_);
    if (dropped_) RecoverDroppedConnection();
    return;
  }
  inBackGround = true;
  if (!Network::Online()) return;
  Fire(TriggerIDCollection::Language::ShowMsg, framework_events::kMsg_Enterbg);
  if (disconnect_.Running()) StopCoroutine(disconnect_);
  disconnect_ = StartCoroutine(DisconnectLater());
}

engine::Routine GameLogic::DisconnectLater() {
  co_await engine::WaitForSeconds{kDisconnectSeconds};
  Disconnect();
}

void GameLogic::Disconnect() {
  if (!inBackGround) return;
  engine::log::Warning(">>>> 暫時無用的 6Logout");
  // ZolvSocket::Disconnect removes the listeners, so this loss raises no pop-up; dropped_ records
  // it for the player's return instead.
  if (ZolvSocket* socket = ZolvSocket::Instance()) socket->Disconnect();
  dropped_ = true;
}

void GameLogic::RecoverDroppedConnection() {
  dropped_ = false;
  engine::log::Warning(
      "[FishTable] the fish connection was dropped while the client was away: reconnecting from the room lobby");
  Fire(TriggerIDCollection::Language::ShowMsg, framework_events::kMessageBox_Error15);
  PlayerData* data = PlayerData::Instance();
  TriggerManager::Broadcast(framework_events::kChangeGameScene, TriggerType::Trigger, _sceneName, engine::Boxed(true));
  TriggerManager::Broadcast(framework_events::kShowLoadingPage, TriggerType::Trigger,
                            std::to_string(data ? data->pavilion_id : 1));
  // ConnectToLobby rather than the BackToLobby of ExitGame, because the connection itself is gone
  // and has to be opened again.
  if (Network* network = Network::Instance()) network->SetStatus(Network::NetworkState::ConnectToLobby);
}

void GameLogic::OpenAFKSetting() {
  // An open panel is found first, so a second request does not stack another one that would also
  // store its list when destroyed.
  if (engine::FindObjectOfType<AFKSetting>() != nullptr) return;
  engine::Instantiate(AFKSettingPrefab, &gameObject().transform());
}

void GameLogic::SetMarkPriceIcon(int32_t typeId, engine::GameObject* target) {
  engine::GameObject* tag = MarkPrice.Get();
  if (tag == nullptr) return;
  // Without a target the tag keeps its last place but is still shown and given the type.
  if (target != nullptr) tag->transform().SetPosition(target->transform().Position());
  tag->SetActive(true);
  if (FishIcon* icon = tag->GetComponentInChildren<FishIcon>()) icon->SetMarkPriceImage(typeId, target);
}

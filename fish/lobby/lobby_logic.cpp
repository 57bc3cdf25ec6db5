/*
 * Runs the room lobby: it shows balance and currency, plays the hall tour and takes the player to
 * a table. Awake connects the bus handlers, and Start then begins the connection or, offline,
 * fills the labels from local values. Server answers arrive as JSON text, are parsed by ReadAnswer
 * and change the labels, the stored symbol or the ChangeScene flag. Online, that flag is the
 * meeting point of hall picks, free logins and session answers: Update loads the table only when
 * it is set and the connection has reached InGameServer. Offline, a hall pick loads the table
 * directly.
 */
#include "fish/lobby/lobby_logic.h"

#include <charconv>
#include <cmath>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/scene_data.h"
#include "engine/ui/sprite.h"
#include "engine/world.h"
#include "fish/config/zolv_game.h"
#include "fish/fish_events.h"
#include "fish/fish_launch.h"
#include "fish/lobby/player_data.h"
#include "fish/net/fish_json.h"
#include "fish/net/fish_protocol.h"
#include "fish/net/fish_records.h"
#include "fish/net/network.h"
#include "fish/net/zolv_socket.h"
#include "framework/account/player_account_data.h"
#include "framework/assets/asset_types.h"
#include "framework/assets/assets_manager.h"
#include "framework/audio/audio_manager.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_settings.h"
#include "framework/flow/game_states.h"
#include "framework/flow/loading_control.h"
#include "net/helpers/player_socket_helper.h"
#include "net/socket_helper_collector.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

/// A whole decimal number, or nothing.
std::optional<int32_t> ParseInt(const std::string& s) {
  int32_t v = 0;
  const char* end = s.data() + s.size();
  // The whole text has to be the number: "3" gives 3, while "3x", " 3", an empty text and a value
  // too large for 32 bits give nothing.
  const auto [at, ec] = std::from_chars(s.data(), end, v);
  if (s.empty() || ec != std::errc() || at != end) return std::nullopt;
  return v;
}

/// The balance text: rounded to two decimals, grouped ("{0:N2}").
std::string Money(double v) { return engine::Format(std::round(v * 100.0) / 100.0, "N2"); }

// On unreadable text the reason is logged and nothing is returned; the handlers then leave at
// once, so the labels keep their last values.
template <class R>
std::optional<R> ReadAnswer(const std::string& s, std::string_view command) {
  std::string why;
  auto r = fish::FromJson<R>(std::string_view(s), &why);
  if (!r) engine::log::Error("[LobbyLogic] unreadable \"{}\" answer: {}", command, why);
  return r;
}

}  // namespace

void LobbyLogic::ReadFields(engine::Fields& fields) {
  fields.Read("_sceneName", _sceneName);
  fields.Read("HallSceneNames", HallSceneNames);
  fields.Read("GoldNumber", GoldNumber);
  fields.Read("GoldSymbol", GoldSymbol);
  fields.Read("CoinIcon", CoinIcon);
  fields.Read("betList", betList);
  fields.Read("BetFormvalue", BetFormvalue);
  fields.Read("TourTriggerID", TourTriggerID);
  fields.Read("PreloadList", PreloadList);
  fields.Read("ExitButton", ExitButton);
}

// Connecting here, before Start, matters because Start broadcasts kBetFromValue and this object is
// itself a listener. The connections live in events_ and end with the component. IsDone is set
// last, so that no answer is delivered before its handler is connected.
void LobbyLogic::Awake() {
  const auto bind = [this](std::string_view id, void (LobbyLogic::*m)(const std::string&, const engine::Boxed&)) {
    events_.push_back(TriggerManager::Connect(id, TriggerCallBack::Bind(this, m), {}));
  };
  bind(fish_events::kStopTour, &LobbyLogic::StopTour);
  bind(fish_events::kSelectRoom, &LobbyLogic::SelectRoom);
  bind(fish_events::kOpenBackMainLobby, &LobbyLogic::OpenBackMainLobby);
  bind(fish::cmd::kSession, &LobbyLogic::_7Session);
  bind(fish::cmd::kMsession, &LobbyLogic::_8Msession);
  bind(fish::cmd::kIntoLobby, &LobbyLogic::_9IntoLobby);
  bind(fish::cmd::kBackLobby, &LobbyLogic::_9BackLobby);
  bind(fish::cmd::kGetCredit, &LobbyLogic::_9GetCredit);
  bind(fish::cmd::kTimeCheck, &LobbyLogic::_timeCheck);
  bind(fish_events::kBetFromValue, &LobbyLogic::BetFromValue);
  // From now on answers of the fish connection are delivered at once.
  LoadingControl::IsDone = true;
}

void LobbyLogic::Start() {
  fish::BringInterfaceServices();
  if (AudioFocusUtil* audio = AudioFocusUtil::Instance(); audio != nullptr && !AudioFocusUtil::Is_Mobile())
    audio->GetPromiseAudio();
  TriggerManager::Broadcast(fish_events::kSetVer, TriggerType::Trigger, GlobalSetting::Data().Version);
  if (Network::Online()) {
    if (Network* network = Network::Instance()) {
      TriggerManager::Broadcast(fish_events::kBetFromValue, TriggerType::Trigger, {}, engine::Boxed(network->betList));
      // Only an idle state machine is started. One that is already past None keeps its state, so
      // coming into the lobby does not begin the login again.
      if (network->CurrentState == Network::NetworkState::None) network->SetStatus(Network::NetworkState::GetToken);
    } else {
      engine::log::Error("[LobbyLogic] no connection state machine: the fish server cannot be reached");
    }
    net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
    if (helpers != nullptr && helpers->PlayerInfoHelper.Get() != nullptr) {
      // The answer may arrive after the lobby has been left, so the callback goes through a handle
      // instead of this object.
      engine::Handle<LobbyLogic> self(this);
      helpers->PlayerInfoHelper->Send_GetPlayerInfo(
          net::PlayerSocketHelper::PlayerMeCallback::From([self](const lbyproto::PlayerMeRes&) {
            if (LobbyLogic* l = self.Get()) l->OnPlayerInfo();
          }));
    }
  } else {
    // Offline the credit comes from PlayerData, or is 50000 when there is none.
    ShowBalance(PlayerData::Instance() ? PlayerData::Instance()->Credit : 50000.0);
    if (GoldSymbol.Get()) GoldSymbol->SetText("$");
    TriggerManager::Broadcast(fish_events::kBetFromValue, TriggerType::Trigger, {}, engine::Boxed(betList));
  }
  StartTour();
  ZolvGame::DeviceTypeSystem();
  // What the casino lobby left behind and nothing holds any more is let go before the tables load.
  const std::size_t released = engine::SceneData::ReleaseUnreferenced();
  engine::log::Info("[FishLobby] released {} cached templates nothing uses", released);
}

// Runs once the player record has arrived. The currency code picks the balance, silver for "scn"
// and gold for anything else, and is also the name of the coin sprite in the atlas. Only the
// silver case recolours the labels; gold keeps the colour they already have.
void LobbyLogic::OnPlayerInfo() {
  const std::string& currency = PlayerAccountData::CurrentCurrency();
  if (currency == "scn") {
    ShowBalance(PlayerAccountData::SilverCoin());
    const engine::Color white{1, 1, 1, 1};
    if (GoldNumber.Get()) GoldNumber->color = white;
    if (GoldSymbol.Get()) GoldSymbol->color = white;
  } else {
    ShowBalance(PlayerAccountData::GoldCoin());
  }
  engine::Handle<LobbyLogic> self(this);
  // The callback keeps its own copy of the currency code, because the account's value could change
  // before the atlas is loaded. If the atlas has no sprite of that name, the present coin icon
  // stays.
  AssetsManager::LoadAsset<engine::ui::SpriteAtlas>(
      this, "LobbyAtlas", [self, currency](engine::packages::LoadOperation<engine::ui::SpriteAtlas>& op) {
        LobbyLogic* l = self.Get();
        if (l == nullptr || !op.Succeeded() || !op.Result() || l->CoinIcon.Get() == nullptr) return;
        if (auto sprite = op.Result()->GetSprite(currency)) l->CoinIcon->SetSprite(sprite);
      });
}

namespace {
// Zero without PlayerData. The session and credit handlers pass this to ShowableCredit together
// with the server's value.
double HeldCredit() { return PlayerData::Instance() ? PlayerData::Instance()->Credit : 0; }
}  // namespace

// Changes the label only, not the credit in PlayerData. For example 1234.567 becomes 123457
// hundredths and is shown as 1,234.57.
void LobbyLogic::ShowBalance(double credit) {
  if (GoldNumber.Get()) GoldNumber->SetText(Money(credit));
}

// Also stores the symbol in PlayerData, from where _9GetCredit takes it when it refreshes the
// label.
void LobbyLogic::ShowSymbol(const std::string& symbol) {
  if (GoldSymbol.Get()) GoldSymbol->SetText(symbol);
  if (PlayerData* data = PlayerData::Instance()) data->GoldSymbol = symbol;
}

void LobbyLogic::Update() {
  PlayerData* data = PlayerData::Instance();
  if (data != nullptr && data->IsFreeLogin) {
    engine::log::Info(">>> 檢測到FreeLogin");
    // Cleared before the wait starts, so one announcement starts one wait and not one per frame.
    data->IsFreeLogin = false;
    TriggerManager::Broadcast(TriggerIDCollection::Language::ShowMsg, TriggerType::Trigger,
                              framework_events::kShowWait);
    freeLogin_ = StartCoroutine(FreeLoginWait());
  }
  Network* network = Network::Instance();
  // Both conditions are needed: the flag says a table is wanted, the state says the login has
  // succeeded. They may come true in either order. The flag is cleared before preLoad, which would
  // otherwise run again on the next frame.
  if (ChangeScene && network != nullptr && network->CurrentState == Network::NetworkState::InGameServer) {
    ChangeScene = false;
    preLoad();
  }
}

// Raises the flag and nothing more. The five seconds are therefore a minimum: if the login takes
// eight, the table loads after eight.
engine::Routine LobbyLogic::FreeLoginWait() {
  co_await engine::WaitForSeconds{kFreeLoginDelay};
  ChangeScene = true;
}

// The hall number comes as text; anything but 1 to 5 is refused before any state changes.
void LobbyLogic::SelectRoom(const std::string& s, const engine::Boxed&) {
  const std::optional<int32_t> hall = ParseInt(s);
  if (!hall || *hall < 1 || *hall > 5) {
    engine::log::Warning("[LobbyLogic] \"SelectRoom\" needs a hall number 1 to 5, got \"{}\"", s);
    return;
  }
  for (const auto& key : PreloadList) AssetsManager::AddDownloadList(key);
  PlayerData* data = PlayerData::Instance();
  // Stored before the branch below, because preLoad reads the hall from PlayerData and not from an
  // argument.
  if (data != nullptr) data->pavilion_id = *hall;
  engine::log::Info(">>> SelectRoom() pavilion_id：{}", *hall);
  if (Network::Online()) {
    if (Network* network = Network::Instance()) network->SetStatus(Network::NetworkState::ConnectToGameServer);
  } else {
    preLoad();
  }
  ChangeScene = true;
}

// Halls count from 1 and the list from 0, so hall 3 uses HallSceneNames[2]. If that entry is
// missing or empty, _sceneName is loaded. The loading page is asked for before the scene change so
// that it can cover it. Without PlayerData the hall is 1.
void LobbyLogic::preLoad() {
  PlayerData* data = PlayerData::Instance();
  const int32_t hall = data != nullptr ? data->pavilion_id : 1;
  TriggerManager::Broadcast(framework_events::kShowLoadingPage, TriggerType::Trigger, std::to_string(hall));
  std::string scene = _sceneName;
  if (hall >= 1 && hall <= static_cast<int32_t>(HallSceneNames.size()) &&
      !HallSceneNames[static_cast<std::size_t>(hall - 1)].empty())
    scene = HallSceneNames[static_cast<std::size_t>(hall - 1)];
  TriggerManager::Broadcast(framework_events::kChangeGameScene, TriggerType::Trigger, scene, engine::Boxed(true));
}

// A running tour is stopped first; two at once would switch each other's highlights on and off.
void LobbyLogic::StartTour() {
  if (tour_.Running()) StopCoroutine(tour_);
  tour_ = StartCoroutine(Tour());
}

// Waits 2 s, clears every highlight but the first, waits 0.5 s, then lights each in turn for 2 s.
// With the six default entries this takes 2 + 0.5 + 6 × 2 = 14.5 s.
engine::Routine LobbyLogic::Tour() {
  const std::size_t n = TourTriggerID.size();
  // The steps below use entry 0 and entry n - 1, which an empty list does not have.
  if (n == 0) co_return;
  co_await engine::WaitForSeconds{2.f};
  for (std::size_t i = 1; i < n; ++i) TriggerManager::Broadcast(TourTriggerID[i], TriggerType::UnTrigger);
  co_await engine::WaitForSeconds{0.5f};
  TriggerManager::Broadcast(TourTriggerID[0], TriggerType::Trigger);
  co_await engine::WaitForSeconds{2.f};
  for (std::size_t k = 1; k < n; ++k) {
    // The previous highlight goes off before the next comes on, so the tour shows one at a time.
    TriggerManager::Broadcast(TourTriggerID[k - 1], TriggerType::UnTrigger);
    TriggerManager::Broadcast(TourTriggerID[k], TriggerType::Trigger);
    co_await engine::WaitForSeconds{2.f};
  }
  TriggerManager::Broadcast(TourTriggerID[n - 1], TriggerType::UnTrigger);
}

// The text is the index, from 0, of the highlight to leave alone: "2" switches off all but
// TourTriggerID[2]. "-1" is ignored and the tour goes on, while text that is no number counts as
// 0. After the first accepted call, isTourEnd makes later ones return at once.
void LobbyLogic::StopTour(const std::string& s, const engine::Boxed&) {
  const int32_t index = ParseInt(s).value_or(0);
  if (isTourEnd || index == -1) return;
  isTourEnd = true;
  // Only the tour stops: a pending free-login load goes on.
  if (tour_.Running()) StopCoroutine(tour_);
  for (std::size_t i = 0; i < TourTriggerID.size(); ++i)
    if (static_cast<int64_t>(i) != index) TriggerManager::Broadcast(TourTriggerID[i], TriggerType::UnTrigger);
}

// Fewer than three texts are taken as no usable list and change nothing. Otherwise the shorter
// list sets the limit: five texts with three labels fill the first three. A label is switched on
// only after it has its text, and unset labels are skipped without shifting the others.
void LobbyLogic::BetFromValue(const std::string&, const engine::Boxed& o) {
  const auto* texts = o.As<std::vector<std::string>>();
  if (texts == nullptr || texts->size() < 3 || BetFormvalue.empty()) return;
  for (std::size_t i = 0; i < texts->size() && i < BetFormvalue.size(); ++i) {
    engine::ui::Text* label = BetFormvalue[i].Get();
    if (label == nullptr) continue;
    label->SetText((*texts)[i]);
    label->gameObject().SetActive(true);
  }
}

void LobbyLogic::_7Session(const std::string& s, const engine::Boxed&) {
  engine::log::Info(">>> LobbyLogic _7Session");
  auto r = ReadAnswer<fish::SessionResponse>(s, fish::cmd::kSession);
  if (!r) return;
  // The server's credit is shown only if ShowableCredit accepts it; otherwise the label keeps its
  // present balance.
  if (Network::ShowableCredit(r->Credit, "7Session", HeldCredit())) ShowBalance(r->Credit);
  const std::string symbol = r->CurrencySymbol.value_or("");
  Network* network = Network::Instance();
  const std::string casino = network != nullptr ? network->CasinoID : std::string();
  // Two symbols are kept apart: the one fitted to the casino goes to the label and PlayerData, the
  // raw one from the server goes to the Network below.
  ShowSymbol(!casino.empty() ? ZolvGame::CheckCashinoIdShow(casino, symbol) : symbol);
  // Does not load by itself; Update does so as soon as the connection is InGameServer.
  if (r->freegameType == 2 || r->bonusType == 2) ChangeScene = true;
  if (network != nullptr) network->CurrencySymbol = symbol;
}

namespace {

// Shared by the _8Msession and _9IntoLobby answers, which have the same fields under different
// types. The symbol is handed back through shownSymbol because ShowSymbol is private to the lobby;
// the callers pass it on.
template <class R>
void LobbyEntryAnswer(LobbyLogic& lobby, const R& r, std::string& shownSymbol) {
  // The fish server names the player's language: it goes to the language service, which stores it
  // and leaves the lobby connection, so the client comes back in that language. The room flow never
  // asks for these answers, so only a server that sends them restarts the client.
  if (r.Language && !r.Language->empty())
    TriggerManager::Broadcast(TriggerIDCollection::Language::ChangeLanguage, TriggerType::Trigger, *r.Language);
  const std::string symbol = r.CurrencySymbol.value_or("");
  Network* network = Network::Instance();
  const std::string casino = network != nullptr ? network->CasinoID : std::string();
  // The casino id has priority, then a vendor id other than 0, then the server's symbol as it is.
  // With both ids present the vendor is not consulted.
  if (!casino.empty()) shownSymbol = ZolvGame::CheckCashinoIdShow(casino, symbol);
  else if (r.VendorID != 0) shownSymbol = ZolvGame::CheckVendorShow(r.VendorID, symbol);
  else shownSymbol = symbol;
  if (r.freegameType == 2 || r.bonusType == 2) lobby.ChangeScene = true;
  if (network != nullptr) network->CurrencySymbol = symbol;
}

}  // namespace

// The balance is handled before the entry data, whose language change may make the client leave
// this lobby.
void LobbyLogic::_8Msession(const std::string& s, const engine::Boxed&) {
  auto r = ReadAnswer<fish::MsessionResponse>(s, fish::cmd::kMsession);
  if (!r) return;
  if (Network::ShowableCredit(r->Credit, "8Msession", HeldCredit())) ShowBalance(r->Credit);
  std::string symbol;
  LobbyEntryAnswer(*this, *r, symbol);
  ShowSymbol(symbol);
}

// Same steps as _8Msession, with another record type and command name.
void LobbyLogic::_9IntoLobby(const std::string& s, const engine::Boxed&) {
  auto r = ReadAnswer<fish::LobbyResponse>(s, fish::cmd::kIntoLobby);
  if (!r) return;
  if (Network::ShowableCredit(r->Credit, "9IntoLobby", HeldCredit())) ShowBalance(r->Credit);
  std::string symbol;
  LobbyEntryAnswer(*this, *r, symbol);
  ShowSymbol(symbol);
}

// Takes only the credit from the answer. The symbol is the one ShowSymbol stored last, so the
// label keeps its casino or vendor form.
void LobbyLogic::_9GetCredit(const std::string& s, const engine::Boxed&) {
  auto r = ReadAnswer<fish::RevGetCredit>(s, fish::cmd::kGetCredit);
  if (!r) return;
  if (Network::ShowableCredit(r->Credit, "9GetCredit", HeldCredit())) ShowBalance(r->Credit);
  if (GoldSymbol.Get() && PlayerData::Instance()) GoldSymbol->SetText(PlayerData::Instance()->GoldSymbol);
}

void LobbyLogic::_timeCheck(const std::string& s, const engine::Boxed&) {
  auto r = ReadAnswer<fish::RevTimeCheck>(s, fish::cmd::kTimeCheck);
  if (!r) return;
  // Widened to 64 bits before subtracting, so the difference cannot overflow a narrower type. It
  // is server minus client: 1000500 and 1000000 give 500, and a positive offset means the server's
  // clock is ahead.
  const int64_t difference = static_cast<int64_t>(r->ServerTime) - static_cast<int64_t>(r->ClientTime);
  if (ZolvSocket* socket = ZolvSocket::Instance()) socket->time_offset = difference;
  engine::log::Info("timecheck:{}", difference);
}

// Acts only for the mainlobby kind; for others the exit button stays as the scene has it.
void LobbyLogic::OpenBackMainLobby(const std::string&, const engine::Boxed&) {
  Network* network = Network::Instance();
  if (network == nullptr || network->Lobbykind != static_cast<int32_t>(ZolvGame::LobbyKind::mainlobby)) return;
  engine::log::Info(">>> Get OpenBackMainLobby");
  if (ExitButton.Get()) ExitButton->SetActive(true);
}

void LobbyLogic::_9BackLobby(const std::string&, const engine::Boxed&) {
  Network* network = Network::Instance();
  if (network == nullptr || network->Lobbykind != static_cast<int32_t>(ZolvGame::LobbyKind::mainlobby)) return;
  // The outside main lobby is a page of the web build's hosting window; this client has none.
  // The address would hold the token and the session, so it is never written to the log.
  engine::log::Warning("[LobbyLogic] the outside main lobby page cannot be opened by this client");
}

void LobbyLogic::SetModleType(int32_t mode) {
  if (PlayerData* data = PlayerData::Instance()) data->pavilion_mode = mode;
}

// The socket is dropped before the state machine, and both before the flow moves on. The return
// comes last because it needs the scene of this still living object.
void LobbyLogic::BackToCasinoLobby() {
  engine::log::Info("[LobbyLogic] back to the casino lobby");
  ZolvSocket::LobbyDestroy();
  Network::LobbyDestroy();
  TriggerManager::Broadcast(fish_events::kDestory_F4_GlobalScript, TriggerType::Trigger);
  fish::ReturnToCasinoLobby(gameObject().scene());
}

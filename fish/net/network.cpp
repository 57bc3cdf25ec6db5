/*
 * Drives the fish game from its address request to a table and back, one state at a time. Start
 * asks for the address, the reply clears a wait flag, and Update then opens the connection.
 * EnterStatus holds the side effects of entering a state, while its callers store the new state
 * afterwards, so an entry action still sees the old one. Server answers come in over the trigger
 * bus as JSON text, update the session values and the player data, and may move the state on.
 * Those values reach outgoing requests through FillSession, so a handler that changes them
 * finishes with SyncSession.
 */
#include "fish/net/network.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "brand.pb.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/system_info.h"
#include "fish/config/zolv_game.h"
#include "fish/fish_events.h"
#include "fish/lobby/player_data.h"
#include "fish/net/fish_json.h"
#include "fish/net/fish_protocol.h"
#include "fish/net/zolv_socket.h"
#include "framework/account/player_account_data.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_settings.h"
#include "framework/localisation/language.h"
#include "framework/ui/dialogs.h"
#include "lobby/service_links.h"
#include "net/helpers/brand_socket_helper.h"
#include "net/socket_helper_collector.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

// The string is built on first use, so an override can be set before any Network object exists.
std::string& AddressOverride() {
  static std::string url;
  return url;
}

constexpr std::string_view kTokenMarker = "&token=";
constexpr std::string_view kWalletMarker = "&wallet_mechanism=";

/// The address holds a token between its two markers.
bool HasTokenBetweenMarkers(const std::string& url) {
  // The second marker is searched only behind the first, so reversed markers do not count. In
  // "x&token=ab&wallet_mechanism=" the first is at 1, its value starts at 8 and the second marker
  // is at 10, which passes. In "x&token=&wallet_mechanism=" the second marker is at 8 as well, so
  // the empty token is refused.
  const std::size_t a = url.find(kTokenMarker);
  if (a == std::string::npos) return false;
  const std::size_t b = url.find(kWalletMarker, a + kTokenMarker.size());
  return b != std::string::npos && b > a + kTokenMarker.size();
}

// Gives an empty optional after logging the reason. Callers return on it before they write a
// field, so an unreadable answer leaves the earlier session values in place.
template <class R>
std::optional<R> ReadAnswer(const std::string& s, std::string_view command) {
  std::string why;
  auto r = fish::FromJson<R>(std::string_view(s), &why);
  if (!r) engine::log::Error("[Network] unreadable \"{}\" answer: {}", command, why);
  return r;
}

}  // namespace

// A credit the table can show exactly: finite, not negative, and a whole-coin-safe double (at
// most 2^53, beyond which a double stands for another number). Anything else is refused with one
// line and the held credit stays.
bool Network::ShowableCredit(double credit, const char* command, double held) {
  constexpr double kExactLimit = 9007199254740992.0;  // 2^53
  // NaN and both infinities fail the first test; 0 and the limit itself are accepted.
  if (std::isfinite(credit) && credit >= 0 && credit <= kExactLimit) return true;
  engine::log::Warning("[Network] the \"{}\" credit {} is refused; the credit stays {}", command, credit, held);
  return false;
}

const char* Network::StateName(NetworkState s) {
  // There is no default case, so a compiler can warn when a new state lacks a name; the "?" below
  // covers a number outside the enum.
  switch (s) {
    case NetworkState::None: return "None";
    case NetworkState::GetToken: return "GetToken";
    case NetworkState::ConnectToLobby: return "ConnectToLobby";
    case NetworkState::InToLobby: return "InToLobby";
    case NetworkState::ConnectToGameServer: return "ConnectToGameServer";
    case NetworkState::LoginGameServer: return "LoginGameServer";
    case NetworkState::InGameServer: return "InGameServer";
    case NetworkState::BackToLobby: return "BackToLobby";
    case NetworkState::InToLobbyBySession: return "InToLobbyBySession";
  }
  return "?";
}

bool Network::Online() { return GlobalSetting::Data().isConnetToServer || !GetOnlineLobbyUrl().empty(); }

void Network::SetAddressOverride(std::string url) { AddressOverride() = std::move(url); }

void Network::ReadFields(engine::Fields& fields) {
  fields.Read("ppToken", ppToken);
  fields.Read("waitGetGameUrl", waitGetGameUrl);
  fields.Read("unableService", unableService);
  fields.Read("singleConnect", singleConnect);
  fields.Read("Lobbykind", Lobbykind);
  std::string text;
  // Read through a plain string, so that both optional texts stay null when their field is absent.
  if (fields.Read("redirect", text)) redirect = text;
  if (fields.Read("mainlobbypath", text)) mainlobbypath = text;
  std::vector<float> mins;
  if (fields.Read("minbet", mins)) {
    // The target is a fixed array of five, and a longer list would be copied past its end.
    if (mins.size() == minbet.size()) {
      std::copy(mins.begin(), mins.end(), minbet.begin());
    } else {
      engine::log::Error("[Network] \"minbet\" needs 5 entries, one per hall; the defaults are kept");
    }
  }
  std::vector<std::string> ranges;
  if (fields.Read("betList", ranges)) {
    // The size has to stay equal to that of minbet, because SetBetForm uses one index for both.
    if (ranges.size() == betList.size()) {
      betList = std::move(ranges);
    } else {
      engine::log::Error("[Network] \"betList\" needs 5 entries, one per hall; the defaults are kept");
    }
  }
}

void Network::Awake() {
  if (instance_ != nullptr) return;  // a second state machine neither registers nor binds
  instance_ = this;
  // Every request the fish connection builds carries this state machine's values as they are then.
  ZolvSocket::sessionSource = [](fish::FishSession& s) {
    // LobbyDestroy clears instance_ but leaves this function installed, so a request built after
    // it finds no instance and keeps the values it has.
    if (instance_ != nullptr) instance_->FillSession(s);
  };
  const engine::RuntimePlatform platform = engine::SystemInfo::Platform();
  engine::log::Info(">>> Application.platform：{}", engine::PlatformName(platform));
  UseDevice = platform == engine::RuntimePlatform::Android || platform == engine::RuntimePlatform::IPhonePlayer
                  ? "Mobile"
                  : "Other";
  // Each connection is kept in answers_, and its lifetime is the binding's lifetime: clearing the
  // vector unbinds all the handlers.
  const auto bind = [this](std::string_view id, void (Network::*m)(const std::string&, const engine::Boxed&)) {
    answers_.push_back(TriggerManager::Connect(id, TriggerCallBack::Bind(this, m), {}));
  };
  bind(fish::cmd::kLogin, &Network::_5Login);
  bind(fish::cmd::kSession, &Network::_7Session);
  bind(fish::cmd::kMsession, &Network::_8Msession);
  bind(fish::cmd::kIntoLobby, &Network::_9IntoLobby);
  bind(fish::cmd::kTimeCheck, &Network::_9TimeCheck);
  bind(fish::cmd::kFreeLogin, &Network::_9FreeLogin);
}

void Network::Start() {
  // An unregistered second component asks for no address, just as it bound no answers in Awake.
  if (instance_ != this) return;
  // The fish game names its casino from the start, also before (or without) a login.
  CasinoID = kFishGameId;
  RequestGameAddress();
}

void Network::OnDestroy() {
  // Only the registered instance may take down the shared session source; destroying a second one
  // must not cut off the first.
  if (instance_ == this) {
    instance_ = nullptr;
    ZolvSocket::sessionSource = nullptr;
  }
  answers_.clear();
}

void Network::RequestGameAddress() {
  const GlobalSettingProfile& profile = GlobalSetting::Data();
  // The developer address is taken at once, without a reply. This branch leaves waitGetGameUrl as
  // the fields set it, and Update connects only while that flag is false.
  if (profile.isDeveloperMode) {
    Token = PlayerAccountData::TokenInfo();
    GOLobbyURL = profile.developeUrl;
    Lang = "cn";
    Currency = "btc";
    CasinoID = kFishGameId;
    // Leaving here also skips the bonus message made at the end of the method; _9FreeLogin makes
    // one when it finds none.
    if (unableService) return;
    // The address may carry a token: the line says only that one was taken.
    engine::log::Info("GOLobbyURL：(the developer address, {} characters)", GOLobbyURL.size());
  } else if (!Online()) {
    // Offline the room lobby never leaves None; nothing is asked of the lobby server.
  } else {
    lbyproto::GameUrlReq req;
    req.set_gameid(kFishGameId);
    std::string language = Language::Instance() ? Language::Instance()->GetCurrentLang() : std::string("en");
    req.set_language(language);
    req.set_currency(PlayerAccountData::CurrentCurrency());
    const std::vector<std::string> addresses = engine::SystemInfo::HostIPv4Addresses();
    req.set_player_ip(addresses.empty() ? std::string() : addresses.front());
    req.set_player(std::to_string(PlayerAccountData::UserID()));
    req.set_wallet_mechanism("seamless");
    req.set_fun(false);
    req.set_account_type("player");
    req.set_platform_currency(PlayerAccountData::CurrentCurrency());
    net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
    // Without a helper no request goes out, so no reply clears waitGetGameUrl and Update goes on
    // waiting in GetToken.
    if (helpers == nullptr || helpers->BrandHelper.Get() == nullptr) {
      engine::log::Error("[Network] no lobby connection to ask for the fish server's address");
    } else {
      // Nothing waits here: the reply comes later through GetGameUrl, and Update picks it up in
      // the frame after.
      helpers->BrandHelper->Send_DataRequest(req,
                                             net::BrandSocketHelper::FishUrlCallback::Bind(this, &Network::GetGameUrl));
      const nlohmann::ordered_json fields = {{"gameId", req.gameid()},
                                             {"language", req.language()},
                                             {"currency", req.currency()},
                                             {"player_ip", req.player_ip()},
                                             {"fun", req.fun()},
                                             {"wallet_mechanism", req.wallet_mechanism()},
                                             {"account_type", req.account_type()},
                                             {"platform_currency", req.platform_currency()},
                                             {"player", req.player()}};
      engine::log::Info(">>>> 發送GameUrlReq {}", fields.dump());
    }
    CasinoID = kFishGameId;
  }
  FreeExtraBonusGamemsg = std::make_shared<ExtraBonusMsg>();
}

void Network::GetGameUrl(const std::string& url, const std::string& token) {
  // The token is cut from the address only when both of its markers are there; an address
  // without them (or with nothing between them) is a failed reply.
  if (!HasTokenBetweenMarkers(url) || token.empty()) {
    // Returns before anything is written, so waitGetGameUrl keeps its value and a bad reply does
    // not start a connection.
    engine::log::Error("[Network] the fish game's address reply carries no token between its markers; it is not used");
    TriggerManager::Broadcast(TriggerIDCollection::Language::ShowMsg, TriggerType::Trigger,
                              framework_events::kMessageBox_Error15);
    return;
  }
  // The override replaces only the address, and only after the reply has passed the check above.
  // Address and token are stored before the flag is cleared, because the flag is what lets Update
  // connect.
  GOLobbyURL = AddressOverride().empty() ? url : AddressOverride();
  Token = token;
  waitGetGameUrl = false;
  engine::log::Info("[Network] the fish server's address arrived");
}

void Network::ConnectedLobby() {
  engine::log::Info(">>> ConnectedLobby 連線成功");
  UIMaskController::CloseMask();
}

void Network::Update() {
  // Leaving GetToken makes the condition false, so one address reply leads to one connect. The
  // mask opened here is closed by ConnectedLobby.
  if (CurrentState == NetworkState::GetToken && !waitGetGameUrl) {
    EnterStatus(NetworkState::ConnectToLobby);
    CurrentState = NetworkState::ConnectToLobby;
    UIMaskController::OpenMask();
  }
}

void Network::SetStatus(NetworkState newstatus) {
  if (newstatus == CurrentState) return;
  // The entry action runs before the state is stored. For ConnectToGameServer this matters: the
  // nested step sets LoginGameServer on the way, and the line below then overwrites it, so the
  // state ends as ConnectToGameServer with the login already sent.
  EnterStatus(newstatus);
  CurrentState = newstatus;
}

void Network::ChangeGS() {
  // A repeated call while the login state is held must not send a second login.
  if (CurrentState == NetworkState::LoginGameServer) return;
  EnterStatus(NetworkState::LoginGameServer);
  CurrentState = NetworkState::LoginGameServer;
}

void Network::ChangeLobby() {
  if (CurrentState != NetworkState::InGameServer) return;
  EnterStatus(NetworkState::InToLobbyBySession);
  CurrentState = NetworkState::InToLobbyBySession;
}

void Network::SyncSession() {
  ZolvSocket* socket = ZolvSocket::Instance();
  if (socket == nullptr) return;
  // Pushes the values into the socket at once; the session source set in Awake has them pulled
  // when a request is built.
  FillSession(socket->session);
}

void Network::FillSession(fish::FishSession& s) const {
  s.Token = Token;
  s.NowToken = GetNowToken();
  s.Session = Session;
  s.VendorID = VendorID;
  s.GameID = GameID;
  s.Timeout = Timeout;
  s.UseDevice = UseDevice;
  s.PPPlayerID = PPPlayerID;
  s.CasinoID = CasinoID;
  s.CashinoID = CashinoID;
  s.ClientIP = ClientIP;
  s.Lang = Lang;
  s.freegameType = freegameType;
  s.bonustype = bonustype;
  s.goalOdds = goalOdds;
  s.leftGoalOdds = leftGoalOdds;
  // Without player data the hall already in the record is left as it was.
  if (PlayerData* data = PlayerData::Instance()) s.pavilion_id = data->pavilion_id;
}

void Network::EnterStatus(NetworkState s) {
  ZolvSocket* socket = ZolvSocket::Instance();
  switch (s) {
    case NetworkState::None:
    case NetworkState::GetToken:
    case NetworkState::InGameServer: return;
    case NetworkState::ConnectToLobby:
    case NetworkState::BackToLobby: {
      // With singleConnect set, leaving a table keeps the open connection; otherwise the code
      // below disconnects and connects anew.
      if (s == NetworkState::BackToLobby && singleConnect) {
        engine::log::Warning(">>>> 暫時無用的 6Logout");
        return;
      }
      if (socket == nullptr) {
        engine::log::Error("[Network] no fish connection object to connect with");
        return;
      }
      if (s == NetworkState::BackToLobby) socket->Disconnect();
      // The socket keeps these callbacks and may call them after this component is gone, so they
      // go through a handle and test it instead of capturing this.
      engine::Handle<Network> self(this);
      socket->onRefused = [self](const std::string& command, const std::string& why) {
        Network* n = self.Get();
        // True only for a refused login that was being waited for. For other commands the && stops
        // before LoginFailed, so their refusal cannot change the state.
        return n != nullptr && command == fish::cmd::kLogin && n->LoginFailed(why);
      };
      socket->Connect(GOLobbyURL, [self] {
        if (Network* n = self.Get()) n->ConnectedLobby();
      });
      return;
    }
    case NetworkState::InToLobby:
      engine::log::Warning(Lobbykind == static_cast<int32_t>(ZolvGame::LobbyKind::mainlobby)
                               ? ">>>> 暫時無用的8Msession"
                               : ">>>> 暫時無用的 9IntoLobby");
      return;
    case NetworkState::ConnectToGameServer:
      // Entering this state performs the login entry, unless the login state is already held and
      // its request has gone out.
      if (CurrentState != NetworkState::LoginGameServer) {
        EnterStatus(NetworkState::LoginGameServer);
        CurrentState = NetworkState::LoginGameServer;
      }
      return;
    case NetworkState::LoginGameServer: {
      // ResumeCheck sets this flag before it changes the state, so a player with a free game to
      // resume sends no normal hall login here.
      if (IsFreeLogin) {
        engine::log::Warning(">>>> 暫時無用的 9FreeLogin");
        return;
      }
      PlayerData* data = PlayerData::Instance();
      if (data != nullptr) {
        const std::string& nick = PlayerAccountData::NickName();
        if (!nick.empty()) data->Name = nick;
      }
      if (socket == nullptr) {
        engine::log::Error("[Network] no fish connection object to log in with");
        return;
      }
      // Must come before Login, so that the request carries the current token, session and hall.
      SyncSession();
      socket->Login(data != nullptr ? data->pavilion_id : -1);
      return;
    }
    case NetworkState::InToLobbyBySession: engine::log::Warning(">>>> 暫時無用的 7Session"); return;
  }
}

bool Network::LoginFailed(const std::string& why) {
  // Outside the two login states a failure belongs to no waiting hall pick; the state stays and
  // the caller gets false.
  if (CurrentState != NetworkState::ConnectToGameServer && CurrentState != NetworkState::LoginGameServer) return false;
  engine::log::Warning("[Network] the hall login was {}; a further hall pick logs in again", why);
  // Stored directly and not through SetStatus, whose entry action for this state would connect
  // again.
  CurrentState = NetworkState::ConnectToLobby;
  return true;
}

void Network::SetBetForm(const fish::Array<fish::Array<float>>& betform) {
  // A null form changes nothing and broadcasts nothing, and halls beyond the last row sent keep
  // their bets.
  if (!betform) return;
  const std::size_t rows = betform->size();
  if (rows > minbet.size())
    engine::log::Warning("[Network] the bet form has {} rows for {} halls; the rows after the fifth are ignored", rows,
                         minbet.size());
  for (std::size_t i = 0; i < rows && i < minbet.size(); ++i) {
    const auto& row = (*betform)[i];
    if (!row || row->empty()) {
      engine::log::Warning("[Network] the bet form's row of hall {} is empty; the hall keeps its bets", i + 1);
      continue;
    }
    // The first entry is taken as the minimum and the last as the maximum, without comparing them.
    // A row of 1, 5, 20 gives a minimum of 1 and a text built from 1 and 20.
    minbet[i] = row->front();
    betList[i] = ZolvGame::ValueToStr(row->front()) + "~" + ZolvGame::ValueToStr(row->back());
  }
  // Sent once after the loop, so listeners get the whole list, including halls whose row was
  // skipped.
  TriggerManager::Broadcast(fish_events::kBetFromValue, TriggerType::Trigger, {}, engine::Boxed(betList));
}

std::string Network::GetNowToken() const { return TC.empty() ? Token : TC; }

std::string Network::GetAnyToken() const {
  // The order TC, Token, ppToken has to match GetNowTokenType, or a token would be reported under
  // the wrong type.
  if (!TC.empty()) return TC;
  if (!Token.empty()) return Token;
  return ppToken;
}

std::string Network::GetNowTokenType() const {
  if (!TC.empty()) return "tc";
  if (!Token.empty()) return "TOKEN";
  if (!ppToken.empty()) return "PPSeamlessWallet";
  return {};
}

void Network::OnAnalysisURL(const std::string& url) {
  std::size_t start = 0;
  // The test allows start to equal the size, which gives one empty piece for an empty text or a
  // trailing "&"; the next start is then past the end and the loop stops.
  while (start <= url.size()) {
    std::size_t end = url.find('&', start);
    if (end == std::string::npos) end = url.size();
    const std::string piece = url.substr(start, end - start);
    const std::size_t eq = piece.find('=');
    // The key must be exactly "token", so only "&" separates: "a=1&token=x=y" gives "x=y", while
    // "p?token=x" does not match. When several pieces match, the last one wins.
    if (eq != std::string::npos && piece.substr(0, eq) == "token") Token = piece.substr(eq + 1);
    start = end + 1;
  }
}

void Network::LobbyDestroy() {
  if (instance_ == nullptr) return;
  // The component itself lives on, but without bindings it gets no more answers.
  instance_->answers_.clear();
  instance_ = nullptr;
}

// ---- answers -------------------------------------------------------------------------------

void Network::_5Login(const std::string& s, const engine::Boxed&) {
  // The word is looked for in the raw text before parsing, so an error answer need not fit the
  // login record.
  if (s.find("errorcode") != std::string::npos) {
    TriggerManager::Broadcast(fish_events::kSpawn_idle_ErrorCode, TriggerType::Trigger);
    LoginFailed("answered with an error code");
    return;
  }
  std::string why;
  auto r = fish::FromJson<fish::RevLogin>(std::string_view(s), &why);
  // LoginFailed logs the reason itself when it returns true; the error line is for an answer that
  // no login was waiting for.
  if (!r) {
    // One line: why the answer is unreadable and what the player can do.
    if (!LoginFailed("answered unreadably: " + why))
      engine::log::Error("[Network] unreadable \"5Login\" answer: {}", why);
    return;
  }
  if (CurrentState != NetworkState::InGameServer) SetStatus(NetworkState::InGameServer);
  if (PlayerData* data = PlayerData::Instance()) {
    // A refused credit does not reject the answer: the seat and the hall settings below are still
    // taken.
    if (ShowableCredit(r->Credit, fish::cmd::kLogin, data->Credit)) data->Credit = r->Credit;
    data->TakeSeat(r->SeatID);
    data->pavilion_setting = r->Pavilion;
  }
  FreeBetValue = 0;
  Session = r->Session.value_or("");
  SyncSession();
}

template <class R>
void Network::KeepLobbyEntry(const R& r) {
  // Absent texts become empty strings, so nothing from an earlier entry stays behind.
  Session = r.Session.value_or("");
  Currency = r.Currency.value_or("");
  CurrencySymbol = r.CurrencySymbol.value_or("");
  VendorID = r.VendorID;
  GameID = r.GameID;
  PlayerID = r.PlayerID.value_or("");
  // Unlike PlayerID, the shown name is replaced only when the answer carries an ID.
  if (PlayerData* data = PlayerData::Instance(); data != nullptr && r.PlayerID) data->Name = *r.PlayerID;
  PPPlayerID = r.PPPlayerID;
  UserID = r.UserID;
  Timeout = r.Timeout;
  Token = r.Token.value_or("");
  // GetNowToken prefers TC, so from here on session-bound requests carry the token of this entry.
  TC = Token;
  Lang = r.Language.value_or("");
  GameAddress.clear();
  // A null address is kept as an empty string, so the positions stay those of the answer.
  if (r.GameAdress)
    for (const auto& a : *r.GameAdress) GameAddress.push_back(a.value_or(""));
  freegameType = r.freegameType;
  bonustype = r.bonusType;
  goalOdds = r.goalOdds;
  leftGoalOdds = r.leftGoalOdds;
  CashinoID = r.CashinoID;
}

template <class R>
void Network::ResumeCheck(const R& r) {
  if (r.BetForm) SetBetForm(r.BetForm);
  // A type alone is not enough, there must be something left to play. Type 2 with 0 wagers left
  // and bonus type 0 does not resume; the same answer with bonus type 1 and 30 left goal odds
  // does.
  if ((r.freegameType == 2 && r.FreeWagerCount > 0) || (r.bonusType == 1 && r.leftGoalOdds > 0)) {
    IsFreeLogin = true;
    // The flag and the hall are set before the state changes, because the login entry reads the
    // flag at once.
    if (PlayerData* data = PlayerData::Instance()) data->pavilion_id = r.FreeWagerRoomType;
    if (CurrentState != NetworkState::ConnectToGameServer) SetStatus(NetworkState::ConnectToGameServer);
  } else {
    IsFreeLogin = false;
  }
  // The free-game path returns from the login entry before it syncs, so this call is what hands
  // over the new values and the hall.
  SyncSession();
}

void Network::_7Session(const std::string& s, const engine::Boxed&) {
  engine::log::Info(">>> Network Get 7Session");
  auto r = ReadAnswer<fish::SessionResponse>(s, fish::cmd::kSession);
  if (!r) return;
  // This answer refreshes only the session, the addresses and the currency symbol; tokens and IDs
  // stay from the earlier entry.
  Session = r->Session.value_or("");
  GameAddress.clear();
  if (r->GameAdress)
    for (const auto& a : *r->GameAdress) GameAddress.push_back(a.value_or(""));
  CurrencySymbol = r->CurrencySymbol.value_or("");
  ResumeCheck(*r);
}

void Network::_8Msession(const std::string& s, const engine::Boxed&) {
  auto r = ReadAnswer<fish::MsessionResponse>(s, fish::cmd::kMsession);
  if (!r) return;
  // The values are kept first, because ResumeCheck may change the state and ends by passing them
  // to the socket.
  KeepLobbyEntry(*r);
  ResumeCheck(*r);
}

void Network::_9IntoLobby(const std::string& s, const engine::Boxed&) {
  auto r = ReadAnswer<fish::LobbyResult>(s, fish::cmd::kIntoLobby);
  if (!r) return;
  KeepLobbyEntry(*r);
  ResumeCheck(*r);
}

// Bound like the other answers, but it changes no state.
void Network::_9TimeCheck(const std::string&, const engine::Boxed&) {}

void Network::_9FreeLogin(const std::string& s, const engine::Boxed&) {
  // Unlike a failed "5Login", an error here leaves the connection state alone.
  if (s.find("errorcode") != std::string::npos) {
    TriggerManager::Broadcast(fish_events::kSpawn_idle_ErrorCode, TriggerType::Trigger);
    return;
  }
  auto r = ReadAnswer<fish::FreeLoginResponse>(s, fish::cmd::kFreeLogin);
  if (!r) return;
  PlayerData* data = PlayerData::Instance();
  if (data != nullptr) {
    if (ShowableCredit(r->Credit, fish::cmd::kFreeLogin, data->Credit)) data->Credit = r->Credit;
    data->TakeSeat(r->SeatID);
    data->pavilion_setting = r->Pavilion;
  }
  Session = r->Session.value_or("");
  Token = r->Token.value_or("");
  if (!FreeExtraBonusGamemsg) FreeExtraBonusGamemsg = std::make_shared<ExtraBonusMsg>();
  ExtraBonusMsg& m = *FreeExtraBonusGamemsg;
  bool resumed = false;
  // A free game goes before a bonus: when the answer names both, only the free-game values are
  // set.
  if (r->freegameType == 2) {
    freegameType = 2;
    m.FreeGameType = r->freegameType;
    m.BonusType = 0;
    m.ConnonIndex = 3;
    resumed = true;
  } else if (r->bonusType == 1) {
    bonustype = 1;
    m.FreeGameType = 0;
    m.BonusType = r->bonusType;
    m.ConnonIndex = 0;
    resumed = true;
  }
  // With neither kind present, the message and FreeBetValue keep what they held.
  if (resumed) {
    m.Fish_name = "";
    m.Reward = 0;
    m.SeatName = "";
    // Read after TakeSeat above, so that the message names the seat just given; without player
    // data it is seat 1.
    m.SeatId = data != nullptr ? data->SeatId : 1;
    m.Fly_To_Pos = Pos{0, 0};
    m.FreeGameFishId = "";
    m.Is_Local = true;
    m.Odds = r->Wager;
    m.GameCount = r->FreeWagerCount;
    m.GoalOdds = r->leftGoalOdds;
    FreeBetValue = r->Wager;
  }
  if (data != nullptr) data->IsFreeLogin = true;
  if (CurrentState != NetworkState::InGameServer) SetStatus(NetworkState::InGameServer);
  SyncSession();
  engine::log::Info(">>> FG資料儲存完畢");
}

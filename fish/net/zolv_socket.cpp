/*
 * Owns the fish game's WebSocket and translates both ways: the typed senders build a record, turn
 * it into JSON and pass it to SendFrame, while incoming text goes from Receive through the decoder
 * to Relay, to message boxes or to onRefused. A sender called before Connect has led to an open
 * connection sends nothing. A socket taken out of use loses its listeners and moves to retired_,
 * which Update empties, so a socket's own callback may drop it. The flags opened_ and reported_
 * belong to the current connection and decide how its loss is told.
 */
#include "fish/net/zolv_socket.h"

#include "engine/log.h"
#include "engine/time.h"
#include "fish/config/zolv_game.h"
#include "fish/fish_events.h"
#include "fish/net/fish_protocol.h"
#include "framework/account/player_account_data.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/loading_control.h"
#include "framework/ui/dialogs.h"

namespace {

void ShowMsg(const std::string& box) {
  TriggerManager::Broadcast(TriggerIDCollection::Language::ShowMsg, TriggerType::Trigger, box);
}

}  // namespace

fish::FishAccount ZolvSocket::Account() {
  return fish::FishAccount{Zolv::Varemo::DataStructure::PlayerAccountData::UserID(),
                           Zolv::Varemo::DataStructure::PlayerAccountData::CurrentCurrency()};
}

void ZolvSocket::Start() {
  if (instance_ == nullptr) instance_ = this;
}

void ZolvSocket::OnDestroy() {
  Drop();
  if (instance_ == this) instance_ = nullptr;
}

void ZolvSocket::Connect(std::string_view url, std::function<void()> socketOpen) {
  // The old listeners go first, so a late close or error of the replaced socket cannot be counted
  // against the new one through the shared opened_ and reported_ flags.
  if (socket_) {
    socket_->RemoveAllListeners();
    retired_.push_back(std::move(socket_));
  }
  socket_ = std::make_unique<engine::WebSocket>();
  reported_ = false;
  opened_ = false;
  engine::WebSocket* ws = socket_.get();
  // The callbacks hold a bare this. Drop removes them, and OnDestroy calls Drop, so none stays
  // attached to the held socket when the component goes. They are attached before the socket's
  // Connect so that no early event is missed.
  ws->AddOnOpen([this, socketOpen = std::move(socketOpen)] {
    opened_ = true;
    engine::log::Info("[ZolvSocket] connected");
    if (socketOpen) socketOpen();
  });
  ws->AddOnText([this](std::string_view text) { Receive(text); });
  ws->AddOnError([this](const engine::WebSocketError& e) {
    // The address holds the token: the line names the stage and the server's status only.
    const std::string line =
        e.HasResponse() ? fmt::format("Status Code from Server: {} and Message: {}", e.httpStatus, e.httpReason)
                        : std::string();
    engine::log::Warning("[ZolvSocket] connection failed: {}", line.empty() ? e.message : line);
    // The socket stays held after an error. A close that follows still logs and drops it, but
    // reported_ keeps the player from being told twice.
    ReportConnectionLost();
  });
  ws->AddOnClose([this](int code, const std::string& reason) {
    engine::log::Info("[ZolvSocket] closed by the server ({}) {}", code, reason);
    ReportConnectionLost();
    Drop();
  });
  ws->Connect(url);
}

void ZolvSocket::ReportConnectionLost() {
  if (reported_) return;
  reported_ = true;
  // A connection that never opened is the server's refusal (its box); one that was open is a lost
  // game, told on the pop-up alone.
  if (!opened_) ShowMsg(framework_events::kMessageBox_Error15);
  UIMaskController::CloseMask();
  if (!opened_) return;
  // The player is told on the pop-up above every panel; its button leaves a table for the room
  // lobby, from where the way back to the casino lobby opens the fish game afresh.
  PopUpPanel::OpenPanel("Game_Disconnected", "Lobby_Define", true,
                        [] { TriggerManager::Broadcast(fish_events::kExitGame, TriggerType::Trigger); });
}

// Moving socket_ out leaves it null, so HasConnection is false at once and a second Drop does
// nothing.
void ZolvSocket::Drop() {
  if (!socket_) return;
  socket_->RemoveAllListeners();
  retired_.push_back(std::move(socket_));
}

void ZolvSocket::Disconnect() { Drop(); }

void ZolvSocket::LobbyDestroy() {
  if (instance_ == nullptr) return;
  instance_->Drop();
  instance_ = nullptr;
}

// Returns false in two cases: silently when no connection is held, and with a warning when the
// held one is not open. Nothing is queued, so a caller that still wants the request has to send it
// again.
bool ZolvSocket::SendFrame(std::string_view command, std::string_view recordJson) {
  if (!socket_) return false;
  const std::string frame = fish::Frame(command, recordJson);
  if (!socket_->IsOpen()) {
    engine::log::Warning("[ZolvSocket] \"{}\" not sent: the connection is not open", command);
    return false;
  }
  socket_->SendText(frame);
  engine::log::Info("{}{}", command == fish::cmd::kLogin ? ">>>> " : ">>>>", fish::MaskForLog(frame));
  return true;
}

// Session() without arguments is the private accessor that refreshes the session values; the
// overload with two strings is a sender. The typed senders share this shape of make, ToJson and
// SendFrame, and none passes on SendFrame's result.
void ZolvSocket::Login(int32_t roomtype) {
  SendFrame(fish::cmd::kLogin, fish::ToJson(fish::MakeLogin(roomtype, Account(), Session())));
}
void ZolvSocket::BackMainLobby(int32_t roomtype) {
  SendFrame(fish::cmd::kBackLobby, fish::ToJson(fish::MakeBackLobby(roomtype, Account(), Session())));
}
void ZolvSocket::FreeLogin(int32_t roomtype) {
  SendFrame(fish::cmd::kFreeLogin, fish::ToJson(fish::MakeFreeLogin(roomtype, Account(), Session())));
}
void ZolvSocket::Session(const std::string& verifytype, const std::string& geturl) {
  SendFrame(fish::cmd::kSession, fish::ToJson(fish::MakeSession(verifytype, geturl, Account(), Session())));
}
void ZolvSocket::LobbyMsession(const std::string& token, const std::string& s, const std::string& ppToken) {
  SendFrame(fish::cmd::kMsession, fish::ToJson(fish::MakeMsession(token, s, ppToken)));
}
void ZolvSocket::IntoLobby(const std::string& language, const std::string& token, const std::string& verifytype,
                           const std::string& geturl, const std::string& pptoken, const std::string& ppExtraData) {
  SendFrame(fish::cmd::kIntoLobby,
            fish::ToJson(fish::MakeIntoLobby(language, token, verifytype, geturl, pptoken, ppExtraData, Session())));
}
void ZolvSocket::GetCredit() { SendFrame(fish::cmd::kGetCredit, fish::ToJson(fish::MakeCredit(Account()))); }
// The answer comes back over the trigger bus to GameLogic::_timeCheck, which stores the clock
// difference in time_offset.
void ZolvSocket::TimeCheck() {
  SendFrame(fish::cmd::kTimeCheck,
            fish::ToJson(fish::MakeTimeCheck(static_cast<int64_t>(ZolvGame::GetTemp()), Session())));
}
void ZolvSocket::Logout(int32_t roomtype, const std::string& token) {
  SendFrame(fish::cmd::kLogout, fish::ToJson(fish::MakeLogout(roomtype, token)));
}
void ZolvSocket::AngleAndBet(int32_t seatid, int32_t betid, int32_t angle, int32_t bettype) {
  SendFrame(fish::cmd::kAngle, fish::ToJson(fish::MakeAngleAndBet(seatid, betid, angle, bettype)));
}
// The source fills session in place just before a record is built, so the request carries current
// values. Without a source the values last stored in session are used. The result refers to the
// member, so a later call can change it.
const fish::FishSession& ZolvSocket::Session() {
  if (sessionSource) sessionSource(session);
  return session;
}

void ZolvSocket::GetWalletData() {
  SendFrame(fish::cmd::kGetWallet, fish::ToJson(fish::MakeGetWallet(Account(), Session())));
}
void ZolvSocket::TransferData(int32_t gold) {
  SendFrame(fish::cmd::kTransfer, fish::ToJson(fish::MakeTransfer(gold, Account(), Session())));
}
void ZolvSocket::SlipList(int64_t starttime, const std::string& page) {
  SendFrame(fish::cmd::kSlipList, fish::ToJson(fish::MakeSlipList(starttime, page)));
}
// This and the other record senders take finished JSON; the empty check keeps a bare command word
// without a record from going out.
void ZolvSocket::Bet(const std::string& msg) {
  if (!msg.empty()) SendFrame(fish::cmd::kBet, msg);
}
void ZolvSocket::FreeSpinBet(const std::string& msg) {
  if (!msg.empty()) SendFrame(fish::cmd::kFreeBet, msg);
}
void ZolvSocket::Hit(const std::string& msg) {
  if (!msg.empty()) SendFrame(fish::cmd::kHit, msg);
}
void ZolvSocket::FreeHit(const std::string& msg) {
  if (!msg.empty()) SendFrame(fish::cmd::kFreeHit, msg);
}
void ZolvSocket::FreeSpin(const std::string& msg) {
  if (!msg.empty()) SendFrame(fish::cmd::kFreeSpin, msg);
}
void ZolvSocket::BonusHit(const std::string& msg) {
  if (!msg.empty()) SendFrame(fish::cmd::kBonusHit, msg);
}
void ZolvSocket::JackPotHit(const std::string& msg) {
  if (!msg.empty()) SendFrame(fish::cmd::kMustKill, msg);
}

// Clears the three active marks, asks for the normal shot, then untriggers the three mode events,
// the same ones FireModeButtons broadcasts when a toggle is switched off.
void ZolvSocket::ResetFireModes() {
  TriggerManager::Broadcast(fish_events::kAuto_Active, TriggerType::UnTrigger);
  TriggerManager::Broadcast(fish_events::kAFK_Active, TriggerType::UnTrigger);
  TriggerManager::Broadcast(fish_events::kLock_Active, TriggerType::UnTrigger);
  TriggerManager::Broadcast(fish_events::kTrigger_NormalShot, TriggerType::Trigger);
  TriggerManager::Broadcast(fish_events::kSetAutoFire, TriggerType::UnTrigger);
  TriggerManager::Broadcast(fish_events::kSetAFKFire, TriggerType::UnTrigger);
  TriggerManager::Broadcast(fish_events::kSetLockFire, TriggerType::UnTrigger);
}

namespace {

// The command word of an envelope's text as it stands ("CMDType": "<word>"), read without a JSON
// parse; empty when it cannot be made out.
std::string CommandWordOf(std::string_view frame) {
  const std::size_t key = frame.find("\"CMDType\"");
  if (key == std::string_view::npos) return {};
  // The quoted key is 9 characters long, so the search goes on right behind it. In {"CMDType":
  // "3Bet"} the key is at 1, the colon at 10, the opening quote at 12 and the closing one at 17,
  // which gives 17 - 12 - 1 = 4 characters: 3Bet.
  std::size_t at = frame.find_first_not_of(" \t\r\n", key + 9);
  if (at == std::string_view::npos || frame[at] != ':') return {};
  at = frame.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string_view::npos || frame[at] != '"') return {};
  const std::size_t end = frame.find('"', at + 1);
  if (end == std::string_view::npos || end - at - 1 > 32) return {};
  return std::string(frame.substr(at + 1, end - at - 1));
}

}  // namespace

void ZolvSocket::Receive(std::string_view frame) {
  engine::log::Info(">>>> {}", fish::MaskForLog(frame));
  fish::DecodedPackage p = fish::DecodePackage(frame);
  switch (p.kind) {
    case fish::DecodedPackage::Kind::kDropped: {
      // An answer that is not JSON (a bare NaN, a number beyond any double) still names its
      // command: the request waiting on it learns that its answer came and was unreadable.
      const std::string command = CommandWordOf(frame);
      if (!command.empty() && onRefused && onRefused(command, "answered unreadably: " + p.why)) return;
      engine::log::Error("[ZolvSocket] dropped an unreadable frame: {}", p.why);
      return;
    }
    case fish::DecodedPackage::Kind::kIgnored: return;
    case fish::DecodedPackage::Kind::kFailed:
      // A failure that resets first takes the seat out of its firing mode, then the boxes open,
      // and onRefused hears of it last; its return value matters only for unreadable answers.
      if (p.resets) {
        ResetFireModes();
        engine::log::Info(">>> ErrorResultCode：{}", p.inner);
      }
      for (const auto& box : p.boxes) ShowMsg(box);
      if (onRefused) onRefused(p.command, "refused");
      return;
    case fish::DecodedPackage::Kind::kAnswer: Relay(p.command, p.data); return;
  }
}

void ZolvSocket::Relay(const std::string& command, const std::string& data) {
  engine::RoutineHandle h = StartCoroutine(LoadingControl::CheckSceneLoadingStatus(command, data));
  // A relay can be finished by the time StartCoroutine returns; only one still running is kept,
  // since HeldAnswers counts the answers that wait.
  if (h.Running()) held_.push_back(Held{std::move(h), command});
}

void ZolvSocket::Update() {
  retired_.clear();
  // Answers wait for the scene change as long as it takes; finished relays are forgotten.
  std::erase_if(held_, [](const Held& h) { return !h.routine.Running(); });
}

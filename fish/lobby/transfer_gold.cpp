/*
 * Runs a wallet transfer panel as a small state machine in which `type` picks the page and
 * `SwitchType` shows it. `open` works out the minimum for the chosen hall, confirming sends the
 * amount and moves to the progress page, and the server's answer leads to the success or the retry
 * page. Balances arrive as events and are kept in `walletvalue`, which starts at 0 and caps what
 * can be confirmed, so a balance has to arrive before a transfer can go out. `Update` moves the
 * progress bar and has no say in the outcome.
 */
#include "fish/lobby/transfer_gold.h"

#include <charconv>
#include <cmath>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/time.h"
#include "fish/fish_events.h"
#include "fish/lobby/player_data.h"
#include "fish/net/fish_json.h"
#include "fish/net/fish_protocol.h"
#include "fish/net/fish_records.h"
#include "fish/net/network.h"
#include "fish/net/zolv_socket.h"
#include "framework/events/trigger_manager.h"
#include "framework/localisation/language.h"

namespace {

// Without a language component the id itself is shown, so a label is not left blank.
std::string Text(const std::string& id) { return Language::Instance() ? Language::Instance()->GetText(id) : id; }

/// A number typed into an input field, or nothing.
std::optional<float> ParseAmount(const std::string& s) {
  float v = 0;
  const char* end = s.data() + s.size();
  const auto [at, ec] = std::from_chars(s.data(), end, v);
  // `from_chars` also reads "inf" and "nan" as numbers, hence the finite test; "12x" fails because
  // parsing stops before the end.
  if (s.empty() || ec != std::errc() || at != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

void TransferGold::ReadFields(engine::Fields& fields) {
  fields.Read("Progress_duration", Progress_duration);
  fields.Read("Panel", Panel);
  fields.Read("OnTransfer", OnTransfer);
  fields.Read("Needtransfer", Needtransfer);
  fields.Read("BackToLobby", BackToLobby);
  fields.Read("Transfering", Transfering);
  fields.Read("Loading", Loading);
  fields.Read("Text_Successful", Text_Successful);
  fields.Read("Account_GoldNum", Account_GoldNum);
  fields.Read("Back_Game_GoldNum", Back_Game_GoldNum);
  fields.Read("NeedtransferTitle1", NeedtransferTitle1);
  fields.Read("NeedtransferTitle2", NeedtransferTitle2);
  fields.Read("Hint", Hint);
  fields.Read("Game_GoldNum", Game_GoldNum);
  fields.Read("Ontrans_GoldNum", Ontrans_GoldNum);
  fields.Read("LoadingProgerss", LoadingProgerss);
}

void TransferGold::Start() {
  // The callbacks point at this component, so their connections are kept in `events_` and dropped
  // together when `OnDestroy` clears it.
  const auto bind = [this](std::string_view id, void (TransferGold::*m)(const std::string&, const engine::Boxed&)) {
    events_.push_back(TriggerManager::Connect(id, TriggerCallBack::Bind(this, m), {}));
  };
  bind(fish_events::kGetWalletResult, &TransferGold::GetWalletResult);
  events_.push_back(TriggerManager::Connect(
      fish_events::kGetWalletData,
      TriggerCallBack::From([this](const std::string&, const engine::Boxed&) { OnSendGetWalletData(); }), {}));
  bind(fish::cmd::kGetWallet, &TransferGold::_9GetWallet);
  bind(fish::cmd::kTransfer, &TransferGold::_8Transfer);
}

void TransferGold::OnDestroy() { events_.clear(); }

void TransferGold::Show(const engine::Handle<engine::GameObject>& o, bool on) {
  if (o.Get()) o->SetActive(on);
}

bool TransferGold::Shown() const { return Panel.Get() && Panel->ActiveSelf(); }

void TransferGold::OpenTransfer() {
  const bool wasShown = Shown();
  open(1, 0);
  if (!wasShown) OnSendGetWalletData();  // the amount page needs the wallet balance to check against
}

void TransferGold::open(int32_t kind, float gold) {
  // A call while the panel is up is ignored whole: `type`, `lastgold` and `mingold` stay as they
  // were, so a running transfer is not pushed to another page.
  if (Shown()) return;
  Show(Panel, true);
  // The balance and the hint line belong to every page (the exit hid them with the pages).
  if (Account_GoldNum.Get()) Account_GoldNum->gameObject().SetActive(true);
  if (Hint.Get()) Hint->gameObject().SetActive(true);
  if (Game_GoldNum.Get()) Game_GoldNum->SetText("0");
  SetHint({});
  type = kind;
  lastgold = gold;
  const PlayerData* data = PlayerData::Instance();
  const Network* network = Network::Instance();
  float product = 2;
  if (data != nullptr && network != nullptr && data->pavilion_id >= 1 && data->pavilion_id <= 5)
    product = network->minbet[static_cast<std::size_t>(data->pavilion_id - 1)] * 20.f;
  // Twenty minimum bets, cut to a whole number and at least 1: a minimum bet of 0.5 gives 10,
  // while 0.03 gives 0.6, which is cut to 0 and raised to 1. Without a valid hall or a network the
  // start value 2 stays.
  mingold = std::trunc(product);
  if (mingold <= 1) mingold = 1;
  SwitchType();
}

void TransferGold::SetTitles(const char* first, const char* second) {
  if (NeedtransferTitle1.Get()) NeedtransferTitle1->SetText(Text(first));
  if (NeedtransferTitle2.Get()) NeedtransferTitle2->SetText(Text(second));
}

void TransferGold::SetHint(const std::string& text) {
  if (Hint.Get()) Hint->SetText(text);
}

// Kinds 1 to 4 open a page the player acts on, with 2 and 4 sharing one page under different
// titles. Kind 6 is entered on sending and kind 5 on a successful answer.
void TransferGold::SwitchType() {
  switch (type) {
    case 1: Show(OnTransfer, true); return;
    case 2:
      SetTitles("text_transfer_Insufficient balance", "text_transfer_ recharge");
      Show(Needtransfer, true);
      OnSendGetWalletData();
      return;
    case 3:
      Show(BackToLobby, true);
      if (Back_Game_GoldNum.Get()) Back_Game_GoldNum->SetText(engine::Format(static_cast<double>(lastgold), "N2"));
      return;
    case 4:
      SetTitles("text_transfer_Error", "text_transfer_try");
      Show(Needtransfer, true);
      OnSendGetWalletData();
      return;
    case 5:
      StartProgress = false;
      if (LoadingProgerss.Get()) LoadingProgerss->SetValue(1);
      StartCoroutine(Success());
      return;
    case 6:
      Show(Transfering, true);
      Show(Loading, true);
      Show(OnTransfer, false);
      Show(Needtransfer, false);
      Show(BackToLobby, false);
      Show(Text_Successful, false);
      OnSlider();
      return;
    default: return;
  }
}

// Leaves the full bar up for half a second, shows the success text for one and a half more, then
// closes the panel through the normal exit.
engine::Routine TransferGold::Success() {
  co_await engine::WaitForSeconds{0.5f};
  Show(Loading, false);
  Show(Transfering, true);
  Show(Text_Successful, true);
  co_await engine::WaitForSeconds{1.5f};
  Show(Transfering, false);
  Show(Text_Successful, false);
  OnTransferGoldExit();
}

// Page 1 reads its own input field, pages 2 and 4 share the other one, and page 3 has no amount
// and just closes the panel.
void TransferGold::OnTransferGoldconfirm() {
  float amount = transvalue;
  if (type == 1 || type == 2 || type == 4) {
    const engine::Handle<engine::ui::InputField>& field = type == 1 ? Ontrans_GoldNum : Game_GoldNum;
    const std::optional<float> typed = ParseAmount(field.Get() ? field->text() : std::string());
    if (!typed) return;  // not a number: nothing happens
    amount = *typed;
  } else if (type == 3) {
    Show(Panel, false);
    return;
  }
  // Zero has to leave here, since the next step would raise it to the minimum and send it.
  if (amount == 0) return;
  if (amount < mingold) amount = mingold;  // the hall's minimum is the least that is moved
  // Checked after the raise: 5 typed with a minimum of 20 and a balance of 10 becomes 20, exceeds
  // the balance and closes the panel.
  if (amount > walletvalue) {
    Show(Panel, false);
    return;
  }
  ZolvSocket* socket = ZolvSocket::Instance();
  if (!Network::Online() || socket == nullptr || !socket->IsOpen()) {
    engine::log::Warning("[TransferGold] no open fish connection: the transfer is not sent");
    SetHint(Text("text_transfer_noconnection"));
    return;
  }
  transvalue = amount;
  // The server gets whole units, so 25.7 goes out as 25. `mingold` is whole already, so the cut
  // cannot take the amount below it.
  socket->TransferData(static_cast<int32_t>(std::trunc(amount)));
  type = 6;
  SwitchType();
}

// Hides the panel's children as well as the panel, so the next `open` starts with no old page
// showing and has to turn the balance and hint lines on again.
void TransferGold::OnTransferGoldExit() {
  if (Panel.Get()) {
    for (int i = 0; i < Panel->transform().ChildCount(); ++i)
      Panel->transform().GetChild(i)->gameObject().SetActive(false);
  }
  Show(Panel, false);
}

void TransferGold::OnReset() { OnSendGetWalletData(); }

void TransferGold::OnSendGetWalletData() {
  ZolvSocket* socket = ZolvSocket::Instance();
  if (Network::Online() && socket != nullptr) socket->GetWalletData();
}

void TransferGold::OnSlider() {
  if (LoadingProgerss.Get()) LoadingProgerss->SetValue(0);
  StartProgress = true;
}

void TransferGold::OnTransferGoldSuccess() {
  TriggerManager::Broadcast(fish_events::kTransferSuccess, TriggerType::Trigger);
}

// The label is formatted from the double; the float copy serves the comparison in
// `OnTransferGoldconfirm`.
void TransferGold::ShowWallet(double credit) {
  walletvalue = static_cast<float>(credit);
  if (Account_GoldNum.Get()) Account_GoldNum->SetText(credit == 0 ? std::string("0") : engine::Format(credit, "N2"));
}

void TransferGold::GetWalletResult(const std::string&, const engine::Boxed& o) {
  if (const auto* r = o.As<fish::GetWalletdDataResult>()) ShowWallet(r->Credit);
}

void TransferGold::_9GetWallet(const std::string& s, const engine::Boxed&) {
  std::string why;
  auto r = fish::FromJson<fish::GetWalletdDataResult>(std::string_view(s), &why);
  if (!r) {
    engine::log::Error("[TransferGold] unreadable \"9GetWallet\" answer: {}", why);
    return;
  }
  ShowWallet(r->Credit);
}

void TransferGold::_8Transfer(const std::string& s, const engine::Boxed&) {
  std::string why;
  auto r = fish::FromJson<fish::TransferDataResult>(std::string_view(s), &why);
  if (!r) {
    engine::log::Error("[TransferGold] unreadable \"8Transfer\" answer: {}", why);
    return;
  }
  // An answer that comes after the panel was closed is dropped, balance included, so it cannot
  // start a page on a hidden panel.
  if (!Shown()) return;
  ShowWallet(static_cast<double>(r->Wallet));
  type = r->Result == 0 ? 5 : 4;
  SwitchType();
}

void TransferGold::Update() {
  if (!StartProgress || LoadingProgerss.Get() == nullptr) return;
  const float v = LoadingProgerss->value();
  if (v >= 0.9f) {
    StartProgress = false;
    return;
  }
  // With a duration of 10, a frame of 0.02 s adds 0.002, so the bar reaches 0.9 after about nine
  // seconds. It waits there until a successful answer sets it to 1.
  LoadingProgerss->SetValue(std::min(0.9f, v + (1.f / Progress_duration) * engine::Time::deltaTime));
}

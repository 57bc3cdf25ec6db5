/*
 * Connects the slot screen's widgets and bus events to the session, the flow animator and the
 * reels' speed, and also holds the panel shown when the balance is too low. A spin press passes
 * JudgeBet, then StartSpin fires "Spin" at the flow; "Stop" follows from the stop button or from a
 * timer, and a bus event later makes the spin button usable again. canSpin_ and lockedByBalance_
 * carry the permission to spin between these steps: a refusal lowers the first and sets the
 * second, and a balance or bet change that covers the bet undoes the lock. Win amounts arrive over
 * the bus as text and are summed in totalWinValue_. Awake registers the live HUD and its
 * listeners, and OnDestroy takes the registration and the bus connections back.
 */
#include "slot/ui/slot_game_ui.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/ui/sprite.h"
#include "framework/account/coin_definition.h"
#include "framework/account/player_account_data.h"
#include "framework/assets/pool.h"
#include "framework/audio/audio_manager.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/scene_loading.h"
#include "framework/localisation/language.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/profile/ui_player_info.h"
#include "net/helpers/player_socket_helper.h"
#include "net/socket_helper_collector.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/numdipose.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/session/slot_layers.h"
#include "slot/slot_events.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

// The one HUD that instance() hands out. Awake points it at the new object and OnDestroy empties
// it; a function-local static is built at first use, so there is no start-up order to respect.
engine::Handle<SlotGameUI>& Live() {
  static engine::Handle<SlotGameUI> live;
  return live;
}

// The volume a switch turned on comes back to when none was audible before.
constexpr float kDefaultVolume = 0.5f;

// Read from the account at each call and never cached here, so texts built from it follow a change
// of currency.
bool IsGold() { return PlayerAccountData::CurrentCurrency() == CoinDefinition::Gold; }

}  // namespace

// Null before a HUD has run Awake and after it has been destroyed, so callers have to check the
// result.
SlotGameUI* SlotGameUI::instance() { return Live().Get(); }

// Each string is the key its member is read under. The keys belong to the template's data: a
// member may be renamed in code, but its string has to keep matching.
void SlotGameUI::ReadFields(engine::Fields& fields) {
  fields.Read("slotGameFlow", slotGameFlow);
  fields.Read("ButtonSpin", ButtonSpin);
  fields.Read("ButtonStop", ButtonStop);
  fields.Read("ButtonBetPlus", ButtonBetPlus);
  fields.Read("ButtonBetMinus", ButtonBetMinus);
  fields.Read("_buttonBack", _buttonBack);
  fields.Read("btnMenu", btnMenu);
  fields.Read("btnClose", btnClose);
  fields.Read("ButtonChat", ButtonChat);
  fields.Read("ButtonMain", ButtonMain);
  fields.Read("ButtonShop", ButtonShop);
  fields.Read("ButtonTreasure", ButtonTreasure);
  fields.Read("ToggleTurbo", ToggleTurbo);
  fields.Read("ToggleMusic", ToggleMusic);
  fields.Read("ToggleSound", ToggleSound);
  fields.Read("TextAutoNumber", TextAutoNumber);
  fields.Read("TextBetNum", TextBetNum);
  fields.Read("payTableImage", payTableImage);
  fields.Read("payTableText", payTableText);
  fields.Read("TextTotalWin", TextTotalWin);
  fields.Read("_topUI", _topUI);
  fields.Read("_topUIRoot", _topUIRoot);
  fields.Read("_winMoneyUI", _winMoneyUI);
  fields.Read("_upperLayerRoot", _upperLayerRoot);
  fields.Read("_normalLayerRoot", _normalLayerRoot);
  fields.Read("_treasureObj", _treasureObj);
  fields.Read("PanelNoMoney", PanelNoMoney);
  fields.Read("FGCollectCoinStartPos", FGCollectCoinStartPos);
  fields.Read("SpinTime", SpinTime);
}

void SlotGameUI::Awake() {
  // Both registrations come first, so code reached from the rest of Awake already finds this HUD.
  // They are undone in OnDestroy.
  Live().Reset(this);
  SlotUtility::Hud = this;
  // The top strip is a separate template, placed under _topUIRoot, or under the HUD itself when no
  // root is set. It is filled at once from the player info already at hand, if there is any; the
  // request sent in Start refreshes it later.
  if (_topUI) {
    engine::Transform* parent = _topUIRoot ? &_topUIRoot->transform() : &transform();
    if (engine::GameObject* strip = engine::Instantiate(_topUI, parent, false)) {
      topUI_.Reset(strip);
      if (auto info = PlayerAccountData::PlayerInfo()) UIPlayerInfo::UpdateUIPlayerInfo(info);
    }
  }
  // The menu and close buttons share one role: one is shown while the other is hidden, and
  // OnClickMenu and OnClickClose swap them.
  Show(btnMenu, true);
  Show(btnClose, false);

  // Wires a plain button to a member function. A handle that is not set is skipped, so a template
  // may leave a button out.
  auto click = [this](const engine::Handle<engine::ui::Button>& button, void (SlotGameUI::*fn)()) {
    if (engine::ui::Button* b = button.Get())
      b->onClick.AddListener(engine::Callback<>::Bound(this, [this, fn] { (this->*fn)(); }));
  };
  if (engine::ui::Button* b = ButtonChat.Get())
    b->onClick.AddListener(engine::Callback<>::Bound(this, [] { engine::log::Info("按下Chat按鈕"); }));
  if (engine::ui::Button* b = ButtonMain.Get())
    b->onClick.AddListener(engine::Callback<>::Bound(this, [] { engine::log::Info("按下Main按鈕"); }));
  if (engine::ui::Button* b = ButtonShop.Get())
    b->onClick.AddListener(engine::Callback<>::Bound(this, [] { engine::log::Info("按下Shop按鈕"); }));
  // The spin button has two events: onClick gives one timed spin, onPress starts an auto-spin run.
  if (UIButtonControl* spin = ButtonSpin.Get()) {
    spin->onClick.AddListener(engine::Callback<>::Bound(this, [this] { OnPressSpin(); }));
    spin->onPress.AddListener(engine::Callback<>::Bound(this, [this] { OnLongPressSpin(); }));
  }
  click(ButtonStop, &SlotGameUI::OnPressStop);
  click(ButtonBetPlus, &SlotGameUI::OnPressBetPlus);
  click(ButtonBetMinus, &SlotGameUI::OnPressBetMinus);
  click(btnMenu, &SlotGameUI::OnClickMenu);
  click(btnClose, &SlotGameUI::OnClickClose);
  click(_buttonBack, &SlotGameUI::OnPressBack);
  click(ButtonTreasure, &SlotGameUI::OnPressTreasure);
  // Toggles report their value as JSON. Anything but a boolean is dropped, because get<bool>() on
  // another type would throw.
  auto toggle = [this](const engine::Handle<engine::ui::Toggle>& widget, void (SlotGameUI::*fn)(bool)) {
    if (engine::ui::Toggle* t = widget.Get())
      t->onValueChanged.AddListener(
          engine::Callback<const nlohmann::json&>::Bound(this, [this, fn](const nlohmann::json& value) {
            if (value.is_boolean()) (this->*fn)(value.get<bool>());
          }));
  };
  toggle(ToggleTurbo, &SlotGameUI::TurboCheck);
  toggle(ToggleMusic, &SlotGameUI::ClickToggleMusic);
  toggle(ToggleSound, &SlotGameUI::ClickToggleSound);

  // Subscribes a handler and keeps the connection in bindings_. The handlers capture this, so
  // bindings_ must not outlive the HUD; OnDestroy clears it.
  auto bind = [this](std::string_view id, auto&& fn) {
    bindings_.push_back(TriggerManager::Connect(id, TriggerCallBack::Bound(this, std::forward<decltype(fn)>(fn)), {}));
  };
  bind(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI,
       [this](const std::string& s, const engine::Boxed& o) { UpdateTotalWin(s, o); });
  bind(TriggerIDCollection::SlotGameUI::AleardyCanSpin,
       [this](const std::string&, const engine::Boxed&) { AleardyCanSpin(); });
  bind(TriggerIDCollection::SlotGameUI::SetAutoNumber,
       [this](const std::string&, const engine::Boxed&) { SetAutoNumber(); });
  bind(TriggerIDCollection::SlotGameUI::CollectCoin,
       [this](const std::string&, const engine::Boxed&) { CollectCoin(); });
  // The next two handlers move the same win display between two parents, the upper layer and the
  // normal one.
  bind(TriggerIDCollection::SlotGameUI::CollectMoveUIUpper,
       [this](const std::string&, const engine::Boxed&) { MoveWinMoney(_upperLayerRoot.Get()); });
  bind(TriggerIDCollection::SlotGameUI::CollectMoveUIDown,
       [this](const std::string&, const engine::Boxed&) { MoveWinMoney(_normalLayerRoot.Get()); });
  bind(TriggerIDCollection::SlotGameUI::SetTopUIState,
       [this](const std::string& s, const engine::Boxed&) { SetTopUIState(s); });
  // A player info update can carry a new balance, so it is also the moment to see whether a spin
  // refused for lack of money can be allowed again.
  bind(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfo,
       [this](const std::string&, const engine::Boxed&) { OnBalanceChanged(); });
}

void SlotGameUI::Start() {
  // The state to resume (if any) reaches the result chain through the session controller.
  UpdateBetButtons();
  // The total is hidden while it is zero. The value is tested rather than assumed, since the
  // handlers connected in Awake may already have added a win.
  if (TextScrollNumber* figure = TextTotalWin.Get()) Show(&figure->gameObject(), totalWinValue_ != engine::Decimal());
  ShowPayTable();
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  // Asks the server for fresh player info. The request is left out when the socket helper is not
  // there, and the screen then keeps what Awake showed.
  if (net::PlayerSocketHelper* player = helpers ? helpers->PlayerInfoHelper.Get() : nullptr) {
    player->Send_GetPlayerInfo(
        net::PlayerSocketHelper::PlayerMeCallback::Bound(this, [](const lbyproto::PlayerMeRes& res) {
          // The answer arrives by reference, so it is copied into a shared object that
          // UpdateUIPlayerInfo can hold on to.
          UIPlayerInfo::UpdateUIPlayerInfo(std::make_shared<lbyproto::PlayerMeRes>(res));
        }));
  }
}

void SlotGameUI::ShowPayTable() {
  // The machine's pay table: its picture and its text from the configuration's layout.
  const SlotGameConfig* config = SlotUtility::CurrentSlotConfig();
  // With no configuration the layout is null, and both picture and text are then set to nothing
  // rather than left with the template's content.
  const SlotGameLayoutData* layout = config ? &config->LayoutData : nullptr;
  if (engine::ui::Image* picture = payTableImage.Get()) picture->SetSprite(layout ? layout->PayTableImage : nullptr);
  if (engine::ui::Text* text = payTableText.Get()) {
    Language* language = Language::Instance();
    // The text is a localisation key, so it needs a layout, a key that is not empty and the
    // language service; if one is lacking, the label is blanked.
    const bool keyed = layout && !layout->PayTableText.empty() && language;
    text->SetText(keyed ? language->GetText(layout->PayTableText) : std::string());
  }
}

void SlotGameUI::OnDestroy() {
  // The reels' scale is static and outlives this HUD. Without the reset, a game left in turbo
  // would make the next one start at double speed.
  timeScale = 1;
  SlotReelControl::timeScale = 1;
  bindings_.clear();
  // Each registration is cleared only if it still names this HUD: when another HUD has run Awake
  // before this one goes, its registration must stay.
  if (Live().Get() == this) Live().Reset(nullptr);
  if (SlotUtility::Hud == this) SlotUtility::Hud = nullptr;
}

// ---- helpers ----

void SlotGameUI::Show(engine::GameObject* object, bool shown) {
  // Accepts null and acts only on a real change, so repeated calls do not switch an object that is
  // already in the wanted state.
  if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

engine::Animator* SlotGameUI::Flow() const {
  // The HUD's own animator wins and the session's is the fallback. The result can still be null,
  // which the callers test.
  if (engine::Animator* flow = slotGameFlow.Get()) return flow;
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->slotGameFlow.Get() : nullptr;
}

void SlotGameUI::SetFlowTrigger(const char* name) {
  if (engine::Animator* flow = Flow()) flow->SetTrigger(name);
}

void SlotGameUI::SetAuto(bool on) {
  engine::Animator* flow = Flow();
  // Not every flow has to define "AutoSpin", so the parameter is looked up before it is set.
  if (flow && flow->HasParameter("AutoSpin")) flow->SetBool("AutoSpin", on);
}

bool SlotGameUI::Affordable() const {
  SlotGameManager* session = SlotGameManager::Instance();
  // Test mode and offline play spend nothing: the balance is not looked at.
  if (session && (session->isTest || !session->Online())) return true;
  // A balance equal to the bet is enough: 5 covers a bet of 5. Without a session the bet counts as
  // 0.
  const double bet = session ? session->BetMoneyNow() : 0;
  return PlayerAccountData::CurrentCurrencyBalance() >= bet;
}

// ---- spin, auto, stop ----

void SlotGameUI::OnPressSpin() {
  // Logs the flag as it was before this press; the JudgeBet call that follows may lower it.
  engine::log::Info("CanSpin : {}", canSpin_ ? "True" : "False");
  JudgeBet();
  if (!canSpin_) return;
  StartSpin();
  // StartSpin has only hidden the button. Disabling it as well means that when a stop shows it
  // again, it cannot be pressed until AleardyCanSpin or another enabling call arrives.
  if (UIButtonControl* spin = ButtonSpin.Get()) spin->interactable(false);
  if (TextScrollNumber* figure = TextTotalWin.Get())
    if (engine::ui::Text* text = figure->textNumber.Get()) text->SetText("0.00");
  // A single spin stops by itself after SpinTime seconds. The long press starts no such timer, so
  // an auto run goes on until it is stopped.
  StartCoroutine(StopAfter(SpinTime));
}

engine::Routine SlotGameUI::StopAfter(float seconds) {
  // The visible stop button serves as the sign that a spin is still waiting for its stop, which is
  // why it is tested after the wait and not before.
  co_await engine::WaitForSeconds{seconds};
  // Stop pressed already (or a refusal put the spin button back): nothing to do.
  if (engine::ui::Button* stop = ButtonStop.Get(); stop && stop->gameObject().ActiveSelf()) OnPressStop();
}

void SlotGameUI::OnLongPressSpin() {
  JudgeBet();
  if (!canSpin_) return;
  StartSpin();
  // "AutoSpin" is a lasting setting, unlike the "Spin" trigger: it stays on until OnPressStop or
  // OpenNoMoneyPanel turns it off.
  SetAuto(true);
}

void SlotGameUI::StartSpin() {
  // The spin and stop buttons trade places here, and OnPressStop trades them back.
  if (UIButtonControl* spin = ButtonSpin.Get()) Show(&spin->gameObject(), false);
  Show(ButtonStop, true);
  SetFlowTrigger("Spin");
}

void SlotGameUI::OnPressStop() {
  // Also reached from the StopAfter timer. It ends an auto run as well as the current spin: the
  // counter returns to 0 and is hidden, and "AutoSpin" goes off together with the "Stop" trigger.
  if (UIButtonControl* spin = ButtonSpin.Get()) Show(&spin->gameObject(), true);
  Show(ButtonStop, false);
  Show(TextAutoNumber, false);
  AutoNumber = 0;
  SetFlowTrigger("Stop");
  SetAuto(false);
}

void SlotGameUI::ShowSpinButton() {
  if (UIButtonControl* spin = ButtonSpin.Get()) Show(&spin->gameObject(), true);
}

bool SlotGameUI::JudgeBet() {
  engine::log::Info("是否是金币：  {}", IsGold() ? "True" : "False");
  const bool allowed = Affordable();
  // With a balance of 3 and a bet of 5 the panel opens, lockedByBalance_ is set and canSpin_ falls
  // to false. After a top-up to 10, OnBalanceChanged finds the lock set and the bet covered, and
  // lifts it.
  if (!allowed) {
    OpenNoMoneyPanel();
    lockedByBalance_ = true;
  }
  // JudgeBet only lowers the flag; a balance or bet change that lets the player pay raises it.
  canSpin_ = canSpin_ && allowed;
  return canSpin_;
}

void SlotGameUI::OnBalanceChanged() {
  // Acts only on a lock that JudgeBet set. This runs on every player info update and bet change,
  // so without that test it could call SettlementFishish while a spin is under way. The lock is
  // cleared first, so one refusal is settled once.
  if (lockedByBalance_ && Affordable()) {
    lockedByBalance_ = false;
    engine::log::Info("[SlotGameUI] the balance covers the bet again: the spin is free");
    SettlementFishish();
  }
}

void SlotGameUI::OpenNoMoneyPanel() {
  // No spin: the spin button is back and an auto-spin run ends.
  if (UIButtonControl* spin = ButtonSpin.Get()) {
    // The button is shown and also enabled, since an earlier press may have left it disabled; the
    // player can then press again after a top-up.
    Show(&spin->gameObject(), true);
    spin->interactable(true);
  }
  Show(ButtonStop, false);
  Show(TextAutoNumber, false);
  AutoNumber = 0;
  SetAuto(false);
  if (!PanelNoMoney) {
    engine::log::Warning("[SlotGameUI] no not-enough-balance panel is set");
    return;
  }
  SharedObjectPool* pool = SharedObjectPool::GetInstance();
  // The panel comes from the shared pool under a fixed name, so an instance used before can come
  // back instead of a new one.
  engine::GameObject* panel = pool ? pool->CreateObject("PanelNoMoney", PoolTemplate(PanelNoMoney)) : nullptr;
  if (!panel) return;
  // The panel closes by deactivating itself, so a reused one may arrive inactive. Activating it
  // also runs its OnEnable, which rewrites the text for the current currency.
  panel->SetActive(true);
  if (LayerManager* layers = LayerManager::Instance())
    layers->AttachToRoot(SlotLayerType::Top300, 1, panel->transform(), false);
  else engine::log::Error("[SlotGameUI] no layer manager for the not-enough-balance panel");
}

// ---- bet ----

void SlotGameUI::OnPressBetPlus() {
  SlotGameManager* session = SlotGameManager::Instance();
  // The bet is fixed while a spin runs, so the press is ignored then.
  if (!session || session->isSpining) return;
  session->AddBetMoneyIndex();
  // The session moves the index and the label reads the resulting bet back, so the limits of the
  // bet list stay the session's concern.
  ShowBetText(session->BetMoneyNow());
  OnBalanceChanged();
}

void SlotGameUI::OnPressBetMinus() {
  SlotGameManager* session = SlotGameManager::Instance();
  if (!session || session->isSpining) return;
  session->MinusBetMoneyIndex();
  ShowBetText(session->BetMoneyNow());
  // A smaller bet may be one the balance covers, which can end a lock without a top-up.
  OnBalanceChanged();
}

engine::Decimal SlotGameUI::ChangeDataToD(double numData) {
  // fmt writes the shortest text that reads back as the same double, turning to exponent form for
  // very small or very large values. Text without an exponent goes straight to the decimal
  // conversion.
  const std::string text = fmt::format("{}", numData);
  const size_t e = text.find_first_of("eE");
  if (e == std::string::npos || !std::isfinite(numData)) return engine::Decimal::FromDouble(numData);
  // The shortest text in exponent form ("1e-05") written out in plain digits ("0.00001").
  std::string mantissa = text.substr(0, e);
  const int exponent = std::atoi(text.c_str() + e + 1);
  const bool negative = !mantissa.empty() && mantissa[0] == '-';
  if (negative) mantissa.erase(0, 1);
  const size_t dot = mantissa.find('.');
  // point is the number of digits before the decimal point once the exponent is applied. "1e-05"
  // gives 1 - 5 = -4; "1.5e+20" gives 1 + 20 = 21.
  int point = static_cast<int>(dot == std::string::npos ? mantissa.size() : dot) + exponent;
  std::string digits = mantissa;
  if (dot != std::string::npos) digits.erase(dot, 1);
  // For a value below one, zeros go in front until one digit stands before the point: at -4 five
  // zeros make "000001", point becomes 1, and the result is "0.00001".
  if (point <= 0) {
    digits.insert(0, static_cast<size_t>(-point) + 1, '0');
    point = 1;
  }
  // For a large value the missing places are filled behind: "15" with point 21 gets 19 zeros, and
  // no fraction is left to write.
  if (point > static_cast<int>(digits.size())) digits.append(static_cast<size_t>(point) - digits.size(), '0');
  std::string plain = digits.substr(0, static_cast<size_t>(point));
  if (static_cast<size_t>(point) < digits.size()) plain += "." + digits.substr(static_cast<size_t>(point));
  engine::Decimal value;
  // If the plain digits cannot be parsed as a decimal, the direct conversion is used, so the
  // caller gets a value in either case.
  if (!engine::Decimal::TryParse((negative ? "-" : "") + plain, value)) return engine::Decimal::FromDouble(numData);
  return value.Normalized();
}

void SlotGameUI::ShowBetText(double bet) {
  if (engine::ui::Text* text = TextBetNum.Get()) text->SetText(ChangeDataToD(bet).ToString());
}

void SlotGameUI::UpdateBetButtons() {
  SlotGameManager* session = SlotGameManager::Instance();
  const double bet = session ? session->BetMoneyNow() : 0;
  ShowBetText(bet);
  // The bet is broadcast too, so displays that depend on it can follow; without a session both the
  // label and the event carry 0.
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdaetJpInfo, TriggerType::Trigger, {},
                            engine::Boxed(bet));
  OnBalanceChanged();
}

// ---- toggles, menu, back ----

void SlotGameUI::TurboCheck(bool turbo) {
  // The HUD and the reels each keep a scale, and the two are set together so that they stay equal.
  timeScale = turbo ? 2.f : 1.f;
  SlotReelControl::timeScale = timeScale;
}

void SlotGameUI::OnClickMenu() {
  Show(btnMenu, false);
  Show(btnClose, true);
}

void SlotGameUI::OnClickClose() {
  Show(btnMenu, true);
  Show(btnClose, false);
}

namespace {

// Off mutes; on gives back the volume the bus had before it was muted (or the default).
void SwitchVolume(bool isOn, float& remembered, float current, std::string_view event) {
  // Taken before anything is sent, while the bus still has its old level. Muting at 0.8 remembers
  // 0.8 and sends "0"; switching on later finds a current level of 0, leaves the memory alone and
  // sends "0.8".
  if (current > 0.f) remembered = current;
  std::string parameter = "0";
  if (isOn) {
    // Nothing audible has been seen yet, for instance when the volume was already 0 at start.
    // Sending 0 here would leave the switch on but silent.
    if (!(remembered > 0.f)) remembered = kDefaultVolume;
    parameter = fmt::format("{}", remembered);
  }
  TriggerManager::Broadcast(event, TriggerType::Trigger, parameter);
  // Sent after the new volume, so that what gets saved is the level just set.
  TriggerManager::Broadcast(framework_events::kSaveVolume, TriggerType::Trigger);
}

// Static, so the level outlives the HUD: music muted in one game comes back at its old volume in
// the next. Music and sound have separate memories.
float& RememberedMusic() {
  static float volume = 0;
  return volume;
}

float& RememberedSound() {
  static float volume = 0;
  return volume;
}

}  // namespace

void SlotGameUI::ClickToggleMusic(bool isOn) {
  AudioManager* audio = AudioManager::Instance();
  // Without an audio manager the current level counts as 0, which leaves the remembered volume
  // untouched.
  SwitchVolume(isOn, RememberedMusic(), audio ? audio->BGM : 0.f, framework_events::kSetBGMVolume);
}

void SlotGameUI::ClickToggleSound(bool isOn) {
  AudioManager* audio = AudioManager::Instance();
  SwitchVolume(isOn, RememberedSound(), audio ? audio->SFX : 0.f, framework_events::kSetSFXVolume);
}

void SlotGameUI::OnPressBack() {
  if (SlotGameManager* session = SlotGameManager::Instance()) session->LeaveGame();
}

void SlotGameUI::OnPressTreasure() { Show(_treasureObj.Get(), true); }

void SlotGameUI::SetBackButtonActive(bool isActive) {
  // isActive alone does not bring the back button up: it also stays hidden while canSpin_ is
  // false.
  Show(_buttonBack, isActive && canSpin_);
  if (SlotGameManager* session = SlotGameManager::Instance()) {
    // Bet and spin need an idle session as well. With isActive true during a spin these three stay
    // disabled, while the info button below follows isActive alone.
    const bool free = isActive && !session->isSpining;
    if (engine::ui::Button* b = ButtonBetPlus.Get()) b->SetInteractable(free);
    if (engine::ui::Button* b = ButtonBetMinus.Get()) b->SetInteractable(free);
    if (UIButtonControl* spin = ButtonSpin.Get()) spin->interactable(free);
  }
  if (SlotUIManager* skin = SlotUIManager::Instance())
    if (engine::GameObject* info = skin->ButtonInfo.Get())
      if (auto* button = info->GetComponent<engine::ui::Button>()) button->SetInteractable(isActive);
}

void SlotGameUI::OpenTopPlayerUI() {
  // Goes over the bus rather than calling SetTopUIState directly, so other listeners to the event
  // see the change too.
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::SetTopUIState, TriggerType::Trigger, "1");
}

void SlotGameUI::CloseTopPlayerUI() {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::SetTopUIState, TriggerType::Trigger, "0");
}

// ---- bus handlers ----

void SlotGameUI::UpdateTotalWin(const std::string& s, const engine::Boxed& o) {
  engine::Decimal amount;
  // The text passes through FormatNum before parsing. If it still is not a number, the total is
  // left as it was.
  if (!engine::Decimal::TryParse(Numdipose::FormatNum(s), amount)) {
    engine::log::Warning("[SlotGameUI] \"{}\" is not an amount to show", s);
    return;
  }
  engine::log::Info(" updateTotalWin :  {}", amount.ToString());
  TextScrollNumber* figure = TextTotalWin.Get();
  // A negative amount is a command, not a win: it clears the sum and hides the label, and its size
  // does not matter.
  if (amount < engine::Decimal()) {
    totalWinValue_ = engine::Decimal();
    if (figure) {
      // A scroll still running would go on writing its numbers over the 0 set next.
      figure->StopAllCoroutines();
      figure->SetText(0);
      Show(&figure->gameObject(), false);
    }
    return;
  }
  const std::string* extra = o.As<std::string>();
  // The "fg" tag replaces the sum with the session's free-game total instead of adding to it. Wins
  // of 5 and 2.5 add up to 7.5; an "fg" event with TotalWinForFG at 12 then makes it 12, whatever
  // amount the event carried.
  if (extra && *extra == "fg") {
    SlotGameManager* session = SlotGameManager::Instance();
    totalWinValue_ = session ? session->TotalWinForFG : engine::Decimal();
  } else {
    totalWinValue_ += amount;
  }
  if (!figure) return;
  Show(&figure->gameObject(), totalWinValue_ != engine::Decimal());
  figure->ScrollNumber(totalWinValue_, engine::Decimal(1), true, true, true);
}

void SlotGameUI::AleardyCanSpin() {
  if (UIButtonControl* spin = ButtonSpin.Get()) spin->interactable(true);
  const CurrentSlotGameType mode = GameModeStack::GetGameState();
  // The spin button comes back in every mode, but the bet buttons only in these two, so the bet
  // cannot be changed in the other modes.
  if (mode == CurrentSlotGameType::None || mode == CurrentSlotGameType::InMG) {
    if (engine::ui::Button* b = ButtonBetPlus.Get()) b->SetInteractable(true);
    if (engine::ui::Button* b = ButtonBetMinus.Get()) b->SetInteractable(true);
  }
}

void SlotGameUI::SetAutoNumber() {
  // Counts the spins of an auto run upwards from 1; OnPressStop and OpenNoMoneyPanel put it back
  // to 0.
  ++AutoNumber;
  if (engine::ui::Text* text = TextAutoNumber.Get()) {
    Show(&text->gameObject(), true);
    text->SetText(std::to_string(AutoNumber));
  }
  if (TextScrollNumber* figure = TextTotalWin.Get())
    if (engine::ui::Text* text = figure->textNumber.Get()) text->SetText("0.00");
}

void SlotGameUI::CollectCoin() {
  engine::log::Warning(">>> 遊戲中 Big Win後金幣飛行目前有問題");
  canSpin_ = true;
  if (TextScrollNumber* figure = TextTotalWin.Get())
    figure->ScrollNumber(engine::Decimal(), engine::Decimal(1), true, true, true);
}

void SlotGameUI::MoveWinMoney(engine::GameObject* parent) {
  engine::GameObject* money = _winMoneyUI.Get();
  // If either the display or the new parent is not set, the display stays where it is.
  if (money && parent) money->transform().SetParent(&parent->transform(), true);
}

void SlotGameUI::SetTopUIState(const std::string& s) {
  // Texts other than "1" and "0" are ignored and leave the strip as it is.
  if (s == "1") Show(_topUIRoot.Get(), true);
  else if (s == "0") Show(_topUIRoot.Get(), false);
}

// ---- the not-enough-balance panel ----

void PanelNoMoneyCtrl::ReadFields(engine::Fields& fields) {
  fields.Read("info", info);
  fields.Read("btnShop", btnShop);
  fields.Read("btnLobby", btnLobby);
  fields.Read("btnClose", btnClose);
}

std::string PanelNoMoneyCtrl::InfoText() {
  return std::string("Your ") + (IsGold() ? "Gold" : "SLIVER") + " balance is not enough for the game";
}

void PanelNoMoneyCtrl::Awake() {
  // Done once per instance in Awake. The pool reuses the panel, so adding the listeners at each
  // showing would make one click act several times.
  auto wire = [this](const engine::Handle<engine::ui::Button>& button, void (PanelNoMoneyCtrl::*fn)()) {
    if (engine::ui::Button* b = button.Get())
      b->onClick.AddListener(engine::Callback<>::Bound(this, [this, fn] { (this->*fn)(); }));
  };
  wire(btnShop, &PanelNoMoneyCtrl::OnShop);
  wire(btnLobby, &PanelNoMoneyCtrl::OnLobby);
  wire(btnClose, &PanelNoMoneyCtrl::OnClose);
}

void PanelNoMoneyCtrl::OnEnable() {
  // Written at every showing: the currency may have changed since the panel was pooled.
  if (engine::ui::Text* text = info.Get()) text->SetText(InfoText());
}

void PanelNoMoneyCtrl::OnShop() {
  auto data = std::make_shared<LobbyShopUIData>();
  // Chosen so that the shop opens on its coin page, where the missing balance can be bought.
  data->Page = ShopOpenPage::Coin;
  StackableUISystem::OpenStackableUI<StackableUIBase>(std::string(SceneName::LobbyShop), data, {}, true, true);
  // Deactivated, not destroyed, as in the other two handlers, so the instance can be shown again.
  gameObject().SetActive(false);
}

void PanelNoMoneyCtrl::OnLobby() {
  // The panel is put away before the session is told to leave, so nothing touches it once leaving
  // has begun.
  gameObject().SetActive(false);
  if (SlotGameManager* session = SlotGameManager::Instance()) session->LeaveGame();
}

// Closing does not lift the lock: while the bet is still not covered, the next spin press goes
// through JudgeBet and opens the panel again.
void PanelNoMoneyCtrl::OnClose() { gameObject().SetActive(false); }

/*
 * Runs the panel where the player picks gold or silver and confirms before a game starts.
 * OpenPanel stores the caller's action and takes the starting currency from where the selection
 * frame rests. The coin buttons go through Choose, which keeps the account store, the frame and
 * _currentCurrency in step. OnPressCheck tests the balance of that currency, then either runs the
 * stored action or leaves the panel open under a no-money notice, which leads to the shop or back
 * to the choice.
 */
#include "lobby/hub/ui_coin_select.h"

#include <memory>
#include <utility>

#include "engine/log.h"
#include "engine/packages/content_packages.h"
#include "framework/account/coin_definition.h"
#include "framework/account/player_account_data.h"
#include "framework/flow/scene_loading.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/hub/ui_lobby.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

// The frame counts as resting on a coin closer than this, in world units.
constexpr float kOnCoinDistance = 1.f;

// Built on first use and kept for the life of the process, so the returned reference stays valid.
const std::string& GoldCode() {
  static const std::string code(CoinDefinition::Gold);
  return code;
}
const std::string& SilverCode() {
  static const std::string code(CoinDefinition::Silver);
  return code;
}

}  // namespace

void UICoinSelect::Awake() {
  Instance = engine::Handle<UICoinSelect>(this);
  if (engine::GameObject* panel = _panel.Get()) panel->SetActive(false);
}

void UICoinSelect::Start() {
  if (engine::ui::Button* b = _goldCoin.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UICoinSelect::OnPressGold));
  if (engine::ui::Button* b = _silverCoin.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UICoinSelect::OnPressSilver));
  if (engine::ui::Button* b = _btnConfirm.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UICoinSelect::OnPressCheck));
  if (engine::ui::Button* b = btnShop.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UICoinSelect::OnClickShop));
  if (engine::ui::Button* b = btnChoose.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UICoinSelect::OnClickChoose));
}

// Each removal binds the same object and method as Start did; a listener added there needs its
// counterpart here, or the button could call into a destroyed chooser.
void UICoinSelect::OnDestroy() {
  if (engine::ui::Button* b = _goldCoin.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UICoinSelect::OnPressGold));
  if (engine::ui::Button* b = _silverCoin.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UICoinSelect::OnPressSilver));
  if (engine::ui::Button* b = _btnConfirm.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UICoinSelect::OnPressCheck));
  if (engine::ui::Button* b = btnShop.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UICoinSelect::OnClickShop));
  if (engine::ui::Button* b = btnChoose.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UICoinSelect::OnClickChoose));
  // Cleared only while it still points here, so a newer chooser that took over Instance in its
  // Awake keeps it.
  if (Instance.Get() == this) Instance = {};
}

bool UICoinSelect::IsOpen() const {
  engine::GameObject* panel = _panel.Get();
  return panel != nullptr && panel->ActiveSelf();
}

void UICoinSelect::OpenPanel(const CheckCallback& actOnCheck) {
  if (engine::GameObject* panel = _panel.Get()) panel->SetActive(true);
  _actOnCheck = actOnCheck;
  if (engine::GameObject* noMoney = panelNoMoney.Get()) noMoney->SetActive(false);
  // The frame's position decides the currency, replacing whatever _currentCurrency held before.
  // Gold is the fallback, also when the frame or the silver coin is missing.
  bool onSilver = false;
  engine::GameObject* frame = _frame.Get();
  engine::GameObject* silver = _btnSilver.Get();
  if (frame != nullptr && silver != nullptr) {
    const engine::Vec3 a = frame->transform().Position();
    const engine::Vec3 b = silver->transform().Position();
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    // Compares squares to avoid a root: an offset of (0.6, 0.6, 0) gives 0.72 and counts as
    // silver, while (1, 0, 0) gives exactly 1 and counts as gold.
    onSilver = dx * dx + dy * dy + dz * dz < kOnCoinDistance * kOnCoinDistance;
  }
  // The store and the chooser hold the same currency: the one shown, the one checked and the
  // one the game is asked for.
  _currentCurrency = onSilver ? SilverCode() : GoldCode();
  PlayerAccountData::SetCurrency(_currentCurrency);
  engine::log::Info("是否是金币：  {0}", _currentCurrency == GoldCode());
}

void UICoinSelect::Choose(const std::string& currency, engine::GameObject* coin) {
  PlayerAccountData::SetCurrency(currency);
  // The frame must land on the coin's own position, because the next OpenPanel reads the choice
  // back from it.
  if (engine::GameObject* frame = _frame.Get(); frame != nullptr && coin != nullptr)
    frame->transform().SetPosition(coin->transform().Position());
  _currentCurrency = currency;
}

void UICoinSelect::OnPressGold() { Choose(GoldCode(), _btnGold.Get()); }

void UICoinSelect::OnPressSilver() { Choose(SilverCode(), _btnSilver.Get()); }

std::string UICoinSelect::NotEnoughText(const std::string& type) {
  return "Your " + std::string(type == GoldCode() ? "Gold" : "SLIVER") + " balance is not enough for the game";
}

// Any balance above zero passes, so 0.01 is enough and no minimum stake is checked here. A code
// other than silver is measured against the gold balance. On failure it fills and shows the notice
// itself, so callers only need to stop.
bool UICoinSelect::CheckMoney(const std::string& type) {
  const double balance = type == SilverCode() ? PlayerAccountData::SilverCoin() : PlayerAccountData::GoldCoin();
  if (balance > 0) return true;
  if (engine::ui::Text* text = info.Get()) text->SetText(NotEnoughText(type));
  if (engine::GameObject* noMoney = panelNoMoney.Get()) noMoney->SetActive(true);
  return false;
}

void UICoinSelect::OnPressCheck() {
  // Returning here keeps the panel open and the action stored, so the player can switch coins and
  // confirm again.
  if (!CheckMoney(_currentCurrency)) return;
  PlayerAccountData::SetCurrency(_currentCurrency);
  if (engine::GameObject* panel = _panel.Get()) panel->SetActive(false);
  // The action is moved out and the member cleared before the call. It therefore runs at most once
  // per OpenPanel, and an action that reopens the chooser can store a new callback without losing
  // it afterwards.
  CheckCallback act = std::move(_actOnCheck);
  _actOnCheck = {};
  if (act) act();
}

void UICoinSelect::OnClickShop() {
  const std::string scene(SceneName::LobbyShop);
  // A preloaded shop opens even without a catalog entry; the warning comes only when both are
  // missing.
  if (StackableUISystem::Preloaded(scene) == nullptr &&
      !engine::packages::ContentPackages::Default().GetCatalog().Has(scene))
    engine::log::Warning("[UICoinSelect] the shop scene \"{}\" is not in this client; the shop cannot open", scene);
  else {
    auto data = std::make_shared<LobbyShopUIData>();
    data->Page = ShopOpenPage::Coin;
    StackableUISystem::OpenStackableUI<StackableUIBase>(scene, data, {}, /*isPreload=*/true, /*isTopLayer=*/false);
  }
  // The notice closes whether or not the shop opened. The chooser beneath keeps its pending
  // action, so the player can confirm again afterwards.
  if (engine::GameObject* noMoney = panelNoMoney.Get()) noMoney->SetActive(false);
}

void UICoinSelect::OnClickChoose() {
  if (engine::GameObject* noMoney = panelNoMoney.Get()) noMoney->SetActive(false);
}

void UICoinSelect::ReadFields(engine::Fields& fields) {
  fields.Read("_currentCurrency", _currentCurrency);
  fields.Read("_panel", _panel);
  fields.Read("_goldCoin", _goldCoin);
  fields.Read("_silverCoin", _silverCoin);
  fields.Read("_btnConfirm", _btnConfirm);
  fields.Read("_frame", _frame);
  fields.Read("_btnGold", _btnGold);
  fields.Read("_btnSilver", _btnSilver);
  fields.Read("panelNoMoney", panelNoMoney);
  fields.Read("btnShop", btnShop);
  fields.Read("btnChoose", btnChoose);
  fields.Read("info", info);
}

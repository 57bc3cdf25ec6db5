#pragma once
// The lobby's currency chooser: the player picks gold or silver for the game about to start and
// confirms. The chooser checks the chosen currency's balance; with none left it shows the
// not-enough panel, from which the shop opens or the player chooses again. The currency it
// checks is the one the account store holds and the game is asked for, so a balance check can
// never pass on one currency while the game starts on the other.
#include <string>

#include "engine/delegate.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/account/coin_definition.h"

/// The currency chooser of the lobby scene.
class UICoinSelect : public engine::Component {
 public:
  /// What runs after a confirmed choice.
  using CheckCallback = engine::Callback<>;

  /// The chooser, set when it is created.
  static inline engine::Handle<UICoinSelect> Instance;

  /// The panel of the chooser.
  engine::Handle<engine::GameObject> _panel;
  /// Choose gold, choose silver, confirm.
  engine::Handle<engine::ui::Button> _goldCoin, _silverCoin, _btnConfirm;
  /// The selection frame, moved onto the chosen coin.
  engine::Handle<engine::GameObject> _frame;
  /// Where the two coins are.
  engine::Handle<engine::GameObject> _btnGold, _btnSilver;
  /// The not-enough-balance panel.
  engine::Handle<engine::GameObject> panelNoMoney;
  /// On that panel: go to the shop, choose again.
  engine::Handle<engine::ui::Button> btnShop, btnChoose;
  /// The not-enough message.
  engine::Handle<engine::ui::Text> info;

  /// Shows the chooser for a game; `actOnCheck` runs once the choice is confirmed. The currency
  /// is the one whose coin the frame rests on.
  void OpenPanel(const CheckCallback& actOnCheck);
  /// True when the balance of `type` is above 0; otherwise the not-enough panel shows.
  bool CheckMoney(const std::string& type);
  /// Chooses gold.
  void OnPressGold();
  /// Chooses silver.
  void OnPressSilver();
  /// Confirms: with balance, the chooser closes and the confirmed action runs.
  void OnPressCheck();
  /// Opens the shop on the chosen currency's page; the chooser stays open.
  void OnClickShop();
  /// Back to choosing: the not-enough panel closes.
  void OnClickChoose();

  /// The chooser's selection ("gcn" or "scn").
  const std::string& CurrentCurrency() const { return _currentCurrency; }
  /// True while the chooser's panel shows.
  bool IsOpen() const;
  /// The not-enough message for a currency code.
  static std::string NotEnoughText(const std::string& type);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Choose(const std::string& currency, engine::GameObject* coin);

  std::string _currentCurrency = std::string(CoinDefinition::Silver);
  CheckCallback _actOnCheck;
};

#pragma once
// The player's control strip of a slot machine scene: the spin button (a press spins once and
// stops after SpinTime, a long press spins on by itself until stop), the stop button, turbo, bet
// plus and minus with the bet text, the rolling total-win figure, the auto-spin counter, the menu,
// the sound switches, the back button and the player strip. It spins nothing itself: it drives the
// scene's flow ("Spin", "Stop", "AutoSpin") and reads the session controller of its scene. When
// the balance does not cover the bet it opens the not-enough-balance panel (PanelNoMoneyCtrl).
//
// The template works in any machine scene: the flow is the session controller's unless set.
// A refusal for the balance holds the spin only until the player can pay again (a balance
// update or a bet change frees it).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/ui/input_relays.h"
#include "framework/ui/number_widgets.h"
#include "slot/engine/slot_utility.h"

/// The in-game slot interface ("SlotGameUI" in scene data); one per slot scene.
class SlotGameUI : public engine::Component, public SlotHud {
 public:
  /// The live interface, or null.
  static SlotGameUI* instance();

  // ---- scene data ----
  /// The scene's flow; unset: the session controller's.
  engine::Handle<engine::Animator> slotGameFlow;
  /// Click: one spin; hold: auto-spin.
  engine::Handle<UIButtonControl> ButtonSpin;
  engine::Handle<engine::ui::Button> ButtonStop, ButtonBetPlus, ButtonBetMinus, _buttonBack, btnMenu, btnClose,
      ButtonChat, ButtonMain, ButtonShop, ButtonTreasure;
  engine::Handle<engine::ui::Toggle> ToggleTurbo, ToggleMusic, ToggleSound;
  engine::Handle<engine::ui::Text> TextAutoNumber, TextBetNum;
  /// The pay table: the machine's picture and its text.
  engine::Handle<engine::ui::Image> payTableImage;
  engine::Handle<engine::ui::Text> payTableText;
  /// The rolling total-win figure.
  engine::Handle<TextScrollNumber> TextTotalWin;
  /// The player strip's template and its parent.
  engine::TemplateRef _topUI;
  engine::Handle<engine::GameObject> _topUIRoot;
  /// The win-money group and its two possible parents.
  engine::Handle<engine::GameObject> _winMoneyUI, _upperLayerRoot, _normalLayerRoot;
  engine::Handle<engine::GameObject> _treasureObj;
  /// The not-enough-balance panel's template (pooled under "PanelNoMoney").
  engine::TemplateRef PanelNoMoney;
  /// Where a free game's collected coins start.
  engine::Handle<engine::GameObject> FGCollectCoinStartPos;
  /// Seconds after a plain spin press at which the interface presses stop itself.
  float SpinTime = 1;

  // ---- state ----
  /// Spins made in the current auto-spin run.
  int32_t AutoNumber = 0;

  // ---- widget handlers ----
  /// One spin; stop follows after SpinTime.
  void OnPressSpin();
  /// Auto-spin until stop.
  void OnLongPressSpin();
  /// Stops the spin and the auto-spin run.
  void OnPressStop();
  void OnPressBetPlus();
  void OnPressBetMinus();
  /// Turbo on: waits after the reels are halved.
  void TurboCheck(bool turbo);
  void OnClickMenu();
  void OnClickClose();
  /// Music / effects on restore the volume they had (or the default); off mutes; both save.
  void ClickToggleMusic(bool isOn);
  void ClickToggleSound(bool isOn);
  /// The back button: back to the lobby.
  void OnPressBack();
  void OnPressTreasure();

  // ---- SlotHud ----
  bool CanSpin() const override { return canSpin_; }
  bool JudgeBet() override;
  void UpdateBetButtons() override;
  void SetBackButtonActive(bool isActive) override;
  void OpenNoMoneyPanel() override;
  void ShowSpinButton() override;

  /// Sets the spin flag (the flow's settlement and the feature layouts raise it).
  void SetCanSpin(bool value) override { canSpin_ = value; }
  /// The flow's settlement: the spin is free.
  void SettlementFishish() override { canSpin_ = true; }
  /// Broadcasts "SetTopUIState" "1" / "0".
  static void OpenTopPlayerUI();
  static void CloseTopPlayerUI();
  /// The position a free game's coins fly from.
  engine::GameObject* GetCoinUIPos() const { return FGCollectCoinStartPos.Get(); }
  /// The decimal of a double as shown (exponent texts read back exactly: 1e-05 is 0.00001).
  static engine::Decimal ChangeDataToD(double numData);
  /// The target of the total-win figure.
  const engine::Decimal& TotalWinValue() const { return totalWinValue_; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  /// The pay table's picture and text from the machine's layout.
  void ShowPayTable();
  void UpdateTotalWin(const std::string& s, const engine::Boxed& o);
  void AleardyCanSpin();
  void SetAutoNumber();
  void CollectCoin();
  void MoveWinMoney(engine::GameObject* parent);
  void SetTopUIState(const std::string& s);
  void OnBalanceChanged();
  bool Affordable() const;
  void StartSpin();
  void ShowBetText(double bet);
  void SetAuto(bool on);
  engine::Animator* Flow() const;
  void SetFlowTrigger(const char* name);
  static void Show(engine::GameObject* object, bool shown);
  template <class T>
  static void Show(const engine::Handle<T>& widget, bool shown) {
    if (T* w = widget.Get()) Show(&w->gameObject(), shown);
  }
  engine::Routine StopAfter(float seconds);

  bool canSpin_ = true;
  bool lockedByBalance_ = false;  // the spin flag was lowered by a refusal for the balance
  engine::Decimal totalWinValue_;
  std::vector<engine::ScopedConnection> bindings_;
  engine::Handle<engine::GameObject> topUI_;
};

/// The not-enough-balance panel ("PanelNoMoneyCtrl", the root of the "PanelNoMoney" template).
class PanelNoMoneyCtrl : public engine::Component {
 public:
  engine::Handle<engine::ui::Text> info;
  engine::Handle<engine::ui::Button> btnShop, btnLobby, btnClose;

  /// The message for the current currency ("Your Gold balance ..." / "Your SLIVER balance ...").
  static std::string InfoText();
  /// Opens the shop on the current currency's page and hides the panel.
  void OnShop();
  /// Leaves the machine for the lobby.
  void OnLobby();
  /// Hides the panel (it stays pooled for the next refusal).
  void OnClose();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
};

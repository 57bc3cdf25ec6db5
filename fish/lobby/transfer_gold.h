#pragma once
// TransferGold: the room lobby's wallet transfer panel. It asks the fish server for the outside
// wallet's balance ("9GetWallet"), lets the player enter an amount of at least the chosen hall's
// minimum (twenty minimum bets), sends the transfer ("8Transfer") and shows a progress page until
// the transfer's answer shows success or failure. An amount below the minimum is refused with a
// message; without an open fish connection the panel says so instead of showing progress.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

/// The wallet transfer panel (on an always-active holder; `Panel` is what shows).
class TransferGold : public engine::Component {
 public:
  /// The page kind (ZolvGame::TransferGoldType).
  int32_t type = 1;
  float transvalue = 0;
  float walletvalue = 0;
  float mingold = 0;
  float lastgold = 0;
  float Progress_duration = 10;
  bool StartProgress = false;

  engine::Handle<engine::GameObject> Panel;
  engine::Handle<engine::GameObject> OnTransfer, Needtransfer, BackToLobby, Transfering, Loading, Text_Successful;
  engine::Handle<engine::ui::Text> Account_GoldNum, Back_Game_GoldNum, NeedtransferTitle1, NeedtransferTitle2;
  /// The line that says why an amount was refused or nothing was sent.
  engine::Handle<engine::ui::Text> Hint;
  engine::Handle<engine::ui::InputField> Game_GoldNum, Ontrans_GoldNum;
  engine::Handle<engine::ui::Slider> LoadingProgerss;

  /// Shows the panel with the page `kind` (nothing when it is shown already).
  void open(int32_t kind, float gold);
  /// The scene's wallet button: the amount page, and the wallet balance asked for.
  void OpenTransfer();
  void OnTransferGoldconfirm();
  void OnTransferGoldExit();
  void OnReset();
  void OnSendGetWalletData();
  void OnSlider();
  void OnTransferGoldSuccess();

  /// "GetWalletResult": object = a wallet balance record.
  void GetWalletResult(const std::string& s, const engine::Boxed& o);
  /// "9GetWallet" answer: the wallet balance.
  void _9GetWallet(const std::string& s, const engine::Boxed& o);
  /// "8Transfer" answer: the success or error page.
  void _8Transfer(const std::string& s, const engine::Boxed& o);

  /// The panel is shown.
  bool Shown() const;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SwitchType();
  void SetTitles(const char* first, const char* second);
  void SetHint(const std::string& text);
  void ShowWallet(double credit);
  engine::Routine Success();
  static void Show(const engine::Handle<engine::GameObject>& o, bool on);

  std::vector<engine::ScopedConnection> events_;
};

#pragma once
// The lobby's profile panel (scene "Lobby_Main_V3"): the player's name, ID, balances, gold and
// silver VIP levels with their progress bars, avatar and self-introduction, read from the
// account store; an edit page for nickname and avatar and an in-place editor for the
// introduction, whose edits go to the lobby server as an account update (1, 4) and a player
// update (6, 3).
//
// Edits are shown at once (the kept server record is changed). Each player update remembers what
// the record held before; when the server refuses it (a non-zero resCode) the fields it changed
// are put back, the panel and the player strips redraw and a toast says the profile was not
// saved. An empty name field never clears the nickname: the record and both requests keep the
// current one (the store's stand-by name, as the player strip shows it, while the record has
// none).
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/ui/stackable_ui.h"

namespace lbyproto {
class PlayerMeRes;
class PlayerUpdRes;
}  // namespace lbyproto

/// Open data of the profile panel.
class UILobbyMainData : public StackableInfoBase {
 public:
  /// The edit page is shown.
  bool IsEditingProfile = false;
  /// Whether the player may unlock the nickname field.
  bool CanEditName = true;
};

/// The profile panel.
class UILobbyMain : public StackableUIBase {
 public:
  /// The typed-bus key of the redraw request (no arguments).
  static constexpr std::string_view UpdateMainUI = TriggerIDCollection::UILobbyMain::UpdateMainUI;
  /// Asks every live profile panel to redraw the player's data from the account store.
  static void UpdateLobbyMainUI();

  engine::Handle<engine::ui::Button> _buttonEdit, _buttonEditProfileName, _buttonShopCoin, _buttonShopEmerald,
      _buttonVip, _buttonEditDesc, _buttonEditOverDesc, _buttonStopEditDesc;
  /// The edit page.
  engine::Handle<engine::GameObject> _objEdit;
  /// The confirmation note shown before saving.
  engine::Handle<engine::GameObject> _objEditTips;
  /// The avatar choices.
  engine::Handle<engine::ui::ToggleGroup> _toggleGroup;
  /// The avatar toggles, in avatar-index order; each shows its avatar picture on its own object.
  std::vector<engine::Handle<engine::ui::Toggle>> _iconToggles;
  /// The player's avatar.
  engine::Handle<engine::ui::Image> _icon;
  /// The nickname field.
  engine::Handle<engine::ui::InputField> _nameEditorInput;
  engine::Handle<engine::ui::Text> _mainPanelNameText, _mainPanelIDText, _mainPanelGoldText, _mainPanelSilverText;
  engine::Handle<engine::ui::Text> _mainPanelVIP_GCurrent_Text, _mainPanelVIP_GNext_Text, _mainPanelVIP_SCurrent_Text,
      _mainPanelVIP_SNext_Text;
  engine::Handle<engine::ui::Slider> _mainPanelGoldTSlider, _mainPanelSilverSlider;
  /// Shown while, and while not, the introduction is being edited.
  engine::Handle<engine::GameObject> _onEditeObj, _onNotEditeObj;
  /// The introduction.
  engine::Handle<engine::ui::InputField> _inputDesc;
  /// The introduction's character counter.
  engine::Handle<engine::ui::Text> _wordsCount;
  /// The counter's maximum.
  int32_t _wordsCountMax = 60;

  /// The last saved introduction.
  std::string _currentDesc;
  /// The chosen avatar's index.
  int32_t _iconIndex = 0;
  /// The nickname field may be unlocked.
  bool CanEditName = true;

  /// Whether the edit page is shown.
  bool EditingProfile() const { return _editingProfile; }
  /// Shows or hides the edit page.
  void SetEditingProfile(bool editing);

  std::string UIName() const override;
  /// The back key: hides the edit page while it shows, else closes the panel.
  void OnMobileReturnButtonPressProcess() override;
  /// Takes the edit-page and name flags of the open data.
  void UpdateUI() override;

  /// Redraws the player's data from the account store (nothing before the first server record).
  void UpdatePlayerDataUI();
  /// Opens the edit page.
  void OnClickEditProfile();
  /// Unlocks the nickname field when the name may be edited.
  void OnClickEditProfileName();
  /// Shows the confirmation note.
  void OnClickSave();
  /// Hides the confirmation note and saves the nickname and avatar.
  void OnChlickCloseEditTips();
  /// Saves the nickname and avatar: the record, the account update, the player update.
  void OnClickConfirmEdit();
  /// Chooses an avatar by index.
  void OnIconSelected(int32_t iconIndex);
  /// Shows the introduction's length against its maximum ("12/60").
  void UpdateWordsCount();
  /// Starts editing the introduction.
  void OnStartEditDesc();
  /// Cancels editing the introduction: the saved one shows again.
  void OnStopEditDesc();
  /// Finishes editing the introduction and saves it.
  void OnCheckEditedDesc();
  /// Opens the shop on a page (a ShopOpenPage value).
  void OnPressButtonShop(int32_t page);
  /// Opens the VIP panel.
  void OnPressButtonVip();

  /// Player updates sent and not answered yet.
  size_t PendingUpdates() const { return _pending.size(); }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // The three edited fields of the record.
  struct Edited {
    std::string NickName, Avatar, Introduce;
  };
  // One player update in flight: the record's fields before and as sent.
  struct PendingUpdate {
    Edited before, sent;
  };
  static Edited Read(const lbyproto::PlayerMeRes& record);

  void WireButtons(bool add);
  void OnPressShopCoin();
  void OnPressShopEmerald();
  void WireIconToggles();
  void ShowAvatarChoice(const std::string& avatar);
  void SwapDescObjects(bool editing);
  void SendUpdateInfo(const Edited& before);
  void OnPlayerUpdated(const lbyproto::PlayerUpdRes& reply);

  bool _editingProfile = false;
  bool _started = false;
  engine::ScopedConnection _redraw;
  std::deque<PendingUpdate> _pending;
};

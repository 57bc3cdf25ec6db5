#pragma once
// Services that interrupt or inform the player:
//   - MessageBoxSystem: modal boxes with one or two coloured buttons and a callback per button,
//     box objects reused from a pool;
//   - PopUpPanel: one fixed panel with an information text and one button, given as text keys
//     (the connection layer shows it when a connection is lost);
//   - MessageMgr: relays the bus event "ShowMsg" to boxes built into scenes, each box ID once
//     until it is taken down;
//   - KvetCore::HintSystem: a short text toast that floats away or stays;
//   - UIMaskController: the click-blocking input mask, switched over the bus ("OpenMask").
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_enums.h"
#include "framework/utility/scene_singleton.h"

/// Colours of message-box buttons (values are stable).
enum class MessageBoxButtonColor : int32_t { Red = 0, Green = 1, Blue = 2, Purple = 3 };

/// One row of the colour table: a colour and its button picture.
struct MessageBoxButtonData {
  MessageBoxButtonColor Color = MessageBoxButtonColor::Red;
  std::shared_ptr<const engine::ui::Sprite> ButtonSprite;
  void ReadFields(engine::Fields& fields);
};

/// The colour-to-sprite table of the message boxes (a settings asset).
struct CasinoMessageBoxConfig {
  std::vector<MessageBoxButtonData> Datas;
  std::map<int32_t, std::shared_ptr<const engine::ui::Sprite>> _buttonMapping;

  /// Rebuilds the map from Datas.
  void CreateMappingData();
  /// The sprite of a colour, or none.
  std::shared_ptr<const engine::ui::Sprite> GetButtonSprite(MessageBoxButtonColor color) const;
  void ReadFields(engine::Fields& fields);
};

/// One message box: title, content and up to three buttons with their callbacks.
class CasinoMessageBox : public engine::Component {
 public:
  /// The box's visible root (the box's own object when not set).
  engine::Handle<engine::GameObject> _obj;
  engine::Handle<engine::ui::Text> _title, _content, _buttonTextLeft, _buttonTextRight, _buttonTextMiddle;
  engine::Handle<engine::ui::Button> _buttonLeft, _buttonRight, _buttonMiddle;
  std::function<void()> _onPressLeft, _onPressRight, _onPressMiddle;

  /// Shows the box with one centred button.
  void Open(const std::string& content, const std::string& middleButtonText,
            std::shared_ptr<const engine::ui::Sprite> middleButtonSprite, const std::string& title,
            std::function<void()> onPressButton);
  /// Shows the box with a left and a right button.
  void Open(const std::string& content, const std::string& leftButtonText, const std::string& rightButtonText,
            std::shared_ptr<const engine::ui::Sprite> leftSprite, std::shared_ptr<const engine::ui::Sprite> rightSprite,
            const std::string& title, std::function<void()> onPressLeft, std::function<void()> onPressRight);
  /// Clears the callbacks, hides the box and returns it to the pool.
  void Close();
  /// Runs the button's callback (when set), then closes.
  void OnPressLeft();
  void OnPressRight();
  void OnPressMiddle();
  /// True while the box is shown.
  bool IsShown() const;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Press(std::function<void()>& callback);
};

/// Opens message boxes, reusing closed ones (the first service is the live one and survives
/// scene loads).
class MessageBoxSystem : public engine::Component {
 public:
  /// The live service, or nullptr.
  static MessageBoxSystem* Instance();

  std::deque<engine::Handle<CasinoMessageBox>> _pool;
  /// Parent of new boxes.
  engine::Handle<engine::GameObject> _root;
  /// What a new box is made from.
  engine::TemplateRef _boxPrefab;
  CasinoMessageBoxConfig _config;

  /// A box with one centred button; returns it (nullptr when no box can be made).
  CasinoMessageBox* OpenMessageBox(const std::string& content, const std::string& middleButtonText,
                                   MessageBoxButtonColor buttonColor, std::function<void()> onPressButton,
                                   const std::string& title = {});
  /// A box with two buttons; returns it (nullptr when no box can be made).
  CasinoMessageBox* OpenMessageBox(const std::string& content, const std::string& leftButtonText,
                                   const std::string& rightButtonText, MessageBoxButtonColor buttonColorL,
                                   MessageBoxButtonColor buttonColorR, std::function<void()> onPressLeft,
                                   std::function<void()> onPressRight, const std::string& title = {});
  /// The box closed first, else a new one.
  CasinoMessageBox* GetBox();
  /// Puts a closed box back.
  void ReturnToPool(CasinoMessageBox* box);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
};

/// The one-button pop-up by text keys.
class PopUpPanel : public engine::Component {
 public:
  /// The panel in the scene, or nullptr.
  static PopUpPanel* Instance();

  engine::Handle<engine::GameObject> _panel;
  engine::Handle<engine::ui::Text> _infoText;
  engine::Handle<engine::ui::Text> _buttonText;
  engine::Handle<engine::ui::Button> _button;

  /// Shows the texts of two keys; the button hides the panel, shows or hides itself as
  /// isButtonOn says and runs actOnPress. Earlier button reactions are removed.
  static void OpenPanel(const std::string& infoTextID, const std::string& buttonTextID, bool isButtonOn,
                        std::function<void()> actOnPress);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
};

/// Relays "ShowMsg" to the scene boxes that listen to their own box ID.
class MessageMgr : public SceneSingleton<MessageMgr> {
 public:
  /// The box IDs currently shown.
  std::vector<std::string> MsgBoxLog;

  /// Trigger reaction: shows a box ID once until it is taken down.
  void CreateMsgBox(const std::string& s, const engine::Boxed& o);
  /// UnTrigger reaction: takes a shown box ID down.
  void DestoryMsgBox(const std::string& s, const engine::Boxed& o);
  void AddID(const std::string& s);
  void RemoveID(const std::string& s);

 protected:
  void Awake() override;

 private:
  engine::ScopedConnection showMsg_;  // "ShowMsg", bound at creation
};

/// Switches the click-blocking input mask over the bus (static only).
class UIMaskController {
 public:
  UIMaskController() = delete;
  /// Broadcasts "OpenMask" as a Trigger.
  static void OpenMask();
  /// Broadcasts "OpenMask" as an UnTrigger.
  static void CloseMask();
};

namespace KvetCore {

/// How a toast shows.
enum class HintType : int32_t { Float = 0, Static = 1 };

/// The toast view: a text and an animator with the triggers "HintFloat" and "HintStatic".
class HintController : public engine::Component {
 public:
  engine::Handle<engine::ui::Text> Detail;
  engine::Handle<engine::Animator> Anim;

  /// Writes the text and starts the type's animation.
  void SetText(HintType type, const std::string& detail);
  void ReadFields(engine::Fields& fields) override;
};

/// Text toasts (static only).
class HintSystem {
 public:
  HintSystem() = delete;
  /// Shows a toast, made from "Prototype/CanvasTextHint" the first time.
  static void Hint(HintType type, const std::string& detail);
  /// A floating toast and the log line "【Debug】 - " + detail.
  static void Debug(const std::string& detail);
  /// As Debug, with the calling class and method in the log line; `caller` is the caller's
  /// pretty function name (KVET_DEBUG_TRACK passes it).
  static void DebugTrack(const std::string& detail, const char* caller = "");
};

/// HintSystem::DebugTrack with the calling function filled in.
#define KVET_DEBUG_TRACK(detail) ::KvetCore::HintSystem::DebugTrack((detail), __PRETTY_FUNCTION__)

}  // namespace KvetCore

ENGINE_UI_ENUM_NAMES(MessageBoxButtonColor, {"Red", Red}, {"Green", Green}, {"Blue", Blue}, {"Purple", Purple})

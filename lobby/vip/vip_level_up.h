#pragma once
// The VIP level-up popup's queue and state machine. Level-ups pushed by the lobby server close
// together are gathered into one popup after a short delay; those that arrive while a popup
// shows wait for a second one. Two popups exist (one drawn over a screen overlay for the fish
// game, one through a camera for the lobby and the slot games); LevelUpSwitcher chooses which
// one receives the pushes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/effects/skeleton_animation.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/ui/number_widgets.h"
#include "push.pb.h"

/// The level-up popup.
class VIPLevelUp : public engine::Component {
 public:
  /// The popup's states (values stable).
  enum class LayoutType : int32_t { Off = 0, Waiting = 1, Playing = 2, PlayingAndWaiting = 3 };

  /// The popup that receives pushes, or null.
  static VIPLevelUp* Instance() { return _instance.Get(); }
  /// Makes `popup` the one that receives pushes.
  static void SetInstance(VIPLevelUp* popup) { _instance = popup; }

  /// Gathering delay in milliseconds (scene data).
  float _delayOnReceiveMilliseconds = 1000.f;
  /// Gold and silver presentations.
  engine::Handle<engine::GameObject> _objGold, _objSilver;
  /// Trigger "Start" of each presentation.
  engine::Handle<engine::Animator> _animGold, _animSilver;
  /// The gold pair and the silver pair of skeleton graphics, restarted on opening.
  engine::Handle<engine::effects::SkeletonGraphic> _g1, _g2, _s1, _s2;
  /// The coin next to the bonus (an image), also where the coin flight starts.
  engine::Handle<engine::GameObject> _coinIcon;
  /// Its two pictures (sprite paths).
  std::string _iconGold, _iconSilver;
  /// The bonus.
  engine::Handle<TextScrollNumber> _textMoney;
  /// Seconds of the opening before the bonus and the button show.
  float _openAnimDuration = 1.f;
  /// Seconds between the coins' arrival and the popup closing.
  float _closeDelaySeconds = 1.f;
  /// The collect button.
  engine::Handle<engine::ui::Button> _button;
  /// Colours of the level texts per currency.
  engine::Color _goldText{1, 0.85f, 0.3f, 1}, _silverText{0.85f, 0.88f, 0.95f, 1};
  /// Level caption and level value.
  engine::Handle<engine::ui::Text> _textLv, _textLvValue;
  /// Frame of the bonus.
  engine::Handle<engine::GameObject> _moneyFrame;

  /// Queues one level-up for display.
  void AddLvlUpNotify(const lbyproto::VipLvlUp& lvlUp);
  /// Shows the popup: currency, bonus sum and the highest level of the gathered level-ups.
  void OpenPanel(bool isGold, double money, const std::string& lv);
  /// Closes the popup; level-ups that came in meanwhile open a second one after the delay.
  void CloseAllItems();
  /// The collect button: flies the bonus to the money bar, asks for the player record, then
  /// closes the popup a moment later.
  void OnClickButton();
  /// Scene entry point: this popup receives the pushes from now on.
  void SetThisInstance() { SetInstance(this); }

  /// The state.
  LayoutType State() const { return _state; }
  /// Level-ups not shown yet, oldest first.
  const std::vector<lbyproto::VipLvlUp>& Pending() const { return _cacheLvlUpDatas; }
  /// When a waiting popup opens (local wall clock, milliseconds).
  int64_t ShowTime() const { return _showTime; }
  /// The currency, bonus sum and highest level of the popup shown last.
  bool IsGold() const { return _isGold; }
  double TotalGold() const { return _totalGold; }
  int32_t MaxLvl() const { return _maxLvl; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void GetAllData();
  void HideItems();
  engine::Routine ShowBonus(double money);
  engine::Routine CloseLater();

  static inline engine::Handle<VIPLevelUp> _instance;

  std::vector<lbyproto::VipLvlUp> _cacheLvlUpDatas;
  bool _isGold = false;
  double _totalGold = 0;
  int32_t _maxLvl = 0;
  LayoutType _state = LayoutType::Off;
  int64_t _showTime = 0;
  engine::RoutineHandle _opening, _closing;
};

/// A simple level-up view (a scene object shown on request).
class UILevelUp : public engine::Component {
 public:
  /// The live view, or null.
  static UILevelUp* Instance() { return _instance.Get(); }
  /// The object shown.
  engine::Handle<engine::GameObject> _levelUpObj;
  /// Shows the level-up object (the arguments are not shown).
  void ShowLevelUp(const std::string& levelType, int32_t Level, int64_t money);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<UILevelUp> _instance;
};

/// Chooses which level-up popup receives the pushes (a persistent lobby object).
class LevelUpSwitcher : public engine::Component {
 public:
  /// The live switcher, or null.
  static LevelUpSwitcher* Instance() { return _instance.Get(); }

  /// The popup drawn over a screen overlay (the fish game).
  engine::Handle<VIPLevelUp> _overlay;
  /// The popup drawn through a camera (the lobby and the slot games).
  engine::Handle<VIPLevelUp> _camera;

  /// The overlay popup receives the pushes (on the way into a fish game).
  void SwitchToOverlay();
  /// The camera popup receives the pushes (on the way into a slot game).
  void SwitchToCamera();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Handle<LevelUpSwitcher> _instance;
};

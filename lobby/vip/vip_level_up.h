#pragma once
// The VIP level-up popup's queue and state machine. Level-ups pushed by the lobby server close
// together are gathered into one popup after a short delay; those that arrive while a popup
// shows wait for a second one. Two popups exist (one drawn over a screen overlay for the fish
// game, one through a camera for the lobby and the slot games); LevelUpSwitcher chooses which
// one receives the pushes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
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

  /// Queues one level-up for display.
  void AddLvlUpNotify(const lbyproto::VipLvlUp& lvlUp);
  /// Shows the popup: currency, bonus sum and the highest level of the gathered level-ups.
  void OpenPanel(bool isGold, double money, const std::string& lv);
  /// Closes the popup; level-ups that came in meanwhile open a second one after the delay.
  void CloseAllItems();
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
  void Update() override;
  void OnDestroy() override;

 private:
  void GetAllData();

  static inline engine::Handle<VIPLevelUp> _instance;

  std::vector<lbyproto::VipLvlUp> _cacheLvlUpDatas;
  bool _isGold = false;
  double _totalGold = 0;
  int32_t _maxLvl = 0;
  LayoutType _state = LayoutType::Off;
  int64_t _showTime = 0;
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

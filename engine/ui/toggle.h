#pragma once
// Toggles and toggle groups. A toggle is on or off; a click flips it; its check-mark graphic
// shows when on. onValueChanged fires with the toggle's state (a JSON bool for scene-wired
// calls and argument listeners). Toggles in a group are exclusive: turning one on turns the
// others off, and unless the group allows switching off, the last one on cannot be turned off.
#include <vector>

#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/ui/selectable.h"

namespace engine::ui {

class ToggleGroup;

/// An on/off control.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  /// The check mark shown while on.
  Handle<Graphic> graphic;
  /// Fired with the state after each change.
  EventList onValueChanged;

  bool isOn() const { return is_on_; }
  /// Sets the state and fires onValueChanged when it changed.
  void SetIsOn(bool value) { Set(value, true); }
  /// Sets the state without firing anything.
  void SetIsOnWithoutNotify(bool value) { Set(value, false); }
  /// The group the toggle belongs to, or nullptr.
  ToggleGroup* group() const { return group_.Get(); }
  /// Moves the toggle into a group (nullptr: none).
  void SetGroup(ToggleGroup* group);

  void OnPointerClick(PointerEventData& e) override;
  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool value, bool notify);
  void ShowState();
  bool is_on_ = true;
  Handle<ToggleGroup> group_;
};

/// Makes its toggles exclusive.
class ToggleGroup : public Component {
 public:
  /// Whether every toggle of the group may be off.
  bool allowSwitchOff = false;

  /// Adds a toggle (Toggle::SetGroup does it).
  void RegisterToggle(Toggle* toggle);
  void UnregisterToggle(Toggle* toggle);
  /// Turns every other toggle off after `toggle` turned on.
  void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
  /// True when a toggle of the group is on.
  bool AnyTogglesOn() const;
  /// The toggles that are on.
  std::vector<Toggle*> ActiveToggles() const;
  /// The first toggle that is on, or nullptr.
  Toggle* GetFirstActiveToggle() const;
  /// Turns every toggle off (allowed even when switching off is not).
  void SetAllTogglesOff(bool sendCallback = true);
  /// Without switching off: turns the first toggle on when none is.
  void EnsureValidState();
  /// The registered toggles, in order.
  std::vector<Toggle*> Toggles() const;

  void ReadFields(Fields& fields) override;

 protected:
  void Start() override;

 private:
  std::vector<Handle<Toggle>> toggles_;
};

}  // namespace engine::ui

#pragma once
// A scene component that fires a scene-wired event once after a wall-clock delay.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/event_list.h"
#include "engine/object.h"

/// Fires a scene-wired event once, a fixed number of wall-clock milliseconds after its first
/// frame (OnStart) or after each activation (OnEnable).
class DelayDoHelper : public engine::Component {
 public:
  /// When the delay starts.
  enum class DelayFromType : int32_t { OnStart = 0, OnEnable = 1 };

  /// The delay in milliseconds.
  double _delayMilliSeconds = 0;
  /// When the delay starts.
  DelayFromType _triggerType = DelayFromType::OnStart;
  /// What fires (may be empty).
  engine::EventList _triggerEvent;

  /// True while a firing is pending.
  bool AllowTrigger() const { return _allowTrigger; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  void Arm();
  bool _allowTrigger = false;
  int64_t _triggerTime = 0;  // local wall-clock milliseconds when the pending firing is due
};

namespace engine {
template <class E>
struct EnumNames;
/// Lets scene data name the delay start by text ("OnStart", "OnEnable") as well as by number.
template <>
struct EnumNames<DelayDoHelper::DelayFromType> {
  static std::optional<DelayDoHelper::DelayFromType> Parse(std::string_view name);
};
}  // namespace engine

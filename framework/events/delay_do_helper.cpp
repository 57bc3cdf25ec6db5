/*
 * Runs a one-shot delay by polling: OnEnable or Start arms it according to the trigger type, and
 * Update compares the local wall clock with the stored due time until it passes. Arming again
 * while a firing is pending replaces the due time.
 */
#include "framework/events/delay_do_helper.h"

#include <cmath>

#include "engine/clock.h"
#include "engine/fields.h"

namespace {

int64_t LocalNowMillis() {
  engine::ClockSource& clock = engine::Clock();
  return clock.WallMillis() + static_cast<int64_t>(clock.LocalOffsetMinutes()) * 60000;
}

}  // namespace

std::optional<DelayDoHelper::DelayFromType> engine::EnumNames<DelayDoHelper::DelayFromType>::Parse(
    std::string_view name) {
  if (name == "OnStart") return DelayDoHelper::DelayFromType::OnStart;
  if (name == "OnEnable") return DelayDoHelper::DelayFromType::OnEnable;
  return std::nullopt;
}

void DelayDoHelper::ReadFields(engine::Fields& fields) {
  fields.Read("_delayMilliSeconds", _delayMilliSeconds);
  fields.Read("_triggerType", _triggerType);
  fields.Read("_triggerEvent", _triggerEvent);
}

void DelayDoHelper::Arm() {
  _allowTrigger = true;
  // NaN or infinity would make the integer cast undefined, so either counts as no delay.
  const double delay = std::isfinite(_delayMilliSeconds) ? _delayMilliSeconds : 0.0;
  // Rounding up keeps fractions from firing early: 1500.2 becomes 1501.
  _triggerTime = LocalNowMillis() + static_cast<int64_t>(std::ceil(delay));
}

void DelayDoHelper::OnEnable() {
  if (_triggerType == DelayFromType::OnEnable) Arm();
}

void DelayDoHelper::Start() {
  if (_triggerType == DelayFromType::OnStart) Arm();
}

void DelayDoHelper::Update() {
  if (!_allowTrigger || LocalNowMillis() < _triggerTime) return;
  // Cleared before the call, so a handler that arms this component again keeps its new delay.
  _allowTrigger = false;
  _triggerEvent.Invoke();
}

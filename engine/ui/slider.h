#pragma once
// Sliders: a value between a minimum and a maximum, shown by a fill rectangle and a handle,
// changed by code or by pressing and dragging along the slider. onValueChanged fires with the
// new value (a JSON number for scene-wired calls and argument listeners).
#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_enums.h"

namespace engine::ui {

/// The direction in which a slider's value grows.
enum class SliderDirection : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

/// A value control.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  /// The rectangle stretched from the start to the value.
  Handle<GameObject> fillRect;
  /// The rectangle placed at the value.
  Handle<GameObject> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  /// Fired with the value after each change.
  EventList onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  bool wholeNumbers() const { return whole_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool v);
  /// The value (clamped to the range; rounded with whole numbers).
  float value() const { return value_; }
  /// Sets the value and fires onValueChanged when it changed.
  void SetValue(float v) { Set(v, true); }
  /// Sets the value without firing anything.
  void SetValueWithoutNotify(float v) { Set(v, false); }
  /// The value as 0..1 of the range.
  float normalizedValue() const;
  void SetNormalizedValue(float v);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;

  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  void UpdateDrag(PointerEventData& e);
  float min_ = 0, max_ = 1, value_ = 0;
  bool whole_ = false;
};

}  // namespace engine::ui

ENGINE_UI_ENUM_NAMES(engine::ui::SliderDirection, {"LeftToRight", LeftToRight}, {"RightToLeft", RightToLeft},
                     {"BottomToTop", BottomToTop}, {"TopToBottom", TopToBottom})

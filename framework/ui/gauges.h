#pragma once
// Progress and value displays: CircleSlider (a circular slider over a radially filled picture
// with an optional knob, draggable), AdditiveUIBar (a bar animated to a new fill in a fixed
// time with a spark on its edge and a level-up object at full), UIMaskPositionBar (a fill
// rectangle slid between two positions) and ParticleSet (a particle system with a reusable
// particle buffer).
#include <vector>

#include "engine/delegate.h"
#include "engine/effects/particle_system.h"
#include "engine/event_list.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"

/// A circular slider over a radially filled picture.
class CircleSlider : public engine::ui::Selectable, public engine::ui::IDragHandler {
 public:
  /// The ring picture (drawn as a radial fill).
  engine::ui::Image* FillImage() const { return _fillImage.Get(); }
  void SetFillImage(engine::ui::Image* image);
  engine::ui::Origin360 FillOrigin() const { return _fillOrigin; }
  void SetFillOrigin(engine::ui::Origin360 origin);
  bool Clockwise() const { return _clockwise; }
  void SetClockwise(bool clockwise);
  float MinValue() const { return _minValue; }
  void SetMinValue(float v);
  float MaxValue() const { return _maxValue; }
  void SetMaxValue(float v);
  float MaxAngle() const { return _maxAngle; }
  void SetMaxAngle(float v);
  engine::GameObject* HandleRect() const { return _handleRect.Get(); }
  void SetHandleRect(engine::GameObject* handle);
  float Radius() const { return _radius; }
  void SetRadius(float v);
  bool TowardCenter() const { return _towardCenter; }
  void SetTowardCenter(bool v);
  /// The value, kept within the range.
  float Value() const { return _value; }
  /// UpdateValue(v, true).
  void SetValue(float v) { UpdateValue(v, true); }
  /// The value as 0..1 of the range (0 when the range is empty).
  float NormalizedValue() const;
  void SetNormalizedValue(float v);

  /// Raised with the new value ([float] for scene-wired calls); `valueChanged` for code.
  engine::EventList _onValueChanged;
  engine::Multicast<float> valueChanged;
  /// Raised on pointer press, every drag step and pointer release.
  engine::EventList _onBeginDragged, _onDragging, _onEndDragged;

  /// Clamps and stores a value; when it changed, redraws and (with sendCallback) raises the event.
  void UpdateValue(float value, bool sendCallback);
  /// Redraws the ring's fill and the knob.
  void UpdateVisuals();
  /// Makes the ring picture a radial 360-degree fill with this origin and direction.
  void UpdateCachedReferences();
  /// The angle from the fill origin (0..360) of a point relative to the ring's pivot.
  float GetAngleFromFillOrigin(engine::Vec2 point) const;
  /// Turns an angle from the fill origin into the drawing angle (degrees counter-clockwise
  /// from the right) in place; returns the unit point at that angle.
  engine::Vec2 GetPointFromFillOrigin(float& angle) const;
  /// The control is active and interactable and the event comes from the left button.
  bool MayEvent(const engine::ui::PointerEventData& eventData) const;

  void OnPointerDown(engine::ui::PointerEventData& e) override;
  void OnPointerUp(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;

 private:
  engine::Handle<engine::ui::Image> _fillImage;
  engine::ui::Origin360 _fillOrigin = engine::ui::Origin360::Bottom;
  bool _clockwise = false;
  float _minValue = 0, _maxValue = 1;
  float _maxAngle = 360;
  float _value = 0;
  engine::Handle<engine::GameObject> _handleRect;
  float _radius = 10;
  bool _towardCenter = false;
};

/// A bar animated from its current fill to a new fill in `_durationWhenAdd` seconds.
class AdditiveUIBar : public engine::Component {
 public:
  engine::Handle<engine::ui::Image> _barImage;
  /// The cover over the empty part (fill 1 - the bar's).
  engine::Handle<engine::ui::Image> _maskImage;
  /// The spark on the fill edge, shown while the bar moves.
  engine::Handle<engine::GameObject> _particle;
  /// The bar's empty and full ends (world space).
  engine::Handle<engine::GameObject> _from, _to;
  float _durationWhenAdd = 0.5f;
  /// Shown when an increase ends at exactly 1.
  engine::Handle<engine::GameObject> _LevelUpObj;
  float _currentFillAmount = 0;

  /// Starts animating from the bar's current fill to `target` (replacing a running animation).
  void SetValue(float target);
  void SetLevelUpActive(bool active);
  /// Bar fill f, cover fill 1 - f.
  void SetBar(float fillAmount);
  /// Puts the spark at fraction f between the two ends.
  void SetParticle(float fillAmount);
  /// Debug step: the next fill is the bar's + 0.2 (0 when full), capped at 1.
  void Test();
  bool Animating() const { return anim_.Running(); }
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine IAddBarValue(float from, float to);
  float BarFill() const;
  engine::RoutineHandle anim_;
};

/// A bar whose fill rectangle slides between two horizontal positions.
class UIMaskPositionBar : public engine::Component {
 public:
  float _localPosXStart = 0, _localPosXEnd = 0;
  /// The value shown when the component is created.
  float _value = 0;
  engine::Handle<engine::GameObject> _barFill;

  /// Slides the fill to `barValue` (clamped to 0..1); `_value` is not updated.
  void SetValue(float barValue);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
};

/// A particle system with a reusable particle buffer.
struct ParticleSet {
  engine::Handle<engine::effects::ParticleSystem> ParticleSys;
  std::vector<engine::effects::Particle> Particles;
  /// Sizes the buffer to the system's maximum count once (a second call changes nothing).
  void Init();
  void ReadFields(engine::Fields& fields);
};

/// Registers the gauge types.
void RegisterGaugeTypes();

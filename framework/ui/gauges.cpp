/*
 * Drives gauge widgets: a ring slider that can be dragged, a bar that animates its fill, a bar
 * that slides its fill object between two x positions, and a particle buffer holder. In the
 * slider, setters and drags pass through UpdateValue, which clamps, stores, redraws and then
 * notifies, while UpdateVisuals derives ring fill and knob position from the stored value. The
 * animated bar runs at most one routine at a time, and its handle in anim_ is shared by SetValue
 * and the routine itself.
 */
#include "framework/ui/gauges.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/ui/input.h"
#include "engine/ui/rect_transform.h"
#include "framework/utility/extensions.h"

namespace {

constexpr float kRadToDeg = 57.29578f;

// Brings an angle into one turn counted from 0. std::fmod keeps the sign of its argument, so -90
// stays -90 and needs the added 360 to become 270.
float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  return a < 0 ? a + 360.f : a;
}

}  // namespace

// ---- CircleSlider ----------------------------------------------------------------------------

void CircleSlider::SetFillImage(engine::ui::Image* image) {
  if (_fillImage.Get() == image) return;
  _fillImage = image;
  UpdateCachedReferences();
  UpdateVisuals();
}

void CircleSlider::SetFillOrigin(engine::ui::Origin360 origin) {
  if (_fillOrigin == origin) return;
  _fillOrigin = origin;
  UpdateVisuals();
}

void CircleSlider::SetClockwise(bool clockwise) {
  if (_clockwise == clockwise) return;
  _clockwise = clockwise;
  UpdateVisuals();
}

void CircleSlider::SetMinValue(float v) {
  if (_minValue == v) return;
  _minValue = v;
  // Pulls the value into the new range and notifies listeners if that changes it. The redraw after
  // it is still needed, because UpdateValue returns early for an unchanged value although its
  // fraction has moved: value 5 in 0..10 is 0.5, but in 4..10 it is about 0.17.
  UpdateValue(_value, true);
  UpdateVisuals();
}

void CircleSlider::SetMaxValue(float v) {
  if (_maxValue == v) return;
  _maxValue = v;
  UpdateValue(_value, true);
  UpdateVisuals();
}

void CircleSlider::SetMaxAngle(float v) {
  if (_maxAngle == v) return;
  _maxAngle = v;
  UpdateVisuals();
}

void CircleSlider::SetHandleRect(engine::GameObject* handle) {
  if (_handleRect.Get() == handle) return;
  _handleRect = handle;
  UpdateVisuals();
}

void CircleSlider::SetRadius(float v) {
  if (_radius == v) return;
  _radius = v;
  UpdateVisuals();
}

void CircleSlider::SetTowardCenter(bool v) {
  if (_towardCenter == v) return;
  _towardCenter = v;
  UpdateVisuals();
}

// Gives the value's place in the range as 0..1. A reversed range works too: min 10, max 0 and
// value 7 give -3 / -10 = 0.3. A range of nearly zero width returns 0 instead of dividing by it.
float CircleSlider::NormalizedValue() const {
  if (std::fabs(_maxValue - _minValue) < 1e-6f) return 0;
  return std::clamp((_value - _minValue) / (_maxValue - _minValue), 0.f, 1.f);
}

void CircleSlider::SetNormalizedValue(float v) {
  v = std::clamp(v, 0.f, 1.f);
  UpdateValue(_minValue + (_maxValue - _minValue) * v, true);
}

// The one path that changes the value and notifies. The bounds are sorted first since _minValue
// may be above _maxValue and std::clamp needs them in order. An unchanged value returns without
// redraw or callback; otherwise value and visuals are updated before the listeners run, so they
// see the new state.
void CircleSlider::UpdateValue(float value, bool sendCallback) {
  const float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
  value = std::clamp(value, lo, hi);
  if (value == _value) return;
  _value = value;
  UpdateVisuals();
  if (sendCallback) {
    // A listener of the first event may destroy this slider, so the handle is checked before the
    // second event, a member, is touched.
    engine::Handle<CircleSlider> self(this);
    _onValueChanged.Invoke(nlohmann::json(value));
    if (self) valueChanged.Invoke(value);
  }
}

// Puts the ring image into radial fill mode with this slider's origin and direction, which the
// fill amount set by UpdateVisuals relies on.
void CircleSlider::UpdateCachedReferences() {
  engine::ui::Image* ring = _fillImage.Get();
  if (!ring) return;
  ring->type = engine::ui::ImageType::Filled;
  ring->fillMethod = engine::ui::FillMethod::Radial360;
  ring->fillOrigin = static_cast<int>(_fillOrigin);
  ring->fillClockwise = _clockwise;
}

// Turns an angle measured along the fill from its origin into a unit direction. The argument is
// overwritten with the same direction as degrees counter-clockwise from the right. For Top and
// clockwise, 90 becomes 90 - 90 = 0, the point (1, 0). An unknown origin is logged and points
// right.
engine::Vec2 CircleSlider::GetPointFromFillOrigin(float& angle) const {
  const float a = angle;
  float phi = 0;
  switch (_fillOrigin) {
    case engine::ui::Origin360::Bottom: phi = _clockwise ? 270 - a : a - 90; break;
    case engine::ui::Origin360::Right: phi = _clockwise ? -a : a; break;
    case engine::ui::Origin360::Top: phi = _clockwise ? 90 - a : 90 + a; break;
    case engine::ui::Origin360::Left: phi = _clockwise ? 180 - a : 180 + a; break;
    default:
      engine::log::Error("[CircleSlider] {}: fill origin {} is not one of the four", name(),
                         static_cast<int>(_fillOrigin));
      break;
  }
  angle = phi;
  return {std::cos(phi / kRadToDeg), std::sin(phi / kRadToDeg)};
}

// Inverse of GetPointFromFillOrigin: only the direction of the point counts, not its distance. For
// Top and clockwise, a point straight below has theta -90, giving 90 + 90 = 180, half a turn along
// the fill.
float CircleSlider::GetAngleFromFillOrigin(engine::Vec2 point) const {
  const float theta = std::atan2(point.y, point.x) * kRadToDeg;
  float a = 0;
  switch (_fillOrigin) {
    case engine::ui::Origin360::Bottom: a = _clockwise ? 270 - theta : theta + 90; break;
    case engine::ui::Origin360::Right: a = _clockwise ? -theta : theta; break;
    case engine::ui::Origin360::Top: a = _clockwise ? 90 - theta : theta + 270; break;
    case engine::ui::Origin360::Left: a = _clockwise ? 180 - theta : theta + 180; break;
    default:
      engine::log::Error("[CircleSlider] {}: fill origin {} is not one of the four", name(),
                         static_cast<int>(_fillOrigin));
      return 0;
  }
  return Wrap360(a);
}

void CircleSlider::UpdateVisuals() {
  float a = NormalizedValue() * _maxAngle;
  // The fill must be set before GetPointFromFillOrigin, which replaces a with the knob's direction
  // angle. At half value and _maxAngle 270, a is 135 and the ring fills to 0.375.
  if (engine::ui::Image* ring = _fillImage.Get()) ring->SetFillAmount(a / 360.f);
  engine::GameObject* knob = _handleRect.Get();
  if (!knob) return;
  engine::Vec2 dir = GetPointFromFillOrigin(a);
  knob->transform().localPosition = {_radius * dir.x, _radius * dir.y, 0};
  // Here a is already the direction angle from the call above, so the knob's z rotation follows
  // its place on the circle.
  if (_towardCenter) knob->transform().SetLocalEulerAngles({0, 0, a});
}

bool CircleSlider::MayEvent(const engine::ui::PointerEventData& eventData) const {
  return IsActiveAndEnabled() && IsInteractable() && eventData.button == engine::ui::InputButton::Left;
}

void CircleSlider::OnEnable() {
  Selectable::OnEnable();
  UpdateCachedReferences();
  const float lo = std::min(_minValue, _maxValue), hi = std::max(_minValue, _maxValue);
  // Clamped directly rather than through UpdateValue, so fitting a loaded value into the range on
  // enable raises no change event.
  _value = std::clamp(_value, lo, hi);
  UpdateVisuals();
}

void CircleSlider::OnPointerDown(engine::ui::PointerEventData& e) {
  Selectable::OnPointerDown(e);
  // The begin event comes with the press and the end event with the release, so a click without
  // any movement raises both.
  if (MayEvent(e)) _onBeginDragged.Invoke();
}

void CircleSlider::OnPointerUp(engine::ui::PointerEventData& e) {
  Selectable::OnPointerUp(e);
  if (MayEvent(e)) _onEndDragged.Invoke();
}

void CircleSlider::OnDrag(engine::ui::PointerEventData& e) {
  if (!MayEvent(e)) return;
  // The dragging listeners may destroy the slider; the handle detects that before any member is
  // read again.
  engine::Handle<CircleSlider> self(this);
  _onDragging.Invoke();
  if (!self) return;
  engine::ui::Image* ring = _fillImage.Get();
  engine::Vec2 local;
  if (!ring || !engine::ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(ring->transform(), e.position,
                                                                                     e.pressEventCamera(), local))
    return;
  float a = GetAngleFromFillOrigin(local);
  // With _maxAngle 270, a pointer at 300 is 30 past the end and 60 short of the start, so it snaps
  // to 270; at 330 it snaps to 0. An exact tie at 315 also goes to 0.
  if (a > _maxAngle) a = (a - _maxAngle < 360 - a) ? _maxAngle : 0;  // the nearer end of the gap
  const float t = _maxAngle != 0 ? std::clamp(a / _maxAngle, 0.f, 1.f) : 0.f;
  UpdateValue(_minValue + (_maxValue - _minValue) * t, true);
  UpdateVisuals();
}

// Stores the loaded values as they are, without clamping or events; OnEnable fits _value into the
// range.
void CircleSlider::ReadFields(engine::Fields& f) {
  Selectable::ReadFields(f);
  f.Read("_fillImage", _fillImage);
  f.Read("_fillOrigin", _fillOrigin);
  f.Read("_clockwise", _clockwise);
  f.Read("_minValue", _minValue);
  f.Read("_maxValue", _maxValue);
  f.Read("_maxAngle", _maxAngle);
  f.Read("_value", _value);
  f.Read("_handleRect", _handleRect);
  f.Read("_radius", _radius);
  f.Read("_towardCenter", _towardCenter);
  f.Read("_onValueChanged", _onValueChanged);
  f.Read("_onBeginDragged", _onBeginDragged);
  f.Read("_onDragging", _onDragging);
  f.Read("_onEndDragged", _onEndDragged);
}

// ---- AdditiveUIBar ---------------------------------------------------------------------------

float AdditiveUIBar::BarFill() const {
  engine::ui::Image* bar = _barImage.Get();
  return bar ? bar->fillAmount() : 0.f;
}

void AdditiveUIBar::Start() { _currentFillAmount = BarFill(); }

// Restarts the animation from the fill now shown, so a new target in mid-run continues without a
// jump. On an inactive object the running animation is still stopped, but the new target is
// dropped.
void AdditiveUIBar::SetValue(float target) {
  if (anim_) StopCoroutine(anim_);
  anim_ = {};
  if (!gameObject().ActiveInHierarchy()) return;
  anim_ = StartCoroutine(IAddBarValue(BarFill(), target));
}

engine::Routine AdditiveUIBar::IAddBarValue(float from, float to) {
  engine::log::Info("From{}/To{}", from, to);
  if (from == to) {
    co_await engine::NextFrame{};
    _currentFillAmount = from;
    co_return;
  }
  _currentFillAmount = from;
  // A duration of 0 (or less) reaches the target in the first step.
  const float velocity = _durationWhenAdd > 0 ? (to - from) / _durationWhenAdd : (to - from) * 1e9f;
  auto showSpark = [this](bool on) {
    if (engine::GameObject* spark = _particle.Get()) spark->SetActive(on);
  };
  if (from < to) {
    while (_currentFillAmount < to) {
      const float step = velocity * engine::Time::deltaTime;
      engine::log::Info("ADDVALUE:{}", step);
      // Capping at the target makes the last step land on it exactly, which ends the loop and lets
      // the comparison with 1 below hold.
      const float v = std::min(to, _currentFillAmount + step);
      SetBar(v);
      SetParticle(v);
      showSpark(true);
      _currentFillAmount = v;
      co_await engine::EndOfFrame{};
    }
    // The handle is cleared at the end so that a later SetValue does not try to stop a finished
    // routine.
    anim_ = {};
    showSpark(false);
    if (to == 1.f) SetLevelUpActive(true);
  } else {
    while (_currentFillAmount > to) {
      // The speed is negative here, so adding the step lowers the fill, and the larger of the two
      // values stops it at the target.
      const float v = std::max(to, _currentFillAmount + velocity * engine::Time::deltaTime);
      SetBar(v);
      SetParticle(v);
      showSpark(true);
      _currentFillAmount = v;
      co_await engine::EndOfFrame{};
    }
    anim_ = {};
    showSpark(false);
  }
}

void AdditiveUIBar::SetBar(float fillAmount) {
  if (engine::ui::Image* bar = _barImage.Get()) bar->SetFillAmount(fillAmount);
  // The mask takes the complement of the bar: a fill of 0.3 leaves the mask at 0.7.
  if (engine::ui::Image* mask = _maskImage.Get()) mask->SetFillAmount(1.f - fillAmount);
}

// Places the spark on the straight world-space line between the two markers, at the fill's
// fraction of the way. The markers are read on each call, so the spark follows them if they move.
// If any of the three objects is absent, nothing moves.
void AdditiveUIBar::SetParticle(float fillAmount) {
  engine::GameObject* spark = _particle.Get();
  engine::GameObject* a = _from.Get();
  engine::GameObject* b = _to.Get();
  if (!spark || !a || !b) return;
  const engine::Vec3 from = a->transform().Position(), to = b->transform().Position();
  spark->transform().SetPosition(from + (to - from) * fillAmount);
}

void AdditiveUIBar::SetLevelUpActive(bool active) {
  if (engine::GameObject* o = _LevelUpObj.Get()) o->SetActive(active);
}

void AdditiveUIBar::Test() {
  const float fill = BarFill();
  // Steps up by a fifth and starts again from empty once full: 0.9 would become 1.1 and is capped
  // at 1, and the next call goes to 0.
  float next = fill >= 1.f ? 0.f : fill + 0.2f;
  SetValue(std::min(next, 1.f));
}

void AdditiveUIBar::Update() {
  if (engine::ui::Input::GetMouseButtonDown(1)) Test();
}

void AdditiveUIBar::ReadFields(engine::Fields& f) {
  f.Read("_barImage", _barImage);
  f.Read("_maskImage", _maskImage);
  f.Read("_particle", _particle);
  f.Read("_from", _from);
  f.Read("_to", _to);
  f.Read("_durationWhenAdd", _durationWhenAdd);
  f.Read("_LevelUpObj", _LevelUpObj);
}

// ---- UIMaskPositionBar -----------------------------------------------------------------------

void UIMaskPositionBar::Awake() { SetValue(_value); }

void UIMaskPositionBar::SetValue(float barValue) {
  barValue = std::clamp(barValue, 0.f, 1.f);
  if (engine::GameObject* fill = _barFill.Get())
    RectTransformExtension::SetPositionX(fill->transform(),
                                         _localPosXStart + barValue * (_localPosXEnd - _localPosXStart));
}

void UIMaskPositionBar::ReadFields(engine::Fields& f) {
  f.Read("_localPosXStart", _localPosXStart);
  f.Read("_localPosXEnd", _localPosXEnd);
  f.Read("_value", _value);
  f.Read("_barFill", _barFill);
}

// ---- ParticleSet -----------------------------------------------------------------------------

void ParticleSet::Init() {
  engine::effects::ParticleSystem* ps = ParticleSys.Get();
  // The buffer is sized once; later calls leave a filled buffer alone, even if the system's
  // maximum has changed since.
  if (!ps || !Particles.empty()) return;
  // A negative maximum is raised to 0 first, as the cast to size_t would turn it into a huge size.
  Particles.resize(static_cast<size_t>(std::max(0, ps->maxParticles)));
}

void ParticleSet::ReadFields(engine::Fields& f) { f.Read("ParticleSys", ParticleSys); }

void RegisterGaugeTypes() {
  // The operation names bound here are strings, so renaming a C++ method does not change the name
  // it is registered under.
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<CircleSlider>("CircleSlider", "Selectable")
      .Op("SetValue", &CircleSlider::SetValue)
      .Op("SetNormalizedValue", &CircleSlider::SetNormalizedValue);
  r.Register<AdditiveUIBar>("AdditiveUIBar").Op("SetValue", &AdditiveUIBar::SetValue).Op("Test", &AdditiveUIBar::Test);
  r.Register<UIMaskPositionBar>("UIMaskPositionBar").Op("SetValue", &UIMaskPositionBar::SetValue);
}

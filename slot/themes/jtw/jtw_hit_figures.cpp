/*
 * Animates the figures of the hit game and reports back through callbacks. An icon is placed at
 * its cell by SetStartPostion, waits out _stopDuration, and is then carried by Update and MoveIcon
 * until the distance measured at the start is used up. The hero's StartHit stores a callback that
 * Hit releases after _duration, while Extend and Shorten share one coroutine in Move. Delayed
 * steps carry a number taken from a counter, so a newer flight or strike turns a pending older
 * step into a no-op.
 */
#include "slot/themes/jtw/jtw_hit_figures.h"

#include <cmath>
#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "engine/ui/input.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "net/client_socket.h"
#include "slot/slot_events.h"
#include "slot/themes/common/theme_support.h"

namespace {

// Tolerates a missing animator, so callers can pass the result of a handle's Get() unchecked.
void Fire(engine::Animator* animator, const char* trigger) {
  if (animator) animator->SetTrigger(trigger);
}

// Puts `object` at world position `pos` with its local depth 0.
void PlaceAt(engine::GameObject& object, engine::Vec3 pos) {
  object.transform().SetPosition(pos);
  // The depth is flattened after SetPosition, because setting the world position also rewrites the
  // local one.
  object.transform().localPosition.z = 0;
}

}  // namespace

// ---- JTWFGLineElement ----------------------------------------------------------------------

void JTWFGLineElement::ReadFields(engine::Fields& fields) {
  fields.Read("_anim", _anim);
  fields.Read("_bigScale", _bigScale);
  fields.Read("_smallScale", _smallScale);
  fields.Read("_floatingIconTransform", _floatingIconTransform);
  fields.Read("_posEnd", _posEnd);
  fields.Read("_duration", _duration);
  fields.Read("_stopDuration", _stopDuration);
}

// Fixes the whole flight in advance as constant speeds. An icon 300 units from its landing place
// with a _duration of 0.5 gets 600 units per second; scaling from 1 to 0.5 in that time gives -1
// per second.
void JTWFGLineElement::SetStartPostion(engine::Vec3 pos) {
  engine::GameObject* icon = _floatingIconTransform.Get();
  engine::GameObject* end = _posEnd.Get();
  if (!icon || !end) {
    engine::log::Warning("JTWFGLineElement on {}: no flying icon or landing place", gameObject().Name());
    return;
  }
  _posStart = pos;
  PlaceAt(*icon, pos);
  icon->SetActive(true);
  const engine::Vec3 target = end->transform().Position();
  _maxDistance = std::hypot(target.x - pos.x, target.y - pos.y);
  // A zero or negative duration becomes one millisecond, which keeps both divisions below finite.
  const float duration = _duration > 0 ? _duration : 1e-3f;
  _speed = (target - pos) / duration;
  _scaleSpeed = (_smallScale - _bigScale) / duration;
  icon->transform().localScale = _bigScale;
  Fire(_anim.Get(), "Start");
  _totalDistance = 0;
  // The callback remembers its own flight number. If the icon is sent again during the pause,
  // flight_ has moved on and the earlier callback no longer starts the movement.
  const uint64_t flight = ++flight_;
  themes::Later(*this, _stopDuration, [this, flight] {
    if (flight == flight_) StartToMove();
  });
  TriggerManager::Broadcast(slot_events::kSlot006_011, TriggerType::Trigger);
  engine::log::Info("開始位置({}, {}) / 結束位置({}, {})", pos.x, pos.y, target.x, target.y);
}

void JTWFGLineElement::StartToMove() { _allowMove = true; }

void JTWFGLineElement::Update() {
  if (_allowMove) MoveIcon(engine::Time::deltaTime);
}

// Advances by speed times dt and ends on distance covered, not on a position test, so a long frame
// that overshoots still counts as arrived. The flight also stops for good if the icon or its
// landing place disappears.
void JTWFGLineElement::MoveIcon(float dt) {
  engine::GameObject* icon = _floatingIconTransform.Get();
  engine::GameObject* end = _posEnd.Get();
  if (!icon || !end) {
    _allowMove = false;
    return;
  }
  const engine::Vec3 step = _speed * dt;
  _totalDistance += step.Length();
  engine::Transform& t = icon->transform();
  t.SetPosition(t.Position() + step);
  t.localPosition.z = 0;
  t.localScale = t.localScale + _scaleSpeed * dt;
  if (_totalDistance >= _maxDistance) {
    // Overshoot and rounding are removed by snapping to the exact end values. The landing place is
    // read again here, so the icon ends where that place is now, even if it shifted after the
    // speed was computed.
    t.SetPosition(end->transform().Position());
    t.localScale = _smallScale;
    Fire(_anim.Get(), "Trigger");
    _allowMove = false;
  }
}

void JTWFGLineElement::ElementDrop() {
  Fire(_anim.Get(), "End");
  TriggerManager::Broadcast(slot_events::kSlot006_015, TriggerType::Trigger);
}

void JTWFGLineElement::TurnOnFloating() { SetFloatingActive(true); }
void JTWFGLineElement::TurnOffFloating() { SetFloatingActive(false); }
void JTWFGLineElement::SetFloatingActive(bool isActive) {
  if (engine::GameObject* icon = _floatingIconTransform.Get()) icon->SetActive(isActive);
}

// ---- JTWFGGukoElement ----------------------------------------------------------------------

void JTWFGGukoElement::ReadFields(engine::Fields& fields) {
  fields.Read("_anim", _anim);
  fields.Read("_stateAnim", _stateAnim);
  fields.Read("_floatAnim", _floatAnim);
  fields.Read("_position", _position);
  fields.Read("_duration", _duration);
  fields.Read("_gukoPos", _gukoPos);
  fields.Read("_posL", _posL);
  fields.Read("_posM", _posM);
  fields.Read("_posR", _posR);
  fields.Read("_speed", _speed);
}

void JTWFGGukoElement::Awake() { _instance = engine::Handle<JTWFGGukoElement>(this); }

void JTWFGGukoElement::Start() {
  hitGameOver_ = TriggerManager::Connect(TriggerIDCollection::SlotJTW::FGHitGameEnd,
                                         TriggerCallBack::Bind(this, &JTWFGGukoElement::CloseFloatingObj), {});
}

// Dropping the connection keeps the trigger from calling into a destroyed hero. The shared
// instance is cleared only if it still points here, so another hero that has since registered in
// Awake stays reachable.
void JTWFGGukoElement::OnDestroy() {
  hitGameOver_ = {};
  if (_instance.Get() == this) _instance = {};
}

// Starts the presentation at once and leaves the result to Hit. A second strike before the first
// one hits replaces _onHit, so the first callback is discarded without running and only the newer
// timer leads to a hit.
void JTWFGGukoElement::StartHit(engine::Vec3 pos, std::function<void()> actOnHit) {
  if (engine::GameObject* marker = _position.Get()) {
    PlaceAt(*marker, pos);
    marker->SetActive(true);
  }
  Fire(_floatAnim.Get(), "win");
  _onHit = std::move(actOnHit);
  Fire(_anim.Get(), "Fight");
  TriggerManager::Broadcast(slot_events::kSlot006_012, TriggerType::Trigger);
  const uint64_t strike = ++strike_;
  themes::Later(*this, _duration, [this, strike] {
    if (strike == strike_) Hit();
  });
}

void JTWFGGukoElement::Hit() {
  TriggerManager::Broadcast(slot_events::kSlot006_013, TriggerType::Trigger);
  Fire(_stateAnim.Get(), "Hit");
  // The callback is moved out and the member cleared before the call. Striking() is therefore
  // already false while it runs, and a callback that starts another strike can store its own
  // _onHit without having it wiped afterwards.
  std::function<void()> onHit = std::move(_onHit);
  _onHit = {};
  if (onHit) onHit();
}

void JTWFGGukoElement::Lose() { Fire(_anim.Get(), "Trigger"); }

void JTWFGGukoElement::CloseFloatingObj(const std::string&, const engine::Boxed&) {
  if (engine::GameObject* marker = _position.Get()) marker->SetActive(false);
}

// Travels towards smaller x, so _posR has to lie at a lower x than _posM and _speed has to be
// positive; otherwise the move ends on its first pass.
void JTWFGGukoElement::Extend(std::function<void()> onExtendOver) {
  engine::log::Info("Extend speed: {}", _speed);
  Move({-_speed, 0, 0}, false, std::move(onExtendOver));
}

// The mirror case: travels towards larger x, starting from _posL, which has to lie at a lower x
// than _posM.
void JTWFGGukoElement::Shorten(std::function<void()> onShortenOver) {
  Move({_speed, 0, 0}, true, std::move(onShortenOver));
}

void JTWFGGukoElement::Update() {
  // A development aid, offline only: E stretches the hero out and back.
  if (!engine::ui::Input::GetKeyDown(engine::ui::KeyCode::E)) return;
  net::ClientSocket* socket = net::ClientSocket::Instance.Get();
  // Without a socket the key works too; only a socket that uses the server blocks it.
  if (socket && socket->UseServer()) return;
  Extend([] { engine::log::Info("Extend Over"); });
}

// Puts the body on its starting stop and moves it once per frame until the next step would reach
// or pass the target's x. Only x decides the arrival; the speeds passed in have no y or z part.
void JTWFGGukoElement::Move(engine::Vec3 speed, bool movingRight, std::function<void()> onOver) {
  engine::GameObject* body = _gukoPos.Get();
  engine::GameObject* from = movingRight ? _posL.Get() : _posM.Get();
  engine::GameObject* to = movingRight ? _posM.Get() : _posR.Get();
  engine::GameObject* middle = _posM.Get();
  if (!body || !from || !to || !middle) {
    engine::log::Warning("JTWFGGukoElement on {}: no stops to move between", gameObject().Name());
    // The callback still runs when a stop is missing, so a caller waiting for the end of the move
    // is not left hanging.
    if (onOver) onOver();
    return;
  }
  engine::log::Info("開始移動");
  body->transform().SetPosition(from->transform().Position());
  // The lambda captures nothing and takes everything as parameters, because a coroutine copies its
  // parameters into its frame, while captures would die with the temporary lambda at the end of
  // this statement.
  StartCoroutine([](JTWFGGukoElement* self, engine::Handle<engine::GameObject> moved,
                    engine::Handle<engine::GameObject> target, engine::Handle<engine::GameObject> back,
                    engine::Vec3 velocity, bool right,
                    std::function<void()> over) -> engine::Routine {
    for (;;) {
      // Handles are resolved anew on each pass, since either object may be destroyed between
      // frames; the loop then ends and the callback still runs.
      engine::GameObject* b = moved.Get();
      engine::GameObject* t = target.Get();
      if (!b || !t) break;
      const engine::Vec3 next = b->transform().Position() + velocity * engine::Time::deltaTime;
      const float goal = t->transform().Position().x;
      // A speed that does not lead towards the target would never arrive: the move ends.
      if (right ? !(goal > next.x) || velocity.x <= 0 : !(goal < next.x) || velocity.x >= 0) break;
      b->transform().SetPosition(next);
      engine::log::Info(right ? "進入迴圈:右移" : "進入迴圈:左移");
      co_await engine::EndOfFrame{};
    }
    engine::log::Info("Over");
    // Both directions finish on the middle stop. For Shorten this closes the last partial step;
    // for Extend it is the jump back from the far stop.
    if (engine::GameObject* b = moved.Get(); b && back.Get()) b->transform().SetPosition(back->transform().Position());
    (void)self;
    if (over) over();
  }(this, engine::Handle<engine::GameObject>(body), engine::Handle<engine::GameObject>(to),
                                                engine::Handle<engine::GameObject>(middle), speed, movingRight,
                                                std::move(onOver)));
}

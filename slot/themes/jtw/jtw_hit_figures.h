#pragma once
// The moving figures of the JTW hit game: a monster icon that flies from its cell to its pile
// (JTWFGLineElement) and the hero that strikes a pile (JTWFGGukoElement). Both only present:
// what a strike collects is decided by the layout and its piles.
#include <functional>
#include <string>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

/// One monster icon of a pile ("JTWFGLineElement"): shown at its cell, it flies to its place in
/// the pile, shrinking on the way, and drops when the pile is struck.
class JTWFGLineElement : public engine::Component {
 public:
  /// The icon's animator: "Start" when it appears, "Trigger" when it lands, "End" when it drops.
  engine::Handle<engine::Animator> _anim;
  /// The icon's scale at the start and at the end of the flight.
  engine::Vec3 _bigScale{1, 1, 1};
  engine::Vec3 _smallScale{1, 1, 1};
  /// The flying icon and where it lands.
  engine::Handle<engine::GameObject> _floatingIconTransform;
  engine::Handle<engine::GameObject> _posEnd;
  /// Seconds of the flight, and of the pause before it.
  float _duration = 0.5f;
  float _stopDuration = 0;

  /// Shows the icon at `pos` (world) and starts its flight after `_stopDuration`.
  void SetStartPostion(engine::Vec3 pos);
  /// The flight begins.
  void StartToMove();
  /// The pile was struck: the icon drops.
  void ElementDrop();
  /// Show or hide the flying icon (for animation events).
  void TurnOnFloating();
  void TurnOffFloating();
  void SetFloatingActive(bool isActive);
  /// The flight is under way.
  bool Moving() const { return _allowMove; }
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Update() override;

 private:
  void MoveIcon(float dt);
  engine::Vec3 _posStart{};
  engine::Vec3 _speed{};
  engine::Vec3 _scaleSpeed{};
  float _totalDistance = 0;
  float _maxDistance = 0;
  bool _allowMove = false;
  uint64_t flight_ = 0;
};

/// The hero of the JTW hit game ("JTWFGGukoElement", one live at a time): a strike shows the
/// floating marker at the hero's cell, fights, and hits `_duration` seconds later.
class JTWFGGukoElement : public engine::Component {
 public:
  /// The live hero (empty when none).
  static JTWFGGukoElement* Instance() { return _instance.Get(); }

  /// The hero's animators: "Fight" and "Trigger" (lose), "Hit", and the marker's "win".
  engine::Handle<engine::Animator> _anim, _stateAnim, _floatAnim;
  /// The floating strike marker.
  engine::Handle<engine::GameObject> _position;
  /// Seconds from a strike's start to its hit.
  float _duration = 0.5f;
  /// What Extend and Shorten move, and their stops (left, middle, right).
  engine::Handle<engine::GameObject> _gukoPos, _posL, _posM, _posR;
  /// Units per second of Extend and Shorten.
  float _speed = 400;

  /// A strike at `pos` (world); `actOnHit` runs when it hits (never once the hero is gone).
  void StartHit(engine::Vec3 pos, std::function<void()> actOnHit);
  /// The strike hits.
  void Hit();
  /// The hero loses.
  void Lose();
  /// Moves the hero out to the right stop (from the middle), then back to the middle.
  void Extend(std::function<void()> onExtendOver);
  /// Moves the hero in from the left stop to the middle.
  void Shorten(std::function<void()> onShortenOver);
  /// "JTWFGHitGameOver": the marker is hidden.
  void CloseFloatingObj(const std::string& s, const engine::Boxed& o);
  /// A strike is waiting for its hit.
  bool Striking() const { return static_cast<bool>(_onHit); }
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Move(engine::Vec3 speed, bool movingRight, std::function<void()> onOver);
  static inline engine::Handle<JTWFGGukoElement> _instance;
  std::function<void()> _onHit;
  engine::ScopedConnection hitGameOver_;
  uint64_t strike_ = 0;
};

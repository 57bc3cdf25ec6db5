#pragma once
// Particle systems, simulated headlessly once per frame: emission over time and in bursts from a
// point, circle, sphere or box shape, start lifetime, speed, size and colour (random between two
// values), gravity, and the live particles themselves, which code may read, change and write
// back (coin flights pull particles to a target this way).
//
// Life: Play starts emitting (from the start when stopped); a non-looping system stops emitting
// after `duration` and stops playing when its last particle has died; Stop ends the emission at
// once (isPlaying turns false) and, unless told to clear, lets the live particles finish. When a
// played system has no particles left and emits no more, `stopAction` runs (nothing, deactivate
// or destroy the object) and `stopped` is called. Positions are in the system's local space or
// in world space (`simulationSpace`); velocities in the same space.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/delegate.h"
#include "engine/fields.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/ui/ui_enums.h"

namespace engine::effects {

/// One live particle.
struct Particle {
  Vec3 position{};
  Vec3 velocity{};
  /// Degrees per second around x, y and z.
  Vec3 angularVelocity3D{};
  /// Degrees around x, y and z.
  Vec3 rotation3D{};
  float startLifetime = 1;
  /// Seconds left; a particle at 0 or below dies at the next step.
  float remainingLifetime = 1;
  float startSize = 1;
  Color startColor{1, 1, 1, 1};
  uint32_t randomSeed = 0;

  /// Rotation speed around z (degrees per second).
  float angularVelocity() const { return angularVelocity3D.z; }
  void SetAngularVelocity(float v) { angularVelocity3D.z = v; }
};

/// Where particles live.
enum class SimulationSpace : int32_t { Local = 0, World = 1 };
/// What happens when a played system has finished.
enum class StopAction : int32_t { None = 0, Disable = 1, Destroy = 2, Callback = 3 };
/// What Stop does with the live particles.
enum class StopBehavior : int32_t { StopEmittingAndClear = 0, StopEmitting = 1 };
/// Where new particles appear.
enum class EmitShape : int32_t { Point = 0, Circle = 1, Sphere = 2, Box = 3 };

/// A value picked between two bounds for each new particle (equal bounds: a constant).
struct FloatRange {
  float min = 0, max = 0;
  float Pick(Rng& rng) const;
  void ReadFields(Fields& fields);
};

/// A burst of particles at a time of each cycle.
struct Burst {
  float time = 0;
  int count = 0;
  void ReadFields(Fields& fields);
};

/// A particle system.
class ParticleSystem : public Component {
 public:
  // ---- main ----
  /// Seconds of one emission cycle.
  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  FloatRange startLifetime{5, 5};
  FloatRange startSpeed{5, 5};
  FloatRange startSize{1, 1};
  /// New particles take a colour between these two (per channel).
  Color startColorMin{1, 1, 1, 1}, startColorMax{1, 1, 1, 1};
  FloatRange startRotation{0, 0};
  /// Scale of the standard gravity (9.81 down along y) applied to the particles.
  float gravityModifier = 0;
  /// Multiplies gravityModifier.
  float gravityModifierMultiplier = 1;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  /// Multiplies the frame time.
  float simulationSpeed = 1;
  /// Steps with unscaled time.
  bool useUnscaledTime = false;
  /// Most live particles; emission beyond it is dropped.
  int maxParticles = 1000;
  StopAction stopAction = StopAction::None;
  // ---- emission ----
  bool emissionEnabled = true;
  /// Particles per second.
  float rateOverTime = 10;
  std::vector<Burst> bursts;
  // ---- shape ----
  EmitShape shape = EmitShape::Point;
  float radius = 1;
  Vec3 boxSize{1, 1, 1};
  /// Direction of the start velocity (local space).
  Vec3 direction{0, 1, 0};
  /// Half-angle in degrees of the cone of start directions around `direction`.
  float spreadAngle = 0;
  /// Seed of the system's random sequence (0: seeded from the machine).
  int32_t randomSeed = 0;

  /// Called when a played system has finished (after its stop action).
  Multicast<> stopped;

  /// Starts or resumes playing.
  void Play();
  /// Stops emitting; with StopEmittingAndClear the live particles go too.
  void Stop(StopBehavior behavior = StopBehavior::StopEmitting);
  /// Stop with the live particles left to finish (for scene-wired calls).
  void StopEmitting() { Stop(StopBehavior::StopEmitting); }
  /// Freezes the simulation (Play resumes it).
  void Pause();
  /// Removes every live particle.
  void Clear();
  /// Emits `count` particles now (also while stopped).
  void Emit(int count);
  /// Advances the simulation by `seconds` at once.
  void Simulate(float seconds);

  /// True from Play until Stop, or until a non-looping system's last particle died.
  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped; }
  /// True while new particles are made.
  bool isEmitting() const;
  /// True while playing or while particles live.
  bool IsAlive() const { return isPlaying() || !particles_.empty(); }
  /// Number of live particles.
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Seconds into the current cycle.
  float time() const { return time_; }

  /// Copies up to buffer.size() live particles into `buffer`; returns how many were copied.
  int GetParticles(std::vector<Particle>& buffer) const;
  /// Replaces the live particles with the first `count` of `buffer` (capped at maxParticles).
  void SetParticles(const std::vector<Particle>& buffer, int count);
  /// The live particles (read only).
  const std::vector<Particle>& Particles() const { return particles_; }

  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  enum class State { Stopped, Playing, Paused };
  void Step(float dt);
  void EmitOne();
  void Finish();
  Rng& Random();

  std::vector<Particle> particles_;
  State state_ = State::Stopped;
  float time_ = 0;
  float emit_accumulator_ = 0;
  bool emitting_ = false;
  bool finished_ = true;  // the stop action ran for the last play
  bool seeded_ = false;
  Rng rng_;
};

/// How a particle system's particles are drawn in the world: the material they are drawn with.
class ParticleSystemRenderer : public Component {
 public:
  /// The material's name.
  std::string material;
  void ReadFields(Fields& fields) override;
};

/// Draws a particle system's particles inside a UI canvas, with its own material.
class UIParticle : public Component {
 public:
  /// The material's name.
  std::string material;
  void ReadFields(Fields& fields) override;
};

}  // namespace engine::effects

ENGINE_UI_ENUM_NAMES(engine::effects::SimulationSpace, {"Local", Local}, {"World", World})
ENGINE_UI_ENUM_NAMES(engine::effects::StopAction, {"None", None}, {"Disable", Disable}, {"Destroy", Destroy},
                     {"Callback", Callback})
ENGINE_UI_ENUM_NAMES(engine::effects::EmitShape, {"Point", Point}, {"Circle", Circle}, {"Sphere", Sphere}, {"Box", Box})

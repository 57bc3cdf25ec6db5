/*
 * Simulates particles in time steps: Update and Simulate both feed Step, which moves and ages the
 * live particles, removes the dead, emits new ones and then detects the end of the run. Play, Emit
 * and Step create particles through EmitOne, which enforces the cap. Play clears finished_ and
 * Finish sets it, so the stop action and the stopped callbacks run at most once per play.
 */
#include "engine/effects/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"

namespace engine::effects {

namespace {

constexpr float kGravity = 9.81f;

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// A range is a number (both bounds) or {"min": .., "max": ..}.
void ReadRange(Fields& f, std::string_view key, FloatRange& out) {
  const nlohmann::json* raw = f.Raw(key);
  if (raw && raw->is_number()) {
    out.min = out.max = raw->get<float>();
    return;
  }
  f.Read(key, out);
}

}  // namespace

float FloatRange::Pick(Rng& rng) const {
  // Equal bounds draw no random number, so turning a constant into a range shifts all later draws
  // of a seeded system.
  if (min == max) return min;
  return Lerp(min, max, static_cast<float>(rng.NextDouble()));
}

void FloatRange::ReadFields(Fields& f) {
  f.Read("min", min);
  f.Read("max", max);
}

void Burst::ReadFields(Fields& f) {
  f.Read("time", time);
  f.Read("count", count);
}

Rng& ParticleSystem::Random() {
  // Seeding waits for the first draw so that fields loaded before it count; later changes to
  // randomSeed are ignored.
  if (!seeded_) {
    if (randomSeed != 0) rng_ = Rng(randomSeed);
    seeded_ = true;
  }
  return rng_;
}

bool ParticleSystem::isEmitting() const { return state_ == State::Playing && emitting_; }

void ParticleSystem::Play() {
  // Resuming keeps the cycle time and the fractional particle; only a start from Stopped resets
  // them. Particles left from an earlier run stay in both cases.
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  if (state_ == State::Playing) return;
  state_ = State::Playing;
  time_ = 0;
  emit_accumulator_ = 0;
  emitting_ = true;
  finished_ = false;
  // Bursts at time 0 go out at once.
  if (emissionEnabled)
    for (const Burst& b : bursts)
      if (b.time <= 0)
        for (int i = 0; i < b.count; ++i) EmitOne();
}

void ParticleSystem::Stop(StopBehavior behavior) {
  if (state_ != State::Stopped) {
    state_ = State::Stopped;
    emitting_ = false;
  }
  if (behavior == StopBehavior::StopEmittingAndClear) particles_.clear();
  // With particles still alive, Step calls Finish after the last one dies. This runs even when
  // already stopped, so a second Stop that clears can end the wait.
  if (particles_.empty()) Finish();
}

void ParticleSystem::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void ParticleSystem::Clear() { particles_.clear(); }

// Before the first Play or after a finish, finished_ is true, so particles emitted then die
// without running the stop action.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  // Tested before any draw, so a dropped particle leaves the random sequence unchanged.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Rng& rng = Random();
  Particle p;
  auto unit = [&] { return static_cast<float>(rng.NextDouble()) * 2.f - 1.f; };
  Vec3 local{};
  switch (shape) {
    case EmitShape::Point: break;
    case EmitShape::Circle: {
      float a = static_cast<float>(rng.NextDouble()) * 6.2831853f;
      // The square root spreads points evenly over the area: a draw of 0.25 gives half the radius,
      // which encloses a quarter of the disc.
      float r = radius * std::sqrt(static_cast<float>(rng.NextDouble()));
      local = {std::cos(a) * r, std::sin(a) * r, 0};
      break;
    }
    case EmitShape::Sphere: {
      Vec3 v;
      // Redraws until the point of the cube falls inside the unit ball, which keeps the density
      // even but makes the number of draws vary.
      do v = {unit(), unit(), unit()};
      while (Vec3::Dot(v, v) > 1.f);
      local = v * radius;
      break;
    }
    case EmitShape::Box: local = {unit() * boxSize.x / 2, unit() * boxSize.y / 2, unit() * boxSize.z / 2}; break;
  }
  Vec3 dir = direction.Normalized();
  if (spreadAngle > 0) {
    // A random tilt of up to spreadAngle around an axis perpendicular to the direction.
    Vec3 axis = Vec3::Cross(dir, std::fabs(dir.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0}).Normalized();
    Quat spin = Quat::AngleAxis(static_cast<float>(rng.NextDouble()) * 360.f, dir);
    Quat tilt = Quat::AngleAxis(unit() * spreadAngle, spin * axis);
    dir = tilt * dir;
  }
  float speed = startSpeed.Pick(rng);
  p.velocity = dir * speed;
  p.position = local;
  // Converted once at birth, so later moves of the object don't carry world-space particles along.
  // Velocity is only rotated, so the object's scale doesn't change the speed.
  if (simulationSpace == SimulationSpace::World) {
    p.position = transform().TransformPoint(local);
    p.velocity = transform().Rotation() * p.velocity;
  }
  // Keeps startLifetime above zero even when the range yields zero or less.
  p.startLifetime = std::max(0.0001f, startLifetime.Pick(rng));
  p.remainingLifetime = p.startLifetime;
  p.startSize = startSize.Pick(rng);
  float t = static_cast<float>(rng.NextDouble());
  p.startColor = Color::Lerp(startColorMin, startColorMax, t);
  p.rotation3D = {0, 0, startRotation.Pick(rng)};
  p.randomSeed = static_cast<uint32_t>(rng.Next());
  particles_.push_back(p);
}

void ParticleSystem::Step(float dt) {
  // A stopped system still steps, so its remaining particles can finish.
  if (dt <= 0 || state_ == State::Paused) return;
  // Move and age the particles; the dead ones go.
  const float g = -kGravity * gravityModifier * gravityModifierMultiplier;
  // Velocity changes before position, so gravity already counts in a particle's first step.
  for (Particle& p : particles_) {
    p.remainingLifetime -= dt;
    p.velocity.y += g * dt;
    p.position = p.position + p.velocity * dt;
    p.rotation3D = p.rotation3D + p.angularVelocity3D * dt;
  }
  // Removal comes before emission to free room under maxParticles; new particles first age in the
  // next step.
  std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
  if (state_ == State::Playing && emitting_) {
    const float before = time_;
    time_ += dt;
    if (emissionEnabled) {
      // A one-shot system counts only time before its end: with duration 5, a step of 0.3 from 4.9
      // emits for 0.1 seconds.
      const float span = loop ? dt : std::max(0.f, std::min(time_, duration) - before);
      emit_accumulator_ += rateOverTime * span;
      // A hair of tolerance so sums of float steps that make a whole particle give it.
      int n = static_cast<int>(std::floor(emit_accumulator_ + 1e-4f));
      // The fraction carries over to later steps; the tolerance can leave it slightly below zero,
      // which the next step makes up.
      emit_accumulator_ -= static_cast<float>(n);
      for (int i = 0; i < n; ++i) EmitOne();
      // Bursts whose time was passed in this step (each cycle for looping systems).
      for (const Burst& b : bursts) {
        // Play and the cycle wrap below send these, so handling them here would emit them twice.
        if (b.time <= 0) continue;
        if (duration > 0 && loop) {
          // time_ is not wrapped yet. With duration 5, a step from 4.9 to 5.3 checks cycles 0 and
          // 1, and a burst at 0.2 fires at 5.2.
          float c0 = std::floor(before / duration), c1 = std::floor(time_ / duration);
          for (float c = c0; c <= c1; ++c) {
            float at = c * duration + b.time;
            if (at > before && at <= time_)
              for (int i = 0; i < b.count; ++i) EmitOne();
          }
        } else if (b.time > before && b.time <= time_ && b.time <= duration) {
          for (int i = 0; i < b.count; ++i) EmitOne();
        }
      }
    }
    if (loop) {
      if (duration > 0 && time_ >= duration) {
        // Keeps the overshoot, so 5.3 becomes 0.3 and cycles don't drift.
        time_ = std::fmod(time_, duration);
        // A new cycle starts: its time-0 bursts go out.
        if (emissionEnabled)
          for (const Burst& b : bursts)
            if (b.time <= 0)
              for (int i = 0; i < b.count; ++i) EmitOne();
      }
    } else if (time_ >= duration) {
      time_ = duration;
      // The state stays Playing until the last particle dies.
      emitting_ = false;
    }
  }
  if (!emitting_ && particles_.empty() && !finished_) {
    // Set before Finish so that stopped callbacks see a stopped system and can call Play again.
    if (state_ == State::Playing) state_ = State::Stopped;
    Finish();
  }
}

void ParticleSystem::Finish() {
  if (finished_) return;
  // Set before the action, so a Stop made from within it can't run it a second time.
  finished_ = true;
  // The action may destroy this component, so the handle is checked before the member stopped is
  // used.
  Handle<ParticleSystem> self(this);
  switch (stopAction) {
    case StopAction::Disable: gameObject().SetActive(false); break;
    case StopAction::Destroy: engine::Destroy(&gameObject()); break;
    default: break;
  }
  if (self) stopped.Invoke();
}

void ParticleSystem::Simulate(float seconds) {
  // Fixed sub-steps keep long jumps close to frame-by-frame stepping.
  while (seconds > 0) {
    // simulationSpeed is not applied here, only in Update. While paused, Step ignores these
    // sub-steps.
    float dt = std::min(seconds, 1.f / 30.f);
    Step(dt);
    seconds -= dt;
  }
}

int ParticleSystem::GetParticles(std::vector<Particle>& buffer) const {
  // The caller sizes the buffer first; an empty one receives nothing.
  const size_t n = std::min(buffer.size(), particles_.size());
  std::copy_n(particles_.begin(), n, buffer.begin());
  return static_cast<int>(n);
}

void ParticleSystem::SetParticles(const std::vector<Particle>& buffer, int count) {
  count = std::clamp(count, 0, std::min(static_cast<int>(buffer.size()), maxParticles));
  // Writing back fewer particles than GetParticles returned removes the rest.
  particles_.assign(buffer.begin(), buffer.begin() + count);
}

void ParticleSystem::OnEnable() {
  // Re-enabling a playing system doesn't restart it, but a paused one resumes.
  if (playOnAwake) Play();
}

void ParticleSystem::Update() {
  const float dt = (useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime) * simulationSpeed;
  Step(dt);
}

void ParticleSystemRenderer::ReadFields(Fields& f) { f.Read("material", material); }

void UIParticle::ReadFields(Fields& f) { f.Read("material", material); }

void ParticleSystem::ReadFields(Fields& f) {
  f.Read("duration", duration);
  f.Read("loop", loop);
  f.Read("playOnAwake", playOnAwake);
  ReadRange(f, "startLifetime", startLifetime);
  ReadRange(f, "startSpeed", startSpeed);
  ReadRange(f, "startSize", startSize);
  ReadRange(f, "startRotation", startRotation);
  // Read first so that explicit startColorMin and startColorMax entries override the single
  // colour.
  if (f.Read("startColor", startColorMin)) startColorMax = startColorMin;
  f.Read("startColorMin", startColorMin);
  f.Read("startColorMax", startColorMax);
  f.Read("gravityModifier", gravityModifier);
  f.Read("gravityModifierMultiplier", gravityModifierMultiplier);
  f.Read("simulationSpace", simulationSpace);
  f.Read("simulationSpeed", simulationSpeed);
  f.Read("useUnscaledTime", useUnscaledTime);
  f.Read("maxParticles", maxParticles);
  f.Read("stopAction", stopAction);
  f.Read("emissionEnabled", emissionEnabled);
  f.Read("rateOverTime", rateOverTime);
  f.Read("bursts", bursts);
  f.Read("shape", shape);
  f.Read("radius", radius);
  f.Read("boxSize", boxSize);
  f.Read("direction", direction);
  f.Read("spreadAngle", spreadAngle);
  f.Read("randomSeed", randomSeed);
  // SetParticles uses this as an upper bound with 0 as the lower one, so it must not be negative.
  if (maxParticles < 0) maxParticles = 0;
}

}  // namespace engine::effects

/*
 * Flies a burst of particles to a point 10 above the recorded target. Enabling the object takes
 * the record, places the emitter and starts the Fly routine, whose only result is the bStartMove
 * flag. Move then pulls the particles in step by step, and the first arrival writes its position
 * back into the record and deactivates the object.
 */
#include "slot/themes/collect/slot_fly_treasure.h"

#include <algorithm>

#include "engine/time.h"

namespace {
// The clamp makes a long frame land on the target instead of overshooting: Move passes dt * 5,
// which at 0.25 s would be 1.25.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }
}  // namespace

void SlotFlyTreasure::OnEnable() {
  transform().localScale = {1, 1, 1};
  data = TakeSpawnData();
  if (!prepared_) {
    prepared_ = true;
    ps = GetComponent<engine::effects::ParticleSystem>();
    if (engine::effects::ParticleSystem* system = ps.Get()) {
      system->maxParticles = std::max(data->CoinCount, 0);
      system->simulationSpace = engine::effects::SimulationSpace::World;
      y = system->transform().Position().y;
    }
  }
  transform().SetPosition(data->Pos);
  targetPos = data->TargetPos + engine::Vec3{0, 10, 0};
  bStartMove = false;
  if (delayTime > 0) StartCoroutine(Fly());
}

engine::Routine SlotFlyTreasure::Fly() {
  co_await engine::WaitForSeconds{delayTime};
  if (engine::effects::ParticleSystem* system = ps.Get(); system && system->isPlaying()) bStartMove = true;
}

void SlotFlyTreasure::Move() {
  engine::effects::ParticleSystem* system = ps.Get();
  if (!system) {
    bStartMove = false;
    return;
  }
  particles.resize(static_cast<size_t>(system->particleCount()));
  const int count = system->GetParticles(particles);
  const float dt = engine::Time::deltaTime;
  bool arrived = false;
  for (int i = 0; i < std::min(count, kSteered); ++i) {
    engine::effects::Particle& p = particles[static_cast<size_t>(i)];
    p.velocity = {};
    if ((p.position - targetPos).Length() > triggerDis) {
      // At a dt of 0.02, x closes 10% of its gap and y 20%, so the height settles sooner.
      p.position.x = Lerp(p.position.x, targetPos.x, dt * 5);
      p.position.y = Lerp(p.position.y, targetPos.y, dt * 10);
      p.position.z = targetPos.z;
      y = p.position.y;
    } else if (!arrived) {
      arrived = true;
      bStartMove = false;
      data->Pos = targetPos;
      data->Pos.z = 0;
    }
  }
  system->SetParticles(particles, count);
  if (arrived) gameObject().SetActive(false);
}

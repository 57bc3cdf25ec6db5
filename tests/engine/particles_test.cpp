// Particle systems stepped by frames: emission, bursts, the particle cap, life and stop
// actions, gravity, and reading, changing and writing back the live particles.
#include <gtest/gtest.h>

#include <vector>

#include "engine/application.h"
#include "engine/effects/particle_system.h"
#include "engine/object.h"

namespace {

using engine::effects::Particle;
using engine::effects::ParticleSystem;

// Each test gets a fresh clock and application, because gtest builds a new fixture per test, and
// time passes only when a test runs frames. The clock is declared before the application that
// holds its address, so it is also destroyed after it.
class ParticlesTest : public ::testing::Test {
 protected:
  // The object is kept inactive while the fields are set, since activating it starts play with
  // whatever values are there. Equal range ends give every particle the same lifetime, and zero
  // speed keeps motion out of the counts.
  ParticleSystem* System(bool loop, float rate, float lifetime) {
    engine::GameObject* o = engine::GameObject::Create("Sparks");
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->loop = loop;
    ps->rateOverTime = rate;
    ps->startLifetime = {lifetime, lifetime};
    ps->startSpeed = {0, 0};
    ps->randomSeed = 7;
    o->SetActive(true);  // plays on awake
    return ps;
  }
  engine::ManualClock clock;
  engine::Application app{&clock};
};

TEST_F(ParticlesTest, EmitsAtItsRateUpToTheCap) {
  struct Case {
    float rate;
    int maxParticles;
    int frames;  // of 0.1 s
    int expected;
  };
  // Lifetime is 100 s, so nothing dies: 10 per second over 25 frames of 0.1 s gives 25, while 100
  // per second would give 100 but stops at the cap of 5.
  const Case cases[] = {{10, 1000, 10, 10}, {10, 1000, 25, 25}, {100, 5, 10, 5}, {0, 1000, 10, 0}};
  for (const Case& c : cases) {
    ParticleSystem* ps = System(true, c.rate, 100);
    ps->maxParticles = c.maxParticles;
    EXPECT_TRUE(ps->isPlaying());
    app.RunFrames(c.frames, 0.1);
    EXPECT_EQ(ps->particleCount(), c.expected) << c.rate << " " << c.maxParticles;
    engine::Destroy(&ps->gameObject());
    // Destruction waits for the end of a frame, so this tick removes the system before the next
    // case.
    app.Tick();
  }
}

TEST_F(ParticlesTest, BurstsGoOutAtTheirTimes) {
  ParticleSystem* ps = System(false, 0, 100);
  // Activation already started play, so the run is ended before the bursts are set and Play begins
  // again from time zero.
  ps->Stop(engine::effects::StopBehavior::StopEmittingAndClear);
  ps->duration = 2;
  ps->bursts = {{0, 3}, {0.5f, 2}};
  ps->Play();
  // The burst at time 0 leaves within Play, before any frame. The checks at 0.4 s and 0.6 s then
  // bracket the one at 0.5 s.
  EXPECT_EQ(ps->particleCount(), 3);
  app.RunFrames(4, 0.1);
  EXPECT_EQ(ps->particleCount(), 3);
  app.RunFrames(2, 0.1);
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticlesTest, NonLoopingSystemStopsWhenItsLastParticleDiesAndRunsItsStopAction) {
  ParticleSystem* ps = System(false, 10, 0.45f);
  ps->duration = 1;
  ps->stopAction = engine::effects::StopAction::Disable;
  int stops = 0;
  ps->stopped.Add(engine::Callback<>::From([&] { ++stops; }));
  app.RunFrames(10, 0.1);  // the emission ends after one second
  EXPECT_FALSE(ps->isEmitting());
  // Particles born in the last 0.45 s are still alive, which keeps the system playing; five more
  // frames (0.5 s) outlast them.
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_GT(ps->particleCount(), 0);
  app.RunFrames(5, 0.1);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->gameObject().ActiveSelf());
  EXPECT_EQ(stops, 1);
}

TEST_F(ParticlesTest, StopEndsPlayingAtOnceAndLetsParticlesFinishUnlessCleared) {
  ParticleSystem* ps = System(true, 10, 1);
  app.RunFrames(5, 0.1);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 5);
  app.RunFrames(3, 0.1);
  EXPECT_EQ(ps->particleCount(), 5);  // no new ones, none old enough to die yet
  app.RunFrames(10, 0.1);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  app.RunFrames(3, 0.1);
  ps->Stop(engine::effects::StopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, LiveParticlesCanBeReadChangedAndWrittenBack) {
  ParticleSystem* ps = System(true, 0, 10);
  ps->Emit(4);
  std::vector<Particle> buffer(static_cast<size_t>(ps->maxParticles));
  int n = ps->GetParticles(buffer);
  ASSERT_EQ(n, 4);
  for (int i = 0; i < n; ++i) {
    buffer[i].position = {0, 0, 0};
    // Over one 0.1 s step, a speed of 10 * i moves particle i by i units, so survivors end at x =
    // 0, 1 and 2.
    buffer[i].velocity = {10.f * static_cast<float>(i), 0, 0};
  }
  buffer[3].remainingLifetime = 0;  // dies at the next step
  ps->SetParticles(buffer, n);
  app.Tick(0.1);
  n = ps->GetParticles(buffer);
  ASSERT_EQ(n, 3);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(buffer[i].position.x, static_cast<float>(i), 1e-4f);
  // A buffer smaller than the live count gets what fits.
  std::vector<Particle> small(2);
  EXPECT_EQ(ps->GetParticles(small), 2);
}

TEST_F(ParticlesTest, GravityAndWorldSpace) {
  ParticleSystem* ps = System(true, 0, 10);
  ps->gravityModifier = 1;
  ps->simulationSpace = engine::effects::SimulationSpace::World;
  ps->transform().SetPosition({5, 6, 0});
  ps->Emit(1);
  EXPECT_EQ(ps->Particles()[0].position, (engine::Vec3{5, 6, 0}));
  app.RunFrames(10, 0.1);
  // Ten steps of 0.1 s at 9.81 add up to one second of fall.
  EXPECT_NEAR(ps->Particles()[0].velocity.y, -9.81f, 1e-3f);
  ps->gravityModifierMultiplier = 0;
  const float vy = ps->Particles()[0].velocity.y;
  app.Tick(0.1);
  EXPECT_EQ(ps->Particles()[0].velocity.y, vy);
}

}  // namespace

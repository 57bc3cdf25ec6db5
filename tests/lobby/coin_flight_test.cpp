// Coin flights: the curve's control points per shape, a particle's place on the curve over its
// whole lifetime, and the shipped lobby's flight service: overlapping flights keep each other's
// money bars, each flight's end callback runs once and finished flights are reused.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/effects/particle_system.h"
#include "engine/scene_data.h"
#include "engine/time.h"
#include "lobby/rewards/floating_coin.h"

namespace {

TEST(CoinCurveTest, ControlPointsFollowTheShape) {
  struct Case {
    CoinMoveType type;
    engine::Vec2 ctrl1, ctrl2;
  };
  const Case cases[] = {
      {CoinMoveType::S, {50, -25}, {50, 25}},
      {CoinMoveType::Left, {50, 25}, {50, 25}},
      {CoinMoveType::Right, {50, -25}, {50, -25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const CoinCurve curve = CoinCurve::Make({0, 0}, {100, 0}, 0.5f, c.type);
    EXPECT_FLOAT_EQ(curve.ctrl1.x, c.ctrl1.x);
    EXPECT_FLOAT_EQ(curve.ctrl1.y, c.ctrl1.y);
    EXPECT_FLOAT_EQ(curve.ctrl2.x, c.ctrl2.x);
    EXPECT_FLOAT_EQ(curve.ctrl2.y, c.ctrl2.y);
    EXPECT_FLOAT_EQ(curve.At(0).x, 0);
    EXPECT_FLOAT_EQ(curve.At(1).x, 100);
    EXPECT_FLOAT_EQ(curve.At(2).x, 100) << "time is clamped";
  }
  // An unknown shape keeps the previous control points.
  const CoinCurve before = CoinCurve::Make({0, 0}, {100, 0}, 0.5f, CoinMoveType::Left);
  const CoinCurve after = CoinCurve::Make({0, 0}, {10, 10}, 1.f, static_cast<CoinMoveType>(7), before);
  EXPECT_FLOAT_EQ(after.ctrl1.y, 25);
  EXPECT_FLOAT_EQ(after.to.x, 10);
}

TEST(CoinCurveTest, AParticleArrivesAfterOneSecondOfLifeAtMost) {
  struct Case {
    float start, remaining, frame, t;
  };
  // The lived seconds count as they are; only the frame step is a share of the lifetime.
  const Case cases[] = {
      {2.f, 2.f, 0.f, 0.f},      // just born
      {2.f, 1.5f, 0.f, 0.5f},    // half a second lived: half way
      {2.f, 1.f, 0.f, 1.f},      // one second lived: at the target although it lives on
      {2.f, 1.9f, 0.5f, 0.35f},  // one frame ahead, as a share of the lifetime
      {1.f, 0.f, 0.1f, 1.f},     // clamped at the end
      {0.f, 0.f, 0.f, 1.f},      // no lifetime: at the target
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " / " + std::to_string(c.remaining));
    EXPECT_FLOAT_EQ(CoinCurve::ParticleTime(c.start, c.remaining, c.frame), c.t);
  }
}

class ShippedCoinFlightTest : public clienttest::InProcessClient {
 protected:
  void SetUp() override {
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return FloatingCoinSystem::Instance() != nullptr; }, 5)) << "the lobby has the service";
  }
  // The layer's bars and mask (inactive objects, so by the service's own references).
  static bool Active(const char* name) {
    FloatingCoinSystem* s = FloatingCoinSystem::Instance();
    const std::string n = name;
    engine::GameObject* o = n == "GoldBar"     ? s->_moneyBar.Get()
                            : n == "SilverBar" ? s->_moneyBarSilver.Get()
                                               : s->_mask.Get();
    return o != nullptr && o->ActiveSelf();
  }
};

TEST_F(ShippedCoinFlightTest, OverlappingFlightsEachEndOnceAndTheFirstToLandHidesTheBars) {
  FloatingCoinSystem* service = FloatingCoinSystem::Instance();
  ASSERT_NE(service->_moneyBar.Get(), nullptr);
  EXPECT_FALSE(Active("GoldBar"));
  int goldDone = 0, silverDone = 0;
  service->RetrieveMoney(
      true, 200, {0, 0}, 0.7f, [&] { ++goldDone; }, /*maskable=*/true);
  EXPECT_TRUE(Active("GoldBar"));
  EXPECT_TRUE(Active("Mask"));
  RunFor(0.3);
  service->RetrieveMoney(
      false, 200, {100, 0}, 0.7f, [&] { ++silverDone; }, /*maskable=*/false);
  EXPECT_EQ(service->MadeCount(), 2) << "two flights in the air take two objects";
  // Each flight draws its coins and lights with its own currency's materials.
  engine::GameObject* flights = engine::Find("CoinFlightLayer/Flights");
  ASSERT_NE(flights, nullptr);
  ASSERT_EQ(flights->transform().ChildCount(), 2);
  for (int i = 0; i < 2; ++i) {
    FloatingCoin* coin = flights->transform().GetChild(i)->gameObject().GetComponent<FloatingCoin>();
    ASSERT_NE(coin, nullptr);
    const bool gold = i == 0;
    const std::pair<engine::Handle<engine::GameObject>, std::string> drawn[] = {
        {coin->_particles.at(0), gold ? coin->_goldMaterial : coin->_silverMaterial},
        {coin->_lights01.at(0), gold ? coin->_goldLight01Material : coin->_silverLight01Material},
        {coin->_lights02.at(0), gold ? coin->_goldLight02Material : coin->_silverLight02Material}};
    for (const auto& [object, material] : drawn) {
      ASSERT_NE(object.Get(), nullptr);
      EXPECT_FALSE(material.empty());
      EXPECT_EQ(object.Get()->GetComponent<engine::effects::ParticleSystemRenderer>()->material, material);
      EXPECT_EQ(object.Get()->GetComponent<engine::effects::UIParticle>()->material, material);
    }
  }

  // The bars and the mask follow the latest call: the silver bar, no mask.
  EXPECT_FALSE(Active("GoldBar"));
  EXPECT_TRUE(Active("SilverBar"));
  EXPECT_FALSE(Active("Mask"));
  // The first flight to land already hides the bars and the mask, the other still flying.
  ASSERT_TRUE(RunUntil([&] { return goldDone == 1; }, 5));
  EXPECT_EQ(silverDone, 0);
  EXPECT_FALSE(Active("SilverBar")) << "hidden although the silver flight still flies";
  ASSERT_TRUE(RunUntil([&] { return silverDone == 1; }, 5));
  EXPECT_FALSE(Active("SilverBar"));
  RunFor(2);
  EXPECT_EQ(goldDone, 1) << "each end callback runs once";
  EXPECT_EQ(silverDone, 1);
  EXPECT_EQ(service->IdleCount(), 2);

  // The next flight reuses a finished one.
  int again = 0;
  service->Show(
      true, 200, {0, 0}, {50, 50}, 1.f, [&] { ++again; }, false, CoinMoveType::Left);
  EXPECT_EQ(service->MadeCount(), 2);
  EXPECT_FALSE(Active("GoldBar")) << "a point-to-point flight shows no bar";
  ASSERT_TRUE(RunUntil([&] { return again == 1; }, 5));
}

TEST_F(ShippedCoinFlightTest, ParticlesSitOnTheCurveByTheirAge) {
  FloatingCoinSystem* service = FloatingCoinSystem::Instance();
  bool done = false;
  service->Show(
      false, 200, {-300, -200}, {300, 250}, 0.5f, [&] { done = true; }, false, CoinMoveType::S);
  engine::GameObject* flights = engine::Find("CoinFlightLayer/Flights");
  ASSERT_NE(flights, nullptr);
  ASSERT_EQ(flights->transform().ChildCount(), 1);
  FloatingCoin* coin = flights->transform().GetChild(0)->gameObject().GetComponent<FloatingCoin>();
  ASSERT_NE(coin, nullptr);
  engine::effects::ParticleSystem* coins = coin->_particleSets.at(0).ParticleSys.Get();
  ASSERT_NE(coins, nullptr);
  int checked = 0;
  for (int frame = 0; frame < 90 && !done; ++frame) {
    RunFor(clienttest::kFrame);
    for (const engine::effects::Particle& p : coins->Particles()) {
      const engine::Vec2 expected =
          coin->Curve().At(CoinCurve::ParticleTime(p.startLifetime, p.remainingLifetime, engine::Time::deltaTime));
      EXPECT_NEAR(p.position.x, expected.x, 0.5f);
      EXPECT_NEAR(p.position.y, expected.y, 0.5f);
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
  ASSERT_TRUE(RunUntil([&] { return done; }, 5));
}

}  // namespace

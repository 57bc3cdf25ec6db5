// The HP-bar table on its shipped layer and fish templates: the bet rule, the bar's drain, hidden
// bars of a wave, the bonus rule of special fish, and the bar's end with its fish.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/physics2d.h"
#include "fish/fishes/fish_f3.h"
#include "fishes_fixture.h"

namespace fishtest {
namespace {

class FishHPBarTest : public FishesTest {
 protected:
  FishHPBarTest() : FishesTest("FishGame/FishTable/FishLayerF3", true) {}
  FishF3* Spawn(int32_t group, const std::string& id, const std::string& poolName = "small") {
    Queue(group, 4, Now(), Now() + 40, {id}, poolName);
    app.Tick();
    return dynamic_cast<FishF3*>(registry->GetFishData(id));
  }
};

TEST_F(FishHPBarTest, AFishIsHittableOnlyWhileItIsWorthMoreThanTheBet) {
  FishF3* f = Spawn(4, "1");  // 30001: 150 x 0.1 = 15
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->HPBar);
  EXPECT_FLOAT_EQ(f->betvalue, 15);
  // The rule reads the bet of the seat's bet id (ids 4, 5, 6 bet 10, 20, 50), never its list
  // position: each case's position names a bet with the opposite answer.
  struct Case {
    int32_t betId;
    int32_t betIndex;
    int32_t fireType;
    bool hittable;
  };
  for (const Case c : {Case{4, 6, 0, true}, Case{5, 1, 0, false}, Case{5, 1, 6, true}, Case{6, 2, 0, false}}) {
    table.Seat(1).betId = c.betId;
    table.Seat(1).betIndex = c.betIndex;
    table.Seat(1).fireType = c.fireType;
    TriggerManager::Broadcast("CheckHitStatus", TriggerType::Trigger, "false");
    EXPECT_EQ(f->CanHit, c.hittable) << c.betId << " " << c.fireType;
    EXPECT_FLOAT_EQ(f->HPBar->Alpha(), c.hittable ? 1.f : 0.25f);
  }
}

TEST_F(FishHPBarTest, TheBarDrainsByBetOverValueAndNeverEmpties) {
  FishF3* f = Spawn(4, "1");
  ASSERT_NE(f, nullptr);
  FishHPBar* bar = f->HPBar.Get();
  std::vector<float> values;
  int lowAt = -1;
  for (int i = 0; i < 12; ++i) {
    f->Hit(1.5, false);
    values.push_back(bar->HPValue());
    if (lowAt < 0 && bar->lowHp) lowAt = i;
  }
  EXPECT_NEAR(values[0], 0.9f, 1e-5);
  EXPECT_NEAR(values[1], 0.8f, 1e-5);
  EXPECT_FLOAT_EQ(values.back(), 0.03f);
  EXPECT_EQ(lowAt, 8);  // 0.1: the first value below 0.15
  EXPECT_EQ(bar->Frame(), 3);
  // A fish without value: any hit, even one without a bet, leaves the bar at its floor.
  bar->HP = 0;
  for (const double bet : {5.0, 0.0}) {
    bar->HPSlider->SetValueWithoutNotify(1);
    bar->hit(bet);
    EXPECT_FLOAT_EQ(bar->HPValue(), 0.03f) << bet;
  }
}

TEST_F(FishHPBarTest, ABarGrowsWithTheTableCanvasOnce) {
  table.canvasScaleX = 2;
  FishF3* f = Spawn(4, "1");  // 30001: base odds 150, a big fish
  ASSERT_TRUE(f && f->HPBar && f->HPBar->HpObj);
  EXPECT_FLOAT_EQ(f->HPBar->HpObj->transform().localScale.x, 6.f);
  EXPECT_FLOAT_EQ(f->HPBar->BigFishScale.x, 6.f);
}

TEST_F(FishHPBarTest, WaveFishHideTheirBarsAndBarsGoWithTheirFish) {
  FishF3* f = Spawn(4, "1", "fish_wave");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->HPBar && f->HPBar->HpObj);
  EXPECT_FALSE(f->HPBar->HpObj->ActiveSelf());
  FishF3* g = Spawn(5, "2");
  ASSERT_TRUE(g->HPBar && g->HPBar->HpObj);
  EXPECT_TRUE(g->HPBar->HpObj->ActiveSelf());
  engine::GameObject* hpRoot = &layer->transform().Find("HPRoot")->gameObject();
  EXPECT_EQ(hpRoot->ChildCount(), 2);
  g->OnDie();
  app.Tick();
  EXPECT_EQ(hpRoot->ChildCount(), 1);
  EXPECT_FALSE(g->HPBar);
}

TEST_F(FishHPBarTest, ABonusGameLeavesOnlyTypeTwentyThousandFiveHittable) {
  FishF3* f = Spawn(6, "1");  // 20003, a free-spin fish
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isSpecial);
  TriggerManager::Broadcast("SetBonusGameStatus", TriggerType::Trigger, "TRUE");
  EXPECT_FALSE(f->CanHit);
  EXPECT_FLOAT_EQ(f->HPBar->Alpha(), 0.25f);
  TriggerManager::Broadcast("CheckHitStatus", TriggerType::Trigger, "maybe");  // logged, ignored
  EXPECT_FALSE(f->CanHit);
  TriggerManager::Broadcast("SetBonusGameStatus", TriggerType::UnTrigger, "false");
  EXPECT_TRUE(f->CanHit);
  f->TypeID = 20005;
  f->SetHitStatus_Special(true);
  EXPECT_TRUE(f->CanHit);
  // Free-spin fish lose their fixed share per hit.
  f->HPBar->HPSlider->SetValueWithoutNotify(1);
  f->Hit(100, false);
  EXPECT_NEAR(f->HPBar->HPValue(), 1 - 0.0051f, 1e-6);
}

// The proxy of the HP-bar table turns with its fish's heading in the world (whatever the proxies'
// parent does), and in the side view it is placed at the model's own collider once one is added.
TEST_F(FishHPBarTest, TheProxyFollowsTheHeadingAndTheModelsCollider) {
  FishF3* f = Spawn(4, "1");
  ASSERT_NE(f, nullptr);
  app.Tick();  // the proxy is made when the fish starts
  auto* proxy = f->GetComponent<Posto2DF3>();
  ASSERT_TRUE(proxy && proxy->fish2d);
  engine::Transform& p = proxy->fish2d->transform();
  const auto expectHeading = [&](const char* when) {
    const engine::Vec3 h = f->transform().Right();
    const float len = std::sqrt(h.x * h.x + h.y * h.y);
    EXPECT_NEAR(p.Right().x, h.x / len, 1e-4f) << when;
    EXPECT_NEAR(p.Right().y, h.y / len, 1e-4f) << when;
  };
  for (const float turn : {150.f, -60.f}) {
    f->transform().Parent()->localRotation = engine::Quat::Euler({0, 0, turn});
    app.Tick();
    expectHeading("after a turn");
  }
  pool2D->transform().localRotation = engine::Quat::Euler({0, 0, 30});
  app.Tick();
  expectHeading("with the proxies' parent turned");
  f->gameObject().AddComponent<engine::BoxCollider2D>()->SetOffset({7, 5});
  app.Tick();
  const engine::Vec3 w = f->transform().Position();
  EXPECT_NEAR(p.localPosition.x, w.x + 7 - 640, 1e-3f);
  EXPECT_NEAR(p.localPosition.y, w.y + 5 - 360, 1e-3f);
}

}  // namespace
}  // namespace fishtest

namespace fishtest {
namespace {

TEST(FishMaterialState, TheSurfaceAndBlendSetTheRenderState) {
  struct Case {
    float surface, blend;
    int32_t src, dst, zwrite, queue;
    bool premultiply, shadow;
    const char* renderType;
  };
  for (const Case& c :
       {Case{0, 1, 1, 0, 1, -1, false, true, ""}, Case{1, 0, 5, 10, 0, 3000, false, false, "Transparent"},
        Case{1, 1, 1, 10, 0, 3000, true, false, "Transparent"}, Case{1, 2, 1, 1, 0, 3000, false, false, "Transparent"},
        Case{1, 3, 2, 0, 0, 3000, false, false, "Transparent"}}) {
    SCOPED_TRACE(testing::Message() << "surface " << c.surface << " blend " << c.blend);
    FishMaterial m;
    m.floats = {{"_Surface", c.surface}, {"_Blend", c.blend}, {"_AlphaClip", 1}};
    FishF3::SetMaterial(&m);
    EXPECT_EQ(m.ints["_SrcBlend"], c.src);
    EXPECT_EQ(m.ints["_DstBlend"], c.dst);
    EXPECT_EQ(m.ints["_ZWrite"], c.zwrite);
    EXPECT_EQ(m.renderQueue, c.queue);
    EXPECT_EQ(m.keywords.count("_ALPHAPREMULTIPLY_ON"), c.premultiply ? 1u : 0u);
    EXPECT_EQ(m.shadowCaster, c.shadow);
    EXPECT_EQ(m.tags["RenderType"], c.renderType);
    EXPECT_EQ(m.keywords.count("_ALPHATEST_ON"), 1u);
  }
  // An unknown blend changes nothing beyond the alpha-clip keyword.
  FishMaterial odd;
  odd.floats = {{"_Surface", 1}, {"_Blend", 7}};
  odd.keywords.insert("_ALPHATEST_ON");
  FishF3::SetMaterial(&odd);
  EXPECT_TRUE(odd.ints.empty());
  EXPECT_TRUE(odd.tags.empty());
  EXPECT_EQ(odd.keywords.count("_ALPHATEST_ON"), 0u);
  // See-through and back; the dissolve shader keeps its own value.
  FishMaterial lit;
  FishF3::ChangeTransparency(&lit, true);
  EXPECT_EQ(lit.renderQueue, 3000);
  EXPECT_FLOAT_EQ(lit.GetColor("_BaseColor").a, 0.2f);
  FishF3::ChangeTransparency(&lit, false);
  EXPECT_EQ(lit.renderQueue, -1);
  EXPECT_FLOAT_EQ(lit.GetColor("_BaseColor").a, 1.f);
  FishMaterial dissolve;
  dissolve.shader = FishF3::kDissolveShader;
  FishF3::ChangeTransparency(&dissolve, true);
  EXPECT_FLOAT_EQ(dissolve.GetFloat("Vector1_CFA9D249"), 0.5f);
  EXPECT_TRUE(dissolve.ints.empty());
  try {
    FishF3::SetMaterial(nullptr);
    ADD_FAILURE() << "a missing material is refused";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "material");
  }
}

}  // namespace
}  // namespace fishtest

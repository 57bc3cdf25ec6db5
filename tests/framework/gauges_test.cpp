// Gauges and bars: the circular slider's angles and drags (full and partial rings), value
// events, the additive bar's timed fill with spark and level-up, the mask bar and the particle set.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "component_fixture.h"
#include "engine/effects/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "framework/ui/gauges.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::ui::Origin360;
using engine::ui::PointerInput;

class GaugesTest : public comptest::ComponentTest {
 protected:
  // The canvas is created first, since the rings and bars of the tests are placed under it.
  GaugesTest() { canvas = Canvas(); }
  // The object is inactive while the image and the angle are set, so the slider wakes up with its
  // settings complete. The ring is centred on the origin, which lets DragTo use plain coordinates
  // around (0, 0).
  CircleSlider* Ring(float maxAngle = 360) {
    GameObject* o = Hit("Ring", canvas, {0, 0}, {200, 200});
    o->SetActive(false);
    auto* s = o->AddComponent<CircleSlider>();
    s->SetFillImage(o->GetComponent<engine::ui::Image>());
    s->SetMaxAngle(maxAngle);
    o->SetActive(true);
    return s;
  }
  // Drags from the bottom of the ring to the point at `angle` degrees counter-clockwise from the bottom.
  void DragTo(float angleFromBottom) {
    // Converts to the usual angle measured from the right, in radians (57.29578 degrees each). For
    // 90 degrees from the bottom theta is 0 and the target is (80, 0); for 180 it is the top, (0,
    // 80).
    const float theta = (angleFromBottom - 90.f) / 57.29578f;
    // Press, move and release each get their own frame, so the input code sees them as separate
    // steps of one drag.
    PointerInput::Down(Screen({0, -60}));
    app.Tick();
    PointerInput::Move(Screen({80 * std::cos(theta), 80 * std::sin(theta)}));
    app.Tick();
    PointerInput::Up(Screen({80 * std::cos(theta), 80 * std::sin(theta)}));
    app.Tick();
  }
  GameObject* canvas = nullptr;
};

TEST_F(GaugesTest, AnglesFromEachFillOriginAndDirection) {
  CircleSlider* s = Ring();
  struct Case {
    Origin360 origin;
    bool clockwise;
    Vec2 point;
    float angle;
  };
  const Case cases[] = {
      {Origin360::Bottom, false, {1, 0}, 90},   {Origin360::Bottom, false, {0, 1}, 180},
      {Origin360::Bottom, false, {-1, 0}, 270}, {Origin360::Bottom, true, {1, 0}, 270},
      {Origin360::Right, false, {0, 1}, 90},    {Origin360::Right, true, {0, 1}, 270},
      {Origin360::Top, false, {-1, 0}, 90},     {Origin360::Top, true, {1, 0}, 90},
      {Origin360::Left, false, {0, -1}, 90},    {Origin360::Left, true, {0, 1}, 90},
  };
  // The same point gives opposite angles in the two directions: from the bottom, (1, 0) is 90
  // counter-clockwise and 360 - 90 = 270 clockwise.
  for (const Case& c : cases) {
    s->SetFillOrigin(c.origin);
    s->SetClockwise(c.clockwise);
    EXPECT_NEAR(s->GetAngleFromFillOrigin(c.point), c.angle, 1e-3f) << static_cast<int>(c.origin) << c.clockwise;
    float a = c.angle;
    // Feeding the expected angle back must return the original point, so the two conversions
    // cannot drift apart unnoticed.
    Vec2 p = s->GetPointFromFillOrigin(a);  // the inverse
    EXPECT_NEAR(p.x, c.point.x, 1e-4f);
    EXPECT_NEAR(p.y, c.point.y, 1e-4f);
  }
}

TEST_F(GaugesTest, DraggingAFullRingFollowsThePointer) {
  CircleSlider* s = Ring();
  std::vector<float> values;
  s->valueChanged.Add(engine::Callback<float>::From([&](float v) { values.push_back(v); }));
  int begins = 0, drags = 0, ends = 0;
  s->_onBeginDragged.AddListener([&] { ++begins; });
  s->_onDragging.AddListener([&] { ++drags; });
  s->_onEndDragged.AddListener([&] { ++ends; });
  // The expected value is the angle divided by 360. The last two cases lie 2 degrees on either
  // side of the seam at the bottom, where a small slip would swap nearly empty and nearly full.
  const std::pair<float, float> cases[] = {{90, 0.25f}, {180, 0.5f}, {270, 0.75f}, {2, 2.f / 360}, {358, 358.f / 360}};
  for (const auto& [angle, value] : cases) {
    DragTo(angle);
    EXPECT_NEAR(s->Value(), value, 1e-3f) << angle;
  }
  EXPECT_EQ(begins, 5);
  EXPECT_EQ(ends, 5);
  // The number of drag events depends on the frames in between, so just one for each drag is
  // required.
  EXPECT_GE(drags, 5);
  EXPECT_FALSE(values.empty());
  EXPECT_NEAR(s->FillImage()->fillAmount(), 358.f / 360, 1e-3f);
  // A non-interactable ring ignores drags.
  s->SetInteractable(false);
  // A drag to 90 would give 0.25; the value of the last accepted drag must remain instead.
  DragTo(90);
  EXPECT_NEAR(s->Value(), 358.f / 360, 1e-3f);
}

TEST_F(GaugesTest, APartialRingSnapsTheGapToTheNearerEnd) {
  CircleSlider* s = Ring(270);
  // The gap runs from 270 to 360 degrees with its middle at 315. At 300 the end is 30 away and the
  // start 60, so the value is 1; at 330 it is the other way round. The exact middle counts as the
  // start, and 135 / 270 gives 0.5.
  const std::pair<float, float> cases[] = {{300, 1.f}, {330, 0.f}, {315, 0.f}, {135, 0.5f}};
  for (const auto& [angle, value] : cases) {
    DragTo(angle);
    EXPECT_NEAR(s->Value(), value, 1e-3f) << angle;
  }
}

TEST_F(GaugesTest, ValueChangesRaiseOnlyRealChangesAndTheKnobFollows) {
  CircleSlider* s = Ring();
  GameObject* knob = Rect("Knob", &s->gameObject(), {0, 0}, {10, 10});
  s->SetHandleRect(knob);
  s->SetRadius(50);
  s->SetTowardCenter(true);
  std::vector<float> raised;
  s->_onValueChanged.AddListener([&](const nlohmann::json& v) { raised.push_back(v.get<float>()); });
  s->SetValue(0.25f);
  s->SetValue(0.25f);  // the same value: no event
  s->SetValue(5.f);    // above the range: the maximum
  // Three calls give two events: the repeated 0.25 is silent, and 5 is raised as the clamped value
  // 1.
  EXPECT_EQ(raised, (std::vector<float>{0.25f, 1.f}));
  s->SetValue(0.25f);
  EXPECT_NEAR(knob->transform().localPosition.x, 50.f, 1e-3f);  // a quarter from the bottom is to the right
  EXPECT_NEAR(knob->transform().localPosition.y, 0.f, 1e-3f);
  EXPECT_NEAR(knob->transform().LocalEulerAngles().z, 0.f, 1e-2f);
  // Half of the ring is 180 degrees from the bottom, which puts the knob at the top, one radius of
  // 50 above the centre.
  s->SetNormalizedValue(0.5f);
  EXPECT_NEAR(knob->transform().localPosition.y, 50.f, 1e-3f);
  // The value was 0.5, so lowering the maximum to 0.4 has to move it and raise an event.
  s->SetMaxValue(0.4f);  // re-clamps with notification
  EXPECT_FLOAT_EQ(s->Value(), 0.4f);
  EXPECT_FLOAT_EQ(raised.back(), 0.4f);
  // Minimum and maximum are now equal. The normalized value would be zero divided by zero, so the
  // slider must give 0 for this empty range.
  s->SetMinValue(0.4f);
  EXPECT_EQ(s->NormalizedValue(), 0.f);
  EXPECT_EQ(s->FillImage()->fillAmount(), 0.f);
}

TEST_F(GaugesTest, AdditiveBarFillsInItsDurationWithSparkAndLevelUp) {
  // The bar stays inactive until its images, markers and duration are assigned, so it does not
  // wake up with half of its references.
  GameObject* o = Inactive("Bar", canvas);
  auto* bar = o->AddComponent<AdditiveUIBar>();
  auto* fill = GameObject::Create("Fill")->AddComponent<engine::ui::Image>();
  auto* mask = GameObject::Create("Mask")->AddComponent<engine::ui::Image>();
  GameObject* spark = GameObject::Create("Spark");
  GameObject* from = GameObject::Create("From");
  GameObject* to = GameObject::Create("To");
  to->transform().SetPosition({100, 0, 0});
  GameObject* levelUp = GameObject::Create("LevelUp");
  levelUp->SetActive(false);
  spark->SetActive(false);
  // The fill starts at 0.4, which is the starting point for the first case.
  fill->SetFillAmount(0.4f);
  bar->_barImage = fill;
  bar->_maskImage = mask;
  bar->_particle = spark;
  bar->_from = from;
  bar->_to = to;
  bar->_LevelUpObj = levelUp;
  bar->_durationWhenAdd = 0.5f;
  o->SetActive(true);
  app.Tick(0.1);

  struct Case {
    float target;
    bool levelUp;
  };
  const Case cases[] = {{1.f, true}, {0.2f, true /* stays shown: nothing hides it */}};
  for (const Case& c : cases) {
    // The start is read before SetValue, because the first step is already applied inside that
    // call.
    const float start = fill->fillAmount();
    bar->SetValue(c.target);
    app.Tick(0.1);
    EXPECT_TRUE(spark->ActiveSelf());
    // The markers stand at x 0 and x 100, so the spark's position is the fill in percent. The mask
    // covers whatever the fill leaves free.
    EXPECT_NEAR(spark->transform().Position().x, 100 * fill->fillAmount(), 1e-3f);
    EXPECT_NEAR(mask->fillAmount(), 1 - fill->fillAmount(), 1e-5f);
    // One step is the whole distance scaled by frame time over duration. From 0.4 to 1 that is 0.6
    // / 0.5 * 0.1 = 0.12, so two steps reach 0.64; from 1 to 0.2 a step is -0.16 and two reach
    // 0.68.
    const float expectedStep = (c.target - start) / 0.5f * 0.1f;
    EXPECT_NEAR(fill->fillAmount(), start + 2 * expectedStep, 1e-4f);  // the first step ran at once
    // Five more frames take the fill past its half second, so it must have stopped exactly on the
    // target with the spark hidden.
    app.RunFrames(5, 0.1);
    EXPECT_FLOAT_EQ(fill->fillAmount(), c.target);
    EXPECT_FALSE(bar->Animating());
    EXPECT_FALSE(spark->ActiveSelf());
    EXPECT_EQ(levelUp->ActiveSelf(), c.levelUp);
  }
  // The debug step on the right mouse button: +0.2.
  engine::ui::Input::KeyDown(engine::ui::KeyCode::Mouse1);
  app.Tick(0.1);
  app.RunFrames(6, 0.1);
  // The second case ended at 0.2, so the step of 0.2 leads to 0.4.
  EXPECT_NEAR(fill->fillAmount(), 0.4f, 1e-5f);
  // The key state is shared input, so the button is released again before the test ends.
  engine::ui::Input::KeyUp(engine::ui::KeyCode::Mouse1);
}

TEST_F(GaugesTest, MaskBarAndParticleSet) {
  // The height of 7 is there to show that the bar moves its fill sideways and leaves the vertical
  // position alone.
  GameObject* fill = Rect("Fill", canvas, {0, 7}, {300, 20});
  GameObject* o = Inactive("Mask");
  auto* bar = o->AddComponent<UIMaskPositionBar>();
  bar->_localPosXStart = -300;
  bar->_localPosXEnd = 0;
  bar->_barFill = fill;
  bar->_value = 0.5f;
  o->SetActive(true);  // shows its value at creation
  // Halfway between -300 and 0 is -150.
  EXPECT_NEAR(engine::ui::RectTransformUtility::AnchoredPosition(fill->transform()).x, -150.f, 1e-3f);
  // Values outside 0 to 1 are clamped: 1.5 lands on the end at 0 and -1 on the start at -300.
  // Within the range, 0.25 gives -300 + 0.25 * 300 = -225.
  const std::pair<float, float> cases[] = {{1.5f, 0.f}, {-1.f, -300.f}, {0.25f, -225.f}};
  for (const auto& [value, x] : cases) {
    bar->SetValue(value);
    EXPECT_NEAR(engine::ui::RectTransformUtility::AnchoredPosition(fill->transform()).x, x, 1e-3f) << value;
    EXPECT_NEAR(engine::ui::RectTransformUtility::AnchoredPosition(fill->transform()).y, 7.f, 1e-3f);
  }
  EXPECT_FLOAT_EQ(bar->_value, 0.5f);  // not updated by SetValue

  ParticleSet set;
  // Init without a particle system must return quietly and leave the list empty, so that a later
  // call with one can still fill it.
  set.Init();  // no system: nothing
  EXPECT_TRUE(set.Particles.empty());
  auto* ps = GameObject::Create("Coins")->AddComponent<engine::effects::ParticleSystem>();
  ps->maxParticles = 40;
  set.ParticleSys = ps;
  set.Init();
  // The list is sized by the system's maximum number of particles.
  EXPECT_EQ(set.Particles.size(), 40u);
  ps->maxParticles = 80;
  // Raising the maximum to 80 changes nothing now: the list from the first successful Init is kept
  // at 40.
  set.Init();  // once only
  EXPECT_EQ(set.Particles.size(), 40u);
}

}  // namespace

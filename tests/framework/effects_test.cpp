// Effect components driven through the trigger bus and frames: enabled-only and finishing
// members, texts, animator parameters, sound cool-downs, rolling numbers, switches, toggles,
// fades, moves and particle flights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "component_fixture.h"
#include "engine/animator.h"
#include "engine/audio/audio_engine.h"
#include "engine/clock.h"
#include "engine/effects/lightning_bolt.h"
#include "engine/effects/particle_system.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/ui/effect_components.h"

namespace {

using comptest::BusRecorder;
using comptest::Record;
using engine::Boxed;
using engine::GameObject;

// Drives one effect component at a time through the event "E". Member builds the component,
// Trigger and UnTrigger broadcast to it, and the tests read the result from the objects it acts
// on. Members that are not destroyed stay bound, so a second member in the same test shares the
// later broadcasts.
class EffectsTest : public comptest::ComponentTest {
 protected:
  // A member of type T listening to "E" on a new object; `setup` runs before its awake.
  template <class T, class F>
  T* Member(F&& setup, const std::string& name = "Effect", GameObject* parent = nullptr) {
    // The object stays inactive until its event name and fields are set, because awake runs at
    // activation and has to see them. Anything `setup` adds, such as a label with its start text,
    // is therefore in place as well.
    GameObject* o = Inactive(name, parent);
    T* m = o->AddComponent<T>();
    m->EventId = "E";
    setup(*o, *m);
    o->SetActive(true);
    return m;
  }
  // The parameter is a text and the argument a boxed value of any type. Members differ in which of
  // the two they read.
  static void Trigger(const std::string& parameter = {}, const Boxed& argument = {}) {
    TriggerManager::Broadcast("E", TriggerType::Trigger, parameter, argument);
  }
  static void UnTrigger(const std::string& parameter = {}, const Boxed& argument = {}) {
    TriggerManager::Broadcast("E", TriggerType::UnTrigger, parameter, argument);
  }
};

TEST_F(EffectsTest, EnabledOnlyMembersIgnoreBroadcastsWhileDisabledAndFinishOnce) {
  engine::ui::Text* label = nullptr;
  auto* setText = Member<TriggerToSetText>([&](GameObject& o, TriggerToSetText& m) {
    // The start text is set before awake because it is what UnTrigger brings back later.
    label = o.AddComponent<engine::ui::Text>();
    label->SetText("start");
    m.FinishTriggers = {Record("Done")};
  });
  BusRecorder log({"Done"});
  Trigger("one");
  Trigger("two");
  EXPECT_EQ(label->text(), "two");
  EXPECT_EQ(log.Count("Done"), 1);  // finishes once in its life
  UnTrigger();
  EXPECT_EQ(label->text(), "start");
  Trigger("three");
  EXPECT_EQ(log.Count("Done"), 1);  // UnTrigger does not re-arm

  setText->SetEnabled(false);
  // A disabled member ignores both directions: neither the new text nor the return to "start" may
  // come through.
  Trigger("ignored");
  EXPECT_EQ(label->text(), "three");
  UnTrigger();
  EXPECT_EQ(label->text(), "three");

  // A member without an enabled check still reacts on an inactive object (bound table).
  int raised = 0;
  auto* event =
      Member<TriggerToEvent>([&](GameObject&, TriggerToEvent& m) { m.triggerEvent.AddListener([&] { ++raised; }); });
  // Deactivating the object does not unbind the member from the event. Only a member that checks
  // its enabled state goes quiet.
  event->gameObject().SetActive(false);
  Trigger();
  EXPECT_EQ(raised, 1);
}

TEST_F(EffectsTest, AnimatorParameterFromTheArgument) {
  auto controller = engine::AnimatorController::FromText(R"({"parameters": [
      {"name": "Open", "kind": "bool"}, {"name": "Speed", "kind": "float"}, {"name": "Go", "kind": "trigger"},
      {"name": "Local", "kind": "trigger"}], "states": [{"name": "Idle"}]})",
                                                         "param graph");
  engine::Animator* animator = nullptr;
  auto* member = Member<TriggerToSetAnimatorParam>([&](GameObject& o, TriggerToSetAnimatorParam& m) {
    animator = o.AddComponent<engine::Animator>();
    animator->SetController(controller);
    // With the local value off, the broadcast parameter names the animator parameter and the
    // argument supplies its value.
    m.IsUseLocalValue = false;
  });
  Trigger("Open", Boxed(true));
  EXPECT_TRUE(animator->GetBool("Open"));
  // A float parameter accepts a numeric text as well as a number; the next broadcast passes a
  // double.
  Trigger("Speed", Boxed(std::string("0.5")));
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 0.5f);
  Trigger("Speed", Boxed(2.25));
  EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 2.25f);
  // The word "Trigger", an empty argument and a text that is no number all end the same way for a
  // trigger parameter: it is set.
  for (const Boxed& arg : {Boxed(std::string("Trigger")), Boxed{}, Boxed(std::string("soon"))}) {
    // Without this reset the trigger set by the previous argument would still be pending, and the
    // check would pass by itself.
    animator->ResetTrigger("Go");
    Trigger("Go", arg);
    EXPECT_TRUE(animator->GetBool("Go")) << arg.TypeName();
  }
  // With the local value: the named trigger, whatever the broadcast carries.
  member->IsUseLocalValue = true;
  member->TriggerName = "Local";
  Trigger("Open", Boxed(false));
  EXPECT_TRUE(animator->GetBool("Local"));
  // "Open" stays true although the broadcast carried false, so in local mode neither the name nor
  // the value is taken from it.
  EXPECT_TRUE(animator->GetBool("Open"));
}

class SoundTest : public EffectsTest {
 protected:
  // The audio engine is process-wide, so it is emptied before the bank is loaded and again in the
  // destructor. The lengths matter to the tests: the coin sound ends by itself after 1 s, while
  // the lobby music loops.
  SoundTest() {
    engine::audio::AudioEngine::Reset();
    engine::audio::AudioEngine::LoadBank(nlohmann::json::parse(R"({"events": [
        {"path": "event:/SFX/Coin", "bus": "bus:/", "length": 1.0},
        {"path": "event:/Music/Lobby", "bus": "bus:/", "loop": true}]})"),
                                         "test bank");
  }
  ~SoundTest() override { engine::audio::AudioEngine::Reset(); }
  // Counts entries in the engine's history, so a sound that has already ended is still included.
  static int Count(engine::audio::PlayRecord::Kind kind, const std::string& event) {
    int n = 0;
    for (const auto& r : engine::audio::AudioEngine::History()) n += (r.kind == kind && r.event == event) ? 1 : 0;
    return n;
  }
};

TEST_F(SoundTest, SfxCoolDownDropsTriggersUntilItsTime) {
  using Kind = engine::audio::PlayRecord::Kind;
  auto* sound = Member<TriggerToPlaySound>([](GameObject&, TriggerToPlaySound& m) {
    m.Event = "event:/SFX/Coin";
    m.type = AudioSourceType::SFX;
    m.playType = AudioSourcePlayType::Play;
    // The cool-down limits are in seconds, while AllowPlayTime is wall time in milliseconds. That
    // is why 2 and 4 become 2000 and 4000 in the checks below.
    m.__cdMin = 2;
    m._cdMax = 4;
  });
  app.Tick();  // first frame: the instance is made
  ASSERT_TRUE(sound->Instance().IsValid());
  Trigger();  // stopped: starts
  EXPECT_EQ(Count(Kind::Start, "event:/SFX/Coin"), 1);
  // Half a second into a sound of 1 s, so the next Trigger meets an instance that is still
  // playing.
  app.Tick(0.5);
  const int64_t before = engine::Clock().WallMillis();
  Trigger();  // playing: draws the next allowed time 2..4 s ahead
  EXPECT_GE(sound->AllowPlayTime(), before + 2000);
  EXPECT_LE(sound->AllowPlayTime(), before + 4000);
  const std::pair<double, int> steps[] = {{1.0, 1},   // stopped, but before the allowed time: dropped
                                          {4.0, 2}};  // after it: starts again
  // The waits are chosen so that the random draw does not matter. Counted from the draw, 1.0 s is
  // below the minimum of 2 s, and 1.0 + 4.0 = 5.0 s is above the maximum of 4 s.
  for (const auto& [wait, starts] : steps) {
    app.Tick(wait);
    Trigger();
    EXPECT_EQ(Count(Kind::Start, "event:/SFX/Coin"), starts) << wait;
  }
  UnTrigger();
  EXPECT_EQ(Count(Kind::Stop, "event:/SFX/Coin"), 1);

  // Without a cool-down every Trigger on a stopped instance starts it.
  sound->__cdMin = sound->_cdMax = 0;
  // Each wait of 1.5 s outlasts the 1 s sound, so every Trigger finds it stopped. The three new
  // starts add to the two from before, which gives 5.
  for (int i = 0; i < 3; ++i) {
    app.Tick(1.5);
    Trigger();
  }
  EXPECT_EQ(Count(Kind::Start, "event:/SFX/Coin"), 5);
}

TEST_F(SoundTest, FirstMusicTriggerSoundsAOneShotAndTheInstance) {
  using Kind = engine::audio::PlayRecord::Kind;
  Member<TriggerToPlaySound>([](GameObject&, TriggerToPlaySound& m) {
    m.Event = "event:/Music/Lobby";
    m.type = AudioSourceType::BGM;
    m.playType = AudioSourcePlayType::FadeIn;  // not consulted for music
  });
  app.Tick();
  Trigger();
  EXPECT_EQ(Count(Kind::OneShot, "event:/Music/Lobby"), 1);
  EXPECT_EQ(Count(Kind::Start, "event:/Music/Lobby"), 1);
  // The second Trigger starts the instance again but plays no further one-shot, so only the start
  // count grows.
  Trigger();
  EXPECT_EQ(Count(Kind::OneShot, "event:/Music/Lobby"), 1);
  EXPECT_EQ(Count(Kind::Start, "event:/Music/Lobby"), 2);
}

TEST_F(EffectsTest, RollingNumberTakesOneSecondWithTwoDecimals) {
  engine::ui::Text* label = nullptr;
  auto* roll = Member<TriggerToScrollNumber>(
      [&](GameObject& o, TriggerToScrollNumber&) { label = o.AddComponent<engine::ui::Text>(); });
  // The argument is a list of two texts, the start and the end of the roll.
  Trigger({}, Boxed(std::vector<std::string>{"10", "20"}));
  // Two frames of 0.25 s are half of the one second: 10 + (20 - 10) x 0.5 = 15.00. Two more reach
  // the end value, and the roll stops by itself.
  const std::pair<int, const char*> steps[] = {{2, "15.00"}, {2, "20.00"}};
  for (const auto& [ticks, text] : steps) {
    app.RunFrames(ticks, 0.25);
    EXPECT_EQ(label->text(), text);
  }
  EXPECT_FALSE(roll->Rolling());
  // Anything but two numeric texts starts nothing.
  for (const Boxed& bad :
       {Boxed(std::vector<std::string>{"10", "x"}), Boxed(std::vector<std::string>{"1"}), Boxed(3)}) {
    Trigger({}, bad);
    EXPECT_FALSE(roll->Rolling()) << bad.TypeName();
  }
}

TEST_F(EffectsTest, SwitchObjShowsTheNamedObject) {
  std::vector<GameObject*> objs;
  for (const char* n : {"A", "B", "C"}) objs.push_back(GameObject::Create(n));
  // `active` lists the objects in the order A, B, C. With the others kept, the default A and the
  // earlier B stay on beside C. With them not kept, an unknown name still switches every object
  // off.
  struct Case {
    const char* parameter;
    bool keepOthers;
    std::vector<bool> active;  // after showing "B", then `parameter`
  };
  const Case cases[] = {
      {"C", false, {false, false, true}}, {"C", true, {true, true, true}}, {"none", false, {false, false, false}}};
  for (const Case& c : cases) {
    auto* sw = Member<TriggerToSwitchObj>([&](GameObject&, TriggerToSwitchObj& m) {
      m.SwitchObjs = {objs[0], objs[1], objs[2]};
      m.DefaultObj = objs[0];
      m.Not_turn_off_other = c.keepOthers;
    });
    Trigger("B");  // before the first frame: the first frame puts back the default alone
    // The first frame applies the default even when the others are to be kept, so B goes off again
    // in each row.
    app.Tick();
    EXPECT_TRUE(objs[0]->ActiveSelf());
    EXPECT_FALSE(objs[1]->ActiveSelf());
    Trigger("B");
    Trigger(c.parameter);
    for (size_t i = 0; i < objs.size(); ++i) EXPECT_EQ(objs[i]->ActiveSelf(), c.active[i]) << c.parameter << i;
    // The member has to be gone before the next row, or it would react to "E" together with its
    // successor and switch the same three objects. The frame after it lets the destruction happen.
    engine::Destroy(&sw->gameObject());
    app.Tick();
  }
}

TEST_F(EffectsTest, ToggleMemberSetsItsToggleAtTheEndOfTheFrame) {
  GameObject* t = GameObject::Create("Tab");
  auto* toggle = t->AddComponent<engine::ui::Toggle>();
  // The toggle gets a known start state without telling its listeners.
  toggle->SetIsOnWithoutNotify(false);
  Member<TriggerToToggle>([&](GameObject&, TriggerToToggle& m) {
    m.ID = "gold";
    m.toggle = toggle;
  });
  // The steps build on one another. A Trigger with another ID switches this toggle off, as in a
  // group where one tab is chosen, while an UnTrigger counts only with the member's own ID.
  struct Step {
    TriggerType type;
    const char* parameter;
    bool on;
  };
  const Step steps[] = {{TriggerType::Trigger, "gold", true},
                        {TriggerType::UnTrigger, "silver", true},  // another ID: nothing
                        {TriggerType::Trigger, "silver", false},   // another ID: off
                        {TriggerType::Trigger, "gold", true},
                        {TriggerType::UnTrigger, "gold", false}};
  for (const Step& s : steps) {
    TriggerManager::Broadcast("E", s.type, s.parameter);
    // The member changes its toggle at the end of the frame, so the state can be read only after a
    // tick.
    app.Tick();
    EXPECT_EQ(toggle->isOn(), s.on) << s.parameter;
  }
}

TEST_F(EffectsTest, EnableFadesInVisibleGraphicsAndFadesOutBeforeDeactivating) {
  GameObject* panel = Inactive("Panel");
  auto* seen = panel->AddComponent<engine::ui::Image>();
  GameObject* blank = Inactive("Blank");
  auto* clear = blank->AddComponent<engine::ui::Image>();
  // A graphic that is already fully transparent has to be left out of the fade, which would
  // otherwise bring it to full alpha and make it visible.
  clear->color.a = 0;
  Member<TriggerToEnable>([&](GameObject&, TriggerToEnable& m) {
    m.GameObjects = {panel, blank};
    m.UIFadeIn = m.UIFadeOut = true;
    m.FadeInTime = 1;
    m.FadeOutTime = 1;
  });
  Trigger();
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_TRUE(blank->ActiveSelf());
  // The fade-in begins at 0 within the broadcast itself, so the panel does not flash at full alpha
  // for a frame.
  EXPECT_EQ(seen->GetAlpha(), 0.f);
  EXPECT_TRUE(seen->IsFading());
  EXPECT_FALSE(clear->IsFading());  // alpha 0: left alone
  // Five frames of 0.25 s are 1.25 s, past the fade time of 1 s, and the alpha stops at 1.
  app.RunFrames(5, 0.25);
  EXPECT_FLOAT_EQ(seen->GetAlpha(), 1.f);
  UnTrigger();
  // Half a second into a fade-out of 1 s. Deactivating the panel now would cut the fade, so it has
  // to wait until the fade is over, 0.75 s later at the latest here.
  app.RunFrames(2, 0.25);
  EXPECT_TRUE(panel->ActiveSelf());  // still fading out
  app.RunFrames(3, 0.25);
  EXPECT_FALSE(panel->ActiveSelf());
  Trigger();  // shown again, faded in from 0 although the tint was left at 0
  EXPECT_TRUE(seen->IsFading());
}

TEST_F(EffectsTest, PositionsUnderAMovedScaledParentComeBackExactly) {
  GameObject* parent = GameObject::Create("Parent");
  // The parent's offset and scale make local and world values differ: local (10, 10) is world
  // (120, 70). A member that mixed up the two spaces would miss the values expected below.
  parent->transform().localPosition = {100, 50, 0};
  parent->transform().localScale = {2, 2, 1};
  auto* set = Member<TriggerToSetLocalRectPosition>(
      [](GameObject& o, TriggerToSetLocalRectPosition& m) {
        o.transform().localPosition = {3, 4, 0};
        m.Position = {10, 10, 0};
      },
      "Badge", parent);
  Trigger();
  EXPECT_EQ(set->transform().localPosition, (engine::Vec3{10, 10, 0}));
  // A vector in the argument takes the place of the member's own Position for this broadcast.
  Trigger({}, Boxed(engine::Vec3{7, 8, 9}));
  EXPECT_EQ(set->transform().localPosition, (engine::Vec3{7, 8, 9}));
  // UnTrigger goes back to the position held when the member awoke, not to the one before the last
  // Trigger.
  UnTrigger();
  EXPECT_EQ(set->transform().localPosition, (engine::Vec3{3, 4, 0}));

  auto* lerp = Member<TriggerToLerpLocalRectPosition>([](GameObject&, TriggerToLerpLocalRectPosition& m) {
    m.Position = {100, 0, 0};
    m.time = 1;
  });
  Trigger();
  // Half of the one second has passed, so x is half way from 0 to 100.
  app.RunFrames(2, 0.25);
  EXPECT_NEAR(lerp->transform().localPosition.x, 50.f, 1e-3f);
  // The total of 1.25 s is longer than the move, so x has to stop at the target and not run past
  // it.
  app.RunFrames(3, 0.25);
  EXPECT_NEAR(lerp->transform().localPosition.x, 100.f, 1e-3f);
  EXPECT_FALSE(lerp->Moving());
  lerp->time = 0;  // a zero time completes on the first frame
  Trigger({}, Boxed(engine::Vec3{-20, 0, 0}));
  app.Tick();
  // Compared exactly, unlike the timed move above, because a zero time has to put the object on
  // the target itself.
  EXPECT_EQ(lerp->transform().localPosition, (engine::Vec3{-20, 0, 0}));
  EXPECT_FALSE(lerp->Moving());
}

TEST_F(EffectsTest, FillAmountsAndSliderValuesFromArguments) {
  engine::ui::Image* image = nullptr;
  Member<TriggerToSetImageFillAmount>([&](GameObject& o, TriggerToSetImageFillAmount&) {
    image = o.AddComponent<engine::ui::Image>();
    // This value has to be set before the first frame, since it is the one UnTrigger puts back at
    // the end.
    image->SetFillAmount(0.9f);
  });
  app.Tick();
  // The order of the rows matters. The unreadable text "abc" keeps the 0.5 of the row before it,
  // whereas an empty argument counts as 0.
  const std::pair<Boxed, float> fills[] = {
      {Boxed(std::string("0.25")), 0.25f}, {Boxed(0.5), 0.5f}, {Boxed(std::string("abc")), 0.5f}, {Boxed{}, 0.f}};
  for (const auto& [arg, expected] : fills) {
    Trigger({}, arg);
    EXPECT_FLOAT_EQ(image->fillAmount(), expected) << arg.TypeName();
  }
  UnTrigger();
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.9f);

  engine::ui::Slider* slider = nullptr;
  GameObject* handle = GameObject::Create("Handle");
  // The image member is still bound to "E" and receives these broadcasts too, so its own checks
  // are finished before this point.
  Member<TriggerToSetSliderFillAmount>([&](GameObject& o, TriggerToSetSliderFillAmount& m) {
    slider = o.AddComponent<engine::ui::Slider>();
    slider->handleRect = handle;
    slider->SetValue(0.1f);
    m.FullHideHandle = true;
  });
  app.Tick();
  // This member reads the parameter text, not the argument. The handle is hidden only at the full
  // value 1, and the unreadable "x" changes neither the value nor the handle.
  const std::tuple<const char*, float, bool> values[] = {{"1", 1.f, false}, {"0.5", 0.5f, true}, {"x", 0.5f, true}};
  for (const auto& [text, value, handleShown] : values) {
    Trigger(text);
    EXPECT_FLOAT_EQ(slider->value(), value) << text;
    EXPECT_EQ(handle->ActiveSelf(), handleShown) << text;
  }
  UnTrigger();
  EXPECT_FLOAT_EQ(slider->value(), 0.1f);
}

TEST_F(EffectsTest, ParticleFlightPullsParticlesOnlyWhilePlaying) {
  engine::effects::ParticleSystem* ps = nullptr;
  auto* fly = Member<TriggerToSetParticleFlyToTarget>([&](GameObject& o, TriggerToSetParticleFlyToTarget& m) {
    ps = o.AddComponent<engine::effects::ParticleSystem>();
    // The system emits nothing on its own, and its particles have no speed and live for 100 s, so
    // any movement or early end comes from the member. Gravity starts at 1 so that its removal can
    // be seen.
    ps->playOnAwake = false;
    ps->rateOverTime = 0;
    ps->gravityModifier = 1;
    ps->startLifetime = {100, 100};
    ps->startSpeed = {0, 0};
    m.target = {500, 0, 0};
  });
  app.Tick();
  // Particles can exist without the system playing, so the Trigger that follows shows that the
  // play state decides, not the particle count.
  ps->Emit(3);
  Trigger();
  EXPECT_FALSE(fly->Moving());  // not playing: ignored
  ps->Play();
  Trigger();
  EXPECT_TRUE(fly->Moving());
  EXPECT_EQ(ps->gravityModifier, 0.f);
  app.Tick(0.1);
  ASSERT_EQ(ps->particleCount(), 3);
  EXPECT_NEAR(ps->Particles()[0].position.x, 250.f, 1e-2f);  // half way: 0.1 s x 5
  // All the frames together last 0.9 s, far below the lifetime of 100 s, so the particles cannot
  // have ended by age.
  app.RunFrames(8, 0.1);
  EXPECT_EQ(ps->particleCount(), 0);  // arrived within 10 units: their life ends
}

TEST_F(EffectsTest, SmallMembersDoWhatTheirRowsSay) {
  // Lightning path: appends objects, clears, and logs without its effect.
  auto* bolt = GameObject::Create("Bolt")->AddComponent<engine::effects::LightningBoltPath>();
  auto* path = Member<TriggerToSetLightningBoltPath>(
      [&](GameObject&, TriggerToSetLightningBoltPath& m) { m._lightning = bolt; });
  GameObject* point = GameObject::Create("Point");
  // The target is accepted both as a plain pointer and, in the next broadcast, as a handle, and
  // the same object may be added twice.
  Trigger({}, Boxed(point));
  Trigger({}, Boxed(engine::Handle<GameObject>(point)));
  EXPECT_EQ(bolt->LightningPath.size(), 2u);
  UnTrigger();
  EXPECT_TRUE(bolt->LightningPath.empty());
  path->_lightning = nullptr;
  {
    engine::log::Capture capture;
    Trigger();
    UnTrigger();
    EXPECT_TRUE(capture.Contains(">>> TriggerToSetLightningBoltPath.OnTrigger() _lightning is null"));
    EXPECT_TRUE(capture.Contains(">>> TriggerToSetLightningBoltPath.UnTrigger() _lightning is null"));
  }
  // The path member would go on answering "E" in the parts below, so it is removed first, and the
  // tick completes the removal.
  engine::Destroy(&path->gameObject());
  app.Tick();

  // Delayed records: each Trigger its own delay.
  Member<TriggerToDelayTrigger>([](GameObject&, TriggerToDelayTrigger& m) {
    m.DelayTime = 0.5f;
    m.DelayTriggers = {Record("Later")};
  });
  BusRecorder log({"Later"});
  // Broadcast at 0 s and again at 0.25 s, the records are due at 0.5 s and 0.75 s. The checks at
  // 0.55 s and 0.85 s therefore see one and then two; a shared timer that restarted would show
  // none at the first check.
  Trigger();
  app.Tick(0.25);
  Trigger();
  app.Tick(0.3);
  EXPECT_EQ(log.Count("Later"), 1);
  app.Tick(0.3);
  EXPECT_EQ(log.Count("Later"), 2);

  // Sprite member: white with the sprite, transparent without.
  engine::ui::Image* image = nullptr;
  Member<TriggerToSetImageSprite>(
      [&](GameObject& o, TriggerToSetImageSprite&) { image = o.AddComponent<engine::ui::Image>(); });
  auto sprite = std::make_shared<engine::ui::Sprite>();
  sprite->name = "Avatar";
  Trigger({}, Boxed(std::shared_ptr<const engine::ui::Sprite>(sprite)));
  EXPECT_EQ(image->sprite().get(), sprite.get());
  EXPECT_EQ(image->color, (engine::Color{1, 1, 1, 1}));
  // Taking the sprite away also makes the image transparent, since an image without a sprite would
  // otherwise be drawn as a plain white area.
  UnTrigger();
  EXPECT_EQ(image->sprite(), nullptr);
  EXPECT_EQ(image->color, (engine::Color{0, 0, 0, 0}));
}

TEST_F(EffectsTest, SkeletonMemberPlaysOnTrackZeroAndMixesOut) {
  engine::effects::SkeletonGraphic* graphic = nullptr;
  Member<TriggerToSetSpineAnimatorParam>([&](GameObject& o, TriggerToSetSpineAnimatorParam& m) {
    graphic = o.AddComponent<engine::effects::SkeletonGraphic>();
    // The skeleton needs its data before the member can play anything, and "win" has to be one of
    // its animations.
    graphic->SetSkeletonData(engine::effects::SkeletonData::FromJson(
        nlohmann::json::parse(R"({"animations": {"win": 1.5}})"), "member skeleton"));
    m.TriggerName = "win";
    m.Loop = true;
  });
  Trigger();
  // Track 0 is read straight after the broadcast, without a frame in between, so the animation is
  // set within the Trigger itself.
  auto current = graphic->AnimationState().GetCurrent(0);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->animation, "win");
  EXPECT_TRUE(current->loop);
  // UnTrigger does not clear the track. It sets an empty animation with a mix of 0.2 s, so the
  // pose blends out instead of jumping.
  UnTrigger();
  // The entry has to be fetched again, because the earlier pointer stands for the "win" entry and
  // not for what replaced it.
  current = graphic->AnimationState().GetCurrent(0);
  EXPECT_TRUE(current->IsEmptyAnimation());
  EXPECT_FLOAT_EQ(current->mixDuration, 0.2f);
}

}  // namespace

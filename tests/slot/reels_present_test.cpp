// The win presentation's timings and pooled objects: Wild-first animation delays, win frames from
// the pool and back, lines drawn in turn, the gold collection, pinning and the effect cycle.
#include <gtest/gtest.h>

#include "engine/animator.h"
#include "reels_fixture.h"
#include "slot/session/slot_layers.h"
#include "support/bus_recorder.h"

namespace {

// The machine number picks both the configuration and the reel-set template, which have to belong
// together. Loading can fail in the constructor, where a test cannot be stopped, so tests check
// `control` before they use it.
struct PresentFixture : reelstest::MachineFixture {
  explicit PresentFixture(int machine = 111) : MachineFixture(machine) {
    control = Load("Prefabs/Slot/Reels_" + std::to_string(machine));
    // The panels of these tests name their winning cells, as test panels do.
    if (control) control->isTest = true;
  }
  // Spins `w` to rest.
  void Land(const WhellsData& w) {
    // The order matters: the panel is set before the spin, the reels roll for a second, and
    // StopSpin returns the seconds until they rest, which are then run. On machine 111 that is 0.5
    // + 0.3 x 4 + 1.2 = 2.9 s, or 174 frames.
    control->SetWhellData(w);
    control->Spin();
    Seconds(1);
    Seconds(control->StopSpin());
  }
  // Spins a server-style result to rest.
  void Land(const BetResultData& r) {
    // Same sequence as the other overload, but the winning cells come from the result's own groups
    // and not from awardspriteIndex.
    control->SetWhellData(r);
    control->Spin();
    Seconds(1);
    Seconds(control->StopSpin());
  }
  // This initialiser runs before the constructor body, so the pointer assigned there is kept. It
  // stays null when the template cannot be instantiated or its root has no SlotReelControl.
  SlotReelControl* control = nullptr;
};

WhellsData Panel(std::vector<int32_t> whell, std::vector<int32_t> winning) {
  WhellsData w;
  w.whell = std::move(whell);
  // Sized from w.whell, because the `whell` parameter has already been moved from.
  w.award.assign(w.whell.size(), 0);
  w.awardspriteIndex = std::move(winning);
  return w;
}

// Cells 0 (Wild), 1 and 2 (Symbol7) win.
const std::vector<int32_t> kWin = {0, 7, 7, 4, 5, 6, 1, 8, 9, 1, 2, 3, 4, 5, 6};

int ActiveEffects(const SlotReelControl& c) {
  int n = 0;
  // An empty handle counts as not shown; the check on `e` has to come before the call through it.
  for (const auto& e : c._awardEffects) n += e && e->ActiveSelf() ? 1 : 0;
  return n;
}

}  // namespace

TEST(ReelsPresent, WildsAnimateFirstByMachine) {
  struct Case {
    int machine;
    double delay;
  };
  for (const Case c : {Case{111, 0}, Case{114, 0.75}, Case{112, 5}}) {
    PresentFixture fx(c.machine);
    ASSERT_NE(fx.control, nullptr);
    if (c.machine == 112) {
      // Machine 112 lists the cells of the result's sixth group.
      BetResultData r;
      r.Panel = kWin;
      // The sixth group sits at index 5, so the empty lists keep positions 1 to 4 filled.
      r.aggregateFields = {{0, 1, 2}, {}, {}, {}, {}, {0, 1, 2}};
      fx.Land(r);
    } else {
      fx.Land(Panel(kWin, {0, 1, 2}));
    }
    ASSERT_EQ(fx.control->awardImage.size(), 3u) << c.machine;
    // Only machine 112 reports its wait here; machine 114 reports 0 although its other cells start
    // 0.75 s late.
    EXPECT_EQ(fx.control->ShowAwardEffectTime(), c.machine == 112 ? 5.f : 0.f) << c.machine;
    EXPECT_TRUE(fx.control->IsAwards());
    fx.control->ShowAwardEffect();
    // With kWin, cell 0 is the Wild and cells 1 and 2 are the others, which gives the split of one
    // and two.
    EXPECT_EQ(fx.control->_wildItem.size(), 1u);
    EXPECT_EQ(fx.control->_otherItem.size(), 2u);
    if (c.delay > 0) {
      // Looks 0.1 s before the delay ends, and the 0.2 s step below then lands 0.1 s after it:
      // 0.65 s and 0.85 s for machine 114, 4.9 s and 5.1 s for machine 112.
      fx.Seconds(c.delay - 0.1);
      EXPECT_TRUE(fx.control->_awardEffects.empty()) << c.machine << ": the others wait for the Wilds";
    }
    fx.Seconds(0.2);
    // Win frames for the Wild and the Symbol7 cells: only a Normal symbol's frame stays shown, these
    // (a high symbol and a Wild) are kept hidden for the cycle.
    EXPECT_EQ(fx.control->_awardEffects.size(), 3u) << c.machine;
    EXPECT_EQ(ActiveEffects(*fx.control), 0) << c.machine;
    ASSERT_EQ(fx.control->awardObjs.size(), 3u) << c.machine;
    EXPECT_EQ(fx.control->awardObjs.begin()->first, 0);
  }
}

TEST(ReelsPresent, WinFramesComeFromThePoolAndGoBack) {
  PresentFixture fx;
  fx.Land(Panel(kWin, {1, 2}));
  fx.control->ShowAwardEffect();
  fx.Frames(2);
  ASSERT_EQ(fx.control->_awardEffects.size(), 2u);
  // Plain pointers are kept because the next spin empties _awardEffects. They can still be read
  // after it since the pool deactivates the objects and does not destroy them.
  std::vector<engine::GameObject*> first;
  for (auto& e : fx.control->_awardEffects) first.push_back(e.Get());
  // The same two cells win again, so the second presentation needs exactly as many frames as the
  // pool got back.
  fx.Land(Panel(kWin, {1, 2}));
  EXPECT_TRUE(fx.control->_awardEffects.empty());
  for (auto* e : first) EXPECT_FALSE(e->ActiveSelf()) << "returned to the pool";
  fx.control->ShowAwardEffect();
  fx.Frames(2);
  ASSERT_EQ(fx.control->_awardEffects.size(), 2u);
  // The pool may hand the frames out in another order, so each is looked up among the first ones
  // and not compared by position.
  for (auto& e : fx.control->_awardEffects)
    EXPECT_NE(std::find(first.begin(), first.end(), e.Get()), first.end()) << "reused, not made anew";
}

TEST(ReelsPresent, WinFramesFollowTheSymbolsFrameKind) {
  struct Case {
    IconFrameType type;
    size_t effects;  // frames on the two winning Symbol7 cells
    bool own;        // the symbol's own animated frame
  };
  for (const Case c : {Case{IconFrameType::Default, 2, false}, Case{IconFrameType::None, 0, false},
                       Case{IconFrameType::Static, 0, false}, Case{IconFrameType::Animated, 2, true}}) {
    PresentFixture fx;
    const auto shipped = SlotUtility::CurrentSlotConfigShared();  // the reels keep reading it
    // The changes go into a copy made after the fixture is built, since its constructor sets the
    // current configuration and would replace one set earlier.
    auto config = std::make_shared<SlotGameConfig>(*shipped);
    for (SlotGameIconSetting& level : config->IconSetting)
      for (SlotGameIconData& icon : level.NormalIcons)
        if (icon.ID == 7) {
          // The own frame object is set in all four cases, so the frame type alone decides whether
          // it is used: Default still takes the layout's effect.
          icon.PrizeFrameType = c.type;
          icon.SpritePrizeFrameObj = "Prefabs/Slot/Reels_CallFrame";
        }
    SlotUtility::SetCurrentSlotConfig(config);
    fx.Land(Panel(kWin, {1, 2}));
    fx.control->ShowAwardEffect();
    fx.Frames(2);
    EXPECT_EQ(fx.control->_awardEffects.size(), c.effects) << static_cast<int>(c.type);
    if (c.effects == 0) continue;
    const engine::TemplateRef expected =
        c.own ? engine::TemplateRef("Prefabs/Slot/Reels_CallFrame") : SlotReelManager::instance->_layout.AwardEffectObj;
    EXPECT_EQ(fx.control->awardEffectKey, expected.Name()) << static_cast<int>(c.type);
  }
}

TEST(ReelsPresent, LinesAreDrawnInTurnAtTimeScaleOneAndAllAtOnceOtherwise) {
  for (float scale : {1.f, 2.f}) {
    PresentFixture fx;
    WhellsData w = Panel(kWin, {1, 2});
    w.LinesID = {1, 0};
    w.LinesEnd = {3, 0};  // the second line has no framed cell: skipped
    w.LinesID.push_back(2);
    w.LinesEnd.push_back(4);
    fx.Land(w);
    // Set only after Land, so the spin itself runs at normal speed and its timing is the same for
    // both scales.
    engine::Time::timeScale = scale;
    testsupport::BusRecorder bus({"AwardLineSFX", "ShowAwardEffect"});
    // The result counts the skipped line too: 3 for three entries, though only two are drawn.
    EXPECT_EQ(fx.control->ShowLineEffect(), 3);
    EXPECT_EQ(bus.Count("ShowAwardEffect"), 1);
    fx.Frames(1);
    if (scale != 1) {
      // Every line is asked for at once; the last one drawn stays until 0.5 s of game time.
      EXPECT_EQ(bus.Count("AwardLineSFX"), 2);
      EXPECT_EQ(SlotLineManager::instance->ShownLines().size(), 5u) << "line 2: four frames and the rest";
      // The frame count is divided by the scale because the line's time is game time: at scale 2,
      // 18 frames of 1/60 s make 0.6 s, just past the 0.5 s limit.
      fx.App().RunFrames(static_cast<int>(0.6 * 60 / scale));
      EXPECT_TRUE(SlotLineManager::instance->ShownLines().empty());
      // The engine's time scale is global and the fixture resets only SlotReelControl's, so it is
      // put back before the fixture goes.
      engine::Time::timeScale = 1;
      continue;
    }
    EXPECT_EQ(bus.Count("AwardLineSFX"), 1);
    EXPECT_EQ(SlotLineManager::instance->ShownLines().size(), 4u) << "line 1: three frames and the rest";
    // Line 0 is removed 0.5 s in; line 2 is drawn at 2 s and removed 2.5 s later.
    fx.App().RunFrames(static_cast<int>(0.6 * 60));
    EXPECT_TRUE(SlotLineManager::instance->ShownLines().empty());
    // With the frames already run this reaches about 2.1 s, after the second drawing at 2 s; the
    // 2.6 s step below ends near 4.7 s, after its removal at 4.5 s.
    fx.App().RunFrames(static_cast<int>(1.5 * 60));
    EXPECT_EQ(bus.Count("AwardLineSFX"), 2);
    EXPECT_EQ(SlotLineManager::instance->ShownLines().size(), 5u);
    fx.App().RunFrames(static_cast<int>(2.6 * 60));
    EXPECT_TRUE(SlotLineManager::instance->ShownLines().empty());
  }
}

TEST(ReelsPresent, GoldCellsFlyTheirCoinsToTheTreasure) {
  PresentFixture fx;
  fx.control->wildObject = {engine::TemplateRef("Prefabs/Slot/Reels_WinFrame"),
                            engine::TemplateRef("Prefabs/Slot/Reels_CallFrame")};
  WhellsData w = Panel({0, 0, 0, 4, 5, 6, 1, 8, 9, 1, 2, 3, 4, 5, 6}, {});
  fx.Land(w);
  ASSERT_EQ(fx.control->goldTransList.size(), 3u);
  testsupport::BusRecorder bus({"CollectTreasure"});
  EXPECT_EQ(fx.control->ShowGoldCollect(), 9);
  EXPECT_EQ(fx.control->wildObjectIndex, 0);
  // The list may already hold objects to clear, so coins are counted from this starting size.
  const size_t cleared = fx.control->needClearObj.size();
  const double times[] = {1, 3, 5};
  for (int i = 0; i < 3; ++i) {
    // Steps to 0.05 s after coin i starts, taking off the time already run: 1.05 s for the first,
    // then 3 + 0.05 - (1 + 0.55) = 1.5 s, and 1.5 s again for the third. The coin then exists but
    // has not arrived, so the message count is still i; the 0.5 s below covers its flight.
    fx.Seconds(times[i] + 0.05 - (i == 0 ? 0 : times[i - 1] + 0.55));
    EXPECT_EQ(fx.control->needClearObj.size(), cleared + static_cast<size_t>(i) + 1) << "coin " << i;
    EXPECT_EQ(bus.Count("CollectTreasure"), i);
    fx.Seconds(0.5);
    ASSERT_EQ(bus.Count("CollectTreasure"), i + 1);
    const FlyCoinMsg* msg = bus.events.back().object.As<FlyCoinMsg>();
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->CoinCount, 8);
    EXPECT_FLOAT_EQ(msg->TargetPos.x, 95);
    EXPECT_FLOAT_EQ(msg->TargetPos.z, 90);
  }
  // Two gold cells use the second coin art.
  fx.Land(Panel({0, 0, 1, 4, 5, 6, 1, 8, 9, 1, 2, 3, 4, 5, 6}, {}));
  // Three seconds for each gold cell: 9 for three and 6 for two, so the cells of the previous spin
  // are no longer counted.
  EXPECT_EQ(fx.control->ShowGoldCollect(), 6);
  EXPECT_EQ(fx.control->wildObjectIndex, 1);
}

TEST(ReelsPresent, PinningAndTheEffectCycle) {
  PresentFixture fx;
  // Parented under the reel set's root, so the fixture's destructor removes it along with the
  // reels.
  engine::GameObject* pins = engine::GameObject::Create("Pins", &fx.Root()->transform());
  fx.control->pinningObjContent = engine::Handle<engine::GameObject>(pins);
  WhellsData w = Panel(kWin, {1, 2, 0});  // the Wild's cell is the group's last entry
  // The award on cell 3 is what puts one entry on the pinning list; no other cell has one.
  w.award[3] = 50;
  fx.Land(w);
  ASSERT_EQ(fx.control->needPinningObjList.size(), 1u);
  fx.control->PinningObjects();
  ASSERT_EQ(fx.control->GetPinningObjDic().size(), 1u);
  EXPECT_EQ(pins->ChildCount(), 1);
  // Offers cell 3 a second time. If the first call emptied the list, the Pins object fills the
  // entry, so that there is still one to turn down.
  fx.control->needPinningObjList = {fx.control->needPinningObjList.empty() ? engine::Handle<engine::GameObject>(pins)
                                                                           : fx.control->needPinningObjList[0]};
  fx.control->pinningObjIndex = {3};
  fx.control->PinningObjects();
  EXPECT_EQ(pins->ChildCount(), 1) << "a cell already pinned is not pinned twice";

  // The cycle: group 0 at once; with one group it restarts every 3 s and ends after 5 passes.
  fx.control->AddAwardObjList();
  ASSERT_EQ(fx.control->awardObjLists.size(), 1u);
  fx.Frames(2);
  // Checked with contains first, because operator[] on a missing key would add an empty handle.
  ASSERT_TRUE(fx.control->awardObjs.contains(0));
  EXPECT_FALSE(fx.control->awardObjs[0]->ActiveSelf()) << "the group's last entry is left as it is";
  // Five passes of 3 s take 15 s, so 20 s also shows that the count stays at 5 once the cycle has
  // ended.
  fx.Seconds(20);
  EXPECT_EQ(fx.control->circleNum, 5) << "the cycle ends";
  // The next spin clears the groups.
  fx.control->Spin();
  EXPECT_TRUE(fx.control->awardObjLists.empty());
}

TEST(ReelsPresent, WinningAnimationsAndEffectsMoveOntoTheMachineLayers) {
  PresentFixture fx;
  engine::GameObject* skin = engine::Instantiate(engine::TemplateRef("Prefabs/Slot/SlotSkin_111"));
  ASSERT_NE(skin, nullptr);
  // Lets the skin's components start before the layer manager and its roots are looked up.
  fx.Frames(2);
  LayerManager* layers = LayerManager::Instance();
  ASSERT_NE(layers, nullptr);
  engine::GameObject* centre = layers->Root(SlotLayerType::L06_Center, 1);
  engine::GameObject* effects = layers->Root(SlotLayerType::L07_Spacing, 1);
  ASSERT_NE(centre, nullptr);
  ASSERT_NE(effects, nullptr) << "the skin has a root for the win effects";
  // The parent check further down uses the L07 root, which is the right one only while the layout
  // names this layer.
  ASSERT_EQ(SlotReelManager::instance->_layout.AwardEffectLayer, SlotLayerType::L07_Spacing);

  fx.Land(Panel(kWin, {1, 2}));
  ASSERT_EQ(fx.control->awardImage.size(), 2u);
  // Each winning cell carries an animated symbol object.
  std::vector<engine::GameObject*> anims;
  for (const ImageItem& item : fx.control->awardImage) {
    // Attached under the cell's image before ShowAwardEffect, which is the call that moves such
    // animated children to the centre layer.
    auto* anim = engine::GameObject::Create("SymbolAnim", &item._image->transform());
    anim->AddComponent<engine::Animator>();
    anims.push_back(anim);
  }
  fx.control->ShowAwardEffect();
  fx.Frames(2);
  ASSERT_EQ(fx.control->_awardEffects.size(), 2u);
  for (const auto& e : fx.control->_awardEffects) {
    ASSERT_TRUE(e);
    ASSERT_NE(e->transform().Parent(), nullptr);
    EXPECT_EQ(&e->transform().Parent()->gameObject(), effects) << "a win effect is drawn on the effect layer";
  }
  for (engine::GameObject* anim : anims) {
    ASSERT_NE(anim->transform().Parent(), nullptr);
    EXPECT_EQ(&anim->transform().Parent()->gameObject(), centre) << "a winning cell's animation is on the centre layer";
    // needClearObj can hold other objects as well, so the whole list is searched for this one.
    bool cleared = false;
    for (const auto& obj : fx.control->needClearObj) cleared = cleared || obj.Get() == anim;
    EXPECT_TRUE(cleared) << "and goes at the next spin";
  }
  // The fixture destroys only the root it loaded itself, so the skin is destroyed here while the
  // application still runs.
  engine::Destroy(skin);
}

// A spin of machine 111 end to end: its reel set built from the shipped configuration and template,
// a test panel from offline play, the stop schedule, the written panel, the drawn lines and the
// presented wins.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "reels_fixture.h"
#include "slot/engine/demo_play.h"
#include "support/bus_recorder.h"

namespace {

// The symbol ID each cell shows, by the picture its landing group draws (row-major).
std::vector<std::string> ShownSprites(const SlotReelControl& control) {
  const size_t R = control.reelList.size();
  std::vector<std::string> out(R * 3);
  for (size_t r = 0; r < R; ++r) {
    SlotReel* reel = control.reelList[r].Get();
    ImageGroup* group = reel->GetTargetImageGroupForTurns();
    for (int i = 0; i < group->Count(); ++i) {
      auto* image = group->_group[static_cast<size_t>(i)].Get();
      out[r + R * static_cast<size_t>(i)] = image && image->sprite() ? image->sprite()->name : "";
    }
  }
  return out;
}

}  // namespace

TEST(ReelsMachine, ASpinOfMachine111BuildsSpinsStopsWritesDrawsAndPresents) {
  reelstest::MachineFixture fx(111);
  SlotReelControl* control = fx.Load();
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(control->Ready());
  ASSERT_EQ(control->reelList.size(), 5u);
  for (size_t r = 0; r < 5; ++r) {
    SlotReel* reel = control->reelList[r].Get();
    EXPECT_EQ(reel->gameObject().Name(), "Reel_" + std::to_string(r + 1));
    ASSERT_EQ(reel->_imageGroup.size(), 3u);
    EXPECT_EQ(reel->_imageGroup[0]._layer, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(reel->_imageGroup[0]._group[0]->gameObject().Name(), "Cell_1");
    EXPECT_EQ(reel->_isFinalReel, r == 4);
  }

  // Offline play in test mode: a winning demo panel with its lines and winning cells.
  DemoSpinSource demo;
  ASSERT_TRUE(demo.Load("SlotConfig/DemoWhells"));
  ASSERT_TRUE(demo.SetDemoWhells("1", 111, false));
  control->isTest = true;
  const WhellsData panel = demo.GetWhellData(111);
  auto result = DemoSpinSource::ToResult(panel);

  testsupport::BusRecorder bus({"ShowResult", "OnPinning", "CollectData", "slot_stop_N", "slot_stop_Wild",
                                "slot_stop_Scatter_1", "slot_stop_Bonus", "AwardLineSFX", "ShowAwardEffect"});
  control->SetWhellData(panel);
  EXPECT_EQ(bus.Count("CollectData"), 1);
  control->Spin();
  fx.Seconds(1.0);
  for (auto& reel : control->reelList) EXPECT_EQ(reel->_reelType, ReelType::Rolling);
  const float stop = control->StopSpin();
  EXPECT_FLOAT_EQ(stop, 0.5f + 0.3f * 4 + 1.2f);  // the last reel's stop time plus the stay
  fx.Seconds(stop);
  for (auto& reel : control->reelList) EXPECT_EQ(reel->_reelType, ReelType::Stop);
  EXPECT_EQ(bus.Count("ShowResult"), 1);
  EXPECT_EQ(bus.Count("OnPinning"), 1);

  // What each cell shows at the end: the result's symbols, by their pictures.
  const SlotGameConfig* config = SlotUtility::CurrentSlotConfig();
  std::vector<std::string> expected;
  for (int32_t s : result->Panel) expected.push_back(SlotUtility::GetIconData(0, s)->IconName);
  EXPECT_EQ(ShownSprites(*control), expected);
  for (auto& reel : control->reelList) {
    EXPECT_NEAR(reel->LocalY(), -2 * 510.f, 0.05f);
    EXPECT_EQ(reel->StackOrder(), (std::vector<int32_t>{2, 1, 0}));
  }
  ASSERT_NE(config, nullptr);

  // The panel's own lines; the line game draws them.
  ASSERT_FALSE(panel.LinesID.empty());
  EXPECT_EQ(control->linesID, panel.LinesID);
  EXPECT_FALSE(control->awardImage.empty());
  const float lines = control->ShowLineEffect();
  EXPECT_EQ(lines, static_cast<float>(control->linesID.size()));
  EXPECT_EQ(bus.Count("ShowAwardEffect"), 1);
  fx.Frames(1);
  EXPECT_EQ(bus.Count("AwardLineSFX"), 1);
  ASSERT_NE(SlotLineManager::instance, nullptr);
  const auto shown = SlotLineManager::instance->ShownLines();
  ASSERT_FALSE(shown.empty());
  const int32_t framed = control->linesEnd[0];
  EXPECT_EQ(static_cast<int32_t>(shown.size()), framed + (framed < 5 ? 1 : 0));
  fx.Seconds(0.6);
  EXPECT_TRUE(SlotLineManager::instance->ShownLines().empty());

  // The wins: every winning cell gets a pooled win frame at its position.
  control->ShowAwardEffect();
  fx.Frames(2);
  EXPECT_EQ(control->_awardEffects.size(), control->awardImage.size());
  for (size_t k = 0; k < control->awardImage.size(); ++k) {
    const auto& item = control->awardImage[k];
    auto& effect = control->_awardEffects[k];
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->Name(), std::to_string(item._pos));
    EXPECT_NEAR(effect->transform().Position().x, item._image->transform().Position().x, 0.01f);
    EXPECT_NEAR(effect->transform().Position().y, item._image->transform().Position().y, 0.01f);
  }

  // The next spin returns the effects to the pool and clears the bookkeeping.
  control->SetWhellData(panel);
  control->Spin();
  fx.Frames(1);
  EXPECT_TRUE(control->_awardEffects.empty());
  EXPECT_TRUE(control->awardImage.empty());
}

TEST(ReelsMachine, AReelSetWhoseCellTemplateLacksItsImageBuildsNothing) {
  reelstest::MachineFixture fx;
  engine::log::Capture log;
  engine::SceneData::AddDocument("Tests/Reels_BareCell", R"({"objects": [{"name": "BareCell", "rect": {}}]})");
  std::optional<nlohmann::json> doc = engine::Resources::LoadJson("Prefabs/Slot/Reels_111");
  ASSERT_TRUE(doc);
  (*doc)["objects"][0]["components"][0]["fields"]["_reelItem"] = "Tests/Reels_BareCell";
  engine::SceneData::AddDocument("Tests/Reels_BadCell", doc->dump());
  SlotReelControl* control = fx.Load("Tests/Reels_BadCell");
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(log.Contains("has no SlotReelItem image"));
  EXPECT_FALSE(control->Ready());
  engine::Transform* content = fx.Root()->transform().Find("Viewport/Content");
  ASSERT_NE(content, nullptr);
  fx.Frames(1);
  EXPECT_EQ(content->ChildCount(), 0) << "no half-built reels remain";
}

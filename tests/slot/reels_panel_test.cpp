// Panel writing per machine (111, 112, 113, 114): symbols, value labels, jackpot tiers, the win
// and feature bookkeeping, the 9-cell centre reel, the draw order and the resting panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/log.h"
#include "framework/ui/number_widgets.h"
#include "reels_fixture.h"
#include "support/bus_recorder.h"

namespace {

struct PanelFixture : reelstest::MachineFixture {
  explicit PanelFixture(int machine) : MachineFixture(machine) {
    control = Load("Prefabs/Slot/Reels_" + std::to_string(machine));
  }
  // Writes reel r's column of `panel` into its landing group and returns the group.
  ImageGroup& Write(const WhellsData& panel, int r) {
    control->SetWhellData(panel);
    ImageGroup& group = *control->reelList[static_cast<size_t>(r)]->GetTargetImageGroup();
    control->SetWhell(group, false, r);
    return group;
  }
  SlotReelControl* control = nullptr;
};

WhellsData Panel(std::vector<int32_t> whell) {
  WhellsData w;
  w.whell = std::move(whell);
  w.award.assign(w.whell.size(), 0);
  w.logos.assign(w.whell.size(), 0);
  return w;
}

const std::vector<int32_t> kPlain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6};

std::string SpriteOf(const ImageGroup& g, int row) {
  auto* image = g._group[static_cast<size_t>(row)].Get();
  return image && image->sprite() ? image->sprite()->name : "";
}

}  // namespace

TEST(ReelsPanel, Machine111CashLabelsGoldWildsAndTheLastCell) {
  PanelFixture fx(111);
  if (fx.control) fx.control->isTest = true;  // a test panel names its winning cells
  ASSERT_NE(fx.control, nullptr);
  fx.control->betMoney = 10;
  WhellsData w = Panel(kPlain);
  w.whell[4] = 0;    // a Wild on reel 4, top row
  w.whell[14] = 11;  // a Bonus in the last cell (reel 4, bottom row)
  w.award[14] = 5;
  w.award[9] = 50;  // reel 4, middle row: a cash cell
  w.logos[14] = 1;
  w.awardspriteIndex = {4, 9};
  ImageGroup& g = fx.Write(w, 4);
  EXPECT_EQ(g._imageIndex, (std::vector<int32_t>{0, 1, 11}));
  EXPECT_EQ(SpriteOf(g, 0), "Wild");
  EXPECT_EQ(SpriteOf(g, 2), "Bonus");
  EXPECT_EQ(g._logos[2], 1) << "the last cell's logo is read";
  ASSERT_EQ(fx.control->BounsObject.size(), 1u) << "the last cell's bonus is collected";
  EXPECT_EQ(fx.control->BounsObject[0].Get(), &g._group[2]->gameObject());
  ASSERT_EQ(fx.control->goldTransList.size(), 1u);
  EXPECT_EQ(g._group[0]->transform().localScale, (engine::Vec3{1, 1.6f, 0}));
  ASSERT_EQ(fx.control->awardImage.size(), 2u);
  EXPECT_EQ(fx.control->awardImage[0]._pos, 4);
  EXPECT_EQ(fx.control->awardImage[1]._pos, 9);
  // Cash label outside the any-game mode: shown with this spin's value (10 x 50 x 0.01163) in green.
  engine::ui::Text* label = g._text[1].Get();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->gameObject().ActiveSelf());
  EXPECT_EQ(label->text(), "5.81");
  ASSERT_NE(label->GetComponent<TextGradient>(), nullptr);
  EXPECT_EQ(label->GetComponent<TextGradient>()->topColor, (engine::ui::Color32{0, 255, 0, 255}));
  // The next spin's value replaces it.
  fx.control->ResetWhell();
  w.award[9] = 100;
  fx.Write(w, 4);
  EXPECT_EQ(label->text(), "11.63");
  w.award[9] = 0;
  fx.control->ResetWhell();
  fx.Write(w, 4);
  EXPECT_FALSE(label->gameObject().ActiveSelf());
  EXPECT_EQ(label->text(), "");
}

TEST(ReelsPanel, Machine112DrawsJackpotMarkersAsTheLastSymbol) {
  PanelFixture fx(112);
  if (fx.control) fx.control->isTest = true;  // a test panel names its winning cells
  ASSERT_NE(fx.control, nullptr);
  WhellsData w = Panel(kPlain);
  w.whell[0] = 11 + 2;  // L + 2: a Major marker
  ImageGroup& g = fx.Write(w, 0);
  EXPECT_EQ(g._imageIndex[0], 13);
  EXPECT_EQ(SpriteOf(g, 0), "Bonus") << "drawn as the last normal symbol";
  engine::ui::Text* label = g._text[0].Get();
  EXPECT_EQ(label->text(), "Major");
  EXPECT_TRUE(label->gameObject().ActiveSelf());
  ASSERT_EQ(fx.control->JacketPotObject.size(), 1u) << "a Bonus with a jackpot award";
  EXPECT_TRUE(fx.control->BounsObject.empty());
}

TEST(ReelsPanel, Machine113CollectsScattersAndBonusesAndHidesCashLabels) {
  PanelFixture fx(113);
  if (fx.control) fx.control->isTest = true;  // a test panel names its winning cells
  ASSERT_NE(fx.control, nullptr);
  WhellsData w = Panel(kPlain);
  w.whell[2] = 10;
  w.whell[7] = 11;
  w.award[12] = 50;
  ImageGroup& g = fx.Write(w, 2);
  EXPECT_EQ(fx.control->scatterTransList.size(), 1u);
  EXPECT_EQ(fx.control->bounsTransList.size(), 1u);
  EXPECT_FALSE(g._text[2]->gameObject().ActiveSelf()) << "a cash label outside the any-game mode ends hidden";
  EXPECT_TRUE(fx.control->goldTransList.empty());
}

TEST(ReelsPanel, Machine114ListsAWinningWildOnce) {
  PanelFixture fx(114);
  if (fx.control) fx.control->isTest = true;  // a test panel names its winning cells
  ASSERT_NE(fx.control, nullptr);
  WhellsData w = Panel(kPlain);
  w.whell[1] = 0;
  w.whell[6] = 0;
  w.whell[11] = 10;
  w.awardspriteIndex = {1};
  fx.Write(w, 1);
  ASSERT_EQ(fx.control->awardImage.size(), 2u) << "the winning Wild once, the other Wild as Wild";
  EXPECT_EQ(fx.control->awardImage[0]._pos, 1);
  EXPECT_EQ(fx.control->awardImage[1]._pos, 6);
  EXPECT_EQ(fx.control->scatterTransList.size(), 1u);
}

TEST(ReelsPanel, TheCentreReelOfANineCellPanel) {
  PanelFixture fx(111);
  if (fx.control) fx.control->isTest = true;  // a test panel names its winning cells
  ASSERT_NE(fx.control, nullptr);
  // Three reels, the centre one a single row spanning cells 1, 4 and 7.
  fx.control->reelList.resize(3);
  ImageGroup centre;
  const ImageGroup& source = *fx.control->reelList[1]->GetTargetImageGroup();
  centre._group = {source._group[0]};
  centre._text = {source._text[0]};
  centre._imageIndex = {0};
  centre._layer = {1};
  centre._logos = {0};
  WhellsData w = Panel({1, 2, 3, 4, 5, 6, 7, 8, 9});
  w.awardspriteIndex = {1, 4, 7};
  fx.control->SetWhellData(w);
  fx.control->SetWhell(centre, false, 1);
  EXPECT_EQ(centre._imageIndex[0], 8) << "the row shows cell 7";
  EXPECT_EQ(SpriteOf(centre, 0), "Symbol8");
  ASSERT_EQ(fx.control->awardImage.size(), 3u);
  EXPECT_EQ(fx.control->awardImage[2]._pos, 7);
}

TEST(ReelsPanel, HeavierSymbolsAreDrawnOverLighterOnes) {
  PanelFixture fx(111);
  if (fx.control) fx.control->isTest = true;  // a test panel names its winning cells
  ASSERT_NE(fx.control, nullptr);
  fx.control->_firstSetDefault = false;
  WhellsData w = Panel(kPlain);
  w.whell[0] = 1;   // Layer 1 x row weight 3 = 3
  w.whell[5] = 9;   // Layer 9 x 2 = 18
  w.whell[10] = 2;  // Layer 2 x 1 = 2
  ImageGroup& g = fx.Write(w, 0);
  engine::Transform& container = *g._group[0]->transform().Parent();
  EXPECT_EQ(&container.GetChild(container.ChildCount() - 1)->gameObject(), &g._group[1]->gameObject());
  EXPECT_EQ(&container.GetChild(container.ChildCount() - 2)->gameObject(), &g._group[0]->gameObject());
}

TEST(ReelsPanel, RestingPanelsAndTheBetLevelRedraw) {
  PanelFixture fx(111);
  ASSERT_NE(fx.control, nullptr);
  testsupport::BusRecorder bus({"CollectData", "SetPiningList"});
  // The default panel on the first groups, once per reel.
  fx.control->ResetWheelsToDefault();
  EXPECT_EQ(bus.Count("CollectData"), 5);
  const std::vector<int32_t>& defaults = SlotUtility::CurrentSlotConfig()->DefaultIcons;
  for (size_t r = 0; r < 5; ++r) {
    const ImageGroup& first = fx.control->reelList[r]->_imageGroup.front();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(first._imageIndex[static_cast<size_t>(i)], defaults[r + 5 * static_cast<size_t>(i)]);
  }
  EXPECT_FALSE(fx.control->_firstSetDefault);

  // In the any-game mode the resumed panel's 0/1 cells become blank/cash in the default panel,
  // not in the result.
  auto resumed = std::make_shared<BetResultData>();
  resumed->AGTimes = 2;
  resumed->Panel = {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
  fx.control->_curentResult = resumed;
  fx.control->_gameType = CurrentSlotGameType::InAG;
  fx.control->SetDefaultWheelData();
  EXPECT_EQ(resumed->Panel[1], 1);
  EXPECT_EQ(fx.control->finalWhell[1], 16);
  EXPECT_EQ(fx.control->finalWhell[0], 15);
  EXPECT_EQ(bus.Texts("SetPiningList"), (std::vector<std::string>{"1", "7"}));
  fx.control->_curentResult = nullptr;
  fx.control->_gameType = CurrentSlotGameType::InMG;

  // The bet-level redraw shows every cell's recorded symbol.
  for (auto& reel : fx.control->reelList)
    for (ImageGroup& g : reel->_imageGroup) g._imageIndex = {10, 0, 3};
  ASSERT_NE(SlotReelManager::instance, nullptr);
  SlotReelManager::instance->UpdateGroupToDefault();
  for (auto& reel : fx.control->reelList)
    for (ImageGroup& g : reel->_imageGroup) {
      EXPECT_EQ(SpriteOf(g, 0), "Scatter");
      EXPECT_EQ(SpriteOf(g, 1), "Wild");
      EXPECT_EQ(SpriteOf(g, 2), "Symbol3");
    }

  // The final panel onto resting reels.
  WhellsData w = Panel(kPlain);
  fx.control->SetWhellData(w);
  fx.control->ResetWheelsToFinalWhell();
  for (size_t r = 0; r < 5; ++r)
    EXPECT_EQ(fx.control->reelList[r]->GetTargetImageGroupForTurns()->_imageIndex[0], kPlain[r]);
}

TEST(ReelsPanel, SymbolsAreLookedUpByIdNotByPosition) {
  reelstest::MachineFixture fx;
  // Machine 111 with its symbol list in reverse order: IDs no longer match list positions.
  auto config = std::make_shared<SlotGameConfig>(*SlotUtility::CurrentSlotConfig());
  for (auto& level : config->IconSetting) std::reverse(level.NormalIcons.begin(), level.NormalIcons.end());
  SlotUtility::SetCurrentSlotConfig(config);
  SlotReelControl* control = fx.Load();
  ASSERT_NE(control, nullptr);
  for (auto& reel : control->reelList)
    for (const ImageGroup& g : reel->_imageGroup)
      for (const auto& image : g._group) ASSERT_NE(image->sprite(), nullptr) << "every drawn symbol has its picture";
  WhellsData w;
  w.whell = {10, 0, 11, 1, 9, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3};
  control->SetWhellData(w);
  control->ResetWheelsToFinalWhell();
  const char* expected[] = {"Scatter", "Wild", "Bonus", "Symbol1", "Symbol9"};
  for (size_t r = 0; r < 5; ++r) {
    // The reel set wrote its default panel at rest: later panels go to the landing groups.
    const ImageGroup& g = *control->reelList[r]->GetTargetImageGroupForTurns();
    EXPECT_EQ(SpriteOf(g, 0), expected[r]) << r;
  }
  // The board writer takes each reel's cells of a board into the landing groups.
  ASSERT_NE(SlotReelManager::instance, nullptr);
  SlotReelManager::instance->UpdateGroup(w.whell);
  EXPECT_EQ(control->reelList[0]->GetTargetImageGroupForTurns()->_imageIndex, (std::vector<int32_t>{10, 2, 7}));
}

TEST(ReelsPanel, ASymbolWithoutAPictureIsToldOnce) {
  PanelFixture fx(111);
  engine::log::Capture log;
  // Symbol 13 is not one of machine 111's: every cell and spin that draws it is skipped.
  std::vector<int32_t> cells = kPlain;
  cells[0] = cells[5] = cells[10] = 13;
  for (int spin = 0; spin < 3; ++spin) fx.Write(Panel(cells), 0);
  EXPECT_EQ(log.Count("SlotReelControl: symbol 13 has no picture in level 0"), 1);
  // A new configuration tells it again. The reels read the configuration they were built with,
  // which a machine's scene keeps for as long as its reels live: the test keeps it too.
  const std::shared_ptr<const SlotGameConfig> built = SlotUtility::CurrentSlotConfigShared();
  SlotUtility::SetCurrentSlotConfig(SlotGameConfig::Load(SlotGameConfig::AssetPath(111)));
  fx.Write(Panel(cells), 0);
  EXPECT_EQ(log.Count("SlotReelControl: symbol 13 has no picture in level 0"), 2);
}

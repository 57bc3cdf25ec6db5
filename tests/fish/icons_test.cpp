// Fish icons at the shipped table: the odds texts, the pay table grouped by kind with its frames,
// the price tag of a hit fish, and a theme fish without odds left out of the configuration.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui/text.h"
#include "fish/config/game_setting.h"
#include "fish/icons/fish_icon.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

TEST(FishIconOdds, ASingleValueAndARangeReadWithGroupSeparators) {
  const std::vector<std::pair<std::vector<int32_t>, std::string>> cases = {{{20, 100}, "X20-100"},
                                                                           {{1000}, "X1,000"},
                                                                           {{5}, "X5"},
                                                                           {{2, 30, 400}, "X2-30"},
                                                                           {{1500, 25000}, "X1,500-25,000"}};
  for (const auto& [odds, text] : cases) {
    FishModel m;
    m.odds = odds;
    EXPECT_EQ(FishIcon::OddsText(m, "X"), text);
  }
}

TEST(FishIconOdds, TheConfigurationLeavesOutAFishWithoutOdds) {
  engine::log::Capture log;
  const auto theme = FishMachineModel::Parse(
      R"({"fish_model_dic": {"10001": {"type_id": 10001, "odds": [2]}, "10002": {"type_id": 10002, "odds": []}}})");
  ASSERT_TRUE(theme);
  EXPECT_EQ(theme->fish_model_dic.count(10001), 1u);
  EXPECT_EQ(theme->fish_model_dic.count(10002), 0u);
  EXPECT_TRUE(log.Contains("fish type 10002 has no odds"));
}

class FishIconTest : public TableTest {
 protected:
  void SetUp() override { SitAtTable(1); }
};

TEST_F(FishIconTest, ThePayTableListsTheThemesFishByKindWithOddsAndFrames) {
  TriggerManager::Broadcast("ShowFishPayout", TriggerType::Trigger);
  RunFor(0.1);
  Payout* payout = engine::FindObjectOfType<Payout>();
  ASSERT_NE(payout, nullptr);
  const std::vector<std::string> order = payout->SpawnType;
  std::vector<FishIcon*> icons;
  engine::Transform& grid = payout->SpawnRoot->transform();
  for (int i = 0; i < grid.ChildCount(); ++i) icons.push_back(grid.GetChild(i)->gameObject().GetComponent<FishIcon>());
  const auto& models = GameSetting::GetInstance()->Themedata->fish_model_dic;
  ASSERT_EQ(icons.size(), models.size()) << "every kind of the theme is listed";
  std::size_t kind = 0;
  for (const FishIcon* icon : icons) {
    ASSERT_TRUE(icon->fishModel);
    while (kind < order.size() && order[kind] != icon->fishModel->fish_kind) ++kind;
    ASSERT_LT(kind, order.size()) << "kinds come in the pay table's order";
    EXPECT_EQ(engine::ui::RichText::Strip(icon->Odd->text()), FishIcon::OddsText(*icon->fishModel, "X"));
    const int frame = icon->fishModel->fish_kind == "Elite" ? 2 : icon->fishModel->fish_kind == "Special" ? 4 : -1;
    EXPECT_EQ(icon->frameLevel, frame) << icon->fishModel->fish_kind;
  }
}

TEST_F(FishIconTest, ThePriceTagFollowsTheHitFishForOneAndAHalfSeconds) {
  engine::Transform* root = &Table().MarkPrice->transform().Parent()->gameObject().transform();
  engine::GameObject* fishA = engine::GameObject::Create("FishA", root);
  engine::GameObject* fishB = engine::GameObject::Create("FishB", root);
  fishA->transform().localPosition = {100, 50, 0};
  fishB->transform().localPosition = {-200, 10, 0};
  const auto& models = GameSetting::GetInstance()->Themedata->fish_model_dic;
  const int typeA = models.begin()->first, typeB = std::next(models.begin())->first;
  Table().SetMarkPriceIcon(typeA, fishA);
  RunFor(0.1);
  FishIcon* tag = engine::FindObjectOfType<FishIcon>();
  ASSERT_NE(tag, nullptr);
  ASSERT_EQ(tag->type, FishIconType::MarkPrice);
  EXPECT_EQ(tag->transform().localPosition, (engine::Vec3{-25, 100, 0})) << "beside the fish by the offset";
  EXPECT_EQ(engine::ui::RichText::Strip(tag->Odd->text()), "X" + std::to_string(models.begin()->second.odds[0]));
  EXPECT_EQ(tag->Odd->color, tag->gold);
  RunFor(1.0);
  Table().SetMarkPriceIcon(typeA, fishA);
  RunFor(0.5);
  EXPECT_EQ(tag->transform().localPosition.x, -1000) << "the same type again is not re-timed";
  Table().SetMarkPriceIcon(typeA, fishA);
  RunFor(0.1);
  EXPECT_EQ(tag->transform().localPosition.x, -1000) << "and not shown again";
  Table().SetMarkPriceIcon(typeB, fishB);
  RunFor(1.0);
  EXPECT_EQ(tag->transform().localPosition, (engine::Vec3{-325, 60, 0}));
  Table().SetMarkPriceIcon(typeA, fishA);
  RunFor(1.0);
  EXPECT_EQ(tag->transform().localPosition, (engine::Vec3{-25, 100, 0})) << "a new type restarts the 1.5 s";
  RunFor(0.6);
  EXPECT_EQ(tag->transform().localPosition.x, -1000);
}

}  // namespace
}  // namespace fishtest

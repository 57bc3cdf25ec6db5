// Fish icons at the shipped table: the odds texts, the pay table grouped by kind with its frames,
// the price tag of a hit fish, a theme fish without odds, and the wave herald's crossing.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "fish/config/game_setting.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/simulation_fish.h"
#include "fish/icons/fish_announce.h"
#include "fish/icons/fish_icon.h"
#include "fish/net/network.h"
#include "fish/table/afk_setting.h"
#include "framework/localisation/language.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

TEST(FishIconOdds, ASingleValueAndARangeReadWithGroupSeparators) {
  // The first two values form the range and a third is ignored, so 2, 30, 400 reads X2-30. A
  // single value stands alone, and thousands are grouped at both ends of a range.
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

TEST(FishIconOdds, TheConfigurationKeepsAFishWithoutOddsAndSaysSo) {
  engine::log::Capture log;
  const auto theme = FishMachineModel::Parse(
      R"({"fish_model_dic": {"10001": {"type_id": 10001, "odds": [2]}, "10002": {"type_id": 10002, "odds": []}}})");
  ASSERT_TRUE(theme);
  EXPECT_EQ(theme->fish_model_dic.count(10001), 1u);
  ASSERT_EQ(theme->fish_model_dic.count(10002), 1u) << "the type stays: spawns of it still swim";
  EXPECT_TRUE(theme->fish_model_dic.at(10002).odds.empty());
  EXPECT_TRUE(log.Contains("fish type 10002 has no odds"));
  EXPECT_FALSE(log.Contains("fish type 10001 has no odds"));
  EXPECT_EQ(FishIcon::OddsText(theme->fish_model_dic.at(10002), "X"), "X") << "its price reads as nothing";
}

class FishIconTest : public TableTest {
 protected:
  // The tests take the theme from the table's settings, which are there while a table is, so the
  // player sits down first.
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
  // The icons are taken in child order, because that order is part of what is tested.
  for (int i = 0; i < grid.ChildCount(); ++i) icons.push_back(grid.GetChild(i)->gameObject().GetComponent<FishIcon>());
  const auto& models = GameSetting::GetInstance()->Themedata->fish_model_dic;
  ASSERT_EQ(icons.size(), models.size()) << "every kind of the theme is listed";
  // This index only moves forward through the kinds. If an icon of an earlier kind came after one
  // of a later kind, the search would run off the end of the order and the check below would fail;
  // a kind without any fish is stepped over.
  std::size_t kind = 0;
  for (const FishIcon* icon : icons) {
    ASSERT_TRUE(icon->fishModel);
    while (kind < order.size() && order[kind] != icon->fishModel->fish_kind) ++kind;
    ASSERT_LT(kind, order.size()) << "kinds come in the pay table's order";
    EXPECT_EQ(engine::ui::RichText::Strip(icon->Odd->text()), FishIcon::OddsText(*icon->fishModel, "X"));
    // Every kind the theme names has its frame.
    const std::map<std::string, int> frames{{"Normal", 1}, {"Elite", 2}, {"king", 3}, {"Special", 4}};
    ASSERT_TRUE(frames.count(icon->fishModel->fish_kind)) << icon->fishModel->fish_kind;
    EXPECT_EQ(icon->frameLevel, frames.at(icon->fishModel->fish_kind)) << icon->fishModel->fish_kind;
  }
}

TEST_F(FishIconTest, AnAtlasArrivingAfterItsIconWentWritesNothing) {
  TriggerManager::Broadcast("ShowFishPayout", TriggerType::Trigger);
  // Runs just one frame: a longer wait would let the atlas arrive while the icons still exist, and
  // the case would not be tested.
  RunFor(1.0 / 60);
  Payout* payout = engine::FindObjectOfType<Payout>();
  ASSERT_NE(payout, nullptr);
  ASSERT_GT(payout->SpawnRoot->transform().ChildCount(), 0);
  // The icons asked for their atlas when they started; they go before it is handed over.
  engine::Destroy(payout->SpawnRoot.Get());
  RunFor(0.5);
  EXPECT_EQ(engine::FindObjectOfType<FishIcon>(), nullptr) << "the pay icons went; their late atlas touched none";
  TriggerManager::Broadcast("ShowFishPayout", TriggerType::UnTrigger);
  RunFor(0.1);
}

TEST_F(FishIconTest, ThePriceTagFollowsTheHitFishForOneAndAHalfSeconds) {
  // The two fish are made under the same parent as the price tag, so the local positions of fish
  // and tag can be compared directly.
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
  // The offset is -125 in x and 50 in y: 100 - 125 = -25 and 50 + 50 = 100. Fish B at -200, 10
  // gives -325, 60 in the same way.
  EXPECT_EQ(tag->transform().localPosition, (engine::Vec3{-25, 100, 0})) << "beside the fish by the offset";
  EXPECT_EQ(engine::ui::RichText::Strip(tag->Odd->text()), "X" + std::to_string(models.begin()->second.odds[0]));
  EXPECT_EQ(tag->Odd->color, tag->gold);
  RunFor(1.0);
  Table().SetMarkPriceIcon(typeA, fishA);
  RunFor(0.5);
  // An x of -1000 is where the tag is parked while it is hidden. The first call was 1.6 s ago and
  // the repeated one 0.5 s, so the time ran from the first.
  EXPECT_EQ(tag->transform().localPosition.x, -1000) << "the same type again is not re-timed";
  Table().SetMarkPriceIcon(typeA, fishA);
  RunFor(0.1);
  EXPECT_EQ(tag->transform().localPosition.x, -1000) << "and not shown again";
  // Another type brings the parked tag back, where the same type did not.
  Table().SetMarkPriceIcon(typeB, fishB);
  RunFor(1.0);
  EXPECT_EQ(tag->transform().localPosition, (engine::Vec3{-325, 60, 0}));
  Table().SetMarkPriceIcon(typeA, fishA);
  RunFor(1.0);
  // By now 2 s have passed since fish B was set but just 1 s since fish A, so the tag is still
  // out.
  EXPECT_EQ(tag->transform().localPosition, (engine::Vec3{-25, 100, 0})) << "a new type restarts the 1.5 s";
  RunFor(0.6);
  EXPECT_EQ(tag->transform().localPosition.x, -1000);
}

}  // namespace
}  // namespace fishtest

namespace fishtest {
namespace {

TEST_F(FishIconTest, TargetIconsChooseAndDropTargetsAndARefreshAddsNoSecondListener) {
  Table().OpenAFKSetting();
  RunFor(0.1);
  AFKSetting* picker = engine::FindObjectOfType<AFKSetting>();
  ASSERT_NE(picker, nullptr);
  const int type = picker->select_icon_map.begin()->first;
  FishIcon* select = picker->select_icon_map.begin()->second->GetComponent<FishIcon>();
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->type, FishIconType::AFKSelect);
  // Made once the picker is open, so that the tape holds what the toggles cause and nothing from
  // the opening.
  testsupport::BusRecorder bus({"AddAFKTarget", "RemoveAFKTarget", "Play_SE_Confirm", "Play_SE_Cancel"});
  select->toggle->SetIsOn(true);
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"AddAFKTarget:T:", "Play_SE_Confirm:T:"}));
  EXPECT_TRUE(Local().isAFKTarget(type));
  // Three refreshes run before the next press. If a refresh added a listener instead of replacing
  // the old one, the press would raise more events than the counts below allow.
  for (int i = 0; i < 3; ++i) TriggerManager::Broadcast("ReflashAFKUI", TriggerType::Trigger);
  RunFor(0.1);
  FishIcon* slot1 = picker->show_icon_map.at(1)->GetComponent<FishIcon>();
  FishIcon* slot2 = picker->show_icon_map.at(2)->GetComponent<FishIcon>();
  ASSERT_TRUE(slot1->fishModel);
  EXPECT_EQ(slot1->fishModel->type_id, type);
  EXPECT_EQ(slot1->TextRight->text(), "1");
  EXPECT_FALSE(slot2->fishModel);
  EXPECT_EQ(slot2->frameLevel, 0) << "an empty slot shows the empty frame";
  bus.Clear();
  slot2->toggle->SetIsOn(!slot2->toggle->isOn());
  EXPECT_TRUE(bus.Tape().empty()) << "an empty slot fires nothing";
  slot1->toggle->SetIsOn(!slot1->toggle->isOn());
  // The slot's removal also switches off the icon in the picker, and that icon sends a removal of
  // its own. The cancel sound is still played once.
  EXPECT_EQ(bus.Count("RemoveAFKTarget"), 2) << "one from the slot, one from the switched-off choice";
  EXPECT_EQ(bus.Count("Play_SE_Cancel"), 1);
  EXPECT_FALSE(select->toggle->isOn());
  EXPECT_FALSE(Local().isAFKTarget(type));
}

}  // namespace
}  // namespace fishtest

namespace fishtest {
namespace {

TEST_F(FishIconTest, AnAnnouncedFishShowsItsPictureAndHallOddsForTwoSeconds) {
  // The table's local spawner announces the announced kinds it spawns; it stays idle here so that
  // only the test's announcements show.
  for (Simulation_Fish* spawner : engine::FindObjectsOfType<Simulation_Fish>()) spawner->SetEnabled(false);
  // Halls count from 1 and the array from 0, hence the minus one. The value is set before the
  // announcement because the shown odds depend on it.
  Network::Instance()->minbet[static_cast<std::size_t>(Table().pavilion_id - 1)] = 2.f;
  testsupport::BusRecorder bus({"SpawnAnnounce"});
  engine::log::Capture log;
  // The fish type is carried in the event's id and not in its text or object.
  TriggerManager::Broadcast("ShowFishAnnounce_20005", TriggerType::Trigger);
  RunFor(0.1);
  EXPECT_FALSE(log.Contains("is not supported")) << "the table has its current language";
  EXPECT_EQ(Language::Instance()->current_lang, "en");
  FishAnnounceUI* banner = engine::FindObjectOfType<FishAnnounceUI>();
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->fishinfo.TypeID, 20005);
  ASSERT_EQ(bus.Count("SpawnAnnounce"), 1);
  EXPECT_EQ(*bus.Of("SpawnAnnounce")[0].object.As<std::string>(), "30");
  FishAnnounceContent* content = engine::FindObjectOfType<FishAnnounceContent>();
  ASSERT_NE(content, nullptr) << "the per-language picture Text_20005";
  // The event carries the odds of 30, and the picture multiplies them by the hall's minbet of 2,
  // which gives 60.
  EXPECT_EQ(content->odds, 60);
  EXPECT_EQ(content->oddtext->text(), "60");
  RunFor(2);
  EXPECT_EQ(engine::FindObjectOfType<FishAnnounceUI>(), nullptr);
  TriggerManager::Broadcast("ShowFishAnnounce_10001", TriggerType::Trigger);
  RunFor(0.1);
  EXPECT_EQ(engine::FindObjectOfType<FishAnnounceUI>(), nullptr) << "fish the theme does not announce";
}

}  // namespace
}  // namespace fishtest

namespace fishtest {
namespace {

// A wave called by the table's spawner shows the banner while the sea clears, and it goes 3 s
// after the wave has begun.
TEST_F(FishIconTest, AFishWaveShowsItsBannerUntilThreeSecondsAfterTheWaveBegins) {
  RunFor(2.5);  // the spawner is running
  testsupport::BusRecorder bus({"ShowFishWave"});
  engine::Transform* found = Table().transform().Find("ScaleView/AnnounceLayer/FishWaveBanner");
  ASSERT_NE(found, nullptr);
  const engine::GameObject& banner = found->gameObject();
  EXPECT_FALSE(banner.ActiveInHierarchy());
  TriggerManager::Broadcast("StartFishWave", TriggerType::Trigger);  // the spawner's wave timer
  RunFor(0.1);
  EXPECT_TRUE(banner.ActiveInHierarchy()) << "the wave is called";
  // The 3 seconds count from this event and not from the call, so the test waits for it before it
  // measures. The checks at 2.8 s and 3.2 s then stand on either side of the limit.
  ASSERT_TRUE(RunUntil([&] { return bus.Count("ShowFishWave") > 0; }, 3)) << "the wave begins";
  RunFor(2.8);
  EXPECT_TRUE(banner.ActiveInHierarchy());
  RunFor(0.4);
  EXPECT_FALSE(banner.ActiveInHierarchy()) << "gone 3 s after the wave began";
}

// The table's two buttons a player presses: one opens the bet-slip history, the other the pay table.
TEST_F(FishIconTest, TheTablesHistoryAndPayTableButtonsOpenTheirPanels) {
  using engine::ui::PointerInput;
  for (const char* layer : {"HistoryLayer", "PayoutLayer"}) {
    const bool history = std::string(layer) == "HistoryLayer";
    const std::string base = std::string("ScaleView/") + layer;
    // The pointer input takes a path from the scene's root, with the table's name in front, while
    // Find looks below the table and takes the path without it.
    const std::string button = "Table/" + base + (history ? "/HistoryButton" : "/PayoutButton");
    const std::string panel = base + (history ? "/HistoryPanel" : "/PayoutPanel");
    engine::Transform* shown = Table().transform().Find(panel);
    ASSERT_NE(shown, nullptr) << panel;
    EXPECT_FALSE(shown->gameObject().ActiveInHierarchy()) << panel;
    ASSERT_TRUE(PointerInput::ScreenPointOf(button).has_value()) << button << " is on screen";
    // The press goes through the pointer input instead of the bus, so it also covers the link from
    // the button to its panel. The history panel is not closed by the test before the second
    // round.
    PointerInput::ClickOn(button);
    RunFor(0.1);
    EXPECT_TRUE(shown->gameObject().ActiveInHierarchy()) << "a press on " << button << " opens " << panel;
  }
}

// The first wave (seven minutes in) sends the herald along path 3 of the table's settings: its picture on the
// table canvas follows it, shows mirrored on the left of the table and as drawn on the right, and
// both are gone when the path ends.
TEST_F(FishIconTest, TheWaveHeraldSwimsItsPathFacingTheWayItGoesAndEndsWithIt) {
  MoveOnPath* herald = nullptr;
  EXPECT_EQ(engine::FindObjectOfType<MoveOnPath>(), nullptr) << "no herald before a wave";
  // Seven minutes are 420 s; the limit of 430 leaves some room. The predicate also stores the
  // herald it finds.
  ASSERT_TRUE(RunUntil([&] { return (herald = engine::FindObjectOfType<MoveOnPath>()) != nullptr; }, 430))
      << "the table's first wave sends its herald";
  EXPECT_EQ(herald->PathId, 3);
  // The handles turn false once their objects are destroyed. The plain herald pointer must not be
  // used after that, so the loop asks the handle first.
  engine::Handle<engine::GameObject> body(&herald->gameObject());
  RunFor(1.0 / 60);  // its picture is made as it starts
  const Posto2D* proxy = herald->GetComponent<Posto2D>();
  ASSERT_TRUE(proxy != nullptr && proxy->fish2d);
  engine::Handle<engine::GameObject> picture(proxy->fish2d.Get());
  ASSERT_NE(picture->GetComponent<LookAtMainCamera>(), nullptr);
  const engine::Path* path = GameSetting::GetPath_ForID(3);
  ASSERT_NE(path, nullptr);
  // The table runs from x 0 to 1280: the herald comes in from the left edge mirrored (below -15) and
  // keeps that until it is past 15, then shows as drawn to the end.
  bool mirrored = false, drawn = false;
  // The start values let the first round pass: the herald's x is sure to be larger than this one,
  // and a scale of 0 means that none has been seen yet.
  float lastX = -1e9f, lastScale = 0;
  // At most 120 steps of 0.25 s, so 30 s; a herald still swimming then fails the checks after the
  // loop.
  for (int step = 0; step < 120 && body; ++step) {
    RunFor(0.25);
    if (!body) break;
    // The share of the life time that has passed, held to 1 so that the point does not run beyond
    // the path's end.
    const float t = std::min(herald->current_t / herald->life_t, 1.f);
    const engine::Vec3 expected = path->PointAt(t);
    EXPECT_NEAR(herald->transform().localPosition.x, expected.x, 0.5f) << t;
    EXPECT_NEAR(herald->transform().localPosition.y, expected.y, 0.5f) << t;
    const float x = picture->transform().Position().x, scale = picture->transform().localScale.x;
    EXPECT_GT(x, lastX) << "the picture follows the herald across the table";
    // The picture's side shows in the sign of its x scale. At x = 5 after a mirrored step, the
    // scale has to be the same negative value as before.
    if (x < -15.f) EXPECT_LT(scale, 0.f) << x;
    else if (x > 15.f) EXPECT_GT(scale, 0.f) << x;
    else if (lastScale != 0) EXPECT_EQ(scale, lastScale) << "between -15 and 15 it keeps its side, at " << x;
    mirrored = mirrored || scale < 0;
    drawn = drawn || scale > 0;
    lastX = x;
    lastScale = scale;
  }
  EXPECT_TRUE(mirrored && drawn) << "both sides are seen";
  EXPECT_FALSE(body) << "the herald ends with its path";
  EXPECT_FALSE(picture) << "and its picture with it";
}

}  // namespace
}  // namespace fishtest

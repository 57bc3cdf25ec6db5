// The fish table's settings in the shipped table scene: hall coin values, bet values offline and
// online, the runtime texts of each hall, the theme's reading rules, look-ups by id, and the
// settings gone with the table. The shipped theme is checked to hold together.
#include <gtest/gtest.h>

#include <set>

#include "engine/resources.h"
#include "fish/config/game_setting.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_table_port.h"
#include "framework/localisation/language.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

// Reads one text that the settings wrote for the current hall. The two marker strings keep a
// missing service apart from a missing key when a comparison fails.
std::string RuntimeText(const std::string& key) {
  if (Language::Instance() == nullptr) return "<no language service>";
  const auto& table = Language::Instance()->_runtimeGameTable;
  auto it = table.find(key);
  return it != table.end() ? it->second : "<none>";
}

TEST_F(TableTest, OfflineTheSettingsAnswerFromTheThemeAndWriteTheHallsTexts) {
  SitAtTable(1);
  ASSERT_TRUE(RunUntil([] { return Language::Instance() != nullptr; }, 5)) << "the table brings the language service";
  RunFor(0.1);
  ASSERT_NE(GameSetting::GetInstance(), nullptr);
  ASSERT_TRUE(GameSetting::GetInstance()->Themedata);
  // Halls are numbered 1 to 5; a number on either side of that gives a coin value of 0 instead of
  // failing.
  EXPECT_EQ(GameSetting::GetSenceValue(0), 0.f);
  EXPECT_EQ(GameSetting::GetSenceValue(6), 0.f);
  EXPECT_EQ(GameSetting::GetSenceValue(5), 50.f);
  EXPECT_EQ(GameSetting::GetBetIdList(1), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(GameSetting::GetBetIdList(6).empty());
  EXPECT_DOUBLE_EQ(*GameSetting::GetBetNum(3), 0.5);
  EXPECT_EQ(GameSetting::GetBetNum(99), std::nullopt) << "a missing bet id has no value";
  EXPECT_TRUE(log.Contains(">>> list can't find this key：99"));
  EXPECT_EQ(RuntimeText("fish_hall_robot_bet"), "2.5") << "25 times hall 1's coin value 0.1";
  EXPECT_EQ(RuntimeText("fish_max_bullets"), "20");
  EXPECT_EQ(GameSetting::RuntimeTextValue({RuntimeTextRule::None, "k", 7}), "7");
  // A rule number that has no text of its own gives no value, unlike None, which writes the number
  // as it is.
  EXPECT_EQ(GameSetting::RuntimeTextValue({static_cast<RuntimeTextRule>(5), "k", 7}), std::nullopt);
  ASSERT_NE(GameSetting::GetFishModel(10009), nullptr);
  EXPECT_EQ(GameSetting::GetFishModel(10009)->fish_kind, "Elite");
  EXPECT_EQ(GameSetting::GetFishModel(4242), nullptr);
  EXPECT_TRUE(log.Contains(">>> GetFish id：4242_is null"));

  // The fixed seed makes the 2000 draws repeat from run to run. Both ranges include the low end
  // and exclude the high one, so RandomInt from 1 to 10 gives 1 to 9.
  engine::Rng r(7);
  for (int i = 0; i < 2000; ++i) {
    const int32_t v = GameSetting::RandomInt(r, 1, 10);
    ASSERT_TRUE(v >= 1 && v < 10) << v;
    const double d = GameSetting::RandomDouble(r, 2, 3);
    ASSERT_TRUE(d >= 2 && d < 3) << d;
  }

  // Leaving the table takes its settings and controller with it.
  Table().ExitGame();
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10));
  // Gives the table's objects time to go after the lobby has appeared. From then on the static
  // look-ups have no instance behind them and must answer with nothing.
  RunFor(0.5);
  EXPECT_EQ(GameSetting::GetInstance(), nullptr);
  EXPECT_EQ(GameLogic::GetInstance(), nullptr);
  EXPECT_EQ(GameSetting::GetBetNum(3), std::nullopt);
  EXPECT_EQ(GameLogic::getSeat(1), nullptr);

  // The seat is chosen before the room event, whose text is the hall number, because the event
  // starts the way back to a table.
  PlayerData::Instance()->SeatId = 1;
  TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, "4");
  ASSERT_TRUE(RunUntil([] { return GameSetting::GetInstance() != nullptr && Language::Instance() != nullptr; }, 10));
  RunFor(0.2);
  EXPECT_EQ(RuntimeText("fish_hall_robot_bet"), "250") << "25 times hall 4's coin value 10";
}

TEST_F(TableTest, OnlineBetValuesComeFromTheHallsBetTableWithEachBadFormGuarded) {
  GoOnlineWithFish();
  SitAtTable(2);
  // A reference into the live hall record: what the loop writes here is what the next GetBetNum
  // reads, without a new login.
  fish::RoomInfo& hall = *PlayerData::Instance()->pavilion_setting;
  struct Case {
    std::vector<int32_t> ids;
    std::vector<float> form;
    int32_t id;
    std::optional<double> value;
  };
  // The position of the id in Betidlist picks the value in BetForm. In the first case id 2 stands
  // at index 1, and BetForm at index 1 is 2.
  for (const Case& c : {Case{{1, 2, 3}, {1, 2, 5}, 2, 2.0},
                        Case{{1, 2, 3}, {1, 2, 5}, 9, 1.0},        // an id the hall lacks: the first value
                        Case{{4, 7, 7}, {1, 2, 5}, 7, 2.0},        // an id twice: its first position
                        Case{{1, 2, 3}, {1, 2}, 3, std::nullopt},  // the form is shorter than the ids
                        Case{{}, {}, 1, std::nullopt}}) {
    hall.Betidlist = c.ids;
    hall.BetForm = c.form;
    EXPECT_EQ(GameSetting::GetBetNum(c.id), c.value) << c.id;
  }
  // A list that is absent altogether, as opposed to the empty one in the last case, gives no value
  // either.
  hall.Betidlist.reset();
  EXPECT_EQ(GameSetting::GetBetNum(1), std::nullopt);
}

TEST_F(TableTest, AHallWithAnEmptyBetFormTellsItOnceAtTheTable) {
  GoOnlineWithFish();
  const nlohmann::json pavilion = {{"Betidlist", {1, 2, 3}}, {"BetForm", nlohmann::json::array()}};
  // Set before the player sits down, so that the login made on the way to the table gets a hall
  // with three bet ids and no bet values.
  fish_->replies["5Login"] = {nlohmann::json::parse(varemo::fishserver::Envelope(
      "5Login", {{"Credit", 1000.0}, {"Pavilion", pavilion}, {"SeatID", "1"}, {"Session", "s"}}))};
  SitAtTable(2);
  RunFor(5);
  int lines = 0;
  for (const auto& line : log.Lines()) lines += line.text.find("[GameSetting] the hall's bet form has no value") == 0;
  EXPECT_EQ(lines, 1) << "the cannon asks every frame; the missing bet is told once";
}

TEST_F(TableTest, ThemesReadByTheirRulesAndTheShippedThemeHoldsTogether) {
  std::string why;
  // Sections left out of a theme come back empty rather than failing the parse, and the text key
  // "1" becomes the bet id 1.
  const auto bare = FishMachineModel::Parse(R"({"game_model":{"bet_dic":{"1":0.5}},"fish_model_dic":{}})", &why);
  ASSERT_TRUE(bare) << why;
  EXPECT_TRUE(bare->fish_group_dic_normal.empty());
  EXPECT_TRUE(bare->spawn_fish_model_list.empty());
  EXPECT_DOUBLE_EQ(bare->game_model.bet_dic.at(1), 0.5);
  EXPECT_FALSE(FishMachineModel::Parse(R"({"fish_model_dic":{"x":{}}})", &why)) << "a key that is no id";
  // What fails here is a text where a list of ids belongs; the two calls below fail on a root that
  // is no object and on JSON that breaks off.
  EXPECT_FALSE(FishMachineModel::Parse(R"({"game_model":{"pavilion_list":[{"bet_id_list":"1"}]}})"));
  EXPECT_FALSE(FishMachineModel::Parse("[1]"));
  EXPECT_FALSE(FishMachineModel::Parse("{"));

  std::vector<IDPrefab> prefabs = {{3, engine::TemplateRef("A"), 0}, {3, engine::TemplateRef("B"), 1}};
  EXPECT_EQ(IDPrefab::GetObjectById(3, prefabs).Path(), "A") << "the first record of an id";
  EXPECT_EQ(IDPrefab::GetIDPrefabById(4, prefabs), nullptr);

  const auto text = engine::Resources::LoadText("FishGame/Theme/FishTheme");
  ASSERT_TRUE(text);
  const auto theme = FishMachineModel::Parse(*text, &why);
  ASSERT_TRUE(theme) << why;
  ASSERT_EQ(theme->game_model.pavilion_list.size(), 5u);
  const float coin[5] = {0.1f, 1, 2, 10, 50};
  for (std::size_t h = 0; h < 5; ++h) {
    const PavilionModel& hall = theme->game_model.pavilion_list[h];
    ASSERT_EQ(hall.bet_id_list.size(), 5u) << "robots bet the fifth bet id";
    for (int32_t id : hall.bet_id_list) EXPECT_TRUE(theme->game_model.bet_dic.count(id)) << id;
    // A hall's coin value is the bet behind its first bet id: for hall 1 that is id 1 with 0.1.
    EXPECT_FLOAT_EQ(static_cast<float>(theme->game_model.bet_dic.at(hall.bet_id_list[0])), coin[h]);
    for (const FishPool& pool : hall.fish_pools)
      for (int32_t g : pool.group_list) EXPECT_TRUE(theme->fish_group_dic.count(g)) << pool.name << " " << g;
  }
  // Pools lead to groups and groups to fish types, so together with the loop above no pool can
  // name a fish the theme lacks.
  for (const auto& [id, group] : theme->fish_group_dic)
    for (int32_t type : group.fish_id_list) EXPECT_TRUE(theme->fish_model_dic.count(type)) << type;
  for (const auto& [id, model] : theme->fish_model_dic) EXPECT_EQ(model.type_id, id);
}

TEST_F(TableTest, TheFishLayerTakesItsThemeAndPathsFromTheTablesSettings) {
  // Switched off before the table is entered, because this test needs fish groups swimming on the
  // table's own paths.
  fakeLayer = false;
  SitAtTable(1);
  ASSERT_TRUE(RunUntil([] { return !engine::FindObjectsOfType<FishGroup>().empty(); }, 10)) << "the table's fish swim";
  GameSetting* setting = GameSetting::GetInstance();
  ASSERT_NE(setting, nullptr);
  FishTablePort* port = GetFishTablePort();
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(setting->Themedata);
  EXPECT_EQ(&port->Theme(), &*setting->Themedata) << "one theme, parsed by the settings";

  // Every path the groups swim comes from the path list, and that list is the Path object's children.
  const std::vector<FishGroup*> groups = engine::FindObjectsOfType<FishGroup>();
  for (const FishGroup* g : groups) {
    ASSERT_NE(g->path, nullptr) << g->PathID;
    EXPECT_EQ(g->path, GameSetting::GetPath_ForID(g->PathID));
    EXPECT_EQ(g->path, GameSetting::GetPath(g->PathID)) << "the follower's map holds the same paths";
  }
  // A copy, since SetPathList rebuilds the member in place. The rebuilt list must have the same
  // ids and the same path objects in the same order.
  const std::vector<IDPath> authored = setting->PathList;
  setting->SetPathList();
  ASSERT_EQ(setting->PathList.size(), authored.size());
  for (std::size_t i = 0; i < authored.size(); ++i) {
    EXPECT_EQ(setting->PathList[i].ID, authored[i].ID);
    EXPECT_EQ(setting->PathList[i].pc.Get(), authored[i].pc.Get());
  }
  setting->PathList.clear();
  EXPECT_EQ(port->GetPath(1), nullptr) << "no path outside the list";
  EXPECT_TRUE(log.Contains(">>> Not find Id : 1"));

  // A loaded fish template lands in the record of its id; one without a record is not stored.
  const std::size_t fishCount = setting->FishPrefabs.size();
  // The id comes from the last part of the template's path, here 10002, and the record's path is
  // replaced by the loaded one.
  setting->OnCompleted(engine::TemplateRef("FishGame/FishF3/10002"));
  EXPECT_EQ(GameSetting::GetFishPrefab(10002).Path(), "FishGame/FishF3/10002");
  EXPECT_EQ(port->FishTemplate(10002), "FishGame/FishF3/10002");
  setting->ClearFishPrefabDic();
  EXPECT_TRUE(setting->FishPrefabs.empty());
  // With the records cleared there is none for 10003, so this load must leave the list empty.
  setting->OnCompleted(engine::TemplateRef("FishGame/Fish/10003"));
  EXPECT_TRUE(setting->FishPrefabs.empty());
  setting->SetFishPrefab();
  EXPECT_EQ(setting->FishPrefabs.size(), fishCount) << "one record per template of the fish folder";
  EXPECT_EQ(GameSetting::GetFishPrefab(20005).Path(), "FishGame/Fish/20005");
  setting->SetFishPrefab_Custom();
  EXPECT_EQ(GameSetting::GetFishPrefab(10001).Path(), "FishGame/Fish/10001") << "no one fish to show: kept";
  EXPECT_TRUE(log.Contains("FishGame/Fish/30003\" is missing"));
}

}  // namespace
}  // namespace fishtest

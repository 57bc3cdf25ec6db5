// Auto-play targets of the local seat at the shipped table: six slots filled in order with gaps
// reused, the seventh and repeated choices refused through their toggle, the picker panel that
// enters auto-play and stores the list, the stored list read back (also a corrupt one), and the
// fish room's stored language.
#include <gtest/gtest.h>

#include <memory>

#include "engine/prefs.h"
#include "engine/system_info.h"
#include "fish/table/afk_setting.h"
#include "fish/table/platform_data.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

class AfkTargetTest : public TableTest {
 protected:
  /// Sends a choice (or its removal) as the icons do; returns whether its toggle was switched off.
  bool Choose(int32_t type, bool add = true) {
    bool off = false;
    auto d = std::make_shared<AFKSetData>();
    d->type_id = type;
    d->toggleOff = [&off] { off = true; };
    TriggerManager::Broadcast(add ? "AddAFKTarget" : "RemoveAFKTarget", TriggerType::Trigger, "", engine::Boxed(d));
    return off;
  }
  std::string Stored() { return Local().AfkTargetFishTypeMap.ToJson(); }
};

TEST_F(AfkTargetTest, SlotsFillInOrderAGapIsReusedAndTheSeventhOrARepeatedChoiceIsRefused) {
  SitAtTable(1);
  testsupport::BusRecorder bus({"ReflashAFKUI"});
  EXPECT_FALSE(Choose(10001));
  EXPECT_FALSE(Choose(10002));
  EXPECT_FALSE(Choose(10003));
  EXPECT_EQ(Stored(), R"({"1":10001,"2":10002,"3":10003})");
  Choose(10002, false);
  EXPECT_EQ(Stored(), R"({"1":10001,"3":10003})");
  EXPECT_FALSE(Choose(10004));
  EXPECT_EQ(Stored(), R"({"1":10001,"2":10004,"3":10003})") << "D fills slot 2 in B's place: A, D, C";
  EXPECT_EQ(bus.Tape().size(), 5u);
  EXPECT_TRUE(Choose(10004)) << "a chosen type switches its toggle off (which removes it)";
  for (int32_t t : {10005, 10006, 10007}) EXPECT_FALSE(Choose(t));
  EXPECT_TRUE(Choose(10008)) << "the seventh is refused";
  EXPECT_EQ(Stored(), R"({"1":10001,"2":10004,"3":10003,"4":10005,"5":10006,"6":10007})");
  EXPECT_TRUE(Local().isAFKTarget(10006));
  EXPECT_FALSE(Local().isAFKTarget(10008));
  Choose(4242, false);
  EXPECT_EQ(Local().AfkTargetFishTypeMap.size(), 6u) << "removing a type no slot holds changes nothing";

  // Removing slots 3 then 5 and adding two: the lowest free slot number goes into the most
  // recently removed gap (slot 5's place), the next one into slot 3's place.
  Choose(10003, false);
  Choose(10006, false);
  Choose(10001 + 100);
  Choose(10001 + 200);
  EXPECT_EQ(Stored(), R"({"1":10001,"2":10004,"5":10201,"4":10005,"3":10101,"6":10007})");
}

TEST_F(AfkTargetTest, ThePickerEntersAutoPlayStoresTheListAndTheNextTableReadsItBack) {
  SitAtTable(1);
  testsupport::BusRecorder bus({"Trigger_AFK"});
  Table().OpenAFKSetting();
  RunFor(0.1);
  AFKSetting* panel = engine::FindObjectOfType<AFKSetting>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->select_icon_map.size(), 15u) << "one icon per fish of the theme";
  EXPECT_EQ(panel->show_icon_map.size(), 6u);
  panel->Close();
  RunFor(0.1);
  EXPECT_TRUE(bus.Tape().empty()) << "closed with no target: no auto-play";
  EXPECT_EQ(engine::PlayerPrefs::GetString("AfkTarget"), "{}");
  EXPECT_EQ(Local().FireType, SeatShotType::NormalShot);

  Table().OpenAFKSetting();
  RunFor(0.1);
  panel = engine::FindObjectOfType<AFKSetting>();
  Choose(20003);
  Choose(20005);
  EXPECT_EQ(panel->shown[1], 20003);
  EXPECT_EQ(panel->shown[2], 20005);
  panel->Close();
  RunFor(0.1);
  EXPECT_EQ(bus.Tape(), (std::vector<std::string>{"Trigger_AFK:T:"}));
  EXPECT_EQ(Local().FireType, SeatShotType::AFKShot);
  EXPECT_EQ(engine::PlayerPrefs::GetString("AfkTarget"), R"({"1":20003,"2":20005})");

  // The next table reads the list back in its stored order.
  engine::PlayerPrefs::SetString("AfkTarget", R"({"3":10002,"1":10001})");
  Table().ExitGame();
  ASSERT_TRUE(RunUntil([] { return engine::FindObjectOfType<LobbyLogic>() != nullptr; }, 10));
  RunFor(0.5);
  TriggerManager::Broadcast("SelectRoom", TriggerType::Trigger, "1");
  ASSERT_TRUE(RunUntil([] { return GameLogic::GetInstance() && GameLogic::GetInstance()->getLocalPlayerSeat(); }, 10));
  RunFor(0.2);
  EXPECT_EQ(Stored(), R"({"3":10002,"1":10001})");
}

TEST_F(AfkTargetTest, ACorruptStoredListLeavesTheListEmpty) {
  engine::PlayerPrefs::SetString("AfkTarget", R"({"1":"fish"})");
  SitAtTable(1);
  EXPECT_EQ(Local().AfkTargetFishTypeMap.size(), 0u);
  EXPECT_TRUE(log.Contains("the stored auto-play targets do not read"));
  for (const char* bad : {"[1,2]", "{\"9\":10001}", "{\"1\":5,\"2\":5}", "{", "{\"x\":1}"})
    EXPECT_FALSE(AfkTargetMap::FromJson(bad)) << bad;
  EXPECT_TRUE(AfkTargetMap::FromJson("{}"));
}

TEST_F(AfkTargetTest, TheRoomsLanguageIsTheDevicesWhenOfferedElseSimplifiedChinese) {
  struct Case {
    engine::SystemLanguage device;
    std::string expect, stored;
  };
  for (const Case& c : {Case{engine::SystemLanguage::English, "English", "English"},
                        Case{engine::SystemLanguage::French, "ChineseSimplified", ""}}) {
    engine::PlayerPrefs::DeleteKey("language");
    PlatformData::ResetForTests();
    engine::SystemInfo::SetLanguage(c.device);
    EXPECT_EQ(PlatformData::GetLanguage(), c.expect);
    EXPECT_EQ(engine::PlayerPrefs::GetString("language"), c.stored);
  }
  PlatformData::SetLanguage("English");
  EXPECT_EQ(PlatformData::GetLanguageEnum(), engine::SystemLanguage::English);
  PlatformData::SetSoundVolume(0.25f);
  EXPECT_FLOAT_EQ(PlatformData::GetSoundVolume(), 0.25f);
  EXPECT_FLOAT_EQ(PlatformData::GetSoundEffectVolume(), 0.f);
  PlatformData::ResetForTests();
  engine::PlayerPrefs::DeleteKey("language");
}

}  // namespace
}  // namespace fishtest

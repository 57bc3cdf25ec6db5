// Analytics events: the plain, counter and daily forms against the event table, their stored
// markers and counters, the date handling, the slot-spin and fish-shot sequences, the trigger
// component, and the rule that a milestone is marked sent before the bridge call is made.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/prefs.h"
#include "framework/flow/boot_types.h"
#include "framework/native/adjust_event.h"
#include "framework/native/desktop_sdk.h"
#include "framework/native/native_bridge.h"
#include "framework_fixture.h"

namespace {

// Runs AdjustEventManager against small event tables and compares what reached the desktop SDK
// with what was stored. An event passes from SendADEvent through its table row and the marker,
// counter and day checks to NativeBridge, which calls gameEvent on the SDK object. PlayerPrefs is
// the memory between calls: it holds the sent marker under the event's name, counters under the
// key the caller gives, and the last counted day. The fixture therefore clears the prefs around
// each test, and tests move a settable clock to change the day.
constexpr int64_t kDayMillis = 86400000;

// Builds one table row. With once set the row is a milestone, sent a single time; otherwise it is
// an ordinary event. The count is the threshold that the counter and daily forms compare their
// counter with.
AdjustEventData Row(const char* name, bool once, int32_t count, const char* token = "tok") {
  AdjustEventData row;
  row._eventName = name;
  row._eventToken = token;
  row._firstComplete = once;
  row._count = count;
  return row;
}

class AnalyticsTest : public FrameworkTest {
 protected:
  AnalyticsTest() {
    RegisterBootTypes();
    engine::PlayerPrefs::DeleteAll();
    // Fixed default settings are in place before the plugin is created, so the results do not
    // depend on the settings of the machine. The destructor takes the preset away again.
    interop::DesktopSdkSettings::Preset(interop::DesktopSdkSettings{});
    bridge = engine::GameObject::Create("NativeBridge")->AddComponent<NativeBridge>();
    bridge->InitializePlugin(std::string(NativeBridge::kPluginName));
    manager = engine::GameObject::Create("AdjustEventManager")->AddComponent<AdjustEventManager>();
    // Table writes through this pointer, so the recorder must be in place before a test fills in
    // its rows.
    manager->_currentConfing = std::make_shared<AdjustEventRecorder>();
    app.Tick();
  }
  ~AnalyticsTest() override {
    interop::DesktopSdkSettings::Preset(std::nullopt);
    engine::PlayerPrefs::DeleteAll();
  }

  // Replaces the whole list, so a test may call it again for each case without rows from the case
  // before.
  void Table(std::vector<AdjustEventData> rows) { manager->_currentConfing->_adjustEventList = std::move(rows); }
  // The names of the events handed to the SDK so far.
  std::vector<std::string> Sent() const {
    std::vector<std::string> names;
    // The SDK keeps every call since it was created, and clearing the prefs does not shorten that
    // list. Argument 0 is the event name and argument 1 its token.
    for (const interop::DesktopSdkCall& call : interop::DesktopSdk::Last()->CallsOf("gameEvent"))
      names.push_back(call.args.at(0));
    return names;
  }
  // Moves the clock by exactly 24 hours, so the UTC date goes up by one whatever the time of day
  // was.
  void NextDay() { clock.SetWallMillis(clock.WallMillis() + kDayMillis); }

  NativeBridge* bridge = nullptr;
  AdjustEventManager* manager = nullptr;
};

}  // namespace

TEST_F(AnalyticsTest, PlainFormSendsOrdinaryEventsEveryTimeAndMilestonesOnce) {
  Table({Row("store_open", false, 0, "t-store"), Row("first_login_tiger", true, 0)});
  engine::log::Capture log;
  manager->SendADEvent(AdjustEventEnum::store_open);
  manager->SendADEvent("store_open");
  manager->SendADEvent(AdjustEventEnum::first_login_tiger);
  manager->SendADEvent(AdjustEventEnum::first_login_tiger);
  // The enumerator and the text lead to the same row, so store_open goes out twice. The second
  // first_login_tiger stops at its stored marker.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"store_open", "store_open", "first_login_tiger"}));
  EXPECT_EQ(interop::DesktopSdk::Last()->CallsOf("gameEvent")[0].args.at(1), "t-store");
  EXPECT_EQ(engine::PlayerPrefs::GetString("first_login_tiger"), "true");
  // Ordinary events leave no marker behind, since a marker under the event's name is what holds
  // back a repeat of a milestone.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("store_open"));
  EXPECT_TRUE(log.Contains(">>>> [first_login_tiger] has key"));
}

TEST_F(AnalyticsTest, EventWithoutARowIsReportedAndNothingIsStored) {
  Table({});
  engine::log::Capture log;
  manager->SendADEvent(AdjustEventEnum::VIP1);
  manager->SendADEvent("fire_Tally", AdjustEventEnum::first_fire);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(log.Count(">>>> [VIP1] not find"), 1);
  // The counter form reports the event name that has no row, not the counter key it was given.
  EXPECT_EQ(log.Count(">>>> [first_fire] not find"), 1);
  // Without a marker the milestone is still open and can be sent once the table has a row for it.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("VIP1"));
}

// An SDK object that notes, for each analytics event it is handed, whether the event's sent
// marker was stored already.
class MarkerProbe : public interop::JavaObject {
 public:
  // Static because the bridge makes the probe through the registered factory and the test never
  // holds the object. The list also outlives the bridge, so the test clears it before use.
  static inline std::vector<std::pair<std::string, bool>> seen;
  std::string_view ClassName() const override { return "test.MarkerProbe"; }
  void Call(std::string_view method, const std::vector<std::string>& args) override {
    // The marker is looked up inside the call, the only moment that can tell whether it was stored
    // before or after the event was handed over.
    if (method == "gameEvent") seen.emplace_back(args.at(0), engine::PlayerPrefs::HasKey(args.at(0)));
  }
  std::string CallString(std::string_view, const std::vector<std::string>&) override { return {}; }
};

TEST_F(AnalyticsTest, MilestoneIsMarkedSentBeforeTheBridgeCallAndNeverSentAgain) {
  Table({Row("first_gift_purchase", true, 0), Row("first_fire", true, 0), Row("D2", true, 0), Row("VIP1", true, 0)});
  // The class must be registered before InitializePlugin asks for it by name.
  interop::JavaBridge::RegisterClass("test.MarkerProbe", [] { return std::make_shared<MarkerProbe>(); });
  MarkerProbe::seen.clear();
  // The fixture has already set up this bridge with the desktop plugin. From here on its events go
  // to the probe instead.
  bridge->InitializePlugin("test.MarkerProbe");
  // Plain, counter and daily forms: each marker is stored when the call is made.
  manager->SendADEvent(AdjustEventEnum::first_gift_purchase);
  // No count was added, so the counter stands at 0, which already reaches the threshold of 0.
  manager->SendADEvent("fire_Tally", AdjustEventEnum::first_fire);
  // The daily form counts today first, and 1 exceeds the threshold of 0, so D2 goes out on its
  // first day.
  manager->SendADEvent("login_first_fire_Tally", AdjustEventEnum::D2, AdjustEventManager::TodayText(), true);
  EXPECT_EQ(MarkerProbe::seen, (std::vector<std::pair<std::string, bool>>{
                                   {"first_gift_purchase", true}, {"first_fire", true}, {"D2", true}}));
  // The outcome is not observed: a milestone that found no bridge counts as sent.
  engine::Destroy(&bridge->gameObject());
  // The tick lets the destruction take effect, so the next event finds no bridge.
  app.Tick();
  manager->SendADEvent(AdjustEventEnum::VIP1);
  EXPECT_EQ(engine::PlayerPrefs::GetString("VIP1"), "true");
  bridge = engine::GameObject::Create("NativeBridge")->AddComponent<NativeBridge>();
  bridge->InitializePlugin("test.MarkerProbe");
  // The new bridge would accept the event, but the marker stored without one holds it back.
  // Marking first rules out a second send at the price of losing an event whose call does not get
  // through.
  manager->SendADEvent(AdjustEventEnum::VIP1);
  EXPECT_EQ(MarkerProbe::seen.size(), 3u) << "VIP1 is never handed over";
}

TEST_F(AnalyticsTest, CounterFormSendsWhenTheCounterReachesTheThreshold) {
  struct Case {
    int32_t threshold;
    int shotsBeforeSend;
  };
  // Each shot is counted before the check, so thresholds 0 and 1 both send on the first shot and 3
  // sends on the third. The fourth shot shows that the counter, now past the threshold, does not
  // send again.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
    engine::PlayerPrefs::DeleteAll();
    Table({Row("first_fire", true, c.threshold)});
    // Deleting the prefs resets the counter and the marker but not the SDK's call list, so sends
    // are counted from this base.
    const size_t before = Sent().size();
    for (int shot = 1; shot <= 4; ++shot) {
      AdjustEventManager::AddCount("fire_Tally", 1.f);
      manager->SendADEvent("fire_Tally", AdjustEventEnum::first_fire);
      const size_t sent = Sent().size() - before;
      EXPECT_EQ(sent, shot >= c.shotsBeforeSend ? 1u : 0u) << "threshold " << c.threshold << ", shot " << shot;
    }
  }
}

TEST_F(AnalyticsTest, OrdinaryRowsAreNeverSentByTheCounterOrDailyForms) {
  Table({Row("spin_1", false, 0)});
  // A counter of 5 is well past the threshold of 0, so the kind of row is the only thing that
  // holds the event back.
  AdjustEventManager::AddCount("spin_Tally", 5.f);
  manager->SendADEvent("spin_Tally", AdjustEventEnum::spin_1);
  manager->SendADEvent("spin_Tally", AdjustEventEnum::spin_1, AdjustEventManager::TodayText(), true);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(AnalyticsTest, DailyFormCountsDaysNotCallsAndComparesByForm) {
  // Both rows have threshold 1, yet it means different days: the by-name form sends on day 1
  // because 1 equals 1, while the by-member form waits for day 2 because 1 is not more than 1.
  Table({Row("D2_F", true, 1), Row("spin_10", true, 1)});
  // Two calls on the first day count once.
  for (int i = 0; i < 2; ++i) {
    manager->SendADEvent("login_first_spin_Tally", AdjustEventEnum::D2_F, AdjustEventManager::TodayText(), true);
    manager->SendADEvent("spin_tally_by_name", "spin_10", AdjustEventManager::TodayText(), true);
  }
  // Two calls were made, but the day stored by the first keeps the second from counting.
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("login_first_spin_Tally"), 1.f);
  // By name: the counter equals the threshold on the first day.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"spin_10"}));
  NextDay();
  // The counter goes from 1 to 2 before the comparison, so the second day already exceeds the
  // threshold.
  manager->SendADEvent("login_first_spin_Tally", AdjustEventEnum::D2_F, AdjustEventManager::TodayText(), true);
  // By member: the counter must exceed the threshold, so the second day sends.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"spin_10", "D2_F"}));
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("login_first_spin_Tally"), 2.f);
}

TEST_F(AnalyticsTest, ByNameCounterPastTheThresholdNeverSends) {
  Table({Row("custom", true, 1)});
  // Starts the counter at the threshold. Today's count makes it 2 and tomorrow's 3, so it only
  // moves away from the value that the by-name form needs.
  engine::PlayerPrefs::SetFloat("custom_Tally", 1.f);
  manager->SendADEvent("custom_Tally", "custom", AdjustEventManager::TodayText(), true);
  EXPECT_TRUE(Sent().empty()) << "2 is not equal to 1";
  NextDay();
  manager->SendADEvent("custom_Tally", "custom", AdjustEventManager::TodayText(), true);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(AnalyticsTest, DayMarkerLaterThanTodayStopsTheDailyForm) {
  Table({Row("D3", true, 0)});
  // A stored day in the future, as left behind when the device clock is set back. The day does not
  // count, so the counter stays at 0 and nothing is sent although the threshold is 0.
  engine::PlayerPrefs::SetString("D3_completeDate", "12/31/2099");
  manager->SendADEvent("login_first_fire_Tally", AdjustEventEnum::D3, AdjustEventManager::TodayText(), true);
  EXPECT_TRUE(Sent().empty());
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("login_first_fire_Tally"), 0.f);
  // A stored day that does not read as a date is replaced, and the day counts.
  engine::PlayerPrefs::SetString("D3_completeDate", "garbage");
  manager->SendADEvent("login_first_fire_Tally", AdjustEventEnum::D3, AdjustEventManager::TodayText(), true);
  // The unreadable day counted as a new one: the counter rose to 1, which exceeds 0.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"D3"}));
  EXPECT_EQ(engine::PlayerPrefs::GetString("D3_completeDate"), AdjustEventManager::TodayText());
}

TEST_F(AnalyticsTest, FishShotSequenceCountsShotsAndDays) {
  // The thresholds are spread so that each counter shows where it stands: shots reach 1 but not
  // 500, and days exceed 1 on the second day but not 7.
  Table({Row("first_fire", true, 1), Row("fire500", true, 500), Row("D2", true, 1), Row("D7", true, 7)});
  for (int i = 0; i < 3; ++i) AdjustEventManager::ReportFishShot();
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("fire_Tally"), 3.f);
  // Days are counted here, not shots or rows: three shots with both D2 and D7 in the table still
  // give 1.
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("login_first_fire_Tally"), 1.f);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"first_fire"}));
  NextDay();
  AdjustEventManager::ReportFishShot();
  // The second day makes the day counter 2, which exceeds D2's threshold of 1. The fourth shot
  // does not repeat first_fire, which is already marked.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"first_fire", "D2"}));
}

TEST_F(AnalyticsTest, SlotSpinSequenceUsesItsTwoCounters) {
  Table({Row("first_spin", true, 0), Row("spin_50", true, 50), Row("D7_F", true, 6)});
  AdjustEventManager::ReportSlotSpin();
  AdjustEventManager::ReportSlotSpin();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"first_spin"}));
  // Both counters stand at 1 after two spins on the same day, unlike fire_Tally, which counted
  // each of three shots.
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("spin_Tally"), 1.f);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("login_first_spin_Tally"), 1.f);
}

TEST_F(AnalyticsTest, EnableTriggerSkipsItsCreationAndFiresOnLaterEnables) {
  Table({Row("bkrpt", false, 0)});
  // Built inactive with its fields set, as scene data builds it.
  engine::GameObject* object = engine::GameObject::Create("Trigger");
  // Made inactive before the component is added, so the first enable happens only after the type
  // and event name are set. On an active object that enable would come before the fields are
  // filled in.
  object->SetActive(false);
  auto* trigger = object->AddComponent<AdjustEventTrigger>();
  trigger->_type = AdjustTriggerType::Enable;
  trigger->_eventName = "bkrpt";
  object->SetActive(true);
  // The enable that comes with the creation is skipped.
  EXPECT_TRUE(Sent().empty());
  object->SetActive(false);
  object->SetActive(true);
  object->SetActive(false);
  object->SetActive(true);
  // The row is an ordinary one, so no marker interferes and each enable after the first adds one
  // send.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"bkrpt", "bkrpt"}));
}

TEST_F(AnalyticsTest, CounterTriggerAddsItsAmountFirst) {
  Table({Row("weapon_upgrade_5", true, 5)});
  engine::GameObject* object = engine::GameObject::Create("Trigger");
  auto* trigger = object->AddComponent<AdjustEventTrigger>();
  trigger->_eventName = "weapon_upgrade_5";
  // This field holds the key of the counter that the trigger raises, not a text for the log.
  trigger->_eventNameLog = "weapon_Tally";
  // The first trigger brings the counter to 2.5, short of 5. The second brings it to exactly 5 and
  // sends in the same call, because the amount is added before the check.
  trigger->count = 2.5f;
  trigger->TriggerADjustEvent();
  EXPECT_TRUE(Sent().empty());
  trigger->TriggerADjustEvent();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"weapon_upgrade_5"}));
}

TEST_F(AnalyticsTest, SecondManagerRemovesItself) {
  engine::GameObject* second = engine::GameObject::Create("AdjustEventManager2");
  second->AddComponent<AdjustEventManager>();
  // The second manager is gone after this tick, together with its whole object, while the first
  // stays the instance.
  app.Tick();
  EXPECT_EQ(AdjustEventManager::instance(), manager);
  EXPECT_EQ(engine::Find("AdjustEventManager2"), nullptr);
}

TEST(AnalyticsDates, ShortDatesReadBackIndependentlyOfLocale) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Two zero-padded forms are accepted, month first with slashes and year first with dashes. 29
  // February passes only in a leap year, and a month of 13 is refused instead of being read as a
  // day.
  for (const Case& c :
       {Case{"01/31/2026", true}, Case{"2026-01-31", true}, Case{"02/29/2024", true}, Case{"02/29/2026", false},
        Case{"13/01/2026", false}, Case{"1/2/2026", false}, Case{"", false}, Case{"31.01.2026", false}})
    EXPECT_EQ(ParseAdjustDate(c.text).has_value(), c.valid) << c.text;
  EXPECT_EQ(ParseAdjustDate("01/31/2026"), ParseAdjustDate("2026-01-31"));
  // Compared as texts these two would be the wrong way round, since "12" sorts after "01". Stored
  // days must be parsed before they are compared.
  EXPECT_LT(*ParseAdjustDate("12/31/2025"), *ParseAdjustDate("01/01/2026"));
}

TEST_F(AnalyticsTest, TodayIsTheUtcDate) {
  clock.SetWallMillis(1767225600000 - 1);  // one millisecond before 2026-01-01T00:00Z
  // The offset of 600 minutes puts local time ten hours ahead, already in January, so a date taken
  // from local time would fail the check below.
  clock.SetLocalOffsetMinutes(600);        // local time is already the new year
  EXPECT_EQ(AdjustEventManager::TodayText(), "12/31/2025");
}

TEST(AnalyticsNames, EveryMemberHasItsName) {
  EXPECT_EQ(AdjustEventName(AdjustEventEnum::first_login_tiger), "first_login_tiger");
  EXPECT_EQ(AdjustEventName(AdjustEventEnum::D7_F), "D7_F");
  EXPECT_EQ(AdjustEventName(AdjustEventEnum::fire50000), "fire50000");
  EXPECT_EQ(AdjustEventName(AdjustEventEnum::spin_50), "spin_50");
  EXPECT_EQ(AdjustEventName(AdjustEventEnum::None), "None");
  AdjustEventRecorder recorder;
  recorder.AddListName();
  // AddListName fills the empty recorder with one row per listed name. The size is an ASSERT
  // because index 47 below must exist, and both numbers have to be updated when the list of names
  // changes.
  ASSERT_EQ(recorder._adjustEventList.size(), 49u);
  EXPECT_EQ(recorder._adjustEventList[47]._eventName, "first_login_hall_unique");
}

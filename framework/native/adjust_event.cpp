/*
 * Decides when a player milestone goes to the analytics bridge and sends it there. A call names an
 * event, its row is looked up in the loaded table, and stored preferences then say whether the
 * event is due. The preferences are the shared state: a key named after the event marks it as
 * sent, a second key holds the day it was last checked, and counter keys are shared by several
 * events. Because of that sharing, callers that report a group of events must raise the counter
 * before the rest of the group reads it.
 */
#include "framework/native/adjust_event.h"

#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "framework/native/native_bridge.h"

namespace {

// The names fill their lines, in value order.
// clang-format off
constexpr std::array<std::string_view, 49> kEventNames = {
    "first_login_tiger", "first_fire", "first_spin", "first_gift_purchase", "Level_1", "Level_5", "Level_10",
    "Level_15", "Level_20", "D2", "D3", "D5", "D7", "D2_F", "D3_F", "D5_F", "D7_F", "weapon_upgrade_5",
    "weapon_upgrade_10", "weapon_upgrade_15", "weapon_upgrade_20", "VIP1", "VIP2", "VIP5", "coupon1",
    "coupon1_99", "coupon5_99", "coupon9_99", "coupon19_99", "coupon59_99", "coupon99_99", "store_open",
    "add_pu_info", "bkrpt", "fire10000", "fire100000", "fire500", "fire5000", "fire50000", "spin_1", "spin_10",
    "spin_30", "spin_50", "test01", "test02", "test03", "test04", "first_login_hall_unique", "None"};
// clang-format on

constexpr std::string_view kSentMarker = "true";
constexpr std::string_view kDateSuffix = "_completeDate";

// Stored-preference counters of the slot spin and the fish shot.
constexpr std::string_view kFireTally = "fire_Tally";
constexpr std::string_view kSpinTally = "spin_Tally";
// These two counters rise at most once per UTC day, because only the daily form raises them. The
// strings are preference keys on the player's device, so renaming one starts its count again at 0.
constexpr std::string_view kLoginFirstFireTally = "login_first_fire_Tally";
constexpr std::string_view kLoginFirstSpinTally = "login_first_spin_Tally";

// The whole text must be digits: the check on end refuses "1/" or "5 ", where from_chars would
// stop early and still report success. A leading minus does parse, and ValidDate then rejects the
// negative part.
bool ParseNumber(std::string_view text, int& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// The month is checked before it is used as an index into kDays. The table gives February 29 days
// and only non-leap years reduce it: 1900 divides by 100 but not by 400, so it gets 28, while 2000
// gets 29.
bool ValidDate(int year, int month, int day) {
  static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = month == 2 && !leap ? 28 : kDays[static_cast<std::size_t>(month - 1)];
  return day <= last;
}

// The civil date of a count of days since 1970-01-01 (proleptic Gregorian).
std::tuple<int, int, int> CivilFromDays(int64_t days) {
  // Moves day 0 to 1 March of year 0, so that a leap day is the last day of its counting year.
  // Traced for 0: 719468 gives era 4, doe 135080, yoe 369, doy 306, mp 10, and so 1 January 1970.
  days += 719468;
  // An era is 400 years, or 146097 days. Division truncates toward zero, so negative counts are
  // shifted first to round down: -1 gives era -1 and doe 146096, which keeps doe from ever being
  // negative.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  // Takes the leap days out before dividing by 365, which leaves a year of the era from 0 to 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0 to February as 11. Five months in a row from March have 153 days,
  // which is where the 153 and 5 come from.
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the counting year that began the March before, so they need one
  // year more.
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

}  // namespace

// A negative value turns into a huge index in the cast, so the single comparison covers both ends.
// The array order must stay equal to the enumeration's values, or events go out under another
// event's name.
std::string_view AdjustEventName(AdjustEventEnum event) {
  const auto index = static_cast<std::size_t>(event);
  return index < kEventNames.size() ? kEventNames[index] : std::string_view();
}

// The tuple is ordered year, month, day whatever the text's order, so comparing two results with
// >= compares them in time. The texts themselves would not sort: "12/31/2023" is greater than
// "01/01/2024".
std::optional<std::tuple<int, int, int>> ParseAdjustDate(std::string_view text) {
  int year = 0, month = 0, day = 0;
  if (text.size() == 10 && text[2] == '/' && text[5] == '/') {
    if (ParseNumber(text.substr(0, 2), month) && ParseNumber(text.substr(3, 2), day) &&
        ParseNumber(text.substr(6, 4), year) && ValidDate(year, month, day))
      return std::tuple{year, month, day};
    // A text with slashes in these places cannot match the dash form, so a bad date such as
    // "02/30/2024" ends here.
    return std::nullopt;
  }
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    if (ParseNumber(text.substr(0, 4), year) && ParseNumber(text.substr(5, 2), month) &&
        ParseNumber(text.substr(8, 2), day) && ValidDate(year, month, day))
      return std::tuple{year, month, day};
  }
  return std::nullopt;
}

// ---- the table ---------------------------------------------------------------------------

void AdjustEventData::ReadFields(engine::Fields& fields) {
  fields.Read("_eventName", _eventName);
  fields.Read("_eventToken", _eventToken);
  fields.Read("_firstComplete", _firstComplete);
  fields.Read("_count", _count);
}

// Appends without looking at the rows already there. A second call adds every name again, and Find
// still returns the earlier rows.
void AdjustEventRecorder::AddListName() {
  for (std::string_view name : kEventNames) {
    AdjustEventData row;
    row._eventName = std::string(name);
    _adjustEventList.push_back(std::move(row));
  }
}

// The pointer leads into the row vector, so it holds only until rows are added or removed or the
// table goes away.
const AdjustEventData* AdjustEventRecorder::Find(std::string_view name) const {
  for (const AdjustEventData& row : _adjustEventList)
    if (row._eventName == name) return &row;
  return nullptr;
}

void AdjustEventRecorder::ReadFields(engine::Fields& fields) { fields.Read("_adjustEventList", _adjustEventList); }

std::shared_ptr<AdjustEventRecorder> AdjustEventRecorder::Load(std::string_view resourcePath) {
  std::optional<std::string> text = engine::Resources::LoadText(resourcePath);
  std::optional<nlohmann::json> data;
  if (text) {
    // Parse errors give a discarded value instead of an exception, and comments in the table are
    // allowed. A document that parses but is not an object is refused like a missing one.
    nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (!parsed.is_discarded() && parsed.is_object()) data = std::move(parsed);
  }
  if (!data) {
    engine::log::Error("[AdjustEventManager] the event table '{}' cannot be read", resourcePath);
    return nullptr;
  }
  auto recorder = std::make_shared<AdjustEventRecorder>();
  engine::Fields fields(*data, engine::FieldContext{std::string(resourcePath) + ".json", "", "AdjustEventRecorder"});
  recorder->ReadFields(fields);
  return recorder;
}

// ---- the manager -------------------------------------------------------------------------

void AdjustEventManager::ReadFields(engine::Fields& fields) {
  // The field may hold a resource path or the table itself, so its raw type is looked at before
  // reading. When it is absent or null, the present table stays. A path that fails to load sets
  // the table to null, and every lookup then finds nothing.
  const nlohmann::json* raw = fields.Raw("_currentConfing");
  if (raw == nullptr || raw->is_null()) return;
  if (raw->is_string()) {
    _currentConfing = AdjustEventRecorder::Load(raw->get_ref<const std::string&>());
    return;
  }
  AdjustEventRecorder inline_table;
  if (fields.Read("_currentConfing", inline_table))
    _currentConfing = std::make_shared<AdjustEventRecorder>(inline_table);
}

void AdjustEventManager::Awake() {
  if (AdjustEventManager* live = instance(); live != nullptr && live != this) {
    engine::log::Warning("[AdjustEventManager] a manager exists already; the second one removes itself");
    // Removes the whole game object, not just this component, and returns before _instance is
    // touched.
    engine::Destroy(&gameObject());
    return;
  }
  _instance = this;
}

void AdjustEventManager::OnDestroy() {
  // The check matters for a rejected second manager: its destruction must not clear the handle to
  // the live one.
  if (_instance.Get() == this) _instance.Reset();
}

// A manager without a table and a name without a row end the same way, with a log line and null,
// and the callers then send nothing.
const AdjustEventData* AdjustEventManager::Row(const std::string& name) const {
  const AdjustEventData* row = _currentConfing ? _currentConfing->Find(name) : nullptr;
  if (row == nullptr) engine::log::Info(">>>> [" + name + "] not find");
  return row;
}

void AdjustEventManager::Send(const AdjustEventData& row) {
  NativeBridge* bridge = NativeBridge::Instance();
  if (bridge == nullptr) {
    engine::log::Warning("[AdjustEventManager] no SDK bridge: the event {} is not sent", row._eventName);
    return;
  }
  bridge->SendAdjustEvent(row._eventName, row._eventToken);
}

void AdjustEventManager::SendADEvent(AdjustEventEnum event) { Plain(std::string(AdjustEventName(event))); }

void AdjustEventManager::SendADEvent(const std::string& eventName) { Plain(eventName); }

void AdjustEventManager::SendADEvent(const std::string& counterKey, AdjustEventEnum event) {
  Counter(counterKey, std::string(AdjustEventName(event)));
}

void AdjustEventManager::SendADEvent(const std::string& counterKey, const std::string& eventName) {
  Counter(counterKey, eventName);
}

void AdjustEventManager::SendADEvent(const std::string& counterKey, AdjustEventEnum event, const std::string& dateText,
                                     bool isCount) {
  // By enumeration the counter must exceed the threshold, by name it must equal it. With a _count
  // of 1 and one count a day, this overload sends on the second day and the one by name on the
  // first.
  Daily(counterKey, std::string(AdjustEventName(event)), dateText, isCount, DailyCompare::Greater);
}

void AdjustEventManager::SendADEvent(const std::string& counterKey, const std::string& eventName,
                                     const std::string& dateText, bool isCount) {
  Daily(counterKey, eventName, dateText, isCount, DailyCompare::Equal);
}

void AdjustEventManager::AddCount(const std::string& counterKey, float amount) {
  // A float holds whole numbers exactly up to 16777216; from there adding 1 no longer changes the
  // counter.
  engine::PlayerPrefs::SetFloat(counterKey, engine::PlayerPrefs::GetFloat(counterKey, 0.f) + amount);
}

void AdjustEventManager::Plain(const std::string& name) {
  const AdjustEventData* row = Row(name);
  if (row == nullptr) return;
  // Only the presence of the key counts, not its value. The key is the bare event name, so a
  // counter key must never equal a milestone's name, or the milestone would look sent as soon as
  // the counter is stored.
  if (row->_firstComplete && engine::PlayerPrefs::HasKey(name)) {
    engine::log::Info(">>>> [" + name + "] has key");
    return;
  }
  if (row->_firstComplete) engine::PlayerPrefs::SetString(name, kSentMarker);
  Send(*row);
}

void AdjustEventManager::Counter(const std::string& counterKey, const std::string& name) {
  const AdjustEventData* row = Row(name);
  if (row == nullptr) return;
  // Unlike the plain form, this one sends nothing for rows that are not milestones.
  if (!row->_firstComplete || engine::PlayerPrefs::HasKey(name)) return;
  const float counter = engine::PlayerPrefs::GetFloat(counterKey, 0.f);
  // Reaching the threshold is enough: with a _count of 500, a counter of 500 sends. The negated
  // form also stops on a counter that is not a number.
  if (!(counter >= static_cast<float>(row->_count))) return;
  engine::log::Info(">>>> {0} 達成條件 [{1}]", name, row->_count);
  engine::PlayerPrefs::SetString(name, kSentMarker);
  Send(*row);
}

void AdjustEventManager::Daily(const std::string& counterKey, const std::string& name, const std::string& dateText,
                               bool isCount, DailyCompare compare) {
  const AdjustEventData* row = Row(name);
  if (row == nullptr) return;
  if (!row->_firstComplete || engine::PlayerPrefs::HasKey(name)) return;
  std::optional<std::tuple<int, int, int>> today = ParseAdjustDate(dateText);
  if (!today) {
    engine::log::Error("[AdjustEventManager] the date '{}' is not a date; {} is not counted", dateText, name);
    return;
  }
  // The day is kept per event ("D7" uses "D7_completeDate") while the counter may be shared, so
  // each event of a group has its own check once a day.
  const std::string dateKey = name + std::string(kDateSuffix);
  const std::string stored = engine::PlayerPrefs::GetString(dateKey, "");
  if (!stored.empty()) {
    if (std::optional<std::tuple<int, int, int>> last = ParseAdjustDate(stored)) {
      if (*last >= *today) return;  // counted today already, or the clock went back
    } else {
      engine::log::Warning("[AdjustEventManager] the stored day of {} is not a date; it is replaced", name);
    }
  }
  // Without isCount the event only compares the value that another call has already raised today.
  float counter = engine::PlayerPrefs::GetFloat(counterKey, 0.f);
  if (isCount) {
    counter += 1.f;
    engine::PlayerPrefs::SetFloat(counterKey, counter);
  }
  // Stored whether or not the threshold is reached, so the next check of this event waits for a
  // later date.
  engine::PlayerPrefs::SetString(dateKey, dateText);
  const float threshold = static_cast<float>(row->_count);
  bool reached = false;
  if (compare == DailyCompare::Greater) {
    engine::log::Info(">>>> 完成日期： {0} 完成次數： {1}", dateText, counter);
    reached = counter > threshold;
  } else {
    engine::log::Info(">>>> {0} 完成日期： {1} 完成次數： {2}", name, dateText, counter);
    reached = counter == threshold;
  }
  if (!reached) return;
  engine::log::Info(">>>> {0} 達成條件 [{1}]", name, row->_count);
  engine::PlayerPrefs::SetString(name, kSentMarker);
  Send(*row);
}

std::string AdjustEventManager::TodayText() {
  const int64_t millis = engine::Clock().WallMillis();
  // Rounds down for times before 1970 as well: -1 ms gives day -1, 31 December 1969, where plain
  // division would give day 0.
  const int64_t days = (millis >= 0 ? millis : millis - 86399999) / 86400000;
  auto [year, month, day] = CivilFromDays(days);
  return fmt::format("{:02}/{:02}/{:04}", month, day, year);
}

void AdjustEventManager::ReportSlotSpin() {
  AdjustEventManager* manager = instance();
  if (manager == nullptr) return;
  const std::string today = TodayText();
  const std::string loginKey(kLoginFirstSpinTally);
  // The first call of each group counts, so the calls after it see today's value. Once D7_F is
  // marked as sent, its call returns before counting and this counter stands still, so the
  // counting event must be the last of its group to be reached. The same holds for spin_50 below.
  manager->SendADEvent(loginKey, AdjustEventEnum::D7_F, today, true);
  manager->SendADEvent(loginKey, AdjustEventEnum::D5_F, today, false);
  manager->SendADEvent(loginKey, AdjustEventEnum::D3_F, today, false);
  manager->SendADEvent(loginKey, AdjustEventEnum::D2_F, today, false);
  const std::string spinKey(kSpinTally);
  manager->SendADEvent(spinKey, AdjustEventEnum::spin_50, today, true);
  manager->SendADEvent(spinKey, AdjustEventEnum::spin_30, today, false);
  manager->SendADEvent(spinKey, AdjustEventEnum::spin_10, today, false);
  manager->SendADEvent(spinKey, AdjustEventEnum::spin_1, today, false);
  manager->SendADEvent(spinKey, AdjustEventEnum::first_spin, today, false);
}

void AdjustEventManager::ReportFishShot() {
  AdjustEventManager* manager = instance();
  if (manager == nullptr) return;
  const std::string today = TodayText();
  const std::string loginKey(kLoginFirstFireTally);
  // D7 counts the day for its group, as D7_F does for spins.
  manager->SendADEvent(loginKey, AdjustEventEnum::D7, today, true);
  manager->SendADEvent(loginKey, AdjustEventEnum::D5, today, false);
  manager->SendADEvent(loginKey, AdjustEventEnum::D3, today, false);
  manager->SendADEvent(loginKey, AdjustEventEnum::D2, today, false);
  const std::string fireKey(kFireTally);
  // Counts every shot, with no daily limit, and must come before the loop, which compares the new
  // value. One shot can send several events if more than one threshold is met.
  AddCount(fireKey, 1.f);
  for (AdjustEventEnum event : {AdjustEventEnum::fire100000, AdjustEventEnum::fire50000, AdjustEventEnum::fire10000,
                                AdjustEventEnum::fire5000, AdjustEventEnum::fire500, AdjustEventEnum::first_fire})
    manager->SendADEvent(fireKey, event);
}

// ---- the trigger component ----------------------------------------------------------------

void AdjustEventTrigger::ReadFields(engine::Fields& fields) {
  fields.Read("_type", _type);
  fields.Read("_saveDate", _saveDate);
  fields.Read("_eventNameLog", _eventNameLog);
  fields.Read("_eventName", _eventName);
  fields.Read("count", count);
  fields.Read("_systemEnable", _systemEnable);
}

void AdjustEventTrigger::OnEnable() {
  if (_type != AdjustTriggerType::Enable) return;
  // The first enable is swallowed by default, since the flag starts out true; later ones fire.
  // Scene data that sets it to false makes the first enable fire too.
  if (_systemEnable) {
    _systemEnable = false;
    return;
  }
  TriggerADjustEvent();
}

void AdjustEventTrigger::Start() {
  if (_type == AdjustTriggerType::Start) TriggerADjustEvent();
}

// Types ServerCheck and Other do nothing by themselves and rely on a call to this method.
void AdjustEventTrigger::TriggerADjustEvent() {
  AdjustEventManager* manager = AdjustEventManager::instance();
  if (manager == nullptr) {
    engine::log::Warning("[AdjustEventTrigger] no analytics manager: {} is not sent", _eventName);
    return;
  }
  if (_eventNameLog.empty()) {
    manager->SendADEvent(_eventName);
  } else if (_saveDate) {
    // The daily form by name adds 1 at most once a day and ignores the count field, which only the
    // counter form uses.
    manager->SendADEvent(_eventNameLog, _eventName, AdjustEventManager::TodayText(), true);
  } else {
    AdjustEventManager::AddCount(_eventNameLog, count);
    manager->SendADEvent(_eventNameLog, _eventName);
  }
}

std::optional<AdjustTriggerType> engine::EnumNames<AdjustTriggerType>::Parse(std::string_view name) {
  if (name == "Enable") return AdjustTriggerType::Enable;
  if (name == "Start") return AdjustTriggerType::Start;
  if (name == "ServerCheck") return AdjustTriggerType::ServerCheck;
  if (name == "Other") return AdjustTriggerType::Other;
  return std::nullopt;
}

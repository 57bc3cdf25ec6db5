#pragma once
// Player milestones for the outside analytics service, reached through the SDK bridge's
// "gameEvent"(name, token) call. A table of events (a settings asset that comes with the
// manager's content package) gives each event its token, whether it is a once-per-install
// milestone and a threshold; counters and per-day markers in the stored preferences decide when
// a counted milestone is reached. Three forms send: plain (every call, or once for a
// milestone), counter (once the counter reaches the threshold) and daily (counts at most once a
// day). The bridge call's outcome is not observed: a milestone is marked sent in the stored
// preferences before the call is made, so it is handed over at most once per installation.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"

/// The event names the code sends (a member's name is the event's name in the table).
enum class AdjustEventEnum : int32_t {
  first_login_tiger = 0,
  first_fire = 1,
  first_spin = 2,
  first_gift_purchase = 3,
  Level_1 = 4,
  Level_5 = 5,
  Level_10 = 6,
  Level_15 = 7,
  Level_20 = 8,
  D2 = 9,
  D3 = 10,
  D5 = 11,
  D7 = 12,
  D2_F = 13,
  D3_F = 14,
  D5_F = 15,
  D7_F = 16,
  weapon_upgrade_5 = 17,
  weapon_upgrade_10 = 18,
  weapon_upgrade_15 = 19,
  weapon_upgrade_20 = 20,
  VIP1 = 21,
  VIP2 = 22,
  VIP5 = 23,
  coupon1 = 24,
  coupon1_99 = 25,
  coupon5_99 = 26,
  coupon9_99 = 27,
  coupon19_99 = 28,
  coupon59_99 = 29,
  coupon99_99 = 30,
  store_open = 31,
  add_pu_info = 32,
  bkrpt = 33,
  fire10000 = 34,
  fire100000 = 35,
  fire500 = 36,
  fire5000 = 37,
  fire50000 = 38,
  spin_1 = 39,
  spin_10 = 40,
  spin_30 = 41,
  spin_50 = 42,
  test01 = 43,
  test02 = 44,
  test03 = 45,
  test04 = 46,
  first_login_hall_unique = 47,
  None = 48,
};

/// The member's name ("first_fire"); empty for a value outside the enumeration.
std::string_view AdjustEventName(AdjustEventEnum event);

/// One row of the event table.
struct AdjustEventData {
  /// The event's name (looked up by exact, case-sensitive equality; the first row counts).
  std::string _eventName;
  /// The token the analytics service knows the event by.
  std::string _eventToken;
  /// A milestone sent once per installation.
  bool _firstComplete = false;
  /// The threshold of the counter and daily forms.
  int32_t _count = 0;
  void ReadFields(engine::Fields& fields);
};

/// The event table (a settings asset).
class AdjustEventRecorder {
 public:
  /// The rows, in order.
  std::vector<AdjustEventData> _adjustEventList;
  /// Appends one row per enumeration member, in value order, carrying only its name (authoring aid).
  void AddListName();
  /// The first row named `name`, or null.
  const AdjustEventData* Find(std::string_view name) const;
  void ReadFields(engine::Fields& fields);
  /// Reads the table from a built-in resource; null (with an error line) when it does not read.
  static std::shared_ptr<AdjustEventRecorder> Load(std::string_view resourcePath);
};

/// When an AdjustEventTrigger fires by itself (values travel in scene data).
enum class AdjustTriggerType : int32_t { Enable = 0, Start = 1, ServerCheck = 2, Other = 3 };

/// The one sender of analytics events.
class AdjustEventManager : public engine::Component {
 public:
  /// The live manager, or null.
  static AdjustEventManager* instance() { return _instance.Get(); }

  /// The table in use (the manager's object brings it).
  std::shared_ptr<AdjustEventRecorder> _currentConfing;

  /// Plain form: sends the event; a milestone only if it was not sent before.
  void SendADEvent(AdjustEventEnum event);
  /// Plain form by name.
  void SendADEvent(const std::string& eventName);
  /// Counter form: sends a milestone once the float counter under `counterKey` reaches the threshold.
  void SendADEvent(const std::string& counterKey, AdjustEventEnum event);
  /// Counter form by name.
  void SendADEvent(const std::string& counterKey, const std::string& eventName);
  /// Daily form: counts at most once a day per event (when `isCount`), and sends a milestone
  /// when the counter exceeds the threshold.
  void SendADEvent(const std::string& counterKey, AdjustEventEnum event, const std::string& dateText, bool isCount);
  /// Daily form by name: as above, but sends when the counter equals the threshold.
  void SendADEvent(const std::string& counterKey, const std::string& eventName, const std::string& dateText,
                   bool isCount);
  /// Adds `amount` to the float counter under `counterKey` (which starts at 0).
  static void AddCount(const std::string& counterKey, float amount);

  /// Today's UTC date as the text the daily form stores ("MM/dd/yyyy").
  static std::string TodayText();
  /// The calls the slot engine makes when a main-game spin result from the server arrives.
  static void ReportSlotSpin();
  /// The calls the fish game makes when the local player's shot was sent to the fish server.
  static void ReportFishShot();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  enum class DailyCompare { Greater, Equal };
  const AdjustEventData* Row(const std::string& name) const;
  void Send(const AdjustEventData& row);
  void Plain(const std::string& name);
  void Counter(const std::string& counterKey, const std::string& name);
  void Daily(const std::string& counterKey, const std::string& name, const std::string& dateText, bool isCount,
             DailyCompare compare);

  static inline engine::Handle<AdjustEventManager> _instance;
};

/// Sends one configured event by itself (on enable or on its first frame) or when called.
class AdjustEventTrigger : public engine::Component {
 public:
  /// When it fires by itself.
  AdjustTriggerType _type = AdjustTriggerType::Other;
  /// Use the daily form.
  bool _saveDate = false;
  /// The counter's stored-preference key; empty selects the plain form.
  std::string _eventNameLog;
  /// The event's name in the table.
  std::string _eventName;
  /// Added to the counter before a counter-form check.
  float count = 0;
  /// While set, an enable clears it instead of firing.
  bool _systemEnable = true;

  /// Sends the component's event.
  void TriggerADjustEvent();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void Start() override;
};

/// Lets data name the trigger types by their member names.
template <>
struct engine::EnumNames<AdjustTriggerType> {
  static std::optional<AdjustTriggerType> Parse(std::string_view name);
};

/// Parses "MM/dd/yyyy" or "yyyy-MM-dd" into (year, month, day); nullopt when it is neither.
std::optional<std::tuple<int, int, int>> ParseAdjustDate(std::string_view text);

#pragma once
// The trigger bus: one process-wide table from text event IDs to two callback lists (trigger and
// untrigger). Senders name an ID and pass a text parameter and an object parameter; every
// callback bound to the ID runs at once, in binding order. A broadcast aimed at scene objects
// reaches the active listeners under them instead of the table.
//
// Delivery runs the callback list as it stood when the broadcast began (binding or unbinding
// inside a callback affects later broadcasts only). Connect binds like Bind and hands the binding
// back as a scoped connection, so a component that owns it unbinds by going away. Nothing is caught: an exception from
// a callback ends the delivery there and reaches the sender. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/delegate.h"
#include "engine/handle.h"

/// What a broadcast does: only Trigger and UnTrigger act; Disable and Enable exist for scene records.
enum class TriggerType : int32_t { Disable = 0, Enable = 1, Trigger = 2, UnTrigger = 3 };

namespace engine {
class Fields;
class GameObject;
template <class E>
struct EnumNames;
/// Lets scene data name a trigger type by text ("Trigger") as well as by number (2).
template <>
struct EnumNames<::TriggerType> {
  static std::optional<::TriggerType> Parse(std::string_view name);
};
}  // namespace engine

/// The callback of the trigger bus: (text parameter, object parameter). Identity is (target, method).
using TriggerCallBack = engine::Callback<const std::string&, const engine::Boxed&>;

/// The callback lists bound to one event ID.
struct TriggerBindModel {
  /// Callbacks run by a Trigger broadcast.
  engine::Multicast<const std::string&, const engine::Boxed&> OnTrigger;
  /// Callbacks run by an UnTrigger broadcast.
  engine::Multicast<const std::string&, const engine::Boxed&> UnTrigger;
};

/// One configured event of a scene or template: what to fire, with which parameter, at which targets.
struct GameTriggerData {
  /// The event ID to fire.
  std::string EventId;
  /// What to fire.
  ::TriggerType TriggerType = ::TriggerType::Disable;
  /// The text parameter of the broadcast.
  std::string Parameter;
  /// Targets; when non-empty only the listeners under them react.
  std::vector<engine::Handle<engine::GameObject>> TriggerGameObjects;

  /// Reads the record from scene data (keys are the field names).
  void ReadFields(engine::Fields& fields);
};

/// The trigger bus (static only).
class TriggerManager {
 public:
  TriggerManager() = delete;

  /// Hash that lets the table be searched with a string_view without building a string.
  struct IdHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  /// The table type: event ID (exact, case-sensitive) to its callback lists.
  using Table = std::unordered_map<std::string, TriggerBindModel, IdHash, std::equal_to<>>;

  /// The table of bound event IDs; lives for the whole process.
  static Table& BindedTriggers();

  /// Appends the non-empty callbacks to the ID's lists, creating the entry when needed.
  static void Bind(std::string_view eventId, const TriggerCallBack& onTrigger, const TriggerCallBack& unTrigger);
  /// Removes the last bound occurrence of each non-empty callback; drops the entry once both lists are empty.
  static void UnBind(std::string_view eventId, const TriggerCallBack& onTrigger, const TriggerCallBack& unTrigger);
  /// Binds like Bind and returns the binding: resetting or destroying the connection removes
  /// exactly the entries this call added (UnBind by target and method still removes them too).
  [[nodiscard]] static engine::ScopedConnection Connect(std::string_view eventId, const TriggerCallBack& onTrigger,
                                                        const TriggerCallBack& unTrigger);
  /// Same as Bind; `obj` is not used (kept for scripted binders).
  static void BindLua(const engine::Boxed& obj, std::string_view eventId, const TriggerCallBack& onTrigger,
                      const TriggerCallBack& unTrigger);

  /// Delivers one event: to the table's callbacks, or with targets to the active listeners under them.
  static void Broadcast(std::string_view eventId, TriggerType type, const std::string& parameter = {},
                        const engine::Boxed& parameterEx = {},
                        std::span<const engine::Handle<engine::GameObject>> gameObjects = {});
  /// Fires each record in order with the shared object parameter.
  static void Broadcast(std::span<const GameTriggerData> triggers, const engine::Boxed& paramterEx);
  /// Fires one record.
  static void Broadcast(const GameTriggerData& trigger, const engine::Boxed& paramterEx);

  /// The ID's entry, created empty and stored when the ID has none.
  static TriggerBindModel& GetBindModel(std::string_view eventId);

  /// Standard conversion of a boxed argument to a 32-bit integer (ConversionError when impossible).
  static int32_t Int(const engine::Boxed& o);
  /// Standard conversion of a boxed argument to a 32-bit float (ConversionError when impossible).
  static float Float(const engine::Boxed& o);

 private:
  // Removes the entries a connection added; drops the entry once both lists are empty.
  static void Disconnect(const std::string& eventId, std::uint64_t onTag, std::uint64_t unTag);
  // Expires when the table is destroyed (at exit), so later connection resets do nothing.
  static std::weak_ptr<const void> TableLife();
};

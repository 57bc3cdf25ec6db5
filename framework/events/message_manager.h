#pragma once
// The typed message bus: a key names a message, and every listener of a key shares one callback
// signature (no argument, or one, two or three typed arguments); a broadcast must use that same
// signature. Unlike the trigger bus it checks its callers and raises errors on misuse. Listeners
// run synchronously in the order added; an exception from a listener ends the broadcast there
// and reaches the broadcaster. Connect adds a listener like AddListener and hands it back as a
// scoped connection that removes it when reset or destroyed. Main thread only.
//
//   KvetCore::MessageManager::AddListener("PercentageUpd", engine::Callback<float, std::string>::Bind(this,
//   &Bar::OnPercent)); KvetCore::MessageManager::Broadcast<float, std::string>("PercentageUpd", 0.5f, "Start
//   Preloading");
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "engine/connection.h"
#include "engine/delegate.h"
#include "framework/utility/type_name.h"

namespace KvetCore {

/// The typed message bus (static only).
class MessageManager {
 public:
  MessageManager() = delete;

  /// Adding or removing a listener went wrong.
  class ListenerException : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };
  /// A broadcast did not match the key's listeners.
  class BroadcastException : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  /// Appends `handler` to the key's listeners; ListenerException when the key's listeners have another signature.
  template <class... A>
  static void AddListener(std::string_view eventType, const engine::Callback<A...>& handler);
  /// Adds `handler` like AddListener and returns it as a connection: resetting or destroying the
  /// connection removes exactly that listener (and the key once it has none left); nothing when the
  /// key was removed or refilled meanwhile. ListenerException as AddListener.
  template <class... A>
  [[nodiscard]] static engine::ScopedConnection Connect(std::string_view eventType,
                                                        const engine::Callback<A...>& handler);
  /// Removes the last occurrence of `handler`; drops the key once it has no listener. ListenerException on misuse.
  template <class... A>
  static void RemoveListener(std::string_view eventType, const engine::Callback<A...>& handler);
  /// Calls every listener of the key with the arguments; nothing when the key is unknown, BroadcastException
  /// when the key's listeners are empty or of another signature. The argument types are named explicitly.
  template <class... A>
  static void Broadcast(std::string_view eventType, const std::type_identity_t<A>&... args);

  /// True when the key is in the table (even with no listener left).
  static bool HaveListener(std::string_view eventType);
  /// Keeps the key through Cleanup (no duplicate check).
  static void MarkAsPermanent(std::string_view eventType);
  /// Removes every key that was not marked permanent.
  static void Cleanup();

 private:
  template <class... A>
  using List = engine::Multicast<A...>;

  // One key's value: a callback list of one signature, or nothing.
  struct Entry {
    const std::type_info* type = nullptr;  // typeid(List<A...>) of the stored list
    std::string typeName;                  // readable name of the stored callback type
    std::shared_ptr<void> list;            // List<A...>
    bool (*empty)(const void*) = nullptr;  // whether the stored list has no live listener
    bool Empty() const { return !list || empty(list.get()); }
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  using Table = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

  static Table& EventTable();
  // Expires when the table is destroyed (at exit), so later connection resets do nothing.
  static std::weak_ptr<const void> TableLife();
  static std::vector<std::string>& PermanentMessagess();

  template <class... A>
  static std::string CallbackTypeName() {
    if constexpr (sizeof...(A) == 0) {
      return "Callback";
    } else {
      std::string names;
      ((names += (names.empty() ? "" : ",") + ShortTypeName<std::remove_cvref_t<A>>()), ...);
      return "Callback<" + names + ">";
    }
  }
  template <class... A>
  static bool ListEmpty(const void* list) {
    return static_cast<const List<A...>*>(list)->Empty();
  }
  // The key's list for a new listener of this signature, created when needed; ListenerException on a mismatch.
  template <class... A>
  static List<A...>& ListForAdding(std::string_view eventType);
  // Removes the listener a connection added; drops the key once it has no listener left.
  template <class... A>
  static void Disconnect(const std::string& eventType, std::uint64_t tag);
};

// ---- templates -------------------------------------------------------------------------

template <class... A>
MessageManager::List<A...>& MessageManager::ListForAdding(std::string_view eventType) {
  static_assert(sizeof...(A) <= 3, "the typed bus carries at most three arguments");
  Table& table = EventTable();
  auto it = table.find(eventType);
  if (it == table.end()) it = table.emplace(std::string(eventType), Entry{}).first;
  Entry& entry = it->second;
  if (!entry.Empty() && *entry.type != typeid(List<A...>)) {
    throw ListenerException(fmt::format(
        "Attempting to add listener with inconsistent signature for event type {0}. Current listeners have type {1} "
        "and listener being added has type {2}",
        eventType, entry.typeName, CallbackTypeName<A...>()));
  }
  if (entry.Empty()) {
    entry.type = &typeid(List<A...>);
    entry.typeName = CallbackTypeName<A...>();
    entry.list = std::make_shared<List<A...>>();
    entry.empty = &ListEmpty<A...>;
  }
  return *static_cast<List<A...>*>(entry.list.get());
}

template <class... A>
void MessageManager::AddListener(std::string_view eventType, const engine::Callback<A...>& handler) {
  ListForAdding<A...>(eventType).Add(handler);
}

template <class... A>
engine::ScopedConnection MessageManager::Connect(std::string_view eventType, const engine::Callback<A...>& handler) {
  const std::uint64_t tag = ListForAdding<A...>(eventType).AddTagged(handler);
  if (tag == 0) return {};
  return engine::ScopedConnection(TableLife(), [key = std::string(eventType), tag] { Disconnect<A...>(key, tag); });
}

template <class... A>
void MessageManager::Disconnect(const std::string& eventType, std::uint64_t tag) {
  Table& table = EventTable();
  auto it = table.find(eventType);
  if (it == table.end()) return;
  Entry& entry = it->second;
  if (!entry.list || *entry.type != typeid(List<A...>)) return;
  if (static_cast<List<A...>*>(entry.list.get())->RemoveTagged(tag) && entry.Empty()) table.erase(it);
}

template <class... A>
void MessageManager::RemoveListener(std::string_view eventType, const engine::Callback<A...>& handler) {
  static_assert(sizeof...(A) <= 3, "the typed bus carries at most three arguments");
  Table& table = EventTable();
  auto it = table.find(eventType);
  if (it == table.end()) {
    throw ListenerException(fmt::format(
        "Attempting to remove listener for type \"{}\" but Messenger doesn't know about this event type.", eventType));
  }
  Entry& entry = it->second;
  if (entry.Empty()) {
    throw ListenerException(fmt::format(
        "Attempting to remove listener with for event type \"{}\" but current listener is null.", eventType));
  }
  if (*entry.type != typeid(List<A...>)) {
    throw ListenerException(fmt::format(
        "Attempting to remove listener with inconsistent signature for event type {0}. Current listeners have type {1} "
        "and listener being removed has type {2}",
        eventType, entry.typeName, CallbackTypeName<A...>()));
  }
  static_cast<List<A...>*>(entry.list.get())->Remove(handler);
  if (entry.Empty()) table.erase(it);
}

template <class... A>
void MessageManager::Broadcast(std::string_view eventType, const std::type_identity_t<A>&... args) {
  static_assert(sizeof...(A) <= 3, "the typed bus carries at most three arguments");
  Table& table = EventTable();
  auto it = table.find(eventType);
  if (it == table.end()) return;
  const Entry& entry = it->second;
  if (entry.Empty() || *entry.type != typeid(List<A...>)) {
    throw BroadcastException(fmt::format(
        "Broadcasting message \"{}\" but listeners have a different signature than the broadcaster.", eventType));
  }
  // Keep the list alive: a listener may remove the key (and with it the entry) while it runs.
  std::shared_ptr<void> keep = entry.list;
  static_cast<List<A...>*>(keep.get())->Invoke(args...);
}

}  // namespace KvetCore

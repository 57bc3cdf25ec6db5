/*
 * Holds the state shared by all signatures of the typed bus: the table of keys and the list of
 * permanent ones, both created on first use. The templates in the header work on the same table.
 */
#include "framework/events/message_manager.h"

#include <algorithm>

namespace KvetCore {

namespace {
// The table, owned through a shared pointer whose weak copies tell connections it still lives.
template <class Table>
std::shared_ptr<Table>& TableOwner() {
  static std::shared_ptr<Table> table = std::make_shared<Table>();
  return table;
}
}  // namespace

MessageManager::Table& MessageManager::EventTable() { return *TableOwner<Table>(); }

// Gives connections a weak view of the table, so they can tell when it is gone without keeping it
// alive.
std::weak_ptr<const void> MessageManager::TableLife() { return TableOwner<Table>(); }

std::vector<std::string>& MessageManager::PermanentMessagess() {
  static std::vector<std::string> keys;
  return keys;
}

bool MessageManager::HaveListener(std::string_view eventType) {
  return EventTable().find(eventType) != EventTable().end();
}

void MessageManager::MarkAsPermanent(std::string_view eventType) { PermanentMessagess().emplace_back(eventType); }

void MessageManager::Cleanup() {
  Table& table = EventTable();
  const std::vector<std::string>& keep = PermanentMessagess();
  // Keys are gathered first because erasing inside the range-for would invalidate its iterator.
  // Listeners of dropped keys go with them.
  std::vector<std::string> drop;
  for (const auto& [key, entry] : table)
    if (std::find(keep.begin(), keep.end(), key) == keep.end()) drop.push_back(key);
  for (const std::string& key : drop) table.erase(key);
}

}  // namespace KvetCore

#include "framework/events/message_manager.h"

#include <algorithm>

namespace KvetCore {

MessageManager::Table& MessageManager::EventTable() {
  static Table table;
  return table;
}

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
  std::vector<std::string> drop;
  for (const auto& [key, entry] : table)
    if (std::find(keep.begin(), keep.end(), key) == keep.end()) drop.push_back(key);
  for (const std::string& key : drop) table.erase(key);
}

}  // namespace KvetCore

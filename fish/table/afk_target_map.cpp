/*
 * Keeps slot and type pairs in a vector whose order is the player's order, and converts them to
 * and from JSON. Remove notes the freed position in gaps_ and Put uses the latest one first, so a
 * replaced target keeps its place. Gaps are not written to JSON, so a map read back starts without
 * them.
 */
#include "fish/table/afk_target_map.h"

#include <algorithm>

#include <nlohmann/json.hpp>

bool AfkTargetMap::HasSlot(int32_t slot) const {
  return std::any_of(entries_.begin(), entries_.end(), [slot](const auto& e) { return e.first == slot; });
}

bool AfkTargetMap::HasType(int32_t type) const {
  return std::any_of(entries_.begin(), entries_.end(), [type](const auto& e) { return e.second == type; });
}

void AfkTargetMap::Put(int32_t slot, int32_t type) {
  for (auto& e : entries_)
    if (e.first == slot) {
      e.second = type;
      return;
    }
  if (!gaps_.empty()) {
    const std::size_t at = std::min(gaps_.back(), entries_.size());
    gaps_.pop_back();
    // With slots 1, 2, 3 in order, removing 1 and then putting 5 gives 5, 2, 3.
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), {slot, type});
    return;
  }
  entries_.emplace_back(slot, type);
}

void AfkTargetMap::Remove(int32_t slot) {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].first == slot) {
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      // Later gaps sit one place earlier now.
      for (std::size_t& g : gaps_)
        if (g > i) --g;
      gaps_.push_back(i);
      return;
    }
}

std::string AfkTargetMap::ToJson() const {
  std::string out = "{";
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i) out += ',';
    out += '"' + std::to_string(entries_[i].first) + "\":" + std::to_string(entries_[i].second);
  }
  return out + "}";
}

std::optional<AfkTargetMap> AfkTargetMap::FromJson(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // ordered_json keeps the members in text order, which becomes the map's order; the default json
  // type would sort them by name.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  AfkTargetMap map;
  for (const auto& [k, v] : j.items()) {
    int32_t slot = 0;
    try {
      std::size_t used = 0;
      slot = std::stoi(k, &used);
      if (used != k.size()) return std::nullopt;
    } catch (const std::exception&) {
      return std::nullopt;
    }
    // One bad member refuses the whole text: {"1":5,"2":5} gives nullopt because type 5 is named
    // twice.
    if (!v.is_number_integer() || slot < 1 || slot > 6 || map.HasSlot(slot) || map.HasType(v.get<int32_t>()))
      return std::nullopt;
    map.entries_.emplace_back(slot, v.get<int32_t>());
  }
  return map;
}

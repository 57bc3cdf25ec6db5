#pragma once
// The auto-play target map of a seat: up to six slots, each naming a fish type, kept in the
// player's order and stored as JSON.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// Auto-play target slots 1 to 6 in insertion order (a removed slot leaves a gap the next one fills).
class AfkTargetMap {
 public:
  /// Slot number and fish type, in the map's order.
  const std::vector<std::pair<int32_t, int32_t>>& Entries() const { return entries_; }
  bool HasSlot(int32_t slot) const;
  bool HasType(int32_t type) const;
  std::size_t size() const { return entries_.size(); }
  /// Puts slot -> type; a new slot goes into the most recent gap, else at the end.
  void Put(int32_t slot, int32_t type);
  /// Removes a slot, leaving a gap at its place.
  void Remove(int32_t slot);
  /// The stored JSON: slot numbers as member names in the map's order ({"1":20003,"2":20005}).
  std::string ToJson() const;
  /// Reads a stored JSON object; std::nullopt when it is not such an object.
  static std::optional<AfkTargetMap> FromJson(const std::string& text);

 private:
  std::vector<std::pair<int32_t, int32_t>> entries_;
  std::vector<std::size_t> gaps_;  // positions of removed entries, most recent last
};

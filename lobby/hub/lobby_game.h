#pragma once
// The lobby's games by number (values travel in scene data and stored settings).
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {
template <class E>
struct EnumNames;
}

/// The games the lobby launches.
enum class LobbyGame : int32_t {
  None = 0,
  SlotFafafa = 1,
  SlotEgypt = 2,
  SlotXmas = 3,
  SlotZeus = 5,
  SlotJTW = 6,
  SlotDragon = 8,
  SlotMine = 9,
  FishGame3 = 1000,
  VevaVivu4 = 1001,
};

/// The member's name ("SlotFafafa"); empty for a number the enumeration does not name.
std::string_view LobbyGameName(LobbyGame game);

/// Lets data name the games by their member names.
template <>
struct engine::EnumNames<LobbyGame> {
  static std::optional<LobbyGame> Parse(std::string_view name);
};

/*
 * A single table pairs each game's number with its name, and both lookups scan it, one in each
 * direction.
 */
#include "lobby/hub/lobby_game.h"

#include <array>
#include <utility>

namespace {

// The size is written out, so a new game needs its row and a higher count.
constexpr std::array<std::pair<LobbyGame, std::string_view>, 10> kGames = {{
    {LobbyGame::None, "None"},
    {LobbyGame::SlotFafafa, "SlotFafafa"},
    {LobbyGame::SlotEgypt, "SlotEgypt"},
    {LobbyGame::SlotXmas, "SlotXmas"},
    {LobbyGame::SlotZeus, "SlotZeus"},
    {LobbyGame::SlotJTW, "SlotJTW"},
    {LobbyGame::SlotDragon, "SlotDragon"},
    {LobbyGame::SlotMine, "SlotMine"},
    {LobbyGame::FishGame3, "FishGame3"},
    {LobbyGame::VevaVivu4, "VevaVivu4"},
}};

}  // namespace

std::string_view LobbyGameName(LobbyGame game) {
  for (const auto& [value, name] : kGames)
    if (value == game) return name;
  return {};
}

// The match is exact and case-sensitive: "SlotZeus" gives 5, "slotzeus" gives nullopt.
std::optional<LobbyGame> engine::EnumNames<LobbyGame>::Parse(std::string_view name) {
  for (const auto& [value, text] : kGames)
    if (text == name) return value;
  return std::nullopt;
}

#pragma once
// The currency codes the account store, the lobby and the servers name the two currencies by.
#include <string_view>

/// The currency codes: gold "gcn" and silver "scn".
struct CoinDefinition {
  /// The gold currency's code.
  static constexpr std::string_view Gold = "gcn";
  /// The silver currency's code.
  static constexpr std::string_view Silver = "scn";
};

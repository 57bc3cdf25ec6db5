/*
 * Turns a tile's JSON asset into a checked SlotGameConfig and makes it current. Read works in
 * stages: object check, field reading, the config's own Check, then the bet table, which is loaded
 * last, so an asset refused earlier loads no table. A failure at any stage logs an error and
 * yields null; SetCurrentSlotConfig then returns false and leaves the current config as it was.
 */
#include "slot/slot_config_link.h"

#include <set>
#include <string>

#include "engine/fields.h"
#include "engine/log.h"
#include "framework/assets/asset_types.h"
#include "slot/engine/slot_game_config.h"
#include "slot/engine/slot_utility.h"

std::shared_ptr<SlotGameConfig> SlotConfigLink::Read(const SlotGameConfigAsset& asset) {
  const std::string name = asset.key.empty() ? std::string("(unnamed)") : asset.key;
  if (!asset.data.is_object()) {
    engine::log::Error("SlotGameConfig {}: refused (not a JSON object)", name);
    return nullptr;
  }
  auto config = std::make_shared<SlotGameConfig>();
  config->IconSetting.clear();
  // The field reader gets this set's address through the context, and any entry in it after
  // ReadFields refuses the asset, so the set must outlive the reader.
  std::set<std::string> reported;
  engine::FieldContext context{name, "", "SlotGameConfig", nullptr, nullptr, &reported};
  engine::Fields fields(asset.data, context);
  config->ReadFields(fields);
  if (!reported.empty()) {
    engine::log::Error("SlotGameConfig {}: refused (a field has the wrong kind)", name);
    return nullptr;
  }
  if (std::optional<std::string> fault = config->Check()) {
    engine::log::Error("SlotGameConfig {}: refused ({})", name, *fault);
    return nullptr;
  }
  const auto bet = asset.data.find("BetConfig");
  if (bet == asset.data.end() || !bet->is_string() || bet->get<std::string>().empty()) {
    engine::log::Error("SlotGameConfig {}: refused (no BetConfig)", name);
    return nullptr;
  }
  std::shared_ptr<::BetConfig> table = ::BetConfig::Load(bet->get<std::string>());
  if (!table) {
    engine::log::Error("SlotGameConfig {}: refused (its BetConfig {} is broken)", name, bet->get<std::string>());
    return nullptr;
  }
  config->BetConfig = std::move(table);
  return config;
}

bool SlotConfigLink::SetCurrentSlotConfig(const SlotGameConfigAsset& asset) {
  std::shared_ptr<SlotGameConfig> config = Read(asset);
  if (!config) return false;
  SlotUtility::SetCurrentSlotConfig(std::move(config));
  return true;
}

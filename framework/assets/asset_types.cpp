/*
 * Parses a loaded asset's JSON and accepts it as a slot configuration if its top level is an
 * object.
 */
#include "framework/assets/asset_types.h"

std::shared_ptr<SlotGameConfigAsset> SlotGameConfigAsset::FromAsset(const engine::packages::Asset& asset,
                                                                    std::string& error) {
  auto json = engine::packages::ParseAssetJson(asset, error);
  if (!json) return nullptr;
  if (!json->is_object()) {
    error = asset.Describe() + ": a slot configuration is a JSON object";
    return nullptr;
  }
  auto out = std::make_shared<SlotGameConfigAsset>();
  out->key = asset.key;
  // Moved, not copied; `json` is not used afterwards.
  out->data = std::move(*json);
  return out;
}

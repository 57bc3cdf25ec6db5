#pragma once
// The slot engine's side of the lobby tiles' configuration switch: a tile hands over its
// machine configuration as loaded (JSON), and the slot engine reads and checks it with its own
// rules, loads the bet table it names and makes both current. The client's composition root
// (app/composition.cpp) hands it in.
#include <memory>

#include "framework/assets/slot_config_port.h"

struct SlotGameConfig;

/// Makes a tile's machine configuration current (SlotUtility.SetCurrentSlotConfig).
class SlotConfigLink final : public SlotConfigSelector {
 public:
  bool SetCurrentSlotConfig(const SlotGameConfigAsset& config) override;
  /// The configuration read and checked from `config`, or null (one error line) when broken.
  static std::shared_ptr<SlotGameConfig> Read(const SlotGameConfigAsset& config);
};

#pragma once
// What the lobby's game tiles ask of the slot engine: making a machine's configuration the
// current one before its game starts. The slot engine sits above the lobby, so it implements
// this small interface and the client's composition root hands it in (framework/utility/seam.h).
// Optional: without it a tile's configuration is not made current (one warning).
#include <string_view>

struct SlotGameConfigAsset;

/// The slot engine's current-machine switch (SlotUtility.SetCurrentSlotConfig).
class SlotConfigSelector {
 public:
  static constexpr std::string_view kSeamName = "SlotConfigSelector";
  virtual ~SlotConfigSelector() = default;
  /// Builds the machine configuration from `config` and makes it current; false (with one
  /// error line naming the configuration) when the configuration or its bet table is broken.
  virtual bool SetCurrentSlotConfig(const SlotGameConfigAsset& config) = 0;
};

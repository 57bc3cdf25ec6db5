#pragma once
// What the game package downloader needs of a lobby game tile. The lobby's tile component
// implements it; the downloader finds it among the components of the object its scene names.
#include <memory>

struct SlotGameConfigAsset;

/// The downloader's view of a lobby game tile.
class IGameSelectTile {
 public:
  virtual ~IGameSelectTile() = default;
  /// The size of the tile's packages in whole megabytes.
  virtual void SetDataSize(float size) = 0;
  /// The download's progress (`maxValue` is 1).
  virtual void UpdatePercentComplete(float percent, float maxValue) = 0;
  /// The loaded slot configuration (null when none could be loaded).
  virtual void SetConfig(std::shared_ptr<SlotGameConfigAsset> data) = 0;
  /// True when the tile launches a fish game instead of a slot machine.
  virtual bool IsFishGame() const = 0;
};

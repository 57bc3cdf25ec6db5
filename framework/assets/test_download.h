#pragma once
// The downloader of a lobby game tile: downloads the tile's content packages on demand,
// reports the size and the progress to the tile, then loads the game's language pack and its
// slot machine configuration and hands them to the localisation and to the tile.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/handle.h"
#include "engine/object.h"
#include "framework/assets/assets_download.h"
#include "framework/assets/game_select_port.h"

/// The game tile's downloader.
class TestDownload : public AssetsDownload {
 public:
  /// The object of the tile (its IGameSelectTile component receives size, progress and configuration).
  engine::Handle<engine::GameObject> _gameSelect;
  /// Play an artificial progress fill after the downloads.
  bool _demo = false;
  /// The size reported to the tile in demo mode.
  int32_t _demoDataSize = 0;
  /// The game's language label (may be empty).
  std::string _addressableLanguageLabel;

  /// Whole megabytes of a byte count (remainder dropped).
  static int64_t WholeMegabytes(int64_t bytes) { return bytes / 1000000; }

  /// Downloads without a finishing callback.
  void Preload() override;
  /// The download routine (see the class comment).
  engine::Routine IDownload(std::function<void()> onDownFinish) override;
  /// Hands the configuration to a slot tile, then fires DownLoadDoneEvent.
  void OnCompleted(engine::packages::LoadOperation<SlotGameConfigAsset>* handle) override;
  /// Sizes every key (waiting for all the answers) and reports the sum to the tile.
  void GetSize() override;
  /// Downloads the first key, records it, loads it as a slot configuration and applies it.
  void LoadConfig();
  /// Hands a loaded configuration to the tile.
  void ApplyConfig(engine::packages::LoadOperation<SlotGameConfigAsset>* handle);

  /// The tile, or nullptr.
  IGameSelectTile* Tile() const;

  void ReadFields(engine::Fields& fields) override;

 private:
  void LoadWhatTheGameNeeds();
  engine::Routine GetSizeRoutine();
  engine::Routine LoadConfigRoutine();
};

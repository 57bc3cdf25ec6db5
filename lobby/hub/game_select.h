#pragma once
// A game tile of the lobby's tile list: which game it launches, whether it shows a jackpot
// ticker, and where its game stands (to download, downloading, ready). The hub routes
// "OnStartGame" to the tile's download or start press by that state.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"

/// Where a tile's game stands.
enum class DownloadState : int32_t {
  NeedDownload = 0,
  Downloading = 1,
  AlreadyDownload = 2,
};

/// A lobby game tile.
class GameSelect : public engine::Component {
 public:
  /// The object of the jackpot ticker, shown when the tile shows its jackpot (optional).
  engine::Handle<engine::GameObject> _jpObj;

  /// The game this tile launches.
  int32_t GameID() const { return _gameID; }
  /// Sets the game this tile launches.
  void SetGameID(int32_t id) { _gameID = id; }
  /// Shows or hides the jackpot ticker.
  void SetObjJP(bool show);
  /// Whether the jackpot ticker is shown.
  bool ShowsJP() const { return _showJP; }

  /// Where the tile's game stands.
  DownloadState State() const { return _state; }
  /// Sets where the tile's game stands.
  void SetState(DownloadState state) { _state = state; }

  /// The press on a tile whose game is still to download: starts the download.
  void OnPressDownloadButton();
  /// The press on a tile whose game is ready: starts the game.
  void OnPressStartButton();
  /// How often each press ran (read by the hub's tests and the launch's progress).
  int DownloadPresses() const { return _downloadPresses; }
  int StartPresses() const { return _startPresses; }

  void ReadFields(engine::Fields& fields) override;

 private:
  int32_t _gameID = 0;
  bool _showJP = false;
  DownloadState _state = DownloadState::AlreadyDownload;
  int _downloadPresses = 0;
  int _startPresses = 0;
};

/// Lets data name the download states by their member names.
template <>
struct engine::EnumNames<DownloadState> {
  static std::optional<DownloadState> Parse(std::string_view name);
};

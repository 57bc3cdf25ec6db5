#pragma once
// A game tile of the lobby's tile list: which game it launches, whether it shows a jackpot
// ticker, and where its game's content stands (ready, to download, downloading). The tile shows
// a mask and a progress ring while its game downloads and a download button while the game is
// still to download; the hub routes "OnStartGame" to its download or start press by that state.
// The tile is the downloader's view of it (IGameSelectTile): size, progress and configuration.
//
// The launch road: a start press makes the machine configuration current, installs the game's
// text table, and opens the currency chooser; a confirmed choice asks the lobby server for the
// slot game's address (the fish game opens its own connection), connects to the game server,
// switches the game flow, loads the game scene named by the tile's SceneComponentHelper
// additively, then the "Lobby" sprite atlas, and finally closes the input mask and tells the game
// server that the game is ready. The mask never stays up: an address that does not come within
// `_urlTimeoutSeconds`, an empty address, a failed connection or a game scene that cannot be
// loaded close it with a message, and the tile can start again (a game connection that does not
// open within the same time-out counts as failed).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "framework/assets/game_select_port.h"
#include "framework/assets/test_download.h"
#include "framework/ui/gauges.h"
#include "framework/ui/number_widgets.h"

/// A lobby game tile.
class GameSelect : public engine::Component, public IGameSelectTile {
 public:
  /// Where a tile's game content stands.
  enum class GameState : int32_t {
    AlreadyDownload = 0,
    NeedDownload = 1,
    Downloading = 2,
  };

  /// The first state, as set in the scene.
  GameState _gameState = GameState::AlreadyDownload;
  /// Shown over the tile while its game downloads.
  engine::Handle<engine::GameObject> _mask;
  /// Shown while the game must be downloaded (optional).
  engine::Handle<engine::ui::Button> _downloadButton;
  /// Starts the game.
  engine::Handle<engine::ui::Button> _startGameButton;
  /// The ring progress of the download, 0 to 1 (optional).
  engine::Handle<CircleSlider> _progressSlider;
  /// The amount downloaded so far, in `dataunit` (optional).
  engine::Handle<engine::ui::Text> _percentText;
  /// The object of the jackpot ticker, shown when the tile shows its jackpot (optional).
  engine::Handle<engine::GameObject> _jpObj;
  /// Content-package key of the game.
  std::string _packageLabel;
  /// Key stem of the game's language package.
  std::string _packageLanguageLabel;
  /// The tile's downloader (its done and failed hooks are followed).
  engine::Handle<TestDownload> _assetHandler;
  /// True for a fish table, false for a slot machine.
  bool _isFishGame = false;
  /// The download size shown in the prompt.
  float datasize = 500.f;
  /// The unit shown in the prompt.
  std::string dataunit = "MB";
  /// Fired when the download button is pressed (the downloader measures the download).
  engine::EventList GetDownlosdSizeEvent;
  /// Fired to start the download.
  engine::EventList StartDownlosdEvent;
  /// The jackpot ticker's text (optional).
  engine::Handle<TextScrollNumber> _jpNum;
  /// The ticker's ceiling: it stops once its value reaches it.
  double _moneyMax = 0;
  /// The ticker's base value: the first value lies in [_startMoney, _startMoney + 12500).
  int32_t _startMoney = 0;
  /// Seconds of real (unscaled) engine time to wait for the game address before giving up.
  float _urlTimeoutSeconds = 10.f;

  /// True while some tile's download runs: one download at a time across all tiles.
  static inline bool _isDownloading = false;

  /// The game this tile launches.
  int32_t GameID() const { return _gameID; }
  /// Sets the game this tile launches.
  void SetGameID(int32_t id) { _gameID = id; }
  /// Shows or hides the jackpot ticker.
  void SetObjJP(bool show);
  /// Whether the jackpot ticker is shown.
  bool ShowsJP() const { return _showJP; }

  /// Where the tile's game stands.
  GameState State() const { return _gameState; }
  /// Sets the state and refreshes the view.
  void SetGameState(GameState state);
  /// Shows the mask, the download button and the progress ring as the state asks.
  void CheckGameState();

  /// The press on a tile whose game is still to download: queues its language package, asks
  /// for the size and, unless the package is present, asks the player to confirm the download.
  void OnPressDownloadButton();
  /// The player confirmed the download: it starts.
  void ConfirmDownload();
  /// The press on a tile whose game is ready: starts the game.
  void OnPressStartButton();
  /// Marks the download running, refreshes and fires StartDownlosdEvent.
  void StartDownload();
  /// The download finished: the game is ready, recorded as downloaded, and the next download
  /// may start.
  void OnDownloadOver();
  /// The download failed: the tile is to download again, the next download may start, and the
  /// player is told.
  void OnDownloadFailed();
  /// The prompt's text: "Lobby_Requires" with the size in its shortest form and the unit.
  static std::string RequiresText(const std::string& pattern, float size, const std::string& unit);
  /// How often the start press ran.
  int StartPresses() const { return _startPresses; }

  /// The start road: makes the configuration current, installs the game's text table and
  /// opens the currency chooser with GameStartProcess as its confirmed action.
  void StartGame();
  /// After a confirmed currency choice: asks for the slot game's address (a fish game goes
  /// straight to OnConnectToGameSuccess).
  void GameStartProcess();
  /// The slot game's address arrived: connects to the game server.
  void OnUrl(const std::string& url);
  /// The game connection opened: flow switch, game scene, "Lobby" atlas, mask, init-over.
  void OnConnectToGameSuccess();
  /// The game connection failed or closed: the mask closes with a warning.
  void OnConnectToGameFail();
  /// True from the confirmed choice until the game is ready or the launch failed.
  bool Launching() const { return _launching; }
  /// True once the tile's callbacks are registered on the game connection.
  bool IsRegisit() const { return _isRegisit; }

  /// The ticker's current value.
  int32_t JackpotMoney() const { return _jpMoney; }
  /// The ticker's next wait in seconds.
  float JackpotWait() const { return _jpUpdateDuration; }

  // IGameSelectTile
  void SetDataSize(float size) override;
  void UpdatePercentComplete(float percent, float maxValue) override;
  /// Keeps the configuration and, when there is one, makes it current at once.
  void SetConfig(std::shared_ptr<SlotGameConfigAsset> data) override;
  bool IsFishGame() const override { return _isFishGame; }
  /// The slot configuration the downloader loaded (null when none).
  const std::shared_ptr<SlotGameConfigAsset>& SlotConfig() const { return _useSlotConfig; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  /// False when the slot engine refused the configuration.
  bool MakeSlotConfigCurrent();
  void LoadGameLanguage();
  void StartJackpotTicker();
  engine::Routine JackpotTicker();
  engine::Routine UrlTimeout(uint64_t request);
  engine::Routine ConnectTimeout(uint64_t attempt);
  void OnUrlReply(uint64_t request, const std::string& url);
  void OnGameSceneLoaded();
  void OnLobbyAtlasLoaded(bool loaded, std::shared_ptr<engine::ui::SpriteAtlas> atlas);
  // Ends a launch that cannot go on: the mask closes, the player reads `textKey`, the tile is free.
  void FailLaunch(const std::string& textKey, const std::string& file = {});

  int32_t _gameID = 0;
  bool _showJP = false;
  std::shared_ptr<SlotGameConfigAsset> _useSlotConfig;
  std::string _brokenSlotConfig;  // the configuration named by the tile that could not be read
  int _startPresses = 0;
  int32_t _jpMoney = 0;
  float _jpUpdateDuration = 0.f;
  bool _isRegisit = false;
  bool _launching = false;
  // Counts address requests: a reply or time-out of an earlier request is ignored.
  uint64_t _urlRequest = 0;
  bool _waitingUrl = false;
  engine::RoutineHandle _urlTimeout;
  engine::RoutineHandle _ticker;
  std::shared_ptr<engine::ui::SpriteAtlas> _lobbyAtlas;
};

/// Lets data name the tile states by their member names.
template <>
struct engine::EnumNames<GameSelect::GameState> {
  static std::optional<GameSelect::GameState> Parse(std::string_view name);
};

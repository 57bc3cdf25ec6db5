/*
 * Runs one game tile of the lobby: its download, its launch into the game's scene and a jackpot
 * number that counts up. A launch goes from StartGame through the currency chooser to
 * GameStartProcess, which gets an address, opens the game connection and, on success, switches the
 * flow and loads the scene; the fish game and offline play skip the address request. _launching
 * bars a second start for that span, and _urlRequest numbers the waits so that an outdated reply
 * or time-out is ignored. FailLaunch frees the tile for another try and tells the player. The
 * download side meets the launch through _isDownloading, which keeps StartGame from going on.
 */
#include "lobby/hub/game_select.h"

#include <cmath>
#include <limits>

#include "engine/delegate.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "framework/account/player_account_data.h"
#include "framework/assets/asset_types.h"
#include "framework/assets/assets_manager.h"
#include "framework/assets/slot_config_port.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/game_states.h"
#include "framework/flow/scene_loading.h"
#include "framework/localisation/language.h"
#include "framework/ui/dialogs.h"
#include "framework/utility/seam.h"
#include "lobby/hub/ui_coin_select.h"
#include "net/client_socket.h"
#include "net/socket_helper_collector.h"

namespace {

// Without the language service the key itself is shown, for example "Lobby_DownloadFailed", so a
// hint still has some text.
std::string Text(const std::string& key) {
  Language* language = Language::Instance();
  return language ? language->GetText(key) : key;
}

// The search goes on behind the inserted value, so a value that contains the placeholder is not
// replaced again and the loop ends. The placeholder must not be empty, since an empty one matches
// at every position.
void Replace(std::string& text, std::string_view placeholder, const std::string& value) {
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

// The content key of the "Lobby" sprite atlas.
constexpr const char* kLobbyAtlasKey = "LobbyAtlas";
// Ticker ranges: the first value's spread above the base, the waits, the step sizes.
constexpr int32_t kJackpotSpread = 12500;
constexpr float kFirstWaitMin = 0.2f, kFirstWaitMax = 4.f;
constexpr float kNextWaitMin = 2.2f, kNextWaitMax = 4.f;
// The overflow guard in JackpotTicker relies on kStepMax being the largest possible step.
constexpr int32_t kStepMin = 10000, kStepMax = 100000;
constexpr double kScrollSeconds = 1.8;

}  // namespace

// OnDestroy undoes these bindings one by one, so a listener added here needs its removal there.
void GameSelect::Awake() {
  if (engine::ui::Button* b = _downloadButton.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &GameSelect::OnPressDownloadButton));
  if (engine::ui::Button* b = _startGameButton.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &GameSelect::OnPressStartButton));
  if (TestDownload* downloader = _assetHandler.Get()) {
    downloader->DownLoadDoneEvent.AddListener(engine::Callback<>::Bind(this, &GameSelect::OnDownloadOver));
    downloader->DownLoadFailedEvent.AddListener(engine::Callback<>::Bind(this, &GameSelect::OnDownloadFailed));
  }
}

void GameSelect::Start() {
  // Brings the mask and the download button in line with the state read from the scene before
  // anything has changed it.
  CheckGameState();
  StartJackpotTicker();
}

void GameSelect::OnDestroy() {
  // Set only by OnUrl, so a tile that never got as far as connecting leaves the socket's callbacks
  // alone.
  if (_isRegisit)
    if (net::ClientSocket* socket = net::ClientSocket::Instance.Get()) {
      socket->UnRegisitOnConnect(net::SocketEventCallback::Bind(this, &GameSelect::OnConnectToGameSuccess));
      socket->UnRegisitOnClose(net::SocketEventCallback::Bind(this, &GameSelect::OnConnectToGameFail));
    }
  // Balances the load kept by OnLobbyAtlasLoaded; a tile that never finished a launch holds no
  // atlas.
  if (_lobbyAtlas) AssetsManager::UnLoadAsset(_lobbyAtlas);
  if (engine::ui::Button* b = _downloadButton.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &GameSelect::OnPressDownloadButton));
  if (engine::ui::Button* b = _startGameButton.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &GameSelect::OnPressStartButton));
  if (TestDownload* downloader = _assetHandler.Get()) {
    downloader->DownLoadDoneEvent.RemoveListener(engine::Callback<>::Bind(this, &GameSelect::OnDownloadOver));
    downloader->DownLoadFailedEvent.RemoveListener(engine::Callback<>::Bind(this, &GameSelect::OnDownloadFailed));
  }
}

void GameSelect::SetObjJP(bool show) {
  _showJP = show;
  if (engine::GameObject* jp = _jpObj.Get()) jp->SetActive(show);
}

void GameSelect::SetGameState(GameState state) {
  _gameState = state;
  CheckGameState();
}

// The state alone decides what shows: Downloading has the mask and no button, NeedDownload the
// button and no mask, AlreadyDownload neither.
void GameSelect::CheckGameState() {
  const bool downloading = _gameState == GameState::Downloading;
  if (engine::GameObject* mask = _mask.Get()) mask->SetActive(downloading);
  if (engine::ui::Button* b = _downloadButton.Get()) b->gameObject().SetActive(_gameState == GameState::NeedDownload);
  // The ring shows while downloading; the other states leave it as it is.
  if (downloading)
    if (CircleSlider* ring = _progressSlider.Get()) ring->gameObject().SetActive(true);
}

void GameSelect::OnPressDownloadButton() {
  if (_isDownloading) {
    KvetCore::HintSystem::Hint(KvetCore::HintType::Float, Text("Lobby_WaitDownloadOver"));
    return;
  }
  const std::string languagePackage = Language::GetGameLanguageConfigName(_packageLanguageLabel);
  engine::log::Info("下載LanguagePkg:" + languagePackage);
  // The text package is queued before any start event, so the download that follows can include
  // it.
  if (TestDownload* downloader = _assetHandler.Get()) downloader->AddToDownloadList(languagePackage);
  // Raised before the prompt is built, so a listener that answers at once through SetDataSize gets
  // its size into the prompt text.
  GetDownlosdSizeEvent.Invoke();
  if (AssetsManager::IsAssetExist(_packageLabel)) {
    StartDownlosdEvent.Invoke();
    return;
  }
  MessageBoxSystem* boxes = MessageBoxSystem::Instance();
  if (boxes == nullptr) {
    engine::log::Warning("[GameSelect] no message box service: the download of game {} cannot be confirmed", _gameID);
    return;
  }
  // The box can stay open longer than the tile exists, so its callback holds a handle.
  engine::Handle<GameSelect> self(this);
  boxes->OpenMessageBox(RequiresText(Text("Lobby_Requires"), datasize, dataunit), Text("Lobby_NotNow"),
                        Text("Lobby_Continue"), MessageBoxButtonColor::Red, MessageBoxButtonColor::Green, {}, [self] {
                          if (GameSelect* tile = self.Get()) tile->ConfirmDownload();
                        });
}

void GameSelect::ConfirmDownload() {
  if (_isDownloading) return;  // a second prompt confirmed while the first download runs
  // Set before StartDownload raises its event: if the download ended inside that call, setting the
  // flag afterwards would leave it stuck on.
  _isDownloading = true;
  StartDownload();
}

// With the pattern "{0} {1}", size 12.5 and unit "MB" the result is "12.5 MB". A placeholder the
// pattern lacks is simply left out.
std::string GameSelect::RequiresText(const std::string& pattern, float size, const std::string& unit) {
  std::string text = pattern;
  Replace(text, "{0}", engine::ToString(size));
  Replace(text, "{1}", unit);
  return text;
}

void GameSelect::OnPressStartButton() {
  // Counts every press, including those StartGame turns away.
  ++_startPresses;
  engine::log::Info("[GameSelect] start pressed for game {}", _gameID);
  StartGame();
}

// ---- the launch road ----------------------------------------------------------------------

void GameSelect::SetConfig(std::shared_ptr<SlotGameConfigAsset> data) {
  _useSlotConfig = std::move(data);
  // A refusal is only logged at this point; StartGame tries the configuration again and stops the
  // launch if it is still refused. Passing null drops the tile's configuration without touching
  // the one the slot engine holds.
  if (_useSlotConfig) MakeSlotConfigCurrent();
}

// False means one thing only: the slot engine refused the configuration. A tile without one, or a
// program without a slot engine, counts as usable, so StartGame can read _useSlotConfig->key after
// a false result.
bool GameSelect::MakeSlotConfigCurrent() {
  if (!_useSlotConfig) return true;
  SlotConfigSelector* selector = seam::Get<SlotConfigSelector>();
  if (selector == nullptr) {
    engine::log::Warning("[GameSelect] no slot engine to take the configuration of game {}", _gameID);
    return true;
  }
  if (selector->SetCurrentSlotConfig(*_useSlotConfig)) return true;
  engine::log::Warning("[GameSelect] the configuration of game {} was refused", _gameID);
  return false;
}

void GameSelect::LoadGameLanguage() {
  Language* language = Language::Instance();
  if (_packageLanguageLabel.empty()) {
    // No text table of its own: the selection only warns, and the game starts anyway.
    if (language) language->OnSelectGame(nullptr);
    return;
  }
  const std::string name = Language::GetGameLanguageConfigName(_packageLanguageLabel);
  engine::log::Info("載入LanguagePkg:" + name);
  // The load may finish later, so the language service is looked up again in the callback. A
  // failed load passes null, the same as a game with no text table.
  AssetsManager::LoadAsset<LanguageConfig>(this, name, [](engine::packages::LoadOperation<LanguageConfig>& op) {
    if (Language* l = Language::Instance()) l->OnSelectGame(op.Succeeded() ? op.Result() : nullptr);
  });
}

void GameSelect::StartGame() {
  if (_isDownloading) {
    KvetCore::HintSystem::Hint(KvetCore::HintType::Float, Text("Lobby_WaitDownloadOver"));
    return;
  }
  if (_launching) {
    engine::log::Info("[GameSelect] game {} is already starting", _gameID);
    return;
  }
  // A machine whose configuration cannot be used does not open: the player is told which file.
  const std::string broken =
      !_brokenSlotConfig.empty() ? _brokenSlotConfig : (MakeSlotConfigCurrent() ? std::string() : _useSlotConfig->key);
  // A path recorded by ReadFields takes precedence, since in that case there is no configuration
  // object to try.
  if (!broken.empty()) {
    engine::log::Error("[GameSelect] game {} does not open: its configuration {} is broken", _gameID, broken);
    FailLaunch("Lobby_GameStartFailed", broken);
    return;
  }
  // The text load is started but not awaited; the chooser opens straight away.
  LoadGameLanguage();
  UICoinSelect* chooser = UICoinSelect::Instance.Get();
  if (chooser == nullptr) {
    engine::log::Warning("[GameSelect] no currency chooser: game {} cannot start", _gameID);
    return;
  }
  // _launching is still false while the chooser is open, so leaving it without a choice does not
  // lock the tile. GameStartProcess sets the flag.
  chooser->OpenPanel(UICoinSelect::CheckCallback::Bind(this, &GameSelect::GameStartProcess));
}

void GameSelect::GameStartProcess() {
  // Must come before the fish game's shortcut, because OnConnectToGameSuccess returns at once when
  // no launch is running.
  _launching = true;
  if (_isFishGame) {
    // The fish game opens its own connection: no address request here.
    OnConnectToGameSuccess();
    return;
  }
  // Made current again now that the currency is chosen: the bet table follows the chosen currency.
  if (_useSlotConfig) MakeSlotConfigCurrent();
  engine::log::Info("開始取得URL:{0}", _gameID);
  // From here on each way out of the launch has to close the mask: OnLobbyAtlasLoaded on success,
  // OnConnectToGameFail or FailLaunch otherwise.
  UIMaskController::OpenMask();
  net::ClientSocket* socket = net::ClientSocket::Instance.Get();
  // A null socket passes this test and is caught with the missing helper below. The empty address
  // is accepted only on this offline road; OnUrlReply treats one from the server as a failure.
  if (socket != nullptr && !socket->UseServer()) {
    // Offline play: no lobby server to ask; the game connection reports success at once.
    OnUrl(std::string());
    return;
  }
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  net::BrandSocketHelper* brand = helpers ? helpers->BrandHelper.Get() : nullptr;
  if (brand == nullptr || socket == nullptr) {
    engine::log::Warning("[GameSelect] no lobby connection to ask for the address of game {}", _gameID);
    FailLaunch("Lobby_GameStartFailed");
    return;
  }
  // The number and the flag are set before the request goes out, so a reply that arrives inside
  // the call is already recognised. If request 1 times out and the player tries again as request
  // 2, the late answer to 1 no longer matches.
  const uint64_t request = ++_urlRequest;
  _waitingUrl = true;
  if (_urlTimeout) StopCoroutine(_urlTimeout);
  _urlTimeout = StartCoroutine(UrlTimeout(request));
  brand->Send_GetGameUrlRequest(_gameID,
                                net::BrandSocketHelper::SlotUrlCallback::Bound(
                                    this, [this, request](const std::string& url) { OnUrlReply(request, url); }));
}

// Waits in real time, so a changed game speed neither shortens nor stretches the limit.
engine::Routine GameSelect::UrlTimeout(uint64_t request) {
  co_await engine::WaitForSecondsRealtime{_urlTimeoutSeconds};
  // Both tests are needed: the number spots a newer request, while the flag spots this one having
  // ended without a new number, as happens after an empty address.
  if (request != _urlRequest || !_waitingUrl) co_return;
  _waitingUrl = false;
  engine::log::Warning("[GameSelect] no address for game {} within {} s", _gameID, _urlTimeoutSeconds);
  FailLaunch("Lobby_GameUrlTimeout");
}

void GameSelect::OnUrlReply(uint64_t request, const std::string& url) {
  // After a time-out the flag is off, so a late address cannot open a connection for a launch the
  // player was already told had failed.
  if (request != _urlRequest || !_waitingUrl) {
    engine::log::Info("[GameSelect] a late address for game {} is ignored", _gameID);
    return;
  }
  _waitingUrl = false;
  if (_urlTimeout) StopCoroutine(_urlTimeout);
  if (url.empty()) {
    engine::log::Warning("[GameSelect] the lobby server gave no address for game {}", _gameID);
    FailLaunch("Lobby_GameStartFailed");
    return;
  }
  OnUrl(url);
}

void GameSelect::OnUrl(const std::string& url) {
  // The address carries the game server's token: it is never written to the log.
  engine::log::Info("取得URL");
  net::ClientSocket* socket = net::ClientSocket::Instance.Get();
  if (socket == nullptr) {
    engine::log::Warning("[GameSelect] no connection object for game {}", _gameID);
    FailLaunch("Lobby_GameStartFailed");
    return;
  }
  // Lets OnDestroy take off the two callbacks that the connect call below receives.
  _isRegisit = true;
  // A connection refused at its handshake reports no close: the same time-out ends the wait.
  const uint64_t attempt = ++_urlRequest;
  if (_urlTimeout) StopCoroutine(_urlTimeout);
  // Started before the connect call, because success may be reported inside it and
  // OnConnectToGameSuccess then has to find this wait to stop it. Offline play needs no limit.
  if (socket->UseServer()) _urlTimeout = StartCoroutine(ConnectTimeout(attempt));
  socket->ConectToGameSocket(url, net::SocketEventCallback::Bind(this, &GameSelect::OnConnectToGameSuccess),
                             net::SocketEventCallback::Bind(this, &GameSelect::OnConnectToGameFail));
}

engine::Routine GameSelect::ConnectTimeout(uint64_t attempt) {
  co_await engine::WaitForSecondsRealtime{_urlTimeoutSeconds};
  // _waitingUrl is already off in this phase, so _launching tells whether the attempt is still
  // open: a failed connection clears it without taking a new number.
  if (attempt != _urlRequest || !_launching) co_return;
  engine::log::Warning("[GameSelect] the game connection of game {} did not open within {} s", _gameID,
                       _urlTimeoutSeconds);
  engine::log::Warning("連接遊戲失敗");
  FailLaunch("Lobby_GameStartFailed");
}

void GameSelect::OnConnectToGameSuccess() {
  if (!_launching) return;  // a later open of the game connection: this launch is over
  if (_urlTimeout) StopCoroutine(_urlTimeout);
  ++_urlRequest;  // whatever was still awaited for this launch is over
  // The flow moves on before the scene is loaded, which is why the failure callback below has to
  // lead it back.
  if (_isFishGame) {
    Zolv::Varemo::GameFlow::LobbyState::GoToFishGame();
  } else {
    Zolv::Varemo::GameFlow::LobbyState::GoToSlotGame();
  }
  SceneComponentHelper* scene = GetComponent<SceneComponentHelper>();
  if (scene == nullptr || scene->_sceneName.empty()) {
    engine::log::Error("[GameSelect] game {} names no game scene", _gameID);
    FailLaunch("Lobby_GameStartFailed");
    return;
  }
  engine::Handle<GameSelect> self(this);
  // Copied so that the failure callback can name the scene without the component, which may be
  // gone by then.
  const std::string sceneName = scene->_sceneName;
  scene->LoadScene(
      [self] {
        if (GameSelect* tile = self.Get()) tile->OnGameSceneLoaded();
      },
      [self, sceneName](const std::string& reason) {
        engine::log::Error("[GameSelect] the game scene \"{}\" could not be loaded: {}; back to the lobby", sceneName,
                           reason);
        // The flow has left the lobby already: without the game's scene there is no game to
        // play, so the game connection closes and the flow goes back.
        if (SlotGameState::IsInGame) {
          if (net::ClientSocket* socket = net::ClientSocket::Instance.Get()) socket->LeaveGame();
          else SlotGameState::BackToLobby();
        } else if (FishGameState::IsInGame) {
          FishGameState::GoToLobby();
        }
        // Only this last step needs the tile; closing the connection and returning the flow happen
        // even if it no longer exists.
        if (GameSelect* tile = self.Get()) tile->FailLaunch("Lobby_GameStartFailed");
      });
}

void GameSelect::OnGameSceneLoaded() {
  engine::Handle<GameSelect> self(this);
  AssetsManager::LoadAsset<engine::ui::SpriteAtlas>(
      this, kLobbyAtlasKey, [self](engine::packages::LoadOperation<engine::ui::SpriteAtlas>& op) {
        // Success is passed separately from the result, and OnLobbyAtlasLoaded uses the atlas only
        // when the flag is true.
        if (GameSelect* tile = self.Get()) tile->OnLobbyAtlasLoaded(op.Succeeded(), op.Result());
      });
}

void GameSelect::OnLobbyAtlasLoaded(bool loaded, std::shared_ptr<engine::ui::SpriteAtlas> atlas) {
  if (loaded) {
    // A tile can be launched more than once, so the atlas of the previous launch is released
    // first; at most one is held.
    if (_lobbyAtlas) AssetsManager::UnLoadAsset(_lobbyAtlas);
    _lobbyAtlas = std::move(atlas);
  } else {
    // The game runs without the lobby's pictures; it is not held back for them.
    engine::log::Warning("[GameSelect] the \"Lobby\" atlas could not be loaded for game {}", _gameID);
  }
  // The launch ends here whether or not the atlas came: the mask goes and the tile can be started
  // again before the game helper is told.
  UIMaskController::CloseMask();
  _launching = false;
  engine::log::Info("[GameSelect] game {} is ready", _gameID);
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  if (net::MainGameSocketHelper* mainGame = helpers ? helpers->MainGameHelper.Get() : nullptr)
    mainGame->SendGameInitOver(false);
}

// Doubles as the close handler that OnDestroy unregisters, so it can also run long after a launch
// has ended. It shows no hint, unlike FailLaunch, and clearing _launching makes any leftover
// ConnectTimeout end quietly.
void GameSelect::OnConnectToGameFail() {
  if (_urlTimeout) StopCoroutine(_urlTimeout);
  UIMaskController::CloseMask();
  engine::log::Warning("連接遊戲失敗");
  _launching = false;
}

// The common end for launches that fail with a message. A given file is added in brackets, as in
// "... (SlotConfig/SlotGameConfig_111)".
void GameSelect::FailLaunch(const std::string& textKey, const std::string& file) {
  UIMaskController::CloseMask();
  _launching = false;
  // Turns an address still on its way into a late one, which OnUrlReply drops.
  _waitingUrl = false;
  KvetCore::HintSystem::Hint(KvetCore::HintType::Float,
                             file.empty() ? Text(textKey) : Text(textKey) + " (" + file + ")");
}

// ---- the jackpot ticker ---------------------------------------------------------------------

void GameSelect::StartJackpotTicker() {
  TextScrollNumber* number = _jpNum.Get();
  if (number == nullptr || !number->IsActiveAndEnabled()) return;
  // With a base of 50000 the first value lies between 50000 and 62500, so tiles with the same base
  // can start on different numbers.
  _jpMoney = engine::Random::Range(_startMoney, _startMoney + kJackpotSpread);
  number->SetText(static_cast<double>(_jpMoney));
  _jpUpdateDuration = engine::Random::Range(kFirstWaitMin, kFirstWaitMax);
  _ticker = StartCoroutine(JackpotTicker());
}

engine::Routine GameSelect::JackpotTicker() {
  // The ceiling is tested before a step, not after it, so the last step may pass it: with a
  // ceiling of 1000000, 990000 plus a step of 60000 shows 1050000 and then the ticker ends.
  while (_moneyMax > static_cast<double>(_jpMoney)) {
    // Uses the wait drawn in the previous round; StartJackpotTicker draws the first one, so it
    // must be set before the coroutine starts.
    co_await engine::WaitForSeconds{_jpUpdateDuration};
    _jpUpdateDuration = engine::Random::Range(kNextWaitMin, kNextWaitMax);
    // The value stays an int32: a ceiling beyond its range ends the ticker instead of overflowing.
    if (_jpMoney > std::numeric_limits<int32_t>::max() - kStepMax) co_return;
    // The guard lets through values up to 2147383647 (2147483647 - 100000), so even the largest
    // step lands on the int32 maximum at most.
    _jpMoney += engine::Random::Range(kStepMin, kStepMax);
    // Looked up after the wait, since the number can disappear while the coroutine is suspended;
    // the value keeps counting without it.
    if (TextScrollNumber* number = _jpNum.Get())
      number->ScrollNumber(engine::Decimal(_jpMoney), engine::Decimal::FromDouble(kScrollSeconds), /*isFloat=*/false,
                           /*isFormat=*/true, /*canPlayAudio=*/false);
  }
}

void GameSelect::StartDownload() {
  // The state changes before the event is raised, so listeners already find the tile masked and
  // its download button hidden.
  SetGameState(GameState::Downloading);
  engine::log::Info("開始下載動作");
  StartDownlosdEvent.Invoke();
}

void GameSelect::OnDownloadOver() {
  SetGameState(GameState::AlreadyDownload);
  // Opens both StartGame and the download button's handler again, which refuse while the flag is
  // set.
  _isDownloading = false;
  // Recorded only now: a download that failed leaves the game to download again.
  if (!_packageLanguageLabel.empty()) Language::AddDownloadedKey(_packageLanguageLabel);
}

void GameSelect::OnDownloadFailed() {
  engine::log::Warning("[GameSelect] the download of game {} failed", _gameID);
  // Brings the download button back, so the player can try again once the flag below is cleared.
  SetGameState(GameState::NeedDownload);
  _isDownloading = false;
  KvetCore::HintSystem::Hint(KvetCore::HintType::Float, Text("Lobby_DownloadFailed"));
}

void GameSelect::SetDataSize(float size) {
  engine::log::Info("SIZE:{}", size);
  datasize = size;
}

// percent is used as a fraction of datasize, and the label shows the amount loaded, cut to a whole
// number: a size of 12.5 at 0.5 gives 6.25 and shows "6".
void GameSelect::UpdatePercentComplete(float percent, float maxValue) {
  // Reaching the maximum only changes what the tile shows. _isDownloading stays set until
  // OnDownloadOver, so the game still cannot be started in between.
  if (percent >= maxValue) SetGameState(GameState::AlreadyDownload);
  if (engine::ui::Text* text = _percentText.Get())
    text->SetText(std::to_string(static_cast<long long>(std::trunc(static_cast<double>(datasize) * percent))));
  if (CircleSlider* ring = _progressSlider.Get()) ring->SetValue(percent);
}

void GameSelect::ReadFields(engine::Fields& fields) {
  fields.Read("_gameState", _gameState);
  fields.Read("_mask", _mask);
  fields.Read("_downloadButton", _downloadButton);
  fields.Read("_startGameButton", _startGameButton);
  fields.Read("_progressSlider", _progressSlider);
  fields.Read("_percentText", _percentText);
  fields.Read("_jpObj", _jpObj);
  fields.Read("_packageLabel", _packageLabel);
  fields.Read("_packageLanguageLabel", _packageLanguageLabel);
  fields.Read("_assetHandler", _assetHandler);
  fields.Read("_isFishGame", _isFishGame);
  fields.Read("datasize", datasize);
  fields.Read("dataunit", dataunit);
  fields.Read("GetDownlosdSizeEvent", GetDownlosdSizeEvent);
  fields.Read("StartDownlosdEvent", StartDownlosdEvent);
  fields.Read("_jpNum", _jpNum);
  fields.Read("_moneyMax", _moneyMax);
  fields.Read("_startMoney", _startMoney);
  fields.Read("_urlTimeoutSeconds", _urlTimeoutSeconds);
  // The machine configuration, named by its resource path ("SlotConfig/SlotGameConfig_111").
  std::string configPath;
  // A missing or empty path is no error: the tile then has no machine configuration, and StartGame
  // goes on without one.
  if (fields.Read("_useSlotConfig", configPath) && !configPath.empty()) {
    if (std::optional<nlohmann::json> data = engine::Resources::LoadJson(configPath); data && data->is_object()) {
      auto config = std::make_shared<SlotGameConfigAsset>();
      // The path doubles as the key, so a configuration refused at launch can be named to the
      // player.
      config->key = configPath;
      config->data = std::move(*data);
      _useSlotConfig = std::move(config);
    } else {
      engine::log::Error("[GameSelect] {}: the slot configuration {} is missing or not a JSON object",
                         fields.Context().file, configPath);
      // The tile still loads and shows; the recorded path makes StartGame refuse the launch and
      // name the file.
      _brokenSlotConfig = configPath;
    }
  }
}

// Names must match exactly, in case and in spelling, "AlreadyDownload" included; anything else
// yields no value rather than a default state.
std::optional<GameSelect::GameState> engine::EnumNames<GameSelect::GameState>::Parse(std::string_view name) {
  if (name == "AlreadyDownload") return GameSelect::GameState::AlreadyDownload;
  if (name == "NeedDownload") return GameSelect::GameState::NeedDownload;
  if (name == "Downloading") return GameSelect::GameState::Downloading;
  return std::nullopt;
}

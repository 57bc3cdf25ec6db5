#include "lobby/hub/game_select.h"

#include <cmath>

#include "engine/delegate.h"
#include "engine/format.h"
#include "engine/log.h"
#include "framework/assets/assets_manager.h"
#include "framework/localisation/language.h"
#include "framework/ui/dialogs.h"

namespace {

std::string Text(const std::string& key) {
  Language* language = Language::Instance();
  return language ? language->GetText(key) : key;
}

void Replace(std::string& text, std::string_view placeholder, const std::string& value) {
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace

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

void GameSelect::Start() { CheckGameState(); }

void GameSelect::OnDestroy() {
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
  if (TestDownload* downloader = _assetHandler.Get()) downloader->AddToDownloadList(languagePackage);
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
  engine::Handle<GameSelect> self(this);
  boxes->OpenMessageBox(RequiresText(Text("Lobby_Requires"), datasize, dataunit), Text("Lobby_NotNow"),
                        Text("Lobby_Continue"), MessageBoxButtonColor::Red, MessageBoxButtonColor::Green, {}, [self] {
                          if (GameSelect* tile = self.Get()) tile->ConfirmDownload();
                        });
}

void GameSelect::ConfirmDownload() {
  if (_isDownloading) return;  // a second prompt confirmed while the first download runs
  _isDownloading = true;
  StartDownload();
}

std::string GameSelect::RequiresText(const std::string& pattern, float size, const std::string& unit) {
  std::string text = pattern;
  Replace(text, "{0}", engine::ToString(size));
  Replace(text, "{1}", unit);
  return text;
}

void GameSelect::OnPressStartButton() {
  ++_startPresses;
  engine::log::Info("[GameSelect] start pressed for game {}", _gameID);
}

void GameSelect::StartDownload() {
  SetGameState(GameState::Downloading);
  engine::log::Info("開始下載動作");
  StartDownlosdEvent.Invoke();
}

void GameSelect::OnDownloadOver() {
  SetGameState(GameState::AlreadyDownload);
  _isDownloading = false;
  // Recorded only now: a download that failed leaves the game to download again.
  if (!_packageLanguageLabel.empty()) Language::AddDownloadedKey(_packageLanguageLabel);
}

void GameSelect::OnDownloadFailed() {
  engine::log::Warning("[GameSelect] the download of game {} failed", _gameID);
  SetGameState(GameState::NeedDownload);
  _isDownloading = false;
  KvetCore::HintSystem::Hint(KvetCore::HintType::Float, Text("Lobby_DownloadFailed"));
}

void GameSelect::SetDataSize(float size) {
  engine::log::Info("SIZE:{}", size);
  datasize = size;
}

void GameSelect::UpdatePercentComplete(float percent, float maxValue) {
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
}

std::optional<GameSelect::GameState> engine::EnumNames<GameSelect::GameState>::Parse(std::string_view name) {
  if (name == "AlreadyDownload") return GameSelect::GameState::AlreadyDownload;
  if (name == "NeedDownload") return GameSelect::GameState::NeedDownload;
  if (name == "Downloading") return GameSelect::GameState::Downloading;
  return std::nullopt;
}

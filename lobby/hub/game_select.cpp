#include "lobby/hub/game_select.h"

#include <cmath>

#include "engine/delegate.h"
#include "engine/log.h"

void GameSelect::Awake() {
  if (engine::ui::Button* b = _downloadButton.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &GameSelect::OnPressDownloadButton));
  if (engine::ui::Button* b = _startGameButton.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &GameSelect::OnPressStartButton));
}

void GameSelect::Start() { CheckGameState(); }

void GameSelect::OnDestroy() {
  if (engine::ui::Button* b = _downloadButton.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &GameSelect::OnPressDownloadButton));
  if (engine::ui::Button* b = _startGameButton.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &GameSelect::OnPressStartButton));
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
  ++_downloadPresses;
  engine::log::Info("[GameSelect] download pressed for game {}", _gameID);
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
  fields.Read("_isFishGame", _isFishGame);
  fields.Read("datasize", datasize);
  fields.Read("dataunit", dataunit);
  fields.Read("StartDownlosdEvent", StartDownlosdEvent);
}

std::optional<GameSelect::GameState> engine::EnumNames<GameSelect::GameState>::Parse(std::string_view name) {
  if (name == "AlreadyDownload") return GameSelect::GameState::AlreadyDownload;
  if (name == "NeedDownload") return GameSelect::GameState::NeedDownload;
  if (name == "Downloading") return GameSelect::GameState::Downloading;
  return std::nullopt;
}

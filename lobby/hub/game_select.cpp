#include "lobby/hub/game_select.h"

#include "engine/log.h"

void GameSelect::SetObjJP(bool show) {
  _showJP = show;
  if (engine::GameObject* jp = _jpObj.Get()) jp->SetActive(show);
}

void GameSelect::OnPressDownloadButton() {
  ++_downloadPresses;
  engine::log::Info("[GameSelect] download pressed for game {}", _gameID);
}

void GameSelect::OnPressStartButton() {
  ++_startPresses;
  engine::log::Info("[GameSelect] start pressed for game {}", _gameID);
}

void GameSelect::ReadFields(engine::Fields& fields) {
  fields.Read("_jpObj", _jpObj);
  fields.Read("_gameID", _gameID);
  fields.Read("_state", _state);
}

std::optional<DownloadState> engine::EnumNames<DownloadState>::Parse(std::string_view name) {
  if (name == "NeedDownload") return DownloadState::NeedDownload;
  if (name == "Downloading") return DownloadState::Downloading;
  if (name == "AlreadyDownload") return DownloadState::AlreadyDownload;
  return std::nullopt;
}

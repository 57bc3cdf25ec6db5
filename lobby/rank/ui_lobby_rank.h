#pragma once
// The rank panels of the scene "Lobby_Rank": UILobbyRank (opened by the hub's rank button) shows
// the four score lists (bets and wins of the day and of the week) under their parents, the own
// row of the tab's list in a strip and the countdowns to the end of the day and of the week;
// UILobbyRank_v3 shows the gold leaderboard and opens another player's card from a row;
// UILobbyRank_v2 fills fixed rows from designer JSON. UIRankObject is one row.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/rank/rank_data.h"
#include "lobby/rank/rank_ui_data.h"
#include "player.pb.h"

class OtherPlayerInfoPanel;

/// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "22nd", "23rd", "111th" ...
std::string RankOrdinalText(int32_t rank);
/// The countdown text of `secondsLeft`: "{h}h:{m}m:{s}s", with "{d}d:" in front beyond a day;
/// "--:--:--" once over.
std::string RankCountdownText(int64_t secondsLeft);
/// Raises every rank by one when the list's first rank is 0 (the server counted from 0).
void CorrectRanks(std::vector<RankData>& rows);
/// The first row of the own account (exact text), or nullptr.
const RankData* FindOwnRow(const std::vector<RankData>& rows);

/// The designer JSON test file's shape.
struct RankDataModel {
  std::vector<RankData> _dataList;
  /// Reads the file's text; an empty model (and one error line) when it does not read.
  static RankDataModel FromJson(const std::string& text, const std::string& where);
};

/// One leaderboard row (or the own strip).
class UIRankObject : public engine::Component {
 public:
  RankData _data;
  engine::Handle<engine::ui::Image> _bg, _icon;
  engine::Handle<engine::ui::Text> _rank, _level, _gameId, _totalWin, _reward;
  engine::Handle<engine::ui::Button> _buttonInfo;
  bool _isLocalPlayer = false;

  /// Fills the row.
  void Init(const RankData& data);
  /// The info button: asks for the row's player and broadcasts "OpenLobbyRankPanel " with it.
  void OpenPanel();
  /// Sets the background sprite.
  void SettingBG(const std::string& sprite);
  /// Text colours of the name and reward by style.
  void SettingColorMode(int32_t type);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnDestroy() override;

 private:
  void OnOtherPlayer(const lbyproto::PlayerOtherRes& res);
  bool _bound = false;
};

/// The score-list rank panel.
class UILobbyRank : public StackableUIBase {
 public:
  std::vector<engine::Handle<engine::ui::Toggle>> _tabs;
  std::vector<engine::Handle<engine::GameObject>> _panel, _content;
  engine::TemplateRef _rank1, _rank2, _rank3, _rank_short_A, _rank_short_B;
  std::vector<engine::Handle<engine::ui::Text>> _timeLeft;
  engine::Handle<engine::GameObject> _collectRectTransform, _collectPanel;
  engine::Handle<engine::ui::Button> _closeButton, _collectButton;
  /// The own-row strip.
  engine::Handle<UIRankObject> player;
  /// Fills the lists on each opening (the scene wires CreateRankData_By_Server).
  engine::EventList CreateLogic;
  bool isFrist = true;

  std::string UIName() const override { return "Lobby_Rank"; }
  void OpenUI(std::shared_ptr<StackableInfoBase> data) override;
  void UpdateUI() override;

  /// Shows a tab's panel, countdown and own strip.
  void SwitchPanel(int32_t tab);
  /// The own strip of a tab: the own row of that tab's list.
  void SetPlayerDataUI(int32_t index);
  /// Destroys every row and forgets the own rows.
  void ClearAll();
  /// Asks for the four score lists.
  void CreateRankData_By_Server();
  /// One list's reply.
  void Parse(int32_t index, int32_t endTime, const std::vector<RankData>& list);
  /// The collect decoration's coin flight.
  void OnClickCollectButton();

  /// Rows created, and the own row of each list by sub ID (1 to 4) once its reply came.
  const std::vector<engine::Handle<UIRankObject>>& AllRankObjs() const { return allRankObjs; }
  const std::optional<RankData>& PlayerData(int32_t sub) const { return playerDataList[static_cast<size_t>(sub - 1)]; }
  int32_t CurrentTab() const { return _tab; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Routine TimeLeft(int32_t index, double endTime);
  void createObj(const engine::TemplateRef& tmpl, engine::GameObject* parent, const RankData& data);

  std::vector<engine::Handle<UIRankObject>> allRankObjs;
  std::array<std::optional<RankData>, 4> playerDataList;
  int32_t _tab = 0;
};

/// The designer test panel: fixed rows from JSON files.
class UILobbyRank_v2 : public StackableUIBase {
 public:
  std::vector<engine::Handle<engine::ui::Toggle>> _tabs;
  std::vector<std::string> _rankDataJson;
  std::vector<engine::Handle<engine::GameObject>> _panel;
  std::vector<engine::Handle<UIRankObject>> _todayRankObj, _weekRankObj;
  std::vector<engine::Handle<engine::ui::Text>> _timeLeft;

  std::string UIName() const override { return "Lobby_Rank"; }
  void UpdateUI() override;
  void SwitchPanel(int32_t tab);
  /// Fills row i with entry i of the JSON file (rows beyond the file stay as they are).
  static void InitRankData(const std::vector<engine::Handle<UIRankObject>>& rows, const std::string& json);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

/// The gold leaderboard with the other player's card.
class UILobbyRank_v3 : public engine::Component {
 public:
  engine::Handle<engine::GameObject> content;
  engine::TemplateRef rankObj, rankObjOther;
  std::vector<std::string> rankType;
  engine::Handle<UIRankObject> player;
  engine::Handle<engine::GameObject> _otherPlayerInfo;

  /// Asks for the gold list.
  void CreateRankData_By_Server();
  /// The gold list's reply.
  void Parse(const std::vector<RankData>& rows);
  /// "OpenLobbyRankPanel ": shows the card of the player in the event.
  void OpenOtherPlayerInfo(const std::string& s, const engine::Boxed& o);
  /// Hides the card.
  void CloseOtherPlayerInfo();
  /// Destroys the rows.
  void testRefresh();
  const std::vector<engine::Handle<UIRankObject>>& Rows() const { return otherPlayer; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Handle<UIRankObject>> otherPlayer;
  engine::ScopedConnection _open;
};

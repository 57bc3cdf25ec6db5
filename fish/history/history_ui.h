#pragma once
// The bet-slip history panel of the fish game: five slips a page, newest first, with first,
// previous, next and last page controls. Online it asks the fish server for slips ("8SlipList"
// with a trade-id cursor), pages back once when it opens, polls every 8 seconds while open and
// merges the slips the table records for every kill of the local seat (the registry's hit
// history); offline it shows the local slips only. Every answer is checked slip by slip: a slip
// without its detail, trade id or a readable time is skipped with a log line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "fish/net/fish_records.h"
#include "framework/events/trigger_manager.h"

/// The panel's states.
enum class HistoryState : int32_t {
  None = 0,
  Inithistory = 1,
  MatchData = 2,
  Loodhistory = 3,
  WaitData = 4,
  ShowData = 5,
  HitToData = 6
};

/// One row of the panel.
class HistoryDetail : public engine::Component {
 public:
  engine::Handle<engine::ui::Text> DateTimeText, OrderId, Bet, Profit;
  engine::Handle<engine::ui::Image> FishIcon, Line;
  /// The slip shown, or none.
  std::optional<fish::BetSlipList> data;
  engine::Color goldColor{1, 0.92f, 0.65f, 1};
  engine::Color grayColor{1, 1, 1, 1};
  /// Sprite name of the row's fish.
  std::string Sprite_name;
  /// Content key of the atlas of fish icons.
  static constexpr const char* kAtlasKey = "FishIcon_Atlas";

  /// Fills the row from `data` (hides it when there is none).
  void initData();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
};

/// The pager of the panel.
class SelectPage : public engine::Component {
 public:
  engine::Handle<engine::ui::Text> PageText;
  engine::Handle<engine::ui::Button> PrePage, NextPage, EndPage, FirstPage;
  bool EnableJumpToEnd = false;
  int32_t TotalPages = 0;
  /// 0-based; page 1 on screen is 0.
  int32_t CurrentPage = 0;
  /// Called after every page change.
  TriggerCallBack ChangePageCallBack;

  void ToNextPage();
  void ToPreviousPage();
  void ToEndPage();
  void ToFirstPage();
  /// Stores a new total and keeps the current page inside it.
  void setTotalPage(int32_t total);
  void updatUI();
  void ReadFields(engine::Fields& fields) override;

 private:
  void Changed();
};

/// The bet-slip history panel.
class HistoryUI : public engine::Component {
 public:
  bool IsHistoryInit = true;
  engine::TemplateRef DetailInfoPrefab;
  engine::Handle<engine::GameObject> NoDataNode, DetailRoot, WaitNode;
  engine::Handle<engine::ui::Text> TotalINF_Date, OrderCount, TotalBet, TotalWin, UpdateTime;
  engine::Handle<::SelectPage> SelectPage;
  /// Rows per page.
  int32_t _infoCountInLine = 5;
  std::vector<engine::Handle<HistoryDetail>> DetailComponentList;
  HistoryState current_state = HistoryState::None;
  std::string current_TransactionID, today_TransactionID;
  /// The server's slips plus the merged local ones.
  std::vector<fish::BetSlipList> HisData;
  /// Trade id of every slip ever added to HisData.
  std::vector<std::string> HisOrderID;
  bool nodata = false;
  /// Slips kept from the server's answers.
  static constexpr std::size_t kMaxSlips = 500;
  /// Seconds between two polls.
  static constexpr float kPollSeconds = 8.f;

  /// The 8-second poll: asks for the slips from `current_TransactionID`.
  void GetSlipList();
  void setState(HistoryState newstate);
  /// "8SlipList": an answer of the fish server.
  void _8Sliplist(const std::string& parameter, const engine::Boxed& parameterEx);
  /// "HistoryUpdated": the registry recorded a local slip.
  void HistoryUpdated(const std::string& parameter, const engine::Boxed& parameterEx);
  /// The pager's callback.
  void ChangePage(const std::string& parameter, const engine::Boxed& parameterEx);
  /// Fills the rows with the page at `offset` of `historys`.
  void updateInfo(int32_t offset, const std::vector<fish::BetSlipList>& historys);
  void ShowHistory();
  /// The trade-id cursor of a UTC time: "yyMMdd" and thirteen zeros.
  static std::string TimeToTradeID(int64_t unixMillis);
  /// Sort key of a slip: UTC milliseconds of its BetTime, or nullopt when the time cannot be read.
  static std::optional<int64_t> ToTimeStamp(const fish::BetSlipList& data);
  /// The UTC milliseconds of a "yyyy-MM-dd HH:mm:ss[.fff]" text, or nullopt.
  static std::optional<int64_t> ParseBetTime(const std::string& text);
  /// The trade id of a slip's first detail ("" when it has none).
  static std::string FirstTransactionID(const fish::BetSlipList& data);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnEnterState(HistoryState state);
  void Inithistory();
  void MatchData();
  void Loodhistory();
  engine::Routine Poll();
  std::vector<fish::BetSlipList> LocalSlips() const;
  void ClearLocalSlips();
  void Trim();
  std::vector<engine::ScopedConnection> events_;
  engine::RoutineHandle poll_;
};

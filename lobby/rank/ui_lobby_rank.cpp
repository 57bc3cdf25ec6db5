/*
 * Fills three versions of the leaderboard and handles taps on their rows. By default the first
 * panel requests four lists each time it opens; every accepted reply builds rows, stores the
 * player's own row for that list and redraws the strip of the current tab. The second fills rows
 * it already holds from JSON resources, and the third requests one list when it wakes. All three
 * draw through the same row component. Tapping a row requests that player's data and broadcasts
 * the reply, which the third panel shows on a card.
 */
#include "lobby/rank/ui_lobby_rank.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/format.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/sprite.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/scene_loading.h"
#include "lobby/inbox/gift_panels.h"
#include "lobby/inbox/ui_lobby_inbox.h"
#include "lobby/rewards/countdown_text.h"
#include "lobby/rewards/floating_coin.h"
#include "net/helpers/player_socket_helper.h"
#include "net/helpers/rank_socket_helper.h"
#include "net/socket_helper_collector.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

constexpr std::string_view kOpenLobbyRankPanel = TriggerIDCollection::UIRankObject::OpenLobbyRankPanel;

net::RankSocketHelper* RankHelper() {
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  return helpers ? helpers->RankHelper.Get() : nullptr;
}

void SetText(const engine::Handle<engine::ui::Text>& t, const std::string& v) {
  if (engine::ui::Text* text = t.Get()) text->SetText(v);
}

}  // namespace

// Builds the English ordinal from the last digit, except for endings 11 to 13: 21 gives "21st",
// but 112 has the last two digits 12 and gives "112th".
std::string RankOrdinalText(int32_t rank) {
  const int32_t last2 = std::abs(rank) % 100;
  const char* suffix = "th";
  if (last2 < 11 || last2 > 13) {
    switch (std::abs(rank) % 10) {
      case 1: suffix = "st"; break;
      case 2: suffix = "nd"; break;
      case 3: suffix = "rd"; break;
      default: break;
    }
  }
  // Zero and negative ranks take "th" whatever their last digit, so -1 gives "-1th".
  if (rank < 1) suffix = "th";
  return std::to_string(rank) + suffix;
}

// Splits seconds into parts without zero padding and leaves out the days when there are none:
// 90061 gives "1d:1h:1m:1s" and 3605 gives "1h:0m:5s".
std::string RankCountdownText(int64_t secondsLeft) {
  if (secondsLeft <= 0) return "--:--:--";
  const int64_t d = secondsLeft / 86400, h = secondsLeft / 3600 % 24, m = secondsLeft / 60 % 60, s = secondsLeft % 60;
  std::string text = std::to_string(h) + "h:" + std::to_string(m) + "m:" + std::to_string(s) + "s";
  return d > 0 ? std::to_string(d) + "d:" + text : text;
}

// Turns a list counted from 0 into one counted from 1. The first row alone decides, so 0, 1, 2
// becomes 1, 2, 3, while a list starting at 1 stays as it is and a second call changes nothing.
void CorrectRanks(std::vector<RankData>& rows) {
  if (rows.empty() || rows.front()._rank != 0) return;
  for (RankData& r : rows) ++r._rank;
}

// The result points into `rows`, so it must be used or copied before that vector changes. It is
// null when the store has no record or the player is not in the list.
const RankData* FindOwnRow(const std::vector<RankData>& rows) {
  std::shared_ptr<lbyproto::PlayerMeRes> me = PlayerAccountData::PlayerInfo();
  if (!me) return nullptr;
  for (const RankData& r : rows)
    if (r._gameID == me->accountid()) return &r;
  return nullptr;
}

RankDataModel RankDataModel::FromJson(const std::string& text, const std::string& where) {
  RankDataModel model;
  // The false makes a syntax error come back as a discarded value instead of an exception; the
  // true allows comments in the text.
  nlohmann::json data = nlohmann::json::parse(text, nullptr, false, true);
  if (data.is_discarded() || !data.is_object() || !data.contains("_dataList") || !data["_dataList"].is_array()) {
    engine::log::Error("[UILobbyRank] the rank test file {} is not a rank list", where);
    return model;
  }
  for (const nlohmann::json& row : data["_dataList"]) {
    // A skipped entry leaves no gap: the rows after it move up one place in the model.
    if (!row.is_object()) continue;
    RankData r;
    r._gameID = row.value("_gameID", "");
    r.NickName = row.value("NickName", "");
    r.Avatar = row.value("Avatar", "");
    r._rank = row.value("_rank", 0);
    r._level = row.value("_level", 0);
    r._totalWin = row.value("_totalWin", 0.0);
    r._reward = row.value("_reward", 0.0);
    model._dataList.push_back(std::move(r));
  }
  return model;
}

// ---- UIRankObject --------------------------------------------------------------------------

void UIRankObject::ReadFields(engine::Fields& fields) {
  fields.Read("_bg", _bg);
  fields.Read("_icon", _icon);
  fields.Read("_rank", _rank);
  fields.Read("_level", _level);
  fields.Read("_gameId", _gameId);
  fields.Read("_totalWin", _totalWin);
  fields.Read("_reward", _reward);
  fields.Read("_buttonInfo", _buttonInfo);
  fields.Read("_isLocalPlayer", _isLocalPlayer);
}

// May run many times on one row, as the own-player strip is refilled on tab changes and replies.
// The data is copied because OpenPanel needs the game ID long after the caller's list is gone.
void UIRankObject::Init(const RankData& data) {
  _data = data;
  SetText(_reward, data._reward > 0 ? engine::Format(data._reward, "N2") : "");
  // _gameId shows the nickname, not the ID; a name made up of blanks shows as empty text.
  const bool blank = data.NickName.find_first_not_of(" \t\r\n") == std::string::npos;
  SetText(_gameId, blank ? "" : data.NickName);
  // _bound keeps repeated calls from adding the listener again, which would run OpenPanel several
  // times per tap.
  if (engine::ui::Button* b = _buttonInfo.Get(); b && !_bound) {
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UIRankObject::OpenPanel));
    _bound = true;
  }
  PlayerAccountData::GetAvatar(data.Avatar, _icon.Get());
  SetText(_level, data._level > 0 ? std::to_string(data._level) : "");
  SetText(_totalWin, data._totalWin > 0 ? engine::Format(data._totalWin, "N2") : "");
  // The local player's strip shows its rank whatever it is. Other rows hide the text below rank 4:
  // rank 3 shows none, rank 4 shows "4th".
  if (engine::ui::Text* rank = _rank.Get()) {
    if (_isLocalPlayer) {
      rank->gameObject().SetActive(true);
      rank->SetText(RankOrdinalText(data._rank));
    } else if (data._rank < 4) {
      rank->SetText("");
      rank->gameObject().SetActive(false);
    } else {
      rank->gameObject().SetActive(true);
      rank->SetText(RankOrdinalText(data._rank));
    }
  }
}

void UIRankObject::OpenPanel() {
  net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
  net::PlayerSocketHelper* p = helpers ? helpers->PlayerInfoHelper.Get() : nullptr;
  // The helper is tested before the gate on purpose. Were the gate begun with no helper to send
  // through, no reply would come to end it.
  if (p == nullptr || !MailboxRequestGate::TryBegin(MailboxRequestGate::Kind::OtherPlayer, "UIRankObject")) return;
  p->Send_GetOtherPlayerInfo(_data._gameID,
                             net::PlayerSocketHelper::PlayerOtherCallback::Bind(this, &UIRankObject::OnOtherPlayer));
}

void UIRankObject::OnOtherPlayer(const lbyproto::PlayerOtherRes& res) {
  // Ends what OpenPanel began, so that the next tap on a row can send its request.
  MailboxRequestGate::End(MailboxRequestGate::Kind::OtherPlayer);
  // Listeners get their own shared copy, which can outlive the reply passed in by reference.
  TriggerManager::Broadcast(kOpenLobbyRankPanel, TriggerType::Trigger, "",
                            std::make_shared<lbyproto::PlayerOtherRes>(res));
}

void UIRankObject::SettingBG(const std::string& sprite) {
  if (engine::ui::Image* bg = _bg.Get()) bg->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(sprite));
}

// Picks the colours of the nickname and reward texts; mode 2, for example, gives a black name and
// a cream reward. A mode outside 0 to 3 leaves both white.
void UIRankObject::SettingColorMode(int32_t type) {
  const engine::Color black{0, 0, 0, 1}, white{1, 1, 1, 1}, mint{0x55 / 255.f, 1, 0xCE / 255.f, 1},
      cream{1, 1, 0xD6 / 255.f, 1};
  engine::Color id = white, reward = white;
  switch (type) {
    case 0:
      id = black;
      reward = black;
      break;
    case 1:
      id = mint;
      reward = white;
      break;
    case 2:
      id = black;
      reward = cream;
      break;
    case 3:
      id = white;
      reward = cream;
      break;
    default: break;
  }
  if (engine::ui::Text* t = _gameId.Get()) t->color = id;
  if (engine::ui::Text* t = _reward.Get()) t->color = reward;
}

void UIRankObject::OnDestroy() {
  if (engine::ui::Button* b = _buttonInfo.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UIRankObject::OpenPanel));
}

// ---- UILobbyRank ---------------------------------------------------------------------------

void UILobbyRank::ReadFields(engine::Fields& fields) {
  StackableUIBase::ReadFields(fields);
  fields.Read("_tabs", _tabs);
  fields.Read("_panel", _panel);
  fields.Read("_content", _content);
  fields.Read("_rank1", _rank1);
  fields.Read("_rank2", _rank2);
  fields.Read("_rank3", _rank3);
  fields.Read("_rank_short_A", _rank_short_A);
  fields.Read("_rank_short_B", _rank_short_B);
  fields.Read("_timeLeft", _timeLeft);
  fields.Read("_collectRectTransform", _collectRectTransform);
  fields.Read("_collectPanel", _collectPanel);
  fields.Read("_closeButton", _closeButton);
  fields.Read("_collectButton", _collectButton);
  fields.Read("player", player);
  fields.Read("CreateLogic", CreateLogic);
}

void UILobbyRank::Awake() {
  for (size_t i = 0; i < _tabs.size(); ++i) {
    engine::ui::Toggle* t = _tabs[i].Get();
    if (t == nullptr) continue;
    engine::Handle<UILobbyRank> self(this);
    // A toggle also reports being switched off, so only a true value changes the panel. The handle
    // is resolved on each call, which covers a panel that is already gone.
    t->onValueChanged.AddListener([self, i](const nlohmann::json& on) {
      if (UILobbyRank* p = self.Get(); p && on.is_boolean() && on.get<bool>()) p->SwitchPanel(static_cast<int32_t>(i));
    });
  }
}

void UILobbyRank::OnEnable() { isFrist = false; }

void UILobbyRank::OnDestroy() {
  for (auto& t : _tabs)
    if (engine::ui::Toggle* toggle = t.Get()) toggle->onValueChanged.RemoveAllListeners();
  // The countdowns loop until their end time and use this panel's fields, so they must stop along
  // with it.
  StopAllCoroutines();
  StackableUIBase::OnDestroy();
}

void UILobbyRank::OpenUI(std::shared_ptr<StackableInfoBase> data) {
  // Every opening rebuilds the lists (the rows of the last opening go first).
  ClearAll();
  StackableUIBase::OpenUI(std::move(data));
  // A wired CreateLogic replaces the server requests altogether.
  if (CreateLogic.Empty()) CreateRankData_By_Server();
  else CreateLogic.Invoke();
}

// Missing open data, or data of another type, opens tab 0. SwitchPanel is called directly so that
// the panel does not depend on the toggle reporting a change; if the toggle does report one, the
// same tab is simply applied again.
void UILobbyRank::UpdateUI() {
  auto* data = dynamic_cast<LobbyRankUIData*>(RawData.get());
  const int32_t tab = data ? static_cast<int32_t>(data->CurrentTab) : 0;
  SwitchPanel(tab);
  if (static_cast<size_t>(tab) < _tabs.size())
    if (engine::ui::Toggle* t = _tabs[static_cast<size_t>(tab)].Get()) t->SetIsOn(true);
}

void UILobbyRank::SwitchPanel(int32_t tab) {
  // Remembered so that Parse can redraw the strip for the tab on show when a reply arrives later.
  _tab = tab;
  SetPlayerDataUI(tab);
  // A tab without a panel leaves the visible panel as it is, though the strip above has already
  // been updated for it.
  if (tab < 0 || static_cast<size_t>(tab) >= _panel.size()) return;
  for (size_t p = 0; p < _panel.size(); ++p) {
    if (engine::GameObject* o = _panel[p].Get()) o->SetActive(p == static_cast<size_t>(tab));
    if (p < _timeLeft.size())
      if (engine::ui::Text* t = _timeLeft[p].Get()) t->gameObject().SetActive(p == static_cast<size_t>(tab));
  }
}

void UILobbyRank::SetPlayerDataUI(int32_t index) {
  UIRankObject* strip = player.Get();
  if (strip == nullptr) return;
  // Tab t shows the own row of the list with sub ID t + 1 (the bets of the day, of the week),
  // whatever order the replies came in.
  const int32_t sub = index + 1;
  // An unset slot means the list has not been answered yet, and a row with an empty game ID means
  // it was answered without the player in it. Either way the strip is hidden.
  const bool known = sub >= 1 && sub <= 4 && playerDataList[static_cast<size_t>(sub - 1)] &&
                     !playerDataList[static_cast<size_t>(sub - 1)]->_gameID.empty();
  strip->gameObject().SetActive(known);
  if (known) strip->Init(*playerDataList[static_cast<size_t>(sub - 1)]);
}

// Also empties the four own-row slots, so the strip cannot show data from the last opening while
// new replies are awaited.
void UILobbyRank::ClearAll() {
  for (auto& h : allRankObjs)
    if (UIRankObject* row = h.Get()) engine::Destroy(&row->gameObject());
  allRankObjs.clear();
  playerDataList = {};
}

void UILobbyRank::CreateRankData_By_Server() {
  net::RankSocketHelper* rank = RankHelper();
  if (rank == nullptr) return;
  // One callback serves all four requests; the sub ID in each reply tells which list it is.
  auto cb = net::RankSocketHelper::ScoreCallback::Bind(this, &UILobbyRank::Parse);
  for (uint32_t k = 1; k <= 4; ++k) rank->Send_DataRequest(k, cb);
}

void UILobbyRank::Parse(int32_t index, int32_t endTime, const std::vector<RankData>& list) {
  // The sub ID is used as an array index below, so anything outside 1 to 4 must stop here.
  if (index < 1 || index > 4) {
    engine::log::Warning("[UILobbyRank] a score list with sub ID {} is not one of the four lists", index);
    return;
  }
  std::vector<RankData> rows = list;
  // Must come before the own row is looked up and copied, or the strip could show a rank one lower
  // than the list does.
  CorrectRanks(rows);
  const RankData* own = FindOwnRow(rows);
  // An empty row is stored when the player is not listed, which SetPlayerDataUI tells apart by its
  // empty game ID.
  playerDataList[static_cast<size_t>(index - 1)] = own ? *own : RankData{};
  // Only lists 1 and 4 drive the clocks: list 1 feeds the first countdown text and list 4 the
  // second.
  if (index == 1) StartCoroutine(TimeLeft(0, endTime));
  if (index == 4) StartCoroutine(TimeLeft(1, endTime));
  // List k goes under content entry k - 1; without such an entry the rows are created with no
  // parent.
  engine::GameObject* parent =
      static_cast<size_t>(index - 1) < _content.size() ? _content[static_cast<size_t>(index - 1)].Get() : nullptr;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The template follows the position in the list, not the rank value, so tied ranks still get
    // the first three templates in order.
    const engine::TemplateRef& tmpl = i == 0 ? _rank1 : i == 1 ? _rank2 : i == 2 ? _rank3 : _rank_short_A;
    createObj(tmpl, parent, rows[i]);
  }
  SetPlayerDataUI(_tab);
}

void UILobbyRank::createObj(const engine::TemplateRef& tmpl, engine::GameObject* parent, const RankData& data) {
  engine::GameObject* made = engine::Instantiate(tmpl, parent ? &parent->transform() : nullptr);
  if (made == nullptr) return;
  made->transform().localPosition = {};
  made->transform().localScale = {1, 1, 1};
  UIRankObject* row = made->GetComponent<UIRankObject>();
  if (row == nullptr) return;
  // Recorded so that ClearAll can destroy the row's object at the next opening.
  allRankObjs.emplace_back(row);
  row->Init(data);
}

engine::Routine UILobbyRank::TimeLeft(int32_t index, double endTime) {
  // endTime is the number of seconds still to go, not a clock time. The end is fixed once here, so
  // late wake-ups do not add up to a drifting countdown.
  const int64_t end = LocalNowMillis() + static_cast<int64_t>(std::llround(endTime * 1000.0));
  while (true) {
    const int64_t left = end - LocalNowMillis();
    // Looked up again on each pass because the text may have gone during the wait; the loop goes
    // on without it.
    engine::ui::Text* text =
        static_cast<size_t>(index) < _timeLeft.size() ? _timeLeft[static_cast<size_t>(index)].Get() : nullptr;
    if (left <= 0) {
      if (text) text->SetText("--:--:--");
      co_return;
    }
    // Rounds up to whole seconds: 1500 ms shows 2 seconds and 1 ms still shows 1, so the dashes
    // appear only once the time has run out.
    if (text) text->SetText(RankCountdownText((left + 999) / 1000));
    co_await engine::WaitForSecondsRealtime{1};
  }
}

// The coins start from the collect rectangle's position, or from the origin when it is not set.
void UILobbyRank::OnClickCollectButton() {
  engine::Vec2 from{};
  if (engine::GameObject* o = _collectRectTransform.Get())
    from = {o->transform().Position().x, o->transform().Position().y};
  // The callback captures this handle rather than the panel itself, so it can still run after the
  // panel has been destroyed.
  engine::Handle<engine::GameObject> panel = _collectPanel;
  FloatingCoinSystem::RetrieveMoneyOrSkip(
      true, 200, from, 0.7f,
      [panel] {
        if (engine::GameObject* o = panel.Get()) o->SetActive(false);
      },
      true);
}

// ---- UILobbyRank_v2 ------------------------------------------------------------------------

void UILobbyRank_v2::ReadFields(engine::Fields& fields) {
  StackableUIBase::ReadFields(fields);
  fields.Read("_tabs", _tabs);
  fields.Read("_rankDataJson", _rankDataJson);
  fields.Read("_panel", _panel);
  fields.Read("_todayRankObj", _todayRankObj);
  fields.Read("_weekRankObj", _weekRankObj);
  fields.Read("_timeLeft", _timeLeft);
}

void UILobbyRank_v2::Awake() {
  for (size_t i = 0; i < _tabs.size(); ++i) {
    engine::ui::Toggle* t = _tabs[i].Get();
    if (t == nullptr) continue;
    engine::Handle<UILobbyRank_v2> self(this);
    t->onValueChanged.AddListener([self, i](const nlohmann::json& on) {
      if (UILobbyRank_v2* p = self.Get(); p && on.is_boolean() && on.get<bool>())
        p->SwitchPanel(static_cast<int32_t>(i));
    });
  }
  // A resource that cannot be loaded becomes empty text, which FromJson logs as an error and turns
  // into an empty list.
  auto load = [](const std::string& path) {
    std::optional<std::string> text = engine::Resources::LoadText(path);
    return text ? *text : std::string();
  };
  // The first resource fills the day's rows and the second the week's; further entries are
  // ignored.
  if (_rankDataJson.size() > 0) InitRankData(_todayRankObj, load(_rankDataJson[0]));
  if (_rankDataJson.size() > 1) InitRankData(_weekRankObj, load(_rankDataJson[1]));
}

void UILobbyRank_v2::OnDestroy() {
  for (auto& t : _tabs)
    if (engine::ui::Toggle* toggle = t.Get()) toggle->onValueChanged.RemoveAllListeners();
  StackableUIBase::OnDestroy();
}

void UILobbyRank_v2::UpdateUI() {
  auto* data = dynamic_cast<LobbyRankUIData*>(RawData.get());
  const int32_t tab = data ? static_cast<int32_t>(data->CurrentTab) : 0;
  SwitchPanel(tab);
  if (static_cast<size_t>(tab) < _tabs.size())
    if (engine::ui::Toggle* t = _tabs[static_cast<size_t>(tab)].Get()) t->SetIsOn(true);
}

// Unlike the first version, a tab with no matching panel hides them all.
void UILobbyRank_v2::SwitchPanel(int32_t tab) {
  for (size_t p = 0; p < _panel.size(); ++p)
    if (engine::GameObject* o = _panel[p].Get()) o->SetActive(p == static_cast<size_t>(tab));
}

void UILobbyRank_v2::InitRankData(const std::vector<engine::Handle<UIRankObject>>& rows, const std::string& json) {
  const RankDataModel model = RankDataModel::FromJson(json, "rank test data");
  // Stops at the shorter of the two: with 10 rows and 7 entries, the last 3 rows keep what they
  // showed. Ranks are used as written, without CorrectRanks.
  for (size_t i = 0; i < rows.size() && i < model._dataList.size(); ++i)
    if (UIRankObject* row = rows[i].Get()) row->Init(model._dataList[i]);
}

// ---- UILobbyRank_v3 ------------------------------------------------------------------------

void UILobbyRank_v3::ReadFields(engine::Fields& fields) {
  fields.Read("content", content);
  fields.Read("rankObj", rankObj);
  fields.Read("rankObjOther", rankObjOther);
  fields.Read("rankType", rankType);
  fields.Read("player", player);
  fields.Read("_otherPlayerInfo", _otherPlayerInfo);
}

void UILobbyRank_v3::Awake() {
  // Connected before the list is requested, so the card can already open when the first rows
  // appear.
  _open = TriggerManager::Connect(kOpenLobbyRankPanel,
                                  TriggerCallBack::Bind(this, &UILobbyRank_v3::OpenOtherPlayerInfo), {});
  CreateRankData_By_Server();
}

void UILobbyRank_v3::OnDestroy() { _open.Reset(); }

void UILobbyRank_v3::CreateRankData_By_Server() {
  // Sub ID 0 comes with its own callback type, whose reply carries rows but no list number or end
  // time.
  if (net::RankSocketHelper* rank = RankHelper())
    rank->Send_DataRequest(0, net::RankSocketHelper::GoldCallback::Bind(this, &UILobbyRank_v3::Parse));
}

void UILobbyRank_v3::Parse(const std::vector<RankData>& list) {
  // Removes the rows of an earlier reply first; otherwise a repeated request would add a second
  // set below them.
  testRefresh();
  std::vector<RankData> rows = list;
  CorrectRanks(rows);
  if (UIRankObject* strip = player.Get()) {
    const RankData* own = FindOwnRow(rows);
    // The strip is hidden when the player is not in the list.
    strip->gameObject().SetActive(own != nullptr);
    if (own) strip->Init(*own);
  }
  engine::GameObject* parent = content.Get();
  for (size_t a = 0; a < rows.size(); ++a) {
    engine::GameObject* made =
        engine::Instantiate(a < 3 ? rankObj : rankObjOther, parent ? &parent->transform() : nullptr);
    UIRankObject* row = made ? made->GetComponent<UIRankObject>() : nullptr;
    if (row == nullptr) continue;
    row->Init(rows[a]);
    // The first three rows share one template and differ by background; a short rankType leaves
    // the template's own.
    if (a < 3 && a < rankType.size()) row->SettingBG(rankType[a]);
    otherPlayer.emplace_back(row);
  }
}

// Answers the broadcast from UIRankObject::OnOtherPlayer. It does not check which row sent it, so
// a tap on another panel's row opens this card too.
void UILobbyRank_v3::OpenOtherPlayerInfo(const std::string&, const engine::Boxed& o) {
  const lbyproto::PlayerOtherRes* res = o.As<lbyproto::PlayerOtherRes>();
  engine::GameObject* card = _otherPlayerInfo.Get();
  if (res == nullptr || card == nullptr) return;
  card->SetActive(true);
  engine::log::Info("其他玩家:  [AccountID:{}   NICKNAME:{}]", res->accountid(), res->nickname());
  if (auto* panel = card->GetComponent<OtherPlayerInfoPanel>()) panel->UpdatePanel(*res);
}

void UILobbyRank_v3::CloseOtherPlayerInfo() {
  if (engine::GameObject* card = _otherPlayerInfo.Get()) card->SetActive(false);
}

// Used by Parse before it fills the list; it can also be called by name, which leaves the list
// empty until the next reply.
void UILobbyRank_v3::testRefresh() {
  for (auto& h : otherPlayer)
    if (UIRankObject* row = h.Get()) engine::Destroy(&row->gameObject());
  otherPlayer.clear();
}

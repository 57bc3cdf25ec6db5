/*
 * Draws bet slips from two sources, the server's answers in HisData and the table's own
 * hit_history, one page at a time into a fixed set of reused rows. Opening the panel online starts
 * the paging and the poll. Answers arrive in _8Sliplist, which filters and appends slips, then
 * goes on to Inithistory for older ones or to MatchData to sort and draw. MatchData sorts HisData
 * oldest first, and updateInfo counts pages from its end. The pager holds only the page number and
 * calls back into the panel, which refills the rows.
 */
#include "fish/history/history_ui.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/ui/sprite.h"
#include "fish/config/game_setting.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish_manager.h"
#include "fish/net/fish_json.h"
#include "fish/net/fish_protocol.h"
#include "fish/net/network.h"
#include "fish/net/zolv_socket.h"
#include "framework/assets/asset_types.h"
#include "framework/assets/assets_manager.h"
#include "framework/localisation/language.h"

namespace {

// Falls back to the id itself when there is no language service, so a label is never left blank
// for that reason.
std::string LangText(const std::string& id) {
  Language* language = Language::Instance();
  return language != nullptr ? language->GetText(id) : id;
}

/// A cursor or trade id as an unsigned number (0 when it is not one).
uint64_t AsNumber(const std::string& text) {
  // The whole text has to be digits: from_chars alone would read "123x" as 123, so the end pointer
  // is checked too. The nineteen-digit cursors of TimeToTradeID fit in 64 unsigned bits; a text
  // that overflows gives 0.
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() ? v : 0;
}

bool Online() { return Network::Online(); }

// Rounds up so that a part-filled page counts: 12 slips at 5 rows give (12 + 4) / 5 = 3 pages, and
// no slips give 0.
int32_t Pages(std::size_t count, int32_t rows) {
  return rows > 0 ? static_cast<int32_t>((count + static_cast<std::size_t>(rows) - 1) / static_cast<std::size_t>(rows))
                  : 0;
}

}  // namespace

// ---- one row ----

void HistoryDetail::ReadFields(engine::Fields& f) {
  f.Read("DateTimeText", DateTimeText);
  f.Read("OrderId", OrderId);
  f.Read("Bet", Bet);
  f.Read("Profit", Profit);
  f.Read("FishIcon", FishIcon);
  f.Read("Line", Line);
  f.Read("goldColor", goldColor);
  f.Read("grayColor", grayColor);
}

void HistoryDetail::Start() { initData(); }

void HistoryDetail::initData() {
  if (!data) {
    gameObject().SetActive(false);
    return;
  }
  const fish::BetSlipList& slip = *data;
  const std::string first = HistoryUI::FirstTransactionID(slip);
  const fish::Fishslip* detail =
      slip.Detail && !slip.Detail->empty() && slip.Detail->front() ? &*slip.Detail->front() : nullptr;
  if (DateTimeText.Get()) {
    const std::optional<int64_t> at = HistoryUI::ParseBetTime(slip.BetTime.value_or(""));
    DateTimeText->SetText(at ? engine::FormatDateTime(engine::DateTimeFromUnixMillis(*at), "yyyy/MM/dd  HH:mm:ss")
                             : "");
  }
  if (OrderId.Get())
    OrderId->SetText((detail != nullptr ? detail->RountID.value_or("") : std::string()) + "\n" + first);
  const double profit = slip.Win - slip.Bet;
  if (Bet.Get()) Bet->SetText(engine::Format(slip.Bet, "0.##"));
  if (Profit.Get()) Profit->SetText(engine::Format(profit, "0.##"));
  const GameSetting* setting = GameSetting::GetInstance();
  // Cleared first because rows are reused: a slip without a matching model must not keep the
  // previous slip's sprite. A slip without a detail is looked up as type 0, and a type that is not
  // in the dictionary falls back to entry 30001.
  Sprite_name.clear();
  if (setting != nullptr && setting->Themedata) {
    const auto& models = setting->Themedata->fish_model_dic;
    auto it = models.find(detail != nullptr ? detail->TypeID : 0);
    if (it == models.end()) it = models.find(30001);
    if (it != models.end()) Sprite_name = it->second.sprite_name;
  }
  if (!Sprite_name.empty() && IsActiveAndEnabled() && FishIcon.Get() != nullptr) {
    // The load may finish after the row is gone, hidden or refilled. The handle covers the first
    // case, and the sprite name is read from the row at that moment, so a refilled row gets the
    // icon of the slip it now shows.
    engine::Handle<HistoryDetail> self(this);
    AssetsManager::LoadAsset<engine::ui::SpriteAtlas>(
        this, kAtlasKey, [self](engine::packages::LoadOperation<engine::ui::SpriteAtlas>& op) {
          HistoryDetail* row = self.Get();
          if (row == nullptr || !row->IsActiveAndEnabled() || !op.Succeeded() || !op.Result()) return;
          if (engine::ui::Image* icon = row->FishIcon.Get()) icon->SetSprite(op.Result()->GetSprite(row->Sprite_name));
        });
  }
  gameObject().SetActive(true);
  // Only a real gain is gold: a bet of 2 that wins 5 shows 3 in goldColor, while a win equal to
  // the bet shows 0 in grayColor.
  if (Profit.Get()) Profit->color = profit > 0 ? goldColor : grayColor;
}

// ---- pager ----

void SelectPage::ReadFields(engine::Fields& f) {
  f.Read("PageText", PageText);
  f.Read("PrePage", PrePage);
  f.Read("NextPage", NextPage);
  f.Read("EndPage", EndPage);
  f.Read("FirstPage", FirstPage);
  f.Read("EnableJumpToEnd", EnableJumpToEnd);
}

// Common end of the four page moves. The callback carries no page number, so CurrentPage has to be
// updated before this runs; the panel reads it from the pager.
void SelectPage::Changed() {
  updatUI();
  if (ChangePageCallBack) ChangePageCallBack("", engine::Boxed());
}

void SelectPage::ToNextPage() {
  // Also refuses the move when there are no pages: with TotalPages 0, 0 + 1 >= 0 holds.
  if (CurrentPage + 1 >= TotalPages) return;
  ++CurrentPage;
  Changed();
}

void SelectPage::ToPreviousPage() {
  if (CurrentPage <= 0) return;
  --CurrentPage;
  Changed();
}

void SelectPage::ToEndPage() {
  // An empty list gives page 0 rather than -1.
  CurrentPage = std::max(TotalPages - 1, 0);
  Changed();
}

void SelectPage::ToFirstPage() {
  CurrentPage = 0;
  Changed();
}

// Does not call ChangePageCallBack: the panel calls this in the middle of its own refresh and
// fills the rows right afterwards, so the callback would re-enter that refresh.
void SelectPage::setTotalPage(int32_t total) {
  if (total == TotalPages) return;
  TotalPages = total;
  // A shorter list (the panel switching between the local and the server's slips) keeps the page inside it.
  CurrentPage = std::clamp(CurrentPage, 0, std::max(TotalPages - 1, 0));
  updatUI();
}

void SelectPage::updatUI() {
  if (PageText.Get()) PageText->SetText(std::to_string(CurrentPage + 1));
  if (NextPage.Get()) NextPage->gameObject().SetActive(CurrentPage + 1 < TotalPages);
  if (PrePage.Get()) PrePage->gameObject().SetActive(CurrentPage + 1 > 1);
}

// ---- panel ----

void HistoryUI::ReadFields(engine::Fields& f) {
  f.Read("DetailInfoPrefab", DetailInfoPrefab);
  f.Read("NoDataNode", NoDataNode);
  f.Read("DetailRoot", DetailRoot);
  f.Read("TotalINF_Date", TotalINF_Date);
  f.Read("OrderCount", OrderCount);
  f.Read("TotalBet", TotalBet);
  f.Read("TotalWin", TotalWin);
  f.Read("UpdateTime", UpdateTime);
  f.Read("SelectPage", SelectPage);
  f.Read("WaitNode", WaitNode);
}

// Only the date enters the cursor, so all times of one day share it: 5 March 2024 gives
// "2403050000000000000".
std::string HistoryUI::TimeToTradeID(int64_t unixMillis) {
  return engine::FormatDateTime(engine::DateTimeFromUnixMillis(unixMillis), "yyMMdd") + "0000000000000";
}

std::optional<int64_t> HistoryUI::ParseBetTime(const std::string& text) {
  // "yyyy-MM-dd HH:mm:ss", optionally followed by "." and a fraction (not kept).
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // The length is tested first so that the fixed positions below can be indexed. "2024-03-05
  // 07:08:09.250" passes and is read as 07:08:09.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  const auto num = [&](std::size_t at, std::size_t len, int& out) {
    // from_chars stops at the first character that is not part of the number, so "7:" in a
    // two-character field leaves the end pointer short and is rejected.
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + len, out);
    return ec == std::errc() && end == text.data() + at + len;
  };
  if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) || !num(17, 2, s))
    return std::nullopt;
  if (text.size() > 19 && text[19] != '.') return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  engine::DateTimeParts p;
  p.year = y, p.month = mo, p.day = d, p.hour = h, p.minute = mi, p.second = s;
  return engine::UnixMillisFromDateTime(p);
}

std::optional<int64_t> HistoryUI::ToTimeStamp(const fish::BetSlipList& data) {
  return ParseBetTime(data.BetTime.value_or(""));
}

std::string HistoryUI::FirstTransactionID(const fish::BetSlipList& data) {
  if (!data.Detail || data.Detail->empty() || !data.Detail->front()) return {};
  return data.Detail->front()->TransactionID.value_or("");
}

void HistoryUI::Awake() {
  engine::GameObject* root = DetailRoot.Get() ? DetailRoot.Get() : &gameObject();
  // A template without HistoryDetail leaves DetailComponentList shorter than _infoCountInLine,
  // which is why updateInfo checks each row index against the list's size.
  for (int32_t i = 0; i < _infoCountInLine; ++i) {
    engine::GameObject* row = engine::Instantiate(DetailInfoPrefab, &root->transform());
    HistoryDetail* detail = row != nullptr ? row->GetComponent<HistoryDetail>() : nullptr;
    if (detail == nullptr) {
      engine::log::Error("[HistoryUI] the row template has no HistoryDetail");
      continue;
    }
    DetailComponentList.emplace_back(detail);
  }
}

// HistoryUpdated is called directly so that slips already at hand can show before the server
// answers. The cursors have to be set before Inithistory is entered, since it sends today's cursor
// and compares current_TransactionID with the front slip.
void HistoryUI::OnEnable() {
  events_.push_back(
      TriggerManager::Connect(fish::cmd::kSlipList, TriggerCallBack::Bind(this, &HistoryUI::_8Sliplist), {}));
  events_.push_back(TriggerManager::Connect(fish_events::kHistoryUpdated,
                                            TriggerCallBack::Bind(this, &HistoryUI::HistoryUpdated), {}));
  if (OrderCount.Get()) OrderCount->SetText("0" + LangText("text_records"));
  HistoryUpdated("", {});
  if (SelectPage.Get()) SelectPage->ChangePageCallBack = TriggerCallBack::Bind(this, &HistoryUI::ChangePage);
  current_TransactionID = today_TransactionID = TimeToTradeID(engine::Clock().WallMillis());
  if (Online()) {
    setState(HistoryState::Inithistory);
    poll_ = StartCoroutine(Poll());
  }
}

// Both the connections and the poll end with the panel. HisData and HisOrderID stay, so a reopened
// panel continues with the slips it had.
void HistoryUI::OnDisable() {
  events_.clear();
  StopCoroutine(poll_);
}

engine::Routine HistoryUI::Poll() {
  while (true) {
    // Waits before the first request, because Inithistory has already dealt with the one at
    // opening.
    co_await engine::WaitForSeconds{kPollSeconds};
    GetSlipList();
  }
}

void HistoryUI::GetSlipList() {
  if (ZolvSocket* socket = ZolvSocket::Instance()) socket->SlipList(10, current_TransactionID);
}

// The state is stored before its work runs, because that work may call setState again and the
// innermost call has to win. Entering MatchData runs on through ShowData and ends in HitToData,
// all within the outer call.
void HistoryUI::setState(HistoryState newstate) {
  current_state = newstate;
  OnEnterState(newstate);
}

void HistoryUI::OnEnterState(HistoryState state) {
  switch (state) {
    case HistoryState::Inithistory: Inithistory(); break;
    case HistoryState::MatchData: MatchData(); break;
    case HistoryState::Loodhistory: Loodhistory(); break;
    case HistoryState::ShowData:
      ShowHistory();
      setState(HistoryState::HitToData);
      break;
    case HistoryState::None:
    case HistoryState::WaitData:
    case HistoryState::HitToData: break;
  }
}

// Takes one step of the paging back. Say today's cursor is T and the first answer leaves slip A at
// HisData.front(). T differs from A, so A becomes the cursor and is requested, provided it is
// later than yesterday's cursor. The next answer is appended behind A, so the front is still A;
// now cursor and front match, which clears IsHistoryInit and moves on to MatchData.
void HistoryUI::Inithistory() {
  const std::string yesterday = TimeToTradeID(engine::Clock().WallMillis() - 86400000);
  if (HisData.empty()) {
    if (!IsHistoryInit) return;
    if (ZolvSocket* socket = ZolvSocket::Instance()) socket->SlipList(10, today_TransactionID);
    setState(HistoryState::WaitData);
    return;
  }
  const std::string first = FirstTransactionID(HisData.front());
  if (current_TransactionID == first) {
    IsHistoryInit = false;
    setState(HistoryState::MatchData);
    return;
  }
  if (AsNumber(yesterday) < AsNumber(first) && !nodata) {
    current_TransactionID = first;
    if (ZolvSocket* socket = ZolvSocket::Instance()) socket->SlipList(10, current_TransactionID);
  }
  setState(HistoryState::WaitData);
}

void HistoryUI::MatchData() {
  // HistoryUpdated appends local slips without looking for their ids in HisData, so those still
  // waiting in hit_history are emptied here rather than added next to the server's.
  ClearLocalSlips();
  // BetTime is compared in whole seconds, so ties are possible, and the stable sort keeps them in
  // their present order. Local slips are not checked for a readable time; one without it counts as
  // 0 and sorts to the front.
  std::stable_sort(HisData.begin(), HisData.end(), [](const fish::BetSlipList& a, const fish::BetSlipList& b) {
    return ToTimeStamp(a).value_or(0) < ToTimeStamp(b).value_or(0);
  });
  ShowHistory();
  setState(HistoryState::ShowData);
}

void HistoryUI::Loodhistory() {
  if (ZolvSocket* socket = ZolvSocket::Instance()) socket->SlipList(10, today_TransactionID);
  if (WaitNode.Get() && WaitNode->ActiveInHierarchy()) return;
  setState(HistoryState::WaitData);
}

void HistoryUI::_8Sliplist(const std::string& parameter, const engine::Boxed&) {
  engine::log::Info(">>> HistoryUI _8Sliplist {}", parameter);
  if (parameter.empty()) {
    if (!HisData.empty()) setState(HistoryState::MatchData);
    return;
  }
  // Exceptions are turned off, so malformed text gives a discarded value; that is not an object
  // and ends in the warning below.
  const nlohmann::json answer = nlohmann::json::parse(parameter, nullptr, false, true);
  const nlohmann::json* list = answer.is_object() ? fish::detail::FindKey(answer, "BetSlipList") : nullptr;
  if (list == nullptr || !list->is_array()) {
    engine::log::Warning("[HistoryUI] \"8SlipList\" answer without its slip list; ignored");
    return;
  }
  std::vector<fish::BetSlipList> slips;
  for (std::size_t i = 0; i < list->size(); ++i) {
    std::string why;
    std::optional<fish::BetSlipList> slip = fish::ReadRecord<fish::BetSlipList>((*list)[i], &why);
    if (!slip) {
      engine::log::Warning("[HistoryUI] slip {} of the answer is unreadable ({}); skipped", i, why);
      continue;
    }
    const std::string id = FirstTransactionID(*slip);
    // Inithistory uses these ids as cursors and compares them as numbers, so an id that does not
    // convert would break the paging.
    if (id.empty() || AsNumber(id) == 0) {
      engine::log::Warning("[HistoryUI] slip {} of the answer has no detail with a trade id; skipped", i);
      continue;
    }
    if (!ToTimeStamp(*slip)) {
      engine::log::Warning("[HistoryUI] slip {} ({}) has no readable BetTime \"{}\"; skipped", i, id,
                           slip->BetTime.value_or(""));
      continue;
    }
    slips.push_back(std::move(*slip));
  }
  // Nothing has been received so far, so the state is left as it is and the next poll asks again.
  if (slips.empty() && HisData.empty()) {
    nodata = true;
    return;
  }
  nodata = false;
  if (HisData.empty()) {
    // Walking the answer from its end puts its last slip at HisData.front(), the one Inithistory
    // takes as the next cursor. The id is read before the slip is moved away.
    for (auto it = slips.rbegin(); it != slips.rend(); ++it) {
      HisOrderID.push_back(FirstTransactionID(*it));
      HisData.push_back(std::move(*it));
    }
  } else {
    for (auto it = slips.rbegin(); it != slips.rend(); ++it) {
      const std::string id = FirstTransactionID(*it);
      // HisOrderID is not trimmed with HisData, so a slip pushed out by the size limit still
      // counts as listed. Detail->front() can be read without a test because slips without a trade
      // id were dropped above.
      const bool listed = std::find(HisOrderID.begin(), HisOrderID.end(), id) != HisOrderID.end();
      if (listed && it->Detail->front()->Bet != 0) continue;
      HisOrderID.push_back(id);
      HisData.push_back(std::move(*it));
      if (HisData.size() > kMaxSlips) HisData.erase(HisData.begin());
    }
  }
  // While the paging back is under way each answer returns to Inithistory, which decides on a
  // further request. Once it has ended, or HisData holds kMaxSlips, the answer is sorted and drawn
  // at once.
  if (IsHistoryInit && HisData.size() < kMaxSlips) setState(HistoryState::Inithistory);
  else setState(HistoryState::MatchData);
}

// Returns copies, so HistoryUpdated can go on using them whatever happens to hit_history.
std::vector<fish::BetSlipList> HistoryUI::LocalSlips() const {
  if (FishManager::instance == nullptr) return {};
  return {FishManager::instance->hit_history.begin(), FishManager::instance->hit_history.end()};
}

void HistoryUI::ClearLocalSlips() {
  if (FishManager::instance != nullptr) FishManager::instance->hit_history.clear();
}

void HistoryUI::HistoryUpdated(const std::string&, const engine::Boxed&) {
  const std::vector<fish::BetSlipList> local = LocalSlips();
  // In this branch the local slips are only shown and stay in hit_history. Below it they move into
  // HisData, and hit_history is emptied so that the next event does not add them twice; their ids
  // go into HisOrderID so that the server's copies can be recognised.
  if (HisData.empty() || !Online()) {
    const int32_t pages = Pages(local.size(), _infoCountInLine);
    if (SelectPage.Get()) SelectPage->setTotalPage(pages);
    if (OrderCount.Get()) OrderCount->SetText(std::to_string(local.size()) + LangText("text_records"));
    const int32_t page = SelectPage.Get() ? std::clamp(SelectPage->CurrentPage, 0, std::max(pages - 1, 0)) : 0;
    updateInfo(page * _infoCountInLine, local);
    return;
  }
  for (const fish::BetSlipList& slip : local) {
    HisData.push_back(slip);
    HisOrderID.push_back(FirstTransactionID(slip));
    if (current_state != HistoryState::HitToData && HisData.size() > kMaxSlips) HisData.erase(HisData.begin());
  }
  ClearLocalSlips();
  // New slips join at the end of HisData and shift what each page holds. With the panel at rest, a
  // player on a later page therefore keeps the present rows here.
  if ((SelectPage.Get() && SelectPage->CurrentPage == 0) || current_state != HistoryState::HitToData) ShowHistory();
}

void HistoryUI::ShowHistory() {
  const int32_t pages = Pages(HisData.size(), _infoCountInLine);
  if (SelectPage.Get()) SelectPage->setTotalPage(pages);
  const int32_t page = SelectPage.Get() ? std::clamp(SelectPage->CurrentPage, 0, std::max(pages - 1, 0)) : 0;
  updateInfo(page * _infoCountInLine, HisData);
  if (OrderCount.Get()) OrderCount->SetText(std::to_string(HisData.size()) + LangText("text_records"));
  if (UpdateTime.Get())
    UpdateTime->SetText(
        engine::FormatDateTime(engine::DateTimeFromUnixMillis(engine::Clock().WallMillis()), "MM-dd HH:mm:ss"));
}

// Turns an offset counted from the newest slip into a range of a list sorted oldest first, and
// fills the rows from the bottom up. With 12 slips and offset 5, m is 7 and from is 2: slip 2 goes
// to row 4 and slip 6 to row 0. With offset 10, m is 2, so slips 0 and 1 go to rows 4 and 3.
void HistoryUI::updateInfo(int32_t offset, const std::vector<fish::BetSlipList>& historys) {
  const int32_t n = static_cast<int32_t>(historys.size());
  if (n == 0) {
    if (NoDataNode.Get()) NoDataNode->SetActive(true);
    return;
  }
  if (NoDataNode.Get()) NoDataNode->SetActive(false);
  const int32_t rows = static_cast<int32_t>(DetailComponentList.size());
  const int32_t m = std::max(n - std::clamp(offset, 0, n - 1), 1);
  const int32_t from = std::max(0, m - _infoCountInLine);
  const int32_t count = std::min(m, _infoCountInLine);
  // Rows that get no slip on a part-filled page have to be empty by the time initData runs,
  // because that is what makes them hide.
  for (auto& row : DetailComponentList)
    if (row.Get()) row->data.reset();
  for (int32_t k = 0; k < count; ++k) {
    const int32_t rowIndex = _infoCountInLine - 1 - k;
    if (rowIndex < 0 || rowIndex >= rows) continue;
    if (HistoryDetail* row = DetailComponentList[static_cast<std::size_t>(rowIndex)].Get())
      row->data = historys[static_cast<std::size_t>(from + k)];
  }
  for (auto& row : DetailComponentList)
    if (row.Get()) row->initData();
}

void HistoryUI::ChangePage(const std::string&, const engine::Boxed&) {
  if (HisData.empty()) HistoryUpdated("", {});
  else ShowHistory();
}

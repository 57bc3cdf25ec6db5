// The bet-slip history panel of the shipped table: offline it lists the registry's local slips
// five a page; online it pages the local fish server's slips back once, stops when the cursor
// repeats, dedupes and caps the list, merges the local slips, and skips malformed answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "fish/fishes/fish_manager.h"
#include "fish/history/history_ui.h"
#include "support/bus_recorder.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

// Sit seats the player and makes sure the slip registry is there, Local feeds it, and Open brings
// up the panel. Rows and SentCursors read back what the panel shows and what the fish server was
// asked.
class HistoryTest : public TableTest {
 protected:
  /// Sits at the table; the registry comes with the fish layer the table scene carries.
  void Sit() {
    SitAtTable(1);
    ASSERT_NE(FishManager::instance, nullptr);
  }
  // The number i decides the time, the trade id and the round id: Slip(61) has the time 00:01:01,
  // a trade id ending in 10061 and the round R61. Adding 10000 keeps the ids at 19 digits for the
  // numbers used here, so a higher i gives a higher id also when they are compared as text.
  static fish::BetSlipList Slip(int i, double bet = 1, double win = 0, const std::string& time = "") {
    fish::BetSlipList s;
    char t[32];
    std::snprintf(t, sizeof t, "2026-01-01 00:%02d:%02d", (i / 60) % 60, i % 60);
    s.BetTime = time.empty() ? std::string(t) : time;
    s.Bet = bet;
    s.Win = win;
    fish::Fishslip d;
    d.TypeID = 10001;
    d.TransactionID = "26010100000000" + std::to_string(10000 + i);
    d.RountID = "R" + std::to_string(i);
    d.Bet = bet;
    s.Detail = std::vector<fish::Nested<fish::Fishslip>>{d};
    return s;
  }
  /// The registry records a local slip, as it does for every kill of the local seat.
  static void Local(const fish::BetSlipList& s) {
    // The slip goes into the registry before the event, because the panel takes its slips from
    // there when it hears it.
    FishManager::instance->hit_history.push_back(s);
    TriggerManager::Broadcast("HistoryUpdated", TriggerType::Trigger);
  }
  HistoryUI& Open() {
    TriggerManager::Broadcast("ShowFishHistory", TriggerType::Trigger);
    RunFor(0.05);
    HistoryUI* ui = engine::FindObjectOfType<HistoryUI>();
    EXPECT_NE(ui, nullptr) << "the panel did not open";
    return *ui;
  }
  /// The round id shown by each row, "" for a hidden row.
  static std::vector<std::string> Rows(const HistoryUI& ui) {
    std::vector<std::string> out;
    for (const auto& row : ui.DetailComponentList) {
      const bool shown = row->gameObject().ActiveSelf();
      const std::string text = row->OrderId->text();
      // The order text is the round id, a line break and the trade id; the part before the break
      // is kept.
      out.push_back(shown ? text.substr(0, text.find('\n')) : "");
    }
    return out;
  }
  std::vector<std::string> SentCursors() const {
    std::vector<std::string> out;
    for (const auto& r : fish_->Received())
      if (r.command == "8SlipList") out.push_back(r.record.value("page", ""));
    return out;
  }
};

TEST_F(HistoryTest, OfflineTheLocalSlipsArePagedFiveARowsNewestFirst) {
  Sit();
  for (int i = 0; i < 12; ++i) Local(Slip(i));
  HistoryUI& ui = Open();
  ASSERT_EQ(ui.DetailComponentList.size(), 5u);
  // Twelve slips at five rows a page make two full pages and one with two slips.
  EXPECT_EQ(ui.SelectPage->TotalPages, 3);
  EXPECT_EQ(ui.OrderCount->text().substr(0, 2), "12");
  // page -> round ids of rows 0..4
  const std::vector<std::pair<int, std::vector<std::string>>> pages = {
      {0, {"R11", "R10", "R9", "R8", "R7"}},
      {1, {"R6", "R5", "R4", "R3", "R2"}},
      {2, {"", "", "", "R1", "R0"}},
  };
  // The pages are in rising order because the inner loop can only step forward. The last page
  // fills its rows from the bottom, so R1 and R0 stand in rows 3 and 4.
  for (const auto& [page, rows] : pages) {
    while (ui.SelectPage->CurrentPage < page) ui.SelectPage->ToNextPage();
    EXPECT_EQ(Rows(ui), rows) << "page " << page + 1;
  }
  EXPECT_EQ(ui.SelectPage->NextPage->gameObject().ActiveSelf(), false);
  ui.SelectPage->ToFirstPage();
  EXPECT_EQ(ui.SelectPage->PageText->text(), "1");
  EXPECT_FALSE(ui.SelectPage->PrePage->gameObject().ActiveSelf());
  EXPECT_EQ(FishManager::instance->hit_history.size(), 12u) << "offline the local slips stay";
  // The panel stands on page index 2 when the list shrinks to three slips, which fit on one page.
  ui.SelectPage->ToEndPage();
  FishManager::instance->hit_history.clear();
  for (int i = 20; i < 23; ++i) Local(Slip(i));
  EXPECT_EQ(ui.SelectPage->CurrentPage, 0) << "a shorter list keeps the page inside it";
  EXPECT_EQ(Rows(ui), (std::vector<std::string>{"", "", "R22", "R21", "R20"}));
}

TEST_F(HistoryTest, ARowShowsItsTimeIdsBetAndProfit) {
  Sit();
  Local(Slip(1, 12.5, 12.5, "2024-05-06 23:59:59.123"));
  Local(Slip(2, 3, 7.25));
  HistoryUI& ui = Open();
  // Two slips fill the two bottom rows with the newest above, so row 4 holds the older one.
  const HistoryDetail& older = *ui.DetailComponentList[4];
  const HistoryDetail& newer = *ui.DetailComponentList[3];
  EXPECT_EQ(older.DateTimeText->text(), "2024/05/06  23:59:59");
  EXPECT_EQ(older.OrderId->text(), "R1\n2601010000000010001");
  EXPECT_EQ(older.Bet->text(), "12.5");
  EXPECT_EQ(older.Profit->text(), "0");
  EXPECT_EQ(older.Profit->color, older.grayColor) << "a profit of 0 is not gold";
  EXPECT_EQ(newer.Bet->text(), "3");
  // The profit is the win less the bet: 7.25 - 3 = 4.25, and 12.5 - 12.5 = 0 for the older slip.
  EXPECT_EQ(newer.Profit->text(), "4.25");
  EXPECT_EQ(newer.Profit->color, newer.goldColor);
  EXPECT_EQ(newer.Sprite_name, "Fish_10001");
}

TEST(HistoryCursor, ADayIsItsTwoDigitYearMonthAndDayWithThirteenZeros) {
  // One millisecond before midnight still belongs to 6 May, which gives 240506 and the zeros.
  EXPECT_EQ(HistoryUI::TimeToTradeID(1715040000000 /* 2024-05-07T00:00:00Z */ - 1), "2405060000000000000");
  EXPECT_EQ(HistoryUI::ParseBetTime("2024-05-06 23:59:59.123"), 1715039999000);
  for (const char* bad : {"", "2024-05-06", "2024/05/06 23:59:59", "2024-13-06 10:00:00", "2024-05-06 23:59:59x"})
    EXPECT_FALSE(HistoryUI::ParseBetTime(bad)) << bad;
}

TEST_F(HistoryTest, OnlineThePanelPagesBackOnceStopsOnTheRepeatedCursorAndMergesLocalSlips) {
  GoOnlineWithFish();
  fish_->slips = 12;
  Sit();
  HistoryUI& ui = Open();
  ASSERT_TRUE(RunUntil([&] { return ui.current_state == HistoryState::HitToData; }, 3));
  const std::string today = HistoryUI::TimeToTradeID(clock.WallMillis());
  const std::string day = today.substr(0, 6);
  // The first request starts from today's id and the second from slip 3. No third follows until
  // the poll, so the first load takes two requests.
  EXPECT_EQ(SentCursors(), (std::vector<std::string>{today, day + "0000000000003"}));
  EXPECT_FALSE(ui.IsHistoryInit);
  ASSERT_EQ(ui.HisData.size(), 12u) << "the second page repeats slip 3 once";
  EXPECT_EQ(HistoryUI::FirstTransactionID(ui.HisData.front()), day + "0000000000001") << "oldest first after sorting";
  EXPECT_EQ(Rows(ui)[0], "R12");
  // Long enough for one poll and too short for a second.
  RunFor(8.2);
  EXPECT_EQ(SentCursors().size(), 3u) << "the 8-second poll";
  EXPECT_EQ(SentCursors().back(), day + "0000000000003");
  RunFor(0.2);
  EXPECT_EQ(ui.HisData.size(), 12u) << "a repeated slip is not listed twice";
  Local(Slip(40));
  Local(Slip(41));
  EXPECT_EQ(ui.HisData.size(), 14u);
  EXPECT_TRUE(FishManager::instance->hit_history.empty()) << "merged local slips leave the registry";
  EXPECT_EQ(Rows(ui)[0], "R41");
}

TEST_F(HistoryTest, OnlineTheFirstAnswerIsTakenWholeAndLaterOnesAreCappedAtFiveHundred) {
  GoOnlineWithFish();
  fish_->slips = 900;
  fish_->slipPage = 300;
  Sit();
  HistoryUI& ui = Open();
  ASSERT_TRUE(RunUntil([&] { return ui.current_state == HistoryState::HitToData; }, 5));
  // The first page brings slips 601 to 900 and the second 302 to 601, which makes 599 different
  // ids. The cap drops 99 of them, leaving 302 to 600 and 700 to 900.
  EXPECT_EQ(ui.HisData.size(), 500u);
  EXPECT_EQ(ui.SelectPage->TotalPages, 100);
  EXPECT_EQ(ui.HisOrderID.size(), 599u) << "every id ever added is remembered";
  // The cap drops the list's first slips as they stood: the first page's oldest (601 to 699).
  EXPECT_EQ(HistoryUI::FirstTransactionID(ui.HisData.front()).substr(6), "0000000000302");
  for (const auto& s : ui.HisData) EXPECT_FALSE(HistoryUI::FirstTransactionID(s).substr(6) == "0000000000650");
}

TEST_F(HistoryTest, MalformedAnswersAndSlipsAreSkippedWithALine) {
  GoOnlineWithFish();
  // The server is kept silent on this command, so the answers the panel gets are those the test
  // broadcasts.
  fish_->silentCommands = {"8SlipList"};
  Sit();
  HistoryUI& ui = Open();
  const auto answer = [](const std::string& text) {
    TriggerManager::Broadcast("8SlipList", TriggerType::Trigger, text);
  };
  answer("not json");
  answer(R"({"CMDType":"8SlipList"})");
  answer(R"({"BetSlipList":null})");
  EXPECT_TRUE(ui.HisData.empty());
  // An answer that cannot be read also leaves nodata unset.
  EXPECT_FALSE(ui.nodata);
  EXPECT_TRUE(log.Contains("answer without its slip list"));
  fish::SlipListResult r;
  fish::BetSlipList noDetail = Slip(1);
  noDetail.Detail = std::vector<fish::Nested<fish::Fishslip>>{};
  fish::BetSlipList badTime = Slip(2, 1, 0, "yesterday");
  // One good slip among three bad entries, the last of them null: the bad ones are skipped one by
  // one and slip 3 is still taken.
  r.BetSlipList = std::vector<fish::Nested<fish::BetSlipList>>{noDetail, badTime, Slip(3), std::nullopt};
  answer(fish::ToJson(r));
  ASSERT_EQ(ui.HisData.size(), 1u);
  EXPECT_EQ(ui.HisData[0].Detail->front()->RountID, "R3");
  EXPECT_TRUE(log.Contains("has no detail with a trade id"));
  EXPECT_TRUE(log.Contains("no readable BetTime \"yesterday\""));
}

}  // namespace
}  // namespace fishtest

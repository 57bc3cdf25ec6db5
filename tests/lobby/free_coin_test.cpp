// The free-coin corner in the shipped lobby against the local server: five claims in a day with
// their flights, markers and waits, the countdown to the daily reset in a UTC+8 zone and the new
// day's state after it, a claim the server does not grant; and the reset time in any zone.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <string>

#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "framework/account/player_account_data.h"
#include "lobby/rewards/countdown_text.h"
#include "lobby/rewards/floating_coin.h"
#include "lobby/rewards/free_coin_ui.h"

namespace {

using varemo::testserver::Endpoint;
using varemo::testserver::RewardReply;

// Checks the daily reset as plain arithmetic, then plays the free-coin corner of a booted lobby
// against a scripted server. A test prepares its script, and its clock if the time matters, before
// Boot, which goes online, enters the lobby and waits until the corner has its data. From there
// presses go in through the pointer or OnClick, and results are read both from the corner's
// objects and from the messages the server received. All times are in milliseconds.
constexpr int64_t kJan1 = 1767225600000;  // 2026-01-01T00:00:00Z
constexpr int64_t kHour = 3600000;

TEST(FreeCoinResetTest, TheDailyResetIsTheNextUtcMidnightInEveryZone) {
  struct Case {
    int64_t utc;
    int offsetMinutes;
    const char* countdown;
  };
  // In the last row 00:10 UTC is 14:40 on the day before at UTC-9:30. The reset falls at 14:30
  // local on the next day, which leaves 23:50:00.
  const Case cases[] = {
      {kJan1 + 23 * kHour + 30 * 60000, 480, "00:30:00"},   // UTC+8: the reset is 08:00 local
      {kJan1 + 23 * kHour + 30 * 60000, -300, "00:30:00"},  // UTC-5: 19:00 local
      {kJan1 + 23 * kHour + 30 * 60000, 0, "00:30:00"},
      {kJan1 + 23 * kHour + 30 * 60000, 840, "00:30:00"},  // UTC+14: the local date is already the next one
      {kJan1 + 10 * 60000, 480, "23:50:00"},
      {kJan1 + 10 * 60000, -570, "23:50:00"},  // a zone of half hours
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offsetMinutes));
    // The reset comes back as local wall time, so the current time must be shifted by the same
    // offset before subtracting. Left in UTC at +480 minutes, the difference would be eight hours
    // too long.
    const int64_t reset = FreeCoinUI::DailyResetLocalMillis(c.utc, c.offsetMinutes);
    const int64_t localNow = c.utc + static_cast<int64_t>(c.offsetMinutes) * 60000;
    EXPECT_EQ(CountdownText(reset - localNow), c.countdown);
  }
}

class ShippedFreeCoinTest : public clienttest::InProcessClient {
 protected:
  // The script is handed over before the lobby boots, so the corner's first state already follows
  // it. The last wait also fills corner, which the helpers below use without a null check.
  void Boot(varemo::testserver::Script script) {
    GoOnline(std::move(script));
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
    ASSERT_TRUE(RunUntil([this] { return (corner = Corner()) != nullptr && corner->HasData(); }, 5));
  }
  static FreeCoinUI* Corner() {
    engine::GameObject* o = engine::Find("FreeCoinCorner");
    return o ? o->GetComponent<FreeCoinUI>() : nullptr;
  }
  // A missing object counts as not shown, and so does one whose parent is inactive.
  static bool Shown(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    return o != nullptr && o->ActiveInHierarchy();
  }
  int Markers() const {
    int shown = 0;
    // The conditional covers the whole && expression, so an empty handle or a hidden marker adds
    // 0.
    for (const auto& m : corner->_receivedCountObjs) shown += m.Get() && m.Get()->ActiveSelf() ? 1 : 0;
    return shown;
  }
  std::string CountdownShown() const { return corner->_textCountDown.Get()->text(); }
  // Counts claim messages that reached the server since it started, so a press that sent nothing
  // leaves the number unchanged. The same first code with 0 is counted below as the state request.
  size_t Claims() const { return server->ReceivedWith(Endpoint::Lobby, 10, 1).size(); }
  FreeCoinUI* corner = nullptr;
};

TEST_F(ShippedFreeCoinTest, FiveClaimsADayThenTheResetCountdownAndTheNewDay) {
  // Starts one hour before the UTC midnight reset, which is 07:00 local at UTC+8.
  clock.SetWallMillis(kJan1 + 23 * kHour);
  clock.SetLocalOffsetMinutes(480);
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  // A wait of two seconds lets all five claims finish within the first minute, which the 00:59
  // check further down relies on.
  script.rewards.freeCoinWaitSeconds = 2;
  Boot(std::move(script));
  const std::string coin = "FreeCoinCorner/Corner/Coin";
  for (int claim = 1; claim <= 5; ++claim) {
    SCOPED_TRACE(claim);
    ASSERT_TRUE(RunUntil([&] { return Shown(coin); }, 4)) << "the coin face shows once the wait is over";
    EXPECT_FALSE(Shown("FreeCoinCorner/Corner/CountDown"));
    EXPECT_EQ(Markers(), claim - 1);
    engine::ui::PointerInput::ClickOn(coin);
    // One frame lets the click be handled, so the direct OnClick below is really the second press.
    RunFor(clienttest::kFrame);
    corner->OnClick();  // a second press while the claim is pending
    ASSERT_TRUE(RunUntil([&] { return corner->CoinFlying(); }, 2)) << "the claim flies its coins";
    EXPECT_EQ(Claims(), static_cast<size_t>(claim)) << "a press while pending sends nothing";
    EXPECT_TRUE(Shown(coin)) << "the coin face stays during the flight";
    ASSERT_TRUE(RunUntil([&] { return !corner->CoinFlying(); }, 4));
    ASSERT_TRUE(RunUntil([&] { return Markers() == claim; }, 2));
    // The fresh player record brings the server's balance.
    ASSERT_TRUE(
        RunUntil([&] { return server->ReceivedWith(Endpoint::Lobby, 6, 0).size() >= static_cast<size_t>(claim); }, 2));
    // The fifth claim is left out because it leads to the long countdown to the reset, checked
    // after the loop.
    if (claim < 5) {
      ASSERT_TRUE(RunUntil([&] { return Shown("FreeCoinCorner/Corner/CountDown"); }, 1)) << "the wait's countdown";
      EXPECT_FALSE(Shown(coin));
      // rfind with position 0 tests for a prefix. The last digit is left open, so 00:00:02 and
      // 00:00:01 both pass.
      EXPECT_EQ(CountdownShown().rfind("00:00:0", 0), 0u) << CountdownShown();
    }
  }
  // The day's claims are used: the countdown runs to the reset at the next UTC midnight, 08:00 local.
  ASSERT_TRUE(RunUntil([&] { return corner->IsReceived(); }, 2));
  EXPECT_FALSE(Shown(coin));
  EXPECT_TRUE(Shown("FreeCoinCorner/Corner/CountDown"));
  EXPECT_EQ(CountdownShown().rfind("00:59:", 0), 0u) << CountdownShown();
  // Local time again: 24 hours to the UTC midnight plus 8 hours of offset, so 32 hours after
  // kJan1.
  EXPECT_EQ(corner->NextAvailableTime(), kJan1 + 24 * kHour + 480 * 60000LL);

  // Past the reset the new day's state comes and the coin face is back.
  const size_t states = server->ReceivedWith(Endpoint::Lobby, 10, 0).size();
  clock.SetWallMillis(kJan1 + 24 * kHour + 500);
  ASSERT_TRUE(RunUntil([&] { return server->ReceivedWith(Endpoint::Lobby, 10, 0).size() == states + 1; }, 2));
  ASSERT_TRUE(RunUntil([&] { return Shown(coin); }, 2));
  EXPECT_EQ(Markers(), 0);
  EXPECT_FALSE(corner->IsReceived());
}

TEST_F(ShippedFreeCoinTest, AClaimNotGrantedFliesNothingAndAFiftiethLevelShowsTheWheel) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  script.rewards.freeCoinClaim = RewardReply::Refuse;
  Boot(std::move(script));
  ASSERT_TRUE(RunUntil([&] { return Shown("FreeCoinCorner/Corner/Coin"); }, 2));
  engine::ui::PointerInput::ClickOn("FreeCoinCorner/Corner/Coin");
  ASSERT_TRUE(RunUntil([&] { return Claims() == 1 && !corner->ClaimPending(); }, 2));
  // Leaves time for a late flight to start. MadeCount of 0 then shows that no flight object was
  // made at all, not just that none is flying now.
  RunFor(0.5);
  EXPECT_FALSE(corner->CoinFlying());
  EXPECT_EQ(FloatingCoinSystem::Instance()->MadeCount(), 0) << "no coins fly";
  EXPECT_EQ(Markers(), 0);

  // Gold VIP 49 shows the coin, 50 the wheel.
  for (const char* level : {"VIP49", "VIP50"}) {
    // Works on a copy of the current record, so just the level differs, and hands it in as if it
    // had come from the server.
    auto record =
        std::make_shared<lbyproto::PlayerMeRes>(*Zolv::Varemo::DataStructure::PlayerAccountData::PlayerInfo());
    record->set_viplvl(level);
    Zolv::Varemo::DataStructure::PlayerAccountData::OnGetAccountDataFromGameServer(record);
    RunFor(clienttest::kFrame * 2);
    const bool wheel = std::string(level) == "VIP50";
    EXPECT_EQ(Shown("FreeCoinCorner/Corner/Wheel"), wheel) << level;
    EXPECT_EQ(Shown("FreeCoinCorner/Corner/Coin"), !wheel) << level;
  }
  // Relies on the loop ending with VIP50, which leaves the wheel showing.
  engine::ui::PointerInput::ClickOn("FreeCoinCorner/Corner/Wheel");
  ASSERT_TRUE(RunUntil([] { return engine::Find("FreeCoinCorner/WheelPanel") != nullptr; }, 1)) << "the wheel panel";
}

TEST_F(ShippedFreeCoinTest, AClaimWhoseReplyIsLostFreesTheCornerForASecondClaim) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  script.rewards.freeCoinClaim = RewardReply::Silent;
  Boot(std::move(script));
  const std::string coin = "FreeCoinCorner/Corner/Coin";
  ASSERT_TRUE(RunUntil([&] { return Shown(coin); }, 2));
  engine::ui::PointerInput::ClickOn(coin);
  ASSERT_TRUE(RunUntil([&] { return Claims() == 1; }, 2));
  engine::ui::PointerInput::ClickOn(coin);
  // Stops about a second short of the stale limit, where the claim must still block. The 1.5
  // seconds that follow pass the limit by about half a second.
  RunFor(FreeCoinUI::kClaimStaleSeconds - 1);
  EXPECT_EQ(Claims(), 1u) << "a press while the claim waits sends nothing";
  EXPECT_TRUE(corner->ClaimPending());
  RunFor(1.5);
  EXPECT_FALSE(corner->ClaimPending()) << "the lost reply no longer holds the corner";
  EXPECT_TRUE(Shown(coin)) << "the coin face is still there to press";
  // The total reaches 2 with this press, the third click, because the one made while the claim was
  // pending was dropped and not queued.
  engine::ui::PointerInput::ClickOn(coin);
  EXPECT_TRUE(RunUntil([&] { return Claims() == 2; }, 2)) << "the second press sends a second claim";
}

}  // namespace

// The lobby's marquee bar in the shipped client: lines pushed by the local server scroll across
// the bar on screen, one pass at a time, a repeating line comes back a period after its pass.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <string>
#include <vector>

#include "engine/scene_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "lobby/news/ui_scroll_msg.h"
#include "push.pb.h"

namespace {

using varemo::testserver::Endpoint;

class MarqueeTest : public clienttest::InProcessClient {
 protected:
  void SetUp() override {
    UIScrollMsg::ClearMarqueeList();
    GoOnline(varemo::testserver::Script::Default());
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr && UIScrollMsg::IsInit(); }, 5));
    engine::GameObject* text = engine::Find("LobbyCanvas/Marquee/MarqueeText");
    ASSERT_NE(text, nullptr);
    label = text->GetComponent<engine::ui::Text>();
    ASSERT_NE(label, nullptr);
  }
  void TearDown() override { UIScrollMsg::ClearMarqueeList(); }

  void Push(const std::vector<std::pair<std::string, int>>& lines) {
    lbyproto::MarqueeMsgList list;
    for (const auto& [text, rate] : lines) {
      lbyproto::MarqueeMsg* m = list.add_marquees();
      m->set_msg(text);
      m->set_rate(rate);
    }
    server->Push(Endpoint::Lobby, 11, 1, &list);
  }
  float TextX() const { return label->gameObject().transform().Rect().anchoredPosition.x; }
  static bool BackgroundShown() {
    engine::GameObject* bg = engine::Find("LobbyCanvas/Marquee/MarqueeBackground");
    return bg != nullptr && bg->ActiveInHierarchy();
  }
  // Frames until the label shows `text` and a pass is running.
  bool WaitForPass(const std::string& text, double seconds) {
    return RunUntil([&] { return UIScrollMsg::IsScrolling() && label->text() == text; }, seconds);
  }

  engine::ui::Text* label = nullptr;
};

TEST_F(MarqueeTest, APushedLineScrollsAcrossTheBarFrameByFrameAndTheNextWaitsForThePass) {
  EXPECT_FALSE(BackgroundShown()) << "an idle bar with no line is closed";
  Push({{"Welcome to the lobby!", 0}, {"Second line", 0}});
  ASSERT_TRUE(WaitForPass("Welcome to the lobby!", 2));
  RunFor(0.1);
  EXPECT_TRUE(BackgroundShown()) << "the bar opened for the pass";

  // The label travels from the right end to past the left end, a little each frame, and is
  // drawn inside the bar's rectangle on the screen while it crosses.
  const float width = label->preferredWidth();
  ASSERT_GT(width, 0);
  float last = TextX();
  int moves = 0;
  bool seenInside = false;
  engine::GameObject* bar = engine::Find("LobbyCanvas/Marquee");
  const engine::ui::Rect barRect = engine::ui::RectTransformUtility::GetRect(bar->transform());
  for (int frame = 0; frame < 300; ++frame) {
    RunFor(clienttest::kFrame);
    const float x = TextX();
    if (x < last) ++moves;
    EXPECT_LE(x, last) << "the label never moves back during a pass";
    last = x;
    if (x > barRect.x && x < barRect.x + barRect.width) seenInside = true;
    EXPECT_EQ(label->text(), "Welcome to the lobby!") << "the second line waits for the first pass";
  }
  EXPECT_GT(moves, 250) << "the label moved on nearly every frame";
  EXPECT_TRUE(seenInside);

  // The pass takes the bar's duration and ends with the far edge past the end point.
  ASSERT_TRUE(WaitForPass("Second line", 10)) << "the second line followed the first";
  engine::GameObject* end = engine::Find("LobbyCanvas/Marquee/MarqueeEnd");
  RunFor(0.05);
  EXPECT_NEAR(TextX(), engine::Find("LobbyCanvas/Marquee/MarqueeStart")->transform().Rect().anchoredPosition.x, 30);
  ASSERT_TRUE(RunUntil([] { return !UIScrollMsg::IsScrolling(); }, 11));
  EXPECT_NEAR(TextX(), end->transform().Rect().anchoredPosition.x - label->preferredWidth(), 1);
  RunFor(0.2);
  EXPECT_FALSE(BackgroundShown()) << "the bar closed after the last pass";
  RunFor(3);
  EXPECT_FALSE(UIScrollMsg::IsScrolling()) << "one-time lines are not shown again";
}

TEST_F(MarqueeTest, ARepeatingLineComesBackAPeriodAfterEachPass) {
  Push({{"Jackpot every 30 seconds", 30}});
  RunFor(29);
  EXPECT_FALSE(UIScrollMsg::IsScrolling()) << "a repeating line is first due one period after it arrived";
  ASSERT_TRUE(WaitForPass("Jackpot every 30 seconds", 2));
  ASSERT_TRUE(RunUntil([] { return !UIScrollMsg::IsScrolling(); }, 11));
  RunFor(29);
  EXPECT_FALSE(UIScrollMsg::IsScrolling()) << "the period counts from the end of the pass";
  EXPECT_TRUE(WaitForPass("Jackpot every 30 seconds", 2)) << "the line came back";
}

TEST_F(MarqueeTest, ALobbyLeftDuringAPassScrollsAgainInTheNextLobby) {
  Push({{"Cut short", 0}});
  ASSERT_TRUE(WaitForPass("Cut short", 2));
  RunFor(1);
  // The lobby scene goes and comes back while the pass runs.
  ASSERT_NE(engine::SceneData::LoadScene("Lobby"), nullptr);
  ASSERT_TRUE(RunUntil([] { return UIScrollMsg::IsInit(); }, 2));
  EXPECT_FALSE(UIScrollMsg::IsScrolling()) << "the cut pass does not hold the new bar";
  label = engine::Find("LobbyCanvas/Marquee/MarqueeText")->GetComponent<engine::ui::Text>();
  Push({{"After the return", 0}});
  EXPECT_TRUE(WaitForPass("After the return", 2)) << "the new bar scrolls the next line";
}

}  // namespace

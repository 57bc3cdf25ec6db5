// A minute in the lobby online against the local server writes each log line when its event
// happens: no line comes back once a frame.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <map>
#include <string>

namespace {

class LobbyLogTest : public clienttest::InProcessClient {};

TEST_F(LobbyLogTest, AMinuteOnlineWritesNoLineMoreThanOnceASecond) {
  GoOnline(varemo::testserver::Script::Default());
  BootToLobby();
  ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
  log.Clear();
  constexpr double kSeconds = 60;
  RunFor(kSeconds);
  std::map<std::string, int> counts;
  size_t total = 0;
  for (const auto& line : log.Lines()) {
    ++counts[line.text];
    ++total;
  }
  EXPECT_GT(total, 0u) << "the minute wrote something (heartbeats, the lobby's requests)";
  for (const auto& [text, count] : counts) EXPECT_LE(count, kSeconds) << "\"" << text << "\" " << count << " times";
}

}  // namespace

// The whole client in this process against the local test server, taken round the restart path
// a thousand times: the lobby is lost, the player answers the disconnect pop-up, the flow goes
// back to the logo and logs in again. What the client keeps must not grow with the number of
// rounds: neither the flow states' log text, nor the longest log line, nor the process's memory.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/composition.h"
#include "app/registration.h"
#include "engine/animator.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/net_io.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/ui/event_system.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_states.h"
#include "framework/flow/game_flow.h"
#include "framework/native/desktop_sdk.h"
#include "framework/ui/dialogs.h"
#include "lobby/service_links.h"
#include "support/in_process_client.h"
#include "tools/lobby_server/test_server.h"

#if defined(__SANITIZE_ADDRESS__)
#define VAREMO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VAREMO_UNDER_ASAN 1
#endif
#endif

namespace {

using varemo::testserver::Endpoint;
namespace flow = Zolv::Varemo::GameFlow;

// The process's resident memory in bytes.
long ResidentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Online from the start; a thousand rounds want no wait for the loopback between frames.
class LossCyclesTest : public clienttest::InProcessClient {
 protected:
  LossCyclesTest() {
    GoOnline({}, "7a6b5c4d3e2f1a0b9c8d7e6f5a4b3c2d", "cycler");
    waitForNetwork = false;
  }

  // One round: the lobby deadline passes, the pop-up opens, its button is pressed, and the
  // client is back in the lobby.
  bool LoseAndLogInAgain() {
    const int before = lobbies;
    clock.SetWallMillis(clock.WallMillis() + 40'000);  // no ping reply for 40 s
    auto popUpShown = [] {
      PopUpPanel* popUp = PopUpPanel::Instance();
      return popUp != nullptr && popUp->_panel && popUp->_panel->ActiveSelf();
    };
    if (!RunUntil(popUpShown, 2)) return false;
    // The button takes clicks once the lobby's loading mask is gone.
    auto pressed = [popUpShown] {
      if (!popUpShown()) return true;
      engine::ui::PointerInput::ClickOn("DialogCanvas/PopUpPanel/Panel/Button");
      return false;
    };
    if (!RunUntil(pressed, 5)) return false;
    if (!RunUntil([this, before] { return lobbies == before + 1; }, 10)) return false;
    server->ClearReceived();  // the server's own record of the traffic is not the client's memory
    return true;
  }

  // The log text every flow state keeps.
  static size_t KeptStateLogBytes() {
    engine::Animator* animator = flow::GameFlow::Controller();
    if (animator == nullptr) return 0;
    size_t bytes = 0;
    for (flow::GameStateBase* state : animator->GetBehaviours<flow::GameStateBase>()) bytes += state->LogText().size();
    return bytes;
  }

  // The longest line captured since the last call; forgets the lines.
  size_t TakeLongestLine() {
    size_t longest = 0;
    for (const engine::log::Line& line : log.Lines()) longest = std::max(longest, line.text.size());
    log.Clear();
    return longest;
  }
};

}  // namespace

TEST_F(LossCyclesTest, AThousandLossesKeepMemoryAndLogLinesFlat) {
  ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
  ASSERT_TRUE(RunUntil([this] { return lobbies == 1; }, 30)) << "the lobby did not open";

  constexpr int kWarmUp = 50;
  constexpr int kRounds = 1000;
  size_t longest = 0;
  for (int i = 0; i < kWarmUp; ++i) {
    ASSERT_TRUE(LoseAndLogInAgain()) << "warm-up round " << i;
    longest = std::max(longest, TakeLongestLine());
  }
  const size_t keptAfterWarmUp = KeptStateLogBytes();
  const long residentAfterWarmUp = ResidentBytes();
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_TRUE(LoseAndLogInAgain()) << "round " << i;
    longest = std::max(longest, TakeLongestLine());
  }
  EXPECT_EQ(lobbies, 1 + kWarmUp + kRounds);
  EXPECT_LE(KeptStateLogBytes(), keptAfterWarmUp) << "the states' log text grows with the rounds";
  EXPECT_LT(KeptStateLogBytes(), 4096u);
  EXPECT_LT(longest, 1024u) << "a log line grows with the rounds";
#ifndef VAREMO_UNDER_ASAN
  // (Under AddressSanitizer freed memory is held back on purpose, so resident memory says nothing.)
  const long growth = ResidentBytes() - residentAfterWarmUp;
  EXPECT_LT(growth, 100 * 1024) << "resident memory grew by " << growth << " bytes over " << kRounds << " rounds";
#else
  (void)residentAfterWarmUp;
#endif
}

// Scoped connections: a binding owned by its connection ends on scope exit, reset, move and
// reassignment, once; tagged list entries; frame-phase hooks owned by connections, removed while
// their phase runs, and worlds destroyed before their connections.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/connection.h"
#include "engine/delegate.h"
#include "engine/world.h"

using namespace engine;

namespace {

// A stand-in bus: counts unbinds, and its life can end before the connections it handed out.
struct CountingBus {
  std::shared_ptr<const char> life = std::make_shared<const char>('\0');
  int unbinds = 0;
  ScopedConnection Connect() {
    return ScopedConnection(life, [this] { ++unbinds; });
  }
};

}  // namespace

TEST(ScopedConnectionTest, UnbindsOnceOnScopeExitResetMoveAndReassignment) {
  CountingBus bus;
  {
    ScopedConnection c = bus.Connect();
    EXPECT_TRUE(c.Connected());
  }
  EXPECT_EQ(bus.unbinds, 1);  // scope exit

  ScopedConnection c = bus.Connect();
  c.Reset();
  EXPECT_EQ(bus.unbinds, 2);
  EXPECT_FALSE(c.Connected());
  c.Reset();  // a second reset does nothing
  EXPECT_EQ(bus.unbinds, 2);

  ScopedConnection a = bus.Connect();
  ScopedConnection b = std::move(a);  // moving hands the binding over, nothing unbinds
  EXPECT_EQ(bus.unbinds, 2);
  EXPECT_FALSE(a.Connected());  // NOLINT(bugprone-use-after-move): a moved-from connection is empty
  EXPECT_TRUE(b.Connected());
  b = bus.Connect();  // reassignment unbinds what b held
  EXPECT_EQ(bus.unbinds, 3);
  b = ScopedConnection{};
  EXPECT_EQ(bus.unbinds, 4);

  ScopedConnection empty;
  EXPECT_FALSE(empty);
  empty.Reset();
}

TEST(ScopedConnectionTest, BusGoneFirstMakesResetAndDestructionDoNothing) {
  std::optional<CountingBus> bus(std::in_place);
  int* unbinds = &bus->unbinds;
  ScopedConnection c = bus->Connect();
  int seen = 0;
  // Point the action at a counter that outlives the bus, so a wrong call would show.
  c = ScopedConnection(bus->life, [&seen] { ++seen; });
  EXPECT_EQ(*unbinds, 1);
  bus.reset();
  EXPECT_FALSE(c.Connected());
  c.Reset();
  EXPECT_EQ(seen, 0);
}

TEST(MulticastTagTest, RemoveTaggedTakesExactlyItsOwnEntry) {
  std::vector<int> calls;
  Multicast<int> list;
  auto a = Callback<int>::From([&calls](int) { calls.push_back(1); });
  auto b = Callback<int>::From([&calls](int) { calls.push_back(2); });
  const auto first = list.AddTagged(a);
  list.Add(b);
  const auto second = list.AddTagged(a);
  EXPECT_NE(first, second);
  EXPECT_EQ(list.AddTagged(Callback<int>{}), 0u);  // nothing added for an empty callback

  EXPECT_TRUE(list.RemoveTagged(first));  // the first entry, where Remove(a) takes the last
  EXPECT_FALSE(list.RemoveTagged(first));
  list.Invoke(0);
  EXPECT_EQ(calls, (std::vector<int>{2, 1}));

  list.Remove(a);  // identity removal still sees tagged entries
  EXPECT_FALSE(list.RemoveTagged(second));
  EXPECT_EQ(list.Count(), 1u);
}

namespace {

class HookConnectionTest : public ::testing::Test {
 protected:
  ManualClock clock;
  Application app{&clock};
  World& world = app.world();
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(HookConnectionTest, HookRunsUntilItsConnectionGoes) {
  std::optional<ScopedConnection> hook = world.ConnectHook(Phase::Input, [this] { calls.push_back("input"); });
  app.RunFrames(2);
  EXPECT_EQ(calls.size(), 2u);
  ScopedConnection moved = std::move(*hook);
  hook.reset();  // the moved-from connection owns nothing
  app.RunFrames(1);
  EXPECT_EQ(calls.size(), 3u);
  moved.Reset();
  app.RunFrames(1);
  EXPECT_EQ(calls.size(), 3u);
}

TEST_F(HookConnectionTest, RemovalWhileThePhaseRunsIsSafe) {
  ScopedConnection self, later;
  // The first hook removes itself and the one after it in the same phase: it finishes its own
  // call safely, and the second is not called, neither in this frame nor later.
  self = world.ConnectHook(Phase::Update, [this, &self, &later] {
    calls.push_back("self");
    self.Reset();
    later.Reset();
    calls.push_back("self after reset");
  });
  later = world.ConnectHook(Phase::Update, [this] { calls.push_back("later"); });
  app.RunFrames(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"self", "self after reset"}));
}

TEST_F(HookConnectionTest, WorldDestroyedFirstLeavesTheNextWorldsHooksAlone) {
  std::optional<Application> first(std::in_place, &clock);
  ScopedConnection stale = first->world().ConnectHook(Phase::Input, [this] { calls.push_back("old"); });
  first.reset();  // the world goes before its connection
  EXPECT_FALSE(stale.Connected());

  // A new world hands out hook ids from the start again: the stale connection must not remove
  // the new world's hook that happens to reuse its id.
  Application second(&clock);
  ScopedConnection fresh = second.world().ConnectHook(Phase::Input, [this] { calls.push_back("new"); });
  stale.Reset();
  second.RunFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
}

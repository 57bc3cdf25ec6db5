// The typed message bus: one signature per key, misuse raises, removal and clean-up.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/events/message_manager.h"

using KvetCore::MessageManager;

namespace {

// Checks the MessageManager bus, where the listeners on a key fix its signature and later
// additions, removals and broadcasts have to match it. Panel is the receiver: its handlers append
// a line to calls, so one vector shows who was called, in which order and with which arguments.
// The listener table is static and shared between tests, so the fixture cleans it before and after
// each one. A test adds handlers, broadcasts or misuses the key, then compares calls or the
// exception text.
struct Panel {
  std::vector<std::string> calls;
  void Redraw() { calls.push_back("redraw"); }
  void Other() { calls.push_back("other"); }
  // The cast truncates, but 0.9f * 100 already rounds to 90 in float arithmetic, so the text
  // starts with 90 and not 89.
  void Percent(float p, std::string text) { calls.push_back(std::to_string(static_cast<int>(p * 100)) + " " + text); }
  void Level(int level) { calls.push_back("level " + std::to_string(level)); }
};

class MessageManagerTest : public ::testing::Test {
 protected:
  // Keys left by an earlier test would bring their signatures and listeners along. The second
  // clean-up is needed because the callbacks point at panel, which dies with the fixture.
  MessageManagerTest() { MessageManager::Cleanup(); }
  ~MessageManagerTest() override { MessageManager::Cleanup(); }
  Panel panel;
  // Held as members because a removal has to name the same handler that was added.
  engine::Callback<> redraw = engine::Callback<>::Bind(&panel, &Panel::Redraw);
  engine::Callback<float, std::string> percent = engine::Callback<float, std::string>::Bind(&panel, &Panel::Percent);
  engine::Callback<int> level = engine::Callback<int>::Bind(&panel, &Panel::Level);
};

}  // namespace

TEST_F(MessageManagerTest, BroadcastCallsListenersInOrderWithTheArguments) {
  MessageManager::AddListener("UILM_UpdateUI", redraw);
  MessageManager::AddListener("UILM_UpdateUI", engine::Callback<>::Bind(&panel, &Panel::Other));
  MessageManager::AddListener("PercentageUpd", percent);
  MessageManager::Broadcast("UILM_UpdateUI");
  // The template arguments are written out because the literal alone would not be deduced as
  // std::string, and the signature has to match the listener's.
  MessageManager::Broadcast<float, std::string>("PercentageUpd", 0.9f, "Start Preloading");
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"redraw", "other", "90 Start Preloading"}));
}

TEST_F(MessageManagerTest, BroadcastWithoutListenersDoesNothing) {
  MessageManager::Broadcast<float, std::string>("PercentageUpd", 0.5f, "x");
  EXPECT_FALSE(MessageManager::HaveListener("PercentageUpd"));
  // The broadcast left no signature on the key: a listener of another one is taken and reached.
  MessageManager::AddListener("PercentageUpd", level);
  MessageManager::Broadcast<int>("PercentageUpd", 3);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"level 3"}));
}

TEST_F(MessageManagerTest, AddingAnotherSignatureRaisesAndKeepsTheOldListeners) {
  MessageManager::AddListener("key", redraw);
  try {
    MessageManager::AddListener("key", level);
    FAIL() << "expected ListenerException";
  } catch (const MessageManager::ListenerException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Attempting to add listener with inconsistent signature for event type key. Current listeners have "
              "type Callback and listener being added has type Callback<int>");
  }
  // The refused addition threw before changing the key: a broadcast without arguments still fits,
  // and it reaches redraw alone.
  MessageManager::Broadcast("key");
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"redraw"}));
}

TEST_F(MessageManagerTest, BroadcastWithTheWrongSignatureRaisesAndCallsNobody) {
  MessageManager::AddListener("SD_SelectLevel", level);
  struct Case {
    const char* name;
    std::function<void()> send;
  };
  // Types have to match exactly: a float is not converted to the listener's int, and a missing or
  // extra argument is refused too.
  const std::vector<Case> cases = {
      {"no argument", [] { MessageManager::Broadcast("SD_SelectLevel"); }},
      {"float for int", [] { MessageManager::Broadcast<float>("SD_SelectLevel", 1.f); }},
      {"two arguments", [] { MessageManager::Broadcast<int, int>("SD_SelectLevel", 1, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.send();
      // Records the failure and goes on with the next case, whereas FAIL would leave the whole
      // test.
      ADD_FAILURE() << "expected BroadcastException";
    } catch (const MessageManager::BroadcastException& e) {
      EXPECT_EQ(std::string(e.what()),
                "Broadcasting message \"SD_SelectLevel\" but listeners have a different signature than the "
                "broadcaster.");
    }
  }
  EXPECT_TRUE(panel.calls.empty());
  MessageManager::Broadcast<int>("SD_SelectLevel", 3);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"level 3"}));
}

TEST_F(MessageManagerTest, RemovingTheLastListenerRemovesTheKey) {
  MessageManager::AddListener("key", redraw);
  // The same handler added twice is kept as two entries. Each removal takes one away, and the key
  // goes with the last.
  MessageManager::AddListener("key", redraw);
  MessageManager::RemoveListener("key", redraw);
  MessageManager::Broadcast("key");
  EXPECT_EQ(panel.calls.size(), 1u);  // one of the two stays
  MessageManager::RemoveListener("key", redraw);
  EXPECT_FALSE(MessageManager::HaveListener("key"));
  try {
    // An absent key makes the removal raise. An unknown handler on a live key, shown in the next
    // test, is passed over silently.
    MessageManager::RemoveListener("key", redraw);
    FAIL() << "expected ListenerException";
  } catch (const MessageManager::ListenerException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Attempting to remove listener for type \"key\" but Messenger doesn't know about this event type.");
  }
}

TEST_F(MessageManagerTest, RemovingWithAnotherSignatureRaises) {
  MessageManager::AddListener("key", redraw);
  try {
    // The signature is checked before the handler is searched for, so this raises although level
    // was never added.
    MessageManager::RemoveListener("key", level);
    FAIL() << "expected ListenerException";
  } catch (const MessageManager::ListenerException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Attempting to remove listener with inconsistent signature for event type key. Current listeners have "
              "type Callback and listener being removed has type Callback<int>");
  }
  // Removing a handler of the right signature that was never added changes nothing.
  MessageManager::RemoveListener("key", engine::Callback<>::Bind(&panel, &Panel::Other));
  MessageManager::Broadcast("key");
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"redraw"}));
}

TEST_F(MessageManagerTest, AnEmptyValueMakesBroadcastsAndRemovalsRaise) {
  MessageManager::AddListener("hollow", engine::Callback<>{});  // an empty handler: the key holds nothing
  // HaveListener asks whether the key exists, not whether it can be called. A broadcast on this
  // key raises, while one on an absent key does nothing.
  EXPECT_TRUE(MessageManager::HaveListener("hollow"));
  EXPECT_THROW(MessageManager::Broadcast("hollow"), MessageManager::BroadcastException);
  try {
    MessageManager::RemoveListener("hollow", redraw);
    FAIL() << "expected ListenerException";
  } catch (const MessageManager::ListenerException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Attempting to remove listener with for event type \"hollow\" but current listener is null.");
  }
  // Any signature may fill an empty key.
  MessageManager::AddListener("hollow", level);
  MessageManager::Broadcast<int>("hollow", 1);
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"level 1"}));
}

TEST_F(MessageManagerTest, AListenerErrorStopsTheBroadcast) {
  // Added first, so redraw would come after it. The exception leaves Broadcast, and the empty
  // calls vector shows that the rest were skipped.
  MessageManager::AddListener("key", engine::Callback<>::From([] { throw std::runtime_error("listener failed"); }));
  MessageManager::AddListener("key", redraw);
  EXPECT_THROW(MessageManager::Broadcast("key"), std::runtime_error);
  EXPECT_TRUE(panel.calls.empty());
}

TEST_F(MessageManagerTest, AListenerMayRemoveItsKeyWhileItRuns) {
  // Declared before it is assigned, so the lambda can hold a reference to the callback it runs in
  // and remove it.
  engine::Callback<> self;
  self = engine::Callback<>::From([&] {
    panel.calls.push_back("self");
    MessageManager::RemoveListener("key", self);
    // redraw is removed before its turn and is still called: a broadcast works on the list as it
    // stood when it began.
    MessageManager::RemoveListener("key", redraw);
  });
  MessageManager::AddListener("key", self);
  MessageManager::AddListener("key", redraw);
  MessageManager::Broadcast("key");
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"self", "redraw"}));
  EXPECT_FALSE(MessageManager::HaveListener("key"));
}

TEST_F(MessageManagerTest, CleanupKeepsOnlyPermanentKeys) {
  // Marked before a listener exists, so the mark belongs to the key and not to its handlers.
  MessageManager::MarkAsPermanent("a");
  MessageManager::AddListener("a", redraw);
  MessageManager::AddListener("b", level);
  // Adds a key with another argument type, so the clean-up is shown to work across signatures.
  MessageManager::AddListener(
      "SlideshowDisplay", engine::Callback<std::vector<std::vector<int>>>::From([](std::vector<std::vector<int>>) {}));
  MessageManager::Cleanup();
  EXPECT_TRUE(MessageManager::HaveListener("a"));
  EXPECT_FALSE(MessageManager::HaveListener("b"));
  EXPECT_FALSE(MessageManager::HaveListener("SlideshowDisplay"));
  MessageManager::Broadcast("a");
  EXPECT_EQ(panel.calls, (std::vector<std::string>{"redraw"}));
  MessageManager::RemoveListener("a", redraw);  // the key stays permanent; its listener must not outlive the panel
}

// Scoped connections to the trigger bus and the typed message bus: a connection removes exactly
// the entries it added (on scope exit, reset, move-assignment), beside binds and unbinds by
// identity; connections reset or owners destroyed during a broadcast; buses destroyed first.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/connection.h"
#include "engine/object.h"
#include "engine/world.h"
#include "framework/events/message_manager.h"
#include "framework_fixture.h"

using KvetCore::MessageManager;

namespace {

using Log = std::vector<std::string>;

// Callbacks with a (target, method) identity that record what ran.
struct Recorder {
  Log* log;
  std::string name;
  void On(const std::string& parameter, const engine::Boxed&) { log->push_back(name + ":" + parameter); }
  void Un(const std::string& parameter, const engine::Boxed&) { log->push_back(name + "-un:" + parameter); }
  void Plain() { log->push_back(name); }
  TriggerCallBack OnCb() { return TriggerCallBack::Bind(this, &Recorder::On); }
  TriggerCallBack UnCb() { return TriggerCallBack::Bind(this, &Recorder::Un); }
};

// A component that owns its bus binding, the way scene components do.
class Hearer : public engine::Component {
 public:
  static inline Log* log = nullptr;
  void Awake() override { connection = TriggerManager::Connect("id", TriggerCallBack::Bind(this, &Hearer::On), {}); }
  void On(const std::string& parameter, const engine::Boxed&) { log->push_back(gameObject().Name() + ":" + parameter); }
  engine::ScopedConnection connection;
};

class BusConnectionTest : public FrameworkTest {
 protected:
  BusConnectionTest() {
    MessageManager::Cleanup();
    Hearer::log = &log;
  }
  ~BusConnectionTest() override {
    MessageManager::Cleanup();
    Hearer::log = nullptr;
  }
  void Fire(const std::string& parameter, TriggerType type = TriggerType::Trigger) {
    TriggerManager::Broadcast("id", type, parameter);
  }
  Log log;
  Recorder a{&log, "A"};
  Recorder b{&log, "B"};
};

}  // namespace

TEST_F(BusConnectionTest, TriggerConnectionUnbindsOnScopeExitResetAndReassignment) {
  {
    engine::ScopedConnection c = TriggerManager::Connect("id", a.OnCb(), a.UnCb());
    Fire("1");
    Fire("2", TriggerType::UnTrigger);
  }
  Fire("3");
  EXPECT_EQ(log, (Log{"A:1", "A-un:2"}));
  EXPECT_EQ(TriggerManager::BindedTriggers().count("id"), 0u);  // the last entries went with the connection

  log.clear();
  engine::ScopedConnection c = TriggerManager::Connect("id", a.OnCb(), {});
  engine::ScopedConnection moved = std::move(c);  // a move hands the binding over
  Fire("4");
  moved = TriggerManager::Connect("id", b.OnCb(), {});  // reassignment unbinds A
  Fire("5");
  moved.Reset();
  Fire("6");
  EXPECT_EQ(log, (Log{"A:4", "B:5"}));
  EXPECT_FALSE(moved.Connected());
  EXPECT_FALSE(TriggerManager::Connect("id", {}, {}).Connected());  // nothing bound, nothing to own
}

TEST_F(BusConnectionTest, AConnectionRemovesItsOwnEntryAndIdentityUnbindStillWorks) {
  TriggerManager::Bind("id", a.OnCb(), {});
  engine::ScopedConnection c = TriggerManager::Connect("id", a.OnCb(), {});
  c.Reset();  // the plain bind of the same pair stays
  Fire("1");
  EXPECT_EQ(log, (Log{"A:1"}));

  log.clear();
  TriggerManager::UnBind("id", a.OnCb(), {});
  c = TriggerManager::Connect("id", a.OnCb(), {});
  TriggerManager::UnBind("id", a.OnCb(), {});  // removes the connected entry by identity
  Fire("2");
  TriggerManager::Bind("id", b.OnCb(), {});
  c.Reset();  // its entry is gone already: B's bind is untouched
  Fire("3");
  EXPECT_EQ(log, (Log{"B:3"}));
}

TEST_F(BusConnectionTest, ResettingConnectionsDuringABroadcastIsSafe) {
  engine::ScopedConnection self, later;
  self = TriggerManager::Connect("id", TriggerCallBack::From([&](const std::string& p, const engine::Boxed&) {
                                   self.Reset();  // drops the callback that is running now
                                   later.Reset();
                                   log.push_back("self:" + p);
                                 }),
                                 {});
  later = TriggerManager::Connect("id", b.OnCb(), {});
  Fire("1");  // the delivery runs the list as it stood when it began
  Fire("2");
  EXPECT_EQ(log, (Log{"self:1", "B:1"}));
  EXPECT_EQ(TriggerManager::BindedTriggers().count("id"), 0u);
}

TEST_F(BusConnectionTest, AnOwnerDestroyedDuringABroadcastIsNotCalledAndUnbinds) {
  engine::GameObject* first = engine::GameObject::Create("first");
  first->AddComponent<Hearer>();
  engine::GameObject* second = engine::GameObject::Create("second");
  engine::ScopedConnection killer = TriggerManager::Connect(
      "id", TriggerCallBack::From([&](const std::string&, const engine::Boxed&) { app.world().DestroyNow(second); }),
      {});
  second->AddComponent<Hearer>();  // bound after the killer
  Fire("1");
  EXPECT_EQ(log, (Log{"first:1"}));  // "second" died before its turn in the same delivery
  EXPECT_EQ(TriggerManager::GetBindModel("id").OnTrigger.Count(), 2u);  // its connection went with it
}

TEST_F(BusConnectionTest, MessageConnectionRemovesExactlyItsListener) {
  engine::Callback<> plain = engine::Callback<>::Bind(&a, &Recorder::Plain);
  {
    engine::ScopedConnection c = MessageManager::Connect("UILM_UpdateUI", plain);
    MessageManager::AddListener("UILM_UpdateUI", plain);
    MessageManager::Broadcast("UILM_UpdateUI");
  }
  MessageManager::Broadcast("UILM_UpdateUI");  // the added listener stays
  EXPECT_EQ(log, (Log{"A", "A", "A"}));
  MessageManager::RemoveListener("UILM_UpdateUI", plain);
  EXPECT_FALSE(MessageManager::HaveListener("UILM_UpdateUI"));

  engine::ScopedConnection c = MessageManager::Connect("UILM_UpdateUI", plain);
  engine::ScopedConnection moved = std::move(c);
  EXPECT_TRUE(MessageManager::HaveListener("UILM_UpdateUI"));
  moved.Reset();  // the last listener: the key goes too
  EXPECT_FALSE(MessageManager::HaveListener("UILM_UpdateUI"));

  // A signature mismatch raises as AddListener does, and leaves the old listener.
  engine::ScopedConnection kept = MessageManager::Connect("UILM_UpdateUI", plain);
  EXPECT_THROW((void)MessageManager::Connect("UILM_UpdateUI", engine::Callback<int>::From([](int) {})),
               MessageManager::ListenerException);

  // A key cleaned up and refilled meanwhile: resetting neither raises nor touches the new listener.
  MessageManager::Cleanup();
  MessageManager::AddListener("UILM_UpdateUI", engine::Callback<>::Bind(&b, &Recorder::Plain));
  kept.Reset();
  log.clear();
  MessageManager::Broadcast("UILM_UpdateUI");
  EXPECT_EQ(log, (Log{"B"}));
}

namespace {

// Destroyed at exit after both buses' tables (it is constructed before main, the tables on
// first use), like a static holder of connections in a real run. In the exiting child it resets
// its connections itself and ends the process at once, so no later exit check muddies the code.
struct ExitHolder {
  bool exiting = false;
  engine::ScopedConnection trigger;
  engine::ScopedConnection message;
  ~ExitHolder() {
    if (!exiting) return;
    if (trigger.Connected() || message.Connected()) {
      std::fputs("a connection outlived its bus\n", stderr);
      std::_Exit(3);
    }
    trigger.Reset();
    message.Reset();
    std::_Exit(0);
  }
};
ExitHolder g_exit_holder;

}  // namespace

TEST_F(BusConnectionTest, BusesDestroyedFirstLeaveConnectionsSafeToDestroy) {
  EXPECT_EXIT(
      {
        g_exit_holder.trigger =
            TriggerManager::Connect("id", TriggerCallBack::From([](const std::string&, const engine::Boxed&) {}), {});
        g_exit_holder.message = MessageManager::Connect("UILM_UpdateUI", engine::Callback<>::From([] {}));
        g_exit_holder.exiting = true;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

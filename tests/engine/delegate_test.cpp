/*
 * Tests Callback, a comparable handle to a method or callable, and Multicast, an ordered list that
 * calls such handles. Equality is checked first because removal from a list depends on it.
 * Listeners mostly append to a journal, so one comparison shows who ran, with what argument and in
 * what order. Callbacks tied to a Trackable object stop running once it is destroyed or marked
 * dead. The later tests edit the list, kill targets or destroy the list itself in the middle of
 * Invoke, which works through the entries present at its start and skips those that have died.
 */
#include "engine/delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Callback;
using engine::Multicast;

// A listener that records what it was called with into a shared journal.
struct Recorder {
  // Borrowed, not owned: the vector must outlive the recorder.
  std::vector<std::string>* journal;
  std::string name;
  void On(int v) { journal->push_back(name + std::to_string(v)); }
  void Other(int v) { journal->push_back(name + "other" + std::to_string(v)); }
  void Peek(int v) const { journal->push_back(name + "const" + std::to_string(v)); }
};

// A destroyable listener, as an engine component is.
struct Component : engine::Trackable {
  // Must be set before a bound callback runs, since On dereferences it unchecked.
  std::vector<std::string>* journal = nullptr;
  void On(int v) { journal->push_back("component" + std::to_string(v)); }
  // Makes the object count as dead while its memory is still valid, so this case can be tested
  // apart from destruction.
  void Kill() { MarkDead(); }
};

struct Base {
  virtual ~Base() = default;
  virtual void On(int) {}
};
struct Derived : Base {
  int calls = 0;
  void On(int) override { ++calls; }
};

TEST(Callback, IdentityOfBindIsTargetAndMethod) {
  std::vector<std::string> j;
  Recorder a{&j, "a"}, b{&j, "b"};
  using CB = Callback<int>;
  EXPECT_EQ(CB::Bind(&a, &Recorder::On), CB::Bind(&a, &Recorder::On));
  EXPECT_NE(CB::Bind(&a, &Recorder::On), CB::Bind(&b, &Recorder::On));
  EXPECT_NE(CB::Bind(&a, &Recorder::On), CB::Bind(&a, &Recorder::Other));
  EXPECT_EQ(CB::Bind(&a, &Recorder::Peek), CB::Bind(&a, &Recorder::Peek));
  EXPECT_EQ(CB(), CB());
  EXPECT_NE(CB(), CB::Bind(&a, &Recorder::On));
  // A null target gives an empty callback, not one that fails when called.
  EXPECT_FALSE(CB::Bind(static_cast<Recorder*>(nullptr), &Recorder::On));
}

TEST(Callback, LambdasAreEqualOnlyToTheirCopies) {
  auto fn = [](int) {};
  auto one = Callback<int>::From(fn);
  // Each From call creates a new identity, even for the same lambda object. To remove a lambda
  // from a list later, the caller has to keep the callback or a copy of it.
  auto two = Callback<int>::From(fn);
  auto copy = one;
  EXPECT_EQ(one, copy);
  EXPECT_NE(one, two);
  engine::Trackable owner;
  auto bound = Callback<int>::Bound(&owner, fn);
  EXPECT_EQ(bound, Callback<int>(bound));
  EXPECT_NE(bound, Callback<int>::Bound(&owner, fn));
  EXPECT_FALSE(Callback<int>::Bound(nullptr, fn));
  void (*null_fn)(int) = nullptr;
  EXPECT_FALSE(Callback<int>::From(null_fn));
}

TEST(Callback, CallsMemberConstMemberAndVirtualOverride) {
  std::vector<std::string> j;
  Recorder a{&j, "a"};
  Callback<int>::Bind(&a, &Recorder::On)(1);
  Callback<int>::Bind(&a, &Recorder::Peek)(2);
  const Recorder& ca = a;
  Callback<int>::Bind(&ca, &Recorder::Peek)(3);
  EXPECT_EQ(j, (std::vector<std::string>{"a1", "aconst2", "aconst3"}));

  Derived d;
  auto cb = Callback<int>::Bind(&d, &Base::On);
  cb(0);
  EXPECT_EQ(d.calls, 1);
  // The target compares equal whether it was passed as Derived* or as Base*.
  EXPECT_EQ(cb, Callback<int>::Bind(static_cast<Base*>(&d), &Base::On));
  Callback<int>()(5);  // empty: does nothing
}

TEST(Callback, DeadTargetOrOwnerNeverRuns) {
  std::vector<std::string> j;
  int lambda_calls = 0;
  // Declared outside the block so that they outlive the component they refer to.
  Callback<int> member, bound;
  {
    Component c;
    c.journal = &j;
    member = Callback<int>::Bind(&c, &Component::On);
    bound = Callback<int>::Bound(&c, [&](int) { ++lambda_calls; });
    member(1);
    bound(1);
    EXPECT_TRUE(member.Alive());
    EXPECT_TRUE(bound.Alive());
  }
  member(2);
  bound(2);
  EXPECT_FALSE(member.Alive());
  EXPECT_FALSE(bound.Alive());
  EXPECT_TRUE(member);  // still not empty: it can be compared and removed
  EXPECT_EQ(j, (std::vector<std::string>{"component1"}));
  EXPECT_EQ(lambda_calls, 1);

  Component marked;
  marked.journal = &j;
  auto cb = Callback<int>::Bind(&marked, &Component::On);
  marked.Kill();
  cb(3);
  EXPECT_EQ(j.size(), 1u);
  // Binding an object that is already dead gives a callback that never runs.
  EXPECT_FALSE(Callback<int>::Bind(&marked, &Component::On).Alive());
}

class MulticastTest : public ::testing::Test {
 protected:
  std::vector<std::string> j;
  // Members are built in declaration order, so the recorders exist before the callbacks below bind
  // to them.
  Recorder a{&j, "a"}, b{&j, "b"}, c{&j, "c"};
  Callback<int> A = Callback<int>::Bind(&a, &Recorder::On);
  Callback<int> B = Callback<int>::Bind(&b, &Recorder::On);
  Callback<int> C = Callback<int>::Bind(&c, &Recorder::On);
  Multicast<int> list;
};

TEST_F(MulticastTest, RunsInOrderAndDuplicatesRunTwice) {
  list.Add(A);
  list.Add(B);
  list.Add(Callback<int>::Bind(&a, &Recorder::On));
  list.Add(Callback<int>());  // ignored
  EXPECT_EQ(list.Count(), 3u);
  list.Invoke(7);
  EXPECT_EQ(j, (std::vector<std::string>{"a7", "b7", "a7"}));
}

TEST_F(MulticastTest, RemoveTakesTheLastEqualEntryOnly) {
  list.Add(A);
  list.Add(B);
  list.Add(A);
  list.Add(C);
  // A separately built but equal callback is enough. From A, B, A, C the second A goes, leaving
  // a1, b1, c1; taking the first would give b1, a1, c1.
  list.Remove(Callback<int>::Bind(&a, &Recorder::On));
  list.Invoke(1);
  EXPECT_EQ(j, (std::vector<std::string>{"a1", "b1", "c1"}));
  list.Remove(Callback<int>::Bind(&a, &Recorder::Other));  // not in the list
  list.Remove(Callback<int>());
  EXPECT_EQ(list.Count(), 3u);
  list.Remove(A);
  list.Remove(B);
  list.Remove(C);
  EXPECT_TRUE(list.Empty());
  list.Remove(A);  // removing from an empty list is a no-op
}

TEST_F(MulticastTest, ChangesDuringInvokeAffectOnlyLaterCalls) {
  // The first callback removes B and adds C: this call still runs B and not C.
  auto edit = Callback<int>::From([&](int) {
    list.Remove(B);
    list.Add(C);
  });
  list.Add(edit);
  list.Add(B);
  list.Invoke(1);
  EXPECT_EQ(j, (std::vector<std::string>{"b1"}));
  j.clear();
  // Without this, edit would run again and add a second C.
  list.Remove(edit);
  list.Invoke(2);
  EXPECT_EQ(j, (std::vector<std::string>{"c2"}));
}

TEST_F(MulticastTest, SelfRemovalAndClearDuringInvoke) {
  Callback<int> self;
  // Captures self by reference, so the lambda sees the callback assigned to it here. A copy would
  // hold the empty callback from before the assignment, and Remove would take nothing.
  self = Callback<int>::From([&](int) { list.Remove(self); });
  list.Add(self);
  list.Add(A);
  list.Invoke(1);
  list.Invoke(2);
  EXPECT_EQ(j, (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(list.Count(), 1u);

  list.Clear();
  list.Add(Callback<int>::From([&](int) { list.Clear(); }));
  list.Add(B);
  list.Invoke(3);
  EXPECT_TRUE(list.Empty());
  // B still ran after the callback before it had cleared the list.
  EXPECT_EQ(j.back(), "b3");
}

TEST_F(MulticastTest, ExceptionStopsDeliveryAndPropagates) {
  list.Add(A);
  list.Add(Callback<int>::From([](int) { throw std::runtime_error("boom"); }));
  list.Add(B);
  EXPECT_THROW(list.Invoke(1), std::runtime_error);
  EXPECT_EQ(j, (std::vector<std::string>{"a1"}));
  EXPECT_EQ(list.Count(), 3u);  // the list itself is unchanged
}

TEST_F(MulticastTest, DeadCallbacksAreSkippedAndDropped) {
  auto doomed = std::make_unique<Component>();
  doomed->journal = &j;
  list.Add(A);
  list.Add(Callback<int>::Bind(doomed.get(), &Component::On));
  // B kills the component that runs after it: the component must not run in this call.
  list.Add(Callback<int>::From([&](int) { doomed.reset(); }));
  // Bound while the component is still alive; it dies only during Invoke. Checking for dead
  // entries once at the start would therefore miss this one, so each has to be checked just before
  // its call.
  list.Add(Callback<int>::Bind(doomed.get(), &Component::On));
  list.Invoke(1);
  EXPECT_EQ(j, (std::vector<std::string>{"a1", "component1"}));
  // Both component entries are gone; A and the lambda remain.
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_FALSE(list.Empty());
  j.clear();
  list.Invoke(2);
  EXPECT_EQ(j, (std::vector<std::string>{"a2"}));

  Multicast<int> only_dead;
  {
    Component gone;
    only_dead.Add(Callback<int>::Bind(&gone, &Component::On));
  }
  // Dead entries do not count, even before an Invoke has had a chance to drop them.
  EXPECT_TRUE(only_dead.Empty());
  only_dead.Invoke(1);
}

TEST_F(MulticastTest, CallbackMayDestroyTheListItRunsFrom) {
  auto owned = std::make_unique<Multicast<int>>();
  owned->Add(Callback<int>::From([&](int) { owned.reset(); }));
  owned->Add(A);
  {
    Component dead;  // a dead entry makes Invoke prune before calling anyone
    owned->Add(Callback<int>::Bind(&dead, &Component::On));
  }
  // The callback sets owned to null while Invoke is still running, so the call goes through a
  // separate pointer.
  Multicast<int>* raw = owned.get();
  raw->Invoke(4);
  EXPECT_EQ(owned, nullptr);
  // A ran after the list was freed, so Invoke must not depend on the list's own storage once
  // callbacks start.
  EXPECT_EQ(j, (std::vector<std::string>{"a4"}));
}

TEST_F(MulticastTest, NestedInvokeAndCopiesAreIndependent) {
  int depth = 0;
  list.Add(Callback<int>::From([&](int v) {
    // The counter limits recursion to one level. The inner Invoke(2) finishes first, giving a2,
    // and then the outer call goes on to a1.
    if (depth++ == 0) list.Invoke(v + 1);
  }));
  list.Add(A);
  list.Invoke(1);
  EXPECT_EQ(j, (std::vector<std::string>{"a2", "a1"}));

  Multicast<int> copy = list;
  copy.Add(B);
  EXPECT_EQ(copy.Count(), 3u);
  EXPECT_EQ(list.Count(), 2u);
}

TEST(Multicast, PassesReferenceArgumentsThrough) {
  Multicast<const std::string&, int&> list;
  list.Add(Callback<const std::string&, int&>::From(
      [](const std::string& s, int& out) { out += static_cast<int>(s.size()); }));
  list.Add(Callback<const std::string&, int&>::From([](const std::string&, int& out) { out *= 10; }));
  int out = 1;
  list.Invoke("abc", out);
  // (1 + 3) * 10: both callbacks changed the caller's variable, in the order added. The reverse
  // order would give 13.
  EXPECT_EQ(out, 40);
}

}  // namespace

// The badge tree: node values as sums, the collect-list counts, badges that redraw on every
// change and when enabled again, and writes to a cleared or missing tree that are ignored.
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "framework/flow/game_flow.h"
#include "ui_services_fixture.h"

using engine::GameObject;

namespace {

class BadgeTest : public UiServicesTest {
 protected:
  FakeInboxSource inbox;
  seam::Scoped<InboxSource> inboxSet{&inbox};
  struct Badge {
    HintDot* dot;
    GameObject* img;
    engine::ui::Text* text;
  };
  Badge MakeBadge(int key) {
    GameObject* o = GameObject::Create("Dot");
    o->SetActive(false);
    GameObject* img = GameObject::Create("Img", &o->transform());
    auto* text = img->AddComponent<engine::ui::Text>();
    auto* dot = o->AddComponent<HintDot>();
    dot->_bindNodeID = key;
    dot->_img = engine::Handle<GameObject>(img);
    dot->_text = engine::Handle<engine::ui::Text>(text);
    o->SetActive(true);
    return {dot, img, text};
  }
  // A login: a new tree answered by the given collect list.
  void Login(std::vector<InboxMessageInfo> list) {
    inbox.requestCollectList = [list](auto answer) { answer(list); };
    HintNodeSystem::Instance = std::make_shared<HintNodeSystem>();
    HintNodeSystem::Instance->BuildInboxTree();
  }
};

}  // namespace

TEST_F(BadgeTest, TheRootShowsTheSumOfItsTabs) {
  Badge root = MakeBadge(HintNodeKey::KeyInboxRoot);
  Badge collect = MakeBadge(HintNodeKey::KeyInboxCollect);
  EXPECT_FALSE(root.img->ActiveSelf());  // no tree before the first login

  int redraws = 0;
  TriggerManager::Bind("UpdateHintDot",
                       TriggerCallBack::From([&](const std::string&, const engine::Boxed&) { ++redraws; }), {});
  // Two rewards not collected, one collected gift, one request (collected state counts still).
  Login({{1, 0}, {2, 0}, {2, 1}, {3, 1}, {9, 0}});
  EXPECT_EQ(redraws, 2);
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxCollect), 2);
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxRequest), 1);
  EXPECT_TRUE(root.img->ActiveSelf());
  EXPECT_EQ(root.text->text(), "3");
  EXPECT_EQ(collect.text->text(), "2");

  HintNodeSystem::AddSelfValue(HintNodeKey::KeyInboxGift);
  EXPECT_EQ(root.text->text(), "4");
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxCollect, 0);
  EXPECT_EQ(root.text->text(), "2");
  EXPECT_FALSE(collect.img->ActiveSelf());
}

TEST_F(BadgeTest, MinusStopsAtZeroAndStillRedraws) {
  Login({});
  int redraws = 0;
  TriggerManager::Bind("UpdateHintDot",
                       TriggerCallBack::From([&](const std::string&, const engine::Boxed&) { ++redraws; }), {});
  HintNodeSystem::MinusSelfValue(HintNodeKey::KeyInboxRequest);
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxRequest), 0);
  EXPECT_EQ(redraws, 1);
}

TEST_F(BadgeTest, DisabledBadgesCatchUpWhenEnabledAndRebindToOtherNodes) {
  Login({{3, 0}});
  Badge b = MakeBadge(HintNodeKey::KeyInboxCollect);
  EXPECT_FALSE(b.img->ActiveSelf());
  b.dot->SetEnabled(false);
  HintNodeSystem::AddSelfValue(HintNodeKey::KeyInboxCollect);
  HintNodeSystem::AddSelfValue(HintNodeKey::KeyInboxCollect);
  EXPECT_FALSE(b.img->ActiveSelf());  // not listening while disabled
  b.dot->SetEnabled(true);
  EXPECT_TRUE(b.img->ActiveSelf());
  EXPECT_EQ(b.text->text(), "2");
  b.dot->SetBindID(HintNodeKey::KeyInboxRequest);
  EXPECT_EQ(b.text->text(), "1");
  b.dot->SetBindID(HintNodeKey::KeyNone);
  EXPECT_FALSE(b.img->ActiveSelf());
}

TEST_F(BadgeTest, WritesAfterClearingOrBeforeLoginAreIgnoredWithAWarning) {
  engine::log::Capture cap;
  HintNodeSystem::AddSelfValue(HintNodeKey::KeyInboxCollect);  // before the first login
  EXPECT_EQ(cap.Count("no badge node 1"), 1);

  Login({{1, 0}});
  Badge b = MakeBadge(HintNodeKey::KeyInboxCollect);
  EXPECT_TRUE(b.img->ActiveSelf());
  // The return to the logo clears the tree.
  Zolv::Varemo::GameFlow::GameFlow::GoBackLogo("test", EnterLobbyState::WithLogin);
  EXPECT_TRUE(cap.Contains("Node>Clear"));
  HintNodeSystem::SetSelfValue(HintNodeKey::KeyInboxCollect, 5);
  EXPECT_EQ(cap.Count("no badge node 1"), 2);
  b.dot->UpdateUI();
  EXPECT_FALSE(b.img->ActiveSelf());  // hidden although its old node had a count

  // A late collect-list answer for a tree that was replaced is dropped with that tree.
  std::function<void(const std::vector<InboxMessageInfo>&)> late;
  inbox.requestCollectList = [&](auto answer) { late = answer; };
  HintNodeSystem::Instance = std::make_shared<HintNodeSystem>();
  HintNodeSystem::Instance->BuildInboxTree();
  HintNodeSystem::Instance.reset();
  late({{1, 0}});
  EXPECT_EQ(HintNodeSystem::ValueOf(HintNodeKey::KeyInboxCollect), 0);
}

// The boxes the fish game opens through "ShowMsg" exist in every scene (the dialog canvas of the
// interface services), are drawn above the table and are answered by a click.
#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/ui/event_system.h"
#include "framework/ui/dialogs.h"
#include "table_fixture.h"

namespace fishtest {
namespace {

class FishBoxTest : public TableTest {
 protected:
  /// The name of the scene box whose panel is shown, or "".
  static std::string ShownBox() {
    engine::GameObject* boxes = engine::Find("DialogCanvas/SceneBoxes");
    if (!boxes) return {};
    for (int i = 0; i < boxes->ChildCount(); ++i) {
      engine::GameObject* panel = boxes->Child(i)->Child(0);
      if (panel && panel->ActiveInHierarchy()) return boxes->Child(i)->Name();
    }
    return {};
  }
};

TEST_F(FishBoxTest, TheFishServersRefusalShowsItsBoxesAboveTheTableAndClicksCloseThem) {
  GoOnlineWithFish();
  SitAtTable(1);
  ASSERT_EQ(ShownBox(), "") << "the wait box of the language load closed when the pack came";
  // The server refuses a request with an inner code 404: the boxes of codes 15 and 400 open.
  fish_->refusals["9GetCredit"] = 404;
  ZolvSocket::Instance()->GetCredit();
  ASSERT_TRUE(RunUntil([] { return !ShownBox().empty(); }, 10)) << "the refusal opened no box";
  MessageMgr* relay = MessageMgr::instance();
  ASSERT_NE(relay, nullptr);
  EXPECT_EQ(relay->MsgBoxLog, (std::vector<std::string>{"MessageBox_Error15", "MessageBox_Error400"}));

  // The player answers each, the top one first: the click goes through the hit test, so a button
  // under another box or panel would miss.
  for (const char* box : {"MessageBox_Error400", "MessageBox_Error15"}) {
    engine::ui::PointerInput::ClickOn(std::string("DialogCanvas/SceneBoxes/") + box + "/Panel/Button");
    RunFor(0.1);
  }
  EXPECT_EQ(ShownBox(), "") << "a box stayed open after its button was clicked";
  EXPECT_TRUE(relay->MsgBoxLog.empty()) << "the relay can show the boxes again";
}

TEST_F(FishBoxTest, EveryBoxIdTheGameSendsHasItsBoxInTheServicesScene) {
  BootToLobby();
  for (const char* id :
       {"MessageBox_Error13", "MessageBox_Error15", "MessageBox_Error400", "Msg_Enterbg", "ShowWait"}) {
    TriggerManager::Broadcast("ShowMsg", TriggerType::Trigger, id);
    RunFor(0.1);
    EXPECT_EQ(ShownBox(), id);
    TriggerManager::Broadcast("ShowMsg", TriggerType::UnTrigger, id);
    RunFor(0.1);
    EXPECT_EQ(ShownBox(), "") << id;
  }
}

}  // namespace
}  // namespace fishtest

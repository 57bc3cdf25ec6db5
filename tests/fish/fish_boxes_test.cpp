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

TEST_F(FishBoxTest, ADroppedFishConnectionShowsItsBoxAboveTheTableAndAClickClosesIt) {
  GoOnlineWithFish();
  SitAtTable(1);
  ASSERT_EQ(ShownBox(), "") << "the wait box of the language load closed when the pack came";
  fish_->Close();
  ASSERT_TRUE(RunUntil([] { return !ShownBox().empty(); }, 10)) << "the loss opened no box";
  const std::string box = ShownBox();
  ASSERT_NE(MessageMgr::instance(), nullptr);
  EXPECT_NE(std::find(MessageMgr::instance()->MsgBoxLog.begin(), MessageMgr::instance()->MsgBoxLog.end(), box),
            MessageMgr::instance()->MsgBoxLog.end());

  // The player answers it: the click goes through the hit test, so a covered button would miss.
  engine::ui::PointerInput::ClickOn("DialogCanvas/SceneBoxes/" + box + "/Panel/Button");
  ASSERT_TRUE(RunUntil([] { return ShownBox().empty(); }, 2)) << box << " stayed open after its button was clicked";
  EXPECT_EQ(std::find(MessageMgr::instance()->MsgBoxLog.begin(), MessageMgr::instance()->MsgBoxLog.end(), box),
            MessageMgr::instance()->MsgBoxLog.end())
      << "the relay can show the box again";
}

TEST_F(FishBoxTest, EveryBoxIdTheGameSendsHasItsBoxInTheServicesScene) {
  BootToLobby();
  for (const char* id : {"MessageBox_Error13", "MessageBox_Error15", "MessageBox_Error400", "Msg_Enterbg", "ShowWait",
                         "Game_Disconnected"}) {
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

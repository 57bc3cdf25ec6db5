// The shipped reel logos and slideshow templates with machine 111 current: logos of a stopped
// column follow the data list (nothing before data is set), and the slideshow lays out each
// combination as pictures joined by plus signs, reusing its pooled items, restarting on new data.
#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "framework/events/message_manager.h"
#include "session_fixture.h"
#include "slot/session/slot_logos.h"

namespace {

using sessiontest::FindIn;
using Combos = std::vector<std::vector<int32_t>>;

class SlotLogosTest : public sessiontest::SessionTest {};

TEST_F(SlotLogosTest, ColumnLogosFollowTheData) {
  UseMachine(111);
  engine::GameObject* root = Make("Prefabs/Slot/PanelLogos_111");
  ASSERT_NE(root, nullptr);
  Run(1.0 / 60.0);
  PanelLogoManager* manager = PanelLogoManager::Instance();
  ASSERT_EQ(manager, root->GetComponent<PanelLogoManager>());
  auto shown = [&] {
    std::vector<int> ids;
    for (const auto& logo : manager->_logos)
      if (logo->Shown()) ids.push_back(logo->ID());
    return ids;
  };
  PanelLogoManager::OpenLogoByColumeIfAny(2);
  EXPECT_TRUE(shown().empty()) << "no data yet";
  std::vector<double> data(15, 0);
  data[2] = 5;   // row 0, reel 2
  data[7] = 0;   // row 1, reel 2
  data[12] = 1;  // row 2, reel 2
  data[3] = 9;   // reel 3: not stopped yet
  manager->SetData(data);
  PanelLogoManager::OpenLogoByColumeIfAny(2);
  EXPECT_EQ(shown(), (std::vector<int>{2, 12}));
  PanelLogoManager::OpenLogoByColumeIfAny(3);
  EXPECT_EQ(shown(), (std::vector<int>{2, 3, 12}));
  manager->ClearLogoData();
  EXPECT_TRUE(log.Contains("清掉資訊"));
  PanelLogoManager::OpenLogoByColumeIfAny(2);
  EXPECT_EQ(shown(), (std::vector<int>{3}));
  manager->HideAllLogo();
  EXPECT_TRUE(shown().empty());
  engine::Destroy(root);
  Run(1.0 / 60.0);
  EXPECT_EQ(PanelLogoManager::Instance(), nullptr);
  PanelLogoManager::OpenLogoByColumeIfAny(2);  // without a manager: skipped
}

TEST_F(SlotLogosTest, SlideshowShowsCombinationsJoinedByPlusSigns) {
  UseMachine(111);
  engine::GameObject* root = Make("Prefabs/Slot/SlotSlideshow");
  ASSERT_NE(root, nullptr);
  auto* show = root->GetComponent<SlideshowDisplayer>();
  engine::GameObject* row = FindIn(root, "Row");
  auto tape = [&] {
    std::string out;
    for (int i = 0; i < row->transform().ChildCount(); ++i) {
      engine::GameObject& child = row->transform().GetChild(i)->gameObject();
      if (!child.ActiveSelf()) continue;
      if (child.Name() == "Plus") {
        out += "+";
        continue;
      }
      auto* image = child.GetComponent<engine::ui::Image>();
      out += image && image->sprite() ? image->sprite()->name : "?";
    }
    return out;
  };
  KvetCore::MessageManager::Broadcast<Combos>("SlideshowDisplay", Combos{{1}, {4, 4, 4}, {2, 3}});
  EXPECT_EQ(tape(), "Symbol1") << "one picture, no plus sign";
  Run(2.05);
  EXPECT_EQ(tape(), "Symbol4+Symbol4+Symbol4");
  EXPECT_EQ(show->_currentIndex, 2);
  // New data while running restarts from its first combination, with the pooled items.
  const int made = row->transform().ChildCount() + FindIn(root, "PoolPlus")->transform().ChildCount() +
                   FindIn(root, "PoolImage")->transform().ChildCount();
  KvetCore::MessageManager::Broadcast<Combos>("SlideshowDisplay", Combos{{2, 1}});
  EXPECT_EQ(tape(), "Symbol2+Symbol1");
  EXPECT_EQ(show->_currentIndex, 1);
  EXPECT_EQ(row->transform().ChildCount() + FindIn(root, "PoolPlus")->transform().ChildCount() +
                FindIn(root, "PoolImage")->transform().ChildCount(),
            made)
      << "nothing new was made";
  Run(2.05);
  EXPECT_EQ(tape(), "") << "everything back in the pools after the last one";
  EXPECT_FALSE(show->Displaying());
  KvetCore::MessageManager::Broadcast<Combos>("SlideshowDisplay", Combos{});
  EXPECT_FALSE(show->Displaying()) << "empty data is ignored";
}

}  // namespace

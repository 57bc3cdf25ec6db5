// Stacked panels: preloading, sorting orders as panels stack, the top layer, the back key and
// the close button reaching the top panel, closing back down the stack without reopening
// closed panels, and unloading the cache.
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene_data.h"
#include "engine/ui/canvas.h"
#include "engine/world.h"
#include "framework/flow/game_flow.h"
#include "ui_services_fixture.h"

using engine::GameObject;

namespace {

class PanelData : public StackableInfoBase {};

class StackTest : public UiServicesTest {
 protected:
  void Preload(const std::string& name) {
    bool loaded = false;
    StackableUISystem::PreloadStackableUI(name, [&] { loaded = true; });
    ASSERT_TRUE(TickUntil([&] { return loaded; })) << name;
  }
  static SimpleStackablePanel* Panel(const std::string& scene) {
    return dynamic_cast<SimpleStackablePanel*>(StackableUISystem::Preloaded(scene));
  }
  static int CanvasOrder(StackableUIBase* p) { return p->_canvas->sortingOrder; }
  static StackableUIBase* Top() { return StackableUISystem::Instance()->CurrentUI(); }
  void Back() {
    engine::ui::Input::PressBack();
    app.Tick();
  }
};

}  // namespace

TEST_F(StackTest, PanelsStackFiveOrdersApartAndCloseBackDown) {
  Preload("UIStackSample_A");
  Preload("UIStackSample_B");
  SimpleStackablePanel* a = Panel("UIStackSample_A");
  SimpleStackablePanel* b = Panel("UIStackSample_B");
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->gameObject().ActiveSelf());  // preloaded panels wait hidden

  auto dataA = std::make_shared<PanelData>();
  int opened = 0;
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>("UIStackSample_A", dataA, [&] { ++opened; });
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>("UIStackSample_B", std::make_shared<PanelData>(),
                                                           [&] { ++opened; });
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(CanvasOrder(a), 10);
  EXPECT_EQ(CanvasOrder(b), 15);
  EXPECT_EQ(a->UpdateCount, 1);
  dataA->OnInfoUpdate.Invoke();
  EXPECT_EQ(a->UpdateCount, 2);

  // The third panel is loaded (not preloaded) and stacks above.
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>(
      "UIStackSample_C", std::make_shared<PanelData>(), [&] { ++opened; }, false);
  ASSERT_TRUE(TickUntil([&] { return opened == 3; }));
  StackableUIBase* c = Top();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->UIName(), "UIStackSample_C");
  EXPECT_EQ(CanvasOrder(c), 20);

  // The back key reaches the top panel; C unloads its scene, B becomes current at 15.
  Back();
  app.Tick();
  EXPECT_EQ(engine::World::Current().FindScene("UIStackSample_C"), nullptr);
  EXPECT_EQ(Top(), b);
  EXPECT_EQ(b->CanvasSortingOrder(), 15);

  // A click on A's close button lands on B's, which covers it.
  engine::ui::PointerInput::ClickOn("PanelA/Close");
  app.Tick();
  EXPECT_FALSE(b->IsOpening());
  EXPECT_FALSE(b->gameObject().ActiveSelf());
  EXPECT_EQ(Top(), a);
  Back();
  EXPECT_EQ(Top(), nullptr);
  EXPECT_FALSE(a->gameObject().ActiveSelf());
  Back();  // no panel: nothing happens
  EXPECT_EQ(Top(), nullptr);
}

TEST_F(StackTest, TopLayerShowsAbove490WithoutChangingTheStackedOrder) {
  Preload("UIStackSample_A");
  Preload("UIStackSample_B");
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>("UIStackSample_A", nullptr, {}, true, true);
  SimpleStackablePanel* a = Panel("UIStackSample_A");
  EXPECT_EQ(CanvasOrder(a), 490);
  EXPECT_EQ(a->CanvasSortingOrder(), 10);
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>("UIStackSample_B", nullptr);
  EXPECT_EQ(CanvasOrder(Panel("UIStackSample_B")), 15);
  a->RecoverCanvasOrder();
  EXPECT_EQ(CanvasOrder(a), 10);
}

TEST_F(StackTest, AClosedPanelIsNeverReopenedByTheStack) {
  Preload("UIStackSample_A");
  Preload("UIStackSample_B");
  SimpleStackablePanel* a = Panel("UIStackSample_A");
  SimpleStackablePanel* b = Panel("UIStackSample_B");

  // The same panel opened twice in a row: closing it returns below it, not to itself.
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>("UIStackSample_A", std::make_shared<PanelData>());
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>("UIStackSample_A", std::make_shared<PanelData>());
  EXPECT_EQ(a->CanvasSortingOrder(), 15);
  Back();
  EXPECT_EQ(Top(), nullptr);
  EXPECT_FALSE(a->IsOpening());
  EXPECT_FALSE(a->gameObject().ActiveSelf());
  for (int i = 0; i < 3; ++i) Back();
  EXPECT_FALSE(a->gameObject().ActiveSelf());

  // A panel closed while covered leaves the stack; the top panel stays current.
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>("UIStackSample_A", nullptr);
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>("UIStackSample_B", nullptr);
  a->CloseUI();
  EXPECT_EQ(Top(), b);
  EXPECT_TRUE(StackableUISystem::Instance()->CachedStack().empty());
  Back();
  EXPECT_EQ(Top(), nullptr);
  EXPECT_FALSE(a->gameObject().ActiveSelf());
}

TEST_F(StackTest, UnloadingTheCacheEmptiesTheStackAndUnloadsTheScenes) {
  Preload("UIStackSample_A");
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>("UIStackSample_A", nullptr);
  ASSERT_NE(Top(), nullptr);
  // The restart path unloads the cache.
  Zolv::Varemo::GameFlow::GameFlow::GoBackLogo("test", EnterLobbyState::WithLogin);
  EXPECT_EQ(Top(), nullptr);
  EXPECT_EQ(StackableUISystem::Preloaded("UIStackSample_A"), nullptr);
  EXPECT_EQ(engine::World::Current().FindScene("UIStackSample_A"), nullptr);
}

TEST_F(StackTest, ScenesWithoutAPanelOpenNothingAndReportTheScene) {
  engine::SceneData::AddDocument("Scenes/UIStackNoPanel", R"({"objects": [{"name": "Plain"}]})");
  engine::log::Capture cap;
  bool called = false;
  StackableUISystem::PreloadStackableUI("UIStackNoPanel", [&] { called = true; });
  app.RunFrames(3);
  EXPECT_FALSE(called);
  EXPECT_TRUE(cap.Contains("找不到繼承StackableUIBase物件，SceneName:UIStackNoPanel"));
  EXPECT_EQ(StackableUISystem::Preloaded("UIStackNoPanel"), nullptr);

  // Opening a cached name that was never preloaded falls back to loading the scene.
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>("UIStackSample_B", nullptr, [&] { called = true; });
  EXPECT_TRUE(TickUntil([&] { return called; }));
  EXPECT_TRUE(cap.Contains("is not preloaded"));
  ASSERT_NE(Top(), nullptr);
  EXPECT_EQ(Top()->UIName(), "UIStackSample_B");

  // Opening through the load path a scene that is loaded already opens nothing.
  called = false;
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>(
      "UIStackSample_B", nullptr, [&] { called = true; }, false);
  app.RunFrames(3);
  EXPECT_FALSE(called);
}

TEST_F(StackTest, APanelWhoseSceneUnloadsAtOnceStillHandsBackToThePanelBelow) {
  Preload("UIStackSample_A");
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>("UIStackSample_A", nullptr);
  bool loaded = false;
  StackableUISystem::OpenStackableUI<SimpleStackablePanel>(
      "UIStackSample_C", nullptr, [&] { loaded = true; }, false);
  ASSERT_TRUE(TickUntil([&] { return loaded; }));
  int unloads = 0;
  FakePanelScenes scenes;
  seam::Scoped<PanelScenes> scenesSet(&scenes);
  scenes.unloadSceneAsync = [&](const std::string& name) {
    ++unloads;
    engine::SceneData::UnloadScene(name);  // destroys the closing panel inside its own close
  };
  int closed = 0;
  Top()->OnCloseUIEvent = [&] { ++closed; };
  Top()->CloseUI();
  EXPECT_EQ(unloads, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(Top(), Panel("UIStackSample_A"));
}

TEST_F(StackTest, APreloadWhoseSceneWentIsCachedAgainByTheNextPreload) {
  Preload("UIStackSample_A");
  SimpleStackablePanel* first = Panel("UIStackSample_A");
  ASSERT_NE(first, nullptr);
  engine::World::Current().UnloadScene(engine::World::Current().FindScene("UIStackSample_A"));
  app.Tick();
  EXPECT_EQ(Panel("UIStackSample_A"), nullptr) << "the cached panel went with its scene";
  Preload("UIStackSample_A");
  EXPECT_NE(Panel("UIStackSample_A"), nullptr) << "the new preload is cached in place of the gone one";
}

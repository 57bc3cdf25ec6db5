// The drawing layers of a slot scene: the order formula over a table of layers and machine sizes,
// the shipped skin of machine 111 (its layer canvases get their orders, its skin objects land
// under their layer roots at the end of the frame, the bet-level panel is shown unless
// reconnecting), the first registered root staying, and an attachment without a root.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/input.h"
#include "session_fixture.h"
#include "slot/session/slot_layers.h"

namespace {

using sessiontest::FindIn;
class SlotSkinTest : public sessiontest::SessionTest {};

// One row of the formula table. The test hands every field to LayerOrder and compares the result
// with `expected`.
struct OrderCase {
  SlotLayerType type;
  int G, r;
  // Fractional on purpose: in the 3.5 row the whole part and the half product are cut separately,
  // and the result 47 fits 1 * 3 * 10 + 17.
  float reels;
  int K, S;
  int expected;
};

// With 5 reels and K = 10, raising G by one adds 50: the background goes from 51 to 101. The Top
// and Mask rows give the number in their name whatever the other inputs are, as Top250 shows with
// G 3, r 4 and S 9.
TEST(SlotLayerOrder, Formula) {
  // clang-format off
  const OrderCase cases[] = {
      {SlotLayerType::L01_Background,   1, 0, 5, 10, 0, 51},
      {SlotLayerType::L06_Center,       1, 0, 5, 10, 0, 75},
      {SlotLayerType::L12_Foreground,   1, 0, 5, 10, 0, 99},
      {SlotLayerType::L02_InnerIcon,    1, 2, 5, 10, 0, 67},
      {SlotLayerType::L02_InnerIcon,    1, 3, 5, 10, 0, 68},
      {SlotLayerType::L03_Spacing,      1, 0, 5, 10, 0, 70},
      {SlotLayerType::L04_InnerFrame,   1, 1, 5, 10, 0, 71},
      {SlotLayerType::L05_Spacing,      1, 0, 5, 10, 2, 73},
      {SlotLayerType::L07_Spacing,      1, 0, 5, 10, 2, 77},
      {SlotLayerType::L08_OutterMotion, 1, 1, 5, 10, 0, 77},
      {SlotLayerType::L09_Spacing,      1, 0, 5, 10, 0, 80},
      {SlotLayerType::L10_OutterFrame,  1, 0, 5, 10, 0, 82},
      {SlotLayerType::L11_Spacing,      1, 0, 5, 10, 0, 85},
      {SlotLayerType::L01_Background,   2, 0, 5, 10, 0, 101},
      {SlotLayerType::L06_Center,       1, 0, 3.5f, 10, 0, 47},  // R = 3, B = 35 / 2 = 17
      {SlotLayerType::Top250,           3, 4, 5, 10, 9, 250},
      {SlotLayerType::Top275,           1, 0, 5, 10, 0, 275},
      {SlotLayerType::Top300,           1, 0, 5, 10, 0, 300},
      {SlotLayerType::Mask500,          1, 0, 5, 10, 0, 500},
  };
  // clang-format on
  for (const OrderCase& c : cases) {
    // SlotLayerConfig takes S before K, the reverse of the table's columns. Both are ints, so a
    // swap would still compile.
    EXPECT_EQ(LayerOrder(c.type, c.G, c.r, c.reels, SlotLayerConfig{c.S, c.K}), c.expected)
        << static_cast<int>(c.type) << " G" << c.G << " r" << c.r << " R" << c.reels << " S" << c.S;
  }
  // The symbol layer stays below the centre while r < 2R + 2S.
  const SlotLayerConfig config{1, 10};
  const int centre = LayerOrder(SlotLayerType::L06_Center, 1, 0, 5, config);
  // 2 * 5 + 2 * 1 = 12, so r runs from 0 through 11, the last value the rule covers.
  for (int r = 0; r < 2 * 5 + 2 * 1; ++r) EXPECT_LT(LayerOrder(SlotLayerType::L02_InnerIcon, 1, r, 5, config), centre);
  engine::log::Capture log;
  // A value the formula does not know gives 0 and a log message instead of a failure. The capture
  // has to exist before this call to record it.
  EXPECT_EQ(LayerOrder(static_cast<SlotLayerType>(16), 1, 0, 5, config), 0);
  EXPECT_TRUE(log.Contains("未定義Layer>>> Order = 0"));
}

TEST_F(SlotSkinTest, ShippedSkinPutsItsObjectsOnTheirLayers) {
  UseMachine(111);
  auto* betLevel = engine::GameObject::Create("UISlotBetLevel");
  // Switched off first, so that finding it active at the end proves the skin turned it on.
  betLevel->SetActive(false);
  engine::GameObject* skin = Make("Prefabs/Slot/SlotSkin_111");
  ASSERT_NE(skin, nullptr);
  Run(2.0 / 60.0);
  // A missing layer gives -1, which matches none of the expected orders, so the check fails
  // without touching a null pointer.
  auto order = [&](const char* name) {
    engine::GameObject* layer = FindIn(skin, name);
    return layer ? layer->GetComponent<engine::ui::Canvas>()->sortingOrder : -1;
  };
  EXPECT_EQ(order("Layer_Background"), 51);
  EXPECT_EQ(order("Layer_Center"), 75);
  EXPECT_EQ(order("Layer_Foreground"), 99);
  EXPECT_EQ(order("Layer_Top300"), 300);
  // A missing object and an object without a parent both read "none".
  auto parentOf = [&](const char* name) {
    engine::GameObject* o = FindIn(skin, name);
    return o && o->transform().Parent() ? o->transform().Parent()->gameObject().Name() : std::string("none");
  };
  EXPECT_EQ(parentOf("Skin111_Background"), "Layer_Background");
  // Machine 111's frame belongs to the background layer; the centre-frame test below gets an
  // object of the same name onto Layer_Center by configuration alone.
  EXPECT_EQ(parentOf("Skin111_Frame"), "Layer_Background");
  EXPECT_EQ(parentOf("Skin111_Foreground"), "Layer_Foreground");
  EXPECT_EQ(parentOf("Skin111_Dress"), "Layer_Dress");
  EXPECT_TRUE(betLevel->ActiveSelf()) << "the bet-level panel is shown when not reconnecting";
  EXPECT_TRUE(log.Contains("Top Layer300不需註冊層數"));
}

TEST_F(SlotSkinTest, ReconnectKeepsTheBetLevelPanelHidden) {
  UseMachine(111);
  // Set before the skin is made, so that it already sees a reconnect when it starts.
  SlotUtility::isDisconnect = true;
  auto* betLevel = engine::GameObject::Create("UISlotBetLevel");
  ASSERT_NE(Make("Prefabs/Slot/SlotSkin_111"), nullptr);
  Run(2.0 / 60.0);
  EXPECT_FALSE(betLevel->ActiveSelf());
  EXPECT_TRUE(log.Contains("是否是断线重连：  True"));
  // The flag is static and outlives this test, so it is put back.
  SlotUtility::isDisconnect = false;
}

TEST_F(SlotSkinTest, FirstRootStaysAndAnAttachmentWithoutRootIsDroppedQuietly) {
  UseMachine(111);
  engine::GameObject* skin = Make("Prefabs/Slot/SlotSkin_111");
  ASSERT_NE(skin, nullptr);
  // One frame lets the skin's own layers register, which makes the later registration the second
  // one.
  Run(1.0 / 60.0);
  LayerManager* manager = LayerManager::Instance();
  ASSERT_NE(manager, nullptr);
  engine::GameObject* background = FindIn(skin, "Layer_Background");
  auto* second = engine::GameObject::Create("SecondBackground");
  // Same index and type as the skin's background. Note the argument order: the index comes first
  // here, but last in Root.
  manager->RegisitOrderLayer(1, SlotLayerType::L01_Background, second->transform());
  EXPECT_EQ(manager->Root(SlotLayerType::L01_Background, 1), background);

  auto* effect = engine::GameObject::Create("StrayEffect");
  // Index 7 has no centre root, so this request finds nothing to attach to.
  manager->AttachToRoot(SlotLayerType::L06_Center, 7, effect->transform(), false);
  // The same unused index still reaches Layer_Top300: a Top layer is found without regard to the
  // index.
  manager->AttachToRoot(SlotLayerType::Top300, 7, second->transform(), false);
  // AttachToRoot only queues the move; the parent is checked again after a frame has run.
  EXPECT_EQ(effect->transform().Parent(), nullptr) << "carried out at the end of the frame";
  Run(1.0 / 60.0);
  EXPECT_EQ(effect->transform().Parent(), nullptr);
  EXPECT_FALSE(log.Contains("StrayEffect")) << "dropped without a message";
  ASSERT_NE(second->transform().Parent(), nullptr);
  EXPECT_EQ(second->transform().Parent()->gameObject().Name(), "Layer_Top300");
}

TEST_F(SlotSkinTest, TesterKeyRecomputesTheOrderOffline) {
  UseMachine(111);
  engine::GameObject* skin = Make("Prefabs/Slot/SlotSkin_111");
  ASSERT_NE(skin, nullptr);
  Run(1.0 / 60.0);
  auto* handler = FindIn(skin, "Layer_Center")->GetComponent<LayerHandler>();
  handler->GameOrderIndex = 2;  // a plain field write: nothing recomputes by itself
  // Frames pass without the key, to show that the old order 75 stays.
  Run(2.0 / 60.0);
  EXPECT_EQ(handler->Order(), 75);
  // The key is held over the frames that follow and then released, so it does not stay down.
  engine::ui::Input::KeyDown(engine::ui::KeyCode::O);
  Run(2.0 / 60.0);
  engine::ui::Input::KeyUp(engine::ui::KeyCode::O);
  // 2 * 50 + 25 = 125: the new index moves the centre up by one step of 50 from 75.
  EXPECT_EQ(handler->Order(), 125);
  // The canvas must follow too, since its sorting order is separate from the handler's value.
  EXPECT_EQ(handler->gameObject().GetComponent<engine::ui::Canvas>()->sortingOrder, 125);
}

TEST_F(SlotSkinTest, MachineWithCentreFramePutsItOnTheCentreLayer) {
  // Machine 118's configuration with a frame: the skin objects are the configuration's.
  auto config = SlotGameConfig::Load(SlotGameConfig::AssetPath(118));
  ASSERT_NE(config, nullptr);
  // Only the configuration changes; the skin template is still the one of machine 111.
  config->LayoutData.SlotFrameObject = engine::TemplateRef("Prefabs/Slot/SlotSkin_111_Frame");
  // Has to come before Make, because the skin takes its objects from the current configuration.
  SlotUtility::SetCurrentSlotConfig(config);
  engine::GameObject* skin = Make("Prefabs/Slot/SlotSkin_111");
  ASSERT_NE(skin, nullptr);
  Run(2.0 / 60.0);
  engine::GameObject* frame = FindIn(skin, "Skin111_Frame");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->transform().Parent()->gameObject().Name(), "Layer_Center");
}

}  // namespace

TEST_F(SlotSkinTest, SpinButtonsTakeTheirArtFromTheMachineConfiguration) {
  auto config = SlotGameConfig::Load(SlotGameConfig::AssetPath(111));
  ASSERT_NE(config, nullptr);
  SpinButtonLayoutData art;
  art.Name = "Spin";
  art.ButtonObj = engine::TemplateRef("Prefabs/Slot/SlotGoldCoin");
  // Replaces the whole list, so "Spin" is the only name with art.
  config->SpinButtonSetting = {art};
  SlotUtility::SetCurrentSlotConfig(config);
  auto* spin = engine::GameObject::Create("ButtonSpin");
  auto* other = engine::GameObject::Create("ButtonAuto");
  auto* skin = engine::GameObject::Create("Skin");
  auto* loader = skin->AddComponent<SlotUIManager>();
  // Filled before the first frame runs. Entries are matched to the art by name: "Spin" has a
  // match, "Auto" has none.
  loader->ButtonList = {{"Spin", engine::Handle<engine::GameObject>(spin), ""},
                        {"Auto", engine::Handle<engine::GameObject>(other), ""}};
  Run(2.0 / 60.0);
  // Exactly one child after two frames: the art is not added again on each frame.
  ASSERT_EQ(spin->transform().ChildCount(), 1);
  EXPECT_EQ(spin->transform().GetChild(0)->gameObject().Name(), "SlotGoldCoin");
  EXPECT_EQ(other->transform().ChildCount(), 0) << "a button without art of its name is left alone";
}

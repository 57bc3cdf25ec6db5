// Widgets as data: toggles and groups, sliders, text and rich text, images and fills, fades,
// geometry effects, sprite atlases and fonts, and widgets built from scene data with their
// wired calls.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/scene_data.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_types.h"
#include "ui_test_util.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Adds to the base fixture what widget tests share. The component types are registered because
// scene data names them by string, and the sprite atlas state is emptied afterwards because it is
// static and would otherwise carry over from one test to the next.
class UiWidgetsTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    RegisterEngineUiTypes();
  }
  void TearDown() override {
    SpriteAtlasLibrary::Clear();
    // The request handler in the scene data test captures a local of the test body by reference.
    // That local is gone by the time TearDown runs, so the handler is dropped before the base
    // class shuts the world down.
    SpriteAtlasManager::SetAtlasRequested(nullptr);
    UiFixture::TearDown();
  }

  // Builds a toggle on an object that is inactive while it is assembled. The starting value and
  // the group are both set before SetActive(true), so the toggle is first enabled as a complete
  // member of its group. The value is set without notifying.
  Toggle* MakeToggle(const std::string& name, GameObject* parent, Vec2 pos, ToggleGroup* group, bool on) {
    GameObject* o = Rect(name, parent, pos, {100, 40});
    o->SetActive(false);
    o->AddComponent<Image>();
    auto* t = o->AddComponent<Toggle>();
    t->SetIsOnWithoutNotify(on);
    t->SetGroup(group);
    o->SetActive(true);
    return t;
  }
};

// Fills in the name and size and leaves the other sprite fields at their defaults. The name is the
// part after the slash in lookups such as "Lobby/Area_Icon".
Sprite MakeSprite(std::string name, Vec2 size = {100, 100}) {
  Sprite s;
  s.name = std::move(name);
  s.size = size;
  return s;
}

// A geometry effect that colours every vertex red when active (no check of its own otherwise).
class Redden : public BaseMeshEffect {
 public:
  void ModifyMesh(VertexHelper& vh) override {
    if (!IsActive()) return;
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      UIVertex v;
      // The whole vertex is read, changed and written back, so position and the other attributes
      // survive and the colour alone differs.
      vh.PopulateUIVertex(v, i);
      v.color = {255, 0, 0, 255};
      vh.SetUIVertex(v, i);
    }
  }
};

}  // namespace

TEST_F(UiWidgetsTest, ToggleGroupKeepsOneOnAndReportsEachChange) {
  GameObject* canvas = Canvas("Main");
  auto* group = Rect("Group", canvas, {0, 0}, {400, 100})->AddComponent<ToggleGroup>();
  // The group starts with exactly one toggle on. The listeners are hooked after both toggles are
  // built, so nothing from the setup lands in `changes`.
  Toggle* en = MakeToggle("en", canvas, {-100, 0}, group, true);
  Toggle* zh = MakeToggle("zh", canvas, {100, 0}, group, false);
  std::vector<std::string> changes;
  en->onValueChanged.AddListener([&](const nlohmann::json& v) { changes.push_back("en=" + v.dump()); });
  zh->onValueChanged.AddListener([&](const nlohmann::json& v) { changes.push_back("zh=" + v.dump()); });

  // The click is placed by object path and takes effect in the Tick that follows, which is why
  // each click here is paired with one.
  PointerInput::ClickOn("Main/zh");
  app.Tick();
  EXPECT_TRUE(zh->isOn());
  EXPECT_FALSE(en->isOn());
  // The order matters: the toggle that loses its place reports false before the clicked one
  // reports true, and each reports once.
  EXPECT_EQ(changes, (std::vector<std::string>{"en=false", "zh=true"}));
  EXPECT_EQ(group->GetFirstActiveToggle(), zh);

  // The last toggle on cannot be clicked off while switching off is not allowed.
  PointerInput::ClickOn("Main/zh");
  app.Tick();
  EXPECT_TRUE(zh->isOn());
  group->allowSwitchOff = true;
  PointerInput::ClickOn("Main/zh");
  app.Tick();
  // With allowSwitchOff set, the same click that was refused above now goes through, and the group
  // may end with no toggle on.
  EXPECT_FALSE(zh->isOn());
  EXPECT_FALSE(group->AnyTogglesOn());
}

// Covers the three ways a slider value changes: by call with notification, by call without it, and
// by pointer. All of them go through the same range limits.
TEST_F(UiWidgetsTest, SliderClampsRoundsAndFollowsTheDrag) {
  GameObject* canvas = Canvas("Main");
  GameObject* o = Rect("Volume", canvas, {0, 0}, {200, 20});
  o->AddComponent<Image>();
  GameObject* area = Rect("Fill Area", o, {0, 0}, {200, 20});
  GameObject* fill = Rect("Fill", area, {0, 0}, {0, 0});
  auto* s = o->AddComponent<Slider>();
  // The slider shows its value by moving the anchors of this rectangle inside its parent, so the
  // fill needs no size of its own.
  s->fillRect = Handle<GameObject>(fill);
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](const nlohmann::json& v) { seen.push_back(v.get<float>()); });

  s->SetValue(2.f);
  // The range is 0 to 1 until told otherwise, so 2 is cut to 1, and the listener hears the clamped
  // value rather than the requested one.
  EXPECT_EQ(s->value(), 1.f);
  s->SetValueWithoutNotify(0.25f);
  EXPECT_EQ(seen, (std::vector<float>{1.f}));
  // Setting without notifying still moves the fill: its right anchor is at 0.25 while `seen` keeps
  // its single entry.
  EXPECT_EQ(fill->transform().Rect().anchorMax.x, 0.25f);

  // Pressing at three quarters of the width jumps there; dragging to the left end goes to 0.
  PointerInput::Down(Screen({50, 0}));
  // The slider spans -100 to 100 around the centre, so the press at 50 gives (50 + 100) / 200 =
  // 0.75. The drag to -150 is 50 pixels past the left end and clamps to 0. All three pointer
  // events are queued before one Tick, and they are still handled one after another.
  PointerInput::Move(Screen({-150, 0}));
  PointerInput::Up(Screen({-150, 0}));
  app.Tick();
  // One entry from SetValue, one from the press and one from the drag; releasing adds none because
  // the value no longer changes.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[1], 0.75f, 1e-4f);
  EXPECT_EQ(seen[2], 0.f);

  s->SetMaxValue(10);
  s->SetWholeNumbers(true);
  // 3.6 rounds to 4, and in the range 0 to 10 that normalizes to 4 / 10 = 0.4.
  s->SetValue(3.6f);
  EXPECT_EQ(s->value(), 4.f);
  EXPECT_NEAR(s->normalizedValue(), 0.4f, 1e-6f);
}

TEST_F(UiWidgetsTest, TextStripsMarkupLaysOutQuadsAndRunsGeometryEffects) {
  GameObject* canvas = Canvas("Main");
  GameObject* o = Rect("Label", canvas, {0, 0}, {400, 100});
  auto* t = o->AddComponent<Text>();
  t->fontSize = 20;
  t->SetText("<b>Win</b> <color=#ff0000>10</color>\n<size=30>big</size> <nope>");
  // Recognized tags vanish from the visible text, while the unknown <nope> stays as ordinary
  // characters.
  EXPECT_EQ(t->VisibleText(), "Win 10\nbig <nope>");
  // The line break counts as a glyph too: 6 for "Win 10", 1 for the break and 10 for "big <nope>"
  // make 17. Spaces and the break also get quads, so a visible character's index times 4 is its
  // first vertex.
  EXPECT_EQ(t->GlyphCount(), 17);
  Mesh m = t->BuildMesh();
  EXPECT_EQ(m.vertices.size(), 17u * 4);
  EXPECT_EQ(m.indices.size(), 17u * 6);
  // "1" of "10" is red; "W" takes the label colour.
  EXPECT_EQ(m.vertices[4 * 4].color, (Color32{255, 0, 0, 255}));
  EXPECT_EQ(m.vertices[0].color, (Color32{255, 255, 255, 255}));
  // Narrow glyphs advance half the size: "Win 10" is 6 * 10 wide; "big <nope>" 3 * 15 + 7 * 10.
  EXPECT_FLOAT_EQ(t->preferredWidth(), 115.f);
  t->supportRichText = false;
  // With rich text off the tags are plain characters, so the visible text equals the source text.
  EXPECT_EQ(t->VisibleText(), t->text());

  // Modifiers run in component order on every build; an inactive one leaves the mesh alone.
  auto* red = o->AddComponent<Redden>();
  EXPECT_EQ(t->BuildMesh().vertices[0].color, (Color32{255, 0, 0, 255}));
  red->SetEnabled(false);
  EXPECT_EQ(t->BuildMesh().vertices[0].color, (Color32{255, 255, 255, 255}));

  // The triangle stream repeats quad corners: top left, top right, bottom right, bottom right,
  // bottom left, top left.
  t->SetText("ab");
  VertexHelper vh;
  // Each glyph is a quad of 4 shared vertices and 6 indices. Expanding the indices gives 6 stream
  // entries per glyph, so "ab" yields 12.
  Mesh two = t->BuildMesh();
  vh.AddUIVertexStream(two.vertices, two.indices);
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  ASSERT_EQ(stream.size(), 12u);
  EXPECT_EQ(stream[3].position, stream[2].position);
  EXPECT_EQ(stream[5].position, stream[0].position);
  EXPECT_LT(stream[0].position.x, stream[1].position.x);
  // Entry 4 is the bottom left corner, so this pins y as growing upwards.
  EXPECT_GT(stream[0].position.y, stream[4].position.y);

  // Wide glyphs advance the whole size.
  t->SetText("中文");
  // At font size 20 the two glyphs take 2 * 20 = 40.
  EXPECT_FLOAT_EQ(t->preferredWidth(), 40.f);
}

TEST_F(UiWidgetsTest, ImagesFillAndTakeTheirSpriteSize) {
  GameObject* canvas = Canvas("Main");
  auto* img = Rect("Bar", canvas, {0, 0}, {200, 20})->AddComponent<Image>();
  img->type = ImageType::Filled;
  img->fillMethod = FillMethod::Horizontal;
  // The fill amount is limited to 0..1 when set, so the getter returns 1 here and not 1.5.
  img->SetFillAmount(1.5f);
  EXPECT_EQ(img->fillAmount(), 1.f);
  img->SetFillAmount(0.25f);
  Mesh m = img->BuildMesh();
  ASSERT_EQ(m.vertices.size(), 4u);
  // A horizontal fill shortens the quad itself: a quarter of the 200 wide bar is 50.
  EXPECT_FLOAT_EQ(m.vertices[1].position.x - m.vertices[0].position.x, 50.f);
  img->SetFillAmount(-1);
  // -1 clamps to 0, and an image with nothing filled produces an empty mesh, not a quad of zero
  // width.
  EXPECT_TRUE(img->BuildMesh().vertices.empty());

  auto atlas = std::make_shared<SpriteAtlas>("Lobby");
  atlas->Add(MakeSprite("Area_Icon", {128, 64}));
  SpriteAtlasLibrary::Register(atlas);
  img->SetSprite(SpriteAtlasLibrary::FindSprite("Lobby/Area_Icon"));
  img->SetNativeSize();
  // The native size replaces the 200 x 20 rectangle with the sprite's own 128 x 64.
  EXPECT_EQ(RectTransformUtility::RectSize(img->transform()), Vec2(128, 64));
  // An unknown sprite in a known atlas and an unknown atlas both give null.
  EXPECT_EQ(SpriteAtlasLibrary::FindSprite("Lobby/Missing"), nullptr);
  EXPECT_EQ(SpriteAtlasLibrary::FindSprite("Nowhere/Area_Icon"), nullptr);

  // A malformed atlas is refused with a line naming its source.
  log::Capture cap;
  // The single sprite entry has a size but no name.
  EXPECT_EQ(SpriteAtlas::FromJson(nlohmann::json{{"sprites", {{{"size", {1, 2}}}}}}, "Broken"), nullptr);
  EXPECT_TRUE(cap.Contains("Broken"));
}

TEST_F(UiWidgetsTest, CrossFadeAlphaRunsOnTheRendererTintOverTime) {
  GameObject* canvas = Canvas("Main");
  auto* img = Rect("Logo", canvas, {0, 0}, {10, 10})->AddComponent<Image>();
  img->color = {1, 0.5f, 0.5f, 1};
  img->SetAlpha(0);
  img->CrossFadeAlpha(1, 1.f, true);
  // Thirty frames of 1/60 cover half of the one second fade, so alpha is near 0.5. The tolerance
  // of 0.02 is a little more than the 1/60 that one frame adds.
  app.RunFrames(30, 1.0 / 60);
  EXPECT_NEAR(img->GetAlpha(), 0.5f, 0.02f);
  EXPECT_TRUE(img->IsFading());
  // 30 + 31 = 61 frames, one more than the 60 that fill a second, so rounding in the summed frame
  // times cannot leave the fade unfinished.
  app.RunFrames(31, 1.0 / 60);
  EXPECT_EQ(img->GetAlpha(), 1.f);
  EXPECT_FALSE(img->IsFading());
  EXPECT_EQ(img->color.g, 0.5f);  // the graphic's own colour is never touched

  // On an inactive object a fade ends at once.
  img->gameObject().SetActive(false);
  img->CrossFadeAlpha(0, 2.f, false);
  // No frame has run since the call, so the two second duration was skipped.
  EXPECT_EQ(img->GetAlpha(), 0.f);
}

TEST_F(UiWidgetsTest, WidgetsBuiltFromSceneDataReadTheirFieldsAndWiredCalls) {
  auto atlas = std::make_shared<SpriteAtlas>("Lobby");
  atlas->Add(MakeSprite("Area_Icon", {64, 32}));
  // Registered before the scene loads, so "Lobby" is found directly; the handler below would fail
  // the test if any tag other than "Late" were requested.
  SpriteAtlasLibrary::Register(atlas);
  // "Late" is delivered by the request handler.
  SpriteAtlasManager::Deliver pending;
  SpriteAtlasManager::SetAtlasRequested([&](const std::string& tag, SpriteAtlasManager::Deliver d) {
    EXPECT_EQ(tag, "Late");
    // The callback is kept instead of being called, which leaves the image waiting and lets the
    // test look at it before the atlas arrives.
    pending = std::move(d);
  });
  SceneData::AddDocument("Scenes/UiWidgetsScene", R"({
    "objects": [{
      "name": "Canvas", "rect": {},
      "components": [{"type": "Canvas", "fields": {"renderMode": "ScreenSpaceOverlay", "sortingOrder": 7}},
                     {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                                         "referenceResolution": [640, 360]}}],
      "children": [
        {"name": "Label", "id": "label", "rect": {"sizeDelta": [300, 50]},
         "components": [{"type": "Text", "fields": {"text": "before", "fontSize": 30, "alignment": "MiddleCenter"}}]},
        {"name": "Icon", "rect": {"sizeDelta": [10, 10], "anchoredPosition": [0, 100]},
         "components": [{"type": "Image", "fields": {"sprite": "Lobby/Area_Icon", "raycastTarget": false}}]},
        {"name": "LateIcon", "rect": {},
         "components": [{"type": "Image", "fields": {"sprite": {"atlas": "Late", "sprite": "Star"}}}]},
        {"name": "Go", "rect": {"sizeDelta": [100, 40], "anchoredPosition": [0, -100]},
         "components": [{"type": "Image"},
                        {"type": "Button", "fields": {"onClick": [
                          {"target": {"ref": "label"}, "component": "Text", "op": "SetText", "arg": "after"}]}}]}
      ]
    }]
  })");
  // Loaded additively, beside the event system from SetUp, which the click at the end depends on.
  ASSERT_NE(SceneData::LoadScene("UiWidgetsScene", LoadSceneMode::Additive), nullptr);
  GameObject* canvas = Find("Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->GetComponent<engine::ui::Canvas>()->sortingOrder, 7);
  // Both axes agree on the scale: 1280 / 640 and 720 / 360 are 2.
  EXPECT_FLOAT_EQ(canvas->GetComponent<engine::ui::Canvas>()->ScaleFactor(), 2.f);
  auto* label = Find("Canvas/Label")->GetComponent<Text>();
  EXPECT_EQ(label->text(), "before");
  EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);
  auto* icon = Find("Canvas/Icon")->GetComponent<Image>();
  ASSERT_NE(icon->sprite(), nullptr);
  EXPECT_EQ(icon->sprite()->name, "Area_Icon");
  EXPECT_FALSE(icon->raycastTarget);

  auto* late = Find("Canvas/LateIcon")->GetComponent<Image>();
  EXPECT_EQ(late->sprite(), nullptr);
  ASSERT_TRUE(pending);
  auto lateAtlas = std::make_shared<SpriteAtlas>("Late");
  lateAtlas->Add(MakeSprite("Star"));
  // Delivery fills in an image that already exists, without loading the scene again.
  pending(lateAtlas);
  ASSERT_NE(late->sprite(), nullptr);
  EXPECT_EQ(late->sprite()->name, "Star");

  // The button sits 100 canvas units (200 pixels at scale 2) below the centre.
  PointerInput::Click(Screen({0, -200}));
  app.Tick();
  // The wired call found its target by the id "label" and passed its argument to the operation
  // named on the Text component.
  EXPECT_EQ(label->text(), "after");
}

TEST_F(UiWidgetsTest, FontsComeFromTheLibraryWithABuiltInDefault) {
  EXPECT_EQ(FontLibrary::Find("Default"), FontLibrary::Default());
  EXPECT_EQ(FontLibrary::Find("NoSuchFont"), nullptr);
  auto ko = std::make_shared<Font>();
  ko->name = "ko";
  ko->advance = 0.8f;
  FontLibrary::Register(ko);
  GameObject* canvas = Canvas("Main");
  auto* t = Rect("Label", canvas, {0, 0}, {100, 20})->AddComponent<Text>();
  // A text with no font assigned falls back to the built-in default.
  EXPECT_EQ(t->FontInUse(), FontLibrary::Default());
  t->font = FontLibrary::Find("ko");
  t->fontSize = 10;
  t->SetText("ab");
  // The advance is a fraction of the font size: 2 glyphs * 0.8 * 10 = 16.
  EXPECT_FLOAT_EQ(t->preferredWidth(), 16.f);
  // The font library is static and the fixture does not clear it, so the test removes "ko" itself.
  FontLibrary::Clear();
}

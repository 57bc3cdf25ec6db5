// Number and text widgets: rolling numbers reaching their target with the right format and
// sounds, the display formats, the three label geometry effects, the comma input field and the
// count-down behaviour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component_fixture.h"
#include "engine/animator.h"
#include "engine/decimal.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/ui/text.h"
#include "engine/ui/text_geometry.h"
#include "framework/ui/number_widgets.h"

namespace {

using comptest::BusRecorder;
using engine::Decimal;
using engine::GameObject;

// Dereferences the parse result unchecked, so it is only for literals that parse. The empty `from`
// text of the first test goes straight to SetText and not through here.
Decimal D(const char* text) { return *Decimal::Parse(text); }

class NumberWidgetsTest : public comptest::ComponentTest {
 protected:
  NumberWidgetsTest() {
    canvas = Canvas();
    label = Rect("Win", canvas, {0, 0}, {400, 60})->AddComponent<engine::ui::Text>();
    roller = label->gameObject().AddComponent<TextScrollNumber>();
    app.Tick(0.1);  // frames of 0.1 s from here on
  }
  // Ticks frames of 0.1 s until the roll ends; returns the texts shown after each frame.
  std::vector<std::string> RollOut() {
    std::vector<std::string> texts{label->text()};
    // The cap of 200 frames (20 s) keeps a roll that does not finish from hanging the test.
    for (int i = 0; i < 200 && roller->Rolling(); ++i) {
      app.Tick(0.1);
      texts.push_back(label->text());
    }
    return texts;
  }
  GameObject* canvas = nullptr;
  engine::ui::Text* label = nullptr;
  TextScrollNumber* roller = nullptr;
};

TEST_F(NumberWidgetsTest, RollsAtConstantSpeedThenJumpsToTheExactTarget) {
  struct Case {
    const char* from;  // text shown first ("" for empty)
    const char* to;
    const char* threshold;  // the last rolled value is at least this
    const char* finalText;
  };
  const Case cases[] = {{"", "50", "49", "50"}, {"0", "1000", "999", "1,000"}, {"100", "1234.5", "1233.5", "1,235"}};
  for (const Case& c : cases) {
    label->SetText(c.from);
    BusRecorder log({"slot001_045", "slot001_046"});
    roller->ScrollNumber(D(c.to), Decimal(1), false, true, true);
    std::vector<std::string> texts = RollOut();
    // Must be fatal: with three or more entries both indices used below are at least 1, so the
    // possibly empty text at index 0 is not parsed.
    ASSERT_GE(texts.size(), 3u) << c.to;
    EXPECT_EQ(texts.back(), c.finalText) << c.to;
    // The value before the jump had reached the stop threshold, and the ones before it had not.
    const Decimal beforeJump = *Decimal::Parse(texts[texts.size() - 2]);
    EXPECT_GE(beforeJump, D(c.threshold) - Decimal(1)) << c.to;  // shown rounded to whole numbers
    // The middle entry catches a roll that gets to its target early and then idles: halfway from 0
    // to 1000 the label should still be well below 999.
    EXPECT_LT(*Decimal::Parse(texts[texts.size() / 2]), D(c.threshold)) << c.to;
    EXPECT_LE(texts.size(), 13u) << c.to;  // about one second of 0.1 s frames
    EXPECT_EQ(log.Count("slot001_045"), 1);
    EXPECT_EQ(log.Count("slot001_046"), 1);
  }
}

TEST_F(NumberWidgetsTest, SameValueDownwardsZeroTimeAndBadLabelText) {
  struct Case {
    const char* what;
    const char* shown;
    const char* to;
    const char* time;
    bool audio;
    const char* finalText;
    // Expected counts of slot001_045 and slot001_046. They are kept apart because a drop to 0
    // sends just the second.
    int starts, ends;
  };
  const Case cases[] = {
      {"to the value shown: nothing", "50", "50", "1", true, "50", 0, 0},
      {"downwards to 0: at once, only the end sound", "500", "0", "1", true, "0", 0, 1},
      {"a zero time shows the target at once (no division)", "10", "70", "0", true, "70", 1, 1},
      {"without audio no sound", "0", "20", "1", false, "20", 0, 0},
      {"a label that is no number rolls from 0", "abc", "30", "1", true, "30", 1, 1},
  };
  for (const Case& c : cases) {
    label->SetText(c.shown);
    BusRecorder log({"slot001_045", "slot001_046"});
    roller->ScrollNumber(D(c.to), D(c.time), false, true, c.audio);
    // When ScrollNumber has already set the final value, Rolling() is false and no frame is
    // ticked, so the checks see what the call itself left behind.
    RollOut();
    EXPECT_EQ(label->text(), c.finalText) << c.what;
    EXPECT_EQ(log.Count("slot001_045"), c.starts) << c.what;
    EXPECT_EQ(log.Count("slot001_046"), c.ends) << c.what;
  }
}

TEST_F(NumberWidgetsTest, AHiddenLabelTakesTheNewValueAtOnceWithoutSound) {
  label->SetText("100");
  label->gameObject().SetActive(false);
  BusRecorder log({"slot001_045", "slot001_046"});
  roller->ScrollNumber(D("2500.75"), Decimal(1), true, true, true);
  EXPECT_EQ(label->text(), "2500.75");
  // Showing the label again and ticking a frame proves that no roll was left waiting while it was
  // hidden.
  label->gameObject().SetActive(true);
  app.Tick(0.1);
  EXPECT_EQ(label->text(), "2500.75");
  EXPECT_EQ(log.Count("slot001_045") + log.Count("slot001_046"), 0);
}

TEST_F(NumberWidgetsTest, DisplayFormats) {
  struct Case {
    const char* value;
    bool isFloat, isFormat;
    const char* text;
  };
  // Whole-number mode rounds halves up (0.5 gives 1) and isFormat adds the commas. With isFloat,
  // isFormat picks how the two decimals are made: on, 12.3456 is cut to 12.34; off, it is rounded
  // to 12.35. The formatted float gets no grouping, as 1234.56 shows.
  const Case cases[] = {
      {"1234567.5", false, true, "1,234,568"},
      {"1234.5", false, false, "1235"},
      {"12.3456", true, true, "12.34"},
      {"12", true, true, "12.00"},
      {"1234.567", true, true, "1234.56"},
      {"12.3456", true, false, "12.35"},
      {"0.5", false, true, "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextScrollNumber::DisplayText(D(c.value), c.isFloat, c.isFormat), c.text)
        << c.value << " " << c.isFloat << c.isFormat;
  // The number overload uses the formatted float style: 1234.567 is cut to two decimals, not
  // rounded to 1234.57.
  roller->SetText(1234.567);
  EXPECT_EQ(label->text(), "1234.56");
  // A running roll goes on and overwrites SetText at its next step.
  label->SetText("0");
  roller->ScrollNumber(Decimal(100), Decimal(1), true, true, false);
  roller->SetText(5);
  app.Tick(0.1);
  // "5.00" is how SetText(5) shows in that style, so a different text means the roll wrote after
  // it.
  EXPECT_NE(label->text(), "5.00");
}

// Per-glyph left x of a label's geometry.
std::vector<float> GlyphX(engine::ui::Text& t) {
  std::vector<float> out;
  // The geometry includes the effects attached at the time, so calling this before and after
  // adding one isolates what the effect moved.
  for (const auto& q : engine::ui::TextGeometry::Glyphs(t)) out.push_back(q.corners[0].position.x);
  return out;
}

TEST_F(NumberWidgetsTest, HorizontalSpacingFollowsTheAlignment) {
  using A = engine::ui::TextAnchor;
  struct Case {
    A alignment;
    const char* text;
    std::vector<float> moved;
  };
  // With spacing 10, glyph i in a line of n moves by 10 * i when left-aligned, 10 * (i - (n - 1))
  // when right-aligned and 10 * (i - (n - 1) / 2) when centred; for "abcd" the last gives -15, -5,
  // 5, 15. The index restarts on each line, so "cd" gets 0 and 10.
  const Case cases[] = {
      {A::MiddleCenter, "abc", {-10, 0, 10}},       {A::UpperCenter, "abcd", {-15, -5, 5, 15}},
      {A::LowerRight, "abc", {-20, -10, 0}},        {A::MiddleLeft, "abc", {0, 10, 20}},
      {A::UpperLeft, "ab\ncd", {0, 10, 20, 0, 10}},  // the line feed is a glyph of its line
  };
  for (const Case& c : cases) {
    auto* t = Rect("Spaced", canvas, {0, 0}, {400, 200})->AddComponent<engine::ui::Text>();
    t->alignment = c.alignment;
    t->SetText(c.text);
    const std::vector<float> plain = GlyphX(*t);
    auto* spacing = t->gameObject().AddComponent<TextHorizontalSpacing>();
    spacing->Spacing = 10;
    const std::vector<float> spaced = GlyphX(*t);
    ASSERT_EQ(spaced.size(), c.moved.size()) << c.text;
    for (size_t i = 0; i < spaced.size(); ++i)
      EXPECT_NEAR(spaced[i] - plain[i], c.moved[i], 1e-3f) << c.text << " glyph " << i;
  }
  engine::log::Capture capture;
  auto* lone = GameObject::Create("NoText")->AddComponent<TextHorizontalSpacing>();
  engine::ui::VertexHelper vh;
  engine::ui::UIVertex q[4];
  vh.AddUIVertexQuad(q);
  lone->ModifyMesh(vh);
  EXPECT_TRUE(capture.Contains("Missing Text component"));
}

TEST_F(NumberWidgetsTest, GradientsRecolourTheGlyphs) {
  auto* t = Rect("Jackpot", canvas, {0, 0}, {400, 200})->AddComponent<engine::ui::Text>();
  t->SetText("ab\ncd\nef");
  auto* gradient = t->gameObject().AddComponent<TextGradient>();
  gradient->topColor = {250, 0, 0, 255};
  gradient->bottomColor = {0, 0, 250, 255};
  engine::ui::Mesh mesh = t->BuildMesh();
  ASSERT_FALSE(mesh.vertices.empty());
  const engine::ui::UIVertex& top = mesh.vertices.front();    // first line, top corner
  const engine::ui::UIVertex& bottom = mesh.vertices.back();  // last line, bottom corner
  EXPECT_EQ(top.color.r, 250);
  EXPECT_EQ(top.color.b, 0);
  EXPECT_EQ(bottom.color.r, 0);
  EXPECT_EQ(bottom.color.b, 250);
  engine::Destroy(gradient);
  // The frame lets Destroy take effect, so the first gradient does not colour the mesh that the
  // next one is checked on.
  app.Tick();

  auto* bands = t->gameObject().AddComponent<UI::Extension::TextVerticalGradient>();
  t->SetText("abcde");
  mesh = t->BuildMesh();
  EXPECT_EQ(mesh.vertices.size(), 60u);  // five glyphs of twelve vertices
  EXPECT_EQ(mesh.indices.size(), 60u);   // twenty triangles
  // Within the first glyph, vertex 0 lies on the top edge, 4 at half height and 10 on the bottom
  // edge. The glyph is split at the middle into four triangles that share no vertices, hence
  // twelve.
  EXPECT_EQ(mesh.vertices[0].color, engine::ui::Color32::From(bands->colorTop));
  EXPECT_EQ(mesh.vertices[4].color, engine::ui::Color32::From(bands->colorCenter));
  EXPECT_EQ(mesh.vertices[10].color, engine::ui::Color32::From(bands->colorBottom));
  EXPECT_FLOAT_EQ(mesh.vertices[4].position.y, (mesh.vertices[0].position.y + mesh.vertices[10].position.y) / 2);
  // Products are divided by 256 and cut: 255 * 255 / 256 gives 254 and 255 * 128 / 256 gives 127,
  // so even white times white loses one step.
  EXPECT_EQ(UI::Extension::TextVerticalGradient::Multiply({255, 255, 255, 255}, {255, 128, 0, 255}),
            (engine::ui::Color32{254, 127, 0, 254}));
  bands->SetEnabled(false);
  EXPECT_EQ(t->BuildMesh().vertices.size(), 20u);  // inactive: the plain quads
}

TEST_F(NumberWidgetsTest, CommaFieldRewritesNumbersWhenEditingEnds) {
  GameObject* box = Hit("Amount", canvas, {0, 200}, {300, 40});
  auto* text = Rect("Text", box, {0, 0}, {300, 40})->AddComponent<engine::ui::Text>();
  text->raycastTarget = false;
  // The box is inactive while the field is added, so textComponent is set before the field becomes
  // active.
  box->SetActive(false);
  auto* field = box->AddComponent<InputCommaField>();
  field->textComponent = text;
  box->SetActive(true);
  EXPECT_EQ(field->contentType, engine::ui::ContentType::Custom);
  // Commas typed by hand are accepted, a fraction is rounded (1234.5 to 1,235), and text that is
  // no number empties the field.
  const std::pair<const char*, const char*> cases[] = {
      {"1234567", "1,234,567"}, {"1,234", "1,234"}, {"1234.5", "1,235"}, {"12a", ""}, {"-42", "-42"}};
  for (const auto& [typed, shown] : cases) {
    engine::log::Capture capture;
    field->SetTextWithoutNotify("");
    field->ActivateInputField();
    field->Type(typed);
    field->Submit();
    EXPECT_EQ(field->text(), shown) << typed;
    EXPECT_EQ(capture.Contains("請輸入數字"), std::string(shown).empty()) << typed;
  }
}

TEST_F(NumberWidgetsTest, CountDownBroadcastsMinutesAndSeconds) {
  // The graph's one state carries the CountDown behaviour. Its fields tie it to the float "Left",
  // which it lowers each frame, and to the bus event "Clock", on which it sends the time.
  auto controller = engine::AnimatorController::FromText(R"({"parameters": [{"name": "Left", "kind": "float"}],
      "states": [{"name": "Counting", "behaviours": [{"type": "CountDown",
        "fields": {"floatName": "Left", "SendTrigger": true, "EventName": "Clock"}}]}]})",
                                                         "count graph");
  GameObject* o = GameObject::Create("Timer");
  auto* animator = o->AddComponent<engine::Animator>();
  animator->SetController(controller);
  BusRecorder log({"Clock"});
  // Fractions of a second are cut and hours dropped: 65.6 gives 01:05, and 3700 s is 61 min 40 s,
  // shown as 01:40. The last case falls below zero within the frame (0.05 - 0.1) and still reads
  // 00:00.
  const std::pair<float, const char*> cases[] = {{65.6f, "01:05"}, {3700.1f, "01:40"}, {0.05f, "00:00"}};
  for (const auto& [left, text] : cases) {
    animator->SetFloat("Left", left);
    log.Clear();
    app.Tick(0.1);
    ASSERT_FALSE(log.Texts("Clock").empty());
    EXPECT_EQ(log.Texts("Clock").back(), text) << left;
  }
  EXPECT_LT(animator->GetFloat("Left"), 0.f);  // not clamped at zero
}

}  // namespace

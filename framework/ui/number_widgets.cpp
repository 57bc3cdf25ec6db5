/*
 * Shows numbers in labels, reworks label geometry and drives a countdown held in an animator
 * float. A roll takes its start from the label's own text, runs as a coroutine whose state lives
 * in members, and sends each value through Write and DisplayText. The mesh effects take vertices
 * from a VertexHelper: two change them in place, while the three-band gradient clears the mesh and
 * builds it anew. The comma field reacts to its own end-of-edit event, and the countdown announces
 * the time left through TriggerManager.
 */
#include "framework/ui/number_widgets.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/hash.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"

using engine::Decimal;
using engine::ui::Color32;
using engine::ui::UIVertex;

// ---- TextScrollNumber ------------------------------------------------------------------------

void TextScrollNumber::Awake() {
  // A label already assigned is kept; otherwise the Text on the same object is used.
  if (!textNumber) textNumber = GetComponent<engine::ui::Text>();
}

// For whole numbers isFormat turns group separators on. With isFloat it chooses between cutting
// and fixed decimals instead, so 1234.5 without isFormat gives 1234.50.
std::string TextScrollNumber::DisplayText(const Decimal& value, bool isFloat, bool isFormat) {
  if (!isFloat) return engine::Format(value, isFormat ? "N0" : "0");
  if (isFormat) return value.Cut(2).ToString();  // two decimals, further ones cut off
  return engine::Format(value, "0.00");
}

// Formats by the members isFloat and isFormat, so a caller must store its flags there before
// calling.
void TextScrollNumber::Write(const Decimal& value) {
  if (engine::ui::Text* t = textNumber.Get()) t->SetText(DisplayText(value, isFloat, isFormat));
}

void TextScrollNumber::SetText(double Number) {
  if (!std::isfinite(Number)) {
    engine::log::Warning("[TextScrollNumber] {}: {} is not a number to show", name(), Number);
    return;
  }
  // A finite double can still be too large for Decimal. The conversion runs before the label is
  // touched, so on overflow the old text stays.
  try {
    if (engine::ui::Text* t = textNumber.Get()) t->SetText(Decimal::FromDouble(Number).Cut(2).ToString());
  } catch (const std::overflow_error&) {
    engine::log::Warning("[TextScrollNumber] {}: {} is too large to show", name(), Number);
  }
}

void TextScrollNumber::ScrollNumber(Decimal TargetNumber_, Decimal time_, bool isFloat_, bool isFormat_,
                                    bool canPlayAudio_) {
  // The start value is read from the label rather than from CurrentNumber, so a roll that
  // interrupts another goes on from the amount on screen. An empty label counts as 0.
  Decimal current;
  if (engine::ui::Text* t = textNumber.Get(); t && !t->text().empty()) {
    if (auto parsed = Decimal::Parse(t->text())) {
      current = *parsed;
    } else {
      engine::log::Warning("[TextScrollNumber] {}: the label shows \"{}\", not a number; rolling from 0", name(),
                           t->text());
    }
  }
  if (TargetNumber_ == current) return;
  // An older roll must end first, since both would write the same label and share the same
  // members.
  StopAllCoroutines();
  if (!gameObject().ActiveInHierarchy()) {
    // A hidden label cannot run a roll: it takes the new value at once (silently, as nobody
    // sees it), so it does not show the old amount when it is shown again.
    isFloat = isFloat_;
    isFormat = isFormat_;
    CurrentNumber = TargetNumber = TargetNumber_;
    Write(TargetNumber);
    return;
  }
  roll_ = StartCoroutine(NumberStep(current, TargetNumber_, time_, isFloat_, isFormat_, canPlayAudio_));
}

engine::Routine TextScrollNumber::NumberStep(Decimal CurrentNumber_, Decimal TargetNumber_, Decimal time_,
                                             bool isFloat_, bool isFormat_, bool canPlayAudio_) {
  // The arguments are copied to members because Write reads the flags there.
  CurrentNumber = CurrentNumber_;
  TargetNumber = TargetNumber_;
  time = time_;
  isFloat = isFloat_;
  isFormat = isFormat_;
  canPlayAudio = canPlayAudio_;
  if (TargetNumber > Decimal(0) && canPlayAudio)
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot001_045, TriggerType::Trigger);
  // The loop stops a little short of the goal and the last Write closes the gap. Above 100 the
  // margin is 1, otherwise 2 percent: 500 stops at 499, 50 at 49.
  target = TargetNumber > Decimal(100) ? TargetNumber - Decimal(1) : TargetNumber * *Decimal::Parse("0.98");
  // A roll time of 0 or less has no rate: the roll shows its target in this first step.
  const bool timed = time > Decimal(0);
  // Units per second: from 0 to 500 in 2 seconds gives 250, so a frame of 0.1 seconds adds about
  // 25.
  delta = timed ? (TargetNumber - CurrentNumber) / time : Decimal(0);
  // The step for a frame time is made once and kept while frames keep that time (at a steady
  // frame rate, every frame): the product of two wide decimals costs a division.
  float stepTime = 0;
  Decimal step;
  bool haveStep = false;
  // A target below the number shown fails this test at once, so decreases jump: from 500 to 100
  // the threshold is 98 and no step runs.
  while (timed && CurrentNumber < target) {
    const float dt = engine::Time::deltaTime;
    if (!haveStep || dt != stepTime) {
      step = delta * Decimal::FromFloat(dt);
      stepTime = dt;
      haveStep = true;
    }
    CurrentNumber += step;
    Write(CurrentNumber);
    co_await engine::NextFrame{};
  }
  // Puts the exact target on the label, whichever value the last step reached.
  Write(TargetNumber);
  // Unlike the start sound, this one does not need a positive target, so a change to 0 plays only
  // the end sound.
  if (canPlayAudio) TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot001_046, TriggerType::Trigger);
}

void TextScrollNumber::ReadFields(engine::Fields& f) { f.Read("textNumber", textNumber); }

// ---- TextGradient ----------------------------------------------------------------------------

namespace {

// Clamping t keeps each channel within 0 to 255 before the cast, which drops the fraction:
// half-way from 0 to 255 gives 127.
Color32 Lerp32(Color32 a, Color32 b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  auto ch = [t](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(static_cast<float>(x) + (static_cast<float>(y) - x) * t);
  };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

engine::ui::Vec4 Average(const engine::ui::Vec4& a, const engine::ui::Vec4& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, (a.w + b.w) / 2};
}

// The current colour is overwritten only when the read succeeds, so a default survives a field
// that is not read.
void ReadColor32(engine::Fields& f, std::string_view key, Color32& out) {
  engine::Color c = out.ToColor();
  if (f.Read(key, c)) out = Color32::From(c);
}

}  // namespace

// The first pass finds the vertical extent of the whole mesh, the second colours by height within
// it. With y from 10 to 30, a vertex at 25 gets 0.75 of the way from bottom to top colour. The
// vertex's former colour, alpha included, is replaced.
void TextGradient::ModifyMesh(engine::ui::VertexHelper& vh) {
  const int n = vh.currentVertCount();
  if (n == 0) return;
  UIVertex v;
  float lowest = 0, highest = 0;
  for (int i = 0; i < n; ++i) {
    vh.PopulateUIVertex(v, i);
    // The first vertex seeds both bounds; starting from 0 would be wrong for a label lying wholly
    // above or below y = 0.
    if (i == 0 || v.position.y < lowest) lowest = v.position.y;
    if (i == 0 || v.position.y > highest) highest = v.position.y;
  }
  const float height = highest - lowest;
  for (int i = 0; i < n; ++i) {
    vh.PopulateUIVertex(v, i);
    // A flat label (no height) takes the bottom colour instead of dividing by zero.
    v.color = Lerp32(bottomColor, topColor, height > 0 ? (v.position.y - lowest) / height : 0.f);
    vh.SetUIVertex(v, i);
  }
}

void TextGradient::ReadFields(engine::Fields& f) {
  ReadColor32(f, "topColor", topColor);
  ReadColor32(f, "bottomColor", bottomColor);
}

// ---- TextVerticalGradient --------------------------------------------------------------------

namespace UI::Extension {

// Widening to int keeps the product from overflowing a byte. Dividing by 256 means full times full
// gives 254, not 255.
Color32 TextVerticalGradient::Multiply(Color32 a, Color32 b) {
  auto ch = [](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>((static_cast<int>(x) * static_cast<int>(y)) / 256);
  };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

UIVertex TextVerticalGradient::multiplyColor(UIVertex vertex, engine::Color color) const {
  vertex.color = MultiplyTextColor ? Multiply(vertex.color, Color32::From(color)) : Color32::From(color);
  return vertex;
}

UIVertex TextVerticalGradient::calcCenterVertex(const UIVertex& top, const UIVertex& bottom) const {
  UIVertex c;
  c.position = (top.position + bottom.position) * 0.5f;
  c.normal = (top.normal + bottom.normal) * 0.5f;
  c.tangent = Average(top.tangent, bottom.tangent);
  c.uv0 = Average(top.uv0, bottom.uv0);
  c.uv1 = Average(top.uv1, bottom.uv1);
  c.uv2 = {};
  c.uv3 = {};
  // The middle tint is applied to the blend of the glyph's original colours, so callers pass
  // vertices not yet recoloured with the top or bottom colour.
  c.color = MultiplyTextColor ? Multiply(Lerp32(top.color, bottom.color, 0.5f), Color32::From(colorCenter))
                              : Color32::From(colorCenter);
  return c;
}

void TextVerticalGradient::ModifyMesh(engine::ui::VertexHelper& vh) {
  if (!IsActive()) return;
  ModifyVertices(vh);
}

void TextVerticalGradient::ModifyVertices(engine::ui::VertexHelper& vh) {
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  // The stream must be copied out before this, as the glyphs are rebuilt from it.
  vh.Clear();
  // Six stream vertices make one glyph; an incomplete group at the end is dropped.
  for (size_t q = 0; q + 6 <= stream.size(); q += 6) {
    // Stream order per glyph: top left, top right, bottom right, bottom right, bottom left, top left.
    const UIVertex& tl = stream[q];
    const UIVertex& tr = stream[q + 1];
    const UIVertex& br = stream[q + 2];
    const UIVertex& bl = stream[q + 4];
    const UIVertex TL = multiplyColor(tl, colorTop), TR = multiplyColor(tr, colorTop);
    const UIVertex BR = multiplyColor(br, colorBottom), BL = multiplyColor(bl, colorBottom);
    const UIVertex L = calcCenterVertex(tl, bl), R = calcCenterVertex(tr, br);
    const int base = vh.currentVertCount();
    // Two triangles form the upper band (TL, TR, R, L) and two the lower (L, R, BR, BL). Corners
    // are repeated instead of shared, so five glyphs give 60 vertices and 20 triangles.
    for (const UIVertex* v : {&TL, &TR, &R, &R, &L, &TL, &L, &R, &BR, &BR, &BL, &L}) vh.AddVert(*v);
    for (int t = 0; t < 12; t += 3) vh.AddTriangle(base + t, base + t + 1, base + t + 2);
  }
}

void TextVerticalGradient::ReadFields(engine::Fields& f) {
  f.Read("colorTop", colorTop);
  f.Read("colorCenter", colorCenter);
  f.Read("colorBottom", colorBottom);
  f.Read("MultiplyTextColor", MultiplyTextColor);
}

}  // namespace UI::Extension

// ---- TextHorizontalSpacing -------------------------------------------------------------------

void TextHorizontalSpacing::ModifyMesh(engine::ui::VertexHelper& vh) {
  if (!IsActive() || vh.currentVertCount() == 0) return;
  engine::ui::Text* label = GetComponent<engine::ui::Text>();
  if (!label) {
    engine::log::Error("Missing Text component");
    return;
  }
  // The remainder picks the column whatever the row: value 4 gives 1, which is Center.
  const int col = static_cast<int>(label->alignment) % 3;
  const auto align = static_cast<HorizontalAligmentType>(col);

  // Lines of the shown text; every character and line feed is one quad (six stream vertices).
  std::vector<std::string> texts;
  {
    std::string visible = label->VisibleText(), cur;
    for (char c : visible) {
      if (c == '\n') {
        texts.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(c);
      }
    }
    // The last line has no line feed to close it, so it is added here, even when empty; texts
    // therefore holds at least one entry.
    texts.push_back(cur);
  }
  auto length = [](const std::string& s) {
    int n = 0;
    for (unsigned char c : s)
      if ((c & 0xC0) != 0x80) ++n;  // count code points, not bytes
    return n;
  };
  std::vector<Line> lines;
  for (size_t i = 0; i < texts.size(); ++i) {
    const bool last = i + 1 == texts.size();
    const int start = i == 0 ? 0 : lines.back().EndVertexIndex() + 1;
    // A line feed counts as a character of the line it ends. "AB\nC" gives stream ranges 0 to 17
    // and 18 to 23. An empty last line ends before its start, so the loop below skips it.
    lines.emplace_back(start, length(texts[i]) + (last ? 0 : 1));
  }

  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  const int streamSize = static_cast<int>(stream.size());
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    const int s = line.StartVertexIndex(), e = line.EndVertexIndex();
    // The extra 6 stands in for the line feed the last line lacks, so d / 6 is the count of
    // characters without the line feed on every line: two characters give d = 17 either way.
    const int d = e - s + (li + 1 == lines.size() ? 6 : 0);
    for (int j = s; j <= e; ++j) {
      // The text can call for more quads than the mesh holds; those positions are skipped.
      if (j < 0 || j >= streamSize) continue;
      const int k = (j - s) / 6;
      float offset = 0;
      switch (align) {
        case HorizontalAligmentType::Left: offset = Spacing * static_cast<float>(k); break;
        case HorizontalAligmentType::Center:
          // Spreads the offsets evenly around the middle: three characters move by -1, 0 and 1
          // times Spacing, two by -0.5 and 0.5.
          offset = Spacing * (static_cast<float>(k - d / 12) + ((d / 6) % 2 == 0 ? 0.5f : 0.f));
          break;
        // Keeps the last character in place and pushes earlier ones left: two characters move by
        // -1 and 0 times Spacing. This relies on integer division rounding toward zero.
        case HorizontalAligmentType::Right: offset = Spacing * static_cast<float>((j - d - s) / 6 + 1); break;
      }
      UIVertex v = stream[static_cast<size_t>(j)];
      v.position.x += offset;
      // Maps the six stream vertices of a quad back to its four mesh vertices; positions 3 and 5
      // repeat corners and are skipped. Stream vertex 16 is mesh vertex 11. The mesh must still
      // have four vertices per quad here, not the twelve that TextVerticalGradient produces.
      const int m = j % 6;
      if (m <= 2) vh.SetUIVertex(v, (j / 6) * 4 + m);
      else if (m == 4) vh.SetUIVertex(v, (j / 6) * 4 + 3);
    }
  }
}

void TextHorizontalSpacing::ReadFields(engine::Fields& f) { f.Read("Spacing", Spacing); }

// ---- InputCommaField -------------------------------------------------------------------------

void InputCommaField::Awake() {
  engine::ui::InputField::Awake();
  contentType = engine::ui::ContentType::Custom;
  // The callback is kept in a member so that OnDestroy can remove the same one. A payload that is
  // not a string is handled as empty text.
  listener_ = engine::Callback<const nlohmann::json&>::Bound(
      this, [this](const nlohmann::json& v) { AddComma(v.is_string() ? v.get<std::string>() : std::string()); });
  onEndEdit.AddListener(listener_);
}

void InputCommaField::OnDestroy() {
  onEndEdit.RemoveListener(listener_);
  engine::ui::InputField::OnDestroy();
}

void InputCommaField::AddComma(const std::string& str) {
  // Infinity and NaN may parse as numbers, so they are turned away here and clear the field like
  // other unusable input. An entry of 1234567 becomes 1,234,567.
  if (std::optional<double> v = engine::ParseDouble(str); v && std::isfinite(*v)) {
    SetText(engine::Format(*v, "#,0"));
    engine::log::Info("{}", text());
  } else {
    engine::log::Warning("請輸入數字");
    SetText("");
  }
}

// ---- CountDown -------------------------------------------------------------------------------

void CountDown::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&, int) {
  // The name is hashed once on entry; OnStateUpdate depends on this id.
  floatid = engine::StringToHash(floatName);
}

// The remaining time lives in the animator, not here, so other code can set or read it there. The
// broadcast goes out on every update, not once a second; 65.4 seconds left is sent as 01:05.
void CountDown::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo&, int) {
  const float v = animator.GetFloat(floatid) - engine::Time::deltaTime;
  animator.SetFloat(floatid, v);
  if (SendTrigger && !EventName.empty())
    TriggerManager::Broadcast(EventName, TriggerType::Trigger, engine::FormatTimeSpan(v, "mm\\:ss"));
}

void CountDown::ReadFields(engine::Fields& f) {
  f.Read("floatName", floatName);
  f.Read("SendTrigger", SendTrigger);
  f.Read("EventName", EventName);
}

void RegisterNumberWidgetTypes() {
  auto& r = engine::ComponentRegistry::Instance();
  r.Register<TextScrollNumber>("TextScrollNumber");
  // The shared base may already be registered, so it is added only when absent, and before the
  // effects that name it.
  if (r.Find("BaseMeshEffect") == nullptr) r.RegisterBase<engine::ui::BaseMeshEffect>("BaseMeshEffect");
  r.Register<TextGradient>("TextGradient", "BaseMeshEffect");
  r.Register<UI::Extension::TextVerticalGradient>("UI.Extension.TextVerticalGradient", "BaseMeshEffect");
  r.Register<TextHorizontalSpacing>("TextHorizontalSpacing", "BaseMeshEffect");
  r.Register<InputCommaField>("InputCommaField", "InputField").Op("AddComma", &InputCommaField::AddComma);
  // A state behaviour is not a component, so it goes into a registry of its own.
  engine::BehaviourRegistry::Instance().Register<CountDown>("CountDown");
}

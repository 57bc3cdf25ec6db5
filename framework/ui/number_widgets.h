#pragma once
// Widgets that show numbers and style labels: TextScrollNumber (a label that rolls its number
// to a new value, with start and end sounds), three geometry effects of text labels
// (TextGradient, UI::Extension::TextVerticalGradient, TextHorizontalSpacing), InputCommaField
// (an input field that writes the entered number with group separators) and CountDown (a state
// behaviour that counts an animator float down and can broadcast the time left as mm:ss).
// Number text is invariant ("." and ","), never the machine's locale.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animator.h"
#include "engine/decimal.h"
#include "engine/delegate.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_enums.h"

/// A label that rolls its number up (or jumps down) to a new value.
class TextScrollNumber : public engine::Component {
 public:
  /// The label written.
  engine::Handle<engine::ui::Text> textNumber;
  // The running roll.
  engine::Decimal CurrentNumber, TargetNumber, time;
  bool isFloat = false, isFormat = true, canPlayAudio = true;
  /// Stop threshold and rate (units per second) of the running roll.
  engine::Decimal target, delta;

  /// Rolls from the number shown to `TargetNumber` in about `time` seconds (a time of 0 or less
  /// shows the target at once); nothing when the number shown is already the target.
  void ScrollNumber(engine::Decimal TargetNumber, engine::Decimal time, bool isFloat, bool isFormat, bool canPlayAudio);
  /// Shows a value at once with exactly two decimals (cut, not rounded).
  void SetText(double Number);
  /// True while a roll runs.
  bool Rolling() const { return roll_.Running(); }
  /// The display text of a value for the two flags.
  static std::string DisplayText(const engine::Decimal& value, bool isFloat, bool isFormat);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  engine::Routine NumberStep(engine::Decimal CurrentNumber, engine::Decimal TargetNumber, engine::Decimal time,
                             bool isFloat, bool isFormat, bool canPlayAudio);
  void Write(const engine::Decimal& value);
  engine::RoutineHandle roll_;
};

/// Vertical colour gradient over the whole label (acts at every rebuild, enabled or not).
class TextGradient : public engine::ui::BaseMeshEffect {
 public:
  engine::ui::Color32 topColor{255, 255, 255, 255};
  engine::ui::Color32 bottomColor{0, 0, 0, 255};

  void ModifyMesh(engine::ui::VertexHelper& vh) override;
  void ReadFields(engine::Fields& fields) override;
};

namespace UI::Extension {

/// Three-colour gradient inside every glyph (top, middle, bottom bands), optionally multiplied
/// with the text colour.
class TextVerticalGradient : public engine::ui::BaseMeshEffect {
 public:
  engine::Color colorTop{1, 1, 1, 1};
  engine::Color colorCenter{0.5f, 0.5f, 0.5f, 1};
  engine::Color colorBottom{0, 0, 0, 1};
  bool MultiplyTextColor = false;

  void ModifyMesh(engine::ui::VertexHelper& vh) override;
  /// Rebuilds every glyph quad as twelve vertices in three colour bands.
  void ModifyVertices(engine::ui::VertexHelper& vh);
  /// Per channel (a x b) integer-divided by 256.
  static engine::ui::Color32 Multiply(engine::ui::Color32 a, engine::ui::Color32 b);
  /// The vertex recoloured with `color` (multiplied with its own colour when MultiplyTextColor).
  engine::ui::UIVertex multiplyColor(engine::ui::UIVertex vertex, engine::Color color) const;
  /// The vertex half-way between a top and a bottom vertex, coloured `colorCenter`.
  engine::ui::UIVertex calcCenterVertex(const engine::ui::UIVertex& top, const engine::ui::UIVertex& bottom) const;
  void ReadFields(engine::Fields& fields) override;
};

}  // namespace UI::Extension

/// Extra letter spacing that respects the label's alignment.
class TextHorizontalSpacing : public engine::ui::BaseMeshEffect {
 public:
  enum class HorizontalAligmentType : int32_t { Left = 0, Center = 1, Right = 2 };
  /// A line's range in the triangle stream.
  class Line {
   public:
    /// A line starting at stream vertex `startVertexIndex` with `length` characters.
    Line(int startVertexIndex, int length)
        : _startVertexIndex(startVertexIndex),
          _endVertexIndex(startVertexIndex + length * 6 - 1),
          _vertexCount(length * 6) {}
    int StartVertexIndex() const { return _startVertexIndex; }
    int EndVertexIndex() const { return _endVertexIndex; }
    int VertexCount() const { return _vertexCount; }

   private:
    int _startVertexIndex, _endVertexIndex, _vertexCount;
  };

  /// Extra horizontal distance per character, in the label's units.
  float Spacing = 1;

  void ModifyMesh(engine::ui::VertexHelper& vh) override;
  void ReadFields(engine::Fields& fields) override;
};

/// An input field that rewrites the entered number with group separators when editing ends.
class InputCommaField : public engine::ui::InputField {
 public:
  /// The end-of-edit listener: "#,0" text for a number, else a warning and an empty field.
  void AddComma(const std::string& str);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Callback<const nlohmann::json&> listener_;
};

/// State behaviour: counts an animator float down each update; can broadcast the time left.
class CountDown : public engine::StateMachineBehaviour {
 public:
  std::string floatName;
  int32_t floatid = 0;
  bool SendTrigger = false;
  std::string EventName;

  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info, int layer) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Registers the number and text widget types.
void RegisterNumberWidgetTypes();

ENGINE_UI_ENUM_NAMES(TextHorizontalSpacing::HorizontalAligmentType, {"Left", Left}, {"Center", Center},
                     {"Right", Right})

#pragma once
// Input fields: an editable single-line text shown through a text label, with a character
// limit, a content type that filters what may be typed, and a read-only switch. A click (or
// ActivateInputField) gives the field the focus; typed characters are injected with Type
// (headless: tests and scripted input play the keyboard); losing the focus, Submit or a typed
// line feed ends the edit.
//
// onValueChanged fires with the new text after every change (typing or SetText); onEndEdit
// fires with the text when an edit ends (both carry a JSON string for scene-wired calls and
// argument listeners). A text set from code is cut to the character limit but not filtered.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_enums.h"

namespace engine::ui {

/// What an input field accepts from typing.
enum class ContentType : int32_t {
  Standard = 0,
  Autocorrected = 1,
  IntegerNumber = 2,
  DecimalNumber = 3,
  Alphanumeric = 4,
  Name = 5,
  EmailAddress = 6,
  Password = 7,
  Pin = 8,
  Custom = 9,
};

/// An editable text.
class InputField : public Selectable, public IPointerClickHandler {
 public:
  /// The label that shows the text.
  Handle<Text> textComponent;
  /// Shown while the text is empty.
  Handle<Graphic> placeholder;
  /// Most characters (code points) the text may hold; 0: no limit.
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  /// Typing changes nothing while on (the field still takes the focus).
  bool readOnly = false;
  /// Fired with the text after each change.
  EventList onValueChanged;
  /// Fired with the text when an edit ends.
  EventList onEndEdit;

  /// The text.
  const std::string& text() const { return text_; }
  /// Sets the text (cut to the limit) and fires onValueChanged when it changed.
  void SetText(std::string value) { Set(std::move(value), true); }
  /// Sets the text without firing anything.
  void SetTextWithoutNotify(std::string value) { Set(std::move(value), false); }

  /// True while the field has the focus.
  bool isFocused() const { return focused_; }
  /// Gives the field the focus (and makes it the selected object).
  void ActivateInputField();
  /// Takes the focus away, ending the edit.
  void DeactivateInputField();
  /// Types characters into the focused field: printable ones are filtered by the content type
  /// and the limit, "\b" deletes the last character, "\n" ends the edit. Ignored without focus.
  void Type(std::string_view characters);
  /// Ends the edit as the enter key does.
  void Submit();

  void OnPointerClick(PointerEventData& e) override;
  void OnDeselect() override;
  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Set(std::string value, bool notify);
  bool Accepts(char32_t c) const;
  void Show();
  std::string text_;
  bool focused_ = false;
};

}  // namespace engine::ui

ENGINE_UI_ENUM_NAMES(engine::ui::ContentType, {"Standard", Standard}, {"Autocorrected", Autocorrected},
                     {"IntegerNumber", IntegerNumber}, {"DecimalNumber", DecimalNumber}, {"Alphanumeric", Alphanumeric},
                     {"Name", Name}, {"EmailAddress", EmailAddress}, {"Password", Password}, {"Pin", Pin},
                     {"Custom", Custom})

/*
 * Edits a text one code point at a time and mirrors it into a label. Type filters each character
 * and hands the new text to Set, which cuts it to the limit, stores it, refreshes the label
 * through Show and then fires onValueChanged. Typing needs the focus, which ActivateInputField
 * gives; Submit, deselection and disabling all end the edit through DeactivateInputField.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::ui {

namespace {

// Byte length of the UTF-8 sequence starting with `lead` (1 for stray bytes).
size_t SequenceLength(unsigned char lead) {
  // The lead byte's high bits give the length: 0xC3 >> 5 is 0x6, so two bytes. A stray
  // continuation byte counts as one, so callers still move forward.
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;
}

// Splits UTF-8 text into code-point substrings.
std::vector<std::string> CodePoints(std::string_view s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    // The min keeps a sequence cut off at the end of the text within bounds.
    size_t n = std::min(SequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
    out.emplace_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// Needs a non-empty sequence as CodePoints cuts it. The mask strips the length bits from the lead
// byte: for C3 A9 it is 0x1F, leaving 3, and (3 << 6) | 0x29 gives 0xE9.
char32_t Decode(const std::string& cp) {
  const unsigned char b0 = static_cast<unsigned char>(cp[0]);
  if (cp.size() == 1) return b0;
  char32_t v = b0 & (0xFF >> (cp.size() + 1));
  for (size_t i = 1; i < cp.size(); ++i) v = (v << 6) | (static_cast<unsigned char>(cp[i]) & 0x3F);
  return v;
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
// Every code point above ASCII counts as a letter, whatever its script or kind.
bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c > 0x7F; }

}  // namespace

void InputField::Set(std::string value, bool notify) {
  if (characterLimit > 0) {
    auto cps = CodePoints(value);
    if (static_cast<int>(cps.size()) > characterLimit) {
      std::string cut;
      for (int i = 0; i < characterLimit; ++i) cut += cps[static_cast<size_t>(i)];
      value = std::move(cut);
    }
  }
  // Compared after the cut: with limit 3 and text "abc", setting "abcd" changes nothing and fires
  // nothing.
  if (value == text_) {
    Show();
    return;
  }
  // Text and label are updated before the event, so listeners already see the new state.
  text_ = std::move(value);
  Show();
  if (notify) onValueChanged.Invoke(nlohmann::json(text_));
}

void InputField::Show() {
  if (Text* label = textComponent.Get()) {
    if (contentType == ContentType::Password || contentType == ContentType::Pin) {
      // One asterisk per code point, not per byte, so the mask's length matches the typed
      // characters.
      label->SetText(std::string(CodePoints(text_).size(), '*'));
    } else {
      label->SetText(text_);
    }
  }
  if (Graphic* p = placeholder.Get()) p->gameObject().SetActive(text_.empty());
}

// Judges `c` as if appended to the end of the text, the only place Type inserts. So a minus sign
// passes only while the text is empty, and a decimal number takes one point.
bool InputField::Accepts(char32_t c) const {
  const std::vector<std::string> cps = CodePoints(text_);
  switch (contentType) {
    case ContentType::IntegerNumber:
    case ContentType::Pin:
      if (IsDigit(c)) return true;
      return c == '-' && cps.empty() && contentType == ContentType::IntegerNumber;
    case ContentType::DecimalNumber:
      if (IsDigit(c)) return true;
      if (c == '-') return cps.empty();
      if (c == '.') return text_.find('.') == std::string::npos;
      return false;
    case ContentType::Alphanumeric: return IsDigit(c) || IsLetter(c);
    case ContentType::Name: return IsLetter(c) || c == ' ' || c == '\'' || c == '-';
    case ContentType::EmailAddress:
      return IsDigit(c) || IsLetter(c) ||
             (c < 0x80 &&
              std::string_view("@.!#$%&'*+-/=?^_`{|}~").find(static_cast<char>(c)) != std::string_view::npos);
    default: return c >= 0x20 && c != 0x7F;
  }
}

void InputField::Type(std::string_view characters) {
  if (!focused_ || !IsActiveAndEnabled()) return;
  for (const std::string& cp : CodePoints(characters)) {
    // A listener of onValueChanged may have ended the edit during the previous character.
    if (!focused_) return;
    // Tested before readOnly, so a read-only field can still be submitted. Characters after the
    // line break are dropped.
    if (cp == "\n" || cp == "\r") {
      Submit();
      return;
    }
    if (readOnly) continue;
    if (cp == "\b") {
      // Removes a whole code point; cutting one byte could leave a broken UTF-8 sequence.
      auto cps = CodePoints(text_);
      if (cps.empty()) continue;
      cps.pop_back();
      std::string shorter;
      for (const auto& p : cps) shorter += p;
      Set(std::move(shorter), true);
      continue;
    }
    if (characterLimit > 0 && static_cast<int>(CodePoints(text_).size()) >= characterLimit) continue;
    if (!Accepts(Decode(cp))) continue;
    Set(text_ + cp, true);
  }
}

void InputField::ActivateInputField() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  focused_ = true;
  // Without an event system the field still takes the focus. The check avoids selecting an object
  // that is already selected.
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != &gameObject())
    es->SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that ends the edit again returns early and onEndEdit
  // fires once per edit. The event system's selection is left alone.
  focused_ = false;
  onEndEdit.Invoke(nlohmann::json(text_));
}

void InputField::Submit() { DeactivateInputField(); }

void InputField::OnPointerClick(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  ActivateInputField();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  DeactivateInputField();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  // ReadFields stores the text without touching the label, so enabling brings label and
  // placeholder up to date.
  Show();
}

void InputField::OnDisable() {
  // Disabling a focused field also ends its edit and fires onEndEdit.
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::ReadFields(Fields& f) {
  Selectable::ReadFields(f);
  f.Read("textComponent", textComponent);
  f.Read("placeholder", placeholder);
  f.Read("characterLimit", characterLimit);
  f.Read("contentType", contentType);
  f.Read("readOnly", readOnly);
  std::string value;
  // Written directly instead of through Set, so loading fires no onValueChanged.
  if (f.Read("text", value)) text_ = value;
  f.Read("onValueChanged", onValueChanged);
  f.Read("onEndEdit", onEndEdit);
}

}  // namespace engine::ui

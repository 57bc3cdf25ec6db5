// Input fields driven by injected clicks and typing: focus, content types, the character
// limit, and the value-changed and end-edit events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "ui_test_util.h"

namespace {

using engine::GameObject;
using engine::ui::ContentType;
using engine::ui::InputField;
using engine::ui::PointerInput;

// Builds one 300 by 40 field with a text label under a canvas, then checks how clicks, typed
// characters and text set from code reach the stored text, the label and the events. Two listeners
// copy each event's string into vectors held by the fixture, so a test can compare the whole
// sequence of events. An injected click is followed by a tick before its effect is checked, while
// Type acts on the field at once.
class InputFieldTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    GameObject* canvas = Canvas("Canvas");
    GameObject* box = Rect("Field", canvas, {0, 0}, {300, 40});
    box->AddComponent<engine::ui::Image>();
    label = Rect("Text", box, {0, 0}, {300, 40})->AddComponent<engine::ui::Text>();
    label->raycastTarget = false;
    field = box->AddComponent<InputField>();
    field->textComponent = label;
    field->onValueChanged.AddListener([this](const nlohmann::json& v) { changes.push_back(v.get<std::string>()); });
    field->onEndEdit.AddListener([this](const nlohmann::json& v) { ends.push_back(v.get<std::string>()); });
  }
  engine::ui::Text* label = nullptr;
  InputField* field = nullptr;
  std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, ClickFocusesTypingEditsAndLineFeedEnds) {
  field->Type("ignored");  // no focus yet
  EXPECT_EQ(field->text(), "");
  PointerInput::Click(Screen({0, 0}));
  app.Tick();
  ASSERT_TRUE(field->isFocused());
  // The backspace is an edit of its own, so these four characters must give four change events:
  // "a", "ab", "a", "ac".
  field->Type("ab\bc");
  EXPECT_EQ(field->text(), "ac");
  EXPECT_EQ(label->text(), "ac");
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab", "a", "ac"}));
  field->Type("\n");
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"ac"}));
  // Losing the focus to a click elsewhere ends an edit too.
  field->ActivateInputField();
  // The field is 40 high and placed at 0, so a point 300 away misses it.
  PointerInput::Click(Screen({0, 300}));
  app.Tick();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends.size(), 2u);
}

TEST_F(InputFieldTest, ContentTypesAndLimitFilterTyping) {
  struct Case {
    ContentType type;
    int limit;
    const char* typed;
    const char* expected;
  };
  // For whole numbers "-12a-3" keeps only the leading minus, giving "-123"; for decimals "1.2.3x"
  // keeps only the first point.
  const Case cases[] = {
      {ContentType::Standard, 0, "Hi 5!", "Hi 5!"},
      {ContentType::IntegerNumber, 0, "-12a-3", "-123"},
      {ContentType::DecimalNumber, 0, "1.2.3x", "1.23"},
      {ContentType::Alphanumeric, 0, "a-b_c1", "abc1"},
      {ContentType::Standard, 3, "abcdef", "abc"},
      {ContentType::Standard, 2, "中文字", "中文"},  // the limit counts characters, not bytes
      {ContentType::Custom, 0, "1,234", "1,234"},
  };
  for (const Case& c : cases) {
    field->SetTextWithoutNotify("");
    field->contentType = c.type;
    field->characterLimit = c.limit;
    field->ActivateInputField();
    field->Type(c.typed);
    EXPECT_EQ(field->text(), c.expected) << c.typed;
    field->DeactivateInputField();
  }
  // Passwords show stars; code-set text is cut to the limit but not filtered.
  field->contentType = ContentType::Password;
  field->characterLimit = 4;
  field->SetText("secret");
  EXPECT_EQ(field->text(), "secr");
  EXPECT_EQ(label->text(), "****");
  field->readOnly = true;
  field->ActivateInputField();
  // If typing were let through, two backspaces and "zz" would turn "secr" into "sezz".
  field->Type("\b\bzz");
  EXPECT_EQ(field->text(), "secr");
}

}  // namespace

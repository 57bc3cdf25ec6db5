// Dialogs: message boxes from the shipped template (buttons, callbacks, the pool), the
// disconnect pop-up by text keys, the "ShowMsg" relay that shows each box once, the toast and
// the input mask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_data.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "framework/ui/dialogs.h"
#include "ui_services_fixture.h"

using engine::GameObject;

namespace {

// Base of the dialog tests. It loads the shipped interface scene next to the current one, so the
// boxes, the pop-up and the language table are reached through their own Instance() calls, as in
// the running program.
class DialogTest : public UiServicesTest {
 protected:
  DialogTest() {
    scene = engine::SceneData::LoadScene("UIServices", engine::LoadSceneMode::Additive);
    // One frame passes before the test body, so the scene's components have started when a test
    // first uses them.
    app.Tick();
  }
  // The path names the box called "MessageBox" under the root. Tests that need another box press
  // it through its pointer instead.
  static std::string Path(const char* button) {
    return std::string("DialogCanvas/MessageBoxRoot/MessageBox/Box/Frame/") + button;
  }
  // An unset text handle gives "(none)", so a missing label fails as a readable mismatch and not
  // as a null access.
  static std::string TextOf(const engine::Handle<engine::ui::Text>& t) { return t ? t->text() : "(none)"; }
  engine::Scene* scene = nullptr;
};

// The debug macro reports its caller as "Caller.Run", so renaming this type or its method breaks
// the text expected in the toast test.
struct Caller {
  static void Run() { KVET_DEBUG_TRACK("tracked"); }
};

}  // namespace

TEST_F(DialogTest, OneButtonBoxShowsItsTextsAndRunsItsCallbackOnce) {
  ASSERT_NE(scene, nullptr);
  MessageBoxSystem* boxes = MessageBoxSystem::Instance();
  ASSERT_NE(boxes, nullptr);
  int pressed = 0;
  CasinoMessageBox* box = boxes->OpenMessageBox(
      "Download now?", "OK", MessageBoxButtonColor::Green, [&] { ++pressed; }, "Notice");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsShown());
  EXPECT_EQ(TextOf(box->_content), "Download now?");
  EXPECT_EQ(TextOf(box->_title), "Notice");
  EXPECT_EQ(TextOf(box->_buttonTextMiddle), "OK");
  EXPECT_TRUE(box->_buttonMiddle->gameObject().ActiveSelf());
  // The one-button form uses the middle button and has to hide the side ones, which belong to the
  // same template.
  EXPECT_FALSE(box->_buttonLeft->gameObject().ActiveSelf());
  auto* img = box->_buttonMiddle->GetComponent<engine::ui::Image>();
  ASSERT_NE(img->sprite(), nullptr);
  EXPECT_EQ(img->sprite()->name, "Button_Green");

  // A real click on the camera canvas reaches the middle button.
  engine::ui::PointerInput::ClickOn(Path("ButtonMiddle"));
  app.Tick();
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(box->IsShown());
  // Closing drops the callback as well as hiding the box. A pooled box would otherwise keep the
  // reaction of its last use.
  EXPECT_FALSE(box->_onPressMiddle);
  box->OnPressMiddle();  // closed: the callback was cleared
  EXPECT_EQ(pressed, 1);
}

TEST_F(DialogTest, TwoButtonBoxesReuseClosedBoxesInTheOrderTheyClosed) {
  MessageBoxSystem* boxes = MessageBoxSystem::Instance();
  std::vector<std::string> log;
  // Texts, colours and callbacks are each given left first, then right: "No" is red and on the
  // left, "Yes" is blue and on the right.
  CasinoMessageBox* first = boxes->OpenMessageBox(
      "Leave?", "No", "Yes", MessageBoxButtonColor::Red, MessageBoxButtonColor::Blue, [&] { log.push_back("no"); },
      [&] { log.push_back("yes"); });
  CasinoMessageBox* second = boxes->OpenMessageBox("Second", "OK", MessageBoxButtonColor::Green, nullptr);
  ASSERT_NE(first, second);  // none pooled: a second box object
  EXPECT_FALSE(first->_buttonMiddle->gameObject().ActiveSelf());
  EXPECT_EQ(first->_buttonRight->GetComponent<engine::ui::Image>()->sprite()->name, "Button_Blue");

  // The boxes are closed in the reverse of the order they were opened, so the two GetBox calls
  // below can tell the order of closing from the order of opening.
  second->OnPressMiddle();  // no callback: it only closes
  first->OnPressRight();
  EXPECT_EQ(log, std::vector<std::string>{"yes"});
  // The pool is first in, first out. Both calls take their box out of it, so neither box is free
  // for the cases that follow.
  EXPECT_EQ(boxes->GetBox(), second);
  EXPECT_EQ(boxes->GetBox(), first);

  // A callback that opens another box gets a different one: the pressed box is pooled after.
  CasinoMessageBox* outer = boxes->OpenMessageBox("Outer", "Next", MessageBoxButtonColor::Purple, nullptr);
  CasinoMessageBox* inner = nullptr;
  // The callback is set on the box after opening because it has to open the next box at the moment
  // of the press.
  outer->_onPressMiddle = [&] { inner = boxes->OpenMessageBox("Inner", "OK", MessageBoxButtonColor::Green, nullptr); };
  outer->OnPressMiddle();
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(inner, outer);
  // If the pressed box went back to the pool before its callback ran, the inner dialog could get
  // that same box and then be hidden by the outer one's closing.
  EXPECT_TRUE(inner->IsShown());

  // A colour without a row leaves the button without a sprite.
  boxes->_config.Datas.clear();
  // The colour lookup is built from the rows, so it has to be rebuilt after the rows are cleared.
  boxes->_config.CreateMappingData();
  CasinoMessageBox* plain = boxes->OpenMessageBox("Plain", "OK", MessageBoxButtonColor::Red, nullptr);
  // This box is a reused one that was last opened in purple, so the check also shows that a
  // missing colour clears the sprite and does not keep the old one.
  EXPECT_EQ(plain->_buttonMiddle->GetComponent<engine::ui::Image>()->sprite(), nullptr);
}

TEST_F(DialogTest, PopUpShowsLocalisedKeysAndRunsOnlyTheNewestReaction) {
  Language* lang = Language::Instance();
  ASSERT_NE(lang, nullptr);
  // The table holds lower-case keys while the calls below pass "Lobby_Disconnected" and
  // "Lobby_Define", so the lookup has to ignore case.
  lang->_currentLobbyTable["lobby_disconnected"] = "Connection lost";
  lang->_currentLobbyTable["lobby_define"] = "OK";
  PopUpPanel* popup = PopUpPanel::Instance();
  ASSERT_NE(popup, nullptr);
  std::vector<std::string> acted;
  PopUpPanel::OpenPanel("Game_Disconnected", "Lobby_Define", true, [&] { acted.push_back("first"); });
  // Opening the panel again replaces both the text and the reaction. The first reaction is
  // dropped, not queued, and does not run on the click below.
  PopUpPanel::OpenPanel("Lobby_Disconnected", "Lobby_Define", false, [&] { acted.push_back("second"); });
  EXPECT_TRUE(popup->_panel->ActiveSelf());
  EXPECT_EQ(popup->_infoText->text(), "Connection lost");
  EXPECT_EQ(popup->_buttonText->text(), "OK");

  engine::ui::PointerInput::ClickOn("DialogCanvas/PopUpPanel/Panel/Button");
  app.Tick();
  EXPECT_EQ(acted, std::vector<std::string>{"second"});
  EXPECT_FALSE(popup->_panel->ActiveSelf());
  // The button is switched off on its own as well as the panel, so opening the panel has to switch
  // both on again.
  EXPECT_FALSE(popup->_button->gameObject().ActiveSelf());
}

TEST_F(DialogTest, ShowMsgShowsEachBoxOnceUntilItIsTakenDown) {
  std::vector<std::string> box;
  // The parameter of "ShowMsg" is itself an event name. The relay sends its Trigger or UnTrigger
  // on to that event, and these two callbacks record what arrives.
  TriggerManager::Bind("ShowWait",
                       TriggerCallBack::From([&](const std::string&, const engine::Boxed&) { box.push_back("show"); }),
                       TriggerCallBack::From([&](const std::string&, const engine::Boxed&) { box.push_back("hide"); }));
  TriggerManager::Broadcast("ShowMsg", TriggerType::Trigger, "ShowWait");
  // This second request is swallowed, because "ShowWait" is already listed as shown.
  TriggerManager::Broadcast("ShowMsg", TriggerType::Trigger, "ShowWait");
  EXPECT_EQ(box, std::vector<std::string>{"show"});
  // Taking the box down also removes its name from the list, which lets the next Trigger through
  // again.
  TriggerManager::Broadcast("ShowMsg", TriggerType::UnTrigger, "ShowWait");
  TriggerManager::Broadcast("ShowMsg", TriggerType::Trigger, "ShowWait");
  EXPECT_EQ(box, (std::vector<std::string>{"show", "hide", "show"}));

  engine::log::Capture cap;
  TriggerManager::Broadcast("ShowMsg", TriggerType::UnTrigger, "MessageBox_Error13");
  EXPECT_TRUE(cap.Contains(">>> DestoryMsgBox() don't find ：MessageBox_Error13"));
  // The failed removal leaves the list untouched. The one entry comes from the last Trigger of
  // "ShowWait".
  EXPECT_EQ(MessageMgr::instance()->MsgBoxLog, std::vector<std::string>{"ShowWait"});
}

TEST_F(DialogTest, ToastIsMadeOnceAndShowsTheNewestText) {
  KvetCore::HintSystem::Hint(KvetCore::HintType::Float, "Sent.");
  GameObject* toast = engine::Find("CanvasTextHint");
  ASSERT_NE(toast, nullptr);
  auto* controller = toast->GetComponent<KvetCore::HintController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->Detail->text(), "Sent.");
  // A new toast spends its first frame in the Hidden state and enters the requested one in the
  // second, so two frames are needed before the state is checked.
  app.Tick();
  app.Tick();
  EXPECT_EQ(controller->Anim->CurrentStateName(), "Float");

  KvetCore::HintSystem::Hint(KvetCore::HintType::Static, "Please wait");
  app.Tick();
  // The second hint reuses the same object, and its text and state simply replace those of the
  // first.
  EXPECT_EQ(engine::Find("CanvasTextHint"), toast);
  EXPECT_EQ(controller->Detail->text(), "Please wait");
  EXPECT_EQ(controller->Anim->CurrentStateName(), "Static");

  engine::log::Capture cap;
  KvetCore::HintSystem::Debug("note");
  EXPECT_TRUE(cap.Contains("【Debug】 - note"));
  Caller::Run();
  EXPECT_TRUE(cap.Contains("【Debug】 - tracked \r\n 呼叫方《Caller.Run》"));
  // A toast never blocks the buttons below it.
  EXPECT_FALSE(toast->GetComponent<engine::ui::CanvasGroup>()->blocksRaycasts);
}

TEST_F(DialogTest, InputMaskIsSwitchedOverTheBus) {
  std::vector<std::string> mask;
  TriggerManager::Bind(
      "OpenMask", TriggerCallBack::From([&](const std::string& p, const engine::Boxed&) { mask.push_back("on" + p); }),
      TriggerCallBack::From([&](const std::string& p, const engine::Boxed&) { mask.push_back("off" + p); }));
  // Both messages carry an empty parameter; otherwise it would show up behind "on" or "off" in the
  // record.
  UIMaskController::OpenMask();
  UIMaskController::CloseMask();
  EXPECT_EQ(mask, (std::vector<std::string>{"on", "off"}));
}

TEST_F(DialogTest, AFloatingToastFadesInRisesAndFadesOutThenHides) {
  KvetCore::HintSystem::Hint(KvetCore::HintType::Float, "Saved.");
  GameObject* toast = engine::Find("CanvasTextHint");
  ASSERT_NE(toast, nullptr);
  auto* group = toast->GetComponent<engine::ui::CanvasGroup>();
  engine::Transform* frame = toast->transform().Find("Frame");
  ASSERT_NE(frame, nullptr);
  auto* controller = toast->GetComponent<KvetCore::HintController>();
  app.Tick(0.1);  // Hidden: invisible
  EXPECT_EQ(group->alpha, 0.f);
  app.Tick(0.1);  // Float entered
  EXPECT_EQ(controller->Anim->CurrentStateName(), "Float");
  app.RunFrames(3, 0.1);
  EXPECT_FLOAT_EQ(group->alpha, 1.f);
  // The height is kept as a reference for the later check, since the frame goes on rising after
  // the toast is fully opaque. Its resting height is -200.
  const float y = frame->Rect().anchoredPosition.y;
  EXPECT_GT(y, -200.f);
  app.RunFrames(5, 0.1);
  EXPECT_GT(frame->Rect().anchoredPosition.y, y);  // still rising
  app.RunFrames(8, 0.1);                           // past the end: back to Hidden
  EXPECT_EQ(controller->Anim->CurrentStateName(), "Hidden");
  EXPECT_EQ(group->alpha, 0.f);

  // The static form has to undo what the floating one left behind: alpha 0 and a raised frame. It
  // is opaque without a fade and sits at the resting height again.
  KvetCore::HintSystem::Hint(KvetCore::HintType::Static, "Please wait");
  app.RunFrames(2, 0.1);
  EXPECT_EQ(controller->Anim->CurrentStateName(), "Static");
  EXPECT_EQ(group->alpha, 1.f);
  EXPECT_EQ(frame->Rect().anchoredPosition.y, -200.f);
}

/*
 * Shows short messages to the player in several ways: pooled message boxes with one or two
 * buttons, a single shared pop-up panel, messages switched on and off by trigger id, and a toast
 * canvas. MessageBoxSystem takes a box from its pool or makes one and opens it with sprites looked
 * up by button colour; a press runs the caller's callback, then Close hides the box and hands it
 * back. PopUpPanel and MessageBoxSystem are reached through handles that their Awake sets, so they
 * answer calls only once a component has woken. MessageMgr and UIMaskController show nothing
 * themselves but broadcast triggers for listeners elsewhere.
 */
#include "framework/ui/dialogs.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/image.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/localisation/language.h"
#include "framework/ui/ui_fields.h"

namespace {

// A function-local static is built on first use, so the handle is ready whichever component wakes
// first.
engine::Handle<MessageBoxSystem>& BoxSystemHandle() {
  static engine::Handle<MessageBoxSystem> h;
  return h;
}

engine::Handle<PopUpPanel>& PopUpHandle() {
  static engine::Handle<PopUpPanel> h;
  return h;
}

// A label left unset in the template is skipped, so a template may leave out the title, for
// instance.
void SetLabel(const engine::Handle<engine::ui::Text>& label, const std::string& text) {
  if (engine::ui::Text* t = label.Get()) t->SetText(text);
}

// Prefers the graphic the button itself tints and falls back to an Image on the button's own
// object. With neither, the sprite is dropped. A null sprite, as for a colour without a row, is
// passed on to the image.
void SetButtonSprite(const engine::Handle<engine::ui::Button>& button,
                     std::shared_ptr<const engine::ui::Sprite> sprite) {
  engine::ui::Button* b = button.Get();
  if (!b) return;
  engine::ui::Image* img = dynamic_cast<engine::ui::Image*>(b->targetGraphic.Get());
  if (!img) img = b->GetComponent<engine::ui::Image>();
  if (img) img->SetSprite(std::move(sprite));
}

void ShowButton(const engine::Handle<engine::ui::Button>& button, bool shown) {
  if (engine::ui::Button* b = button.Get()) b->gameObject().SetActive(shown);
}

// Without a live Language the key itself is returned, so the player sees the id instead of an
// empty label.
std::string Localised(const std::string& key) {
  Language* lang = Language::Instance();
  return lang ? lang->GetText(key) : key;
}

}  // namespace

// ---- configuration -----------------------------------------------------------------------

void MessageBoxButtonData::ReadFields(engine::Fields& f) {
  f.Read("Color", Color);
  ReadSpriteField(f, "ButtonSprite", ButtonSprite);
}

// Starts from an empty map, so it can be called again after Datas changes. When two rows share a
// colour, the later row wins.
void CasinoMessageBoxConfig::CreateMappingData() {
  _buttonMapping.clear();
  for (const auto& row : Datas) _buttonMapping[static_cast<int32_t>(row.Color)] = row.ButtonSprite;
}

// Finds only what CreateMappingData has copied from Datas; a colour without a row gives null.
std::shared_ptr<const engine::ui::Sprite> CasinoMessageBoxConfig::GetButtonSprite(MessageBoxButtonColor color) const {
  auto it = _buttonMapping.find(static_cast<int32_t>(color));
  return it == _buttonMapping.end() ? nullptr : it->second;
}

void CasinoMessageBoxConfig::ReadFields(engine::Fields& f) { f.Read("Datas", Datas); }

// ---- CasinoMessageBox --------------------------------------------------------------------

void CasinoMessageBox::Awake() {
  // The buttons are wired as soon as the box exists, so a press in its first frame counts.
  const std::pair<engine::Handle<engine::ui::Button>*, void (CasinoMessageBox::*)()> wiring[] = {
      {&_buttonLeft, &CasinoMessageBox::OnPressLeft},
      {&_buttonRight, &CasinoMessageBox::OnPressRight},
      {&_buttonMiddle, &CasinoMessageBox::OnPressMiddle}};
  for (const auto& [button, press] : wiring)
    if (engine::ui::Button* b = button->Get()) b->onClick.AddListener(engine::Callback<>::Bind(this, press));
}

void CasinoMessageBox::OnDestroy() {
  // Must list the same button and method pairs as Awake: a listener is removed by binding the same
  // object and method again.
  const std::pair<engine::Handle<engine::ui::Button>*, void (CasinoMessageBox::*)()> wiring[] = {
      {&_buttonLeft, &CasinoMessageBox::OnPressLeft},
      {&_buttonRight, &CasinoMessageBox::OnPressRight},
      {&_buttonMiddle, &CasinoMessageBox::OnPressMiddle}};
  for (const auto& [button, press] : wiring)
    if (engine::ui::Button* b = button->Get()) b->onClick.RemoveListener(engine::Callback<>::Bind(this, press));
}

// One-button form. Everything is filled in before the box's object is activated, so it never
// appears with the texts of an earlier message. The left and right buttons are hidden because a
// pooled box may last have been used with two.
void CasinoMessageBox::Open(const std::string& content, const std::string& middleButtonText,
                            std::shared_ptr<const engine::ui::Sprite> middleButtonSprite, const std::string& title,
                            std::function<void()> onPressButton) {
  SetLabel(_buttonTextMiddle, middleButtonText);
  SetButtonSprite(_buttonMiddle, std::move(middleButtonSprite));
  SetLabel(_content, content);
  SetLabel(_title, title);
  _onPressMiddle = std::move(onPressButton);
  ShowButton(_buttonMiddle, true);
  ShowButton(_buttonLeft, false);
  ShowButton(_buttonRight, false);
  (_obj ? _obj.Get() : &gameObject())->SetActive(true);
}

// Two-button form; it hides the middle button for the same reason that the one-button form hides
// the outer two.
void CasinoMessageBox::Open(const std::string& content, const std::string& leftButtonText,
                            const std::string& rightButtonText, std::shared_ptr<const engine::ui::Sprite> leftSprite,
                            std::shared_ptr<const engine::ui::Sprite> rightSprite, const std::string& title,
                            std::function<void()> onPressLeft, std::function<void()> onPressRight) {
  SetLabel(_buttonTextLeft, leftButtonText);
  SetLabel(_buttonTextRight, rightButtonText);
  SetButtonSprite(_buttonLeft, std::move(leftSprite));
  SetButtonSprite(_buttonRight, std::move(rightSprite));
  SetLabel(_content, content);
  SetLabel(_title, title);
  _onPressLeft = std::move(onPressLeft);
  _onPressRight = std::move(onPressRight);
  ShowButton(_buttonMiddle, false);
  ShowButton(_buttonLeft, true);
  ShowButton(_buttonRight, true);
  (_obj ? _obj.Get() : &gameObject())->SetActive(true);
}

// Also false while a parent object is inactive, even if the box itself was opened. Without _obj
// the component's own object counts as the box.
bool CasinoMessageBox::IsShown() const {
  const engine::GameObject* o = _obj ? _obj.Get() : &gameObject();
  return o->ActiveInHierarchy();
}

// Dropping the callbacks releases whatever they captured, which would otherwise live on while the
// box waits in the pool. Without a live MessageBoxSystem the box is only hidden.
void CasinoMessageBox::Close() {
  _onPressLeft = nullptr;
  _onPressRight = nullptr;
  _onPressMiddle = nullptr;
  (_obj ? _obj.Get() : &gameObject())->SetActive(false);
  if (MessageBoxSystem* system = MessageBoxSystem::Instance()) system->ReturnToPool(this);
}

void CasinoMessageBox::Press(std::function<void()>& callback) {
  // The callback may destroy the box; the handle then turns null and Close is skipped.
  engine::Handle<CasinoMessageBox> self(this);
  // Running a copy keeps the function alive when the callback closes the box, since Close clears
  // the member. The box returns to the pool only in Close, so a follow-up message opened from the
  // callback through MessageBoxSystem gets another box.
  std::function<void()> run = callback;  // the callback may reopen this very box
  if (run) run();
  if (self) Close();
}

void CasinoMessageBox::OnPressLeft() { Press(_onPressLeft); }
void CasinoMessageBox::OnPressRight() { Press(_onPressRight); }
void CasinoMessageBox::OnPressMiddle() { Press(_onPressMiddle); }

void CasinoMessageBox::ReadFields(engine::Fields& f) {
  f.Read("_obj", _obj);
  f.Read("_title", _title);
  f.Read("_content", _content);
  f.Read("_buttonTextLeft", _buttonTextLeft);
  f.Read("_buttonTextRight", _buttonTextRight);
  f.Read("_buttonTextMiddle", _buttonTextMiddle);
  f.Read("_buttonLeft", _buttonLeft);
  f.Read("_buttonRight", _buttonRight);
  f.Read("_buttonMiddle", _buttonMiddle);
}

// ---- MessageBoxSystem --------------------------------------------------------------------

MessageBoxSystem* MessageBoxSystem::Instance() { return BoxSystemHandle().Get(); }

// The first live system keeps the handle; a later one builds its own colour map but is not reached
// through Instance. The map is built from Datas, so ReadFields must have run before.
void MessageBoxSystem::Awake() {
  _config.CreateMappingData();
  if (BoxSystemHandle()) return;
  BoxSystemHandle() = engine::Handle<MessageBoxSystem>(this);
  engine::DontDestroyOnLoad(&gameObject());  // keeps the root of its tree
}

// Reuses the box that has waited longest. Handles whose box has been destroyed are discarded on
// the way, and a new box is made only once the pool is empty. The result is null when the template
// cannot be made or holds no CasinoMessageBox.
CasinoMessageBox* MessageBoxSystem::GetBox() {
  while (!_pool.empty()) {
    engine::Handle<CasinoMessageBox> h = _pool.front();
    _pool.pop_front();
    if (h) return h.Get();
  }
  engine::Transform* parent = _root ? &_root->transform() : nullptr;
  engine::GameObject* obj = engine::Instantiate(_boxPrefab, parent, false);
  if (!obj) {
    engine::log::Error("[MessageBoxSystem] the box template \"{}\" cannot be made", _boxPrefab.Path());
    return nullptr;
  }
  engine::Transform& t = obj->transform();
  t.SetPosition({0, 0, 0});
  t.SetRotation(engine::Quat::Identity());
  // Comes after the world position is set, because that can leave a local depth. Under an
  // unscaled, unrotated root at depth 100, world depth 0 means local depth -100, and this line
  // puts the box back into the root's plane.
  t.localPosition.z = 0;
  auto* box = obj->GetComponentInChildren<CasinoMessageBox>(true);
  if (!box) engine::log::Error("[MessageBoxSystem] the box template \"{}\" has no CasinoMessageBox", _boxPrefab.Path());
  return box;
}

void MessageBoxSystem::ReturnToPool(CasinoMessageBox* box) {
  if (!box) return;
  // A box can be closed twice for one press: by its own callback, then by Press. Listed twice, it
  // would be handed to two messages at once.
  if (std::any_of(_pool.begin(), _pool.end(), [box](const auto& h) { return h.Get() == box; })) return;
  _pool.emplace_back(box);
}

// Returns null when no box can be had, and the callback is then never run. The pointer stands for
// this message only: after Close the same box may be given to a later one.
CasinoMessageBox* MessageBoxSystem::OpenMessageBox(const std::string& content, const std::string& middleButtonText,
                                                   MessageBoxButtonColor buttonColor,
                                                   std::function<void()> onPressButton, const std::string& title) {
  CasinoMessageBox* box = GetBox();
  if (!box) return nullptr;
  box->Open(content, middleButtonText, _config.GetButtonSprite(buttonColor), title, std::move(onPressButton));
  return box;
}

// As the one-button form, but each button's colour is looked up separately.
CasinoMessageBox* MessageBoxSystem::OpenMessageBox(const std::string& content, const std::string& leftButtonText,
                                                   const std::string& rightButtonText,
                                                   MessageBoxButtonColor buttonColorL,
                                                   MessageBoxButtonColor buttonColorR,
                                                   std::function<void()> onPressLeft,
                                                   std::function<void()> onPressRight, const std::string& title) {
  CasinoMessageBox* box = GetBox();
  if (!box) return nullptr;
  box->Open(content, leftButtonText, rightButtonText, _config.GetButtonSprite(buttonColorL),
            _config.GetButtonSprite(buttonColorR), title, std::move(onPressLeft), std::move(onPressRight));
  return box;
}

void MessageBoxSystem::ReadFields(engine::Fields& f) {
  f.Read("_root", _root);
  f.Read("_boxPrefab", _boxPrefab);
  // The settings come either as a string naming a separate asset or written inline.
  if (const nlohmann::json* c = f.Raw("_config")) {
    if (c->is_string()) {
      const std::string path = c->get<std::string>();
      auto data = engine::Resources::LoadJson(path);
      if (!data) {
        // A missing asset is reported against the field and leaves _config as it was.
        f.Error("_config", "no settings asset \"" + path + "\"");
      } else {
        // The nested reader has its own context carrying the asset's path, since the fields come
        // from that asset and not from this component's data.
        engine::Fields nested(*data,
                              engine::FieldContext{path, "", "CasinoMessageBoxConfig", nullptr, nullptr, nullptr});
        _config.ReadFields(nested);
      }
    } else {
      f.Read("_config", _config);
    }
  }
}

// ---- PopUpPanel --------------------------------------------------------------------------

PopUpPanel* PopUpPanel::Instance() { return PopUpHandle().Get(); }

// The panel that woke last takes over, unlike MessageBoxSystem, where the first live one stays.
void PopUpPanel::Awake() { PopUpHandle() = engine::Handle<PopUpPanel>(this); }

// Both texts are language keys. There is one panel, so a second call while it is open replaces the
// texts and the press action of the first.
void PopUpPanel::OpenPanel(const std::string& infoTextID, const std::string& buttonTextID, bool isButtonOn,
                           std::function<void()> actOnPress) {
  PopUpPanel* self = Instance();
  if (!self) {
    engine::log::Error("[PopUpPanel] no pop-up panel exists; \"{}\" is not shown", infoTextID);
    return;
  }
  engine::Handle<PopUpPanel> handle(self);
  if (engine::ui::Button* b = self->_button.Get()) {
    // Removes the action of the previous message, which would otherwise run again on this press.
    b->onClick.RemoveAllListeners();
    // Captures copies, because the arguments are gone by the time of the press, and a handle,
    // because the panel may be destroyed before it.
    b->onClick.AddListener([handle, isButtonOn, actOnPress] {
      PopUpPanel* p = handle.Get();
      if (!p) return;
      // Hidden before the action runs, so an action that opens the panel for a next message is not
      // undone here.
      if (engine::GameObject* panel = p->_panel.Get()) panel->SetActive(false);
      if (engine::ui::Button* button = p->_button.Get()) button->gameObject().SetActive(isButtonOn);
      if (actOnPress) actOnPress();
    });
  }
  SetLabel(self->_infoText, Localised(infoTextID));
  SetLabel(self->_buttonText, Localised(buttonTextID));
  if (engine::GameObject* panel = self->_panel.Get()) panel->SetActive(true);
}

void PopUpPanel::ReadFields(engine::Fields& f) {
  f.Read("_panel", _panel);
  f.Read("_infoText", _infoText);
  f.Read("_buttonText", _buttonText);
  f.Read("_button", _button);
}

// ---- MessageMgr --------------------------------------------------------------------------

void MessageMgr::Awake() {
  showMsg_ = TriggerManager::Connect(TriggerIDCollection::Language::ShowMsg,
                                     TriggerCallBack::Bind(this, &MessageMgr::CreateMsgBox),
                                     TriggerCallBack::Bind(this, &MessageMgr::DestoryMsgBox));
}

// The text received is itself a trigger id. An id already in MsgBoxLog is ignored, so showing A
// twice and then hiding it once broadcasts one Trigger and one UnTrigger.
void MessageMgr::CreateMsgBox(const std::string& s, const engine::Boxed&) {
  if (std::find(MsgBoxLog.begin(), MsgBoxLog.end(), s) != MsgBoxLog.end()) return;
  TriggerManager::Broadcast(s, TriggerType::Trigger);
  AddID(s);
}

// Only an id that CreateMsgBox has logged is untriggered; any other is noted in the log and goes
// no further.
void MessageMgr::DestoryMsgBox(const std::string& s, const engine::Boxed&) {
  if (std::find(MsgBoxLog.begin(), MsgBoxLog.end(), s) == MsgBoxLog.end()) {
    engine::log::Info(">>> DestoryMsgBox() don't find ：" + s);
    return;
  }
  TriggerManager::Broadcast(s, TriggerType::UnTrigger);
  RemoveID(s);
}

void MessageMgr::AddID(const std::string& s) { MsgBoxLog.push_back(s); }

// Erasing one entry is enough, as CreateMsgBox does not log an id twice.
void MessageMgr::RemoveID(const std::string& s) {
  auto it = std::find(MsgBoxLog.begin(), MsgBoxLog.end(), s);
  if (it != MsgBoxLog.end()) MsgBoxLog.erase(it);
}

// ---- UIMaskController --------------------------------------------------------------------

void UIMaskController::OpenMask() {
  TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::OpenMask, TriggerType::Trigger, "");
}
void UIMaskController::CloseMask() {
  // Closing is the UnTrigger of the same OpenMask id; there is no separate id for it here.
  TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::OpenMask, TriggerType::UnTrigger, "");
}

// ---- KvetCore::HintSystem ----------------------------------------------------------------

namespace KvetCore {

// The text is set even without an animator. A type other than Static or Float changes the text but
// starts no animation.
void HintController::SetText(HintType type, const std::string& detail) {
  if (engine::ui::Text* t = Detail.Get()) t->SetText(detail);
  engine::Animator* anim = Anim.Get();
  if (!anim) return;
  if (type == HintType::Static) anim->SetTrigger("HintStatic");
  else if (type == HintType::Float) anim->SetTrigger("HintFloat");
}

void HintController::ReadFields(engine::Fields& f) {
  f.Read("Detail", Detail);
  f.Read("Anim", Anim);
}

// One canvas serves all toasts: a new hint overwrites the text of the one before, even if that is
// still showing.
void HintSystem::Hint(HintType type, const std::string& detail) {
  engine::GameObject* obj = engine::Find("CanvasTextHint");
  if (!obj) {
    obj = engine::Instantiate(engine::TemplateRef("Prototype/CanvasTextHint"), nullptr, true);
    if (!obj) {
      engine::log::Error("[HintSystem] the toast template \"Prototype/CanvasTextHint\" is missing; \"{}\" is not shown",
                         detail);
      return;
    }
    obj->transform().SetPosition({0, 0, 0});
    obj->transform().SetRotation(engine::Quat::Identity());
    // The name must match the one searched for above, or the next hint would not find this canvas
    // and would create another.
    obj->SetName("CanvasTextHint");
  }
  if (auto* controller = obj->GetComponentInChildren<HintController>(true)) controller->SetText(type, detail);
  else engine::log::Error("[HintSystem] \"CanvasTextHint\" has no HintController");
}

void HintSystem::Debug(const std::string& detail) {
  Hint(HintType::Float, detail);
  engine::log::Info("【Debug】 - " + detail);
}

// For "void ui::Shop::Buy(int n)" the steps give "void ui::Shop::Buy", then "ui::Shop::Buy", then
// class "Shop" and method "Buy". A null caller leaves both names empty.
void HintSystem::DebugTrack(const std::string& detail, const char* caller) {
  // "ret Ns::Class::Method(args)" -> class "Class", method "Method". The argument list is the
  // last parenthesised group (a namespace may be written "(anonymous namespace)").
  std::string fn = caller ? caller : "";
  const size_t close = fn.rfind(')');
  if (close != std::string::npos) {
    int depth = 0;
    // Walks back from the last closing parenthesis, counting depth, to its partner. In "void
    // A::F(std::function<void()>)" the inner pair raises the depth to 2 and back to 1, so the cut
    // falls right after F. Anything behind the list, such as "const", goes too.
    for (size_t i = close + 1; i-- > 0;) {
      if (fn[i] == ')') ++depth;
      else if (fn[i] == '(' && --depth == 0) {
        fn.resize(i);
        break;
      }
    }
  }
  // Drops the return type. It must follow the cut above, as arguments can contain spaces.
  // "(anonymous namespace)::Foo::Bar" becomes "namespace)::Foo::Bar", whose leftover is removed
  // with the outer scope below.
  const size_t space = fn.rfind(' ');
  if (space != std::string::npos) fn = fn.substr(space + 1);
  // Without "::" the caller is a free function: the class stays empty and the whole name is the
  // method.
  std::string cls, method = fn;
  const size_t sep = fn.rfind("::");
  if (sep != std::string::npos) {
    method = fn.substr(sep + 2);
    cls = fn.substr(0, sep);
    // Keeps only the innermost scope, so "ui::Shop" becomes "Shop".
    const size_t outer = cls.rfind("::");
    if (outer != std::string::npos) cls = cls.substr(outer + 2);
  }
  Hint(HintType::Float, detail);
  engine::log::Info("【Debug】 - " + detail + " \r\n 呼叫方《" + cls + "." + method + "》");
}

}  // namespace KvetCore

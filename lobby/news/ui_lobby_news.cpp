/*
 * Drives a paged picture view beside a column of title toggles, with the toggles as the route to a
 * page. UpdateUI copies the open data into _eventDatas and _currentSprites, rebuilds the toggles
 * and switches the first one on. A toggle's listener calls LoadPanelSprite, which sets the index
 * and draws three pictures; AddIndex and MinusIndex get there by switching a toggle on. The timer
 * in Update and the drag listener let the flip view move first and change the page in its
 * callback. _eventDatas and _currentSprites share length and order, so one index serves both.
 */
#include "lobby/news/ui_lobby_news.h"

#include <nlohmann/json.hpp>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/world.h"
#include "framework/flow/scene_loading.h"
#include "framework/localisation/language.h"

namespace {

// Plain wall time without a zone offset; the due time and the test in Update both use it.
int64_t NowMillis() { return engine::Clock().WallMillis(); }

}  // namespace

// ---- indices --------------------------------------------------------------------------------

void UILobbyNews::SetCurrentSpriteIndex(int32_t value) {
  // With 3 pages, 3 becomes 0 and -1 becomes 2. This is no modulo: 5 also becomes 0. With no pages
  // each value ends as 0.
  const int32_t n = PageCount();
  if (value >= n) value = 0;
  else if (value < 0) value = n > 0 ? n - 1 : 0;
  _currentSpriteIndex = value;
}

int32_t UILobbyNews::NextSpriteIndex() const {
  // On page 2 of 3 this gives 0; with one page or none it stays 0.
  return _currentSpriteIndex + 1 >= PageCount() ? 0 : _currentSpriteIndex + 1;
}

int32_t UILobbyNews::PriviousSpriteIndex() const {
  const int32_t n = PageCount();
  // On page 0 of 3 this gives 2; with no pages it gives 0 instead of -1.
  return _currentSpriteIndex - 1 < 0 ? (n > 0 ? n - 1 : 0) : _currentSpriteIndex - 1;
}

std::string UILobbyNews::UIName() const {
  // The same panel serves two scenes; closing and forgetting it must name the one it is in.
  if (const engine::Scene* scene = gameObject().scene(); scene != nullptr && !scene->Name().empty())
    return scene->Name();
  return std::string(SceneName::LobbyActivity);
}

// ---- opening --------------------------------------------------------------------------------

void UILobbyNews::UpdateUI() {
  auto data = std::dynamic_pointer_cast<LobbyEventUIData>(RawData);
  // Data of another type is reported, while a panel opened with no data at all is silently empty.
  if (RawData && !data) engine::log::Warning("[UILobbyNews] {}: the open data holds no news pages", UIName());
  _eventDatas = data ? data->LayoutDatas : std::vector<LobbyEventUILayoutData>{};
  _currentSprites.clear();
  for (const LobbyEventUILayoutData& page : _eventDatas) _currentSprites.push_back(page.EventImage);
  _currentSpriteIndex = 0;
  RebuildTabs();
  if (UIDragRecognizer* drag = _dragDetector.Get()) {
    // Bound once and kept, so that Remove here and in OnDestroy gets the same callback that was
    // added.
    if (!_dragListener)
      _dragListener = engine::Callback<UIDragRecognizer::DragState>::Bind(this, &UILobbyNews::OnDragStateChange);
    drag->OnDragStateChange.Remove(_dragListener);  // one subscription for the panel's life
    drag->OnDragStateChange.Add(_dragListener);
  }
  if (_tabs.empty()) {
    // No pages: no picture either, not the last opening's.
    if (UIFlipPage* fliper = _fliper.Get()) fliper->UpdateSprites({nullptr, nullptr, nullptr});
    return;
  }
  if (engine::ui::Toggle* first = _tabs.front().Get()) {
    // Going off first makes the next line a real change, so the listener hears true and loads page
    // 0 even if the toggle is already on. The listener ignores the false.
    first->SetIsOn(false);
    first->SetIsOn(true);
  }
}

void UILobbyNews::RemoveTabListeners() {
  // Toggle and listener are paired by index, and a toggle that is already gone is skipped. Only
  // the listeners this panel added are taken off.
  for (size_t i = 0; i < _tabs.size() && i < _tabListeners.size(); ++i)
    if (engine::ui::Toggle* tab = _tabs[i].Get()) tab->onValueChanged.RemoveListener(_tabListeners[i]);
  _tabListeners.clear();
}

void UILobbyNews::RebuildTabs() {
  // Has to come before _tabs is cleared, because it finds the toggles through that list.
  RemoveTabListeners();
  for (const auto& h : _tabs)
    if (engine::ui::Toggle* tab = h.Get()) {
      // The old toggle leaves the group before it is destroyed, so that it no longer counts beside
      // the new ones.
      tab->SetGroup(nullptr);
      engine::Destroy(&tab->gameObject());
    }
  _tabs.clear();

  HighLightTab* tabTemplate = _tabObj.Get();
  engine::GameObject* root = _tabRoot.Get();
  if (tabTemplate == nullptr || root == nullptr) {
    // Without pages no tab is needed, so the missing template is not worth an error. Returning
    // here leaves _tabs empty, and UpdateUI then clears the pictures.
    if (!_eventDatas.empty())
      engine::log::Error("[UILobbyNews] {}: the tab template or the tab root is not set", UIName());
    return;
  }
  engine::ui::ToggleGroup* group = root->GetComponent<engine::ui::ToggleGroup>();
  const engine::Vec3 start = _posTabStart.Get() ? _posTabStart.Get()->transform().localPosition : engine::Vec3{0, 0, 0};
  Language* language = Language::Instance();
  for (size_t k = 0; k < _eventDatas.size(); ++k) {
    engine::GameObject* made = engine::Instantiate(tabTemplate->gameObject(), &root->transform(), false);
    if (made == nullptr) break;
    // Tabs are placed by multiplication, not by a layout: from a start of y = 0 and the default
    // step of -130, the third tab (k = 2) stands at y = -260.
    made->transform().localPosition = {start.x, start.y + static_cast<float>(k) * _posTabVerticleOffset, start.z};
    made->SetActive(true);
    const std::string& title = _eventDatas[k].TabTitle;
    auto* tab = made->GetComponent<HighLightTab>();
    if (tab) tab->UpdateTabText(language ? language->GetText(title) : title);
    // The toggle named by the HighLightTab has priority; otherwise one on the created object
    // itself is used.
    engine::ui::Toggle* toggle = tab && tab->_toggle ? tab->_toggle.Get() : made->GetComponent<engine::ui::Toggle>();
    // The tabs share one template, so the next ones would lack a toggle too: the half-made object
    // goes and the loop ends.
    if (toggle == nullptr) {
      engine::log::Error("[UILobbyNews] {}: the tab template has no toggle", UIName());
      engine::Destroy(made);
      break;
    }
    // Set silently and before the listener is added, so that building the column loads no page.
    toggle->SetIsOnWithoutNotify(false);
    if (group) toggle->SetGroup(group);
    const auto index = static_cast<int32_t>(k);
    // The index is captured by value, since k moves on. Only a true loads a page; the tab that
    // goes off in the same change also notifies and must do nothing.
    auto listener = engine::Callback<const nlohmann::json&>::Bound(this, [this, index](const nlohmann::json& on) {
      if (on.is_boolean() && on.get<bool>()) LoadPanelSprite(index);
    });
    toggle->onValueChanged.AddListener(listener);
    // Both lists grow together, and only for a finished tab; RemoveTabListeners relies on this
    // pairing.
    _tabs.emplace_back(toggle);
    _tabListeners.push_back(std::move(listener));
  }
  // The height follows the tabs really created: three tabs give 3 * 129.1 = 387.3.
  if (engine::GameObject* content = _content.Get())
    content->transform().Rect().sizeDelta.y = static_cast<float>(_tabs.size()) * kTabRowHeight;
}

// ---- pages ----------------------------------------------------------------------------------

void UILobbyNews::RestartWait() {
  // Seconds become milliseconds: the default of 5 puts the due time 5000 ms from now.
  _changeNewsTime = NowMillis() + static_cast<int64_t>(static_cast<double>(_changeDuration) * 1000.0);
}

void UILobbyNews::LoadPanelSprite(int32_t index) {
  // Restarted first, so that a page chosen by a tab gets its full time as well.
  RestartWait();
  SetCurrentSpriteIndex(index);
  // Without pages the index is 0, which would be out of range in the picture list below.
  if (_currentSprites.empty()) return;
  UIFlipPage* fliper = _fliper.Get();
  if (fliper == nullptr) return;
  fliper->Refresh();
  // The order is next, current, previous: on page 0 of 4 the view gets pages 1, 0 and 3.
  fliper->UpdateSprites({_currentSprites[static_cast<size_t>(NextSpriteIndex())],
                         _currentSprites[static_cast<size_t>(_currentSpriteIndex)],
                         _currentSprites[static_cast<size_t>(PriviousSpriteIndex())]});
}

void UILobbyNews::AddIndex() {
  if (_tabs.empty()) return;
  // From page 3 of 4 this wraps to 0. The tab's listener then sets the same index again through
  // LoadPanelSprite and draws the pictures.
  SetCurrentSpriteIndex(_currentSpriteIndex + 1);
  if (engine::ui::Toggle* tab = _tabs[static_cast<size_t>(_currentSpriteIndex)].Get()) tab->SetIsOn(true);
}

void UILobbyNews::MinusIndex() {
  if (_tabs.empty()) return;
  // From page 0 of 4 this wraps to 3, and the drawing again comes from the tab's listener.
  SetCurrentSpriteIndex(_currentSpriteIndex - 1);
  if (engine::ui::Toggle* tab = _tabs[static_cast<size_t>(_currentSpriteIndex)].Get()) tab->SetIsOn(true);
}

// Replaces the initial 0, which would count as long overdue in Update.
void UILobbyNews::Start() { RestartWait(); }

void UILobbyNews::Update() {
  if (_eventDatas.empty() || NowMillis() < _changeNewsTime) return;
  // The next page is the flip view's left picture, which an upward flip brings in.
  if (UIFlipPage* fliper = _fliper.Get()) {
    // The callback holds a handle, not the bare pointer, because the panel can be destroyed before
    // the flip ends.
    fliper->FlipUp([self = engine::Handle<UILobbyNews>(this)] {
      if (UILobbyNews* panel = self.Get()) panel->AddIndex();
    });
  }
  // Without this the due time would still be past on the next frame, and Update would ask for
  // another flip while the first one runs.
  RestartWait();
}

void UILobbyNews::OnDragStateChange(UIDragRecognizer::DragState state) {
  using S = UIDragRecognizer::DragState;
  // The picture's button sees the swipe's release as a click, before the drag ends: the flag
  // set past the threshold keeps that click from running the page's action.
  if (state == S::ReachDragUpThreahold || state == S::ReachDragDownThreahold || state == S::ReachDragRightThreahold ||
      state == S::ReachDragLeftThreahold)
    _swiping = true;
  else if (state != S::StartDrag) _swiping = false;
  // Tested only after the flag is updated, so taps are told from swipes even without a flip view.
  UIFlipPage* fliper = _fliper.Get();
  if (fliper == nullptr) return;
  fliper->OnDragFinish(state, [self = engine::Handle<UILobbyNews>(this), state] {
    UILobbyNews* panel = self.Get();
    if (panel == nullptr) return;
    using S = UIDragRecognizer::DragState;
    // Right and up go forward, left and down go back. Any other state keeps the page and only
    // restarts the wait.
    if (state == S::DragOverTriggerRight || state == S::DragOverTriggerUp) panel->AddIndex();
    else if (state == S::DragOverTriggerLeft || state == S::DragOverTriggerDown) panel->MinusIndex();
    panel->RestartWait();
  });
}

void UILobbyNews::OnClickADEvent() {
  if (_swiping) return;
  if (_currentSpriteIndex >= 0 && _currentSpriteIndex < PageCount()) {
    const LobbyEventUILayoutData& page = _eventDatas[static_cast<size_t>(_currentSpriteIndex)];
    LobbyAdvertAction::Run(page.Action, page.ActionParam);
  }
  // Closing goes through the button's own click, so whatever is attached to it runs too; CloseUI
  // is called directly only when there is no button.
  if (engine::ui::Button* close = _buttonClose.Get()) close->onClick.Invoke();
  else CloseUI();
}

// ---- teardown -------------------------------------------------------------------------------

void UILobbyNews::OnDestroy() {
  // The tab and drag listeners are bound to this object, so they come off before the base
  // teardown.
  RemoveTabListeners();
  if (UIDragRecognizer* drag = _dragDetector.Get()) drag->OnDragStateChange.Remove(_dragListener);
  StackableUIBase::OnDestroy();  // forgets the panel scene's record
}

void UILobbyNews::ReadFields(engine::Fields& fields) {
  StackableUIBase::ReadFields(fields);
  fields.Read("_fliper", _fliper);
  fields.Read("_changeDuration", _changeDuration);
  fields.Read("_dragDetector", _dragDetector);
  fields.Read("_tabRoot", _tabRoot);
  fields.Read("_tabObj", _tabObj);
  fields.Read("_posTabStart", _posTabStart);
  fields.Read("_posTabVerticleOffset", _posTabVerticleOffset);
  fields.Read("_content", _content);
}

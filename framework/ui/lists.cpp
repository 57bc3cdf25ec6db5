/*
 * Supports lists and tabs with ordered rows, page dots, highlighted tabs, and state and colour
 * switches. LoopScrollRectContent keeps a row list in step with rows added and removed at either
 * end. HighLightTab listens to its toggle and redraws the whole tab in OnTogglePress. UIIndexState
 * first makes enough dots, reusing old ones, and then marks the current one. StateSwitchObject
 * raises the event of its current state and moves on, wrapping at the end, while
 * ColorSwitchComponent applies one listed colour to its graphics.
 */
#include "framework/ui/lists.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/selectable.h"
#include "framework/flow/boot_settings.h"
#include "framework/ui/ui_fields.h"

// ---- LoopScrollRectContent -------------------------------------------------------------------

bool LoopScrollRectContent::Has(const LoopScrollRectBaseItem* target) const {
  for (const auto& h : Children)
    if (h.Get() == target) return true;
  return false;
}

// A null target skips the duplicate check and is stored as an empty entry, so several empty places
// can exist at once. A row that is already listed is refused with an error.
void LoopScrollRectContent::AddItem(LoopScrollRectBaseItem* target) {
  if (target && Has(target)) {
    engine::log::Error("[LoopScrollRectContent.AddItem] Already has item");
    return;
  }
  Children.emplace_back(target);
}

void LoopScrollRectContent::InsertAtFirst(LoopScrollRectBaseItem* target) {
  if (target && Has(target)) {
    engine::log::Error("[LoopScrollRectContent.InsertAtFirst] Already has item");
    return;
  }
  Children.insert(Children.begin(), engine::Handle<LoopScrollRectBaseItem>(target));
}

// Null has two meanings here: an index out of range, which is logged, or an entry whose row is
// empty or gone, which is not.
LoopScrollRectBaseItem* LoopScrollRectContent::GetChild(int index) {
  if (index < 0 || index >= ChildCount()) {
    engine::log::Error("[LoopScrollRectContent.GetChild] Child's lenght is less than {}", index);
    return nullptr;
  }
  return Children[static_cast<size_t>(index)].Get();
}

// Takes the entry out and moves later ones down by one. The row object itself is not destroyed;
// the caller gets it, or null for an empty place.
LoopScrollRectBaseItem* LoopScrollRectContent::RemoveChild(int index) {
  if (index < 0 || index >= ChildCount()) {
    engine::log::Error("[LoopScrollRectContent.RemoveChild] Child's lenght is less than {}", index);
    return nullptr;
  }
  LoopScrollRectBaseItem* row = Children[static_cast<size_t>(index)].Get();
  Children.erase(Children.begin() + index);
  return row;
}

void LoopScrollRectContent::OnRowAdded(engine::GameObject& row, bool atStart) {
  LoopScrollRectBaseItem* item = row.GetComponent<LoopScrollRectBaseItem>();
  // The entry is added even without the component, because OnRowRemoved works by position. With
  // rows A, none, C, removing position 2 must hit C; leaving out the middle row would make that
  // index invalid.
  if (!item)
    engine::log::Warning("[LoopScrollRectContent] row \"{}\" has no LoopScrollRectBaseItem; its place is kept empty",
                         row.Name());
  if (atStart) InsertAtFirst(item);
  else AddItem(item);
}

void LoopScrollRectContent::OnRowRemoved(int position) { RemoveChild(position); }

// ---- HighLightTab ----------------------------------------------------------------------------

void HighLightTab::UITabItem::ReadFields(engine::Fields& f) {
  f.Read("Object", Object);
  f.Read("ActiveOnEnable", ActiveOnEnable);
}

void HighLightTab::CustomTabData::ReadFields(engine::Fields& f) {
  f.Read("OnSelectedOutLineColor", OnSelectedOutLineColor);
  f.Read("OnSelectedTextColor", OnSelectedTextColor);
  f.Read("OnSelectedSpriteColor", OnSelectedSpriteColor);
  ReadSpriteField(f, "OnSelectedSprite", OnSelectedSprite);
  ReadSpriteField(f, "OnSelectedTextSprite", OnSelectedTextSprite);
  f.Read("OnFreeOutLineColor", OnFreeOutLineColor);
  f.Read("OnFreeTextColor", OnFreeTextColor);
  f.Read("OnFreeSpriteColor", OnFreeSpriteColor);
  ReadSpriteField(f, "OnFreeSprite", OnFreeSprite);
  ReadSpriteField(f, "OnFreeTextSprite", OnFreeTextSprite);
  f.Read("TabName", TabName);
  f.Read("Items", Items);
}

void HighLightTab::Start() { InitToggle(); }

void HighLightTab::OnDestroy() { DisposeToggle(); }

void HighLightTab::Reparent(engine::GameObject* root) {
  // A null root leaves the tab where it is, and a tab already under the wanted root is not moved
  // again.
  if (root && gameObject().Parent() != root) transform().SetParent(&root->transform(), true);
}

// Connects the toggle and then draws the first state. Call DisposeToggle before running this
// again, because listener_ holds only the latest callback and an earlier one could no longer be
// removed.
void HighLightTab::InitToggle() {
  Reparent(_onFreeRoot.Get());
  engine::ui::Toggle* t = _toggle.Get();
  if (t) {
    // Turns off the toggle's own transition, so the look is left to OnTogglePress.
    t->transition = engine::ui::Transition::None;
    listener_ = engine::Callback<const nlohmann::json&>::Bound(
        this, [this](const nlohmann::json& v) { OnTogglePress(v.is_boolean() && v.get<bool>()); });
    t->onValueChanged.AddListener(listener_);
  }
  if (!_customizeData.TabName.empty()) UpdateTabText(_customizeData.TabName);
  // The listener reports only later changes, so the starting look is applied by hand. Without a
  // toggle the tab is drawn as free.
  OnTogglePress(t && t->isOn());
}

void HighLightTab::DisposeToggle() {
  if (engine::ui::Toggle* t = _toggle.Get()) t->onValueChanged.RemoveListener(listener_);
}

void HighLightTab::UpdateTabText(const std::string& tabName) {
  if (engine::ui::Text* t = _tabText.Get()) t->SetText(tabName);
}

void HighLightTab::OnTogglePress(bool isOn) {
  const CustomTabData& d = _customizeData;
  if (engine::ui::Image* bg = _tabImage.Get()) {
    // The shared configuration supplies only the background sprites; the background colour then
    // stays as it is. The caption, text colours and items below still come from the tab's own
    // data.
    if (_loadConfig) {
      if (auto* config = Zolv::Varemo::Utility::UITabColorConfig::Instance())
        bg->SetSprite(isOn ? config->OnSelectedSprite : config->OnFreeSprite);
      else engine::log::Warning("[HighLightTab] {}: the shared tab configuration is not loaded", name());
    } else {
      bg->SetSprite(isOn ? d.OnSelectedSprite : d.OnFreeSprite);
      bg->color = isOn ? d.OnSelectedSpriteColor : d.OnFreeSpriteColor;
    }
  }
  if (isOn) {
    // With no selected root, a selected tab stays under its present parent.
    if (_onSelectedRoot) Reparent(_onSelectedRoot.Get());
  } else {
    Reparent(_onFreeRoot.Get());
  }
  if (engine::ui::Image* caption = _tabTextImage.Get())
    caption->SetSprite(isOn ? d.OnSelectedTextSprite : d.OnFreeTextSprite);
  if (engine::ui::Text* text = _tabText.Get()) text->color = isOn ? d.OnSelectedTextColor : d.OnFreeTextColor;
  // An item is active when the tab state equals its flag: one with ActiveOnEnable true shows while
  // the tab is selected, one with false shows while it is free.
  for (const UITabItem& item : d.Items)
    if (engine::GameObject* o = item.Object.Get()) o->SetActive(isOn == item.ActiveOnEnable);
}

void HighLightTab::ReadFields(engine::Fields& f) {
  f.Read("_onSelectedRoot", _onSelectedRoot);
  f.Read("_onFreeRoot", _onFreeRoot);
  f.Read("_toggle", _toggle);
  f.Read("_tabImage", _tabImage);
  f.Read("_tabTextImage", _tabTextImage);
  f.Read("_loadConfig", _loadConfig);
  f.Read("_tabText", _tabText);
  f.Read("_customizeData", _customizeData);
}

// ---- UIIndexState ----------------------------------------------------------------------------

void UIIndexState::UpdateState(int currentIndex, int total) {
  SpawnIndexItems(total);
  ShowHighLight(currentIndex);
}

void UIIndexState::SpawnIndexItems(int count) {
  // Hiding them all first means a smaller count needs no extra step: with 5 dots and a count of 3,
  // all 5 are hidden and the first 3 are shown again. A later count of 7 reuses the 5 and makes 2
  // more.
  for (const auto& h : _items)
    if (engine::ui::Image* dot = h.Get()) dot->gameObject().SetActive(false);
  engine::GameObject* root = _root.Get();
  engine::ui::Image* templ = _indexItem.Get();
  for (int i = 0; i < count; ++i) {
    if (i < static_cast<int>(_items.size())) {
      if (engine::ui::Image* dot = _items[static_cast<size_t>(i)].Get()) dot->gameObject().SetActive(true);
      continue;
    }
    // The template is needed only when the existing dots run out, so a missing one is no error
    // before that.
    if (!templ) {
      engine::log::Error("[UIIndexState] {}: no dot template", name());
      break;
    }
    engine::GameObject* made = engine::Instantiate(templ->gameObject(), root ? &root->transform() : nullptr, true);
    if (!made) break;
    made->transform().SetRotation(engine::Quat::Identity());
    made->SetActive(true);
    _items.emplace_back(made->GetComponent<engine::ui::Image>());
  }
  // Rebuilds the layout at once, so it reflects the new number of dots without waiting for a later
  // pass.
  if (engine::GameObject* rect = _rootRect.Get())
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rect->transform());
}

void UIIndexState::ShowHighLight(int currentIndex) {
  // An index past the last dot leaves the old mark in place, while a negative one matches no dot
  // and gives them all the unselected sprite.
  if (currentIndex >= static_cast<int>(_items.size())) return;
  for (size_t i = 0; i < _items.size(); ++i)
    if (engine::ui::Image* dot = _items[i].Get())
      dot->SetSprite(static_cast<int>(i) == currentIndex ? _selectedSprite : _notSelectedSprite);
}

void UIIndexState::ReadFields(engine::Fields& f) {
  ReadSpriteField(f, "_notSelectedSprite", _notSelectedSprite);
  ReadSpriteField(f, "_selectedSprite", _selectedSprite);
  f.Read("_root", _root);
  f.Read("_rootRect", _rootRect);
  f.Read("_indexItem", _indexItem);
}

// ---- StateSwitchObject -----------------------------------------------------------------------

void StateSwitchObject::SetCurrentIndex(int v) {
  // Wraps past the end: with 3 states, 3 becomes 0 and 7 becomes 1. Negative values are kept as
  // they are, and OnTrigger refuses them.
  const int n = static_cast<int>(_states.size());
  // With no states there is nothing to wrap into; the value is kept (OnTrigger refuses it).
  _currentIndex = (n > 0 && v >= n) ? v % n : v;
}

void StateSwitchObject::Trigger(int index) {
  SetCurrentIndex(index);
  OnTrigger();
}

void StateSwitchObject::OnTrigger() {
  if (_currentIndex < 0 || _currentIndex >= static_cast<int>(_states.size())) {
    engine::log::Error("[StateSwitchObject] {}: state {} is out of range (0..{})", name(), _currentIndex,
                       static_cast<int>(_states.size()) - 1);
    return;
  }
  // The event list and the index are copied first, so a handler may change _states or trigger
  // another state without disturbing this call. Afterwards the index is set from the copy, which
  // overrides an index set by the handler.
  engine::EventList event = _states[static_cast<size_t>(_currentIndex)].Event;
  const int current = _currentIndex;
  event.Invoke();
  // Moves to the following state for the next OnTrigger; after the last of 3 states, 2 + 1 wraps
  // to 0.
  SetCurrentIndex(current + 1);
}

void StateSwitchObject::ReadFields(engine::Fields& f) {
  // The states are read before the index because SetCurrentIndex wraps by their number. If no
  // index is given, the present one is kept.
  f.Read("_states", _states);
  int index = _currentIndex;
  if (f.Read("_currentIndex", index)) SetCurrentIndex(index);
}

// ---- ColorSwitchComponent -------------------------------------------------------------------

void ColorSwitchComponent::UpdateColor(int index) {
  // With no graphics there is nothing to colour, so even an invalid index passes without an error.
  if (_graphics.empty()) return;
  if (index < 0 || index >= static_cast<int>(_colorList.size())) {
    engine::log::Error("[ColorSwitchComponent] {}: colour {} is out of range (0..{})", name(), index,
                       static_cast<int>(_colorList.size()) - 1);
    return;
  }
  for (const auto& h : _graphics)
    if (engine::ui::Graphic* g = h.Get()) g->color = _colorList[static_cast<size_t>(index)];
}

void ColorSwitchComponent::ReadFields(engine::Fields& f) {
  f.Read("_colorList", _colorList);
  f.Read("_graphics", _graphics);
}

void RegisterListTypes() {
  auto& r = engine::ComponentRegistry::Instance();
  // The row type is registered as a base; OnRowAdded looks rows up through it.
  r.RegisterBase<LoopScrollRectBaseItem>("LoopScrollRectBaseItem");
  r.Register<LoopScrollRectContent>("LoopScrollRectContent");
  r.Register<HighLightTab>("HighLightTab")
      .Op("UpdateTabText", &HighLightTab::UpdateTabText)
      .Op("OnTogglePress", &HighLightTab::OnTogglePress);
  r.Register<UIIndexState>("UIIndexState")
      .Op("SpawnIndexItems", &UIIndexState::SpawnIndexItems)
      .Op("ShowHighLight", &UIIndexState::ShowHighLight);
  r.Register<StateSwitchObject>("StateSwitchObject")
      .Op("Trigger", &StateSwitchObject::Trigger)
      .Op("OnTrigger", &StateSwitchObject::OnTrigger);
  r.Register<ColorSwitchComponent>("ColorSwitchComponent").Op("UpdateColor", &ColorSwitchComponent::UpdateColor);
}

/*
 * Shows reel logos by column from a numeric data list, and plays lists of symbol combinations as a
 * timed row of pictures. Logo managers enter a shared list in Awake and leave it in OnDestroy, and
 * the static entry point works on the one at its front. The slideshow gets its lists over the
 * message bus, steps through them in a coroutine and moves the row's objects between the visible
 * root and two pools, so each step can reuse what the one before it gave back.
 */
#include "slot/session/slot_logos.h"

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/ui/input.h"
#include "framework/events/message_manager.h"
#include "framework/events/trigger_id_collection.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_manager.h"

namespace {

using Combos = std::vector<std::vector<int32_t>>;

// Holds raw, non-owning pointers, so a manager has to remove itself in OnDestroy or Instance()
// would hand out a dangling one.
std::vector<PanelLogoManager*>& LiveManagers() {
  static std::vector<PanelLogoManager*> managers;
  return managers;
}

}  // namespace

// ---- PanelLogo ----

void PanelLogo::ReadFields(engine::Fields& f) {
  f.Read("_id", _id);
  f.Read("Colume", Colume);
  f.Read("_logo", _logo);
  f.Read("_text", _text);
}

void PanelLogo::SetIcon(std::shared_ptr<const engine::ui::Sprite> img, const std::string& text) {
  // The text is handled before the logo check, so a cell without a picture still gets its text.
  if (_text) {
    _text->SetText(text);
    _text->gameObject().SetActive(!text.empty());
  }
  if (!_logo) return;
  _logo->gameObject().SetActive(img != nullptr);
  if (img) _logo->SetSprite(std::move(img));
}

void PanelLogo::OpenIcon() {
  if (_logo) _logo->gameObject().SetActive(true);
}

void PanelLogo::HideLogo() {
  if (_logo) _logo->gameObject().SetActive(false);
}

bool PanelLogo::Shown() const { return _logo && _logo->gameObject().ActiveSelf(); }

// ---- PanelLogoManager ----

PanelLogoManager* PanelLogoManager::Instance() { return LiveManagers().empty() ? nullptr : LiveManagers().front(); }

void PanelLogoManager::OpenLogoByColumeIfAny(int32_t colume) {
  if (PanelLogoManager* manager = Instance()) manager->OpenLogoByColume(colume);
}

void PanelLogoManager::ReadFields(engine::Fields& f) { f.Read("_logos", _logos); }

void PanelLogoManager::Awake() { LiveManagers().push_back(this); }

// If the front manager goes, the next oldest one becomes Instance().
void PanelLogoManager::OnDestroy() { std::erase(LiveManagers(), this); }

void PanelLogoManager::Start() {
  _idToLogo.clear();
  for (const auto& logo : _logos) {
    if (!logo) continue;
    if (!_idToLogo.emplace(logo->ID(), logo).second)
      engine::log::Error("PanelLogoManager on {}: logo id {} is used twice; the second is left out",
                         gameObject().Name(), logo->ID());
  }
}

void PanelLogoManager::OpenLogoByColume(int32_t colume) {
  // The list stays empty until SetData or ClearLogoData has run; until then the logos keep their
  // state.
  if (_dataList.empty()) return;
  for (const auto& logo : _logos) {
    if (!logo || logo->Colume != colume) continue;
    const int32_t id = logo->ID();
    if (id < 0 || static_cast<size_t>(id) >= _dataList.size()) {
      // insert().second is true only the first time an id is seen, so repeated column stops do not
      // repeat the warning.
      if (toldOutside_.insert(id).second)
        engine::log::Warning("PanelLogoManager: logo id {} is outside the data list of {}", id, _dataList.size());
      continue;
    }
    // With data {0, 2.5}, the logo with id 1 is shown and the one with id 0 is hidden.
    if (_dataList[static_cast<size_t>(id)] != 0) logo->OpenIcon();
    else logo->HideLogo();
  }
}

void PanelLogoManager::ClearLogoData() {
  engine::log::Info("清掉資訊");
  // The default is 15 zeros, not an empty list, so the next OpenLogoByColume hides logos with ids
  // 0 to 14 instead of returning early. Logos already on screen stay until then.
  _dataList = _defaultData;
}

void PanelLogoManager::HideAllLogo() {
  for (const auto& logo : _logos)
    if (logo) logo->HideLogo();
}

// ---- SlideshowDisplayer ----

void SlideshowDisplayer::ReadFields(engine::Fields& f) {
  f.Read("_root", _root);
  f.Read("_poolPlusRoot", _poolPlusRoot);
  f.Read("_poolImageRoot", _poolImageRoot);
  f.Read("_offsetSeconds", _offsetSeconds);
  f.Read("_plusPrefab", _plusPrefab);
  f.Read("_imagePrefab", _imagePrefab);
  f.Read("_plusKey", _plusKey);
}

void SlideshowDisplayer::Awake() {
  _poolPlus.clear();
  _poolImage.clear();
  // Must follow the clearing: objects already placed under the root go into the pools here as the
  // first stock.
  ReturnAll();
  display_ = KvetCore::MessageManager::Connect(
      TriggerIDCollection::SlideshowDisplay::DisPlay,
      engine::Callback<Combos>::From([this](Combos data) { OnGetDisplayData(data); }));
  level_ = KvetCore::MessageManager::Connect(
      TriggerIDCollection::SlideshowDisplay::OnSelectLevel,
      engine::Callback<int32_t>::From([this](int32_t level) { OnGameLevelSelected(level); }));
}

void SlideshowDisplayer::Update() {
  // The built-in demonstration.
  if (!engine::ui::Input::GetKeyDown(engine::ui::KeyCode::H)) return;
  KvetCore::MessageManager::Broadcast<Combos>(TriggerIDCollection::SlideshowDisplay::DisPlay, testIcons);
}

void SlideshowDisplayer::ReturnAll() {
  engine::GameObject* root = _root.Get();
  if (!root) return;
  // Takes child 0 each time because reparenting shortens the child list; a rising index would skip
  // every second child. Without a pool root the child still leaves the row, so the loop ends.
  while (root->transform().ChildCount() > 0) {
    engine::GameObject& child = root->transform().GetChild(0)->gameObject();
    // The object name alone decides the pool, which is why Layout names each plus sign.
    const bool plus = child.Name() == _plusKey;
    engine::GameObject* poolRoot = plus ? _poolPlusRoot.Get() : _poolImageRoot.Get();
    child.SetActive(false);
    child.transform().SetParent(poolRoot ? &poolRoot->transform() : nullptr, false);
    (plus ? _poolPlus : _poolImage).emplace_back(&child);
  }
}

void SlideshowDisplayer::OnGetDisplayData(const std::vector<std::vector<int32_t>>& data) {
  if (data.empty()) return;
  // Two running slideshows would empty and fill the same root, so the old one stops first.
  if (_displaying.Running()) StopCoroutine(_displaying);
  _displaying = StartCoroutine(Display(data));
}

// Takes the list by value: the coroutine outlives the call that started it, and so may the
// caller's vector not.
engine::Routine SlideshowDisplayer::Display(std::vector<std::vector<int32_t>> data) {
  _currentIndex = 0;
  for (const std::vector<int32_t>& combo : data) {
    ReturnAll();
    Layout(combo);
    // Raised before the wait, so it already reads 1 while the first combination is on screen and
    // ends at the number of combinations.
    ++_currentIndex;
    co_await engine::WaitForSeconds{_offsetSeconds};
  }
  ReturnAll();
}

// Hands out the oldest pooled object whose handle is still alive, dropping dead ones on the way,
// and otherwise makes a new inactive one. The caller places and activates it.
engine::GameObject* SlideshowDisplayer::Take(std::vector<engine::Handle<engine::GameObject>>& pool,
                                             const engine::TemplateRef& prefab) {
  while (!pool.empty()) {
    engine::Handle<engine::GameObject> first = pool.front();
    pool.erase(pool.begin());
    if (first) return first.Get();
  }
  return engine::InstantiateInactive(prefab, _root ? &_root->transform() : nullptr);
}

void SlideshowDisplayer::Layout(const std::vector<int32_t>& ids) {
  engine::GameObject* root = _root.Get();
  if (!root) return;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (engine::GameObject* image = Take(_poolImage, _imagePrefab)) {
      image->transform().SetParent(&root->transform(), false);
      image->transform().SetAsLastSibling();
      // The level is read at layout time, so a level selected during a slideshow takes effect from
      // the next combination.
      const SlotGameIconData* icon = SlotUtility::GetIconData(_gameLevel, ids[i]);
      if (auto* picture = image->GetComponent<engine::ui::Image>())
        picture->SetSprite(SlotReelManager::SymbolSprite(icon));
      image->SetActive(true);
    }
    // No plus follows the last picture: {4, 4, 4} gives three pictures and two plus signs.
    if (i + 1 == ids.size()) break;
    if (engine::GameObject* plus = Take(_poolPlus, _plusPrefab)) {
      plus->SetName(_plusKey);
      plus->transform().SetParent(&root->transform(), false);
      plus->transform().SetAsLastSibling();
      plus->transform().localScale = engine::Vec3{1, 1, 1};
      plus->SetActive(true);
    }
  }
}

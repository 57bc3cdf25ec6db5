/*
 * Scene components that make labels, images and spawned objects follow the language held by the
 * Language singleton. Text labels and images subscribe to the refresh broadcast in Start and then
 * pull the text, font or sprite for their own key from that shared instance. The language panel
 * works the other way: toggle broadcasts only record a choice, and ChangeLanguage hands it to the
 * service. The two trigger components read the current code when their event arrives, so a later
 * language change does not touch what they have already spawned or switched.
 */
#include "framework/localisation/localised_components.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene_data.h"
#include "engine/ui/event_system.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/spawners.h"

// ---- LanguageToText ----------------------------------------------------------------------

void LanguageToText::Start() {
  refreshLanguage_ = TriggerManager::Connect(framework_events::kRefreshLanguage,
                                             TriggerCallBack::Bind(this, &LanguageToText::RefreshLanguage), {});
  // The label fills itself once here rather than waiting for a broadcast, which may not come again
  // after it appears.
  SetText();
}

void LanguageToText::RefreshLanguage(const std::string&, const engine::Boxed&) { SetText(); }

// Text and font are handled separately. An empty TextID leaves the label's text alone but still
// gives it the language's font. Without a Language instance the label shows the raw key and keeps
// its font.
void LanguageToText::SetText() {
  Language* lang = Language::Instance();
  if (!text_component) text_component = engine::Handle<engine::ui::Text>(GetComponent<engine::ui::Text>());
  engine::ui::Text* label = text_component.Get();
  if (!TextID.empty()) {
    engine::log::Info("嘗試取得文字:" + TextID);
    if (!label) {
      engine::log::Error("[LanguageToText] '{}' has no text label on its object", gameObject().Name());
    } else if (lang) {
      label->SetText(lang->GetText(TextID));
    } else {
      label->SetText(TextID);
    }
  }
  if (!label || !lang) return;
  const std::string& code = lang->current_lang;
  // Only these four codes look for a font of their own. Every other code, such as "en" or "zh",
  // goes straight to "default", even if a font is registered under that code.
  std::string key = (code == "ko" || code == "th" || code == "ja" || code == "vi") ? code : "default";
  auto it = lang->font.find(key);
  // A language without a font of its own uses the default font.
  if (it == lang->font.end() || !it->second) it = lang->font.find("default");
  if (it != lang->font.end() && it->second) label->font = it->second;
}

void LanguageToText::ReadFields(engine::Fields& f) {
  f.Read("TextID", TextID);
  f.Read("text_component", text_component);
}

// ---- LanguageToSprite --------------------------------------------------------------------

engine::ui::Image* LanguageToSprite::FindImage() {
  // The component lookup runs only while the handle is empty, so an image assigned in the scene
  // data takes precedence over one found on this object.
  if (!image_component) image_component = engine::Handle<engine::ui::Image>(GetComponent<engine::ui::Image>());
  return image_component.Get();
}

void LanguageToSprite::Start() {
  refreshLanguage_ = TriggerManager::Connect(framework_events::kRefreshLanguage,
                                             TriggerCallBack::Bind(this, &LanguageToSprite::RefreshLanguage), {});
}

// Start only subscribes, so this is where the first sprite is set. It also restores the sprite
// that OnDisable removed. If no Language exists yet, the image waits for the refresh broadcast.
void LanguageToSprite::OnEnable() {
  if (Language::Instance()) SetSprite();
}

void LanguageToSprite::OnDisable() {
  if (engine::ui::Image* img = FindImage()) img->SetSprite(nullptr);
}

void LanguageToSprite::RefreshLanguage(const std::string&, const engine::Boxed&) { SetSprite(); }

void LanguageToSprite::SetSprite() {
  // A broadcast that reaches an inactive object is ignored. OnEnable reads the atlases again, so
  // the change is picked up when the object comes back.
  if (!gameObject().ActiveInHierarchy()) return;
  engine::ui::Image* img = FindImage();
  if (!img) {
    engine::log::Error("[LanguageToSprite] '{}' has no image on its object", gameObject().Name());
    return;
  }
  Language* lang = Language::Instance();
  if (!lang) return;
  std::shared_ptr<const engine::ui::Sprite> sprite;
  // The game atlas wins when both atlases have ImageID. The assignment inside the condition leaves
  // sprite null on a miss, which lets the lobby atlas be tried next.
  if (lang->CurrentGameLanguageAtlas && (sprite = lang->CurrentGameLanguageAtlas->GetSprite(ImageID))) {
    engine::log::Info("【多語系】>>> 找尋到GameAtlas");
  } else if (lang->LanguageAtlas) {
    sprite = lang->LanguageAtlas->GetSprite(ImageID);
  }
  // With no match in either atlas, the image keeps its present sprite, colour and size.
  if (!sprite) return;
  // Any tint or transparency set on the image is replaced by opaque white, so the sprite shows in
  // its own colours.
  img->color = {1, 1, 1, 1};
  img->SetSprite(sprite);
  // This must follow SetSprite, because the native size is taken from the sprite being shown.
  if (UseNativeSize) img->SetNativeSize();
}

void LanguageToSprite::ReadFields(engine::Fields& f) {
  f.Read("ImageID", ImageID);
  f.Read("image_component", image_component);
  f.Read("UseNativeSize", UseNativeSize);
}

// ---- LanguagePanel -----------------------------------------------------------------------

void IDToggleSet::ReadFields(engine::Fields& f) {
  f.Read("ID", ID);
  f.Read("Toggle", Toggle);
}

void LanguagePanel::Start() {
  setLanguageToggle_ = TriggerManager::Connect(framework_events::kSetLanguageToggle,
                                               TriggerCallBack::Bind(this, &LanguagePanel::OnTogglePress), {});
  started_ = true;
  ShowCurrent(false);
}

void LanguagePanel::OnEnable() {
  // The first enable happens before the first frame, which does the same work.
  if (started_) ShowCurrent(true);
}

void LanguagePanel::ShowCurrent(bool logIt) {
  // The lookup map is filled on first use and then kept, so later edits to _idToggles are not
  // seen. When an ID is repeated, try_emplace keeps the first toggle.
  if (_toggles.empty())
    for (const auto& set : _idToggles) _toggles.try_emplace(set.ID, set.Toggle);
  Language* lang = Language::Instance();
  const std::string code = lang ? lang->current_lang : std::string();
  if (logIt) engine::log::Info(code);
  auto it = _toggles.find(code);
  if (it == _toggles.end() || !it->second) return;
  engine::ui::Toggle* t = it->second.Get();
  if (auto* es = engine::ui::EventSystem::current()) es->SetSelectedGameObject(&t->gameObject());
  t->SetIsOn(true);
}

// Pressing a toggle changes nothing yet; the code is held until ChangeLanguage is called.
void LanguagePanel::OnTogglePress(const std::string& str, const engine::Boxed&) { _currentSelectID = str; }

void LanguagePanel::ChangeLanguage() {
  if (Language* lang = Language::Instance()) lang->ChangeAndSaveLanguage(_currentSelectID);
  else engine::log::Warning("[LanguagePanel] no Language service; the choice is not applied");
}

void LanguagePanel::ReadFields(engine::Fields& f) { f.Read("_idToggles", _idToggles); }

// ---- TriggerToSpawnLanguagePrefab --------------------------------------------------------

void TriggerToSpawnLanguagePrefab::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  Language* lang = Language::Instance();
  std::string code = lang ? lang->current_lang : std::string(Language::DefaultLanguage);
  if (!Language::IsSupportLang(code)) {
    engine::log::Warning("[Language] current language \"{}\" is not supported; \"en\" is used", code);
    code = std::string(Language::DefaultLanguage);
  }
  // With fishGameID "G1", code "th" and PrefabID "Title" this gives "G1/Language/th/Title". If no
  // document is found there, "G1/Language/en/Title" is tried before giving up.
  path = fishGameID + "/Language/" + code + "/" + PrefabID;
  engine::TemplateRef tmpl(path);
  if (!tmpl.Document()) {
    path = fishGameID + "/Language/en/" + PrefabID;
    tmpl = engine::TemplateRef(path);
  }
  if (!tmpl.Document()) {
    engine::log::Info(">>> EventId：" + EventId + "_not finded： " + PrefabID);
    return;
  }
  // Spawned inactive so that the broadcast data and the local transform are in place before
  // SetActive switches the object on.
  engine::GameObject* obj = engine::InstantiateInactive(tmpl, &transform(), false);
  if (!obj) return;
  // Each trigger adds another object. They accumulate until UnTrigger destroys them all together.
  ObjList.emplace_back(obj);
  // The broadcast's argument travels with the spawned object, as the other spawners do it.
  if (parameterEx.HasValue()) obj->AddComponent<TriggerSpawnData>()->data = parameterEx;
  engine::Transform& t = obj->transform();
  t.localPosition = {};
  t.localScale = {1, 1, 1};
  t.localRotation = engine::Quat::Identity();
  obj->SetActive(true);
}

void TriggerToSpawnLanguagePrefab::UnTrigger(const std::string&, const engine::Boxed&) {
  for (auto& h : ObjList)
    if (engine::GameObject* o = h.Get()) engine::Destroy(o);
  ObjList.clear();
}

void TriggerToSpawnLanguagePrefab::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("PrefabID", PrefabID);
  f.Read("fishGameID", fishGameID);
}

// ---- TriggerToEnableByLanguage -----------------------------------------------------------

const std::vector<std::string>& TriggerToEnableByLanguage::TriggerLanguageStr() {
  // The codes are converted once and cached. GetLanguageStr turns _id into "id", the form that
  // current_lang uses.
  if (!built_) {
    _triggerLanguageStr.clear();
    for (LanguageType t : _triggerLanguages) _triggerLanguageStr.push_back(LanguageTypeExtensions::GetLanguageStr(t));
    built_ = true;
  }
  return _triggerLanguageStr;
}

void TriggerToEnableByLanguage::OnTrigger(const std::string&, const engine::Boxed&) {
  Language* lang = Language::Instance();
  if (!lang) return;
  const auto& codes = TriggerLanguageStr();
  // A language outside the list leaves the targets as they are; they are not set to the opposite
  // of _active. For example, with {th, vi} and _active false, "th" hides the targets and "en" does
  // nothing.
  if (std::find(codes.begin(), codes.end(), lang->current_lang) == codes.end()) return;
  for (auto& h : _targetObjects)
    if (engine::GameObject* o = h.Get()) o->SetActive(_active);
}

void TriggerToEnableByLanguage::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("_active", _active);
  f.Read("_triggerLanguages", _triggerLanguages);
  f.Read("_targetObjects", _targetObjects);
}

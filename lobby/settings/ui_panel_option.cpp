/*
 * Shows and switches the music and effects volumes on the settings panel, and opens that panel
 * from a button. A changed toggle and a direct call of ClickToggleMusic or ClickToggleSound both
 * end in Switch, which updates the pictures and broadcasts the volume followed by a save; no
 * volume is written here directly. On the first opening Start connects the toggles and runs Init,
 * while later openings only refresh the display through ShowStoredVolumes.
 */
#include "lobby/settings/ui_panel_option.h"

#include <nlohmann/json.hpp>

#include "engine/format.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/system_info.h"
#include "framework/account/player_account_data.h"
#include "framework/audio/audio_manager.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"
#include "framework/localisation/language.h"
#include "framework/native/native_bridge.h"
#include "lobby/settings/system_browser.h"

namespace {

void SetText(const engine::Handle<engine::ui::Text>& text, std::string value) {
  // An unset or dead handle is skipped, so a scene may leave a label out.
  if (engine::ui::Text* t = text.Get()) t->SetText(std::move(value));
}

void Show(engine::GameObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

float UIPanelOption::MusicVolume() {
  // The manager's current value wins; the stored one is read only while there is no manager, with
  // 1 when nothing is stored.
  if (AudioManager* audio = AudioManager::Instance()) return audio->BGM;
  return engine::PlayerPrefs::GetFloat("BGM", 1.f);
}

float UIPanelOption::SoundVolume() {
  if (AudioManager* audio = AudioManager::Instance()) return audio->SFX;
  return engine::PlayerPrefs::GetFloat("SFX", 1.f);
}

void UIPanelOption::OnEnable() {
  Language* language = Language::Instance();
  // Without a Language the key itself is shown.
  SetText(_textLanguage, language ? language->GetText("Lobby_CurrentLanguage") : std::string("Lobby_CurrentLanguage"));
  // Opened again later: the switches show the volumes as they are now.
  if (_started) ShowStoredVolumes();
}

void UIPanelOption::Start() {
  // Connected before Init, which is harmless because Switch sets the toggles without notifying.
  if (engine::ui::Toggle* music = _toggleMusic.Get())
    music->onValueChanged.AddListener(
        engine::Callback<const nlohmann::json&>::Bind(this, &UIPanelOption::OnMusicChanged));
  if (engine::ui::Toggle* sound = _toggleSound.Get())
    sound->onValueChanged.AddListener(
        engine::Callback<const nlohmann::json&>::Bind(this, &UIPanelOption::OnSoundChanged));
  Init();
  // Set last: the first OnEnable comes before Start and leaves the switches to Init.
  _started = true;
}

void UIPanelOption::OnDestroy() {
  // The handle may be empty by now if the toggle was destroyed first. The same object and method
  // as in Start identify the listener to remove.
  if (engine::ui::Toggle* music = _toggleMusic.Get())
    music->onValueChanged.RemoveListener(
        engine::Callback<const nlohmann::json&>::Bind(this, &UIPanelOption::OnMusicChanged));
  if (engine::ui::Toggle* sound = _toggleSound.Get())
    sound->onValueChanged.RemoveListener(
        engine::Callback<const nlohmann::json&>::Bind(this, &UIPanelOption::OnSoundChanged));
}

// Going through the click methods means the first opening also broadcasts: a volume of 0.8 is sent
// again as it is, a muted one as "0", and each is followed by a save.
void UIPanelOption::Init() {
  SetText(_textVersion, "Version:" + engine::SystemInfo::ApplicationVersion());
  SetText(_textID, std::to_string(Zolv::Varemo::DataStructure::PlayerAccountData::UserID()));
  _oldBgm = MusicVolume();
  _oldSfx = SoundVolume();
  ClickToggleMusic(_oldBgm > 0.f);
  ClickToggleSound(_oldSfx > 0.f);
}

// Display only: unlike Init it broadcasts nothing. A muted volume does not overwrite the
// remembered one.
void UIPanelOption::ShowStoredVolumes() {
  const float music = MusicVolume();
  const float sound = SoundVolume();
  if (music > 0.f) _oldBgm = music;
  if (sound > 0.f) _oldSfx = sound;
  // A notifying set would call OnMusicChanged and so broadcast and save a volume just for showing
  // it.
  if (engine::ui::Toggle* t = _toggleMusic.Get()) t->SetIsOnWithoutNotify(music > 0.f);
  if (engine::ui::Toggle* t = _toggleSound.Get()) t->SetIsOnWithoutNotify(sound > 0.f);
  Show(_toggleMusicOn.Get(), music > 0.f);
  // The exact negation of the line above, so one of the two pictures is always the active one.
  Show(_toggleMusicOff.Get(), !(music > 0.f));
  Show(_toggleSoundOn.Get(), sound > 0.f);
  Show(_toggleSoundOff.Get(), !(sound > 0.f));
}

void UIPanelOption::OnMusicChanged(const nlohmann::json& value) {
  // The toggle's event carries JSON; a value that is not a boolean is ignored.
  if (value.is_boolean()) ClickToggleMusic(value.get<bool>());
}

void UIPanelOption::OnSoundChanged(const nlohmann::json& value) {
  if (value.is_boolean()) ClickToggleSound(value.get<bool>());
}

void UIPanelOption::ClickToggleMusic(bool isOn) {
  // _oldBgm goes in by reference, so Switch can update it.
  Switch(isOn, MusicVolume(), _oldBgm, _toggleMusic.Get(), _toggleMusicOn.Get(), _toggleMusicOff.Get(),
         framework_events::kSetBGMVolume);
}

void UIPanelOption::ClickToggleSound(bool isOn) {
  Switch(isOn, SoundVolume(), _oldSfx, _toggleSound.Get(), _toggleSoundOn.Get(), _toggleSoundOff.Get(),
         framework_events::kSetSFXVolume);
}

// Shared by both switches. Turned on at volume 0.3 it remembers and sends 0.3; turned on while
// muted it remembers and sends 0.5; turned off it sends "0" and leaves `remembered` alone.
void UIPanelOption::Switch(bool isOn, float current, float& remembered, engine::ui::Toggle* toggle,
                           engine::GameObject* on, engine::GameObject* off, std::string_view event) {
  Show(on, isOn);
  Show(off, !isOn);
  // Keeps the toggle in step when the call did not come from it, without calling back into this
  // method.
  if (toggle) toggle->SetIsOnWithoutNotify(isOn);
  // Switching on sends the volume playing now, or the default when it is muted (as it is after
  // switching off: the earlier volume is not brought back).
  std::string parameter = "0";
  if (isOn) {
    remembered = current > 0.f ? current : kDefaultVolume;
    parameter = engine::ToString(remembered);
  }
  // The save carries no volume of its own, so the new volume has to be sent before it.
  TriggerManager::Broadcast(event, TriggerType::Trigger, parameter);
  TriggerManager::Broadcast(framework_events::kSaveVolume, TriggerType::Trigger);
}

void UIPanelOption::OpenUrl() { SystemBrowser::Open(_privacyUrl); }

void UIPanelOption::OpenUserCenter() {
  if (NativeBridge* bridge = NativeBridge::Instance()) bridge->OpenUserCenter();
  else engine::log::Warning("[UIPanelOption] no SDK bridge: the user centre cannot open");
}

void UIPanelOption::OpenCustomServiceCenter() {
  if (NativeBridge* bridge = NativeBridge::Instance()) bridge->OpenCustomerServiceCenter();
  else engine::log::Warning("[UIPanelOption] no SDK bridge: the customer service cannot open");
}

void UIPanelOption::ReadFields(engine::Fields& fields) {
  fields.Read("_textLanguage", _textLanguage);
  fields.Read("_textVersion", _textVersion);
  fields.Read("_textID", _textID);
  fields.Read("_toggleMusic", _toggleMusic);
  fields.Read("_toggleSound", _toggleSound);
  fields.Read("_toggleMusicOn", _toggleMusicOn);
  fields.Read("_toggleMusicOff", _toggleMusicOff);
  fields.Read("_toggleSoundOn", _toggleSoundOn);
  fields.Read("_toggleSoundOff", _toggleSoundOff);
  fields.Read("_privacyUrl", _privacyUrl);
}

// ---- the settings button --------------------------------------------------------------------

void UIPanelOptionButton::Awake() {
  // A button set in the scene data wins; otherwise the one on this object is used.
  if (!_button) _button = engine::Handle<engine::ui::Button>(gameObject().GetComponent<engine::ui::Button>());
  if (engine::ui::Button* b = _button.Get())
    b->onClick.AddListener(engine::Callback<>::Bind(this, &UIPanelOptionButton::OnPressButtonOption));
}

void UIPanelOptionButton::OnDestroy() {
  if (engine::ui::Button* b = _button.Get())
    b->onClick.RemoveListener(engine::Callback<>::Bind(this, &UIPanelOptionButton::OnPressButtonOption));
}

void UIPanelOptionButton::OnPressButtonOption() {
  engine::log::Info("按下Option按鈕");
  StackableUISystem::OpenStackableUI<StackableUIBase>(std::string(kLobbyOptionScene),
                                                      std::make_shared<LobbyOptionUIData>(), {}, true, false);
}

void UIPanelOptionButton::ReadFields(engine::Fields& fields) { fields.Read("_button", _button); }

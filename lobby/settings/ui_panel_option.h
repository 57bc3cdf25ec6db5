#pragma once
// The lobby's settings panel (scene "Lobby_Option", a stacked panel opened from the player
// strip's settings button): the current language's name, the application version, the player's
// ID, switches for music and sound effects, and buttons for the privacy page, the account SDK's
// user centre and its customer service. The volumes belong to the audio manager, which the
// switches drive through "SetBGMVolume" / "SetSFXVolume" and "SaveVolume".
//
// The switches show the stored volumes whenever the panel opens. A switch turned off remembers
// the volume it had, and turning it on again sends that volume (0.5 when it never had one).
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/ui/stackable_ui.h"

/// The settings panel's scene name.
inline constexpr std::string_view kLobbyOptionScene = "Lobby_Option";

/// The settings panel.
class UIPanelOption : public engine::Component {
 public:
  /// The volume a switch turned on sends when it has none to restore.
  static constexpr float kDefaultVolume = 0.5f;

  engine::Handle<engine::ui::Text> _textLanguage, _textVersion, _textID;
  engine::Handle<engine::ui::Toggle> _toggleMusic, _toggleSound;
  engine::Handle<engine::GameObject> _toggleMusicOn, _toggleMusicOff, _toggleSoundOn, _toggleSoundOff;
  /// Address of the privacy page.
  std::string _privacyUrl;
  /// The volumes a switch turned on sends.
  float _oldBgm = 0.f, _oldSfx = 0.f;

  /// The music switch: shows its picture, sends the volume (the remembered one, or "0") and saves.
  void ClickToggleMusic(bool isOn);
  /// The sound switch, as the music switch.
  void ClickToggleSound(bool isOn);
  /// Opens the privacy page in the system browser.
  void OpenUrl();
  /// Opens the account SDK's user centre.
  void OpenUserCenter();
  /// Opens the account SDK's customer service.
  void OpenCustomServiceCenter();

  /// The audio manager's music and effect volumes (the stored ones without a manager).
  static float MusicVolume();
  static float SoundVolume();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void Init();
  void ShowStoredVolumes();
  void OnMusicChanged(const nlohmann::json& value);
  void OnSoundChanged(const nlohmann::json& value);
  // One switch: pictures, toggle, remembered volume, broadcasts.
  void Switch(bool isOn, float current, float& remembered, engine::ui::Toggle* toggle, engine::GameObject* on,
              engine::GameObject* off, std::string_view event);

  bool _started = false;
};

/// Open data of the settings panel.
class LobbyOptionUIData : public StackableInfoBase {};

/// A button that opens the settings panel (the one on its own object unless another is set).
class UIPanelOptionButton : public engine::Component {
 public:
  engine::Handle<engine::ui::Button> _button;
  /// Opens the settings panel from the panel cache.
  void OnPressButtonOption();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

#pragma once
// Scene components that make the interface follow the current language: a text label's text
// and font, an image's sprite, the language-choice panel, language-specific templates spawned
// from the built-in resources, and objects switched on or off for some languages.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/events/trigger_listener.h"
#include "framework/localisation/language.h"

/// Puts the localised text of a key, and the current language's font, on the text label of
/// its object.
class LanguageToText : public engine::Component {
 public:
  /// The text key (empty: only the font is set).
  std::string TextID;
  /// The label (found on the same object on first use).
  engine::Handle<engine::ui::Text> text_component;

  /// Writes the text of TextID and sets the font.
  void SetText();
  /// "RefreshLanguage" reaction.
  void RefreshLanguage(const std::string& parameter, const engine::Boxed& parameterEx);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  engine::ScopedConnection refreshLanguage_;  // "RefreshLanguage", bound at start
};

/// Puts the localised sprite of a key on the image of its object.
class LanguageToSprite : public engine::Component {
 public:
  std::string ImageID;
  engine::Handle<engine::ui::Image> image_component;
  /// Resize the image to the sprite's own size.
  bool UseNativeSize = false;

  /// Takes the sprite from the game atlas, else the lobby atlas; unchanged when neither has it.
  void SetSprite();
  /// "RefreshLanguage" reaction.
  void RefreshLanguage(const std::string& parameter, const engine::Boxed& parameterEx);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::ui::Image* FindImage();
  engine::ScopedConnection refreshLanguage_;  // "RefreshLanguage", bound at start
};

/// One language code and its toggle in the language panel.
struct IDToggleSet {
  std::string ID;
  engine::Handle<engine::ui::Toggle> Toggle;
  void ReadFields(engine::Fields& fields);
};

/// The language-choice panel: shows the current language and applies the player's choice.
class LanguagePanel : public engine::Component {
 public:
  std::vector<IDToggleSet> _idToggles;
  std::map<std::string, engine::Handle<engine::ui::Toggle>> _toggles;
  /// The code last announced through "SetLanguageToggle".
  std::string _currentSelectID;

  /// "SetLanguageToggle" reaction: remembers the code.
  void OnTogglePress(const std::string& str, const engine::Boxed& o2);
  /// Applies the remembered code (the confirm control calls it).
  void ChangeLanguage();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnEnable() override;

 private:
  void ShowCurrent(bool logIt);
  bool started_ = false;
  engine::ScopedConnection setLanguageToggle_;  // "SetLanguageToggle", bound at start
};

/// Creates a language-specific template from the built-in resources under its object
/// ("<fishGameID>/Language/<code>/<PrefabID>", falling back to the "en" folder) and removes
/// what it created on UnTrigger. A broadcast's object argument is put into a TriggerSpawnData
/// on the spawned object.
class TriggerToSpawnLanguagePrefab : public TriggerListener {
 public:
  std::string PrefabID;
  std::string fishGameID = "F4";
  /// The resource path last tried.
  std::string path;
  /// The objects created, in order.
  std::vector<engine::Handle<engine::GameObject>> ObjList;

  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Switches target objects on or off when the current language is one of a set.
class TriggerToEnableByLanguage : public TriggerListener {
 public:
  /// The state given to the targets.
  bool _active = true;
  std::vector<LanguageType> _triggerLanguages;
  std::vector<engine::Handle<engine::GameObject>> _targetObjects;
  /// The codes of _triggerLanguages, built on first use.
  std::vector<std::string> _triggerLanguageStr;

  /// The codes of the configured languages.
  const std::vector<std::string>& TriggerLanguageStr();

  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;

 private:
  bool built_ = false;
};

#pragma once
// Localisation: every text the player sees is looked up by key in the current language.
//
// `Language` keeps the current language code (stored under the preference "lang"), the lobby
// table (from the pack "LobbyLanguage_" + code), the table of the game being played (from the
// pack "<game label>_" + code) and two tables of texts set at run time. Keys are matched without
// regard to letter case. A text may refer to other keys between braces ("{text_loading}"); in
// the lobby references are expanded through every level (bounded, so a text that refers back
// to itself stops instead of recursing for ever), in a game one level from the game tables.
//
// Language codes are checked wherever a stored code becomes a package key or a resource path:
// an unsupported code (a corrupt preference, a bad request) falls back to "en" with a warning.
//
// Packs come through LanguageServices::loadPack (the content-package system installs it); until
// then they are read from the built-in resources "Language/<key>" (see LanguageConfig).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/system_info.h"
#include "engine/ui/font.h"
#include "engine/ui/sprite.h"

/// The languages of the game (values are stable).
enum class LanguageType : int32_t { zh = 0, en = 1, ja = 2, ko = 3, th = 4, vi = 5, _id = 6, cn = 7 };

/// Text forms of language types.
struct LanguageTypeExtensions {
  /// "id" for `_id`, the member's name for the others.
  static std::string GetLanguageStr(LanguageType type);
};

/// One text table: lower-cased key to text.
using LanguageTable = std::unordered_map<std::string, std::string>;

/// The JSON record of a language pack: {"text_dic": {"<key>": "<text>", ...}}, entries in order
/// (repeated keys kept, so duplicates can be reported).
struct LanguageModel {
  std::vector<std::pair<std::string, std::string>> text_dic;

  /// Parses the record; nullopt with one error line naming `source` when it is not one.
  static std::optional<LanguageModel> Parse(std::string_view json, std::string_view source);
};

/// A language pack: its name, its text asset (a LanguageModel as JSON) and its sprite atlas.
/// Built-in form ("Language/<key>.json"): {"PackageName": "...", "LanguagePack": {"text_dic":
/// {...}} or the record as a JSON string, "Atlas": "<atlas name>" or an atlas object or null}.
struct LanguageConfig {
  std::string PackageName;
  /// The text asset: JSON of a LanguageModel.
  std::string LanguagePack;
  /// The language's sprites; may be empty.
  std::shared_ptr<engine::ui::SpriteAtlas> Atlas;

  /// Reads the built-in form; nullptr with one error line naming `source` when malformed.
  static std::shared_ptr<LanguageConfig> FromJsonText(std::string_view text, std::string_view source);
};

/// The downloaded game labels, stored under "downloadedGameKeys" as {"Keys":[...]}.
struct DownloadedGameKeys {
  std::vector<std::string> Keys;
  /// Compact JSON (no white space).
  std::string ToJson() const;
  /// Parses the stored form; nullopt when it is not one.
  static std::optional<DownloadedGameKeys> FromJson(std::string_view text);
};

/// Static texts naming lobby text keys.
struct LanguageKeyCollection {
  struct UILobby {
    static constexpr std::string_view InboxCollectMoneyText = "Lobby_InboxCollectItemMoney";
    static constexpr std::string_view CoinUnitGold = "Lobby_CoinUnitGold";
    static constexpr std::string_view CoinUnitSilver = "Lobby_CoinUnitSilver";
  };
};

/// Where language packs come from. The content services install the package loader
/// (InstallContentServices); tests that load no packages leave it unset.
struct LanguageServices {
  /// Delivers the pack of a key (nullptr when it cannot be had), at once or later.
  using PackLoader = std::function<void(const std::string& key, std::function<void(std::shared_ptr<LanguageConfig>)>)>;
  /// Loads a pack by key. Unset: read "Language/<key>" from the built-in resources, delivered on
  /// the next frame.
  PackLoader loadPack;

  /// The process-wide hooks.
  static LanguageServices& Instance() {
    static LanguageServices services;
    return services;
  }
};

/// The localisation service (a scene component; the first one is the singleton).
class Language : public engine::Component {
 public:
  Language();
  ~Language() override;

  /// The singleton: the first instance created (reads as none once it is destroyed).
  static Language* Instance();

  static constexpr std::string_view DefaultLanguage = "en";
  static constexpr std::string_view PrefKey = "lang";
  static constexpr std::string_view _downloadedPrefKey = "downloadedGameKeys";
  /// How deep lobby references are expanded before the rest is left as it is.
  static constexpr int kMaxReferenceDepth = 10;

  /// The downloaded game labels.
  static DownloadedGameKeys _downloadedGameKeys;

  /// The language code in use (empty at creation).
  std::string current_lang;
  LanguageTable _currentLobbyTable;
  LanguageTable _runtimeLobbyTable;
  LanguageTable _currentGameTable;
  LanguageTable _runtimeGameTable;
  std::shared_ptr<LanguageConfig> _currentGameLanguagePack;
  std::shared_ptr<engine::ui::SpriteAtlas> LanguageAtlas;
  std::shared_ptr<engine::ui::SpriteAtlas> CurrentGameLanguageAtlas;
  /// The fonts set in the scene; the first is the "default" font.
  std::vector<std::shared_ptr<engine::ui::Font>> Fonts;
  /// Fonts of particular languages set in the scene (code to font), added to `font`.
  std::map<std::string, std::shared_ptr<engine::ui::Font>> LanguageFonts;
  /// Fonts by name: "default", plus any language fonts set in the scene.
  std::map<std::string, std::shared_ptr<engine::ui::Font>> font;

  /// The text of a key in the current context, references expanded; the key itself when no
  /// table has it.
  std::string GetText(const std::string& id);
  /// Changes the language: stores the code and leaves the lobby (the flow restarts at the logo).
  void ChangeAndSaveLanguage(const std::string& s, const engine::Boxed& o = {});

  /// Stores "en" under "lang" when missing; returns "LobbyLanguage_" + the stored code.
  static std::string GetLobbyLanguageConfigName();
  /// Same preference step; returns gameLanguageKey + "_" + the stored code.
  static std::string GetGameLanguageConfigName(const std::string& gameLanguageKey);
  /// Same preference step; the key of each non-empty label, in order.
  static std::vector<std::string> GetGameLanguageConfigNames(const std::vector<std::string>& gameLanguageKeys);
  /// Replaces the downloaded labels with the stored ones, when stored.
  static void InitDownloadedKey();
  /// Adds a label and stores the list, unless it is listed already.
  static void AddDownloadedKey(const std::string& gameLabelKey);
  /// The downloaded labels.
  static std::vector<std::string> GetDownloadedKeys();
  /// True for "id", "vi", "en", "th", "ko", "zh", "cn" and "ja"; otherwise logs and false.
  static bool IsSupportLang(const std::string& lang);

  /// The code in use: the stored one (checked), or the system language's when none is stored.
  std::string GetCurrentLang();
  /// The code of a system language.
  static std::string ParamLanguage(engine::SystemLanguage language);
  /// Builds the lobby table of the stored language.
  void BuildLobbyLanguageTable();
  /// Bus reaction of "BuildLobbyLanguage".
  void BuildLobbyLanguage(const std::string& s, const engine::Boxed& o);
  /// Loads a lobby pack and makes its table and atlas current when it arrives.
  void InitLanguage(const std::string& lang, const std::string& configKey);
  /// Selects a game's pack (none: a warning, the previous game table stays).
  void OnSelectGame(std::shared_ptr<LanguageConfig> config);
  /// Builds the game table from the selected game pack.
  void BuildGameLanguageTable();
  /// Rebuilds a table from a pack: lower-cased keys, later texts win, exact repeats reported.
  static void UpdateTargetTable(const LanguageModel& asset, LanguageTable& table);
  /// Sets a run-time text under the lower-cased id.
  static void SetRuntimeText(const std::string& id, const std::string& text, LanguageTable& table);
  /// A loaded lobby atlas: makes it current, announces "RefreshLanguage", closes the wait box.
  void OnCompleted(std::shared_ptr<engine::ui::SpriteAtlas> atlas);
  /// Bus reaction of "TriggerToSetLanguageLogo".
  void TriggerToSetLanguageLogo(const std::string& s, const engine::Boxed& o);
  /// Bus reaction of "ChangeLanguage".
  void OnChangeLanguage(const std::string& s, const engine::Boxed& o) { ChangeAndSaveLanguage(s, o); }

  /// Expands the references of a text as GetText does.
  std::string ParseText(const std::string& text);
  /// Keeps the texts of the current instance for the next one to start with: a single-mode scene
  /// change is about to take the current one down with the services scene.
  static void KeepTextsForNextInstance();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  std::string ParseText(const std::string& text, bool inLobby, int depth, bool& truncated);
  void ApplyLobbyPack(const std::string& configKey, std::shared_ptr<LanguageConfig> pack);
  static bool InLobby();
  std::vector<engine::ScopedConnection> connections_;  // the language events, bound at creation
  uint64_t load_serial_ = 0;
  /// The lobby pack applied last (it carries LanguageAtlas), and whether the package loader
  /// delivered it (then it is given back when the next pack is asked for).
  std::shared_ptr<LanguageConfig> _lobbyPack;
  bool _lobbyPackFromLoader = false;
};

/// Names the game a scene belongs to (nothing reads it).
class LanguageIdentify : public engine::Component {
 public:
  /// A value of the lobby's game enumeration.
  int32_t GameType = 0;
  std::string VersionName;
  /// GameType as an integer.
  int32_t _gameID() const { return GameType; }
  void ReadFields(engine::Fields& fields) override;
};

/// A settings asset class without fields.
struct LanguageSetting {};

/// Lets data name language types by code ("zh", "en", "id" or "_id", ...).
template <>
struct engine::EnumNames<LanguageType> {
  static std::optional<LanguageType> Parse(std::string_view s) {
    static constexpr std::pair<std::string_view, LanguageType> names[] = {
        {"zh", LanguageType::zh},   {"en", LanguageType::en},  {"ja", LanguageType::ja},
        {"ko", LanguageType::ko},   {"th", LanguageType::th},  {"vi", LanguageType::vi},
        {"_id", LanguageType::_id}, {"id", LanguageType::_id}, {"cn", LanguageType::cn}};
    for (const auto& [n, v] : names)
      if (n == s) return v;
    return std::nullopt;
  }
};

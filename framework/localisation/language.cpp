/*
 * Keeps the game's texts in the player's language and finds them by key. A language code from the
 * preferences or the device selects a pack; the pack's JSON is parsed into a table with lower-case
 * keys, one for the lobby and one for the current game, each with a runtime table that is searched
 * before it. GetText looks a key up and expands {key} references in the result. Lobby packs may
 * arrive later through callbacks, so a serial number lets only the newest request take effect. One
 * instance is active at a time, and it can hand its texts to the next one.
 */
#include "framework/localisation/language.h"

#include "engine/application.h"
#include "engine/time.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/ui/input.h"
#include "framework/assets/assets_manager.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_services.h"
#include "framework/flow/boot_states.h"
#include "framework/utility/extensions.h"
#include "framework/utility/seam.h"

namespace {

engine::Handle<Language>& InstanceHandle() {
  static engine::Handle<Language> handle;
  return handle;
}

// Table keys are lowered when stored and again when looked up, so lookups ignore ASCII case. The
// unsigned char parameter matters: std::tolower is undefined for negative values, which bytes of
// UTF-8 text can have as plain char.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  // An empty search text would match at every position, and the loop would not end.
  if (what.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(what, pos)) != std::string::npos) {
    text.replace(pos, what.size(), with);
    // Continues after the inserted text, so a replacement that contains the searched text is not
    // replaced again without end.
    pos += with.size();
  }
}

// The stored code for pack keys: "en" is stored when none is; an unsupported one is not used.
std::string StoredLangForKeys() {
  if (!engine::PlayerPrefs::HasKey(Language::PrefKey))
    engine::PlayerPrefs::SetString(Language::PrefKey, Language::DefaultLanguage);
  // Only the returned code falls back to "en"; an unsupported stored value stays in the
  // preferences.
  std::string code = engine::PlayerPrefs::GetString(Language::PrefKey, Language::DefaultLanguage);
  if (!Language::IsSupportLang(code)) {
    engine::log::Warning("[Language] stored language \"{}\" is not supported; \"en\" is used", code);
    code = std::string(Language::DefaultLanguage);
  }
  return code;
}

// Collects the entries of the "text_dic" object in order, repeated keys included.
class TextDicSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  // A vector and not a map, so repeated keys survive until UpdateTargetTable decides between them.
  std::vector<std::pair<std::string, std::string>> entries;
  bool sawDic = false;
  // Set when a direct entry of "text_dic" is not a string; such entries are skipped and the parse
  // goes on.
  bool badValue = false;
  std::string error;

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t& val) override {
    // Takes strings that lie directly in the dictionary; strings nested deeper are passed over.
    if (depth_ == dicDepth_ && inDic_) entries.emplace_back(pendingKey_, val);
    return true;
  }
  bool binary(binary_t&) override { return Value(); }
  // The root object brings the depth to 1, so the object under its "text_dic" key opens at depth 2
  // and becomes the dictionary. An object that opens at depth 3 while the dictionary is open is an
  // entry of the wrong kind.
  bool start_object(std::size_t) override {
    ++depth_;
    if (depth_ == 2 && rootKey_ == "text_dic" && !inDic_) {
      inDic_ = true;
      sawDic = true;
      dicDepth_ = 2;
    } else if (inDic_ && depth_ == dicDepth_ + 1) {
      badValue = true;
    }
    return true;
  }
  bool key(string_t& val) override {
    if (depth_ == 1) rootKey_ = val;
    if (inDic_ && depth_ == dicDepth_) pendingKey_ = val;
    return true;
  }
  bool end_object() override {
    // Must run before the depth drops, because the closing dictionary is recognised by its own
    // depth.
    if (inDic_ && depth_ == dicDepth_) inDic_ = false;
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    // Tested before the depth grows, unlike in start_object, so the comparison is with the
    // dictionary's depth itself.
    if (inDic_ && depth_ == dicDepth_) badValue = true;
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    error = "at byte " + std::to_string(position) + ": " + ex.what();
    // Returning false ends the parse, and sax_parse then reports failure to LanguageModel::Parse.
    return false;
  }

 private:
  bool Value() {
    if (inDic_ && depth_ == dicDepth_) badValue = true;
    return true;
  }
  int depth_ = 0;
  int dicDepth_ = -1;
  bool inDic_ = false;
  std::string rootKey_;
  std::string pendingKey_;
};

// Reads a pack from the built-in resources, for example "Language/LobbyLanguage_en" for the key
// "LobbyLanguage_en". The result is null when the pack is absent, unreadable or malformed, and
// callers must expect that.
std::shared_ptr<LanguageConfig> LoadBuiltInPack(const std::string& key) {
  const std::string path = "Language/" + key;
  if (engine::Resources::Root().empty() || !engine::Resources::Exists(path)) {
    engine::log::Error("[Language] no language pack \"{}\" in the built-in resources", key);
    return nullptr;
  }
  auto text = engine::Resources::LoadText(path);
  if (!text) return nullptr;
  return LanguageConfig::FromJsonText(*text, path);
}

}  // namespace

// ---- small records -----------------------------------------------------------------------

std::string LanguageTypeExtensions::GetLanguageStr(LanguageType type) {
  switch (type) {
    case LanguageType::zh: return "zh";
    case LanguageType::en: return "en";
    case LanguageType::ja: return "ja";
    case LanguageType::ko: return "ko";
    case LanguageType::th: return "th";
    case LanguageType::vi: return "vi";
    case LanguageType::_id: return "id";
    case LanguageType::cn: return "cn";
  }
  // A value outside the enum comes back as its number in text form and not as a language code.
  return std::to_string(static_cast<int32_t>(type));
}

// Reads the dictionary with the streaming parser, because a JSON object type would merge repeated
// keys. Broken JSON or a missing "text_dic" gives nothing; an empty "text_dic" is valid and gives
// an empty list.
std::optional<LanguageModel> LanguageModel::Parse(std::string_view json, std::string_view source) {
  TextDicSax sax;
  const bool ok = nlohmann::json::sax_parse(json, &sax);
  if (!ok) {
    engine::log::Error("[Language] pack {}: not valid JSON ({})", source, sax.error);
    return std::nullopt;
  }
  if (!sax.sawDic) {
    engine::log::Error("[Language] pack {}: no \"text_dic\" object", source);
    return std::nullopt;
  }
  if (sax.badValue) engine::log::Warning("[Language] pack {}: entries that are not texts were skipped", source);
  LanguageModel m;
  m.text_dic = std::move(sax.entries);
  return m;
}

std::shared_ptr<LanguageConfig> LanguageConfig::FromJsonText(std::string_view text, std::string_view source) {
  // The last argument turns exceptions off, so bad text yields a discarded value that the next
  // test catches. The ordered type keeps the entries in the order of the file.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    engine::log::Error("[Language] pack {}: not a JSON object", source);
    return nullptr;
  }
  auto cfg = std::make_shared<LanguageConfig>();
  if (j.contains("PackageName") && j["PackageName"].is_string()) cfg->PackageName = j["PackageName"].get<std::string>();
  if (!j.contains("LanguagePack")) {
    engine::log::Error("[Language] pack {}: no \"LanguagePack\"", source);
    return nullptr;
  }
  const auto& pack = j["LanguagePack"];
  // Both accepted forms end up as JSON text, so LanguageModel::Parse has one kind of input to
  // handle.
  if (pack.is_string()) cfg->LanguagePack = pack.get<std::string>();
  else if (pack.is_object()) cfg->LanguagePack = pack.dump();
  else {
    engine::log::Error("[Language] pack {}: \"LanguagePack\" must be an object or a JSON text", source);
    return nullptr;
  }
  // The atlas is optional: a missing, unknown or wrongly typed one leaves the pack usable for its
  // texts.
  if (j.contains("Atlas")) {
    const auto& a = j["Atlas"];
    if (a.is_string()) {
      cfg->Atlas = engine::ui::SpriteAtlasLibrary::Find(a.get<std::string>());
      if (!cfg->Atlas) engine::log::Warning("[Language] pack {}: no atlas \"{}\"", source, a.get<std::string>());
    } else if (a.is_object()) {
      // Writing the atlas out and parsing it again converts the ordered JSON value to the plain
      // json type.
      cfg->Atlas = engine::ui::SpriteAtlas::FromJson(nlohmann::json::parse(a.dump()), source);
    } else if (!a.is_null()) {
      engine::log::Warning("[Language] pack {}: \"Atlas\" must be a name, an atlas or null", source);
    }
  }
  return cfg;
}

std::string DownloadedGameKeys::ToJson() const { return nlohmann::json{{"Keys", Keys}}.dump(); }

// The list is accepted as a whole or not at all: {"Keys":["a","b"]} gives two labels, while
// {"Keys":["a",1]} gives nothing.
std::optional<DownloadedGameKeys> DownloadedGameKeys::FromJson(std::string_view text) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("Keys") || !j["Keys"].is_array()) return std::nullopt;
  DownloadedGameKeys k;
  for (const auto& e : j["Keys"]) {
    if (!e.is_string()) return std::nullopt;
    k.Keys.push_back(e.get<std::string>());
  }
  return k;
}

void LanguageIdentify::ReadFields(engine::Fields& f) {
  f.Read("GameType", GameType);
  f.Read("VersionName", VersionName);
}

// ---- Language ----------------------------------------------------------------------------

namespace {

// The texts kept for the next instance (a single-mode scene change, such as the fish table's,
// takes the services scene down and loads it again): the next instance of the same application
// starts with them, so that its pop-ups speak the player's language at once.
struct KeptTexts {
  // Null means that nothing is kept; Awake tests this first.
  const engine::Application* app = nullptr;
  int frame = 0;  // the frame they were kept at (a new application counts from 0 again)
  std::string lang;
  LanguageTable lobby, runtimeLobby, game, runtimeGame;
};

KeptTexts& Kept() {
  static KeptTexts kept;
  return kept;
}

}  // namespace

DownloadedGameKeys Language::_downloadedGameKeys;

Language::Language() = default;
Language::~Language() = default;

Language* Language::Instance() { return InstanceHandle().Get(); }

bool Language::InLobby() { return Zolv::Varemo::GameFlow::LobbyState::IsInLobby; }

void Language::Awake() {
  // The connections are made further down, so a passive instance does not react to the language
  // events.
  if (InstanceHandle()) return;  // a later instance stays passive
  InstanceHandle() = engine::Handle<Language>(this);
  if (KeptTexts& kept = Kept(); kept.app != nullptr) {
    // The pointer alone is not proof of the same application, since a new one could get the same
    // address; a frame count below the kept one gives that away. Texts this instance already has
    // are not overwritten.
    if (kept.app == engine::Application::Current() && engine::Time::frameCount >= kept.frame &&
        _currentLobbyTable.empty()) {
      current_lang = std::move(kept.lang);
      _currentLobbyTable = std::move(kept.lobby);
      _runtimeLobbyTable = std::move(kept.runtimeLobby);
      _currentGameTable = std::move(kept.game);
      _runtimeGameTable = std::move(kept.runtimeGame);
    }
    // Cleared whether or not the texts were taken over, so one kept set serves at most one
    // instance.
    kept = {};
  }
  font.clear();
  if (!Fonts.empty() && Fonts.front()) {
    font["default"] = Fonts.front();
  } else {
    engine::log::Warning("[Language] no font is set; the built-in font serves as \"default\"");
    font["default"] = engine::ui::FontLibrary::Default();
  }
  // Runs after "default" is set, so an entry with that code replaces it. Codes without a font are
  // left out of the map.
  for (const auto& [code, f] : LanguageFonts)
    if (f) font[code] = f;
  InitDownloadedKey();
  connections_.push_back(TriggerManager::Connect(TriggerIDCollection::Language::ChangeLanguage,
                                                 TriggerCallBack::Bind(this, &Language::OnChangeLanguage), {}));
  connections_.push_back(TriggerManager::Connect(TriggerIDCollection::Language::TriggerToSetLanguageLogo,
                                                 TriggerCallBack::Bind(this, &Language::TriggerToSetLanguageLogo), {}));
  connections_.push_back(TriggerManager::Connect(TriggerIDCollection::Language::BuildLobbyLanguage,
                                                 TriggerCallBack::Bind(this, &Language::BuildLobbyLanguage), {}));
}

void Language::KeepTextsForNextInstance() {
  Language* current = Instance();
  if (current == nullptr || engine::Application::Current() == nullptr) return;
  // The tables are copied and not moved, because the current instance goes on answering lookups
  // until it is taken down.
  Kept() = {engine::Application::Current(), engine::Time::frameCount,    current->current_lang,
            current->_currentLobbyTable,    current->_runtimeLobbyTable, current->_currentGameTable,
            current->_runtimeGameTable};
}

void Language::Update() {
  if (engine::ui::Input::GetKeyDown(engine::ui::KeyCode::Keypad0))
    engine::log::Info(">>>>>  " + GetText("Lobby_FreeCoin") + "  <<<<<");
}

void Language::ReadFields(engine::Fields& f) {
  std::vector<std::string> names;
  if (f.Read("Fonts", names)) {
    // A "Fonts" field replaces the whole list, while "LanguageFonts" below adds to or overwrites
    // single codes. An unknown font name is reported, and the other names are still taken.
    Fonts.clear();
    for (const auto& n : names) {
      auto found = engine::ui::FontLibrary::Find(n);
      if (!found) f.Error("Fonts", "no font named \"" + n + "\"");
      else Fonts.push_back(found);
    }
  }
  std::map<std::string, std::string> byLang;
  if (f.Read("LanguageFonts", byLang)) {
    for (const auto& [code, n] : byLang) {
      auto found = engine::ui::FontLibrary::Find(n);
      if (!found) f.Error("LanguageFonts", "no font named \"" + n + "\" for \"" + code + "\"");
      else LanguageFonts[code] = found;
    }
  }
}

// Searches the runtime table before the pack's table, and outside the lobby both game tables
// before the lobby ones, so a game can override a lobby text under the same key. A key found
// nowhere is returned as its own text, in its original case.
std::string Language::GetText(const std::string& id) {
  const std::string k = Lower(id);
  if (!InLobby()) {
    if (auto it = _runtimeGameTable.find(k); it != _runtimeGameTable.end()) return ParseText(it->second);
    if (auto it = _currentGameTable.find(k); it != _currentGameTable.end()) return ParseText(it->second);
  }
  if (auto it = _runtimeLobbyTable.find(k); it != _runtimeLobbyTable.end()) return ParseText(it->second);
  if (auto it = _currentLobbyTable.find(k); it != _currentLobbyTable.end()) return ParseText(it->second);
  return ParseText(id);
}

// Starts the expansion at depth 0 and logs one warning for the whole text, however many references
// were cut off inside it.
std::string Language::ParseText(const std::string& text) {
  bool truncated = false;
  std::string out = ParseText(text, InLobby(), 0, truncated);
  if (truncated)
    engine::log::Warning(
        "[Language] references in \"{}\" go deeper than {} levels (a text refers to itself?); "
        "the rest is left unexpanded",
        text, kMaxReferenceDepth);
  return out;
}

// Expands the references of one text and, in the lobby, those of the texts it inserts. If "a"
// holds "Hi {b}" and "b" holds "Bob", the text "{a}!" becomes "Hi Bob!". The truncated flag is
// shared by the nested calls, so a cut at any level reaches the outermost caller.
std::string Language::ParseText(const std::string& text, bool inLobby, int depth, bool& truncated) {
  // The lazy match stops at the nearest closing brace, so "{a} and {b}" gives two references and
  // not one long one. Being static, the pattern is compiled once.
  static const std::regex reference(R"(\{(.+?)\})");
  // The matches are copied out before any replacing, since the loop below changes the result while
  // it walks through them.
  std::vector<std::pair<std::string, std::string>> matches;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator(); ++it)
    matches.emplace_back((*it)[0].str(), (*it)[1].str());
  if (matches.empty()) return text;
  std::string result = text;
  for (const auto& [whole, key] : matches) {
    const std::string k = Lower(key);
    // A reference without an entry keeps its braces and appears in the result as written.
    std::string replacement = whole;
    if (inLobby) {
      const std::string* found = nullptr;
      if (auto it = _runtimeLobbyTable.find(k); it != _runtimeLobbyTable.end()) found = &it->second;
      else if (auto it2 = _currentLobbyTable.find(k); it2 != _currentLobbyTable.end()) found = &it2->second;
      if (found) {
        // The limit ends texts that refer to themselves or to each other. The last text is
        // inserted with its own references unexpanded.
        if (depth + 1 >= kMaxReferenceDepth) {
          truncated = true;
          replacement = *found;
        } else {
          replacement = ParseText(*found, true, depth + 1, truncated);
        }
      }
    } else {
      // Outside the lobby the two game tables are searched, and the found text goes in without a
      // further round of expansion.
      if (auto it = _runtimeGameTable.find(k); it != _runtimeGameTable.end()) replacement = it->second;
      else if (auto it2 = _currentGameTable.find(k); it2 != _currentGameTable.end()) replacement = it2->second;
    }
    ReplaceAll(result, whole, replacement);
  }
  return result;
}

// Settles on a supported code, stores it and then leaves the lobby through the connection, if one
// is registered. No table is rebuilt here. The code is stored before leaving, so whatever reads
// the preference afterwards gets the new language.
void Language::ChangeAndSaveLanguage(const std::string& s, const engine::Boxed&) {
  if (s.empty()) return;
  engine::log::Info("INIT LANGUAGE");
  std::string code = s;
  if (!IsSupportLang(code)) {
    engine::log::Warning("[Language] \"{}\" is not a supported language; \"en\" is used", code);
    code = std::string(DefaultLanguage);
  }
  current_lang = code;
  engine::PlayerPrefs::SetString(PrefKey, code);
  if (auto* connection = seam::Get<Zolv::Varemo::GameFlow::LobbyConnection>()) connection->LeaveLobby();
}

// With "ja" stored the name is "LobbyLanguage_ja". The call can also write to the preferences,
// because a missing code is stored as "en".
std::string Language::GetLobbyLanguageConfigName() { return "LobbyLanguage_" + StoredLangForKeys(); }

std::string Language::GetGameLanguageConfigName(const std::string& gameLanguageKey) {
  return gameLanguageKey + "_" + StoredLangForKeys();
}

std::vector<std::string> Language::GetGameLanguageConfigNames(const std::vector<std::string>& gameLanguageKeys) {
  // The code is read once for the whole list. Empty keys are dropped, so the result can be shorter
  // than the input and must not be matched to it by index.
  const std::string code = StoredLangForKeys();
  std::vector<std::string> out;
  for (const auto& k : gameLanguageKeys)
    if (!k.empty()) out.push_back(k + "_" + code);
  return out;
}

// Loads the stored labels into the static list that the instances share. Without a stored value,
// or with a malformed one, the list stays as it was.
void Language::InitDownloadedKey() {
  if (!engine::PlayerPrefs::HasKey(_downloadedPrefKey)) return;
  const std::string stored = engine::PlayerPrefs::GetString(_downloadedPrefKey);
  if (auto keys = DownloadedGameKeys::FromJson(stored)) {
    _downloadedGameKeys = std::move(*keys);
  } else {
    engine::log::Error("[Language] the stored \"downloadedGameKeys\" is not a label list; it is kept and ignored: {}",
                       stored);
  }
}

void Language::AddDownloadedKey(const std::string& gameLabelKey) {
  auto& keys = _downloadedGameKeys.Keys;
  // A known label returns early, which keeps the list free of repeats and saves a write to the
  // preferences.
  if (std::find(keys.begin(), keys.end(), gameLabelKey) != keys.end()) return;
  keys.push_back(gameLabelKey);
  engine::PlayerPrefs::SetString(_downloadedPrefKey, _downloadedGameKeys.ToJson());
}

std::vector<std::string> Language::GetDownloadedKeys() { return _downloadedGameKeys.Keys; }

// The comparison is exact, so "EN" is not supported although "en" is. Each miss also writes a log
// line.
bool Language::IsSupportLang(const std::string& lang) {
  static const char* const supported[] = {"id", "vi", "en", "th", "ko", "zh", "cn", "ja"};
  for (const char* s : supported)
    if (lang == s) return true;
  engine::log::Info(">>> This is not support language：" + lang);
  return false;
}

// Finds the code to use and records it in current_lang. The text "error" stands for no stored
// value, in which case the device language decides; that choice is not written to the preferences.
std::string Language::GetCurrentLang() {
  std::string code = engine::PlayerPrefs::GetString(PrefKey, "error");
  if (code == "error") {
    code = ParamLanguage(engine::SystemInfo::Language());
  } else if (!IsSupportLang(code)) {
    engine::log::Warning("[Language] stored language \"{}\" is not supported; \"en\" is used", code);
    code = std::string(DefaultLanguage);
  }
  current_lang = code;
  return current_lang;
}

std::string Language::ParamLanguage(engine::SystemLanguage language) {
  using engine::SystemLanguage;
  switch (language) {
    case SystemLanguage::Chinese:
    // Chinese without a stated script is treated as simplified. Languages not listed here get
    // English.
    case SystemLanguage::ChineseSimplified: return "cn";
    case SystemLanguage::ChineseTraditional: return "zh";
    case SystemLanguage::Indonesian: return "id";
    case SystemLanguage::Japanese: return "ja";
    case SystemLanguage::Korean: return "ko";
    case SystemLanguage::Thai: return "th";
    case SystemLanguage::Vietnamese: return "vi";
    default: return "en";
  }
}

void Language::BuildLobbyLanguageTable() {
  // Making the name first stores "en" if no code is stored, so GetCurrentLang on the next line
  // reads the same code and the language agrees with the pack name.
  const std::string key = GetLobbyLanguageConfigName();
  GetCurrentLang();
  InitLanguage(current_lang, key);
}

void Language::BuildLobbyLanguage(const std::string&, const engine::Boxed&) { BuildLobbyLanguageTable(); }

// Starts loading a lobby pack: shows the wait box, withdraws the logo, gives up the old pack and
// requests the new one. The old texts stay in the table until ApplyLobbyPack replaces them. The
// pack comes from the registered loader if there is one, otherwise from the built-in resources.
void Language::InitLanguage(const std::string& lang, const std::string& configKey) {
  TriggerManager::Broadcast(TriggerIDCollection::Language::ShowMsg, TriggerType::Trigger, framework_events::kShowWait);
  engine::log::Info("開始讀取LanguageConfig:" + configKey);
  if (LanguageAtlas) {
    // The logo comes from the atlas, so it is withdrawn before the atlas is let go.
    TriggerManager::Broadcast(TriggerIDCollection::Language::SetLanguageLogo, TriggerType::UnTrigger);
    LanguageAtlas.reset();
  } else {
    engine::log::Info("【多語系】>>> Lobby Atlas為空");
  }
  // The old lobby pack, which carries the atlas, goes back to the package loader it came from.
  if (_lobbyPackFromLoader) AssetsManager::UnLoadAsset(_lobbyPack);
  // Dropped together with the flag below, so the same pack is not handed back to the loader twice.
  _lobbyPack.reset();
  _lobbyPackFromLoader = false;
  current_lang = lang;

  // The pack arrives now or later; only the newest request is applied (and a loader's pack that
  // is not applied goes back at once).
  const uint64_t serial = ++load_serial_;
  // The callbacks may run after this component is gone, so they hold a handle and check it. They
  // compare serials too: if request 2 starts while request 1 is pending, the pack of request 1
  // finds 2 stored and is not applied.
  engine::Handle<Language> self(this);
  auto deliver = [self, serial, configKey](std::shared_ptr<LanguageConfig> pack) {
    Language* l = self.Get();
    if (!l || l->load_serial_ != serial) return;
    l->ApplyLobbyPack(configKey, std::move(pack));
  };
  if (auto& loader = LanguageServices::Instance().loadPack) {
    loader(configKey, [self, serial, configKey](std::shared_ptr<LanguageConfig> pack) {
      Language* l = self.Get();
      if (!l || l->load_serial_ != serial) {
        AssetsManager::UnLoadAsset(pack);
        return;
      }
      l->ApplyLobbyPack(configKey, pack);
      // ApplyLobbyPack stores the pack only after its texts have parsed, so finding it in
      // _lobbyPack shows that it was accepted. The flag then tells the next InitLanguage to return
      // it to the loader.
      if (pack && l->_lobbyPack == pack) l->_lobbyPackFromLoader = true;
      else AssetsManager::UnLoadAsset(pack);  // a pack that could not be applied
    });
    return;
  }
  // An inactive object does not start the coroutine; its pack is loaded and applied within this
  // call.
  if (!gameObject().ActiveInHierarchy()) {
    deliver(LoadBuiltInPack(configKey));
    return;
  }
  // The lambda captures nothing and takes its data as parameters, which are copied into the
  // coroutine's frame. Captures would live in the temporary lambda object, which is gone by the
  // time the routine resumes on the next frame.
  StartCoroutine([](std::string key, std::function<void(std::shared_ptr<LanguageConfig>)> done) -> engine::Routine {
    co_await engine::NextFrame{};
    done(LoadBuiltInPack(key));
  }(configKey, deliver));
}

// Puts a loaded pack into use. A null pack or one whose texts do not parse changes nothing, so the
// lobby table keeps its earlier content. The local object below sends its broadcast when it is
// destroyed, which covers the early returns as well.
void Language::ApplyLobbyPack(const std::string& configKey, std::shared_ptr<LanguageConfig> pack) {
  // The wait box opened when the load began closes when the pack has come (or could not), so the
  // box never stays over the screen: nothing else would take it down.
  struct CloseWaitBox {
    ~CloseWaitBox() {
      TriggerManager::Broadcast(TriggerIDCollection::Language::ShowMsg, TriggerType::UnTrigger,
                                framework_events::kShowWait);
    }
  } closeWaitBox;
  if (!pack) {
    engine::log::Error("[Language] LanguageConfig " + configKey +
                       " could not be loaded; the lobby texts stay as they were");
    return;
  }
  engine::log::Info("LanguageConfig:" + configKey + "讀取完畢");
  auto model = LanguageModel::Parse(pack->LanguagePack, configKey);
  if (!model) return;
  UpdateTargetTable(*model, _currentLobbyTable);
  LanguageAtlas = pack->Atlas;
  // Comes last because the move empties the local pointer, and the atlas is read through it just
  // above.
  _lobbyPack = std::move(pack);
}

// Takes the pack of the chosen game. Null stands for a game without one: a warning is logged and
// the game table is not rebuilt.
void Language::OnSelectGame(std::shared_ptr<LanguageConfig> config) {
  _currentGameLanguagePack = std::move(config);
  if (!_currentGameLanguagePack) {
    engine::log::Warning("此關尚無LanguageConfig");
    return;
  }
  engine::log::Info("抓取LanguageConfig成功");
  BuildGameLanguageTable();
}

// Parses the current game's pack into the game table. The language code is refreshed first, even
// when there is no pack, and a pack that does not parse leaves the table alone.
void Language::BuildGameLanguageTable() {
  GetCurrentLang();
  if (!_currentGameLanguagePack) return;
  auto model = LanguageModel::Parse(_currentGameLanguagePack->LanguagePack, _currentGameLanguagePack->PackageName);
  if (!model) return;
  UpdateTargetTable(*model, _currentGameTable);
  // A pack without an atlas leaves the current game atlas in place.
  if (_currentGameLanguagePack->Atlas) CurrentGameLanguageAtlas = _currentGameLanguagePack->Atlas;
}

// Refills one table from a parsed pack. Keys that differ only in case collide after lowering, and
// the later text wins: "Hi" with "A" followed by "hi" with "B" leaves "hi" with "B". A repeat with
// the same text is only logged. Texts set at run time survive as long as they are in a table of
// their own.
void Language::UpdateTargetTable(const LanguageModel& asset, LanguageTable& table) {
  using namespace Extension::String;
  table.clear();
  for (const auto& [key, text] : asset.text_dic) {
    const std::string k = Lower(key);
    auto it = table.find(k);
    if (it != table.end() && it->second == text) {
      engine::log::Warning(
          SetColor(SetSize(SetBold("LanguageKey值:" + k + "重複，已存在:" + it->second + "  未採用重複值" + text), 15),
                   "#ff69b4"));
    } else if (it != table.end()) {
      it->second = text;
    } else {
      table.emplace(k, text);
    }
  }
  engine::log::Info("完成後LanguageTable長度:{}", table.size());
}

void Language::SetRuntimeText(const std::string& id, const std::string& text, LanguageTable& table) {
  // Adds the key or overwrites its text, lowered like pack keys so that GetText can find it.
  table[Lower(id)] = text;
}

void Language::OnCompleted(std::shared_ptr<engine::ui::SpriteAtlas> atlas) {
  // Stored before the refresh goes out, so a listener that reads the atlas while refreshing gets
  // the new one.
  LanguageAtlas = std::move(atlas);
  TriggerManager::Broadcast(framework_events::kRefreshLanguage, TriggerType::Trigger, current_lang);
  TriggerManager::Broadcast(TriggerIDCollection::Language::ShowMsg, TriggerType::UnTrigger,
                            framework_events::kShowWait);
}

void Language::TriggerToSetLanguageLogo(const std::string&, const engine::Boxed&) {
  // Stays empty when there is no atlas or it has no "Area_Icon" sprite. The broadcast goes out
  // either way, so receivers must accept an empty logo.
  engine::Boxed logo;
  if (LanguageAtlas) {
    if (auto sprite = LanguageAtlas->GetSprite("Area_Icon")) logo = engine::Boxed(sprite);
  } else {
    engine::log::Warning("[Language] no lobby atlas is loaded; \"SetLanguageLogo\" goes out without a logo");
  }
  TriggerManager::Broadcast(TriggerIDCollection::Language::SetLanguageLogo, TriggerType::Trigger, "", logo);
  TriggerManager::Broadcast(framework_events::kSetLanguageToggle, TriggerType::Trigger, current_lang);
}

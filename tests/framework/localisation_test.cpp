// Localisation: lookup by key with reference expansion and fallbacks, the pack tables, the
// stored language and the supported codes, pack loading, and the localised components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_data.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/flow/boot_states.h"
#include "framework/ui/spawners.h"
#include "ui_services_fixture.h"

using engine::GameObject;
using engine::PlayerPrefs;

namespace {

// Exercises the Language component together with the labels, sprites, panel and listeners that
// read from it. Tables are filled directly or through pack requests, then GetText and the
// components are asked what they show. Much of the state is shared: IsInLobby picks the tables a
// lookup uses, the "lang" preference picks the pack, and TriggerManager events carry changes
// between objects. A test therefore sets the flag, preference or field before the call that reads
// it, and ticks the application where the result belongs to a later frame.
class LocalisationTest : public UiServicesTest {
 protected:
  // Some tests broadcast to the new component without a tick in between, so its bus handlers must
  // be bound by the time this returns.
  Language* MakeLanguage() {
    GameObject* o = GameObject::Create("Language");
    return o->AddComponent<Language>();
  }

  // Entries stay a list of pairs, so a test can pass keys that repeat or differ only in case, in a
  // fixed order.
  static LanguageModel Model(std::vector<std::pair<std::string, std::string>> entries) {
    LanguageModel m;
    m.text_dic = std::move(entries);
    return m;
  }

  // The flag is not part of a Language object, so a test that depends on the lobby or the game
  // branch sets it before the lookup.
  void SetInLobby(bool inLobby) { Zolv::Varemo::GameFlow::LobbyState::IsInLobby = inLobby; }
};

// Records what a bus event delivered.
struct BusProbe {
  // Kept in order of arrival. The prefix gives the direction: a Trigger with "en" is stored as
  // "T:en".
  std::vector<std::string> seen;
  // Both handlers capture this, so a probe has to stay at its address for as long as its event can
  // be broadcast.
  TriggerCallBack on =
      TriggerCallBack::From([this](const std::string& p, const engine::Boxed&) { seen.push_back("T:" + p); });
  TriggerCallBack off =
      TriggerCallBack::From([this](const std::string& p, const engine::Boxed&) { seen.push_back("U:" + p); });
  // Member initialisers run before this body, so both handlers exist when Bind receives them.
  explicit BusProbe(const std::string& id) { TriggerManager::Bind(id, on, off); }
};

}  // namespace

TEST_F(LocalisationTest, LookupIgnoresCaseExpandsReferencesAndFallsBackToTheKey) {
  Language* lang = MakeLanguage();
  // Lobby_Hello refers to Lobby_Name, which refers to Lobby_First. Two levels are needed to tell
  // the lobby's expansion from the game's one level.
  Language::UpdateTargetTable(Model({{"Lobby_Hello", "Hello {Lobby_Name}"},
                                     {"Lobby_Name", "{Lobby_First} Chen"},
                                     {"Lobby_First", "Amy"},
                                     {"text_loading", "Loading"},
                                     {"text_scene", " scene"}}),
                              lang->_currentLobbyTable);
  // The game table repeats two keys with other texts and leaves out Lobby_First and text_loading.
  // A result thus shows which table answered and whether a reference or a plain lookup reached the
  // lobby table.
  Language::UpdateTargetTable(Model({{"Lobby_Hello", "Game hello {Lobby_Name}"}, {"Lobby_Name", "{Lobby_First} Lee"}}),
                              lang->_currentGameTable);

  SetInLobby(true);
  EXPECT_EQ(lang->GetText("LOBBY_HELLO"), "Hello Amy Chen");  // two levels in the lobby
  // The argument is a pattern here, not a key: both braced names are looked up and joined, and the
  // leading space in " scene" survives.
  EXPECT_EQ(lang->GetText("{text_loading}{text_scene}"), "Loading scene");
  EXPECT_EQ(lang->GetText("Missing_Key"), "Missing_Key");  // the key as the caller wrote it
  EXPECT_EQ(lang->GetText("Pay {0} now"), "Pay {0} now");  // unknown references keep their braces

  // In a game the game table comes first and references go one level, from the game tables only.
  SetInLobby(false);
  // Lobby_Name becomes "{Lobby_First} Lee" from the game table. Expansion stops there, so the
  // inner braces stay in the result.
  EXPECT_EQ(lang->GetText("lobby_hello"), "Game hello {Lobby_First} Lee");
  EXPECT_EQ(lang->GetText("text_loading"), "Loading");  // not in the game table: the lobby's
  // Run-time texts come before the packs' texts.
  Language::SetRuntimeText("TEXT_LOADING", "Now loading", lang->_runtimeGameTable);
  EXPECT_EQ(lang->GetText("text_loading"), "Now loading");
  SetInLobby(true);
  // The run-time entry went into the game's run-time table, which a lobby lookup does not use, so
  // the pack's text is back.
  EXPECT_EQ(lang->GetText("text_loading"), "Loading");
}

TEST_F(LocalisationTest, ATextThatRefersToItselfStopsAtABoundedDepth) {
  Language* lang = MakeLanguage();
  SetInLobby(true);
  // a and b refer to each other and self to itself, so expansion has no natural end and returns
  // only because of the depth limit.
  Language::UpdateTargetTable(Model({{"a", "x{b}"}, {"b", "y{a}"}, {"self", "[{self}]"}}), lang->_currentLobbyTable);
  engine::log::Capture cap;
  const std::string a = lang->GetText("a");
  // a gives "x{b}", then "xy{a}", "xyx{b}" and "xyxy{a}": one letter per level, so this prefix
  // needs four levels.
  EXPECT_EQ(a.rfind("xyxy", 0), 0u);
  EXPECT_NE(a.find("{"), std::string::npos);  // the rest is left unexpanded
  // Each level adds one letter and the unexpanded tail is three characters long, so the length
  // stays well inside twice the limit plus 8.
  EXPECT_LE(a.size(), 2u * Language::kMaxReferenceDepth + 8);
  // One message for the whole lookup, not one per level.
  EXPECT_EQ(cap.Count("go deeper than"), 1);
  EXPECT_FALSE(lang->GetText("self").empty());
}

TEST_F(LocalisationTest, PackTablesLowerCaseKeysReportExactRepeatsAndLetLaterTextsWin) {
  // The old entry shows that an update replaces the whole content: two keys remain afterwards, not
  // three.
  LanguageTable table{{"stale", "x"}};
  engine::log::Capture cap;
  // Four entries fold to two keys. lobby_a repeats with the same text and is reported; lobby_b
  // repeats with another text, which overwrites the first without a report.
  Language::UpdateTargetTable(
      Model({{"Lobby_A", "one"}, {"lobby_a", "one"}, {"Lobby_B", "first"}, {"LOBBY_B", "second"}}), table);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table["lobby_a"], "one");
  EXPECT_EQ(table["lobby_b"], "second");
  EXPECT_EQ(cap.Count("重複"), 1);
  EXPECT_TRUE(cap.Contains("#ff69b4"));
  EXPECT_TRUE(cap.Contains("完成後LanguageTable長度:2"));

  // The JSON record keeps repeated keys in order, so repeats are seen.
  auto parsed = LanguageModel::Parse(R"({"text_dic": {"k": "1", "k": "2", "n": 3}})", "test");
  ASSERT_TRUE(parsed.has_value());
  // Three members go in and two come out: n holds a number, not a string, and is skipped without
  // failing the parse.
  ASSERT_EQ(parsed->text_dic.size(), 2u);
  EXPECT_EQ(parsed->text_dic[1].second, "2");
  // Text that is cut off and valid JSON without text_dic both give an empty optional, so neither
  // can be taken for a pack without texts.
  EXPECT_FALSE(LanguageModel::Parse("{\"text_dic\": ", "broken").has_value());
  EXPECT_FALSE(LanguageModel::Parse("{\"other\": {}}", "wrong").has_value());
}

TEST_F(LocalisationTest, StoredLanguageBuildsPackKeysAndUnsupportedCodesFallBackToEnglish) {
  // No code is stored at the start, and building this name leaves "en" in the preference.
  // GetCurrentLang further down differs: it stores nothing.
  EXPECT_EQ(Language::GetLobbyLanguageConfigName(), "LobbyLanguage_en");
  EXPECT_EQ(PlayerPrefs::GetString("lang"), "en");
  // An empty label is dropped instead of becoming a bare "_en", so three labels give two names.
  EXPECT_EQ(Language::GetGameLanguageConfigNames({"Slot001", "", "Fish3"}),
            (std::vector<std::string>{"Slot001_en", "Fish3_en"}));

  PlayerPrefs::SetString("lang", "ko");
  EXPECT_EQ(Language::GetGameLanguageConfigName("Slot001"), "Slot001_ko");

  // A corrupt stored code never becomes part of a key or a path.
  engine::log::Capture cap;
  PlayerPrefs::SetString("lang", "../../etc");
  EXPECT_EQ(Language::GetLobbyLanguageConfigName(), "LobbyLanguage_en");
  EXPECT_TRUE(cap.Contains(">>> This is not support language：../../etc"));
  Language* lang = MakeLanguage();
  EXPECT_EQ(lang->GetCurrentLang(), "en");

  // "error" (the missing-preference marker) asks the system language.
  PlayerPrefs::DeleteKey("lang");
  engine::SystemInfo::SetLanguage(engine::SystemLanguage::ChineseTraditional);
  // Traditional and simplified Chinese are separate codes, "zh" and "cn"; plain Chinese counts as
  // "cn" in the table below.
  EXPECT_EQ(lang->GetCurrentLang(), "zh");
  PlayerPrefs::SetString("lang", "error");
  engine::SystemInfo::SetLanguage(engine::SystemLanguage::ChineseSimplified);
  EXPECT_EQ(lang->GetCurrentLang(), "cn");
  EXPECT_FALSE(PlayerPrefs::GetString("lang") == "cn");  // reading stores nothing

  // French has no code of its own here and ends at "en".
  const std::pair<engine::SystemLanguage, std::string> systems[] = {
      {engine::SystemLanguage::Chinese, "cn"},  {engine::SystemLanguage::Indonesian, "id"},
      {engine::SystemLanguage::Japanese, "ja"}, {engine::SystemLanguage::Korean, "ko"},
      {engine::SystemLanguage::Thai, "th"},     {engine::SystemLanguage::Vietnamese, "vi"},
      {engine::SystemLanguage::French, "en"}};
  for (const auto& [sys, code] : systems) EXPECT_EQ(Language::ParamLanguage(sys), code);
}

TEST_F(LocalisationTest, LanguageChangeStoresTheCodeAndLeavesTheLobby) {
  Language* lang = MakeLanguage();
  int leaves = 0;
  FakeLobbyConnection connection;
  connection.leaveLobby = [&] { ++leaves; };
  // Declared after connection and so destroyed before it: the scope that installs the pointer ends
  // while the fake is still alive.
  seam::Scoped<Zolv::Varemo::GameFlow::LobbyConnection> connectionSet(&connection);
  // An empty code is ignored as a whole: nothing is stored and the lobby is not left.
  lang->ChangeAndSaveLanguage("");
  EXPECT_EQ(leaves, 0);
  EXPECT_FALSE(PlayerPrefs::HasKey("lang"));

  // The event's string is the language code. Storing it, updating current_lang and leaving the
  // lobby are all done before Broadcast returns.
  TriggerManager::Broadcast("ChangeLanguage", TriggerType::Trigger, "th");
  EXPECT_EQ(PlayerPrefs::GetString("lang"), "th");
  EXPECT_EQ(lang->current_lang, "th");
  EXPECT_EQ(leaves, 1);

  // An unsupported code is replaced, not refused: "en" is stored and the lobby is left all the
  // same.
  lang->ChangeAndSaveLanguage("fr");
  EXPECT_EQ(PlayerPrefs::GetString("lang"), "en");
  EXPECT_EQ(leaves, 2);
}

TEST_F(LocalisationTest, DownloadedLabelsAreStoredOnceAndACorruptListIsKept) {
  Language::AddDownloadedKey("Slot001");
  Language::AddDownloadedKey("Fish3");
  EXPECT_EQ(PlayerPrefs::GetString("downloadedGameKeys"), R"({"Keys":["Slot001","Fish3"]})");
  // The marker overwrites the stored list but not the one in memory. The next call finds Slot001
  // in memory and returns without writing, so the marker survives.
  PlayerPrefs::SetString("downloadedGameKeys", "marker");
  Language::AddDownloadedKey("Slot001");  // listed: the preference is not rewritten
  EXPECT_EQ(PlayerPrefs::GetString("downloadedGameKeys"), "marker");

  // With the memory list emptied, Slot009 can come only from the preference.
  Language::_downloadedGameKeys = {};
  PlayerPrefs::SetString("downloadedGameKeys", R"({"Keys":["Slot009"]})");
  Language::InitDownloadedKey();
  EXPECT_EQ(Language::GetDownloadedKeys(), std::vector<std::string>{"Slot009"});

  engine::log::Capture cap;
  PlayerPrefs::SetString("downloadedGameKeys", "{not json");
  // A failed parse leaves both copies alone: memory keeps Slot009, and the unreadable text stays
  // stored instead of being overwritten.
  Language::InitDownloadedKey();
  EXPECT_EQ(Language::GetDownloadedKeys(), std::vector<std::string>{"Slot009"});
  EXPECT_EQ(PlayerPrefs::GetString("downloadedGameKeys"), "{not json");
  EXPECT_EQ(cap.Count("downloadedGameKeys"), 1);
}

TEST_F(LocalisationTest, LobbyPacksLoadFromTheShippedAssetsOnALaterFrame) {
  Language* lang = MakeLanguage();
  SetInLobby(true);
  // Bound before the build starts, because ShowWait is sent inside the BuildLobbyLanguageTable
  // call.
  BusProbe showMsg("ShowMsg");
  PlayerPrefs::SetString("lang", "zh");
  lang->BuildLobbyLanguageTable();
  EXPECT_EQ(showMsg.seen, std::vector<std::string>{"T:ShowWait"});
  EXPECT_EQ(lang->current_lang, "zh");
  // current_lang changes at once, but the texts come with the pack on a later frame, so a lookup
  // right after the call finds no pack text.
  EXPECT_TRUE(lang->_currentLobbyTable.empty());
  ASSERT_TRUE(TickUntil([&] { return !lang->_currentLobbyTable.empty(); }));
  EXPECT_EQ(lang->GetText("Lobby_FreeCoin"), "免費金幣");
  EXPECT_EQ(lang->GetText("Lobby_LoadingTitle"), "讀取中遊戲場景...");
  ASSERT_NE(lang->LanguageAtlas, nullptr);
  EXPECT_TRUE(lang->LanguageAtlas->HasSprite("Area_Icon"));

  // The next build releases the old atlas (announced) and loads the new pack.
  BusProbe logo("SetLanguageLogo");
  PlayerPrefs::SetString("lang", "en");
  // Starts the second build through the bus. The old atlas is gone when Broadcast returns, while
  // the new texts need more frames.
  TriggerManager::Broadcast("BuildLobbyLanguage", TriggerType::Trigger);
  EXPECT_EQ(logo.seen, std::vector<std::string>{"U:"});
  EXPECT_EQ(lang->LanguageAtlas, nullptr);
  // The first build already filled the table, so only the English text proves that the second pack
  // has arrived.
  ASSERT_TRUE(TickUntil([&] { return lang->GetText("Lobby_FreeCoin") == "Free Coins"; }));

  // A pack that cannot be loaded leaves the table as it was.
  engine::log::Capture cap;
  lang->InitLanguage("en", "LobbyLanguage_missing");
  // The frames let the failed request be answered; without them the unchanged text could mean that
  // it is still pending.
  app.RunFrames(3);
  EXPECT_EQ(lang->GetText("Lobby_FreeCoin"), "Free Coins");
  EXPECT_TRUE(cap.Contains("LobbyLanguage_missing"));
}

TEST_F(LocalisationTest, OnlyTheNewestPackRequestIsApplied) {
  Language* lang = MakeLanguage();
  // Holds the completion callbacks back, so the test decides in which order the answers arrive.
  std::vector<std::pair<std::string, std::function<void(std::shared_ptr<LanguageConfig>)>>> pending;
  // The lambda keeps pending by reference, so this hook may be called only while the test runs.
  LanguageServices::Instance().loadPack = [&](const std::string& key, auto done) { pending.emplace_back(key, done); };
  lang->InitLanguage("en", "LobbyLanguage_en");
  lang->InitLanguage("zh", "LobbyLanguage_zh");
  // The second request does not cancel the first at the loader, so the choice has to be made when
  // an answer arrives.
  ASSERT_EQ(pending.size(), 2u);
  auto pack = [](const std::string& text) {
    auto cfg = std::make_shared<LanguageConfig>();
    cfg->LanguagePack = R"({"text_dic": {"Lobby_FreeCoin": ")" + text + R"("}})";
    return cfg;
  };
  // Answered in reverse order. If packs were applied as they arrive, the text would end as "old".
  pending[1].second(pack("new"));
  pending[0].second(pack("old"));  // arrives late: ignored
  EXPECT_EQ(lang->GetText("Lobby_FreeCoin"), "new");
}

TEST_F(LocalisationTest, GamePacksAndTheLogoAnnouncement) {
  Language* lang = MakeLanguage();
  SetInLobby(false);
  engine::log::Capture cap;
  lang->OnSelectGame(nullptr);
  EXPECT_TRUE(cap.Contains("此關尚無LanguageConfig"));

  // LanguagePack may be a nested JSON object here, although the field itself holds text, as the
  // pack built in the previous test shows.
  auto cfg = LanguageConfig::FromJsonText(
      R"({"PackageName": "Slot001_en", "LanguagePack": {"text_dic": {"Game_Title": "Lucky"}},
          "Atlas": {"name": "Slot001_en", "sprites": [{"name": "Title"}]}})",
      "test");
  ASSERT_NE(cfg, nullptr);
  // Applied inside the call: text and atlas are ready on return, without a tick.
  lang->OnSelectGame(cfg);
  EXPECT_EQ(lang->GetText("game_title"), "Lucky");
  ASSERT_NE(lang->CurrentGameLanguageAtlas, nullptr);
  EXPECT_TRUE(lang->CurrentGameLanguageAtlas->HasSprite("Title"));

  // The logo announcement carries the lobby atlas's "Area_Icon", then the current language.
  auto atlas = std::make_shared<engine::ui::SpriteAtlas>("LobbyLanguage_en");
  engine::ui::Sprite icon;
  icon.name = "Area_Icon";
  atlas->Add(icon);
  lang->LanguageAtlas = atlas;
  lang->current_lang = "en";
  std::shared_ptr<engine::ui::Sprite> got;
  // Takes the boxed sprite, which a BusProbe would drop; the empty second callback leaves
  // UnTrigger without a reaction.
  TriggerManager::Bind("SetLanguageLogo", TriggerCallBack::From([&](const std::string&, const engine::Boxed& o) {
                         got = o.Shared<engine::ui::Sprite>();
                       }),
                       {});
  BusProbe toggle("SetLanguageToggle");
  // One request gives two announcements: the sprite goes out boxed on SetLanguageLogo, the code as
  // a string on SetLanguageToggle.
  TriggerManager::Broadcast("TriggerToSetLanguageLogo", TriggerType::Trigger);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->name, "Area_Icon");
  EXPECT_EQ(toggle.seen, std::vector<std::string>{"T:en"});

  // The enumerator's underscore is not part of the code.
  EXPECT_EQ(LanguageTypeExtensions::GetLanguageStr(LanguageType::_id), "id");
  EXPECT_EQ(LanguageTypeExtensions::GetLanguageStr(LanguageType::cn), "cn");
}

TEST_F(LocalisationTest, LabelsTakeTheTextAndTheLanguageFontWithADefaultFallback) {
  auto base = std::make_shared<engine::ui::Font>();
  base->name = "Base";
  auto korean = std::make_shared<engine::ui::Font>();
  korean->name = "Korean";
  GameObject* lo = GameObject::Create("Language");
  // Kept inactive until Fonts is filled, so the component wakes with its font list in place.
  lo->SetActive(false);
  Language* lang = lo->AddComponent<Language>();
  lang->Fonts = {base};
  lo->SetActive(true);
  // A direct write skips the lower-casing that UpdateTargetTable does, so the key has to be lower
  // case already.
  lang->_currentLobbyTable["lobby_freecoin"] = "Free Coins";

  GameObject* label = GameObject::Create("Label");
  auto* text = label->AddComponent<engine::ui::Text>();
  text->SetText("keep");
  auto* l2t = label->AddComponent<LanguageToText>();

  struct Case {
    std::string code;
    std::string textId;
    std::string text;
    std::string font;
  };
  // The rows share one label and run in order. The "vi" row has no key and expects the text that
  // the row before it set.
  const Case cases[] = {
      {"cn", "Lobby_FreeCoin", "Free Coins", "Base"},
      {"ko", "Lobby_FreeCoin", "Free Coins", "Base"},  // no "ko" font: the default one
      {"vi", "", "Free Coins", "Base"},                // no key: only the font changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    lang->current_lang = c.code;
    l2t->TextID = c.textId;
    l2t->SetText();
    EXPECT_EQ(text->text(), c.text);
    ASSERT_NE(text->font, nullptr);
    EXPECT_EQ(text->font->name, c.font);
  }
  // Added only after the loop, so that the "ko" row above meets a table without a Korean font.
  lang->font["ko"] = korean;
  lang->current_lang = "ko";
  l2t->SetText();
  EXPECT_EQ(text->font->name, "Korean");

  // "RefreshLanguage" redraws it once it has had its first frame.
  app.Tick();
  // In no table, so the label shows the key itself; that differs from "Free Coins" and proves the
  // event redrew it.
  l2t->TextID = "Missing";
  TriggerManager::Broadcast("RefreshLanguage", TriggerType::Trigger, "ko");
  EXPECT_EQ(text->text(), "Missing");
}

TEST_F(LocalisationTest, SpritesComeFromTheGameAtlasFirstAndClearWhenDisabled) {
  Language* lang = MakeLanguage();
  auto lobby = std::make_shared<engine::ui::SpriteAtlas>("Lobby");
  auto game = std::make_shared<engine::ui::SpriteAtlas>("Game");
  engine::ui::Sprite banner;
  banner.name = "Banner";
  lobby->Add(banner);
  // Banner is in both atlases and LobbyOnly in one, so the atlas name of the chosen sprite shows
  // the search order.
  game->Add(banner);
  engine::ui::Sprite only;
  only.name = "LobbyOnly";
  only.size = {64, 32};
  lobby->Add(only);
  lang->LanguageAtlas = lobby;
  lang->CurrentGameLanguageAtlas = game;

  GameObject* o = GameObject::Create("Icon");
  // Provides the rect whose sizeDelta the native-size step writes.
  o->transform().EnsureRect();
  o->SetActive(false);
  auto* img = o->AddComponent<engine::ui::Image>();
  // Starts red, so the change to white when a sprite is set can be seen.
  img->color = {1, 0, 0, 1};
  auto* l2s = o->AddComponent<LanguageToSprite>();
  l2s->ImageID = "Banner";
  l2s->SetSprite();  // inactive: nothing
  EXPECT_EQ(img->sprite(), nullptr);
  o->SetActive(true);  // enabling sets it
  ASSERT_NE(img->sprite(), nullptr);
  EXPECT_EQ(img->sprite()->atlas, "Game");
  EXPECT_EQ(img->color, (engine::Color{1, 1, 1, 1}));

  l2s->ImageID = "LobbyOnly";
  l2s->UseNativeSize = true;
  l2s->SetSprite();
  EXPECT_EQ(img->sprite()->atlas, "Lobby");
  EXPECT_EQ(o->transform().Rect().sizeDelta, engine::Vec2(64, 32));
  l2s->ImageID = "Nowhere";
  // A name found in neither atlas keeps the sprite already shown; disabling the component is what
  // clears it.
  l2s->SetSprite();
  EXPECT_EQ(img->sprite()->name, "LobbyOnly");  // unchanged
  l2s->SetEnabled(false);
  EXPECT_EQ(img->sprite(), nullptr);
}

TEST_F(LocalisationTest, LanguagePanelSelectsTheCurrentToggleAndAppliesTheChoice) {
  Language* lang = MakeLanguage();
  lang->current_lang = "zh";
  int leaves = 0;
  FakeLobbyConnection connection;
  connection.leaveLobby = [&] { ++leaves; };
  seam::Scoped<Zolv::Varemo::GameFlow::LobbyConnection> connectionSet(&connection);
  GameObject* panelObj = GameObject::Create("LanguagePanel");
  // Inactive while the toggles are added, so the list is complete when the panel is enabled.
  panelObj->SetActive(false);
  auto* panel = panelObj->AddComponent<LanguagePanel>();
  std::vector<engine::ui::Toggle*> toggles;
  for (const char* code : {"en", "zh"}) {
    GameObject* t = GameObject::Create(code, &panelObj->transform());
    auto* toggle = t->AddComponent<engine::ui::Toggle>();
    // Both start off without a change event, so the one found on later was switched on by the
    // panel.
    toggle->SetIsOnWithoutNotify(false);
    toggles.push_back(toggle);
    panel->_idToggles.push_back(IDToggleSet{code, engine::Handle<engine::ui::Toggle>(toggle)});
  }
  panelObj->SetActive(true);
  app.Tick();
  EXPECT_TRUE(toggles[1]->isOn());
  EXPECT_EQ(events->currentSelectedGameObject(), &toggles[1]->gameObject());

  panel->ChangeLanguage();  // nothing announced yet: empty code, nothing changes
  EXPECT_EQ(leaves, 0);
  // The panel takes its choice from this event, not from the toggle that is on: "ja" has no toggle
  // here and is still applied.
  TriggerManager::Broadcast("SetLanguageToggle", TriggerType::Trigger, "ja");
  panel->ChangeLanguage();
  EXPECT_EQ(PlayerPrefs::GetString("lang"), "ja");
  EXPECT_EQ(leaves, 1);
}

TEST_F(LocalisationTest, LanguageListenersSpawnTemplatesAndSwitchObjects) {
  // Exists only under "en" while the current language is "ja", and the spawner must still find it.
  // The position is not zero, so the reset on spawning shows.
  engine::SceneData::AddDocument("F4/Language/en/Banner",
                                 R"({"name": "Banner", "transform": {"position": [5, 5, 0]}})");
  Language* lang = MakeLanguage();
  lang->current_lang = "ja";
  GameObject* host = GameObject::Create("Host");
  host->SetActive(false);
  auto* spawner = host->AddComponent<TriggerToSpawnLanguagePrefab>();
  spawner->EventId = "ShowBanner";
  spawner->PrefabID = "Banner";
  auto* switcher = host->AddComponent<TriggerToEnableByLanguage>();
  switcher->EventId = "ShowBanner";
  // With _active false, a Trigger in a listed language switches the targets off.
  switcher->_active = false;
  switcher->_triggerLanguages = {LanguageType::_id};
  GameObject* target = GameObject::Create("Target");
  switcher->_targetObjects.emplace_back(target);
  host->SetActive(true);

  TriggerManager::Broadcast("ShowBanner", TriggerType::Trigger, "", engine::Boxed(7));
  ASSERT_EQ(spawner->ObjList.size(), 1u);
  EXPECT_EQ(spawner->path, "F4/Language/en/Banner");
  GameObject* banner = spawner->ObjList[0].Get();
  EXPECT_EQ(banner->transform().Parent(), &host->transform());
  EXPECT_EQ(banner->transform().localPosition, engine::Vec3(0, 0, 0));
  EXPECT_TRUE(banner->ActiveSelf());
  ASSERT_NE(banner->GetComponent<TriggerSpawnData>(), nullptr) << "the broadcast's argument travels with the banner";
  EXPECT_EQ(engine::ToInt32(banner->GetComponent<TriggerSpawnData>()->data), 7);
  EXPECT_TRUE(target->ActiveSelf());  // "ja" is not in the switcher's set

  lang->current_lang = "id";
  TriggerManager::Broadcast("ShowBanner", TriggerType::Trigger);
  EXPECT_FALSE(target->ActiveSelf());
  // Spawns add up: the second Trigger leaves two banners, and a single UnTrigger then empties the
  // list.
  EXPECT_EQ(spawner->ObjList.size(), 2u);
  TriggerManager::Broadcast("ShowBanner", TriggerType::UnTrigger);
  EXPECT_TRUE(spawner->ObjList.empty());

  engine::log::Capture cap;
  spawner->PrefabID = "Nothing";
  TriggerManager::Broadcast("ShowBanner", TriggerType::Trigger);
  EXPECT_TRUE(cap.Contains(">>> EventId：ShowBanner_not finded： Nothing"));
}

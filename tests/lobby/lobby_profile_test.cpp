// The profile panel's and the player strip's rules: the level-progress table, the strip's record
// and local refreshes, and, in the whole client against the local test server, what the edits
// send when the name field is empty, how a refused update puts the shown record back, and the
// introduction editor's cancel.
#include <gtest/gtest.h>

#include "support/in_process_client.h"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_manager.h"
#include "framework/framework_types.h"
#include "framework/ui/dialogs.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/hub/ui_lobby.h"
#include "lobby/lobby_types.h"
#include "lobby/profile/level_progress.h"
#include "lobby/profile/ui_lobby_main.h"
#include "lobby/profile/ui_player_info.h"
#include "login.pb.h"
#include "player.pb.h"
#include "tools/lobby_server/profile_answers.h"
#include "tools/lobby_server/test_server.h"

namespace {

using varemo::testserver::Endpoint;
using Zolv::Varemo::DataStructure::PlayerAccountData;

// Checks the profile display from its arithmetic up to the running client. Plain tests cover the
// progress values and the test server's scripted answer, a fixture with a hand-built strip covers
// the two ways its texts are refreshed, and a fixture with the whole client covers the edit pages.
// The client tests share one pattern: boot, open the panel, edit, then compare what the server
// received with the account store, the panel and the strip. Triggers, the account store and the
// panel cache are static, so the fixtures reset those they depend on before use.
TEST(VipLevelProgress, BarValuesFollowTheLevelBoundsWithZeroAndEmptyRangesReplaced) {
  struct Case {
    const char* what;
    int64_t exp, start, next;
    float bar;
  };
  // The expected bar is (exp - start) / (next - start), so 2000 between 1000 and 3000 gives 1000 /
  // 2000 = 0.5. Bounds of 0 become 1 first: 51 between 0 and 101 gives 50 / 100. A range that is
  // then zero or negative is replaced by 1: 7 with start 4 and next 0 gives 3 / 1, and 10 with
  // start 20 and next 15 gives -10 / 1.
  const Case cases[] = {
      {"half way", 2000, 1000, 3000, 0.5f},
      {"at the start", 1000, 1000, 3000, 0.f},
      {"at the next level", 3000, 1000, 3000, 1.f},
      {"bounds of 0 count as 1", 5, 0, 0, 4.f},
      {"a start of 0 counts as 1", 51, 0, 101, 0.5f},
      {"a next of 0 counts as 1: empty range, divisor 1", 7, 4, 0, 3.f},
      {"a next below the start: divisor 1", 10, 20, 15, -10.f},
      {"below the start: negative, the bar limits it", 500, 1000, 3000, -0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(VipLevelProgress::Of(c.exp, c.start, c.next), c.bar);
  }
  // Gold is (2000 - 1000) / (3000 - 1000) and silver (30 - 10) / (50 - 10), both 0.5. The two
  // scales are far apart, so a silver value measured against gold bounds would come out negative.
  lbyproto::PlayerMeRes r;
  r.set_vipexp(2000);
  r.set_currentgoldexp(1000);
  r.set_nextvipexp(3000);
  r.set_vipsilverexp(30);
  r.set_currentsilverexp(10);
  r.set_nextvipsilver(50);
  EXPECT_FLOAT_EQ(VipLevelProgress::Gold(r), 0.5f);
  EXPECT_FLOAT_EQ(VipLevelProgress::Silver(r), 0.5f) << "silver reads its own three fields";
}

// The head's two ids select the answer: 6 and 3 give a `PlayerUpdRes` carrying the scripted code,
// while 6 and 0 give null here.
TEST(ProfileAnswers, ThePlayerUpdateIsAnsweredWithTheScriptsCode) {
  std::string error;
  std::optional<varemo::testserver::Script> script =
      varemo::testserver::Script::FromJson(R"({"playerUpdResCode": 7})", &error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(varemo::testserver::Script::Default().playerUpdResCode, 0u) << "accepted unless scripted";
  lbyproto::Head head;
  head.set_mainid(6);
  head.set_subid(3);
  std::unique_ptr<google::protobuf::Message> answer = varemo::testserver::ProfileAnswer(*script, head);
  // `reply` borrows from `answer`, which keeps ownership; the cast gives null if the message is of
  // another type.
  auto* reply = dynamic_cast<lbyproto::PlayerUpdRes*>(answer.get());
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->rescode(), 7u);
  head.set_subid(0);
  EXPECT_EQ(varemo::testserver::ProfileAnswer(*script, head), nullptr) << "the player record is not a profile answer";
}

// ---- the strip's two refreshes on a code-made strip -------------------------------------------

class PlayerStripTest : public ::testing::Test {
 protected:
  // Bindings and the account record are static, so both are cleared to start the strip with no
  // listeners and no record from an earlier test.
  PlayerStripTest() {
    RegisterFrameworkTypes();
    RegisterLobbyBasics();
    TriggerManager::BindedTriggers().clear();
    PlayerAccountData::ResetForTests();
  }
  ~PlayerStripTest() override { PlayerAccountData::ResetForTests(); }

  // A strip with a text for each of its fields, each preset to "-", built as scene data builds it.
  UIPlayerInfo* Strip(bool simple, bool initLocal) {
    engine::GameObject* object = engine::GameObject::Create("Strip");
    // The object stays inactive until its flags and text handles are filled in, so the strip does
    // not start with empty fields.
    object->SetActive(false);
    auto* strip = object->AddComponent<UIPlayerInfo>();
    strip->IsSimpleVer = simple;
    strip->InitByLocalData = initLocal;
    // The order here matches `Texts`, though the preset is the same for the whole list: a "-" that
    // survives a refresh shows that the refresh left that field alone.
    for (engine::Handle<engine::ui::Text>* field :
         {&strip->_textNickName, &strip->_textAccountID, &strip->_textGoldCoin, &strip->_textSilverCoin,
          &strip->_textVipLV, &strip->_textVipEXP, &strip->_textLV}) {
      engine::GameObject* child = engine::GameObject::Create("Text");
      child->transform().SetParent(&object->transform());
      auto* text = child->AddComponent<engine::ui::Text>();
      text->SetText("-");
      *field = engine::Handle<engine::ui::Text>(text);
    }
    object->SetActive(true);
    app.RunFrames(1);  // its first frame binds the events
    return strip;
  }
  // The position in the result is what the expected lists rely on: nickname, account id, gold,
  // silver, VIP level, VIP experience, and last `_textLV`, which shows the silver level.
  static std::vector<std::string> Texts(UIPlayerInfo& s) {
    std::vector<std::string> out;
    for (auto* f : {&s._textNickName, &s._textAccountID, &s._textGoldCoin, &s._textSilverCoin, &s._textVipLV,
                    &s._textVipEXP, &s._textLV})
      out.push_back(f->Get()->text());
    return out;
  }
  // The values make the formatting visible: 1234567.891 is shown as "1,234,567.89", 0.5 as "0.50"
  // and the experience as "1,234,567", while the level strings "05" and "02" keep their leading
  // zero.
  static std::shared_ptr<lbyproto::PlayerMeRes> Record(const char* nick) {
    auto r = std::make_shared<lbyproto::PlayerMeRes>();
    r->set_nickname(nick);
    r->set_accountid("A7");
    r->set_goldcoin(1234567.891);
    r->set_silvercoin(0.5);
    r->set_viplvl("05");
    r->set_vipexp(1234567);
    r->set_vipsilver("02");
    return r;
  }

  // The clock is declared before the application because the application takes its address;
  // members are destroyed in reverse, so the clock also outlives it.
  engine::ManualClock clock;
  engine::Application app{&clock};
};

TEST_F(PlayerStripTest, RecordAndLocalRefreshesWriteTheirFieldsByTheStripsForm) {
  struct Case {
    const char* what;
    bool simple, local;
    std::vector<std::string> shown;
  };
  // Two flags decide which fields are skipped. The short form leaves out the experience, a local
  // refresh leaves out the silver level, and the short form refreshed locally leaves out the VIP
  // level as well.
  const Case cases[] = {
      {"record, long form", false, false, {"Ann", "A7", "1,234,567.89", "0.50", "05", "1,234,567", "02"}},
      {"record, short form: no experience", true, false, {"Ann", "A7", "1,234,567.89", "0.50", "05", "-", "02"}},
      {"local, long form: no silver level", false, true, {"Ann", "A7", "1,234,567.89", "0.50", "05", "1,234,567", "-"}},
      {"local, short form: neither level nor experience",
       true,
       true,
       {"Ann", "A7", "1,234,567.89", "0.50", "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Strips from earlier cases are not destroyed, so their bindings are dropped here to keep them
    // out of this case's broadcasts.
    TriggerManager::BindedTriggers().clear();
    PlayerAccountData::ResetForTests();
    UIPlayerInfo* strip = Strip(c.simple, false);
    EXPECT_EQ(Texts(*strip), std::vector<std::string>(7, "-")) << "nothing before a record";
    if (c.local) {
      PlayerAccountData::OnGetAccountDataFromGameServer(Record("Ann"));  // the store's own broadcast is a record one
      // The strip made above has already been written by the store's record broadcast, so it can't
      // show what a local refresh skips. This one is created afterwards and fills itself from the
      // store on its first frame.
      UIPlayerInfo* fresh = Strip(c.simple, true);                       // a strip that starts from the store
      EXPECT_EQ(Texts(*fresh), c.shown);
      // Repeating the refresh by an explicit call must give the same texts, with the skipped
      // fields still at "-".
      UIPlayerInfo::UpdateByLocal();
      EXPECT_EQ(Texts(*fresh), c.shown);
    } else {
      UIPlayerInfo::UpdateUIPlayerInfo(Record("Ann"));
      EXPECT_EQ(Texts(*strip), c.shown);
    }
  }
}

TEST_F(PlayerStripTest, ARecordWithoutANameShowsTheStoresStandByName) {
  UIPlayerInfo* strip = Strip(false, false);
  UIPlayerInfo::UpdateUIPlayerInfo(Record(""));
  const std::string standBy = PlayerAccountData::NickName();
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check.
  EXPECT_EQ(standBy.rfind("TEST", 0), 0u);
  EXPECT_EQ(strip->_textNickName.Get()->text(), standBy);
  // A broadcast without a record redraws nothing and says why.
  engine::log::Capture log;
  TriggerManager::Broadcast("UpdateUIPlayerInfo", TriggerType::Trigger, "");
  EXPECT_EQ(strip->_textNickName.Get()->text(), standBy);
  EXPECT_TRUE(log.Contains("[UIPlayerInfo]"));
}

// ---- the shipped profile panel online -------------------------------------------------------

class ShippedProfileTest : public clienttest::InProcessClient {
 protected:
  ShippedProfileTest() {
    // Keeps the activity popup from covering the lobby; the destructor sets the flag back for
    // later tests.
    UILobby::_isFristLoginIn = false;
    StackableUISystem::ClearPreload();  // panels cached by an earlier client of this process are gone
  }
  ~ShippedProfileTest() override { UILobby::_isFristLoginIn = true; }

  // Boots online against a server answering player updates with `resCode` and opens the profile.
  void OpenProfile(uint32_t resCode) {
    varemo::testserver::Script script = varemo::testserver::Script::Default();
    script.playerUpdResCode = resCode;
    GoOnline(std::move(script));
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
    // The panel is already loaded before its button is clicked, so the pointer is taken from the
    // preload cache and the click merely opens it.
    panel = dynamic_cast<UILobbyMain*>(StackableUISystem::Preloaded("Lobby_Main_V3"));
    ASSERT_NE(panel, nullptr) << "the shipped profile panel is a UILobbyMain";
    Click("LobbyCanvas/TopBar/ButtonMain");
    ASSERT_TRUE(panel->IsOpening());
  }
  void Click(const std::string& path) {
    ASSERT_NE(engine::Find(path), nullptr) << path;
    engine::ui::PointerInput::ClickOn(path);
    RunFor(0.1);
  }
  // Clicks and runs one frame only: a request sent is not answered yet.
  void ClickOneFrame(const std::string& path) {
    ASSERT_NE(engine::Find(path), nullptr) << path;
    engine::ui::PointerInput::ClickOn(path);
    // A single tick leaves room to check what is shown between sending the request and handling
    // its answer.
    app->Tick(clienttest::kFrame);
  }
  static std::string TextAt(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    return o ? o->GetComponent<engine::ui::Text>()->text() : "<none>";
  }
  // Parses the received frames again at every call, in the order the server recorded them. Nothing
  // is cleared in between, so indexes count from the start of the test: a second edit is found at
  // index 1.
  std::vector<lbyproto::PlayerUpdReq> Updates() const {
    std::vector<lbyproto::PlayerUpdReq> out;
    for (const auto& f : server->ReceivedWith(Endpoint::Lobby, 6, 3)) out.emplace_back().ParseFromString(f.payload);
    return out;
  }
  // Gives an empty string when the hint canvas, its controller or its text is absent, so a missing
  // toast fails the comparison instead of crashing.
  static std::string Toast() {
    engine::GameObject* hint = engine::Find("CanvasTextHint");
    auto* controller = hint ? hint->GetComponentInChildren<KvetCore::HintController>(true) : nullptr;
    return controller && controller->Detail ? controller->Detail.Get()->text() : "";
  }

  // Not owned here. It stays null until `OpenProfile` sets it, or until a test that boots with its
  // own script does.
  UILobbyMain* panel = nullptr;
  const std::string card = "LobbyMainPanel/Card/";
};

TEST_F(ShippedProfileTest, AnEmptyNameFieldKeepsTheNicknameInTheRecordAndInBothRequests) {
  OpenProfile(0);
  Click(card + "ButtonEdit");
  Click("LobbyMainPanel/EditPage/Card/ButtonEditName");
  auto* name = engine::Find("LobbyMainPanel/EditPage/Card/NameField")->GetComponent<engine::ui::InputField>();
  // Six backspaces remove the six letters of "Tester".
  name->Type("\b\b\b\b\b\b");
  ASSERT_EQ(name->text(), "");
  Click("LobbyMainPanel/EditPage/Card/ButtonSave");
  Click("LobbyMainPanel/EditPage/EditTips/Box/ButtonConfirm");
  // Saving sends two requests, the account one (1, 4) and the player update (6, 3). The test waits
  // for the update before reading either by index.
  ASSERT_TRUE(RunUntil([&] { return server->ReceivedWith(Endpoint::Lobby, 6, 3).size() == 1; }, 2));
  lbyproto::updAccountReq account;
  ASSERT_TRUE(account.ParseFromString(server->ReceivedWith(Endpoint::Lobby, 1, 4).at(0).payload));
  EXPECT_EQ(account.nickname(), "Tester") << "never an empty nickname";
  EXPECT_EQ(account.avatarurl(), "icon_A") << "the avatar the player has";
  EXPECT_EQ(account.avatarid(), "0");
  EXPECT_EQ(Updates().at(0).nickname(), "Tester");
  EXPECT_EQ(PlayerAccountData::PlayerInfo()->nickname(), "Tester");
  EXPECT_EQ(TextAt(card + "NickName"), "Tester");
  EXPECT_EQ(name->text(), "Tester") << "the field shows the kept name again";
}

TEST_F(ShippedProfileTest, ARecordWithoutANameSendsTheStandByNameTheStripShows) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  auto nameless = std::make_shared<lbyproto::PlayerMeRes>();
  nameless->set_accountid("A10001");
  // Replaces the answer to the player record request (6, 0) with a record that has an account id
  // and no nickname.
  script.replies.push_back(varemo::testserver::ReplyRule{6, 0, {varemo::testserver::ScriptedFrame{6, 0, nameless}}});
  GoOnline(std::move(script));
  BootToLobby();
  ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
  const std::string standBy = PlayerAccountData::NickName();
  ASSERT_EQ(standBy.rfind("TEST", 0), 0u);
  EXPECT_EQ(TextAt("LobbyCanvas/TopBar/PlayerInfo/NickName"), standBy);
  panel = dynamic_cast<UILobbyMain*>(StackableUISystem::Preloaded("Lobby_Main_V3"));
  ASSERT_NE(panel, nullptr);
  Click("LobbyCanvas/TopBar/ButtonMain");
  Click(card + "ButtonEdit");
  // Nothing is typed before saving, so the name sent is the one the field was filled with.
  Click("LobbyMainPanel/EditPage/Card/ButtonSave");
  Click("LobbyMainPanel/EditPage/EditTips/Box/ButtonConfirm");
  ASSERT_TRUE(RunUntil([&] { return server->ReceivedWith(Endpoint::Lobby, 6, 3).size() == 1; }, 2));
  lbyproto::updAccountReq account;
  ASSERT_TRUE(account.ParseFromString(server->ReceivedWith(Endpoint::Lobby, 1, 4).at(0).payload));
  EXPECT_EQ(account.nickname(), standBy);
  EXPECT_EQ(Updates().at(0).nickname(), standBy);
}

TEST_F(ShippedProfileTest, ARefusedUpdatePutsTheShownRecordBackAndSaysSo) {
  // Code 3 stands for a refusal here, and it holds for both edits below because the script is set
  // once at boot.
  OpenProfile(3);
  // The introduction: shown at once, put back when the server refuses.
  Click(card + "DescIdle/ButtonEditDesc");
  auto* desc = engine::Find(card + "Introduction")->GetComponent<engine::ui::InputField>();
  // Typing has to wait for the focus, which need not be there in the frame of the click.
  ASSERT_TRUE(RunUntil([&] { return desc->isFocused(); }, 1));
  desc->Type("Refused words");
  ClickOneFrame(card + "DescEditing/ButtonDone");
  EXPECT_EQ(PlayerAccountData::PlayerInfo()->introduce(), "Refused words") << "shown before the answer";
  ASSERT_TRUE(RunUntil([&] { return log.Contains("refused the profile update (resCode 3)"); }, 2));
  EXPECT_EQ(Updates().at(0).introduce(), "Refused words");
  // The introduction was empty before the edit, so putting the record back gives an empty text and
  // a count of 0.
  EXPECT_EQ(PlayerAccountData::PlayerInfo()->introduce(), "");
  EXPECT_EQ(desc->text(), "");
  EXPECT_EQ(TextAt(card + "WordsCount"), "0/60");
  EXPECT_EQ(Toast(), "Your profile could not be saved.");
  // An update is pending until its answer is handled; a count of 0 shows that the refusal closed
  // it too.
  EXPECT_EQ(panel->PendingUpdates(), 0u);

  // The name and avatar: the panel and the strip show the old ones again.
  Click(card + "ButtonEdit");
  Click("LobbyMainPanel/EditPage/Card/ButtonEditName");
  engine::Find("LobbyMainPanel/EditPage/Card/NameField")
      ->GetComponent<engine::ui::InputField>()
      ->Type("\b\b\b\b\b\bBob");
  Click("LobbyMainPanel/EditPage/Card/Avatars/Avatar_icon_E");
  Click("LobbyMainPanel/EditPage/Card/ButtonSave");
  ClickOneFrame("LobbyMainPanel/EditPage/EditTips/Box/ButtonConfirm");
  // The strip already shows the new name one frame after confirming, before the refusal puts the
  // old one back.
  EXPECT_EQ(TextAt("LobbyCanvas/TopBar/PlayerInfo/NickName"), "Bob");
  // The introduction was the first update, so this one makes two. Waiting for the pending count as
  // well ensures the answer has been handled, not just the request received.
  ASSERT_TRUE(RunUntil([&] { return Updates().size() == 2 && panel->PendingUpdates() == 0; }, 2));
  EXPECT_EQ(Updates()[1].nickname(), "Bob");
  EXPECT_EQ(Updates()[1].avatar_url(), "icon_E");
  EXPECT_EQ(PlayerAccountData::PlayerInfo()->nickname(), "Tester");
  EXPECT_EQ(PlayerAccountData::PlayerInfo()->avatar(), "icon_A");
  EXPECT_EQ(TextAt(card + "NickName"), "Tester");
  EXPECT_EQ(TextAt("LobbyCanvas/TopBar/PlayerInfo/NickName"), "Tester");
  // The avatar choice is checked after a few more frames; index 0 belongs to `icon_A`, the avatar
  // before the edit.
  RunFor(0.2);
  EXPECT_EQ(panel->_iconIndex, 0) << "the avatar choice follows the restored avatar";
}

TEST_F(ShippedProfileTest, LeavingTheEditPageByTheBackKeyDropsWhatWasTypedAndChosen) {
  OpenProfile(0);
  const std::string page = "LobbyMainPanel/EditPage/Card/";
  Click(card + "ButtonEdit");
  Click(page + "ButtonEditName");
  auto* name = engine::Find(page + "NameField")->GetComponent<engine::ui::InputField>();
  name->Type("\b\b\b\b\b\bBob");
  Click(page + "Avatars/Avatar_icon_D");
  // Saving only brings up the confirmation note. No request goes out until its confirm button is
  // clicked, so the back key can still drop the edit.
  Click(page + "ButtonSave");
  ASSERT_NE(engine::Find("LobbyMainPanel/EditPage/EditTips"), nullptr);
  engine::ui::Input::PressBack();
  RunFor(0.1);
  ASSERT_EQ(engine::Find("LobbyMainPanel/EditPage"), nullptr);
  EXPECT_TRUE(panel->IsOpening()) << "the back key only left the edit page";
  Click(card + "ButtonEdit");
  // `name` was found before the page closed and is read again after it reopens: the same field is
  // reused, so the typed "Bob" must have been replaced and editing locked again.
  EXPECT_EQ(name->text(), "Tester");
  EXPECT_TRUE(name->readOnly);
  EXPECT_EQ(engine::Find("LobbyMainPanel/EditPage/EditTips"), nullptr) << "the confirmation note went with the page";
  EXPECT_TRUE(engine::Find(page + "Avatars/Avatar_icon_A")->GetComponent<engine::ui::Toggle>()->isOn());
  EXPECT_FALSE(engine::Find(page + "Avatars/Avatar_icon_D")->GetComponent<engine::ui::Toggle>()->isOn());
  EXPECT_EQ(panel->_iconIndex, 0);
  // The extra time gives a request sent late the chance to reach the server before the check that
  // there was none.
  RunFor(0.3);
  EXPECT_TRUE(server->ReceivedWith(Endpoint::Lobby, 1, 4).empty()) << "nothing was sent";
}

TEST_F(ShippedProfileTest, CancellingTheIntroductionEditorRightAfterOpeningShowsTheSavedOne) {
  OpenProfile(0);
  // Writes straight into the store's record without a request, so the panel has to be told to
  // redraw by the next call.
  PlayerAccountData::PlayerInfo()->set_introduce("Saved words");
  UILobbyMain::UpdateLobbyMainUI();
  auto* desc = engine::Find(card + "Introduction")->GetComponent<engine::ui::InputField>();
  EXPECT_EQ(desc->text(), "Saved words");
  // "Saved words" has 11 characters, counting the space.
  EXPECT_EQ(TextAt(card + "WordsCount"), "11/60");
  Click(card + "DescIdle/ButtonEditDesc");
  ASSERT_TRUE(RunUntil([&] { return desc->isFocused(); }, 1));
  // Five backspaces take off "words", so the field reads "Saved things" before the cancel.
  desc->Type("\b\b\b\b\bthings");
  Click(card + "DescEditing/ButtonCancel");
  EXPECT_EQ(desc->text(), "Saved words");
  EXPECT_TRUE(desc->readOnly);
  EXPECT_NE(engine::Find(card + "DescIdle"), nullptr);
  // Lets half a second pass first, so an update sent after the cancel would be seen.
  RunFor(0.5);
  EXPECT_TRUE(server->ReceivedWith(Endpoint::Lobby, 6, 3).empty()) << "a cancelled edit sends nothing";
}

}  // namespace

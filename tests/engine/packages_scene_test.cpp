// Scene loads over frames: the built-in scene list by name with held activation, scenes from
// packages by key (single and additive, activation on load or held back), unloads that can
// fail, and loading a scene again after it was unloaded.
#include <gtest/gtest.h>

#include "tests/engine/packages_fixture.h"

#include "engine/object.h"
#include "engine/scene_loader.h"
#include "engine/world.h"

namespace pkgtest {
namespace {

using engine::LoadSceneMode;
using engine::SceneLoader;
using engine::World;

// SceneDoc("AlphaRoot") gives one object named AlphaRoot with a child named Child. The name is
// pasted in unescaped, so it must hold no quotes or backslashes.
std::string SceneDoc(const std::string& root) {
  return R"({"objects": [{"name": ")" + root + R"(", "children": [{"name": "Child"}]}]})";
}

// These tests go through SceneLoader and the built-in resources folder alone; no catalogue is
// opened, so packages_ stays null.
class SceneLoadTest : public PackagesTest {
 protected:
  void SetUp() override {
    WriteFile(builtin_ / "Scenes/Alpha.json", SceneDoc("AlphaRoot"));
    WriteFile(builtin_ / "Scenes/Beta.json", SceneDoc("BetaRoot"));
    // The text stops inside the array. The file exists, so this scene passes the list lookup and
    // fails in parsing, unlike a name with no file.
    WriteFile(builtin_ / "Scenes/Broken.json", "{\"objects\": [");
  }
  // A scene goes by its file name without folder or extension: Scenes/Alpha.json is found as
  // "Alpha".
  bool Loaded(const std::string& name) { return World::Current().FindScene(name) != nullptr; }
};

TEST_F(SceneLoadTest, HeldActivationStopsAtNinetyPercentUntilAllowed) {
  auto op = SceneLoader::LoadSceneAsync("Alpha", LoadSceneMode::Additive);
  // Set before the first tick, so no frame can activate the scene ahead of the flag.
  op->allowSceneActivation = false;
  EXPECT_FALSE(op->IsDone());
  for (int i = 0; i < 5; ++i) app.Tick();
  EXPECT_FALSE(op->IsDone());
  // Loading fills the first nine tenths and the last tenth stands for activation, so a held load
  // rests here however many frames pass.
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  EXPECT_FALSE(Loaded("Alpha")) << "nothing of the scene exists before activation";
  op->allowSceneActivation = true;
  EXPECT_FALSE(Loaded("Alpha")) << "activation happens on a frame, not inside the flag";
  // One frame is enough once the flag is set, as the document was already loaded while the
  // operation waited.
  app.Tick();
  ASSERT_TRUE(op->IsDone());
  EXPECT_TRUE(op->Succeeded());
  EXPECT_EQ(op->Progress(), 1.f);
  ASSERT_NE(op->GetScene(), nullptr);
  EXPECT_EQ(op->GetScene()->Name(), "Alpha");
  EXPECT_NE(engine::Find("AlphaRoot/Child"), nullptr);
}

TEST_F(SceneLoadTest, SingleReplacesTheOthersAndAdditiveKeepsThem) {
  auto keeper = engine::GameObject::Create("Keeper");
  engine::DontDestroyOnLoad(keeper);
  // Finish() tells only that the operation ended; the Loaded() checks below show that both loads
  // worked.
  ASSERT_TRUE(Finish(SceneLoader::LoadSceneAsync("Alpha", LoadSceneMode::Single)));
  ASSERT_TRUE(Finish(SceneLoader::LoadSceneAsync("Beta", LoadSceneMode::Additive)));
  EXPECT_TRUE(Loaded("Alpha"));
  EXPECT_TRUE(Loaded("Beta"));
  // Alpha is already loaded here. The single load replaces that copy as well as Beta, which is why
  // one scene remains rather than two.
  auto single = SceneLoader::LoadSceneAsync("Alpha", LoadSceneMode::Single);
  ASSERT_TRUE(Finish(single));
  EXPECT_FALSE(Loaded("Beta"));
  EXPECT_EQ(World::Current().LoadedScenes().size(), 1u);
  // Compares scene pointers, since the name alone could not tell the new Alpha from the old one.
  EXPECT_EQ(World::Current().ActiveScene(), single->GetScene());
  EXPECT_NE(engine::Find("Keeper"), nullptr) << "objects kept across loads stay";
}

TEST_F(SceneLoadTest, MissingOrBrokenScenesFailWithTheReason) {
  // Starts before the loads so that it also catches what they log on later frames.
  engine::log::Capture log;
  // Both operations are pending together, and each must end with its own reason.
  auto missing = SceneLoader::LoadSceneAsync("Nowhere");
  auto broken = SceneLoader::LoadSceneAsync("Broken");
  ASSERT_TRUE(Finish(missing));
  ASSERT_TRUE(Finish(broken));
  EXPECT_FALSE(missing->Succeeded());
  EXPECT_NE(missing->Error().find("\"Nowhere\" is not in the scene list"), std::string::npos);
  EXPECT_FALSE(broken->Succeeded());
  EXPECT_TRUE(log.Contains("Scenes/Broken.json: malformed document"));
  // The list answers for scenes that can be loaded by name, whether or not they are loaded now.
  EXPECT_TRUE(SceneLoader::InSceneList("Alpha"));
  EXPECT_FALSE(SceneLoader::InSceneList("Nowhere"));
}

TEST_F(SceneLoadTest, UnloadIsAnOperationThatCanFailAndTheSceneLoadsAgain) {
  engine::log::Capture log;
  auto notLoaded = SceneLoader::UnloadSceneAsync("Alpha");
  ASSERT_TRUE(notLoaded->IsDone()) << "a scene that is not loaded fails at once";
  EXPECT_FALSE(notLoaded->Succeeded());
  EXPECT_TRUE(log.Contains("\"Alpha\" is not loaded"));

  ASSERT_TRUE(Finish(SceneLoader::LoadSceneAsync("Alpha", LoadSceneMode::Additive)));
  auto unload = SceneLoader::UnloadSceneAsync("Alpha");
  // Nothing has ticked since the call, so the scene must still be whole here.
  EXPECT_FALSE(unload->IsDone());
  EXPECT_TRUE(Loaded("Alpha")) << "the unload runs on a later frame";
  ASSERT_TRUE(Finish(unload));
  EXPECT_TRUE(unload->Succeeded());
  EXPECT_FALSE(Loaded("Alpha"));

  // Loading under the same name again shows that the unload left nothing behind that blocks it.
  auto again = SceneLoader::LoadSceneAsync("Alpha", LoadSceneMode::Additive);
  ASSERT_TRUE(Finish(again));
  EXPECT_TRUE(again->Succeeded());
  EXPECT_TRUE(Loaded("Alpha"));

  // Unloaded by another road before the unload ran: the operation reports it.
  auto late = SceneLoader::UnloadSceneAsync("Alpha");
  // Removes the scene directly while the operation still waits for its frame. When that frame
  // comes there is nothing to unload, and the operation must fail rather than claim the work.
  engine::SceneData::UnloadScene("Alpha");
  ASSERT_TRUE(Finish(late));
  EXPECT_FALSE(late->Succeeded());
}

class PackageSceneTest : public SceneLoadTest {
 protected:
  // The base set-up has to run first, because it writes the Alpha scene that the built-in key
  // below points to. Entries are added before Open(), which writes the catalogue once and reads
  // that copy.
  void SetUp() override {
    SceneLoadTest::SetUp();
    // Bad.json is valid JSON, but its "objects" is a number, so it fails as a scene and not in the
    // parser.
    AddPackage("lobby", {{"Scenes/Lobby.json", SceneDoc("LobbyRoot")}, {"Scenes/Bad.json", "{\"objects\": 3}"}});
    AddKey("Lobby", "Scene", "Scenes/Lobby.json", "lobby");
    AddKey("BadScene", "Scene", "Scenes/Bad.json", "lobby");
    // Points to a good scene file under another type, so a refusal can only come from the type in
    // the catalogue.
    AddKey("Settings", "Settings", "Scenes/Lobby.json", "lobby");
    // Lists no files of its own, since the base set-up has already put Alpha.json in the built-in
    // folder.
    AddBuiltin("boot", {});
    AddKey("Alpha", "Scene", "Scenes/Alpha.json", "boot");
  }
};

TEST_F(PackageSceneTest, AdditiveWithActivationHeldBackCompletesBeforeTheSceneExists) {
  auto& packages = Open();
  // With activation held back, success means that the scene is ready to be activated; the result
  // carries no scene until ActivateAsync() has finished.
  auto op = packages.LoadSceneAsync("Lobby", LoadSceneMode::Additive, /*activateOnLoad=*/false);
  ASSERT_TRUE(Finish(op));
  ASSERT_TRUE(op->Succeeded()) << op->Error();
  EXPECT_FALSE(Loaded("Lobby"));
  EXPECT_FALSE(op->Result().scene);
  auto activation = op->ActivateAsync();
  EXPECT_EQ(op->ActivateAsync(), activation) << "one activation per load";
  EXPECT_FALSE(activation->IsDone());
  ASSERT_TRUE(Finish(activation));
  EXPECT_TRUE(activation->Succeeded());
  EXPECT_TRUE(Loaded("Lobby"));
  EXPECT_NE(engine::Find("LobbyRoot/Child"), nullptr);
  // The loaded scene itself holds this one reference, and unloading it gives the reference back.
  EXPECT_EQ(packages.RefCount("Lobby"), 1);

  auto unload = packages.UnloadSceneAsync(op->Result());
  ASSERT_TRUE(Finish(unload));
  EXPECT_TRUE(unload->Succeeded());
  // The checks below allow one more frame after the unload for the scene and its reference to go.
  app.Tick();
  EXPECT_FALSE(Loaded("Lobby"));
  EXPECT_EQ(packages.RefCount("Lobby"), 0);
  // The result still describes the scene unloaded above, so a second unload is refused at once,
  // with no tick.
  auto twice = packages.UnloadSceneAsync(op->Result());
  EXPECT_TRUE(twice->IsDone());
  EXPECT_FALSE(twice->Succeeded());

  auto again = packages.LoadSceneAsync("Lobby", LoadSceneMode::Additive);
  ASSERT_TRUE(Finish(again));
  EXPECT_TRUE(again->Succeeded());
  EXPECT_TRUE(Loaded("Lobby")) << "activation on load";
}

TEST_F(PackageSceneTest, SingleModeByKeyReplacesTheLoadedScenes) {
  auto& packages = Open();
  ASSERT_TRUE(Finish(packages.LoadSceneAsync("Alpha", LoadSceneMode::Additive)));
  EXPECT_TRUE(Loaded("Alpha")) << "a built-in package scene";
  auto lobby = packages.LoadSceneAsync("Lobby", LoadSceneMode::Single);
  ASSERT_TRUE(Finish(lobby));
  ASSERT_TRUE(lobby->Succeeded()) << lobby->Error();
  EXPECT_TRUE(Loaded("Lobby"));
  EXPECT_FALSE(Loaded("Alpha"));
  // The single load does not go through UnloadSceneAsync for Alpha, so the system gets a frame to
  // notice that the scene has gone.
  app.Tick();
  EXPECT_EQ(packages.RefCount("Alpha"), 0) << "a scene replaced by a single load gives its reference back";
  EXPECT_EQ(packages.RefCount("Lobby"), 1);
}

TEST_F(PackageSceneTest, BadSceneKeysFailNamingTheKey) {
  auto& packages = Open();
  struct Case {
    const char* key;
    const char* expect;
  };
  // The cases fail at successive steps: finding the key, checking its type, and reading the scene
  // document.
  for (const Case& c : {Case{"Nope", "unknown key \"Nope\""}, Case{"Settings", "holds a Settings, not a Scene"},
                        Case{"BadScene", "key \"BadScene\" (lobby:Scenes/Bad.json)"}}) {
    SCOPED_TRACE(c.key);
    // Activation is held back so that the error has to come from the load itself.
    auto op = packages.LoadSceneAsync(c.key, LoadSceneMode::Additive, false);
    ASSERT_TRUE(Finish(op));
    EXPECT_FALSE(op->Succeeded());
    EXPECT_NE(op->Error().find(c.expect), std::string::npos) << op->Error();
    // A failed load has nothing to activate, so this must come back already failed instead of
    // waiting for ever.
    auto activation = op->ActivateAsync();
    EXPECT_TRUE(activation->IsDone());
    EXPECT_FALSE(activation->Succeeded());
  }
}

}  // namespace
}  // namespace pkgtest

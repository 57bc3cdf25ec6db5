// Singleton bases and keep-alive components: the shared host, the quit flag, scene lookups,
// settings assets and objects kept across scene loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/fields.h"
#include "engine/scene_data.h"
#include "engine/world.h"
#include "framework/utility/dont_destroy.h"
#include "framework/utility/scene_singleton.h"
#include "framework/utility/scriptable_singleton.h"
#include "framework/utility/singleton.h"
#include "framework_fixture.h"

using Zolv::Varemo::Utility::ScriptableSingleton;
using Zolv::Varemo::Utility::ScriptableSingletonPath;
using Zolv::Varemo::Utility::Singleton;
using Zolv::Varemo::Utility::SingletonHost;

namespace {

// Each class passes itself to the template, so each gets a base of its own, while their components
// share one host object.
class PanelSystem : public Singleton<PanelSystem> {};
class QuitProbe : public Singleton<QuitProbe> {};
// The class name matters: an instance made on demand gets an object of the same name.
class SceneService : public SceneSingleton<SceneService> {};

// Read from a JSON file named after the type, here TestSettings.json. ReadFields takes the values
// by name.
struct TestSettings : ScriptableSingleton<TestSettings> {
  int Level = 0;
  std::string Title;
  void ReadFields(engine::Fields& f) {
    f.Read("Level", Level);
    f.Read("Title", Title);
  }
};

using SingletonTest = FrameworkTest;

// Loads a scene from text in memory; name serves both as the scene's name and as the label for the
// parser. Text that cannot be parsed gives null, which the callers check with ASSERT_NE.
engine::Scene* LoadDocument(const char* text, const char* name, engine::LoadSceneMode mode) {
  engine::ParseResult parsed = engine::SceneData::Parse(text, std::string(name) + ".json");
  if (!parsed) return nullptr;
  return engine::SceneData::LoadScene(parsed.document, name, mode);
}

}  // namespace

TEST_F(SingletonTest, FirstAccessMakesThePersistentHostAndAddsTheComponent) {
  PanelSystem* first = PanelSystem::Instance();
  ASSERT_NE(first, nullptr);
  engine::GameObject* host = SingletonHost::Instance();
  EXPECT_EQ(host->Name(), "Singleton");
  EXPECT_EQ(&first->gameObject(), host);
  // Being in the persistent scene is what lets the host outlive a single-mode scene load.
  EXPECT_EQ(host->scene(), engine::World::Current().PersistentScene());
  EXPECT_NE(SingletonHost::Helper(), nullptr);
  EXPECT_EQ(PanelSystem::Instance(), first);
  // The second access must find the component again; adding another would make this count 2.
  EXPECT_EQ(host->GetComponents<PanelSystem>().size(), 1u);
}

// The quit flag blocks the making of a new instance, not the use of a live one. So Instance still
// returns the registered object after the duplicate is gone, and returns null once that object is
// destroyed too.
TEST_F(SingletonTest, ADuplicateRemovesItselfAndLaterLookupsReturnNone) {
  QuitProbe* registered = QuitProbe::Instance();
  ASSERT_NE(registered, nullptr);
  engine::GameObject* other = engine::GameObject::Create("other");
  other->AddComponent<QuitProbe>();
  app.Tick();  // the duplicate goes at the end of the frame, and its destruction sets the quit flag
  EXPECT_EQ(other->GetComponent<QuitProbe>(), nullptr);
  EXPECT_EQ(QuitProbe::Instance(), registered);  // a live instance is still handed out

  engine::Destroy(registered);
  app.Tick();
  engine::log::Capture capture;
  EXPECT_EQ(QuitProbe::Instance(), nullptr);
  // Checked in two pieces, so that the test does not depend on what is printed between the quote
  // and the class name.
  EXPECT_TRUE(capture.Contains("[Singleton] Instance '"));
  EXPECT_TRUE(
      capture.Contains("QuitProbe' already destroyed on application quit. Won't create again - returning null."));
}

// A plain TEST, because it has to shut down and rebuild the application itself. It therefore
// registers the types by hand too.
TEST(SingletonWorldTest, TheQuitFlagBelongsToTheWorldThatSetIt) {
  RegisterFrameworkTypes();
  // Declared before the application, which holds a pointer to it, and used by both runs.
  engine::ManualClock clock;
  auto app = std::make_unique<engine::Application>(&clock);
  ASSERT_NE(PanelSystem::Instance(), nullptr);
  app->Shutdown();  // destroys every component: the flag is set
  EXPECT_EQ(PanelSystem::Instance(), nullptr);
  // The old application must go first. A direct assignment would build the second one while the
  // first still existed.
  app.reset();

  app = std::make_unique<engine::Application>(&clock);  // a new run starts afresh
  PanelSystem* again = PanelSystem::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->gameObject().Name(), "Singleton");
}

TEST_F(SingletonTest, HostEventsRelayTheFrame) {
  int updates = 0, lates = 0;
  auto onUpdate = engine::Callback<>::From([&] { ++updates; });
  auto onLate = engine::Callback<>::From([&] { ++lates; });
  SingletonHost::AddOnUpdate(onUpdate);
  SingletonHost::AddOnLateUpdate(onLate);
  // Makes sure that a host exists, since it is the host that passes the frames on. The listeners
  // may be added before this call.
  SingletonHost::Instance();
  app.RunFrames(3);
  SingletonHost::RemoveOnUpdate(onUpdate);
  // One more frame with just the late listener left: updates stays at 3 and lates reaches 4.
  app.Tick();
  SingletonHost::RemoveOnLateUpdate(onLate);
  EXPECT_EQ(updates, 3);
  EXPECT_EQ(lates, 4);
}

// Unlike Singleton, this base puts the object it makes in the active scene, and it adds no second
// one while an active instance can be found.
TEST_F(SingletonTest, SceneSingletonFindsTheFirstOrMakesOne) {
  engine::log::Capture capture;
  SceneService* made = SceneService::instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject().Name(), "SceneService");
  EXPECT_EQ(made->gameObject().scene(), engine::World::Current().ActiveScene());
  EXPECT_EQ(SceneService::instance(), made);

  // Two in the scene: the first the engine finds; once it is inactive, the other.
  engine::GameObject* second = engine::GameObject::Create("second");
  SceneService* other = second->AddComponent<SceneService>();
  EXPECT_EQ(SceneService::instance(), made);
  // An inactive object is passed over even though it was returned before, so callers may get a
  // different instance later.
  made->gameObject().SetActive(false);
  EXPECT_EQ(SceneService::instance(), other);
}

TEST_F(SingletonTest, ScriptableSingletonLoadsOnceAndRetriesWhileMissing) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "varemo_fw_settings_test";
  // Removes what an earlier, interrupted run may have left, because the first lookup needs the
  // file to be missing.
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "Settings");
  engine::Resources::SetRoot(root);
  ScriptableSingletonPath::Source() = [] { return std::string("Settings/"); };
  TestSettings::SetInstance(nullptr);

  // The miss gives null and is not remembered: the same call succeeds once the file is there.
  EXPECT_EQ(TestSettings::Instance(), nullptr);
  // The temporary stream is destroyed at the end of this statement, which writes out and closes
  // the file before Instance reads it.
  std::ofstream(root / "Settings" / "TestSettings.json") << R"({"Level": 3, "Title": "high"})";
  TestSettings* loaded = TestSettings::Instance();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Level, 3);
  EXPECT_EQ(loaded->Title, "high");
  // With the file gone, the same pointer can only come from the kept instance.
  std::filesystem::remove_all(root);
  EXPECT_EQ(TestSettings::Instance(), loaded);  // loaded once, kept

  // Both settings are static and would otherwise carry over into later tests.
  ScriptableSingletonPath::Source() = nullptr;
  TestSettings::SetInstance(nullptr);
}

// The same document is loaded twice in single mode. The first keeper has moved to the persistent
// scene and survives; the second finds it there and destroys itself.
TEST_F(SingletonTest, DontDestroyKeepsTheFirstObjectAndDestroysLaterCopies) {
  const char* scene = R"({"objects": [{"name": "keeper", "components": [{"type": "DontDestroy"}],
                                        "children": [{"name": "part"}]}]})";
  ASSERT_NE(LoadDocument(scene, "KeepA", engine::LoadSceneMode::Single), nullptr);
  engine::GameObject* first = engine::Find("keeper");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->scene(), engine::World::Current().PersistentScene());
  EXPECT_EQ(DontDestroy::instance(), first->GetComponent<DontDestroy>());

  // A handle turns false when its object is destroyed, whereas the raw pointer would give no sign
  // of it.
  engine::Handle<engine::GameObject> kept(first);
  ASSERT_NE(LoadDocument(scene, "KeepB", engine::LoadSceneMode::Single), nullptr);
  app.Tick();
  EXPECT_TRUE(kept);
  int keepers = 0;
  // Walks the objects of the whole world, so a copy in either the persistent or the new scene is
  // counted.
  engine::World::Current().ForEachObject([&](engine::GameObject& o) { keepers += o.Name() == "keeper"; }, true);
  EXPECT_EQ(keepers, 1);
}

// The first holder claims its name and becomes persistent. The object with _isInstance set to
// false is not moved, although its name is free.
TEST_F(SingletonTest, DontDestroyHelperKeepsOneObjectPerName) {
  const char* scene = R"({"objects": [
      {"name": "holder", "components": [{"type": "DontDestroyHelper", "fields": {"_instanceName": "fw-test-audio"}}]},
      {"name": "refused", "components": [{"type": "DontDestroyHelper",
                                          "fields": {"_instanceName": "fw-test-never", "_isInstance": false}}]}]})";
  ASSERT_NE(LoadDocument(scene, "HelperA", engine::LoadSceneMode::Single), nullptr);
  engine::GameObject* first = engine::Find("holder");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->scene(), engine::World::Current().PersistentScene());
  EXPECT_NE(engine::Find("refused")->scene(), engine::World::Current().PersistentScene());

  // The name is already taken now, so the new holder is neither moved nor destroyed, unlike a
  // second DontDestroy object.
  engine::Scene* b = LoadDocument(scene, "HelperB", engine::LoadSceneMode::Single);
  ASSERT_NE(b, nullptr);
  int inB = 0;
  for (engine::GameObject* root : b->RootObjects()) inB += root->Name() == "holder";
  EXPECT_EQ(inB, 1);  // the second stays in its own scene
  EXPECT_EQ(first->scene(), engine::World::Current().PersistentScene());
}

TEST_F(SingletonTest, DontDestroyHelperWithoutANameLogsTheObject) {
  engine::log::Capture capture;
  engine::GameObject* object = engine::GameObject::Create("nameless");
  // The component checks its name as it is added to the active object, so the message is there
  // without a tick.
  object->AddComponent<DontDestroyHelper>();
  EXPECT_TRUE(capture.Contains("Dont Destroy Helper未取名  物件名稱:nameless"));
}

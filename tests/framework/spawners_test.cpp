// Spawning effect components: spawners tracking and releasing their objects, the broadcast's
// argument attached to each new object (before it wakes), pool reuse, package instances that
// arrive late, texts at points, and the removal members.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "component_fixture.h"
#include "engine/log.h"
#include "engine/packages/catalog.h"
#include "engine/packages/content_packages.h"
#include "engine/registry.h"
#include "engine/scene_data.h"
#include "engine/ui/text.h"
#include "framework/assets/pool.h"
#include "framework/ui/spawners.h"

namespace {

using comptest::BusRecorder;
using comptest::Record;
using engine::Boxed;
using engine::GameObject;
using engine::Handle;

// Reads the spawn data on its first frame, as spawned effects do.
class SpawnReader : public engine::Component {
 public:
  // Shared by all readers, because a template creates them with no chance to pass anything in.
  // Entries follow the order in which the readers start, and the fixture empties the list before
  // each test.
  static inline std::vector<std::string> seen;

 protected:
  // Start runs in a frame after the spawn, so it sees data only if the spawner attached it by
  // then. A missing component and an argument that is not a string both record "(none)".
  void Start() override {
    auto* data = GetComponent<TriggerSpawnData>();
    const std::string* text = data ? data->data.As<std::string>() : nullptr;
    seen.push_back(text ? *text : "(none)");
  }
};

// The position and scale are deliberately not the defaults: a spawner that resets the placement
// gives (0,0,0) and scale 1, one that keeps it gives (5,6,0) and scale 2. The Label child gives
// the text spawner a Text to find below the root.
constexpr const char* kCoin = R"({"objects": [{"name": "Coin", "transform": {"position": [5, 6, 0], "scale": [2, 2, 2]},
    "components": [{"type": "SpawnReader"}], "children": [{"name": "Label", "components": [{"type": "Text"}]}]}]})";

class SpawnersTest : public comptest::ComponentTest {
 protected:
  // The component type and the document have to be known before a test spawns from "Test/Coin".
  // The list is static and would otherwise carry entries over from the previous test.
  SpawnersTest() {
    engine::ComponentRegistry::Instance().Register<SpawnReader>("SpawnReader");
    engine::SceneData::AddDocument("Test/Coin", kCoin);
    SpawnReader::seen.clear();
  }
  // Undoes process-wide state: the default package system that the asset tests install, and the
  // cached documents. It also runs for the derived fixture, whose own part is destroyed first.
  ~SpawnersTest() override {
    engine::packages::ContentPackages::SetDefault(nullptr);
    engine::SceneData::ClearCache();
  }
  // Builds the member on an inactive object, so the ID and the fields set by `setup` are in place
  // before activation binds the listener. Setting the ID on an active object would come after the
  // binding.
  template <class T, class F>
  T* Member(F&& setup, const std::string& id = "E") {
    GameObject* o = Inactive("Spawner");
    // Moves the member off the world origin, so that a local position and a world position cannot
    // be mistaken for each other in the checks.
    o->transform().localPosition = {100, 0, 0};
    T* m = o->AddComponent<T>();
    m->EventId = id;
    setup(*m);
    o->SetActive(true);
    return m;
  }
  static void Trigger(const std::string& parameter = {}, const Boxed& argument = {}) {
    TriggerManager::Broadcast("E", TriggerType::Trigger, parameter, argument);
  }
  static void UnTrigger() { TriggerManager::Broadcast("E", TriggerType::UnTrigger); }
};

TEST_F(SpawnersTest, SpawnTracksOnlyItsLatestInstance) {
  auto* spawner = Member<TriggerToSpawn>([](TriggerToSpawn& m) { m.Prefab = engine::TemplateRef("Test/Coin"); });
  Trigger({}, Boxed(std::string("first")));
  // A handle tests false once its object is destroyed, which a raw pointer could not show after
  // the later ticks.
  Handle<GameObject> first = spawner->obj;
  Trigger({}, Boxed(std::string("second")));
  Handle<GameObject> second = spawner->obj;
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->GetComponent<TriggerSpawnData>(), nullptr);  // attached before activation
  app.Tick();
  // Both readers start in the tick above, in spawn order, and each one sees the argument of its
  // own broadcast.
  EXPECT_EQ(SpawnReader::seen, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(first->Parent(), &spawner->gameObject());
  // The template says (5,6,0) and scale 2; this spawner resets both to the defaults under its own
  // object.
  EXPECT_EQ(first->transform().localPosition, (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(first->transform().localScale, (engine::Vec3{1, 1, 1}));
  // Acts on the tracked object alone. The second spawn replaced the first in `obj`, so the first
  // survives although it is still a child of the spawner.
  UnTrigger();
  app.Tick();
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  // Destroying the member destroys its tracked instance; the earlier, untracked one stays.
  Trigger();
  Handle<GameObject> third = spawner->obj;
  app.Tick();
  EXPECT_EQ(SpawnReader::seen.back(), "(none)");  // no argument, no spawn data
  // Destroys the component, not its object. Destroying the object would take the first coin with
  // it as a child and hide the difference between tracked and untracked.
  engine::Destroy(spawner);
  app.Tick();
  EXPECT_FALSE(third);
  EXPECT_TRUE(first);
}

TEST_F(SpawnersTest, ResourceSpawnKeepsTheTemplatesRotationAndActiveState) {
  engine::SceneData::AddDocument("Test/Hidden", R"({"objects": [{"name": "Hidden", "active": false,
      "transform": {"rotation": [0, 0, 90]}}]})");
  auto* byRes = Member<TriggerToSpawnByRes>([](TriggerToSpawnByRes& m) { m.path = "Test/Hidden"; });
  Trigger({}, Boxed(7));
  ASSERT_TRUE(byRes->obj);
  // A template saved as inactive stays inactive after the spawn, and the data component is still
  // attached to it.
  EXPECT_FALSE(byRes->obj->ActiveSelf());
  EXPECT_NEAR(byRes->obj->transform().LocalEulerAngles().z, 90.f, 1e-3f);
  EXPECT_EQ(*byRes->obj->GetComponent<TriggerSpawnData>()->data.As<int>(), 7);
  UnTrigger();
  app.Tick();
  EXPECT_FALSE(byRes->obj);
  engine::log::Capture capture;
  // The path is read at each trigger, so changing it after a successful spawn takes effect on the
  // next broadcast. A failed load leaves `obj` empty.
  byRes->path = "Test/Nowhere";
  Trigger();
  EXPECT_FALSE(byRes->obj);
  EXPECT_EQ(capture.Lines().size(), 1u);  // one line from the loader
}

TEST_F(SpawnersTest, PoolSpawnReusesAFreeObjectWithFreshData) {
  auto* pool =
      Member<TriggerToSpawnByPool>([](TriggerToSpawnByPool& m) { m.Prefab = engine::TemplateRef("Test/Coin"); });
  Trigger({}, Boxed(std::string("a")));
  Trigger({}, Boxed(std::string("b")));  // the first is still active: a new one
  app.Tick();
  GameObject& self = pool->gameObject();
  ASSERT_EQ(self.ChildCount(), 2);
  // Children stand in creation order, so index 0 is the object spawned for "a".
  GameObject* firstObj = self.Child(0);
  EXPECT_TRUE(firstObj->ActiveSelf());
  // Deactivating is all it takes to free an object: the third broadcast then finds it and the
  // child count stays at 2 instead of growing to 3.
  firstObj->SetActive(false);  // back in the pool
  Trigger({}, Boxed(std::string("c")));
  EXPECT_EQ(self.ChildCount(), 2);
  EXPECT_TRUE(firstObj->ActiveSelf());
  // The component added for "a" is kept and its value replaced by "c".
  EXPECT_EQ(*firstObj->GetComponent<TriggerSpawnData>()->data.As<std::string>(), "c");
  EXPECT_EQ(firstObj->GetComponents<TriggerSpawnData>().size(), 1u);  // reused, not added again
  // Two entries for three broadcasts: the reused object's reader has already started, so the new
  // argument is checked on the data component instead.
  EXPECT_EQ(SpawnReader::seen, (std::vector<std::string>{"a", "b"}));
}

TEST_F(SpawnersTest, TextSpawnsAtThePointOrTheOrigin) {
  auto* text =
      Member<TriggerToSpawnText>([](TriggerToSpawnText& m) { m.TextPrefab = engine::TemplateRef("Test/Coin"); });
  // The point is a world position. With the member at x 100, treating it as local would put the
  // text at x 110 instead of 10.
  Trigger("+500", Boxed(engine::Vec3{10, 20, 0}));
  Trigger("+7");
  GameObject& self = text->gameObject();
  ASSERT_EQ(self.ChildCount(), 2);
  // The text component sits on the Label child, so the broadcast's parameter has to be written
  // below the spawned root.
  EXPECT_EQ(self.Child(0)->GetComponentInChildren<engine::ui::Text>()->text(), "+500");
  EXPECT_EQ(self.Child(0)->transform().Position(), (engine::Vec3{10, 20, 0}));
  // Without a point the text goes to the member's local origin, at scale 1 rather than the
  // template's 2.
  EXPECT_EQ(self.Child(1)->transform().localPosition, (engine::Vec3{0, 0, 0}));
  EXPECT_EQ(self.Child(1)->transform().localScale, (engine::Vec3{1, 1, 1}));
}

TEST_F(SpawnersTest, ClearAndDestroyMembers) {
  auto* clear = Member<TriggerToClearChildObj>([](TriggerToClearChildObj&) {});
  for (int i = 0; i < 3; ++i) GameObject::Create("Kid", &clear->transform());
  Trigger();
  app.Tick();
  EXPECT_EQ(clear->gameObject().ChildCount(), 0);
  // A separate ID keeps these broadcasts away from the clearing member, which still listens to
  // "E". UnTrigger leaves the object alone and Trigger destroys it.
  Handle<GameObject> doomed = &Member<TriggerToDestroy>([](TriggerToDestroy&) {}, "Bye")->gameObject();
  TriggerManager::Broadcast("Bye", TriggerType::UnTrigger);
  app.Tick();
  EXPECT_TRUE(doomed);
  TriggerManager::Broadcast("Bye", TriggerType::Trigger);
  app.Tick();
  EXPECT_FALSE(doomed);
}

class AssetSpawnTest : public SpawnersTest {
 protected:
  // Maps the key "Coin" to the document that the base constructor has already added, in a builtin
  // package, and installs the catalogue as the default that the spawner under test uses.
  AssetSpawnTest() {
    std::string error;
    auto catalog = engine::packages::Catalog::Parse(R"({"packages": {"builtin": {"builtin": true}},
        "keys": {"Coin": {"type": "Template", "file": "Test/Coin", "package": "builtin"}}})",
                                                    "test catalogue", &error);
    EXPECT_TRUE(catalog.has_value()) << error;
    engine::packages::ContentPackages::SetDefault(std::make_unique<engine::packages::ContentPackages>(
        std::move(*catalog), nullptr, std::filesystem::temp_directory_path() / "varemo-comp-spawn-cache"));
  }
  // The package system's own count for the key; it shows whether instances were released and not
  // merely destroyed.
  static int Instances() { return engine::packages::ContentPackages::Default().RefCount("Coin"); }
};

TEST_F(AssetSpawnTest, EachInstanceGetsTheArgumentStoredWhenItsBroadcastAskedForIt) {
  auto* assets = Member<TriggerToSpawnAssets>([](TriggerToSpawnAssets& m) {
    m.AssetId = "Coin";
    m.IsRelease = true;
    m.FinishTriggers = {Record("Done")};
  });
  BusRecorder log({"Done"});
  // Three broadcasts before the first instance arrives: the one without an argument spawns with
  // the argument stored before it, and no instance reads an argument that came after its own
  // broadcast.
  Trigger({}, Boxed(std::string("gold")));
  Trigger();
  Trigger({}, Boxed(std::string("silver")));
  EXPECT_TRUE(assets->tempObjList.empty()) << "the instances arrive in a later frame";
  // Stops as soon as all three have arrived, and after 10 frames at the latest, so a lost instance
  // fails the next check instead of hanging the test.
  for (int i = 0; i < 10 && assets->tempObjList.size() < 3; ++i) app.Tick();
  ASSERT_EQ(assets->tempObjList.size(), 3u);
  std::vector<std::string> received;
  for (const auto& h : assets->tempObjList) {
    auto* spawnData = h.Get()->GetComponent<TriggerSpawnData>();
    ASSERT_NE(spawnData, nullptr);
    received.push_back(*spawnData->data.As<std::string>());
  }
  // The argument is fixed when the broadcast asks: "gold" is stored, the second broadcast finds
  // "gold" still stored, and the third stores "silver". Reading the stored value on arrival would
  // give "silver" three times.
  EXPECT_EQ(received, (std::vector<std::string>{"gold", "gold", "silver"}));
  EXPECT_EQ(*assets->parameterEx.As<std::string>(), "silver");  // the last argument received
  // The template's placement becomes the placement under the member.
  GameObject* a = assets->tempObjList[0].Get();
  EXPECT_EQ(a->Parent(), &assets->gameObject());
  EXPECT_EQ(a->transform().localPosition, (engine::Vec3{5, 6, 0}));
  EXPECT_EQ(a->transform().localScale, (engine::Vec3{2, 2, 2}));
  EXPECT_EQ(log.Count("Done"), 1);  // finishes on the first completion only
  EXPECT_EQ(Instances(), 3);
  // With IsRelease set, this drops all three tracked instances, unlike the template spawner, which
  // tracks a single one.
  UnTrigger();  // released through the package system
  app.Tick();
  EXPECT_TRUE(assets->tempObjList.empty());
  EXPECT_EQ(Instances(), 0);
}

TEST_F(AssetSpawnTest, WithoutAnyStoredArgumentNothingIsAttached) {
  auto* assets = Member<TriggerToSpawnAssets>([](TriggerToSpawnAssets& m) { m.AssetId = "Coin"; });
  Trigger();
  for (int i = 0; i < 10 && assets->tempObjList.empty(); ++i) app.Tick();
  ASSERT_EQ(assets->tempObjList.size(), 1u);
  // The counterpart of the "gold" case above: with no earlier argument to fall back on, the
  // instance gets no data component at all.
  EXPECT_EQ(assets->tempObjList[0].Get()->GetComponent<TriggerSpawnData>(), nullptr);
}

TEST_F(AssetSpawnTest, EmptyKeysAndDestroyedMembersLeaveNothingBehind) {
  // With UseAssetId off the key comes from the broadcast's parameter, which is also written back
  // to AssetId. Empty and blank parameters are logged and request nothing.
  auto* byParam = Member<TriggerToSpawnAssets>([](TriggerToSpawnAssets& m) { m.UseAssetId = false; });
  engine::log::Capture capture;
  Trigger("");
  Trigger("  ");
  EXPECT_EQ(capture.Count(">>> OnTrigger() AssetId is null"), 2);
  Trigger("Coin");
  EXPECT_EQ(byParam->AssetId, "Coin");
  engine::Destroy(&byParam->gameObject());  // gone before the instance arrives
  // Runs all 10 frames with no early exit, because the absence of a late instance can only be
  // shown by giving it time to arrive.
  for (int i = 0; i < 10; ++i) app.Tick();
  EXPECT_EQ(Instances(), 0);
  int coins = 0;
  // Walks the whole world by name, since an instance arriving after its member is gone would have
  // no parent to be found under.
  engine::World::Current().ForEachObject([&](GameObject& o) { coins += o.Name() == "Coin" ? 1 : 0; }, true);
  EXPECT_EQ(coins, 0);
}

}  // namespace

// Scene and template documents: building object trees from data with every field read before
// the first awake, references (forward ones too), single and additive loads with persistent
// objects, template instances (nested, inactive-first), cloning, and bad data that logs one
// line per problem while the rest loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/scene_data.h"

using namespace engine;

namespace {

// Collects lifecycle lines in the order of the calls, across all probes. Setup empties it, and
// tests empty it again to look at one step alone.
std::vector<std::string> g_log;

// Logs its lifecycle with its label; at awake it also names the peer it refers to, which shows
// that the peer existed and had its fields before the first awake ran.
class SdProbe : public Component {
 public:
  // The default marks a probe that got no data; the clone test looks for exactly this value.
  std::string label = "?";
  Handle<SdProbe> peer;
  void ReadFields(Fields& f) override {
    f.Read("label", label);
    f.Read("peer", peer);
  }
  // The peer's label is read only when the handle points at something. A reference left unresolved
  // therefore shows up as a plain "Awake:label", while a label not yet read shows as "->?".
  void Awake() override { g_log.push_back("Awake:" + label + (peer ? "->" + peer->label : "")); }
  void OnEnable() override { g_log.push_back("Enable:" + label); }
  void Start() override { g_log.push_back("Start:" + label); }
  void OnDestroy() override { g_log.push_back("Destroy:" + label); }
};

// A plain struct, not a component: having ReadFields is enough for it to be read as an element of
// a list field.
struct SdStep {
  std::string name;
  int count = 0;
  void ReadFields(Fields& f) {
    f.Read("name", name);
    f.Read("count", count);
  }
};

// Covers a number, an object reference and a list of structs. The speed of 1 is what remains when
// the data has no usable value, which several tests rely on.
class SdMover : public Component {
 public:
  float speed = 1.f;
  Handle<GameObject> target;
  std::vector<SdStep> steps;
  void ReadFields(Fields& f) override {
    f.Read("speed", speed);
    f.Read("target", target);
    f.Read("steps", steps);
  }
};

// Holds a template by reference, so that a document can name another document in a field.
class SdSpawner : public Component {
 public:
  TemplateRef prefab;
  void ReadFields(Fields& f) override { f.Read("prefab", prefab); }
};

// Left out of the registration in SetUp on purpose: cloning has no name by which to make a new
// one.
class SdUnregistered : public Component {};

std::vector<std::string> Names(const std::vector<Scene*>& scenes) {
  std::vector<std::string> out;
  for (Scene* s : scenes) out.push_back(s->Name());
  return out;
}

class SceneDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    auto& r = ComponentRegistry::Instance();
    // Documents name their component types by these strings, so the types must be registered
    // before anything is loaded.
    r.Register<SdProbe>("SdProbe");
    r.Register<SdMover>("SdMover");
    r.Register<SdSpawner>("SdSpawner");
    // The root is static and would carry over into other tests, so the old one is kept for
    // teardown.
    previous_root_ = Resources::Root();
    Resources::SetRoot(VAREMO_TEST_DATA_DIR);
    // Parsed documents are cached under their names. Without this, a document from an earlier test
    // or from another root could be served instead of the file.
    SceneData::ClearCache();
  }
  void TearDown() override {
    SceneData::ClearCache();
    Resources::SetRoot(previous_root_);
  }
  ManualClock clock;
  Application app{&clock};
  std::filesystem::path previous_root_;
};

// For poses that went through a rotation or a parent's transform and so carry rounding errors.
// Values stored as given are compared exactly instead.
bool Near(Vec3 a, Vec3 b) { return Vec3::Distance(a, b) < 1e-4f; }

}  // namespace

TEST_F(SceneDataTest, LoadsTheTreeWithTransformsRectsAndFlags) {
  log::Capture cap;
  Scene* scene = SceneData::LoadScene("Main");
  ASSERT_NE(scene, nullptr);
  // A clean document must load without a single line. The first line is printed on failure, as it
  // usually names the cause.
  EXPECT_TRUE(cap.Lines().empty()) << cap.Lines()[0].text;
  // A load without a mode replaces what was there and makes the new scene the active one.
  EXPECT_EQ(World::Current().ActiveScene(), scene);
  ASSERT_EQ(scene->RootCount(), 3);
  GameObject* canvas = scene->Root(0);
  EXPECT_EQ(canvas->Name(), "Canvas");
  EXPECT_EQ(canvas->Layer(), 5);
  ASSERT_TRUE(canvas->transform().IsRect());
  // RectOrNull gives null for an object without a rect, so IsRect is asserted before the pointer
  // is followed.
  EXPECT_EQ(canvas->transform().RectOrNull()->sizeDelta, (Vec2{1280, 720}));

  GameObject* panel = Find("Canvas/Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Tag(), "Panel");
  EXPECT_FALSE(panel->transform().IsRect());
  EXPECT_EQ(panel->transform().localPosition, (Vec3{10, 20, 0}));
  // Compared with a tolerance because the angles are worked out from the stored rotation.
  EXPECT_TRUE(Near(panel->transform().LocalEulerAngles(), {0, 0, 90}));
  EXPECT_EQ(panel->transform().localScale, (Vec3{2, 2, 1}));

  GameObject* button = Find("Canvas/Panel/Button");
  ASSERT_NE(button, nullptr);
  const RectData* rect = button->transform().RectOrNull();
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->anchorMin, (Vec2{0, 0}));
  EXPECT_EQ(rect->anchorMax, (Vec2{1, 1}));
  EXPECT_EQ(rect->anchoredPosition, (Vec2{5, -5}));
  EXPECT_EQ(rect->sizeDelta, (Vec2{160, 40}));
  EXPECT_EQ(rect->pivot, (Vec2{0, 1}));

  auto* mover = button->GetComponent<SdMover>();
  ASSERT_NE(mover, nullptr);
  // The component is present with its fields read even though the data disables it.
  EXPECT_FALSE(mover->Enabled());
  EXPECT_EQ(mover->speed, 2.5f);
  EXPECT_EQ(mover->target.Get(), scene->Root(1));  // forward reference to "Late"
  ASSERT_EQ(mover->steps.size(), 2u);
  EXPECT_EQ(mover->steps[1].name, "b");
  EXPECT_EQ(mover->steps[1].count, 2);

  // Looks the child up through its parent's transform, which reaches it although it is inactive.
  Transform* hidden = canvas->transform().Find("Hidden");
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->gameObject().ActiveSelf());

  GameObject* coin = scene->Root(2);  // a template instance with overrides
  EXPECT_EQ(coin->Name(), "SceneCoin");
  EXPECT_EQ(coin->transform().localPosition, (Vec3{3, 0, 0}));
  // The position is the scene's override, while the scale of 2 is the template's own: an override
  // replaces the named values and leaves the rest.
  EXPECT_EQ(coin->transform().localScale, (Vec3{2, 2, 2}));
  // The reference inside the template must land on this instance's own sprite.
  EXPECT_EQ(coin->GetComponent<SdMover>()->target.Get(), &coin->transform().Find("Sprite")->gameObject());
}

TEST_F(SceneDataTest, AwakeRunsAfterTheWholeDocumentIsBuiltInDocumentOrder) {
  ASSERT_NE(SceneData::LoadScene("Main"), nullptr);
  // Each awake sees its peer's label, forward references included; the inactive branch waits.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Awake:canvas->button", "Enable:canvas", "Awake:button->canvas",
                                             "Enable:button", "Awake:late->canvas", "Enable:late", "Awake:coin",
                                             "Enable:coin", "Awake:sprite->coin", "Enable:sprite"}));
  g_log.clear();
  // Start does not run during the load; it comes with the first tick, in the order in which the
  // objects woke.
  app.Tick();
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"Start:canvas", "Start:button", "Start:late", "Start:coin", "Start:sprite"}));
  g_log.clear();
  Find("Canvas")->transform().Find("Hidden")->gameObject().SetActive(true);
  // Awake and OnEnable run inside the SetActive call itself. The Start of this probe would need
  // another tick and is not in the list.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Awake:hidden", "Enable:hidden"}));
}

TEST_F(SceneDataTest, SingleAndAdditiveLoadsAndPersistentObjects) {
  World& world = World::Current();
  Scene* main = SceneData::LoadScene("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Names(world.LoadedScenes()), (std::vector<std::string>{"Main"}));

  GameObject* keeper = GameObject::Create("Keeper");
  // An active object would wake as soon as the probe is added, with its default label; inactive,
  // it waits until the label is set.
  keeper->SetActive(false);
  keeper->AddComponent<SdProbe>()->label = "keeper";
  keeper->SetActive(true);
  DontDestroyOnLoad(keeper);

  Scene* second = SceneData::LoadScene("Second", LoadSceneMode::Additive);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Names(world.LoadedScenes()), (std::vector<std::string>{"Main", "Second"}));
  // An additive load leaves the active scene as it was, so objects created afterwards do not drift
  // into the new one.
  EXPECT_EQ(world.ActiveScene(), main);
  EXPECT_NE(Find("SecondRoot"), nullptr);
  EXPECT_NE(Find("Canvas"), nullptr);

  // Leaves only the lines of the third load, so the searches below cannot match an earlier one.
  g_log.clear();
  Scene* third = SceneData::LoadScene("Third");
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(Names(world.LoadedScenes()), (std::vector<std::string>{"Third"}));
  EXPECT_EQ(world.ActiveScene(), third);
  EXPECT_EQ(Find("Canvas"), nullptr);
  EXPECT_EQ(Find("SecondRoot"), nullptr);
  // The same pointer as before: the object was carried over and not rebuilt.
  EXPECT_EQ(Find("Keeper"), keeper);
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "Destroy:canvas"), g_log.end());
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "Destroy:second"), g_log.end());
  EXPECT_EQ(std::find(g_log.begin(), g_log.end(), "Destroy:keeper"), g_log.end());
  // The old scenes went before the new one woke.
  EXPECT_LT(std::find(g_log.begin(), g_log.end(), "Destroy:second"),
            std::find(g_log.begin(), g_log.end(), "Awake:third"));

  EXPECT_TRUE(SceneData::UnloadScene("Third"));
  // Unloading the last scene leaves an empty one in its place, so there is still a scene to hold
  // new objects.
  EXPECT_TRUE(world.LoadedScenes().size() == 1 && world.LoadedScenes()[0]->Name() == "Untitled");
  log::Capture cap;
  EXPECT_FALSE(SceneData::UnloadScene("Third"));
  EXPECT_TRUE(cap.Contains("[Scene] cannot unload scene \"Third\": it is not loaded"));
}

TEST_F(SceneDataTest, AMissingOrMalformedSceneIsOneLineAndUnloadsNothing) {
  // Gives the failing loads something to lose. Both are single loads, which would have cleared
  // this scene had they got past reading the document.
  ASSERT_NE(SceneData::LoadScene("Second"), nullptr);
  struct Case {
    const char* name;
    const char* line;
  };
  const Case cases[] = {
      {"Nope", "[Scene] scene \"Nope\" not found (Scenes/Nope.json)"},
      {"Broken", "Scenes/Broken.json: malformed document at line 4, column 42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log::Capture cap;
    EXPECT_EQ(SceneData::LoadScene(c.name), nullptr);
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(cap.Lines()[0].level, log::Level::Error);
    // rfind with start 0 matches only at the front, so this asks whether the text starts with the
    // expected line. The rest, which holds the detail on the malformed text, is left open.
    EXPECT_EQ(cap.Lines()[0].text.rfind(c.line, 0), 0u) << cap.Lines()[0].text;
    EXPECT_EQ(Names(World::Current().LoadedScenes()), (std::vector<std::string>{"Second"}));
    EXPECT_NE(Find("SecondRoot"), nullptr);
  }
}

TEST_F(SceneDataTest, BadPiecesAreOneLineEachAndTheRestLoads) {
  log::Capture cap;
  Scene* scene = SceneData::LoadScene("BadBits", LoadSceneMode::Additive);
  ASSERT_NE(scene, nullptr);
  std::vector<std::string> lines;
  for (const auto& l : cap.Lines()) lines.push_back(l.text);
  // The order is part of the check. The speed problem comes last although its component sits on
  // Root, because fields are read once the tree with Root/Ghost is in place.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Scenes/BadBits.json: Root: unknown component type \"NoSuchType\"",
                       "Scenes/BadBits.json: Root/Ghost: template \"Templates/Missing\" not found",
                       "Scenes/BadBits.json: Root SdMover.speed: expected a number, got \"fast\"",
                   }));
  GameObject* root = Find("Root");
  ASSERT_NE(root, nullptr);
  // The unknown type is skipped and takes no slot, which leaves the mover and the probe.
  EXPECT_EQ(root->Components().size(), 2u);
  EXPECT_EQ(root->GetComponent<SdMover>()->speed, 1.f);  // the default stays
  EXPECT_NE(Find("Root/Ghost/GhostChild"), nullptr);     // the missing template's place keeps its children
  EXPECT_NE(Find("Root/After"), nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"Awake:root", "Enable:root", "Awake:ghostchild", "Enable:ghostchild",
                                             "Awake:after", "Enable:after"}));

  // The same document loaded again reports nothing new.
  cap.Clear();
  ASSERT_NE(SceneData::LoadScene("BadBits", LoadSceneMode::Additive), nullptr);
  EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(SceneDataTest, ParseReportsStructuralProblemsOneLineEach) {
  // One text with one fault: the exact line it must log and the number of root objects that must
  // survive it.
  struct Case {
    const char* text;
    const char* line;
    size_t roots;
  };
  // The root count tells a dropped object from a kept one. The bare 5 is dropped and its neighbour
  // stays, giving 1; a wrong name or flag loses only that value, so its object still counts; a
  // duplicate id keeps both objects, giving 2; a template that is not a path leaves nothing to
  // build, giving 0.
  const Case cases[] = {
      {R"({"objects": [5, {"name": "A"}]})", "T.json: objects[0]: expected an object, got 5", 1},
      {R"({"objects": [{"name": 3}]})", "T.json: objects[0] GameObject.name: expected a string, got 3", 1},
      {R"({"objects": [{"name": "A", "components": [{"fields": {}}]}]})",
       "T.json: A components[0]: expected {\"type\": \"TypeName\", ...}, got {\"fields\":{}}", 1},
      {R"({"objects": [{"name": "A", "components": {}}]})",
       "T.json: A GameObject.components: expected an array, got {}", 1},
      {R"({"objects": [{"name": "A", "id": "x"}, {"name": "B", "id": "x"}]})",
       "T.json: B GameObject.id: duplicate id \"x\" (the first object with it keeps it)", 2},
      {R"({"objects": [{"name": "A", "transform": {"position": "up"}}]})",
       "T.json: A Transform.position: expected [x, y, z] or {\"x\", \"y\", \"z\"}, got \"up\"", 1},
      {R"({"objects": [{"name": "A", "active": "yes"}]})",
       "T.json: A GameObject.active: expected a boolean, got \"yes\"", 1},
      {R"({"objects": [{"name": "A", "components": [{"type": "SdProbe", "enabled": 3}]}]})",
       "T.json: A SdProbe.enabled: expected a boolean, got 3", 1},
      {R"({"objects": [{"template": "T/Coin", "name": "N"}]})",
       "T.json: Coin GameObject.name: ignored on a template instance (put it in \"overrides\")", 1},
      {R"({"objects": [{"template": 5}]})", "T.json: objects[0]: \"template\" must be a resource path, got 5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log::Capture cap;
    // Works on text alone, and the second argument serves as the name at the front of each
    // message.
    ParseResult r = SceneData::Parse(c.text, "T.json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r.document->roots.size(), c.roots);
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(cap.Lines()[0].text, c.line);
  }
  const Case fatal[] = {
      {R"([1, 2])", "T.json: expected a JSON object at the top, got [1,2]", 0},
      {R"({"objects": 5})", "T.json: \"objects\" must be an array, got 5", 0},
      {"{\n  \"objects\": [\n", "T.json: malformed document at line 3, column 1", 0},
  };
  for (const Case& c : fatal) {
    SCOPED_TRACE(c.text);
    log::Capture cap;
    ParseResult r = SceneData::Parse(c.text, "T.json");
    EXPECT_FALSE(r);
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_EQ(cap.Lines()[0].text.rfind(c.line, 0), 0u) << cap.Lines()[0].text;
    // The caller gets the same message that was logged, so it need not log it again.
    EXPECT_EQ(r.error, cap.Lines()[0].text);
  }
}

TEST_F(SceneDataTest, TemplateInstancesHaveTheirOwnInternalReferences) {
  TemplateRef coin("Templates/Coin");
  EXPECT_EQ(coin.Name(), "Coin");
  GameObject* one = Instantiate(coin);
  GameObject* two = Instantiate(coin);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(one->scene(), World::Current().ActiveScene());
  EXPECT_EQ(one->transform().localPosition, (Vec3{1, 2, 3}));
  // Checked on both instances: if references were resolved by id across the whole world, the
  // second would point into the first.
  for (GameObject* inst : {one, two}) {
    GameObject* sprite = &inst->transform().Find("Sprite")->gameObject();
    EXPECT_EQ(inst->GetComponent<SdMover>()->target.Get(), sprite);
    EXPECT_EQ(sprite->GetComponent<SdProbe>()->peer.Get(), inst->GetComponent<SdProbe>());
  }
  // The sprite wakes after its parent and already sees the parent's label, once for each instance.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Awake:coin", "Enable:coin", "Awake:sprite->coin", "Enable:sprite",
                                             "Awake:coin", "Enable:coin", "Awake:sprite->coin", "Enable:sprite"}));
}

TEST_F(SceneDataTest, InstantiateUnderAParentKeepingLocalOrWorldPose) {
  GameObject* parent = GameObject::Create("Parent");
  // Puts the parent off the origin so that the local and the world pose of a child differ.
  parent->transform().localPosition = {10, 0, 0};
  TemplateRef coin("Templates/Coin");
  GameObject* local = Instantiate(coin, &parent->transform());
  EXPECT_EQ(local->Parent(), parent);
  // By default the template's position is taken as local: 10 + 1 puts it at x = 11 in the world.
  EXPECT_EQ(local->transform().localPosition, (Vec3{1, 2, 3}));
  EXPECT_TRUE(Near(local->transform().Position(), {11, 2, 3}));
  // With the flag set, the template's position is taken as the world pose; the local x becomes 1 -
  // 10 = -9.
  GameObject* world = Instantiate(coin, &parent->transform(), true);
  EXPECT_EQ(world->Parent(), parent);
  EXPECT_TRUE(Near(world->transform().Position(), {1, 2, 3}));

  // Under an inactive parent nothing wakes until the parent is activated.
  GameObject* sleeping = GameObject::Create("Sleeping");
  sleeping->SetActive(false);
  g_log.clear();
  Instantiate(coin, &sleeping->transform());
  // The instance's own flag is on, but activity also depends on the parents, so it sleeps with
  // them.
  EXPECT_TRUE(g_log.empty());
  sleeping->SetActive(true);
  EXPECT_EQ(g_log.front(), "Awake:coin");
}

TEST_F(SceneDataTest, InstantiateInactiveLetsTheCallerAttachDataBeforeAwake) {
  GameObject* obj = InstantiateInactive(TemplateRef("Templates/Coin"));
  ASSERT_NE(obj, nullptr);
  EXPECT_FALSE(obj->ActiveSelf());
  EXPECT_TRUE(g_log.empty());
  // Set after the fields were read and before Awake, so it replaces the label from the data. The
  // sprite's line below shows it too, since the peer is followed at the time of waking.
  obj->GetComponent<SdProbe>()->label = "attached";
  obj->SetActive(true);
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"Awake:attached", "Enable:attached", "Awake:sprite->attached", "Enable:sprite"}));
}

TEST_F(SceneDataTest, NestedTemplateWithOverridesExtraComponentsAndChildren) {
  GameObject* box = Instantiate(TemplateRef("Templates/Box"));
  ASSERT_NE(box, nullptr);
  GameObject* inner = &box->transform().Find("InnerCoin")->gameObject();
  // To the outer template the nested instance is an object like any other, and a reference may
  // point at it.
  EXPECT_EQ(box->GetComponent<SdMover>()->target.Get(), inner);
  EXPECT_FALSE(inner->ActiveSelf());
  // The box overrides the scale to 3 and the active flag to off; the position is still the coin
  // template's.
  EXPECT_EQ(inner->transform().localScale, (Vec3{3, 3, 3}));
  EXPECT_EQ(inner->transform().localPosition, (Vec3{1, 2, 3}));
  auto probes = inner->GetComponents<SdProbe>();
  ASSERT_EQ(probes.size(), 2u);
  // The template's own component keeps the first place and the addition follows it. Children below
  // are ordered the same way.
  EXPECT_EQ(probes[0]->label, "coin");
  EXPECT_EQ(probes[1]->label, "extra");
  ASSERT_EQ(inner->ChildCount(), 2);
  EXPECT_EQ(inner->Child(0)->Name(), "Sprite");
  EXPECT_EQ(inner->Child(1)->Name(), "Added");
  // The added child does not disturb the inner template's own reference to its sprite.
  EXPECT_EQ(inner->GetComponent<SdMover>()->target.Get(), inner->Child(0));
  EXPECT_TRUE(g_log.empty());  // the inner coin is inactive
  inner->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"Awake:coin", "Enable:coin", "Awake:extra", "Enable:extra",
                                             "Awake:sprite->coin", "Enable:sprite"}));
}

TEST_F(SceneDataTest, BrokenTemplatesAreReportedNotFollowed) {
  log::Capture cap;
  // A missing template asked for directly gives null and one line, unlike a missing one nested in
  // a document, which leaves an object in its place.
  EXPECT_EQ(Instantiate(TemplateRef("Templates/Nope")), nullptr);
  ASSERT_EQ(cap.Lines().size(), 1u);
  EXPECT_EQ(cap.Lines()[0].text, "[Scene] cannot instantiate template \"Templates/Nope\": not found or unreadable");
  cap.Clear();
  GameObject* loop = Instantiate(TemplateRef("Templates/Loop"));
  ASSERT_NE(loop, nullptr);
  // Expansion stops at the first repeat: the outer object is built, and the place of the nested
  // one is kept as a child without content.
  ASSERT_EQ(loop->ChildCount(), 1);
  EXPECT_EQ(loop->Child(0)->ChildCount(), 0);
  ASSERT_EQ(cap.Lines().size(), 1u);
  EXPECT_EQ(cap.Lines()[0].text,
            "Templates/Loop.json: Loop/Loop: template \"Templates/Loop\" contains itself; not expanded");
}

TEST_F(SceneDataTest, TemplateFields) {
  GameObject* spawner = Instantiate(TemplateRef("Templates/Spawner"));
  ASSERT_NE(spawner, nullptr);
  auto* s = spawner->GetComponent<SdSpawner>();
  ASSERT_TRUE(s->prefab);
  EXPECT_EQ(s->prefab.Name(), "Coin");
  // A reference read from a field works like one made in code.
  GameObject* spawned = Instantiate(s->prefab, &spawner->transform());
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->Parent(), spawner);

  log::Capture cap;
  // Registers the text as a document under that name, without a file behind it.
  auto doc = SceneData::AddDocument(
      "Templates/BadSpawner",
      R"({"name": "S", "components": [{"type": "SdSpawner", "fields": {"prefab": "Templates/Nope"}}]})");
  GameObject* bad = Instantiate(TemplateRef::FromDocument(doc));
  ASSERT_NE(bad, nullptr);
  // The bad field leaves the reference empty, and the object is still built.
  EXPECT_FALSE(bad->GetComponent<SdSpawner>()->prefab);
  ASSERT_EQ(cap.Lines().size(), 1u);
  EXPECT_EQ(cap.Lines()[0].text, "Templates/BadSpawner: S SdSpawner.prefab: template \"Templates/Nope\" not found");
}

TEST_F(SceneDataTest, CloneRebuildsFromDataAndCopiesTheObjectState) {
  GameObject* coin = Instantiate(TemplateRef("Templates/Coin"));
  ASSERT_NE(coin, nullptr);
  // This and the changes below set up both kinds of state: values of components, which a clone
  // takes from the data again, and those of the objects, which it copies as they are now.
  coin->GetComponent<SdMover>()->speed = 99;  // run-time state is not carried
  coin->SetName("Renamed");
  coin->transform().localPosition = {7, 7, 7};
  coin->SetLayer(3);
  GameObject* sprite = &coin->transform().Find("Sprite")->gameObject();
  sprite->SetActive(false);
  // The probe wakes on being added, while its label is still the default; the new label comes
  // after that.
  coin->AddComponent<SdProbe>()->label = "runtime";
  GameObject* extra = GameObject::Create("Extra", &coin->transform());
  extra->AddComponent<SdMover>();

  g_log.clear();
  // Given an object instead of a template, Instantiate clones it.
  GameObject* clone = Instantiate(*coin);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Name(), "Renamed");
  EXPECT_EQ(clone->Layer(), 3);
  EXPECT_EQ(clone->transform().localPosition, (Vec3{7, 7, 7}));
  // Not touched above, so this is still the template's scale.
  EXPECT_EQ(clone->transform().localScale, (Vec3{2, 2, 2}));
  // One child comes from the template and one was added at run time; both are cloned.
  ASSERT_EQ(clone->ChildCount(), 2);
  GameObject* cloneSprite = clone->Child(0);
  EXPECT_EQ(cloneSprite->Name(), "Sprite");
  EXPECT_FALSE(cloneSprite->ActiveSelf());
  EXPECT_EQ(clone->Child(1)->Name(), "Extra");
  ASSERT_NE(clone->Child(1)->GetComponent<SdMover>(), nullptr);

  auto* mover = clone->GetComponent<SdMover>();
  EXPECT_EQ(mover->speed, 1.5f);                // from the data
  EXPECT_EQ(mover->target.Get(), cloneSprite);  // the internal reference points into the clone
  auto probes = clone->GetComponents<SdProbe>();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->label, "coin");
  EXPECT_EQ(probes[1]->label, "?");  // added at run time: default-made
  EXPECT_EQ(cloneSprite->GetComponent<SdProbe>()->peer.Get(), probes[0]);
  // The sprite logs nothing because its inactive flag was copied, and the extra child has no
  // probe. The "?" lines belong to the probe that has no data behind it.
  EXPECT_EQ(g_log, (std::vector<std::string>{"Awake:coin", "Enable:coin", "Awake:?", "Enable:?"}));

  // A clone of a clone still maps its references into itself.
  GameObject* again = Instantiate(*clone);
  EXPECT_EQ(again->GetComponent<SdMover>()->target.Get(), again->Child(0));
}

TEST_F(SceneDataTest, CloneKeepsReferencesOutsideTheClonedTree) {
  ASSERT_NE(SceneData::LoadScene("Main"), nullptr);
  GameObject* button = Find("Canvas/Panel/Button");
  GameObject* panel = Find("Canvas/Panel");
  GameObject* clone = Instantiate(*button, &panel->transform());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Parent(), panel);
  // "Late" lies outside the cloned tree, so the reference keeps its target; one to an object
  // inside the tree would be moved to the copy.
  EXPECT_EQ(clone->GetComponent<SdMover>()->target.Get(), Find("Late"));
  EXPECT_FALSE(clone->GetComponent<SdMover>()->Enabled());
  EXPECT_EQ(clone->GetComponent<SdProbe>()->peer.Get(), Find("Canvas")->GetComponent<SdProbe>());
  ASSERT_TRUE(clone->transform().IsRect());
  EXPECT_EQ(clone->transform().RectOrNull()->sizeDelta, (Vec2{160, 40}));

  // keepWorld: the clone takes the original's world pose under another parent.
  GameObject* elsewhere = GameObject::Create("Elsewhere");
  elsewhere->transform().localPosition = {-5, 1, 0};
  // Moved at run time, so the poses expected below come from the live object and not from the
  // scene's data.
  button->transform().localPosition = {1, 1, 0};
  // The target parent stands elsewhere, so keeping the world pose needs another local position
  // than the original's.
  GameObject* kept = Instantiate(*button, &elsewhere->transform(), true);
  EXPECT_TRUE(Near(kept->transform().Position(), button->transform().Position()));
  GameObject* local = Instantiate(*button, &elsewhere->transform(), false);
  // Without the flag the local position is copied, and the world position follows from the new
  // parent.
  EXPECT_EQ(local->transform().localPosition, (Vec3{1, 1, 0}));
}

TEST_F(SceneDataTest, CloneLeavesOutUnregisteredComponentsWithALine) {
  GameObject* obj = GameObject::Create("Odd");
  obj->AddComponent<SdUnregistered>();
  obj->AddComponent<SdMover>()->speed = 4;
  // Started after the setup so that only the lines of the clone count.
  log::Capture cap;
  GameObject* clone = Instantiate(*obj);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Components().size(), 1u);
  // The mover was added in code and has no data, so its speed falls back to the default and the 4
  // is not carried over.
  EXPECT_EQ(clone->GetComponent<SdMover>()->speed, 1.f);
  ASSERT_EQ(cap.Lines().size(), 1u);
  EXPECT_NE(cap.Lines()[0].text.find("cannot clone component"), std::string::npos);
  EXPECT_NE(cap.Lines()[0].text.find("SdUnregistered"), std::string::npos);
}

TEST_F(SceneDataTest, SceneBuildHoldsAwakeUntilActivated) {
  auto doc = SceneData::AddDocument(
      "Scenes/Held",
      R"({"objects": [{"name": "H", "components": [{"type": "SdProbe", "fields": {"label": "held"}}]}]})");
  ASSERT_TRUE(doc);
  Scene* scene = World::Current().CreateScene("Held");
  {
    // Lives in its own block so that it is destroyed before the last checks, which also cover what
    // its destructor does.
    SceneBuild build(doc, scene);
    ASSERT_EQ(build.Roots().size(), 1u);
    // The objects exist and their fields are read, although nothing has woken yet.
    EXPECT_EQ(build.Roots()[0]->GetComponent<SdProbe>()->label, "held");
    EXPECT_TRUE(g_log.empty());
    build.Activate();
    EXPECT_EQ(g_log, (std::vector<std::string>{"Awake:held", "Enable:held"}));
    build.Activate();  // once only
  }
  // Neither the second Activate nor the end of the build woke anything again.
  EXPECT_EQ(g_log.size(), 2u);
  // The hold on waking must not outlast the build, or objects made later would stay asleep.
  EXPECT_FALSE(World::Current().AwakeSuspended());
}

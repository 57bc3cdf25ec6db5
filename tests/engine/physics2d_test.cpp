// 2D colliders and contacts: the enter/stay/exit sequence, filtering by trigger flag, layers and
// masks, exits on disable and destroy, changes made inside handlers, overlap queries, the shape
// pairs, the object's rotation and scale, and colliders named in template data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/registry.h"
#include "engine/scene_data.h"
#include "engine/time.h"

using namespace engine;

namespace {

std::vector<std::string> g_log;

/// Writes every contact it hears as "<object>.<Kind>(<other object>)".
class ContactLog : public Component {
 public:
  std::function<void(const std::string& kind, Collider2D& other)> on;
  void Note(const char* kind, Collider2D& other) {
    g_log.push_back(gameObject().Name() + "." + kind + "(" + other.gameObject().Name() + ")");
    if (on) on(kind, other);
  }
  void OnTriggerEnter2D(Collider2D& o) override { Note("Enter", o); }
  void OnTriggerStay2D(Collider2D& o) override { Note("Stay", o); }
  void OnTriggerExit2D(Collider2D& o) override { Note("Exit", o); }
  void OnCollisionEnter2D(Collider2D& o) override { Note("CEnter", o); }
  void OnCollisionStay2D(Collider2D& o) override { Note("CStay", o); }
  void OnCollisionExit2D(Collider2D& o) override { Note("CExit", o); }
};

class Physics2DTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }

  template <class C>
  C* Make(const std::string& name, Vec2 pos, bool trigger = true, Transform* parent = nullptr) {
    GameObject* o = GameObject::Create(name, parent);
    o->transform().localPosition = Vec3{pos.x, pos.y, 0};
    C* c = o->AddComponent<C>();
    c->SetTrigger(trigger);
    o->AddComponent<ContactLog>();
    return c;
  }
  CircleCollider2D* Circle(const std::string& name, Vec2 pos, float r, bool trigger = true) {
    auto* c = Make<CircleCollider2D>(name, pos, trigger);
    c->SetRadius(r);
    return c;
  }
  BoxCollider2D* Box(const std::string& name, Vec2 pos, Vec2 size, bool trigger = true) {
    auto* c = Make<BoxCollider2D>(name, pos, trigger);
    c->SetSize(size);
    return c;
  }
  std::vector<std::string> Frame() {
    g_log.clear();
    app.Tick();
    return g_log;
  }
  static std::vector<std::string> Names(const std::vector<Collider2D*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->gameObject().Name());
    return out;
  }

  ManualClock clock;
  Application app{&clock};
};

using Log = std::vector<std::string>;

TEST_F(Physics2DTest, EnterStayExitOverFramesInEnableOrder) {
  auto* bullet = Circle("bullet", {-3, 0}, 0.5f);
  auto* fishA = Box("fishA", {0, 0}, {2, 2}, false);
  std::vector<Phase> phases;
  bullet->GetComponent<ContactLog>()->on = [&](const std::string&, Collider2D&) {
    phases.push_back(World::Current().CurrentPhase());
  };
  Box("fishB", {2.5f, 0}, {2, 2}, false);
  auto& pos = bullet->transform().localPosition;

  EXPECT_EQ(Frame(), Log{});
  pos.x = -1.2f;  // reaches fishA's left edge (-1)
  EXPECT_EQ(Frame(), (Log{"bullet.Enter(fishA)", "fishA.Enter(bullet)"}));
  EXPECT_TRUE(bullet->IsTouching(*fishA));
  pos.x = 1.2f;  // now both (fishB's left edge is 1.5): fishA stays, fishB enters
  EXPECT_EQ(Frame(), (Log{"bullet.Stay(fishA)", "fishA.Stay(bullet)", "bullet.Enter(fishB)", "fishB.Enter(bullet)"}));
  pos.x = 2.2f;  // only fishB
  EXPECT_EQ(Frame(), (Log{"bullet.Exit(fishA)", "fishA.Exit(bullet)", "bullet.Stay(fishB)", "fishB.Stay(bullet)"}));
  pos.x = 10;
  EXPECT_EQ(Frame(), (Log{"bullet.Exit(fishB)", "fishB.Exit(bullet)"}));
  EXPECT_EQ(Frame(), Log{});
  // With the game paused no step runs: a contact made meanwhile starts once time runs again.
  Time::timeScale = 0;
  pos.x = 2.2f;
  EXPECT_EQ(Frame(), Log{});
  Time::timeScale = 1;
  EXPECT_EQ(Frame(), (Log{"bullet.Enter(fishB)", "fishB.Enter(bullet)"}));
  pos.x = 10;
  Frame();
  EXPECT_EQ(app.world().Contacts2D().TouchingCount(), 0);

  // A far jump in one frame (out of the broad phase's box and back) still reads as one contact.
  pos.x = 0;
  EXPECT_EQ(Frame(), (Log{"bullet.Enter(fishA)", "fishA.Enter(bullet)"}));
  EXPECT_EQ(phases, std::vector<Phase>(9, Phase::Contacts));

  // The same moves give the same lines, frame by frame, on a second run.
  auto run = [this] {
    app.world().Clear();
    Log all;
    std::vector<CircleCollider2D*> balls;
    for (int i = 0; i < 6; ++i) balls.push_back(Circle("ball" + std::to_string(i), {i * 0.7f, 0}, 0.5f, i % 2 == 0));
    for (int f = 0; f < 20; ++f) {
      for (int i = 0; i < 6; ++i) balls[i]->transform().localPosition.x = i * 0.7f + std::sin(f * 0.3f + i) * 1.5f;
      for (auto& line : Frame()) all.push_back(std::to_string(f) + " " + line);
    }
    return all;
  };
  Log first = run();
  EXPECT_GT(first.size(), 40u);
  EXPECT_EQ(run(), first);
}

TEST_F(Physics2DTest, TriggerFlagLayersAndMasksDecideWhatIsReported) {
  struct Case {
    const char* what;
    bool triggerA, triggerB;
    int layerA, layerB;
    uint32_t maskA, maskB;
    bool ignoreLayers;
    const char* expectA;  // first line heard by side A, or "" for nothing
  };
  const Case cases[] = {
      {"trigger meets solid", true, false, 0, 0, kAllLayers2D, kAllLayers2D, false, "a.Enter(b)"},
      {"solid meets trigger", false, true, 0, 0, kAllLayers2D, kAllLayers2D, false, "a.Enter(b)"},
      {"two triggers", true, true, 0, 0, kAllLayers2D, kAllLayers2D, false, "a.Enter(b)"},
      {"two solids report a touch", false, false, 0, 0, kAllLayers2D, kAllLayers2D, false, "a.CEnter(b)"},
      {"layers ignored in the matrix", true, false, 3, 4, kAllLayers2D, kAllLayers2D, true, ""},
      {"same layer, other pair ignored", true, false, 3, 3, kAllLayers2D, kAllLayers2D, true, "a.Enter(b)"},
      {"A's mask leaves out B's layer", true, false, 0, 4, LayerBit2D(0), kAllLayers2D, false, ""},
      {"B's mask leaves out A's layer", true, false, 2, 4, kAllLayers2D, ~LayerBit2D(2), false, ""},
      {"masks include each other", true, false, 2, 4, LayerBit2D(4), LayerBit2D(2), false, "a.Enter(b)"},
      {"layer outside 0..31 pairs with nothing", true, false, 40, 0, kAllLayers2D, kAllLayers2D, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.world().Clear();
    Physics2D::IgnoreLayerCollision(3, 4, c.ignoreLayers);
    auto* a = Circle("a", {0, 0}, 1, c.triggerA);
    auto* b = Circle("b", {1, 0}, 1, c.triggerB);
    a->gameObject().SetLayer(c.layerA);
    b->gameObject().SetLayer(c.layerB);
    a->SetContactMask(c.maskA);
    b->SetContactMask(c.maskB);
    Log heard = Frame();
    if (*c.expectA) {
      ASSERT_EQ(heard.size(), 2u);
      EXPECT_EQ(heard[0], c.expectA);
    } else {
      EXPECT_EQ(heard, Log{});
    }
  }
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(4, 3) == false);
  Physics2D::IgnoreLayerCollision(5, 6);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(6, 5));

  // Moving a touching object to a layer its partner ignores ends the contact at the next step.
  app.world().Clear();
  Physics2D::IgnoreLayerCollision(3, 4);
  auto* a = Circle("a", {0, 0}, 1);
  Circle("b", {1, 0}, 1)->gameObject().SetLayer(4);
  Frame();
  a->gameObject().SetLayer(3);
  EXPECT_EQ(Frame(), (Log{"a.Exit(b)", "b.Exit(a)"}));
  a->gameObject().SetLayer(0);
  EXPECT_EQ(Frame(), (Log{"a.Enter(b)", "b.Enter(a)"}));
  // Two colliders of one object never pair.
  app.world().Clear();
  Circle("one", {0, 0}, 1)->gameObject().AddComponent<BoxCollider2D>();
  EXPECT_EQ(Frame(), Log{});
}

// Shapes of a layer that never meets itself (fish proxies) are found by shapes of the layers it
// meets, however they are spread over layers, and in enable order; a shape moved to another
// layer is found there at once by contacts and queries.
TEST_F(Physics2DTest, ALayerThatNeverMeetsItselfStillMeetsTheOthersInEnableOrder) {
  Physics2D::IgnoreLayerCollision(9, 9);
  auto* f1 = Box("f1", {0, 0}, {2, 2});
  auto* f2 = Box("f2", {0.5f, 0}, {2, 2});
  f1->gameObject().SetLayer(9);
  f2->gameObject().SetLayer(9);
  auto* bullet = Circle("bullet", {10, 0}, 0.5f);
  auto* probe = Circle("probe", {10, 5}, 0.5f);
  probe->gameObject().SetLayer(5);
  EXPECT_EQ(Frame(), Log{}) << "the two proxies overlap but never pair";
  bullet->transform().localPosition = {0.2f, 0, 0};
  EXPECT_EQ(Frame(), (Log{"f1.Enter(bullet)", "bullet.Enter(f1)", "f2.Enter(bullet)", "bullet.Enter(f2)"}));
  EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.2f, 0}, LayerBit2D(9) | LayerBit2D(0))), (Log{"f1", "f2", "bullet"}));
  EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.2f, 0}, LayerBit2D(0))), (Log{"bullet"}));
  // Into the probe's layer: now it meets f1 too, and everything is heard in enable order.
  f2->gameObject().SetLayer(5);
  probe->transform().localPosition = {0.6f, 0, 0};
  EXPECT_EQ(Frame(), (Log{"f1.Enter(f2)", "f2.Enter(f1)", "f1.Stay(bullet)", "bullet.Stay(f1)", "f1.Enter(probe)",
                          "probe.Enter(f1)", "f2.Stay(bullet)", "bullet.Stay(f2)", "f2.Enter(probe)", "probe.Enter(f2)",
                          "bullet.Enter(probe)", "probe.Enter(bullet)"}));
  EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.6f, 0}, LayerBit2D(5))), (Log{"f2", "probe"}));
  Physics2D::IgnoreLayerCollision(9, 9, false);
}

TEST_F(Physics2DTest, DisablingOrDestroyingGivesExitToTheOtherSideOnly) {
  struct Case {
    const char* what;
    std::function<void(Collider2D& mine)> end;
    std::function<void(Collider2D& mine)> back;  // null: cannot come back
  };
  const Case cases[] = {
      {"collider disabled", [](Collider2D& c) { c.SetEnabled(false); }, [](Collider2D& c) { c.SetEnabled(true); }},
      {"object deactivated", [](Collider2D& c) { c.gameObject().SetActive(false); },
       [](Collider2D& c) { c.gameObject().SetActive(true); }},
      {"parent deactivated", [](Collider2D& c) { c.transform().Parent()->gameObject().SetActive(false); },
       [](Collider2D& c) { c.transform().Parent()->gameObject().SetActive(true); }},
      {"object destroyed", [](Collider2D& c) { Destroy(&c.gameObject()); }, nullptr},
      {"collider destroyed", [](Collider2D& c) { Destroy(&c); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.world().Clear();
    GameObject* parent = GameObject::Create("parent");
    auto* mine = Make<CircleCollider2D>("mine", {0, 0}, true, &parent->transform());
    Circle("fish", {0.5f, 0}, 1, false);
    Frame();
    g_log.clear();
    const bool deferred = !c.back;
    c.end(*mine);
    app.Tick();  // a destroy happens at the end of this frame
    Log heard = g_log;
    if (!deferred) {
      EXPECT_EQ(heard, (Log{"fish.Exit(mine)"}));
      EXPECT_EQ(Frame(), Log{});
      c.back(*mine);
      EXPECT_EQ(Frame(), (Log{"fish.Enter(mine)", "mine.Enter(fish)"}));
    } else {
      // Until the end of the frame the collider is there (a doomed object's own side is no
      // longer called); the destroy gives the fish its Exit once.
      if (std::string(c.what) == "object destroyed") EXPECT_EQ(heard, (Log{"fish.Stay(mine)", "fish.Exit(mine)"}));
      else EXPECT_EQ(heard, (Log{"mine.Stay(fish)", "fish.Stay(mine)", "fish.Exit(mine)"}));
      EXPECT_EQ(Frame(), Log{});
      EXPECT_EQ(app.world().Contacts2D().TouchingCount(), 0);
    }
  }
  // Unloading the scene of both sides calls no handler at all.
  app.world().Clear();
  Circle("p", {0, 0}, 1);
  Circle("q", {0, 0}, 1);
  Frame();
  g_log.clear();
  app.world().Clear();
  EXPECT_EQ(g_log, Log{});
}

TEST_F(Physics2DTest, HandlersMayAddRemoveAndDisableColliders) {
  auto* a = Circle("a", {0, 0}, 1);
  auto* b = Circle("b", {0.5f, 0}, 1);
  auto* c = Circle("c", {-0.5f, 0}, 1);
  // a, on entering b, disables c (whose pair with a comes later in the same step) and adds a new
  // collider that overlaps everything; b, told second, is still told.
  a->GetComponent<ContactLog>()->on = [&](const std::string& kind, Collider2D& other) {
    if (kind != "Enter" || &other != b) return;
    c->SetEnabled(false);
    Circle("late", {0, 0}, 1);
  };
  EXPECT_EQ(Frame(), (Log{"a.Enter(b)", "b.Enter(a)"}));
  // The newcomer pairs from the next step on, in enable order after the old pairs.
  Log next = Frame();
  EXPECT_EQ(next, (Log{"a.Stay(b)", "b.Stay(a)", "a.Enter(late)", "late.Enter(a)", "b.Enter(late)", "late.Enter(b)"}));
  a->GetComponent<ContactLog>()->on = nullptr;

  // A side that disables itself on Enter: the other side, not yet told, hears nothing.
  app.world().Clear();
  auto* p = Circle("p", {0, 0}, 1);
  Circle("q", {0, 0}, 1);
  p->GetComponent<ContactLog>()->on = [&](const std::string&, Collider2D&) { p->SetEnabled(false); };
  EXPECT_EQ(Frame(), (Log{"p.Enter(q)"}));
  EXPECT_EQ(Frame(), Log{});

  // A side that disables the other after being told: it hears Exit at once, the other nothing.
  app.world().Clear();
  Circle("r", {0, 0}, 1);
  auto* s = Circle("s", {0, 0}, 1);
  Find("r")->GetComponent<ContactLog>()->on = [&](const std::string& kind, Collider2D&) {
    if (kind == "Enter") s->gameObject().SetActive(false);
  };
  EXPECT_EQ(Frame(), (Log{"r.Enter(s)", "r.Exit(s)"}));

  // Destroying a collider in a handler: its object goes at the end of the frame, exits follow.
  app.world().Clear();
  auto* t = Circle("t", {0, 0}, 1);
  Circle("u", {0, 0}, 1);
  Circle("v", {0, 0}, 1);
  t->GetComponent<ContactLog>()->on = [&](const std::string& kind, Collider2D&) {
    if (kind == "Enter") Destroy(&t->gameObject());
  };
  Log heard = Frame();
  // t is still there until the end of the frame: u, told second, hears Enter; t's pair with v
  // does not start (t is on its way out); the destroy gives u its Exit.
  EXPECT_EQ(heard, (Log{"t.Enter(u)", "u.Enter(t)", "u.Enter(v)", "v.Enter(u)", "u.Exit(t)"}));
}

TEST_F(Physics2DTest, AHandlerThatUnloadsAScenePartwayIsSafe) {
  World& world = app.world();
  Scene* home = world.ActiveScene();
  Scene* table = world.CreateScene("Table");
  world.SetActiveScene(table);
  auto* a = Circle("a", {0, 0}, 1);
  Circle("a2", {0, 0}, 1);
  world.SetActiveScene(home);
  Circle("b", {0, 0}, 1);
  // a is told first and unloads its own scene: a and a2 are gone at once; b, not yet told, hears
  // nothing, and the pairs still queued in this step are skipped.
  a->GetComponent<ContactLog>()->on = [&](const std::string&, Collider2D&) { world.UnloadScene(table); };
  EXPECT_EQ(Frame(), (Log{"a.Enter(a2)"}));
  EXPECT_EQ(world.Contacts2D().ColliderCount(), 1);
  EXPECT_EQ(Frame(), Log{});

  // b (enabled before c, so told first) unloads c's scene: b hears Exit inside its own handler,
  // c is never called.
  Scene* second = world.CreateScene("Second");
  world.SetActiveScene(second);
  Circle("c", {0, 0}, 1);
  world.SetActiveScene(home);
  Find("b")->GetComponent<ContactLog>()->on = [&](const std::string& kind, Collider2D&) {
    if (kind == "Enter") world.UnloadScene(second);
  };
  EXPECT_EQ(Frame(), (Log{"b.Enter(c)", "b.Exit(c)"}));
  EXPECT_EQ(Frame(), Log{});
}

TEST_F(Physics2DTest, OverlapQueriesByPointAndShapeWithLayerMasks) {
  Circle("c1", {0, 0}, 1);
  auto* box = Box("b1", {3, 0}, {2, 2}, false);
  auto* poly = Make<PolygonCollider2D>("p1", {0, 4}, true);
  poly->SetPoints({{-1, -1}, {1, -1}, {0, 1}});
  Circle("c2", {0.5f, 0}, 1)->gameObject().SetLayer(8);
  // Queries bring in colliders enabled since the last step.
  EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.2f, 0})), (Log{"c1", "c2"}));
  EXPECT_EQ(Names(Physics2D::OverlapPointAll({0.2f, 0}, ~LayerBit2D(8))), (Log{"c1"}));
  EXPECT_EQ(Physics2D::OverlapPoint({3.9f, 0.9f})->gameObject().Name(), "b1");
  EXPECT_EQ(Physics2D::OverlapPoint({0, 4.9f})->gameObject().Name(), "p1");
  EXPECT_EQ(Physics2D::OverlapPoint({0.2f, 4.9f}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 4.9f}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 3.5f})->gameObject().Name(), "p1");
  EXPECT_EQ(Physics2D::OverlapPoint({10, 10}), nullptr);

  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({1.8f, 0}, 0.5f)), (Log{"b1", "c2"}));
  EXPECT_EQ(Names(Physics2D::OverlapCircleAll({2, 2}, 0.1f)), Log{});
  // A box between c1 and b1: unrotated it misses both, turned 45 degrees its corners reach b1.
  EXPECT_EQ(Names(Physics2D::OverlapBoxAll({1.5f, 1.5f}, {0.6f, 0.6f}, 0)), Log{});
  EXPECT_EQ(Names(Physics2D::OverlapBoxAll({2.3f, 1.35f}, {0.6f, 0.6f}, 45)), (Log{"b1"}));
  EXPECT_EQ(Names(Physics2D::OverlapBoxAll({2.3f, 1.35f}, {0.6f, 0.6f}, 0)), Log{});
  EXPECT_EQ(Names(app.world().Contacts2D().OverlapCollider(*box)), Log{});
  box->transform().localPosition.x = 1.5f;
  Physics2D::SyncTransforms();
  EXPECT_EQ(Names(app.world().Contacts2D().OverlapCollider(*box)), (Log{"c1", "c2"}));
  // A reshaped collider is seen by the next query without a step.
  box->SetSize({0.1f, 0.1f});
  EXPECT_EQ(Names(Physics2D::OverlapPointAll({2.4f, 0.9f})), Log{});
}

TEST_F(Physics2DTest, ShapePairsTouchWhereTheyMeet) {
  struct Case {
    const char* what;
    int kindA;  // 0 circle r=1, 1 box 2x2, 2 L-shaped polygon (concave), 3 triangle
    int kindB;
    Vec2 posB;
    bool touch;
  };
  const Case cases[] = {
      {"circles apart", 0, 0, {2.01f, 0}, false},
      {"circles meeting", 0, 0, {1.99f, 0}, true},
      {"circle and box edge", 0, 1, {1.99f, 0}, true},
      {"circle near box corner", 0, 1, {1.8f, 1.8f}, false},
      {"circle in box corner", 0, 1, {1.6f, 1.6f}, true},
      {"boxes apart", 1, 1, {2.01f, 0}, false},
      {"boxes overlapping", 1, 1, {1.9f, 1.9f}, true},
      {"circle in the L's notch", 2, 0, {2.2f, 2.2f}, false},
      {"circle on the L's arm", 2, 0, {1.5f, -0.5f}, true},
      {"box in the L's notch", 2, 1, {2.05f, 2.05f}, false},
      {"box on the L's upright", 2, 1, {-0.5f, 2.5f}, true},
      {"triangle and L apart", 2, 3, {2.3f, 2.3f}, false},
      {"triangle touching the L", 2, 3, {0.5f, 0.5f}, true},
      {"triangle and box", 3, 1, {0.5f, -1.4f}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.world().Clear();
    auto make = [&](int kind, const std::string& name, Vec2 pos) -> Collider2D* {
      switch (kind) {
        case 0: return Circle(name, pos, 1);
        case 1: return Box(name, pos, {2, 2});
        case 2: {
          auto* p = Make<PolygonCollider2D>(name, pos);
          // An L: the square (-1,-1)..(3,3) less the quarter (1,1)..(3,3).
          p->SetPoints({{-1, -1}, {3, -1}, {3, 1}, {1, 1}, {1, 3}, {-1, 3}});
          return p;
        }
        default: {
          auto* p = Make<PolygonCollider2D>(name, pos);
          p->SetPoints({{0, 1}, {-1, -1}, {1, -1}});  // clockwise on purpose
          return p;
        }
      }
    };
    make(c.kindA, "a", {0, 0});
    make(c.kindB, "b", c.posB);
    EXPECT_EQ(Frame().size(), c.touch ? 2u : 0u);
  }
  // Too few points, or none of the area: an empty shape touching nothing.
  app.world().Clear();
  auto* flat = Make<PolygonCollider2D>("flat", {0, 0});
  flat->SetPoints({{0, 0}, {1, 0}, {2, 0}});
  Circle("c", {0, 0}, 5);
  EXPECT_EQ(Frame(), Log{});
  EXPECT_TRUE(flat->ConvexPieces().empty());
}

TEST_F(Physics2DTest, RotationAndScaleOfTheObjectAndItsParentsAreRespected) {
  GameObject* table = GameObject::Create("table");
  table->transform().localPosition = Vec3{10, 0, 0};
  table->transform().localScale = Vec3{2, 2, 1};
  table->transform().SetLocalEulerAngles({0, 0, 90});
  GameObject* fishObj = GameObject::Create("fish", &table->transform());
  fishObj->transform().localPosition = Vec3{1, 0, 0};  // world (10, 2)
  auto* fish = fishObj->AddComponent<BoxCollider2D>();
  fish->SetSize({2, 1});       // scaled by 2 and turned: 2 wide, 4 high
  fish->SetOffset({0.5f, 0});  // world centre (10, 3)
  fishObj->AddComponent<ContactLog>();

  Bounds2D b = fish->Bounds();
  EXPECT_NEAR(b.Center().x, 10, 1e-4);
  EXPECT_NEAR(b.Center().y, 3, 1e-4);
  EXPECT_NEAR(b.Size().x, 2, 1e-4);
  EXPECT_NEAR(b.Size().y, 4, 1e-4);
  EXPECT_TRUE(fish->OverlapPoint({10.9f, 4.9f}));
  EXPECT_FALSE(fish->OverlapPoint({11.1f, 3}));

  // A circle of radius 0.5 scaled by 3 (the larger of x and y) reaches the box's edge at x 11.
  auto* ball = Circle("ball", {12.4f, 3}, 0.5f);
  ball->transform().localScale = Vec3{3, 1, 1};
  EXPECT_EQ(Frame(), (Log{"fish.Enter(ball)", "ball.Enter(fish)"}));
  ball->transform().localScale = Vec3{1, 1, 1};
  EXPECT_EQ(Frame(), (Log{"fish.Exit(ball)", "ball.Exit(fish)"}));
  // Turning the table back to 0 degrees puts the box at x 11..15, y -1..1.
  table->transform().SetLocalEulerAngles({0, 0, 0});
  ball->transform().localPosition = Vec3{13.2f, 0.5f, 0};
  EXPECT_EQ(Frame(), (Log{"fish.Enter(ball)", "ball.Enter(fish)"}));
  // A mirrored object (negative scale) keeps a valid shape.
  fishObj->transform().localScale = Vec3{-1, 1, 1};
  Frame();
  b = fish->Bounds();
  EXPECT_NEAR(b.Center().x, 11, 1e-4);
}

TEST_F(Physics2DTest, CollidersAreNamedInTemplateData) {
  RegisterPhysics2DComponents(ComponentRegistry::Instance());
  ComponentRegistry::Instance().Register<ContactLog>("Physics2DTestContactLog");
  SceneData::AddDocument("Templates/Physics2DTestCart", R"({
    "name": "cart", "tag": "Cart", "layer": 2, "transform": {"position": [0, 0, 0]},
    "components": [
      {"type": "BoxCollider2D", "fields": {"size": [2, 1], "offset": [0, 0.5], "isTrigger": true,
                                          "contactMask": 8}},
      {"type": "Physics2DTestContactLog"}
    ],
    "children": [
      {"name": "Top", "layer": 3, "transform": {"position": [0, 1.2, 0]},
       "components": [{"type": "CircleCollider2D", "fields": {"radius": 0.25}},
                      {"type": "Physics2DTestContactLog"}]},
      {"name": "Wall", "layer": 4, "transform": {"position": [0, -0.5, 0]},
       "components": [{"type": "PolygonCollider2D", "enabled": false,
                       "fields": {"points": [[-1, 0], [1, 0], [0, 1]]}}]},
      {"name": "Bad", "components": [{"type": "CircleCollider2D", "fields": {"radius": "big"}}]}
    ]})");
  log::Capture capture;
  GameObject* cart = Instantiate(TemplateRef("Templates/Physics2DTestCart"));
  ASSERT_NE(cart, nullptr);
  auto* box = cart->GetComponent<BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Size(), (Vec2{2, 1}));
  EXPECT_TRUE(box->IsTrigger());
  EXPECT_EQ(box->ContactMask(), 8u);
  EXPECT_EQ(cart->transform().Find("Top")->gameObject().GetComponent<CircleCollider2D>()->Radius(), 0.25f);
  EXPECT_FALSE(cart->transform().Find("Wall")->gameObject().GetComponent<PolygonCollider2D>()->Enabled());
  EXPECT_TRUE(capture.Contains("CircleCollider2D.radius"));
  // The cart's mask takes layer 3 only: it meets "Top" (which reports the cart's tag and name).
  std::string seen;
  cart->transform().Find("Top")->gameObject().GetComponent<ContactLog>()->on = [&](const std::string& kind,
                                                                                   Collider2D& other) {
    if (kind == "Enter") seen = other.gameObject().Tag() + "/" + other.name();
  };
  Log heard = Frame();
  EXPECT_EQ(heard, (Log{"cart.Enter(Top)", "Top.Enter(cart)"}));
  EXPECT_EQ(seen, "Cart/cart");
  EXPECT_EQ(app.world().Contacts2D().ColliderCount(), 3);  // box, Top, Bad (the wall is off)
}

}  // namespace

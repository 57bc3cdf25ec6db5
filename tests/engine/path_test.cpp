// Paths: geometry by distance and by normalised time, arc length, reversal, the JSON form, and
// the PathFollower component built from template data and run through the frame loop.
#include "engine/path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/scene_data.h"

using namespace engine;

namespace {

// Compares each component separately. A failure is reported at these lines, not at the caller's,
// so table loops add SCOPED_TRACE to name the case.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

/// A quarter circle of radius 10 as one cubic segment.
Path QuarterCircle() {
  // The usual handle length for a quarter circle, 4/3 * (sqrt(2) - 1) of the radius. The cubic
  // only approximates the arc, so checks against the true circle allow a margin.
  constexpr float k = 0.5522847f * 10;
  return Path::Bezier({{10, 0, 0}, {10, k, 0}, {k, 10, 0}, {0, 10, 0}});
}

}  // namespace

TEST(PathTest, PolylineByDistanceAndByTime) {
  Path p = Path::Polyline({{0, 0, 0}, {3, 0, 0}, {3, 1, 0}});  // lengths 3 and 1
  EXPECT_EQ(p.SegmentCount(), 2);
  EXPECT_FLOAT_EQ(p.Length(), 4.f);
  struct Case {
    float d;
    Vec3 point, tangent;
  };
  // Distance 3.5 uses up the first segment (3) and goes 0.5 into the second, hence (3, 0.5)
  // heading up. Distances below 0 or past 4 give the end points with the end tangents.
  const Case byDistance[] = {
      {0, {0, 0, 0}, {1, 0, 0}},  {1.5f, {1.5f, 0, 0}, {1, 0, 0}}, {3.5f, {3, 0.5f, 0}, {0, 1, 0}},
      {-2, {0, 0, 0}, {1, 0, 0}}, {9, {3, 1, 0}, {0, 1, 0}},  // clamped
  };
  for (const auto& c : byDistance) {
    SCOPED_TRACE(c.d);
    ExpectNear(p.PointAtDistance(c.d), c.point);
    ExpectNear(p.TangentAtDistance(c.d), c.tangent);
  }
  // Normalised time shares t equally between segments.
  ExpectNear(p.PointAt(0.5f), {3, 0, 0});
  ExpectNear(p.PointAt(0.75f), {3, 0.5f, 0});
  ExpectNear(p.PointAt(2.f), {3, 1, 0});
  // Time and distance differ when segments are unequal: t = 0.75 is the middle of the second
  // segment, so its distance is 3 + 0.5 = 3.5, not 0.75 * 4 = 3. The two conversions are inverses.
  EXPECT_FLOAT_EQ(p.DistanceAt(0.75f), 3.5f);
  EXPECT_FLOAT_EQ(p.TimeAtDistance(3.5f), 0.75f);
}

TEST(PathTest, BezierArcLengthTangentsAndEnds) {
  Path p = QuarterCircle();
  EXPECT_NEAR(p.Length(), 10 * 3.14159265f / 2, 0.02f);
  ExpectNear(p.PointAt(0), {10, 0, 0});
  ExpectNear(p.PointAt(1), {0, 10, 0});
  ExpectNear(p.TangentAt(0), {0, 1, 0});
  ExpectNear(p.TangentAt(1), {-1, 0, 0});
  const Vec3 mid = p.PointAtDistance(p.Length() / 2);  // halfway along the arc: 45 degrees
  EXPECT_NEAR(mid.x, mid.y, 1e-2f);
  EXPECT_NEAR(mid.Length(), 10.f, 0.05f);
  // Equal distances stay equal along the curve.
  const float step = p.Length() / 8;
  // The straight chord stands in for the arc between neighbours. For an eighth of the quarter
  // circle the arc is about 1.963 and the chord about 1.960, well inside the tolerance.
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(Vec3::Distance(p.PointAtDistance(step * i), p.PointAtDistance(step * (i + 1))), step, 0.02f);

  // A control point on its anchor: the derivative vanishes there, the tangent still points on.
  Path flat = Path::Bezier({{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  // The first handle equals the start, so the direction has to come from the next distinct point,
  // (2, 0, 0).
  ExpectNear(flat.TangentAt(0), {1, 0, 0});
  EXPECT_NEAR(flat.Length(), 3.f, 1e-3f);
}

TEST(PathTest, ReversedRunsBackward) {
  // The same rule is checked on a curve and on a polyline with a corner: distance d on the
  // reversed path is Length() - d on the original, with the tangent negated. The sampled distances
  // stay off the corner, where the tangent jumps.
  for (const Path& p : {QuarterCircle(), Path::Polyline({{0, 0, 0}, {2, 2, 0}, {5, 2, 1}})}) {
    Path r = p.Reversed();
    EXPECT_NEAR(r.Length(), p.Length(), 1e-3f);
    for (float d : {0.f, 0.7f, 1.9f, p.Length()}) {
      ExpectNear(r.PointAtDistance(d), p.PointAtDistance(p.Length() - d), 2e-3f);
      ExpectNear(r.TangentAtDistance(d), -p.TangentAtDistance(p.Length() - d), 2e-2f);
    }
  }
}

TEST(PathTest, JsonFormAndBrokenPaths) {
  Path ok = Path::FromJson(nlohmann::json::parse(R"({"kind": "bezier", "points": [[0,0],[1,0],[2,0],[3,0,0]]})"), "t");
  EXPECT_EQ(ok.kind(), Path::Kind::Bezier);
  EXPECT_NEAR(ok.Length(), 3.f, 1e-3f);
  // Without "kind" the points form a polyline; two points could not make a cubic. Points may have
  // two or three coordinates.
  EXPECT_EQ(Path::FromJson(nlohmann::json::parse(R"({"points": [[0,0],[0,2]]})"), "t").Length(), 2.f);

  // Each row pairs a document with a fragment its log line must contain. Five Bezier points fail
  // because segments share anchors, so valid counts are 4, 7, 10 and so on.
  const char* broken[][2] = {
      {R"({"kind": "spline", "points": [[0,0],[1,1]]})", "\"kind\" must be"},
      {R"({"points": [[0,0]]})", "at least 2 points"},
      {R"({"kind": "bezier", "points": [[0,0],[1,0],[2,0],[3,0],[4,0]]})", "3n+1 points"},
      {R"({"points": [[0,0],["x",1]]})", "points[1]"},
      {R"([1, 2])", "\"points\""},
  };
  for (const auto& b : broken) {
    SCOPED_TRACE(b[0]);
    log::Capture cap;
    Path p = Path::FromJson(nlohmann::json::parse(b[0]), "Paths/Broken");
    // A broken path still answers queries, with zero length and the origin, and logs exactly one
    // line holding both the path's name and the reason.
    EXPECT_TRUE(p.Empty());
    EXPECT_EQ(p.Length(), 0.f);
    ExpectNear(p.PointAt(0.5f), {});
    ASSERT_EQ(cap.Lines().size(), 1u);
    EXPECT_NE(cap.Lines()[0].text.find("Paths/Broken"), std::string::npos);
    EXPECT_NE(cap.Lines()[0].text.find(b[1]), std::string::npos) << cap.Lines()[0].text;
  }
}

namespace {

/// Counts the follower's completion calls (an operation an event list can name).
struct Arrival : Component {
  int arrived = 0;
  void Arrived() { ++arrived; }
};

// Builds walkers from template text and drives them through the frame loop. SetUp has to register
// the component types first, because the template refers to them, and to the Arrived operation, by
// name.
class PathFollowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPathComponents(ComponentRegistry::Instance());
    ComponentRegistry::Instance().Register<Arrival>("Arrival").Op("Arrived", &Arrival::Arrived);
  }
  // Every test adds its own text under the same template name, so the cache is cleared between
  // tests.
  void TearDown() override { SceneData::ClearCache(); }

  // The argument is spliced in as raw JSON and must be a complete object, braces included. The
  // object's id "w" lets those fields refer back to the walker itself, as an onComplete target
  // does.
  GameObject* Make(const std::string& followerFields) {
    SceneData::AddDocument("Templates/Walker", R"({"objects": [{"name": "Walker", "id": "w", "components": [
        {"type": "Arrival"},
        {"type": "PathFollower", "fields": )" + followerFields +
                                                   R"(}]}]})");
    return Instantiate(TemplateRef("Templates/Walker"));
  }

  ManualClock clock;
  Application app{&clock};
};

}  // namespace

TEST_F(PathFollowerTest, FollowsAtSpeedTurnsAlongTheTangentAndReportsArrival) {
  GameObject* w = Make(R"({"path": {"points": [[0,0],[4,0],[4,4]]}, "speed": 4, "orient": true,
                          "onComplete": [{"target": {"ref": "w"}, "component": "Arrival", "op": "Arrived"}]})");
  auto* f = w->GetComponent<PathFollower>();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->IsPlaying());
  // Speed 4 at 0.25 s per frame is one unit a frame. After five frames the walker has covered the
  // 4-unit first leg and 1 unit of the second; after eight it has covered the full length and
  // reports arrival once.
  app.RunFrames(2, 0.25);  // 2 units along
  ExpectNear(w->transform().Position(), {2, 0, 0});
  app.RunFrames(3, 0.25);  // 5 units: round the corner, heading up
  ExpectNear(w->transform().Position(), {4, 1, 0});
  EXPECT_NEAR(w->transform().Rotation().EulerAngles().z, 90.f, 1e-2f);
  EXPECT_EQ(w->GetComponent<Arrival>()->arrived, 0);
  app.RunFrames(3, 0.25);
  ExpectNear(w->transform().Position(), {4, 4, 0});
  EXPECT_EQ(w->GetComponent<Arrival>()->arrived, 1);
  EXPECT_FALSE(f->IsPlaying());
}

TEST_F(PathFollowerTest, PingPongOverADurationAndStopsWhenDisabled) {
  // Each handle sits on its anchor, so the curve is a straight, symmetric run from x = 0 to 10.
  // One second reaches the far end, and half a second of the way back is the midpoint, 5.
  GameObject* w = Make(R"({"path": {"kind": "bezier", "points": [[0,0],[0,0],[10,0],[10,0]]}, "duration": 1,
                          "loop": "PingPong", "local": true})");
  auto* f = w->GetComponent<PathFollower>();
  app.RunFrames(4, 0.25);
  EXPECT_NEAR(w->transform().localPosition.x, 10.f, 1e-2f);
  app.RunFrames(2, 0.25);
  EXPECT_NEAR(w->transform().localPosition.x, 5.f, 0.05f);
  // Disabling ends playback and leaves the object where it was, so two more frames do not change
  // x.
  f->SetEnabled(false);
  EXPECT_FALSE(f->IsPlaying());
  app.RunFrames(2, 0.25);
  EXPECT_NEAR(w->transform().localPosition.x, 5.f, 0.05f);
  f->SetEnabled(true);  // starts over
  app.RunFrames(1, 0.25);
  EXPECT_LT(w->transform().localPosition.x, 5.f);
}

TEST_F(PathFollowerTest, ABrokenPathLogsAndDoesNotMove) {
  // The capture must exist before Make, since the path is read and reported while the template is
  // instantiated.
  log::Capture cap;
  GameObject* w = Make(R"({"path": {"points": [[1,1]]}, "speed": 2})");
  EXPECT_TRUE(cap.Contains("at least 2 points"));
  EXPECT_FALSE(w->GetComponent<PathFollower>()->IsPlaying());
  app.RunFrames(2, 0.25);
  // The walker stays at the origin and is not moved to the path's lone point (1, 1).
  ExpectNear(w->transform().Position(), {0, 0, 0});
}

TEST(PathTest, LoadsFromTheResourcesOnceAndReportsAMissingFile) {
  // The resource root is shared by the whole process, so it is saved here and put back at the end
  // for later tests.
  const auto previous = Resources::Root();
  Resources::SetRoot(VAREMO_TEST_DATA_DIR);
  auto arc = Path::Load("Paths/FishArc");
  ASSERT_TRUE(arc);
  EXPECT_EQ(arc->SegmentCount(), 1);
  ExpectNear(arc->PointAt(0.5f), {0, 4.5f, 0});  // (-10 + 3*-5 + 3*5 + 10) / 8, (0 + 18 + 18 + 0) / 8
  EXPECT_EQ(Path::Load("Paths/FishArc"), arc);   // cached
  log::Capture cap;
  auto none = Path::Load("Paths/Nowhere");
  // A missing file gives a non-null but empty path, so callers can query the result without a null
  // check.
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->Empty());
  EXPECT_TRUE(cap.Contains("[Path] \"Paths/Nowhere\" not found"));
  Resources::SetRoot(previous);
}

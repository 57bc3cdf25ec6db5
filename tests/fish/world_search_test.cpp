// A shot and its hit at the shipped table reach the shared pool and the nets without walking
// every object of the world: the engine counts the objects its world-wide searches visit.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "support/bus_recorder.h"
#include "weapons_fixture.h"

namespace fishtest {
namespace {

class WorldSearchTest : public WeaponsTest {
 protected:
  void SetUp() override { SitWithFish(); }
  static uint64_t Visited() { return engine::World::Current().ObjectsVisited(); }
  static int ObjectCount() {
    int n = 0;
    engine::World::Current().ForEachObject([&](engine::GameObject&) { ++n; }, true);
    return n;
  }
  engine::Vec3 Muzzle() {
    PlayerSeat& s = Local();
    return Root().InverseTransformPoint(s.CannonList[static_cast<size_t>(s.CannonIndex)]->transform().Position());
  }
};

TEST_F(WorldSearchTest, AShotAndItsHitDoNotVisitEveryObjectOfTheWorld) {
  const engine::Vec3 m = Muzzle();
  // A first shot and hit make the pooled bullet and net, so the measured ones come from the pool.
  AddFish("A", 10001, 2, m.x, m.y + 200);
  Accept(1, "B0");
  RunFor(0.5);
  AddFish("B", 10001, 2, m.x, m.y + 200);

  const int objects = ObjectCount();
  ASSERT_GT(objects, 100) << "the table scene should hold many objects";
  const double window = 0.5;
  uint64_t before = Visited();
  RunFor(window);
  const uint64_t idle = Visited() - before;

  testsupport::BusRecorder bus({"3Hit", "SpawnNet"});
  before = Visited();
  Accept(1, "B1");
  RunFor(window);
  const uint64_t withShot = Visited() - before;
  ASSERT_EQ(bus.Count("SpawnNet"), 1) << "the shot must strike the fish in front of the muzzle";
  // A search of the world for the pool or a net would visit most of the table's objects.
  EXPECT_LT(withShot - idle, static_cast<uint64_t>(objects / 10))
      << "the shot and its hit searched the world (" << objects << " objects)";
}

}  // namespace
}  // namespace fishtest

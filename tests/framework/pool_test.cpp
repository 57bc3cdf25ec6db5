// Object pools: reuse of the first inactive object of a key, placement of new and reused
// objects, clearing; the component pool's queue, type checks and child order; the keyed pool
// that destroys on return.
#include <gtest/gtest.h>

#include "engine/scene_data.h"
#include "framework/assets/pool.h"
#include "ui_services_fixture.h"

using engine::GameObject;
using engine::Vec3;

namespace {

class Row : public engine::Component {};
class Other : public engine::Component {};

class PoolTest : public UiServicesTest {
 protected:
  PoolTest() {
    engine::ComponentRegistry::Instance().Register<Row>("PoolTestRow");
    engine::SceneData::AddDocument("Templates/PoolTestBullet",
                                   R"({"name": "Bullet", "transform": {"position": [1, 2, 3]}})");
  }
  engine::TemplateRef bullet{"Templates/PoolTestBullet"};
};

}  // namespace

TEST_F(PoolTest, FreeObjectsAreReusedInCreationOrder) {
  SharedObjectPool* pool = SharedObjectPool::GetInstance();
  EXPECT_EQ(pool->gameObject().Name(), "SharedObjectPool (Clone)");
  EXPECT_EQ(SharedObjectPool::GetInstance(), pool);  // found again, not made again

  GameObject* a = pool->CreateObject("bullet", bullet);
  GameObject* b = pool->CreateObject("bullet", bullet);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);                                      // the first is still in use
  EXPECT_EQ(a->transform().Position(), Vec3(1, 2, 3));  // the template's own placement
  pool->CollectObject(b);
  pool->CollectObject(a);
  EXPECT_EQ(pool->CreateObject("bullet", bullet), a);  // the one made first
  EXPECT_EQ(pool->CreateObject("bullet", bullet), b);
  EXPECT_EQ(pool->cache["bullet"].size(), 2u);

  // Handed out inactive, it still counts as free.
  GameObject* c = pool->CreateObject("net", bullet, false);
  EXPECT_FALSE(c->ActiveSelf());
  EXPECT_EQ(pool->CreateObject("net", bullet, false), c);

  // Anything that deactivates an object frees it; destroyed objects are skipped.
  b->SetActive(false);
  a->SetActive(false);
  engine::Destroy(a);
  app.Tick();
  EXPECT_EQ(pool->FindUseObj("bullet"), b);

  pool->Clear("bullet");
  app.Tick();
  EXPECT_EQ(pool->cache.count("bullet"), 0u);
  GameObject* fresh = pool->CreateObject("bullet", bullet);
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(pool->cache["bullet"].size(), 1u);
  pool->CollectAllObject("bullet");
  EXPECT_FALSE(fresh->ActiveSelf());
  pool->ClearAll();
  EXPECT_TRUE(pool->cache.empty());
}

TEST_F(PoolTest, PlacementFormsUseThePoolParents) {
  GameObject* world = GameObject::Create("ObjectPool");
  world->transform().localPosition = {100, 0, 0};
  GameObject* ui = GameObject::Create("ObjectPoolUI");
  ui->transform().localPosition = {0, 50, 0};
  SharedObjectPool* pool = SharedObjectPool::GetInstance();

  // A new object takes the given pose as its local pose under "ObjectPool"; a reused one is
  // placed in world space.
  GameObject* shot = pool->CreateObject("shot", bullet, Vec3{1, 1, 0}, engine::Quat::Identity());
  EXPECT_EQ(shot->transform().Parent(), &world->transform());
  EXPECT_EQ(shot->transform().Position(), Vec3(101, 1, 0));
  pool->CollectObject(shot);
  EXPECT_EQ(pool->CreateObject("shot", bullet, Vec3{1, 1, 0}, engine::Quat::Identity()), shot);
  EXPECT_EQ(shot->transform().Position(), Vec3(1, 1, 0));

  GameObject* coin = pool->CreateObject("coin", bullet, Vec3{7, 8, 0});
  EXPECT_EQ(coin->transform().Parent(), &ui->transform());
  EXPECT_EQ(coin->transform().Position(), Vec3(7, 8, 0));
  GameObject* anchor = GameObject::Create("Anchor");
  anchor->transform().localPosition = {-3, 4, 0};
  GameObject* effect = pool->CreateObject("fx", bullet, anchor->transform());
  EXPECT_EQ(effect->transform().Position(), Vec3(-3, 4, 0));
  EXPECT_TRUE(effect->ActiveSelf());

  // A scene object can be the template too.
  GameObject* original = GameObject::Create("Line");
  GameObject* line = pool->CreateObject("line", *original);
  EXPECT_EQ(line->Name(), "Line");
  EXPECT_NE(line, original);
}

TEST_F(PoolTest, ReusePoolQueuesReturnedRowsAndChecksTheirType) {
  GameObject* list = GameObject::Create("List");
  GameObject* holder = GameObject::Create("Pool");
  holder->SetActive(false);
  auto* pool = holder->AddComponent<ObjectReusePool>();
  GameObject* rowTemplate = GameObject::Create("RowTemplate");
  rowTemplate->AddComponent<Row>();
  pool->_base = PoolTemplate(rowTemplate);
  pool->SetParentRoot(list);
  holder->SetActive(true);
  list->SetLayer(5);

  Row* r1 = pool->Spawn<Row>();
  Row* r2 = pool->Spawn<Row>();
  Row* r3 = pool->Spawn<Row>();
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(r1->transform().Parent(), &list->transform());
  EXPECT_EQ(r2->gameObject().Layer(), 5);

  engine::log::Capture cap;
  EXPECT_EQ(pool->Spawn<Other>(), nullptr);
  EXPECT_TRUE(cap.Contains("[ObjectReusePool]The type used is different from last time. Please recheck."));
  Other* stray = GameObject::Create("Stray")->AddComponent<Other>();
  pool->Despawn(stray);
  EXPECT_TRUE(cap.Contains("[ObjectReusePool]The type despawned is different from spawned. Please recheck."));

  // Without sorting a returned row keeps its place; a second return is refused.
  pool->Despawn(r1);
  EXPECT_FALSE(r1->gameObject().ActiveSelf());
  EXPECT_EQ(r1->transform().GetSiblingIndex(), 0);
  pool->Despawn(r1);
  EXPECT_TRUE(cap.Contains("[ObjectReusePool]Component already Despawn. Please recheck."));
  EXPECT_EQ(pool->FreeCount(), 1);

  // With sorting it goes to the end of the list.
  pool->_sort = true;
  pool->Despawn(r2);
  EXPECT_EQ(r2->transform().GetSiblingIndex(), 2);
  // Oldest free first.
  EXPECT_EQ(pool->Spawn<Row>(), r1);
  EXPECT_EQ(pool->Spawn<Row>(), r2);
  EXPECT_TRUE(r2->gameObject().ActiveSelf());
  (void)r3;
}

TEST_F(PoolTest, KeyedPoolPlacesByLocalPoseAndDestroysOnCollect) {
  auto* pool = CustomObjectPool::ObjectPool::instance();
  GameObject* parent = GameObject::Create("Parent");
  parent->transform().localPosition = {10, 0, 0};
  GameObject* a = pool->CreateObj("fx", bullet, Vec3{1, 0, 0}, engine::Quat::Identity(), &parent->transform());
  EXPECT_EQ(a->Name(), "Bullet (Clone)");
  EXPECT_EQ(a->transform().Position(), Vec3(11, 0, 0));
  EXPECT_EQ(a->transform().localScale, Vec3(1, 1, 1));
  GameObject* empty = pool->CreateObj("marker", Vec3{}, engine::Quat::Identity(), nullptr);
  EXPECT_EQ(empty->Name(), "marker (Clone)");
  a->SetActive(false);
  EXPECT_EQ(pool->CreateObj("fx", bullet, Vec3{2, 0, 0}, engine::Quat::Identity()), a);

  engine::log::Capture cap;
  engine::Handle<GameObject> h(a);
  pool->CollectObject("fx");
  app.Tick();
  EXPECT_FALSE(h);
  EXPECT_TRUE(pool->pool["fx"].empty());
  EXPECT_TRUE(cap.Contains(">>> GC"));
}

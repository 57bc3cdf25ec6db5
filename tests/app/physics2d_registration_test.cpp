// The client's own type registration names the 2D collider types, so scenes and templates can
// place them, and the client's frame steps their contacts.
#include <gtest/gtest.h>

#include "app/registration.h"
#include "engine/application.h"
#include "engine/physics2d.h"
#include "engine/registry.h"
#include "engine/scene_data.h"

namespace {

// A template held in memory is instantiated and one frame is run, which shows that the registered
// collider names work from data and that the application's own tick updates contacts.
TEST(ClientPhysics2D, TemplatesNameCollidersAndTheFrameStepsTheirContacts) {
  varemo::RegisterAllTypes();
  auto& registry = engine::ComponentRegistry::Instance();
  for (const char* name : {"CircleCollider2D", "BoxCollider2D", "PolygonCollider2D"})
    EXPECT_NE(registry.Make(name), nullptr) << name;

  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::SceneData::AddDocument("Templates/ClientPhysics2DPair", R"({"name": "pair", "children": [
    {"name": "cart", "components": [{"type": "BoxCollider2D", "fields": {"size": [2, 2], "isTrigger": true}}]},
    {"name": "diamond", "tag": "BonusDiamond", "transform": {"position": [1.5, 0, 0]},
     "components": [{"type": "CircleCollider2D", "fields": {"radius": 1}}]}]})");
  engine::GameObject* pair = engine::Instantiate(engine::TemplateRef("Templates/ClientPhysics2DPair"));
  ASSERT_NE(pair, nullptr);
  // Contacts are read only after this tick, since the frame is what steps them.
  app.Tick();
  auto* cart = pair->transform().Find("cart")->gameObject().GetComponent<engine::BoxCollider2D>();
  auto* diamond = pair->transform().Find("diamond")->gameObject().GetComponent<engine::CircleCollider2D>();
  ASSERT_TRUE(cart && diamond);
  // The box spans x from -1 to 1 and the circle from 0.5 to 2.5, so they overlap by 0.5.
  EXPECT_TRUE(cart->IsTouching(*diamond));
  // At x = 2.2 the point is past the box's edge but 0.7 from the circle's centre, so only the
  // diamond can answer.
  EXPECT_EQ(engine::Physics2D::OverlapPoint({2.2f, 0})->gameObject().Tag(), "BonusDiamond");
}

}  // namespace

/*
 * Registers the fish layer's component classes under string names, and binds some of their methods
 * as operations that can be called by name. These strings are lookup keys: renaming a class or
 * method in C++ leaves them valid, while changing a string breaks whatever refers to it.
 */
#include "engine/registry.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_f3.h"
#include "fish/fishes/fish_layer.h"
#include "fish/fishes/fish_manager.h"
#include "fish/fishes/simulation_control.h"
#include "fish/fishes/simulation_fish.h"

void RegisterFishesTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<Fish>("Fish").Op("OnPointEnter", &Fish::OnPointEnter).Op("OnDie", &Fish::OnDie);
  components.Register<FishGroup>("FishGroup").Op("OnDie", &FishGroup::OnDie);
  components.Register<Fish2DCollider>("Fish2DCollider")
      .Op("OnPointerClick", &Fish2DCollider::OnPointerClick)
      .Op("OnPointerEnter", &Fish2DCollider::OnPointerEnter);
  components.Register<FishDontRotate>("FishDontRotate");
  components.Register<LookAtMainCamera>("LookAtMainCamera");
  components.Register<MoveOnPath>("MoveOnPath");
  components.Register<Posto2D>("Posto2D").Op("RemoveFish2d", &Posto2D::RemoveFish2d);
  // The operation name differs from the method: "PreSpawnFish" runs PreSpawn, the form without
  // arguments.
  components.Register<FishManager>("FishManager").Op("PreSpawnFish", &FishManager::PreSpawn);
  // The second string names a type registered above; the same form is used for FishF3 and
  // Posto2DF3.
  components.Register<FishManagerF3>("FishManagerF3", "FishManager");
  components.Register<FishF3>("FishF3", "Fish");
  components.Register<FishHPBar>("FishHPBar");
  components.Register<Posto2DF3>("Posto2DF3", "Posto2D").Op("RemoveFish2d", &Posto2D::RemoveFish2d);
  components.Register<Simulation_Fish>("Simulation_Fish");
  components.Register<Simulation_Control>("Simulation_Control");
  components.Register<FishLayer>("FishLayer");
}

/*
 * Enters the weapon and flight component classes in the engine's component registry under fixed
 * names, so each name stands for one class. A second name gives the registered base of a type, and
 * each base is entered before the types that name it. The flight types follow through their own
 * function at the end.
 */
#include "fish/bullets/weapon_types.h"

#include "engine/registry.h"
#include "fish/bullets/bullets.h"
#include "fish/bullets/skill_bullets.h"
#include "fish/cannons/cannons.h"
#include "fish/cannons/one_shoot.h"
#include "fish/flights/flights.h"

void RegisterWeaponTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<BulletSystem::BulletBase>("BulletBase");
  components.Register<BulletSystem::Bullet>("Bullet", "BulletBase");
  components.Register<BulletSystem::BulletThunder>("BulletThunder", "BulletBase");
  components.Register<BulletSystem::BulletOneShoot>("BulletOneShoot", "BulletBase");
  components.Register<Net>("Net");
  components.Register<NetSpawner>("NetSpawner");
  components.Register<BulletDrill>("BulletDrill");
  components.Register<BulletSkill>("BulletSkill");
  components.Register<ChainLightning>("ChainLightning");
  components.Register<Cannon>("Cannon");
  // The operation name "Fire" is bound here on the base entry alone; the drill, laser, thunder and
  // one-shoot entries below only name "CannonSkill" as their base.
  components.Register<SkillSystem::CannonSkill>("CannonSkill").Op("Fire", &SkillSystem::CannonSkill::Fire);
  components.Register<SkillSystem::CannonSkillDrill>("CannonSkillDrill", "CannonSkill");
  components.Register<SkillSystem::CannonSkillLaser>("CannonSkillLaser", "CannonSkill");
  components.Register<SkillSystem::CannonSkillThunder>("CannonSkillThunder", "CannonSkill");
  components.Register<CannonOneShoot>("CannonOneShoot", "CannonSkill");
  RegisterFlightTypes();
}

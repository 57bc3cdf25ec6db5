/*
 * Lets trigger events create and remove objects. The spawning listeners take an instance from a
 * template, a resource path, a pool or the asset system and place it under their own object, and
 * all but the text spawner hand the event's argument on through a TriggerSpawnData component. Some
 * remember what they made so that UnTrigger or OnDestroy can remove it; the pool and text variants
 * keep no reference. Asset instances arrive later through a callback, so their placement is split
 * off into Arrived. The remaining listeners destroy children or their own object.
 */
#include "framework/ui/spawners.h"

#include <algorithm>
#include <cctype>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui/text.h"
#include "framework/assets/assets_manager.h"
#include "framework/assets/pool.h"

namespace {

// Puts the argument (when there is one) into a TriggerSpawnData of `target`: the one already
// there when `reuse`, else a new one.
void Attach(engine::GameObject& target, const engine::Boxed& argument, bool reuse) {
  // An event without an argument adds no component, so a receiver has to cope with finding no
  // TriggerSpawnData.
  if (!argument.HasValue()) return;
  TriggerSpawnData* holder = reuse ? target.GetComponent<TriggerSpawnData>() : nullptr;
  if (!holder) holder = target.AddComponent<TriggerSpawnData>();
  holder->data = argument;
}

void ResetLocal(engine::Transform& t) {
  t.localPosition = {};
  t.localScale = {1, 1, 1};
  t.localRotation = engine::Quat::Identity();
}

}  // namespace

// ---- TriggerToSpawn --------------------------------------------------------------------------

void TriggerToSpawn::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  // The instance starts inactive so that its parent, data and local transform are in place before
  // SetActive lets its components run.
  engine::GameObject* made = engine::InstantiateInactive(Prefab);
  if (!made) return;
  // Holds the latest instance; after several triggers, UnTrigger and OnDestroy act on that one.
  obj = made;
  made->transform().SetParent(&transform(), true);
  Attach(*made, parameterEx, true);
  // Has to follow SetParent, because local values are relative to the parent the object has at
  // that moment.
  ResetLocal(made->transform());
  made->SetActive(true);
}

void TriggerToSpawn::UnTrigger(const std::string&, const engine::Boxed&) {
  // The handle gives null once the object is gone, so an UnTrigger with nothing spawned does
  // nothing.
  if (engine::GameObject* o = obj.Get()) engine::Destroy(o);
}

void TriggerToSpawn::OnDestroy() {
  TriggerListener::OnDestroy();
  if (engine::GameObject* o = obj.Get()) engine::Destroy(o);
}

void TriggerToSpawn::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("Prefab", Prefab);
}

// ---- TriggerToSpawnByRes ---------------------------------------------------------------------

void TriggerToSpawnByRes::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  engine::TemplateRef ref(path);
  engine::GameObject* made = engine::InstantiateInactive(ref);
  if (!made) return;
  auto doc = ref.Document();
  // The instance is created inactive whatever the template says, so the root's own flag is looked
  // up here and applied at the end. Without a document or roots it counts as active.
  const bool active = doc && !doc->roots.empty() ? doc->roots[0].active : true;
  obj = made;
  made->transform().SetParent(&transform(), true);
  // Adds a new holder even if the template already carries one, unlike the prefab and pool
  // variants, which overwrite the existing holder's data.
  Attach(*made, parameterEx, false);
  // Position and scale are reset but rotation is left as it stands after the parenting.
  made->transform().localPosition = {};
  made->transform().localScale = {1, 1, 1};
  made->SetActive(active);
}

void TriggerToSpawnByRes::UnTrigger(const std::string&, const engine::Boxed&) {
  if (engine::GameObject* o = obj.Get()) engine::Destroy(o);
}

void TriggerToSpawnByRes::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("path", path);
}

// ---- TriggerToSpawnByPool --------------------------------------------------------------------

void TriggerToSpawnByPool::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  if (!Prefab) return;
  SharedObjectPool* pool = SharedObjectPool::GetInstance();
  if (!pool) return;
  // Objects are requested under the prefab's name, so that name is what identifies the kind of
  // object to the pool.
  engine::GameObject* made = pool->CreateObject(Prefab.Name(), PoolTemplate(Prefab), false);
  if (!made) return;
  // The data is stored before activation, so components that start up with the object can already
  // read it.
  Attach(*made, parameterEx, true);
  made->transform().SetParent(&transform(), true);
  made->SetActive(true);
  made->transform().SetLocalEulerAngles({0, 0, 0});
}

// The instance is not remembered here, so ending the trigger leaves it in place.
void TriggerToSpawnByPool::UnTrigger(const std::string&, const engine::Boxed&) {}

void TriggerToSpawnByPool::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("Prefab", Prefab);
}

// ---- TriggerToSpawnAssets --------------------------------------------------------------------

void TriggerToSpawnAssets::OnTrigger(const std::string& parameter, const engine::Boxed& argument) {
  const std::string key = UseAssetId ? AssetId : parameter;
  // The last argument that had a value is kept for later events that carry none. This happens
  // before the key is checked, so even an event with a blank key can replace it.
  if (argument.HasValue()) parameterEx = argument;
  AssetId = key;
  // An empty key counts as blank too, since all_of is true for an empty range. The unsigned char
  // parameter matters because isspace is undefined for negative values other than EOF.
  if (std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c) != 0; })) {
    engine::log::Warning(">>> OnTrigger() AssetId is null");
    return;
  }
  // Each instance gets the argument stored when its broadcast asked for it (that broadcast's
  // own, or the one kept from before when it carried none): a completion that arrives after a
  // newer broadcast never reads the newer argument. The completion is not tied to this member's
  // routines, so an instance that arrives after the member is gone (or while its object is
  // inactive) is still seen: released at once, or placed.
  engine::Handle<TriggerToSpawnAssets> self(this);
  AssetsManager::InstantiateAsset(nullptr, key,
                                  [self, argument = parameterEx](engine::packages::InstantiateOperation& op) {
                                    engine::GameObject* made = op.Result();
                                    if (!made) return;  // the package system logged the failure
                                    TriggerToSpawnAssets* me = self.Get();
                                    if (!me) {
                                      AssetsManager::UnLoadInstantiate(made);
                                      return;
                                    }
                                    me->Arrived(*made, argument);
                                  });
}

void TriggerToSpawnAssets::Arrived(engine::GameObject& made, const engine::Boxed& argument) {
  // Position and scale are read before the parent changes and then written back as local values.
  // An instance that stood at (10, 0, 0) ends up at local (10, 0, 0) under this object, wherever
  // this object is.
  const engine::Vec3 where = made.transform().Position();
  const engine::Vec3 scale = made.transform().localScale;
  made.transform().SetParent(&transform(), true);
  made.transform().localPosition = where;
  made.transform().localScale = scale;
  Attach(made, argument, false);
  tempObjList.emplace_back(&made);
  // Reported only once the instance is placed and listed; a failed load never gets this far.
  SetFinished(true);
}

void TriggerToSpawnAssets::UnTrigger(const std::string&, const engine::Boxed&) {
  // The list is moved out first, so anything that reaches this member during the removal sees an
  // empty list. The explicit clear is needed because a moved-from vector has no guaranteed
  // content.
  const auto objects = std::move(tempObjList);
  tempObjList.clear();
  for (const auto& h : objects) {
    engine::GameObject* o = h.Get();
    if (!o) continue;
    // IsRelease decides whether the instance goes back through the assets manager or is destroyed
    // like an ordinary object.
    if (IsRelease) AssetsManager::UnLoadInstantiate(o);
    else engine::Destroy(o);
  }
}

void TriggerToSpawnAssets::OnDestroy() {
  TriggerListener::OnDestroy();
  if (!IsRelease) return;  // the instances are children of this object and go with it
  // Instances to be released must be handed over explicitly, since going away with the parent
  // would bypass UnLoadInstantiate.
  const auto objects = std::move(tempObjList);
  tempObjList.clear();
  for (const auto& h : objects)
    if (engine::GameObject* o = h.Get()) AssetsManager::UnLoadInstantiate(o);
}

void TriggerToSpawnAssets::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("AssetId", AssetId);
  f.Read("UseAssetId", UseAssetId);
  f.Read("IsRelease", IsRelease);
}

// ---- TriggerToSpawnText ----------------------------------------------------------------------

void TriggerToSpawnText::OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) {
  engine::GameObject* made = engine::Instantiate(TextPrefab);
  if (!made) return;
  // The event's text parameter is what the label shows; a prefab without a label is still placed.
  if (auto* label = made->GetComponentInChildren<engine::ui::Text>(true)) label->SetText(parameter);
  made->transform().SetParent(&transform(), true);
  // A Vec3 argument is a world position and is applied after parenting, so the parent's own
  // position does not shift it. An argument of another type, or none, puts the text at the
  // parent's origin.
  if (const engine::Vec3* at = parameterEx.As<engine::Vec3>()) made->transform().SetPosition(*at);
  else made->transform().localPosition = {};
  made->transform().localScale = {1, 1, 1};
  made->transform().localRotation = engine::Quat::Identity();
}

// No reference to the text is kept, so its removal has to come from elsewhere.
void TriggerToSpawnText::UnTrigger(const std::string&, const engine::Boxed&) {}

void TriggerToSpawnText::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("TextPrefab", TextPrefab);
}

// ---- removal ---------------------------------------------------------------------------------

void TriggerToClearChildObj::OnTrigger(const std::string&, const engine::Boxed&) {
  engine::GameObject& self = gameObject();
  // Walking upwards relies on Destroy leaving the child in the list for the moment. If children
  // were removed at once, the rest would move down and every second one would be skipped.
  for (int i = 0; i < self.ChildCount(); ++i) engine::Destroy(self.Child(i));
}

void TriggerToClearChildObj::UnTrigger(const std::string&, const engine::Boxed&) {}

// Takes down the whole object this listener sits on, including the listener itself.
void TriggerToDestroy::OnTrigger(const std::string&, const engine::Boxed&) { engine::Destroy(&gameObject()); }

void TriggerToDestroy::UnTrigger(const std::string&, const engine::Boxed&) {}

void TriggerToDestroy::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("IsAssetsObject", IsAssetsObject);
}

void RegisterSpawnerTypes() {
  auto& r = engine::ComponentRegistry::Instance();
  // A plain data holder, so unlike the others it names no TriggerListener base.
  r.Register<TriggerSpawnData>("TriggerSpawnData");
  r.Register<TriggerToSpawn>("TriggerToSpawn", "TriggerListener");
  r.Register<TriggerToSpawnByRes>("TriggerToSpawnByRes", "TriggerListener");
  r.Register<TriggerToSpawnByPool>("TriggerToSpawnByPool", "TriggerListener");
  r.Register<TriggerToSpawnAssets>("TriggerToSpawnAssets", "TriggerListener");
  r.Register<TriggerToSpawnText>("TriggerToSpawnText", "TriggerListener");
  r.Register<TriggerToClearChildObj>("TriggerToClearChildObj", "TriggerListener");
  r.Register<TriggerToDestroy>("TriggerToDestroy", "TriggerListener");
}

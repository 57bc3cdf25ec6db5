#pragma once
// Spawning effect components: trigger-bus listeners that create objects under their own object
// when their event is broadcast (from an object template, a built-in resource, a content
// package or the shared pool) and hand the broadcast's argument object to the new object in a
// TriggerSpawnData component, which the spawned object's components read when they start; and
// two members that destroy their own object or all its children.
//
// Every spawner re-parents the new object under its own object keeping its world placement,
// then sets local values as each member says. New objects get their TriggerSpawnData before
// they are activated (except package instances, which arrive active).
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/handle.h"
#include "engine/scene_data.h"
#include "framework/events/trigger_listener.h"

/// The argument object of the broadcast that spawned the object it sits on.
class TriggerSpawnData : public engine::Component {
 public:
  engine::Boxed data;
};

/// Trigger: spawns `Prefab` under its object (local origin, unit scale, no rotation), tracking
/// the latest instance; UnTrigger and destruction destroy that instance.
class TriggerToSpawn : public TriggerListener {
 public:
  engine::TemplateRef Prefab;
  /// The latest instance.
  engine::Handle<engine::GameObject> obj;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnDestroy() override;
};

/// Trigger: spawns the built-in template at `path` under its object (local origin, unit scale;
/// rotation and active state as the template has them); UnTrigger destroys the latest.
class TriggerToSpawnByRes : public TriggerListener {
 public:
  std::string path;
  engine::Handle<engine::GameObject> obj;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Trigger: takes an object of `Prefab` from the shared pool (keyed by the template's name),
/// puts it under its object and activates it with no rotation.
class TriggerToSpawnByPool : public TriggerListener {
 public:
  engine::TemplateRef Prefab;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Trigger: instantiates the content-package object `AssetId` (or the parameter's key) and puts
/// it under its object where the template placed it; UnTrigger releases or destroys them all.
class TriggerToSpawnAssets : public TriggerListener {
 public:
  std::string AssetId;
  bool UseAssetId = true;
  /// Give instances back through the package system instead of destroying them.
  bool IsRelease = false;
  /// The last argument object received; a broadcast without one spawns with this one.
  engine::Boxed parameterEx;
  /// The instances spawned so far.
  std::vector<engine::Handle<engine::GameObject>> tempObjList;

  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnDestroy() override;

 private:
  void Arrived(engine::GameObject& made, const engine::Boxed& argument);
};

/// Trigger: spawns `TextPrefab` with its first text set to the parameter, at the argument's
/// world point (a 3-component vector) or the member's origin.
class TriggerToSpawnText : public TriggerListener {
 public:
  engine::TemplateRef TextPrefab;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Trigger: destroys every direct child of its object.
class TriggerToClearChildObj : public TriggerListener {
 public:
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
};

/// Trigger: destroys its own object.
class TriggerToDestroy : public TriggerListener {
 public:
  /// Marks an object made from a content package; the package system takes the reference back
  /// when the object is destroyed, so the removal is the same either way.
  bool IsAssetsObject = false;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Registers the spawning component types.
void RegisterSpawnerTypes();

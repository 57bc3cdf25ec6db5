#pragma once
// Settings assets loaded once from the built-in resources by type name: the asset of T is the
// resource at the settings path prefix followed by T's short type name, read field by field
// through T::ReadFields. A missing asset leaves no instance, so the next access tries again.
#include <functional>
#include <memory>
#include <string>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "framework/utility/type_name.h"

namespace Zolv::Varemo::Utility {

/// A settings asset that can name its own resource.
class ISingleScriptableObject {
 public:
  virtual ~ISingleScriptableObject() = default;
  /// The asset's name.
  virtual std::string GetConfigName() const = 0;
};

/// Where settings assets loaded by type name are found (the boot settings install the source).
struct ScriptableSingletonPath {
  /// Returns the resource path prefix (SystemSetting's ConfigPath); unset means no prefix.
  static std::function<std::string()>& Source() {
    static std::function<std::string()> source;
    return source;
  }
  /// The current prefix.
  static std::string Prefix() { return Source() ? Source()() : std::string(); }
};

/// Base of a settings asset T loaded once (derive as `class T : public ScriptableSingleton<T>`;
/// T has `void ReadFields(engine::Fields&)`).
template <class T>
class ScriptableSingleton {
 public:
  virtual ~ScriptableSingleton() = default;

  /// The loaded asset of type T, or null when its resource is missing.
  static T* Instance();
  /// Makes `asset` the instance (code-made settings, tests); null forgets the loaded one.
  static void SetInstance(std::unique_ptr<T> asset) { Stored() = std::move(asset); }

 private:
  static std::unique_ptr<T>& Stored() {
    static std::unique_ptr<T> instance;
    return instance;
  }
};

template <class T>
T* ScriptableSingleton<T>::Instance() {
  std::unique_ptr<T>& stored = Stored();
  if (stored) return stored.get();
  const std::string path = ScriptableSingletonPath::Prefix() + ShortTypeName<T>();
  std::optional<nlohmann::json> data = engine::Resources::LoadJson(path);
  if (!data) {
    static bool reported = false;
    if (!reported) engine::log::Warning("[ScriptableSingleton] settings asset '{}' not found", path);
    reported = true;
    return nullptr;
  }
  auto asset = std::make_unique<T>();
  engine::FieldContext context;
  context.file = path;
  context.typeName = ShortTypeName<T>();
  engine::Fields fields(*data, std::move(context));
  asset->ReadFields(fields);
  stored = std::move(asset);
  return stored.get();
}

}  // namespace Zolv::Varemo::Utility

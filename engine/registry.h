#pragma once
// The component type registry: maps the type names used in scene and template data to
// factories, and C++ types back to their names. Modules register their types explicitly
// (each module has a Register...Components(ComponentRegistry&) function that the executable
// and the tests call), so nothing depends on static initialisation order.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class GameObject;

/// One registered component type.
struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> make;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  /// Registers T under `name` (registering the same name again replaces it).
  template <class T>
  ComponentType& Register(std::string name) {
    return Add(ComponentType{std::move(name), std::type_index(typeid(T)), [] { return std::make_unique<T>(); }});
  }
  ComponentType& Add(ComponentType entry);

  const ComponentType* Find(std::string_view name) const;
  const std::string* NameOf(const std::type_info& type) const;
  /// Makes a new component of the named type, or nullptr when the name is unknown.
  std::unique_ptr<Component> Make(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<ComponentType>> entries_;
  std::unordered_map<std::string, ComponentType*> by_name_;
  std::unordered_map<std::type_index, ComponentType*> by_type_;
};

}  // namespace engine

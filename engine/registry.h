#pragma once
// The component type registry: maps the type names used in scene and template data to
// factories, and C++ types back to their names. Modules register their types explicitly
// (each module has a Register...Components(ComponentRegistry&) function that the executable
// and the tests call), so nothing depends on static initialisation order.
//
// Types also register named operations that data can call (scene-wired event lists, animation
// events):
//   registry.Register<Panel>("Panel").Op("Show", &Panel::Show).Op("SetTitle", &Panel::SetTitle);
// An operation is a member function taking nothing, bool, int, float, std::string or
// nlohmann::json (by value or const reference); its result, if any, is ignored. The argument
// comes from data as JSON and is converted strictly (see OpArgKind).
//
// Looking an operation up for a component (FindOp) tries, in order:
//   1. the type named by the caller (the event call's "component"), then its declared bases;
//   2. the component's own registered type, then its declared bases;
//   3. every other registered type the component is an instance of (dynamic_cast through the
//      type's stored check), in registration order, so operations of an undeclared base still
//      resolve when the base is registered;
//   4. the built-in "SetEnabled" (alias "enabled") taking bool, on every component.
// A base is declared with Register<T>(name, baseName) or RegisterBase<T>(name, baseName) (the
// latter for abstract types that data never creates). The object itself has the built-in
// operation "SetActive"(bool), found with FindObjectOp.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Component;
class GameObject;

/// What argument an operation takes. Conversions from the data's JSON: Bool takes true/false
/// (or 0/1), Int an integral number in 32-bit range, Float any number, String a string, Json
/// anything; None ignores the argument.
enum class OpArgKind { None, Bool, Int, Float, String, Json };

/// Printable name of an argument kind ("none", "bool", "int", "float", "string", "json").
const char* OpArgKindName(OpArgKind kind);

namespace detail {
// Strict conversions of an operation argument; false with a reason in `error`.
bool OpArgument(const nlohmann::json& arg, bool& out, std::string& error);
bool OpArgument(const nlohmann::json& arg, int& out, std::string& error);
bool OpArgument(const nlohmann::json& arg, float& out, std::string& error);
bool OpArgument(const nlohmann::json& arg, std::string& out, std::string& error);
bool OpArgument(const nlohmann::json& arg, nlohmann::json& out, std::string& error);

template <class A>
constexpr OpArgKind ArgKindOf() {
  if constexpr (std::is_same_v<A, bool>) return OpArgKind::Bool;
  else if constexpr (std::is_same_v<A, int>) return OpArgKind::Int;
  else if constexpr (std::is_same_v<A, float>) return OpArgKind::Float;
  else if constexpr (std::is_same_v<A, std::string>) return OpArgKind::String;
  else return OpArgKind::Json;
}
}  // namespace detail

/// One named operation that data can call on a component.
struct ComponentOperation {
  std::string name;
  OpArgKind arg = OpArgKind::None;
  /// Calls the operation on `target` with the data argument; false with a reason in `error`
  /// when the target is not of the operation's type or the argument does not convert.
  std::function<bool(Component& target, const nlohmann::json& arg, std::string& error)> call;
};

/// One named operation that data can call on an object ("SetActive").
struct ObjectOperation {
  std::string name;
  OpArgKind arg = OpArgKind::None;
  std::function<bool(GameObject& target, const nlohmann::json& arg, std::string& error)> call;
};

/// One registered component type.
struct ComponentType {
  std::string name;
  std::type_index type;
  /// Makes a default component; empty for abstract bases (RegisterBase).
  std::function<std::unique_ptr<Component>()> make;
  /// True when a component is an instance of this type (or of a type derived from it).
  std::function<bool(const Component&)> is;
  /// Registered name of the base type whose operations this type inherits; may be empty.
  std::string base;
  /// Operations by name.
  std::unordered_map<std::string, ComponentOperation> ops;

  /// Registers an operation without argument.
  template <class C, class R>
  ComponentType& Op(std::string opName, R (C::*method)()) {
    ComponentOperation op{opName, OpArgKind::None, nullptr};
    std::string typeName = name;
    op.call = [method, typeName](Component& target, const nlohmann::json&, std::string& error) {
      C* self = dynamic_cast<C*>(&target);
      if (!self) {
        error = "the component is not a " + typeName;
        return false;
      }
      (self->*method)();
      return true;
    };
    ops.insert_or_assign(std::move(opName), std::move(op));
    return *this;
  }

  /// Registers an operation taking one argument (bool, int, float, std::string or json).
  template <class C, class R, class A>
  ComponentType& Op(std::string opName, R (C::*method)(A)) {
    using V = std::remove_cvref_t<A>;
    static_assert(std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, float> ||
                      std::is_same_v<V, std::string> || std::is_same_v<V, nlohmann::json>,
                  "operations take nothing, bool, int, float, std::string or nlohmann::json");
    ComponentOperation op{opName, detail::ArgKindOf<V>(), nullptr};
    std::string typeName = name;
    op.call = [method, typeName](Component& target, const nlohmann::json& arg, std::string& error) {
      C* self = dynamic_cast<C*>(&target);
      if (!self) {
        error = "the component is not a " + typeName;
        return false;
      }
      V value{};
      if (!detail::OpArgument(arg, value, error)) return false;
      (self->*method)(value);
      return true;
    };
    ops.insert_or_assign(std::move(opName), std::move(op));
    return *this;
  }
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  /// Registers T under `name` (registering the same name again replaces it, operations
  /// included). `base` names the registered base type whose operations T inherits.
  template <class T>
  ComponentType& Register(std::string name, std::string base = {}) {
    return Add(ComponentType{std::move(name),
                             std::type_index(typeid(T)),
                             [] { return std::make_unique<T>(); },
                             [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
                             std::move(base),
                             {}});
  }
  /// Registers an abstract (or never data-made) base type: it has operations and a name for
  /// component lookups, but Make returns nullptr for it.
  template <class T>
  ComponentType& RegisterBase(std::string name, std::string base = {}) {
    return Add(ComponentType{std::move(name),
                             std::type_index(typeid(T)),
                             nullptr,
                             [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
                             std::move(base),
                             {}});
  }
  ComponentType& Add(ComponentType entry);

  const ComponentType* Find(std::string_view name) const;
  const std::string* NameOf(const std::type_info& type) const;
  /// The registered entry of a component's own (most derived) type, or nullptr.
  const ComponentType* TypeOf(const Component& component) const;
  /// Makes a new component of the named type, or nullptr when the name is unknown (or the
  /// type was registered as an abstract base).
  std::unique_ptr<Component> Make(std::string_view name) const;

  /// The first component of `object` that is an instance of the registered type `name`
  /// (derived types included), or nullptr (also when the name is unknown).
  Component* FindComponent(const GameObject& object, std::string_view name) const;

  /// The operation `op` for `target` (lookup order in the header comment); `typeName` is the
  /// type the caller named, may be empty.
  const ComponentOperation* FindOp(const Component& target, std::string_view op, std::string_view typeName = {}) const;
  /// The object operation `op` ("SetActive"), or nullptr.
  const ObjectOperation* FindObjectOp(std::string_view op) const;

  /// Calls `op` on `target` with `arg`; false with a reason in `error` (when given) if the
  /// operation is unknown or the call was refused.
  bool Call(Component& target, std::string_view op, const nlohmann::json& arg, std::string* error = nullptr,
            std::string_view typeName = {}) const;

 private:
  const ComponentOperation* FindInChain(const ComponentType* type, std::string_view op) const;

  std::vector<std::unique_ptr<ComponentType>> entries_;
  std::unordered_map<std::string, ComponentType*> by_name_;
  std::unordered_map<std::type_index, ComponentType*> by_type_;
};

}  // namespace engine

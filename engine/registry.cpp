/*
 * Turns type names from data into components and operation names into calls. Add stores each entry
 * in entries_, which owns it, and indexes it by name and by C++ type; the lookups read those maps,
 * and FindOp adds the base chains and a scan of the entries. Call runs the operation found, which
 * converts any argument it takes through OpArgument. Nothing here locks, so registration must not
 * overlap lookups on another thread.
 */
#include "engine/registry.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/object.h"

namespace engine {
namespace {

// A short printable form of a data value for reasons.
std::string Short(const nlohmann::json& j) {
  std::string s = j.dump();
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

const ComponentOperation& SetEnabledOp() {
  static const ComponentOperation op{"SetEnabled", OpArgKind::Bool,
                                     [](Component& target, const nlohmann::json& arg, std::string& error) {
                                       bool value = false;
                                       if (!detail::OpArgument(arg, value, error)) return false;
                                       target.SetEnabled(value);
                                       return true;
                                     }};
  return op;
}

const ObjectOperation& SetActiveOp() {
  static const ObjectOperation op{"SetActive", OpArgKind::Bool,
                                  [](GameObject& target, const nlohmann::json& arg, std::string& error) {
                                    bool value = false;
                                    if (!detail::OpArgument(arg, value, error)) return false;
                                    target.SetActive(value);
                                    return true;
                                  }};
  return op;
}

}  // namespace

const char* OpArgKindName(OpArgKind kind) {
  switch (kind) {
    case OpArgKind::None: return "none";
    case OpArgKind::Bool: return "bool";
    case OpArgKind::Int: return "int";
    case OpArgKind::Float: return "float";
    case OpArgKind::String: return "string";
    case OpArgKind::Json: return "json";
  }
  return "?";
}

namespace detail {

bool OpArgument(const nlohmann::json& arg, bool& out, std::string& error) {
  if (arg.is_boolean()) {
    out = arg.get<bool>();
    return true;
  }
  if (arg.is_number_integer() || arg.is_number_unsigned()) {
    const auto v = arg.get<int64_t>();
    if (v == 0 || v == 1) {
      out = v == 1;
      return true;
    }
  }
  error = "needs a bool argument, got " + Short(arg);
  return false;
}

bool OpArgument(const nlohmann::json& arg, int& out, std::string& error) {
  // Unsigned comes first because is_number_integer() is also true for unsigned values, and a huge
  // one read as int64_t could turn negative. 3000000000 fails the limit and drops to the error.
  if (arg.is_number_unsigned()) {
    const auto v = arg.get<uint64_t>();
    if (v <= static_cast<uint64_t>(std::numeric_limits<int>::max())) {
      out = static_cast<int>(v);
      return true;
    }
  } else if (arg.is_number_integer()) {
    const auto v = arg.get<int64_t>();
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
      out = static_cast<int>(v);
      return true;
    }
  } else if (arg.is_number_float()) {
    const double d = arg.get<double>();
    // Whole floats pass, so 3.0 gives 3 while 3.5 is refused. The range test must precede the
    // cast, since casting a double that int cannot hold is undefined.
    if (std::isfinite(d) && std::floor(d) == d && d >= std::numeric_limits<int>::min() &&
        d <= std::numeric_limits<int>::max()) {
      out = static_cast<int>(d);
      return true;
    }
  }
  error = "needs an int argument, got " + Short(arg);
  return false;
}

bool OpArgument(const nlohmann::json& arg, float& out, std::string& error) {
  if (arg.is_number()) {
    const double d = arg.get<double>();
    // Compared as a double before narrowing: 1e39 is refused, while a value in range may be
    // rounded, so 16777217 arrives as 16777216.
    if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max()) {
      out = static_cast<float>(d);
      return true;
    }
  }
  error = "needs a float argument, got " + Short(arg);
  return false;
}

bool OpArgument(const nlohmann::json& arg, std::string& out, std::string& error) {
  if (arg.is_string()) {
    out = arg.get<std::string>();
    return true;
  }
  error = "needs a string argument, got " + Short(arg);
  return false;
}

bool OpArgument(const nlohmann::json& arg, nlohmann::json& out, std::string&) {
  out = arg;
  return true;
}

}  // namespace detail

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

ComponentType& ComponentRegistry::Add(ComponentType entry) {
  // A known name is overwritten in place, so pointers to its ComponentType stay valid and it keeps
  // its place in registration order. Pointers to its former operations do not survive, because the
  // ops map is replaced.
  if (auto it = by_name_.find(entry.name); it != by_name_.end()) {
    // Another name may map the same C++ type; drop the type's mapping only when it is this one.
    if (auto t = by_type_.find(it->second->type); t != by_type_.end() && t->second == it->second) by_type_.erase(t);
    *it->second = std::move(entry);
    // The latest registration of a C++ type wins: with T added as "A" and then "B", NameOf and
    // TypeOf answer "B" while Find still knows both.
    by_type_.insert_or_assign(it->second->type, it->second);
    return *it->second;
  }
  // Each entry has its own heap allocation, so the raw pointers in both maps survive growth of the
  // vector.
  entries_.push_back(std::make_unique<ComponentType>(std::move(entry)));
  ComponentType* e = entries_.back().get();
  by_name_[e->name] = e;
  by_type_.insert_or_assign(e->type, e);
  return *e;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

const std::string* ComponentRegistry::NameOf(const std::type_info& type) const {
  auto it = by_type_.find(std::type_index(type));
  return it == by_type_.end() ? nullptr : &it->second->name;
}

const ComponentType* ComponentRegistry::TypeOf(const Component& component) const {
  // typeid gives the dynamic type and the match is exact: an unregistered class derived from a
  // registered one yields nullptr, and FindOp then relies on its scan.
  auto it = by_type_.find(std::type_index(typeid(component)));
  return it == by_type_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> ComponentRegistry::Make(std::string_view name) const {
  const ComponentType* t = Find(name);
  return (t && t->make) ? t->make() : nullptr;
}

Component* ComponentRegistry::FindComponent(const GameObject& object, std::string_view name) const {
  const ComponentType* t = Find(name);
  if (!t || !t->is) return nullptr;
  for (const auto& c : object.Components())
    if (c && c->IsAlive() && t->is(*c)) return c.get();
  return nullptr;
}

const ComponentOperation* ComponentRegistry::FindInChain(const ComponentType* type, std::string_view op) const {
  // Walk the declared bases; the step limit guards against a cycle of base names.
  for (int steps = 0; type && steps < 64; ++steps) {
    if (auto it = type->ops.find(std::string(op)); it != type->ops.end()) return &it->second;
    if (type->base.empty()) break;
    type = Find(type->base);
  }
  return nullptr;
}

const ComponentOperation* ComponentRegistry::FindOp(const Component& target, std::string_view op,
                                                    std::string_view typeName) const {
  // An unknown name, or a type whose check rejects the target, is ignored; the search then goes on
  // as though no type was named.
  if (!typeName.empty())
    if (const ComponentType* named = Find(typeName); named && (!named->is || named->is(target)))
      if (const ComponentOperation* found = FindInChain(named, op)) return found;
  if (const ComponentOperation* found = FindInChain(TypeOf(target), op)) return found;
  const std::string key(op);
  for (const auto& e : entries_) {
    // Looks only at each entry's own operations: a registered base has its own entry, which this
    // same loop reaches.
    if (!e->is || !e->is(target)) continue;
    if (auto it = e->ops.find(key); it != e->ops.end()) return &it->second;
  }
  // Tested last, so a type that registers its own "SetEnabled" takes precedence over the built-in
  // one.
  if (op == "SetEnabled" || op == "enabled") return &SetEnabledOp();
  return nullptr;
}

const ObjectOperation* ComponentRegistry::FindObjectOp(std::string_view op) const {
  if (op == "SetActive") return &SetActiveOp();
  return nullptr;
}

bool ComponentRegistry::Call(Component& target, std::string_view op, const nlohmann::json& arg, std::string* error,
                             std::string_view typeName) const {
  // The reason is gathered locally because callers may pass no `error`; on success `*error` is
  // left as it was.
  std::string reason;
  const ComponentOperation* found = FindOp(target, op, typeName);
  if (!found) {
    if (error) *error = "no operation '" + std::string(op) + "' on " + target.TypeName();
    return false;
  }
  if (found->call(target, arg, reason)) return true;
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace engine

#include "engine/registry.h"

#include "engine/object.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
  static ComponentRegistry registry;
  return registry;
}

ComponentType& ComponentRegistry::Add(ComponentType entry) {
  if (auto it = by_name_.find(entry.name); it != by_name_.end()) {
    by_type_.erase(it->second->type);
    *it->second = std::move(entry);
    by_type_[it->second->type] = it->second;
    return *it->second;
  }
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

std::unique_ptr<Component> ComponentRegistry::Make(std::string_view name) const {
  const ComponentType* t = Find(name);
  return t ? t->make() : nullptr;
}

}  // namespace engine

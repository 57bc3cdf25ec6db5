#pragma once
// A component singleton looked up in the loaded scenes on every access and created in the
// active scene when none is found; it is not kept across scene loads.
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "framework/utility/type_name.h"

/// Base of a scene-found singleton T (derive as `class T : public SceneSingleton<T>`).
template <class T>
class SceneSingleton : public engine::Component {
 public:
  /// The first active T in the loaded scenes, or a new object named after T holding a new T.
  static T* instance();

 private:
  static inline engine::Handle<T> instance_;
};

template <class T>
T* SceneSingleton<T>::instance() {
  instance_ = engine::FindObjectOfType<T>();
  if (instance_.Get() == nullptr) {
    const std::string* registered = engine::ComponentRegistry::Instance().NameOf(typeid(T));
    engine::GameObject* object = engine::GameObject::Create(registered ? *registered : ShortTypeName<T>());
    instance_ = object->AddComponent<T>();
  }
  return instance_.Get();
}

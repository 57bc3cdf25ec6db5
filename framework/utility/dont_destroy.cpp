/*
 * Carries objects over scene loads in two ways, both decided in Awake. DontDestroy allows one live
 * instance, tracked by a handle. DontDestroyHelper goes by name, using a list shared by all its
 * instances.
 */
#include "framework/utility/dont_destroy.h"

#include <algorithm>

#include "engine/fields.h"
#include "engine/log.h"

DontDestroy* DontDestroy::instance() { return instance_.Get(); }

void DontDestroy::Awake() {
  if (DontDestroy* live = instance_.Get(); live != nullptr && live != this) {
    engine::Destroy(&gameObject());
    return;
  }
  instance_ = this;
  engine::DontDestroyOnLoad(&gameObject());
}

std::vector<std::string>& DontDestroyHelper::Contained() {
  static std::vector<std::string> names;
  return names;
}

const std::vector<std::string>& DontDestroyHelper::ContainInstance() { return Contained(); }

void DontDestroyHelper::ReadFields(engine::Fields& fields) {
  fields.Read("_instanceName", _instanceName);
  fields.Read("_isInstance", _isInstance);
}

void DontDestroyHelper::Awake() {
  if (_instanceName.empty()) engine::log::Error("Dont Destroy Helper未取名  物件名稱:" + gameObject().Name());
  std::vector<std::string>& names = Contained();
  // A second object with a kept name is not destroyed; it simply stays an ordinary object of its
  // scene.
  if (_isInstance && std::find(names.begin(), names.end(), _instanceName) == names.end()) {
    names.push_back(_instanceName);
    engine::DontDestroyOnLoad(&gameObject());
  }
}

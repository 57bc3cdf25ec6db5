#pragma once
// Binds a layout's bus handlers for as long as the layout lives.
#include <string>
#include <string_view>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/object.h"
#include "framework/events/trigger_manager.h"

namespace themes {

/// Connects `method` of `self` to the bus event `id`, kept in `into`.
template <class T>
void BindEvent(std::vector<engine::ScopedConnection>& into, T* self, std::string_view id,
               void (T::*method)(const std::string&, const engine::Boxed&)) {
  into.push_back(TriggerManager::Connect(
      id,
      TriggerCallBack::Bound(static_cast<engine::Component*>(self),
                             [self, method](const std::string& s, const engine::Boxed& o) { (self->*method)(s, o); }),
      {}));
}

}  // namespace themes

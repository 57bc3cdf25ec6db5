#pragma once
// A recorder of trigger-bus broadcasts for the tests of anything that talks on the bus: it binds
// to some event IDs for as long as it lives and keeps every Trigger and UnTrigger it hears, in
// order, with its text and object arguments.
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "framework/events/trigger_manager.h"

namespace testsupport {

/// Records every broadcast of some event IDs, in order.
class BusRecorder {
 public:
  /// One broadcast heard.
  struct Event {
    std::string id;
    TriggerType type;
    std::string text;
    engine::Boxed object;
  };

  /// Binds to every ID of `ids` until destroyed.
  explicit BusRecorder(std::vector<std::string> ids) : ids_(std::move(ids)) {
    for (const auto& id : ids_) {
      on_.push_back(TriggerCallBack::From([this, id](const std::string& s, const engine::Boxed& o) {
        events.push_back({id, TriggerType::Trigger, s, o});
      }));
      un_.push_back(TriggerCallBack::From([this, id](const std::string& s, const engine::Boxed& o) {
        events.push_back({id, TriggerType::UnTrigger, s, o});
      }));
      TriggerManager::Bind(id, on_.back(), un_.back());
    }
  }
  ~BusRecorder() {
    for (size_t i = 0; i < ids_.size(); ++i) TriggerManager::UnBind(ids_[i], on_[i], un_[i]);
  }
  BusRecorder(const BusRecorder&) = delete;
  BusRecorder& operator=(const BusRecorder&) = delete;

  /// How many broadcasts of `id` (of either kind) were heard.
  int Count(const std::string& id) const {
    int n = 0;
    for (const auto& e : events) n += e.id == id ? 1 : 0;
    return n;
  }
  /// The texts of the Trigger broadcasts of `id`.
  std::vector<std::string> Texts(const std::string& id) const {
    std::vector<std::string> out;
    for (const auto& e : events)
      if (e.id == id && e.type == TriggerType::Trigger) out.push_back(e.text);
    return out;
  }
  /// The broadcasts of `id`, of either kind.
  std::vector<Event> Of(const std::string& id) const {
    std::vector<Event> out;
    for (const auto& e : events)
      if (e.id == id) out.push_back(e);
    return out;
  }
  /// Everything heard, in order, as "Id:T:text" (Trigger) or "Id:U:text" (UnTrigger).
  std::vector<std::string> Tape() const {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.id + (e.type == TriggerType::Trigger ? ":T:" : ":U:") + e.text);
    return out;
  }
  /// Forgets what was heard so far.
  void Clear() { events.clear(); }

  /// Everything heard, in order.
  std::vector<Event> events;

 private:
  std::vector<std::string> ids_;
  std::vector<TriggerCallBack> on_, un_;
};

}  // namespace testsupport

#pragma once
// Common ground of the fish tests: the framework fixture with the fish types registered, a fresh
// scene-loading relay, and a recorder of trigger-bus broadcasts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fish/fish_types.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/loading_control.h"
#include "framework/framework_fixture.h"

namespace fishtest {

/// Records every broadcast of some event IDs, in order, as "Id:T:text" or "Id:U:text".
class BusTape {
 public:
  explicit BusTape(std::vector<std::string> ids) : ids_(std::move(ids)) {
    for (const auto& id : ids_) {
      on_.push_back(TriggerCallBack::From(
          [this, id](const std::string& s, const engine::Boxed&) { events.push_back(id + ":T:" + s); }));
      un_.push_back(TriggerCallBack::From(
          [this, id](const std::string& s, const engine::Boxed&) { events.push_back(id + ":U:" + s); }));
      TriggerManager::Bind(id, on_.back(), un_.back());
    }
  }
  ~BusTape() {
    for (size_t i = 0; i < ids_.size(); ++i) TriggerManager::UnBind(ids_[i], on_[i], un_[i]);
  }
  BusTape(const BusTape&) = delete;
  BusTape& operator=(const BusTape&) = delete;
  std::vector<std::string> events;

 private:
  std::vector<std::string> ids_;
  std::vector<TriggerCallBack> on_, un_;
};

class FishTest : public FrameworkTest {
 protected:
  FishTest() {
    RegisterFishTypes();
    LoadingControl::ResetForTests();
    LoadingControl::IsDone = true;
  }
  ~FishTest() override { LoadingControl::ResetForTests(); }
  /// Ticks `seconds` of game time in frames of 1/60 s.
  void TickSeconds(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) app.Tick();
  }
};

}  // namespace fishtest

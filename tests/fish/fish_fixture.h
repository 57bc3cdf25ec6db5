#pragma once
// Common ground of the fish tests: the framework fixture with the fish types registered, a fresh
// scene-loading relay; broadcasts are recorded with support/bus_recorder.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net_io.h"
#include "fish/fish_types.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/loading_control.h"
#include "framework/framework_fixture.h"
#include "support/bus_recorder.h"

namespace fishtest {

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
  /// Ticks until `done`, waiting between frames on the loopback I/O rather than on the wall clock
  /// (at most 600 frames).
  template <class F>
  bool Until(F done) {
    for (int i = 0; i < 600 && !done(); ++i) {
      app.Tick();
      engine::NetIO::PollUntil([&] { return done(); }, 5);
    }
    return done();
  }
};

}  // namespace fishtest

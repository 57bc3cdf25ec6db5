#pragma once
// The one setting the game flow object reads from the content services: the build's layout
// mode. The content services install it with the settings source (InstallContentServices); it
// stays a hook of the framework's own because the flow object is also made by tests that load
// no settings at all.
#include <functional>

namespace Zolv::Varemo::GameFlow {

/// The layout-mode question of the flow object.
struct FlowServices {
  /// True when the build's layout mode is ReleasedVersion (SystemSetting.DebugMode); the flow
  /// object switches logging off then, on otherwise. Unset: logging is left as it is.
  std::function<bool()> isReleasedVersion;

  /// The process-wide hooks.
  static FlowServices& Instance() {
    static FlowServices services;
    return services;
  }
};

}  // namespace Zolv::Varemo::GameFlow

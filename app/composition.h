#pragma once
// The client's composition root: the one place where the modules are joined. Every interface a
// lower module asks of a higher one (framework/utility/seam.h) gets the higher module's
// implementation here, and the framework's content services are connected to each other.
#include <string>
#include <string_view>
#include <vector>

namespace varemo {

/// What the command line chooses of the wiring.
struct ClientOptions {
  /// The lobby server's WebSocket URL for an online run (empty: offline, as shipped).
  std::string onlineLobbyUrl;
  /// The fish server's address in place of the one the lobby hands over (empty: the lobby's).
  std::string fishServer;
};

/// Creates one implementation of every interface and hands each in; connects the content
/// services (call once the resource root is set). Calling it again hands the same ones in.
void ComposeClient(const ClientOptions& options = {});

/// The names of the seams the client cannot run without.
std::vector<std::string_view> RequiredSeams();

/// The names of the required seams that are not set, in the order of RequiredSeams().
std::vector<std::string_view> MissingSeams();

/// The start-up check: one error line "[varemo] seam 'X' is not set; the client cannot start"
/// for every required seam that is missing; false when any is.
bool CheckSeams();

}  // namespace varemo

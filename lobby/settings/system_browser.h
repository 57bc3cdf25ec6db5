#pragma once
// Opening an address in the system browser. The desktop build runs the command named by the
// environment variable VAREMO_BROWSER with the address as its one argument (for example
// "xdg-open"); without it nothing is started and one line says so. Only http and https
// addresses are opened. The address itself is never written to the log.
#include <string>
#include <string_view>

/// The system browser (static only).
class SystemBrowser {
 public:
  SystemBrowser() = delete;
  /// Opens `url` in the system browser; false when it was refused or nothing could be started.
  static bool Open(const std::string& url);
  /// The last address handed to Open that was accepted (for diagnostics and tests).
  static const std::string& LastOpened();
  /// Whether `url` is an address the browser may be given (http or https with a host).
  static bool IsWebAddress(std::string_view url);
};

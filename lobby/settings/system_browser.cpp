/*
 * Checks an address and hands it as one argument to the program named by VAREMO_BROWSER, without
 * waiting for that program to end. Open collects earlier children that have ended before it starts
 * a new one, and keeps the new pid for a later call to collect.
 */
#include "lobby/settings/system_browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/log.h"

extern char** environ;

namespace {

std::string& Last() {
  static std::string last;
  return last;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// Browsers started earlier that may have ended: reaped so that none is left behind as a zombie.
std::vector<pid_t>& Started() {
  static std::vector<pid_t> started;
  return started;
}

void ReapEnded() {
  std::vector<pid_t>& started = Started();
  // waitpid gives 0 for a child still running, which stays listed; an ended child or an error
  // removes the entry.
  std::erase_if(started, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

bool SystemBrowser::IsWebAddress(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, "https://")) rest = url.substr(8);
  else if (StartsWithNoCase(url, "http://")) rest = url.substr(7);
  else return false;
  if (rest.empty() || rest.front() == '/') return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;  // no blanks or control characters
  return true;
}

bool SystemBrowser::Open(const std::string& url) {
  if (!IsWebAddress(url)) {
    engine::log::Warning("[SystemBrowser] not an http or https address; nothing is opened");
    return false;
  }
  // Stored before a browser is looked up, so LastOpened also reports an address no program was
  // started for.
  Last() = url;
  const char* command = std::getenv("VAREMO_BROWSER");
  if (command == nullptr || *command == '\0') {
    engine::log::Info("[SystemBrowser] no browser is set (VAREMO_BROWSER); the address is not opened");
    return false;
  }
  std::string program(command);
  std::string address(url);
  char* argv[] = {program.data(), address.data(), nullptr};
  ReapEnded();
  pid_t pid = 0;
  // The error comes back as the return value, not through errno.
  const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    engine::log::Error("[SystemBrowser] the browser could not be started: {}", std::strerror(error));
    return false;
  }
  Started().push_back(pid);
  engine::log::Info("[SystemBrowser] the address went to the browser");
  return true;
}

const std::string& SystemBrowser::LastOpened() { return Last(); }

#pragma once
// Runs a shell command (the client binary, mostly) and collects its exit status and its output.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace clienttest {

/// The exit status (-1 when the command did not exit normally) and the merged output of one run.
struct RunResult {
  int status = -1;
  std::string output;
  /// The output split into lines.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
      size_t end = output.find('\n', start);
      if (end == std::string::npos) end = output.size();
      lines.push_back(output.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  /// True when the output holds `text`.
  bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }
  /// How often `text` stands in the output.
  int Count(const std::string& text) const {
    int n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++n;
    return n;
  }
};

/// Runs `cmd` through the shell, standard error merged into the output (`2>&1` appended).
inline RunResult RunCommand(const std::string& cmd) {
  RunResult r;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  const int raw = ::pclose(p);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

}  // namespace clienttest

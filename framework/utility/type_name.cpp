/*
 * Turns compiler type names into readable ones, falling back to the raw name when demangling
 * fails.
 */
#include "framework/utility/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace framework_detail {

std::string Demangle(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return (status == 0 && name) ? std::string(name.get()) : std::string(type.name());
}

std::string UnqualifiedName(const std::type_info& type) {
  std::string full = Demangle(type);
  // Cut at the last "::" outside template brackets.
  int depth = 0;
  // For "a::B<c::D>" the cut lands at 3, giving "B<c::D>".
  size_t cut = 0;
  for (size_t i = 0; i + 1 < full.size(); ++i) {
    char c = full[i];
    if (c == '<') ++depth;
    else if (c == '>') --depth;
    else if (depth == 0 && c == ':' && full[i + 1] == ':') cut = i + 2;
  }
  return full.substr(cut);
}

}  // namespace framework_detail

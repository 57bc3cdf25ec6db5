#pragma once
// Lets interface data name enumerators by text ("ScreenSpaceCamera") as well as by number.
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/fields.h"

namespace engine::ui::detail {

/// The enumerator whose name equals `text`, or nullopt.
template <class E>
std::optional<E> ParseName(std::string_view text, std::initializer_list<std::pair<std::string_view, E>> names) {
  for (const auto& [name, value] : names)
    if (name == text) return value;
  return std::nullopt;
}

}  // namespace engine::ui::detail

/// Declares the text names of an interface enumeration for data (use at global scope).
#define ENGINE_UI_ENUM_NAMES(E, ...)                             \
  template <>                                                    \
  struct engine::EnumNames<E> {                                  \
    static std::optional<E> Parse(std::string_view s) {          \
      using enum E;                                              \
      return engine::ui::detail::ParseName<E>(s, {__VA_ARGS__}); \
    }                                                            \
  };

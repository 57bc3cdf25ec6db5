#pragma once
// Information lines of the receive path, formatted only when information lines are written: a
// frame costs no text formatting while the log switch is off.
#include <utility>

#include "engine/log.h"

namespace net {

/// True when information lines are written (the engine log switch is on).
inline bool InfoLogOn() { return engine::log::Enabled(); }

/// Formats and writes an information line when information lines are written; else does nothing.
template <class... A>
void ReceiveInfo(fmt::format_string<A...> format, A&&... args) {
  if (InfoLogOn()) engine::log::Info(format, std::forward<A>(args)...);
}

}  // namespace net

/*
 * Names an event once, so callers pass a constant, not a literal.
 */
#pragma once
namespace fish_events {
inline constexpr char kSetAutoFire[] = "SetAutoFire";
}  // namespace fish_events

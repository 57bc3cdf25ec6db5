#pragma once
// Registers every component and state-behaviour type of every module with the engine's
// registries, so that scenes, templates and state graphs can name them. The modules are joined
// to each other by app/composition.h.
namespace varemo {
void RegisterAllTypes();
}  // namespace varemo

#pragma once
// Registers every component and state-behaviour type of every module with the engine's
// registries, so that scenes, templates and state graphs can name them; and connects the
// framework services to each other once the resource root is set.
namespace varemo {
void RegisterAllTypes();
void InstallServices();
}  // namespace varemo

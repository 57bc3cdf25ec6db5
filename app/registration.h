#pragma once
// Registers every component and state-behaviour type of every module with the engine's
// registries, so that scenes, templates and state graphs can name them.
namespace varemo {
void RegisterAllTypes();
}

#pragma once
// Registers the engine's scroll views, layout components, input fields and effect components
// (particles, skeletons, lightning) with the component registry, with the operations that
// scene-wired event lists can call.

/// Registers the scroll, layout, input-field and effect component types (safe to call again).
void RegisterEngineWidgetTypes();

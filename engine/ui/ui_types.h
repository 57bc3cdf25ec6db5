#pragma once
// Registers the interface widget, event system, camera and audio component types of the engine
// with the component registry, with the operations scene-wired event lists can call.

/// Registers every interface and audio component type of the engine (safe to call again).
void RegisterEngineUiTypes();

#pragma once
// Registration of the connection layer's component types with the engine's registry, so scene
// and template data can name them. Calling it again changes nothing.

/// Registers ClientSocket, SocketHelperCollector and the twelve socket helpers. Idempotent.
void RegisterNetTypes();

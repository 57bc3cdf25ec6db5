#pragma once
// Registration of the framework's component and state-behaviour types with the engine's
// registries, so scene data and flow graphs can name them. The executable and the tests call
// it once at start; calling it again changes nothing.

/// Registers every component and behaviour type of the framework (and the engine's animator,
/// which the flow object needs). Idempotent.
void RegisterFrameworkTypes();

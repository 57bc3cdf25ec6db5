#pragma once
// Registration of the boot's component and state-behaviour types (the boot states, the SDK
// bridge, the device-ID manager, the analytics manager and trigger, the download-done step),
// the desktop stand-ins of the Java classes, and the hooks through which the restart path, the
// account store and the localisation reach the bridge and the lobby state.

/// Registers the boot's types and installs its framework-side hooks. Idempotent.
void RegisterBootTypes();

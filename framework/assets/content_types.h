#pragma once
// Registration of the content, boot-settings, scene-loading, loading-screen and screen-adaptation
// component types with the engine's registry, and the hooks through which other framework
// services reach the content-package system.

/// Registers every component type of the content-package, boot-settings, scene-loading,
/// loading-screen and screen-adaptation parts, with their data-callable operations. Idempotent.
void RegisterContentTypes();

/// Connects the other framework services to the content packages and the system settings:
/// language packs load by key, settings assets loaded by type name are found under
/// SystemSetting's ConfigPath, and the flow's logging switch reads the layout mode. Call once at
/// start, after the resource root is set (reading the system settings may raise the build
/// marker). Idempotent.
void InstallContentServices();

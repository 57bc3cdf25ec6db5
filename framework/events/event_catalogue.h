#pragma once
// The event IDs the modules' catalogues name, gathered at start-up, so that scene data naming an
// ID no code knows (a typo in a listener or a trigger record) is reported when the scene loads
// instead of staying silent for good.
#include <span>
#include <string_view>

namespace event_catalogue {

/// Adds one module's IDs (the views must outlive the process: catalogue constants do).
void Register(std::span<const std::string_view> ids);
/// True when some registered catalogue holds exactly `id`.
bool Known(std::string_view id);
/// Logs one line the first time a scene names `id` and no catalogue holds it; empty IDs and
/// runs without any module catalogue registered say nothing.
void CheckSceneId(std::string_view id);

}  // namespace event_catalogue

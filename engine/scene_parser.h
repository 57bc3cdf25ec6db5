#pragma once
// What the scene documents' parser and cache (engine/scene_parser.cpp) share with the builder
// that makes objects from them (engine/scene_data.cpp).
#include <string>
#include <string_view>

#include "engine/scene_data.h"

namespace engine::scene_detail {

/// Logs a problem of a document once per document.
void Report(const SceneDocument& doc, const std::string& line);
/// The last part of a resource path ("Prefabs/Slot/Reels" -> "Reels").
std::string LastPart(std::string_view path);

}  // namespace engine::scene_detail

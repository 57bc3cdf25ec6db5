#pragma once
// Reader of a component's serialised fields in scene and template data (filled in by the scene
// loader).
namespace engine {
class Fields;
}

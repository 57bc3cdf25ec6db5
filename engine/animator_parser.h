#pragma once
// What the animator's controller parser (engine/animator_parser.cpp) shares with the animator
// itself (engine/animator.cpp).
#include "engine/animator.h"

namespace engine {

/// The data name of a parameter kind ("trigger", "bool", "int", "float").
const char* AnimatorParameterKindName(AnimatorParameterKind k);

}  // namespace engine

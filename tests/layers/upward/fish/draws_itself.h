#pragma once
// A fish header that reaches into the desktop view: refused; its drawing hook is allowed.
#include "engine/view/painter.h"
#include "engine/view/world_shapes.h"

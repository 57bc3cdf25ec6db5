#pragma once
// A framework header that includes the lobby: the include-direction check must refuse it.
#include "engine/object.h"
#include "lobby/hub/lobby_game.h"

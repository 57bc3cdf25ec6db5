#pragma once
// The profile panel lives in lobby/profile/; this header keeps hub code that names it here
// building.
#include "lobby/profile/ui_lobby_main.h"

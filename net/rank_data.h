#pragma once
// The leaderboard row belongs to the lobby's rank panel; the rank helper fills it.
#include "lobby/rank/rank_data.h"

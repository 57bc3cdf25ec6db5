#pragma once
// The leaderboard row, kept with the rank helper that fills it.
#include "net/rank_data.h"

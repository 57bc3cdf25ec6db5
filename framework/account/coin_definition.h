#pragma once
// The currency codes belong to the lobby; the account store compares with them.
#include "lobby/hub/coin_definition.h"

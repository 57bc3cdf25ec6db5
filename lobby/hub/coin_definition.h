#pragma once
// The currency codes, kept with the account store that compares with them.
#include "framework/account/coin_definition.h"

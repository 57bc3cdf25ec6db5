#pragma once
// The slot game servers' schema under the name the rest of the client uses for it.
#include "slotgameproto.pb.h"

/// The common slot protocol's message classes (`Slotgameproto::CSPlayerBet`).
namespace Slotgameproto = slotgameproto;

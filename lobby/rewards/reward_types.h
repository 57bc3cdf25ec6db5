#pragma once
// Registration of the lobby's reward features: coin flights, the VIP panels and level-up popup
// presentation, the shop, the free-coin corner, the login gift and the chat panels.

/// Registers the reward features' component types. Idempotent.
void RegisterRewardTypes();

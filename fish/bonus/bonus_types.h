#pragma once
// Registration of the bonus queue, the skill sign and the bonus games.

/// Registers ExtraBonusGame, FGSignFly, Turntable and Lottery.
void RegisterFishBonusTypes();

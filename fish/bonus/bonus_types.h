#pragma once
// Registration of the table's extras: the bonus queue, the skill sign and the bonus games, and
// (through their folders' functions) the bet-slip history.

/// Registers ExtraBonusGame, FGSignFly, Turntable and Lottery, then the history panel's types.
void RegisterFishBonusTypes();

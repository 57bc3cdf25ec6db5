#pragma once
// Registers the slot scene's session pieces (layers and skin, big-win counter and jackpot meters,
// bet-level panel, reel logos and slideshow, demo free game, jackpot card pick).
void RegisterSlotSessionTypes();

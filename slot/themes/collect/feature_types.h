#pragma once
// Registration of the themes' collect controllers, flights and bonus features.

/// Registers the collect controllers, the treasure flight and the bonus and jackpot layouts.
void RegisterSlotThemeFeatureTypes();

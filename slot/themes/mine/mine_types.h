#pragma once
// Registration of the hold-and-spin layouts, the pinned-cell collector and the bonus boards.

/// Registers the hold-and-spin, pinned-cell and bonus-board component types.
void RegisterMineThemeTypes();

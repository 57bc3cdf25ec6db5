#pragma once
// Registration of the rank panels.

/// Registers the rank rows and panels.
void RegisterRankTypes();

#pragma once
// Registration of the reel components (reels, controllers, builder, cells, paylines).

/// Registers the reel components and their operations.
void RegisterSlotReelTypes();

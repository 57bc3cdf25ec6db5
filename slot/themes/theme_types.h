#pragma once
// Registers the machine themes' layouts with the component registry (called by RegisterSlotBasics).
void RegisterSlotThemeTypes();

#pragma once
// Registration of the slot interface's component types.

/// Registers SlotGameUI, PanelNoMoneyCtrl and SlotAGGame.
void RegisterSlotUiTypes();

#pragma once
// Registration of the bet-slip history panel.

/// Registers HistoryUI, HistoryDetail and SelectPage.
void RegisterFishHistoryTypes();

#pragma once
// Registration of the settings panel and its opening button.

/// Registers UIPanelOption and UIPanelOptionButton with their scene operations. Idempotent.
void RegisterSettingsTypes();

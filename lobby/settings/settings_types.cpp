/*
 * Registers the settings panel and its opening button by type name and ties operation names to
 * their methods, so a name changed here must also change in the scene data that uses it.
 */
#include "lobby/settings/settings_types.h"

#include "engine/registry.h"
#include "lobby/settings/ui_panel_option.h"

void RegisterSettingsTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<UIPanelOption>("UIPanelOption")
      .Op("ClickToggleMusic", &UIPanelOption::ClickToggleMusic)
      .Op("ClickToggleSound", &UIPanelOption::ClickToggleSound)
      .Op("OpenUrl", &UIPanelOption::OpenUrl)
      .Op("OpenUserCenter", &UIPanelOption::OpenUserCenter)
      .Op("OpenCustomServiceCenter", &UIPanelOption::OpenCustomServiceCenter);
  components.Register<UIPanelOptionButton>("UIPanelOptionButton")
      .Op("OnPressButtonOption", &UIPanelOptionButton::OnPressButtonOption);
}

/*
 * Makes the history panel, its rows and its pager known to the component registry by name, and
 * exposes the pager's four page moves as named operations.
 */
#include "fish/history/history_types.h"

#include "engine/registry.h"
#include "fish/history/history_ui.h"

void RegisterFishHistoryTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<HistoryUI>("HistoryUI");
  components.Register<HistoryDetail>("HistoryDetail");
  components.Register<SelectPage>("SelectPage")
      .Op("ToNextPage", &SelectPage::ToNextPage)
      .Op("ToPreviousPage", &SelectPage::ToPreviousPage)
      .Op("ToEndPage", &SelectPage::ToEndPage)
      .Op("ToFirstPage", &SelectPage::ToFirstPage);
}

/*
 * Ties the names used in templates to the C++ component types of the slot themes, and gives some
 * types named operations that templates can call. It is one list of registrations on the shared
 * component registry, with the mine theme adding its own through a separate function.
 */
#include "slot/themes/theme_types.h"

#include "engine/registry.h"
#include "slot/themes/dragon/dragon_layouts.h"
#include "slot/themes/egypt/egypt_free_game.h"
#include "slot/themes/fafafa/fa_free_game.h"
#include "slot/themes/fafafa/fa_scatter_choice.h"
#include "slot/themes/fafafa/fa_win_layouts.h"
#include "slot/themes/jack/jack_win_layouts.h"
#include "slot/themes/jtw/jtw_free_game.h"
#include "slot/themes/mine/mine_types.h"
#include "slot/themes/pirates/pirates_free_game.h"
#include "slot/themes/sherlock/sherlock_free_game.h"
#include "slot/themes/tigerlion/tigerlion_scatter_game.h"
#include "slot/themes/zeus/zeus_free_game.h"

// The string is the key and is independent of the class name: renaming a class leaves templates
// working as long as its string stays, while changing a string cuts off the templates that use it.
void RegisterSlotThemeTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  // An operation pairs a name with a member function. The compiler checks the member pointer but
  // not the text, so a misspelt name would still build.
  components.Register<FaHighPayProcessLayout>("FaHighPayProcessLayout")
      .Op("skipScroll", &FaHighPayProcessLayout::skipScroll);
  components.Register<FaFreeGameProcessLayout>("FaFreeGameProcessLayout");
  components.Register<FaScatterGameProcessLayout>("FaScatterGameProcessLayout")
      .Op("OnClickAnyGame", &FaScatterGameProcessLayout::OnClickAnyGame)
      .Op("OnClickHiFG", &FaScatterGameProcessLayout::OnClickHiFG);
  // Operations belong to their type, so the same names can lead to different methods here and in
  // the entry above.
  components.Register<ScatterFGSelect>("ScatterFGSelect")
      .Op("OnClickAnyGame", &ScatterFGSelect::OnClickAnyGame)
      .Op("OnClickHiFG", &ScatterFGSelect::OnClickHiFG);
  components.Register<FaLowPayProcessLayout>("FaLowPayProcessLayout");
  components.Register<FaBonusGameProcessLayout>("FaBonusGameProcessLayout");
  components.Register<JackScatterWinGameProcessLayout>("JackScatterWinGameProcessLayout");
  components.Register<JackWinGameProcessLayout>("JackWinGameProcessLayout");
  // Nothing in the Sherlock class calls StartFreeGame itself; this entry is what lets a template
  // control reach it.
  components.Register<SherlockFreeGameProcessLayout>("SherlockFreeGameProcessLayout")
      .Op("StartFreeGame", &SherlockFreeGameProcessLayout::StartFreeGame);
  components.Register<TigerLionScatterGameProcessLayout>("TigerLionScatterGameProcessLayout")
      .Op("ClickSpin", &TigerLionScatterGameProcessLayout::ClickSpin)
      .Op("CreatWheelObj", &TigerLionScatterGameProcessLayout::CreatWheelObj);
  components.Register<ZeusFreeGameProcessLayout>("ZeusFreeGameProcessLayout")
      .Op("StartFreeGame", &ZeusFreeGameProcessLayout::StartFreeGame);
  components.Register<DragonFreeGameProcessLayout>("DragonFreeGameProcessLayout")
      .Op("OnClickFreeGame", &DragonFreeGameProcessLayout::OnClickFreeGame)
      .Op("StartFreeGame", &DragonFreeGameProcessLayout::StartFreeGame);
  components.Register<DragonFreeGameSelectProcessLayout>("DragonFreeGameSelectProcessLayout")
      .Op("OnClickFreeGame", &DragonFreeGameSelectProcessLayout::OnClickFreeGame);
  // Spelling in these strings counts, unusual forms included: the text has to match the templates
  // letter for letter.
  components.Register<DragonMultiWildProcesLayout>("DragonMultiWildProcesLayout");
  components.Register<EgyptFreeGameProcessLayout>("EgyptFreeGameProcessLayout")
      .Op("StartFreeGame", &EgyptFreeGameProcessLayout::StartFreeGame);
  components.Register<JTWFGLineGroup>("JTWFGLineGroup");
  components.Register<JTWFGLineElement>("JTWFGLineElement")
      .Op("TurnOnFloating", &JTWFGLineElement::TurnOnFloating)
      .Op("TurnOffFloating", &JTWFGLineElement::TurnOffFloating);
  components.Register<JTWFGGukoElement>("JTWFGGukoElement");
  components.Register<JTWFreeGameProcessLayout>("JTWFreeGameProcessLayout")
      .Op("OnProcessEnd", &JTWFreeGameProcessLayout::OnProcessEnd);
  components.Register<PiratesFreeGameProcessLayout>("PiratesFreeGameProcessLayout")
      .Op("OnClickFreeGame", &PiratesFreeGameProcessLayout::OnClickFreeGame);
  // New mine types belong in that function, not in this list.
  RegisterMineThemeTypes();
}

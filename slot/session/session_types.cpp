/*
 * Enters the session components in the engine's registry under string names and ties some of their
 * methods to named operations. The strings are separate from the C++ names: renaming a class or
 * method changes the type or pointer given here, while the string stays as it is unless whatever
 * uses it changes too.
 */
#include "slot/session/session_types.h"

#include "engine/registry.h"
#include "slot/session/slot_big_win.h"
#include "slot/session/slot_free_game.h"
#include "slot/session/slot_jp_game.h"
#include "slot/session/slot_layers.h"
#include "slot/session/slot_logos.h"
#include "slot/session/slot_offline_only.h"
#include "slot/session/ui_slot_bet_level.h"

void RegisterSlotSessionTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<LayerManager>("LayerManager");
  components.Register<LayerHandler>("LayerHandler").Op("SetOrder", &LayerHandler::SetOrder);
  components.Register<LayerHelper>("LayerHelper").Op("AttachToLayer", &LayerHelper::AttachToLayer);
  components.Register<SlotUIManager>("SlotUIManager");
  components.Register<SlotBigWin>("SlotBigWin");
  components.Register<SlotJackPotUI>("SlotJackPotUI");
  components.Register<PanelLogo>("PanelLogo").Op("OpenIcon", &PanelLogo::OpenIcon).Op("HideLogo", &PanelLogo::HideLogo);
  components.Register<PanelLogoManager>("PanelLogoManager")
      .Op("ClearLogoData", &PanelLogoManager::ClearLogoData)
      .Op("HideAllLogo", &PanelLogoManager::HideAllLogo);
  components.Register<SlideshowDisplayer>("SlideshowDisplayer");
  // The type lives in a namespace, but its registered name leaves that out, so no other component
  // may use the plain name "SlotFreeGame".
  components.Register<SlotFreeGameSystem::SlotFreeGame>("SlotFreeGame")
      .Op("FreeSpin", &SlotFreeGameSystem::SlotFreeGame::FreeSpin)
      .Op("StopFreeSpin", &SlotFreeGameSystem::SlotFreeGame::StopFreeSpin);
  components.Register<JPGameCard>("JPGameCard")
      .Op("SelectCard", &JPGameCard::SelectCard)
      .Op("ShowCard", &JPGameCard::ShowCard)
      .Op("ShowShine", &JPGameCard::ShowShine)
      .Op("CloseBtn", &JPGameCard::CloseBtn);
  components.Register<SlotJPGame>("SlotJPGame");
  components.Register<SlotOfflineOnly>("SlotOfflineOnly");
  components.Register<UISlotBetLevelData>("UISlotBetLevelData");
  components.Register<UISlotBetLevel>("UISlotBetLevel")
      .Op("CloseBetLevelPanel", &UISlotBetLevel::CloseBetLevelPanel)
      .Op("OpenBetLevelPanel", &UISlotBetLevel::OpenBetLevelPanel);
  // The second string repeats the name registered just above, so the two must be changed together.
  components.Register<UISlotBetLevelForPirates>("UISlotBetLevelForPirates", "UISlotBetLevel");
}

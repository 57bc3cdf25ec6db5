/*
 * Ties each component class to the string name the component registry knows it by, and exposes
 * chosen member functions under names of their own through Op. The engine's widget types go in
 * first, then the interface services follow group by group into the one registry instance.
 * SceneSingleton asks the same registry for the name of T when it has to create an object, so
 * changing a string here also changes the name such an object gets.
 */
#include "framework/ui/ui_service_types.h"

#include "engine/registry.h"
#include "engine/ui/ui_types.h"
#include "framework/assets/pool.h"
#include "framework/audio/audio_manager.h"
#include "framework/localisation/language.h"
#include "framework/localisation/localised_components.h"
#include "framework/ui/dialogs.h"
#include "framework/ui/hint_node.h"
#include "framework/ui/stackable_ui.h"

void RegisterInterfaceServiceTypes() {
  RegisterEngineUiTypes();
  auto& r = engine::ComponentRegistry::Instance();

  r.Register<Language>("Language").Op("BuildLobbyLanguageTable", &Language::BuildLobbyLanguageTable);
  r.Register<LanguageIdentify>("LanguageIdentify");
  r.Register<LanguageToText>("LanguageToText").Op("SetText", &LanguageToText::SetText);
  r.Register<LanguageToSprite>("LanguageToSprite").Op("SetSprite", &LanguageToSprite::SetSprite);
  r.Register<LanguagePanel>("LanguagePanel").Op("ChangeLanguage", &LanguagePanel::ChangeLanguage);
  r.Register<TriggerToSpawnLanguagePrefab>("TriggerToSpawnLanguagePrefab", "TriggerListener");
  r.Register<TriggerToEnableByLanguage>("TriggerToEnableByLanguage", "TriggerListener");

  r.Register<AudioManager>("AudioManager").Op("GetAllAudio", &AudioManager::GetAllAudio);
  r.Register<AudioFocusUtil>("AudioFocusUtil").Op("GetPromiseAudio", &AudioFocusUtil::GetPromiseAudio);
  r.Register<AudioReset>("AudioReset").Op("Reset", &AudioReset::Reset);

  r.Register<SharedObjectPool>("SharedObjectPool");
  r.Register<ObjectReusePool>("ObjectReusePool").Op("AddNewChild", &ObjectReusePool::AddNewChild);
  // The registered name keeps the enclosing scope, written with a dot instead of the C++ double
  // colon.
  r.Register<CustomObjectPool::ObjectPool>("CustomObjectPool.ObjectPool");

  // Goes in ahead of SimpleStackablePanel, which refers to this type by string as its base, so
  // both strings must stay equal.
  r.RegisterBase<StackableUIBase>("StackableUIBase")
      .Op("CloseUI", &StackableUIBase::CloseUI)
      .Op("OnMobileReturnButtonPress", &StackableUIBase::OnMobileReturnButtonPress)
      .Op("SetToTopLayer", &StackableUIBase::SetToTopLayer)
      .Op("RecoverCanvasOrder", &StackableUIBase::RecoverCanvasOrder);
  r.Register<SimpleStackablePanel>("SimpleStackablePanel", "StackableUIBase");
  r.Register<StackableUISystem>("StackableUISystem");

  r.Register<MessageBoxSystem>("MessageBoxSystem");
  r.Register<CasinoMessageBox>("CasinoMessageBox")
      .Op("Close", &CasinoMessageBox::Close)
      .Op("OnPressLeft", &CasinoMessageBox::OnPressLeft)
      .Op("OnPressRight", &CasinoMessageBox::OnPressRight)
      .Op("OnPressMiddle", &CasinoMessageBox::OnPressMiddle);
  r.Register<PopUpPanel>("PopUpPanel");
  r.Register<MessageMgr>("MessageMgr");
  // Registered under the bare class name, without its KvetCore scope.
  r.Register<KvetCore::HintController>("HintController");
  r.Register<HintDot>("HintDot").Op("SetBindID", &HintDot::SetBindID).Op("UpdateUI", &HintDot::UpdateUI);
}

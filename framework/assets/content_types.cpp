/*
 * Ties the names used in scene data to C++ component types and their callable methods, and fills
 * in the hooks other services call through. The two functions share no state. The installed hooks
 * are lambdas that do their work when called, so a settings value is read afresh on each call and
 * not captured at installation.
 */
#include "framework/assets/content_types.h"

#include "engine/registry.h"
#include "framework/assets/asset_types.h"
#include "framework/assets/assets_download.h"
#include "framework/assets/assets_manager.h"
#include "framework/assets/test_download.h"
#include "framework/flow/boot_settings.h"
#include "framework/flow/flow_services.h"
#include "framework/flow/loading_control.h"
#include "framework/flow/scene_loading.h"
#include "framework/flow/screen_adapt.h"
#include "framework/localisation/language.h"
#include "framework/utility/scriptable_singleton.h"

void RegisterContentTypes() {
  engine::ComponentRegistry& r = engine::ComponentRegistry::Instance();
  // Registering a name again replaces its entry with an equal one, so repeated calls are harmless.
  r.Register<AssetsHandle>("AssetsHandle").Op("CheckAsset", &AssetsHandle::CheckAsset);
  // Download is overloaded, so the cast selects the version without arguments. Calls through a
  // pointer to a virtual method still dispatch on the object: for a subclass that overrides
  // Preload or GetSize, the override runs.
  r.Register<AssetsDownload>("AssetsDownload")
      .Op("Preload", &AssetsDownload::Preload)
      .Op("Download", static_cast<void (AssetsDownload::*)()>(&AssetsDownload::Download))
      .Op("GetSize", &AssetsDownload::GetSize)
      .Op("AddToDownloadList", &AssetsDownload::AddToDownloadList);
  r.Register<TestDownload>("TestDownload", "AssetsDownload").Op("LoadConfig", &TestDownload::LoadConfig);

  r.Register<GlobalSetting>("GlobalSetting");
  r.Register<VersionActiveHandler>("VersionActiveHandler");

  r.Register<LoadSceneHelper>("LoadSceneHelper");
  // The string is the name data uses, and it may differ from the method's: "LoadScene" runs
  // LoadSceneOp. Renaming the method is harmless, while changing the string breaks data that
  // refers to it.
  r.Register<SceneComponentHelper>("SceneComponentHelper")
      .Op("LoadScene", &SceneComponentHelper::LoadSceneOp)
      .Op("UnloadScene", &SceneComponentHelper::UnloadSceneOp);
  r.Register<SceneProgressComponentHelper>("SceneProgressComponentHelper")
      .Op("LoadScene", &SceneProgressComponentHelper::LoadSceneOp)
      .Op("UnloadScene", &SceneProgressComponentHelper::UnloadSceneOp)
      .Op("OnLoadSceneOver", &SceneProgressComponentHelper::OnLoadSceneOver);
  r.Register<LoadingControl>("LoadingControl").Op("OnCompleted", &LoadingControl::OnCompleted);
  r.Register<LoadingScreen>("LoadingScreen");

  r.Register<ScaleView>("ScaleView");
  r.Register<ScaleConstraintForUGUI>("ScaleConstraintForUGUI").Op("Apply", &ScaleConstraintForUGUI::Apply);
  r.Register<UIChildLayerUp>("UIChildLayerUp").Op("ANIM_TriggerLayerUpper", &UIChildLayerUp::ANIM_TriggerLayerUpper);
  r.Register<UICanvasDeepFollower>("UICanvasDeepFollower");
  r.Register<CanvasCamFinder>("CanvasCamFinder");
  r.Register<CanvasSortingOrderAdjuster>("CanvasSortingOrderAdjuster");
}

void InstallContentServices() {
  using Zolv::Varemo::Utility::ScriptableSingletonPath;
  using Zolv::Varemo::Utility::SystemSetting;
  using Zolv::Varemo::Utility::SystemSettingLayoutMode;

  LanguageServices::Instance().loadPack = [](const std::string& key,
                                             std::function<void(std::shared_ptr<LanguageConfig>)> done) {
    // With a null host the load is tied to no component and reports through its completion event.
    // `done` is captured by copy because the key and callback parameters end with this call. A
    // failed load passes null, so receivers must handle a missing pack.
    AssetsManager::LoadAsset<LanguageConfig>(nullptr, key, [done](engine::packages::LoadOperation<LanguageConfig>& op) {
      if (done) done(op.Succeeded() ? op.Result() : nullptr);
    });
  };
  ScriptableSingletonPath::Source() = [] { return SystemSetting::Instance()->ConfigPath(); };
  // True for the ReleasedVersion mode alone; other layout modes count as not released.
  Zolv::Varemo::GameFlow::FlowServices::Instance().isReleasedVersion = [] {
    return SystemSetting::Instance()->DebugMode() == SystemSettingLayoutMode::ReleasedVersion;
  };
}

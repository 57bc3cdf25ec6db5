/*
 * Binds string names to the C++ types the boot uses. Scene components go into one registry
 * together with the operations that can be called on them by name, and the flow's state behaviours
 * go into a second one. The desktop Java classes are registered last, in a single straight run
 * without branches.
 */
#include "framework/flow/boot_types.h"

#include "engine/animator.h"
#include "engine/registry.h"
#include "framework/account/player_account_data.h"
#include "framework/flow/boot_states.h"
#include "framework/native/adjust_event.h"
#include "framework/native/desktop_sdk.h"
#include "framework/native/native_bridge.h"

void RegisterBootTypes() {
  namespace flow = Zolv::Varemo::GameFlow;
  using Zolv::Varemo::DataStructure::PlayerAccountData;

  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  // Each operation is looked up by the string, not by the C++ method name, so renaming a method
  // must leave its string alone.
  components.Register<NativeBridge>("NativeBridge")
      .Op("ReceiveIOSOrAndroidMessage", &NativeBridge::ReceiveIOSOrAndroidMessage)
      .Op("OpenUserCenter", &NativeBridge::OpenUserCenter)
      .Op("OpenCustomerServiceCenter", &NativeBridge::OpenCustomerServiceCenter);
  components.Register<AndroidInfoManager>("AndroidInfoManager")
      .Op("Return_DeviceId", &AndroidInfoManager::Return_DeviceId);
  components.Register<AdjustEventManager>("AdjustEventManager");
  components.Register<AdjustEventTrigger>("AdjustEventTrigger")
      .Op("TriggerADjustEvent", &AdjustEventTrigger::TriggerADjustEvent);
  components.Register<BundleUpdateForMono>("BundleUpdateForMono")
      .Op("DownLoadDone", &BundleUpdateForMono::DownLoadDone);

  engine::BehaviourRegistry& behaviours = engine::BehaviourRegistry::Instance();
  // The names carry no namespace: flow::LogoState is registered as plain "LogoState".
  behaviours.Register<flow::StartUpState>("StartUpState");
  behaviours.Register<flow::LogoState>("LogoState");
  behaviours.Register<flow::CheckBundleState>("CheckBundleState");
  behaviours.Register<flow::BundleUpdate>("BundleUpdate");
  behaviours.Register<flow::LoginState>("LoginState");
  behaviours.Register<flow::LobbyState>("LobbyState");
  behaviours.Register<flow::SampleState>("SampleState");

  interop::RegisterDesktopJavaClasses();
}

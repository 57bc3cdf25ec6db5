#include "app/composition.h"

#include <functional>
#include <utility>

#include "engine/log.h"
#include "fish/fish_links.h"
#include "fish/net/network.h"
#include "framework/account/player_account_data.h"
#include "framework/assets/content_types.h"
#include "framework/flow/boot_services.h"
#include "framework/flow/scene_loading.h"
#include "framework/native/native_bridge.h"
#include "framework/ui/hint_node.h"
#include "framework/utility/seam.h"
#include "lobby/service_links.h"
#include "net/seams.h"
#include "slot/slot_config_link.h"
#include "slot/slot_links.h"

namespace varemo {

namespace {

namespace flow = Zolv::Varemo::GameFlow;

// The account store's machine code from the device-ID plug-in.
struct NativeDeviceId final : Zolv::Varemo::DataStructure::DeviceIdSource {
  std::string DeviceId() override { return AndroidInfoManager::GetDeviceId(); }
};

// The implementations, alive for the whole process.
struct Wiring {
  LobbyConnectionLink lobbyConnection;
  LobbyScreensLink lobbyScreens;
  MailboxInboxLink inbox;
  MainGameSlotSceneGate slotSceneGate;
  LobbyNoticesLink lobbyNotices;
  SlotResultsLink slotResults;
  SlotConfigLink slotConfigs;
  FishConnectionLink fishConnection;
  SlotReelModeLink reelMode;
  SlotResumedBetLink resumedBet;
  SlotLayerLink slotLayers;
  NativeDeviceId deviceId;
};

Wiring& TheWiring() {
  static Wiring wiring;
  return wiring;
}

// One required seam: its name and whether it is set.
struct Required {
  std::string_view name;
  std::function<bool()> set;
};

template <class Interface>
Required Seam() {
  return Required{seam::NameOf<Interface>(), [] { return seam::Get<Interface>() != nullptr; }};
}

const std::vector<Required>& RequiredList() {
  // Optional, and so not listed: ReelModeFollower, ResumedBetTaker, DeviceIdSource and SlotLayerTaker (tests of
  // the lower modules run without them), SlotConfigSelector (without it a
  // lobby tile's machine configuration is not made current, with a warning); PanelScenes and
  // net::FrameworkServices (test replacements of calls the lower modules make directly).
  static const std::vector<Required> list = {
      Seam<flow::LobbyConnection>(), Seam<flow::LobbyScreens>(), Seam<InboxSource>(),         Seam<SlotSceneGate>(),
      Seam<net::LobbyNotices>(),     Seam<net::SlotResults>(),   Seam<net::FishConnection>(),
  };
  return list;
}

}  // namespace

void ComposeClient(const ClientOptions& options) {
  Wiring& wiring = TheWiring();
  // The addresses the command line chose (empty: the shipped settings').
  if (!options.onlineLobbyUrl.empty()) SetOnlineLobbyUrl(options.onlineLobbyUrl);
  if (!options.fishServer.empty()) Network::SetAddressOverride(options.fishServer);
  // framework <- lobby (over the connection layer)
  seam::Set<flow::LobbyConnection>(&wiring.lobbyConnection);
  seam::Set<flow::LobbyScreens>(&wiring.lobbyScreens);
  seam::Set<InboxSource>(&wiring.inbox);
  seam::Set<SlotSceneGate>(&wiring.slotSceneGate);
  // net <- lobby, net <- slot
  seam::Set<net::LobbyNotices>(&wiring.lobbyNotices);
  seam::Set<net::SlotResults>(&wiring.slotResults);
  // net <- fish (the fish game's own connection)
  seam::Set<net::FishConnection>(&wiring.fishConnection);
  // framework <- slot (the lobby tiles' machine configurations)
  seam::Set<SlotConfigSelector>(&wiring.slotConfigs);
  // slot engine <- slot reels and session (the reels follow the mode stack; a resumed bet)
  seam::Set<ReelModeFollower>(&wiring.reelMode);
  seam::Set<ResumedBetTaker>(&wiring.resumedBet);
  // lobby <- slot (the lobby scene's canvas layer settings for the machines)
  seam::Set<SlotLayerTaker>(&wiring.slotLayers);
  // framework <- native plug-in (the machine code)
  seam::Set<Zolv::Varemo::DataStructure::DeviceIdSource>(&wiring.deviceId);
  // The framework's own content services (the language packs, the settings path, the layout mode).
  InstallContentServices();
}

std::vector<std::string_view> RequiredSeams() {
  std::vector<std::string_view> names;
  for (const Required& r : RequiredList()) names.push_back(r.name);
  return names;
}

std::vector<std::string_view> MissingSeams() {
  std::vector<std::string_view> names;
  for (const Required& r : RequiredList())
    if (!r.set()) names.push_back(r.name);
  return names;
}

bool CheckSeams() {
  const std::vector<std::string_view> missing = MissingSeams();
  for (std::string_view name : missing)
    engine::log::Error("[varemo] seam '{}' is not set; the client cannot start", name);
  return missing.empty();
}

}  // namespace varemo

#pragma once
// The lobby module's implementations of what the lower modules ask of the connection and the
// lobby: the boot's and SDK bridge's lobby connection, the game flow's lobby presentation, the
// badge tree's collect list, the slot-scene gate, and the connection layer's pushes to the
// lobby. The client's composition root (app/composition.cpp) creates one of each and hands it in.
#include <string>
#include <vector>

#include "framework/flow/boot_services.h"
#include "framework/flow/scene_loading.h"
#include "framework/ui/hint_node.h"
#include "net/seams.h"

/// The lobby connection: ClientSocket and its socket helpers.
class LobbyConnectionLink final : public Zolv::Varemo::GameFlow::LobbyConnection {
 public:
  bool ClientSocketExists() override;
  bool AdoptClientSocket(engine::GameObject& created) override;
  void ConnectToLobbySocket(std::function<void()> onConnected, std::function<void()> onClosed) override;
  bool IsLeavingLobby() override;
  void LeaveLobby() override;
  bool UseServer() override;
  bool IsFirstLogin() override;
  bool RequestPlayerInfo(std::function<void()> onRecord) override;
  void MainGameInitState() override;
  void TurnOffHeartBeat() override;
};

/// The lobby's presentation: the VIP level-up switcher and the marquee.
class LobbyScreensLink final : public Zolv::Varemo::GameFlow::LobbyScreens {
 public:
  void SwitchLevelUpToOverlay() override;
  void SwitchLevelUpToCamera() override;
  void ClearMarqueeList() override;
};

/// The mailbox's collect list over the mailbox socket helper (asked only while the client plays
/// against a server; offline nothing would answer).
class MailboxInboxLink final : public InboxSource {
 public:
  void RequestCollectList(std::function<void(const std::vector<InboxMessageInfo>&)> answer) override;
};

/// The slot-scene gate: open while the main-game helper holds the game server's scene data.
class MainGameSlotSceneGate final : public SlotSceneGate {
 public:
  bool SlotSceneLoadAllowed() override;
};

/// Server pushes for the lobby: marquee lines and VIP level-ups.
class LobbyNoticesLink final : public net::LobbyNotices {
 public:
  void AddMarqueeMessage(const lbyproto::MarqueeMsg& line) override;
  void AddLvlUpNotify(const lbyproto::VipLvlUp& lvlUp) override;
};

/// Switches the connection object on when it is created, with `urlTemplate` as its lobby URL
/// template (the executable's `--online`). Empty: the object template's own settings.
void SetOnlineLobbyUrl(std::string urlTemplate);
/// The URL template set by SetOnlineLobbyUrl (empty when none).
const std::string& GetOnlineLobbyUrl();

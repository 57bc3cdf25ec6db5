/*
 * Puts a replaceable std::function behind nearly every overridden method, so a test scripts only
 * the calls it cares about. While a function is unset, bool queries answer false and void
 * operations return without doing anything. Callbacks handed to an operation are moved on to the
 * test's function, which decides when, or whether, the code under test continues. The slot-scene
 * gate works with a plain flag instead.
 */
#pragma once
// Fakes of the interfaces the framework asks of the modules above it. Each operation calls the
// function of its name when one is set and otherwise answers as an absent service would.
#include <functional>
#include <string>
#include <vector>

#include "framework/flow/boot_services.h"
#include "framework/flow/scene_loading.h"
#include "framework/ui/hint_node.h"
#include "framework/ui/stackable_ui.h"
#include "framework/utility/seam.h"

/// A fake lobby connection.
struct FakeLobbyConnection : Zolv::Varemo::GameFlow::LobbyConnection {
  std::function<bool()> clientSocketExists;
  std::function<bool(engine::GameObject&)> adoptClientSocket;
  std::function<void(std::function<void()>, std::function<void()>)> connectToLobbySocket;
  std::function<bool()> isLeavingLobby;
  std::function<void()> leaveLobby;
  std::function<bool()> useServer;
  std::function<bool()> isFirstLogin;
  std::function<bool(std::function<void()>)> requestPlayerInfo;
  std::function<void()> mainGameInitState;
  std::function<void()> turnOffHeartBeat;

  // The emptiness check has to come first, because calling an empty std::function throws
  // std::bad_function_call. The other forwarding methods follow the same pattern.
  bool ClientSocketExists() override { return clientSocketExists && clientSocketExists(); }
  bool AdoptClientSocket(engine::GameObject& created) override {
    return adoptClientSocket && adoptClientSocket(created);
  }
  void ConnectToLobbySocket(std::function<void()> onConnected, std::function<void()> onClosed) override {
    // The first callback reports the open connection, the second its closing. A test can store
    // both and call them later to play out a connection that opens and then drops. With no
    // function set both are discarded, so the caller hears of neither.
    if (connectToLobbySocket) connectToLobbySocket(std::move(onConnected), std::move(onClosed));
  }
  bool IsLeavingLobby() override { return isLeavingLobby && isLeavingLobby(); }
  void LeaveLobby() override {
    if (leaveLobby) leaveLobby();
  }
  bool UseServer() override { return useServer && useServer(); }
  bool IsFirstLogin() override { return isFirstLogin && isFirstLogin(); }
  bool RequestPlayerInfo(std::function<void()> onRecord) override {
    // If the function is unset, the result is false and onRecord is never called, so a caller must
    // not wait for the record after a false answer.
    return requestPlayerInfo && requestPlayerInfo(std::move(onRecord));
  }
  void MainGameInitState() override {
    if (mainGameInitState) mainGameInitState();
  }
  void TurnOffHeartBeat() override {
    if (turnOffHeartBeat) turnOffHeartBeat();
  }
};

/// A fake of the lobby's presentation.
struct FakeLobbyScreens : Zolv::Varemo::GameFlow::LobbyScreens {
  std::function<void()> switchLevelUpToOverlay;
  std::function<void()> switchLevelUpToCamera;
  std::function<void()> clearMarqueeList;

  void SwitchLevelUpToOverlay() override {
    if (switchLevelUpToOverlay) switchLevelUpToOverlay();
  }
  void SwitchLevelUpToCamera() override {
    if (switchLevelUpToCamera) switchLevelUpToCamera();
  }
  void ClearMarqueeList() override {
    if (clearMarqueeList) clearMarqueeList();
  }
};

/// A fake mailbox: answers the collect-list request through `requestCollectList`.
struct FakeInboxSource : InboxSource {
  // The function receives the answer callback rather than returning a list, so a test can reply at
  // once, later or not at all. Unset, the request stays unanswered.
  std::function<void(std::function<void(const std::vector<InboxMessageInfo>&)>)> requestCollectList;
  void RequestCollectList(std::function<void(const std::vector<InboxMessageInfo>&)> answer) override {
    if (requestCollectList) requestCollectList(std::move(answer));
  }
};

/// A fake slot-scene gate.
struct FakeSlotSceneGate : SlotSceneGate {
  // Closed by default; a test that needs a slot scene to load has to set this first.
  bool allowed = false;
  bool SlotSceneLoadAllowed() override { return allowed; }
};

/// A fake loader of panel scenes.
struct FakePanelScenes : PanelScenes {
  std::function<void(const std::string&, std::function<void()>)> loadAdditiveScene;
  std::function<void(const std::string&)> unloadSceneAsync;
  // The failure callback is ignored and not passed on, so this fake can play a finished load or
  // one that never ends, but can't report a failed one.
  void LoadAdditiveScene(const std::string& name, std::function<void()> onLoaded,
                         std::function<void(const std::string&)> /*onFailed*/) override {
    if (loadAdditiveScene) loadAdditiveScene(name, std::move(onLoaded));
  }
  void UnloadSceneAsync(const std::string& name) override {
    if (unloadSceneAsync) unloadSceneAsync(name);
  }
};

#pragma once
// The game flow's states from the start of the application to the live lobby, and the template
// state SampleState. In boot order: StartUpState starts the account SDK; LogoState shows the
// logo scene and unloads the scene before it; CheckBundleState checks the content packages
// (the start-up scene's package components download them and call
// BundleUpdateForMono.DownLoadDone, which creates the connection object); BundleUpdate passes
// on; LoginState logs in through the SDK bridge, which opens the lobby connection; LobbyState
// creates the persistent lobby objects, fetches the player's record and preloads the lobby
// panels, then fires "LoadingLobby". After a return to the logo the flow runs through them
// again, and each later pass reuses what the first one created.
//
// The progress bar of the start-up screen follows the boot (fractions and texts below); every
// value that moves the bar is also written to the log as "[Boot] <percent>% <text>".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "framework/flow/game_state_base.h"
#include "framework/flow/scene_loading.h"

namespace engine::ui {
class SpriteAtlas;
}

namespace Zolv::Varemo::GameFlow {

/// Sets the start-up progress bar (it only rises) and logs the values that move it.
void SetBootProgress(float percent, const std::string& text);
/// Puts the start-up progress bar back to 0 (the package check starts from there).
void ResetBootProgress();

/// Exit status of a client whose boot could not go on.
inline constexpr int kBootFailedExitStatus = 3;

/// Ends a boot that cannot go on (a broken flow graph, a scene, template or catalogue the boot
/// needs): logs `reason` at error level and asks the application to stop with
/// kBootFailedExitStatus, instead of waiting forever for a step that will never come.
void StopBoot(const std::string& reason);

/// Registers the sprite-atlas request handler and starts the account SDK.
class StartUpState : public GameStateBase {
 public:
  void Process() override;
  /// Loads the atlas whose content-package key is `tag` and hands it to `callback` (never
  /// called when the load fails; the failure is logged).
  static void RequestAtlas(const std::string& tag,
                           std::function<void(std::shared_ptr<engine::ui::SpriteAtlas>)> callback);
};

/// Shows the logo scene and unloads the scene shown before it.
class LogoState : public GameStateBase {
 public:
  /// True until the logo state has run once in this process.
  static inline bool fristLogin = true;
  /// The scene to unload once the logo is shown.
  static inline std::string tempLastestScene;
  /// The scenes loaded before the lobby road on the first boot (the services and loading
  /// screens); they stay across returns to the logo. Recorded by the lobby state's first entry.
  static inline std::vector<std::string> bootScenes;

  void Process() override;
  /// The logo scene has loaded: unloads tempLastestScene and, after a return to the logo, every
  /// other scene the lobby road loaded (the lobby, its panels, a game's scenes), so the next
  /// pass loads them afresh; then moves on.
  void OnLogoLoaded();
};

/// Checks and downloads the content packages of the boot.
class CheckBundleState : public GameStateBase {
 public:
  /// Content-package keys to check (flow data); each package-check pass appends the language
  /// keys it does not hold yet.
  std::vector<std::string> AssetCheckKeys;

  void Process() override;
  /// Packages to check: queues the lobby language package and starts the size check.
  void OnFindNewBundle();
  /// Nothing to check: moves on at once.
  void OnNoNewBundle();
  /// Appends the language key of every downloaded game to AssetCheckKeys.
  void CheckLanguageBundles();

 private:
  /// Appends `key` to AssetCheckKeys unless it is listed already.
  void AddCheckKey(std::string key);

 public:
  void ReadFields(engine::Fields& fields) override;
};

/// Passes on at once.
class BundleUpdate : public GameStateBase {
 public:
  void Process() override;
};

/// Logs in through the SDK bridge; the bridge moves the flow on once the lobby connection is open.
class LoginState : public GameStateBase {
 public:
  void Process() override;
  /// Sets the progress and asks the bridge to log in.
  void Login();
};

/// Creates the persistent lobby objects (first entry only), fetches the player's record and
/// preloads the lobby panels; its work fires "LoadingLobby".
class LobbyState : public GameStateBase {
 public:
  /// True from the start of the panel preload until the lobby state is left.
  static inline bool IsInLobby = false;
  /// The lobby panel scenes to preload, in order (flow data).
  std::vector<SceneNameEnum> PreloadScenes;

  void Preload() override;
  void Process() override;
  void Clear() override;

  /// Leaves the lobby for the fish game.
  static void GoToFishGame();
  /// Leaves the lobby for a slot game.
  static void GoToSlotGame();

  /// True once the persistent lobby objects exist.
  bool LobbyInstanceSpawned() const { return _isLobbyInstanceSpawn; }

  void ReadFields(engine::Fields& fields) override;

 private:
  void OnLobbyInstanceCreated(engine::GameObject* created);
  void PreloadPanels();
  void OnPanelLoaded();

  bool _isLobbyInstanceSpawn = false;
  // True from the preparation until the state is left.
  bool _active = false;
  int _targetCount = 0;
  int _loadedCount = 0;
  // Counts the entries, so that callbacks of an earlier entry cannot finish a later one.
  uint64_t _entry = 0;
};

/// A template state: waits 3 seconds in its preparation, then moves on.
class SampleState : public GameStateBase {
 public:
  void Preload() override;
  void Process() override;
  void Clear() override;
  /// The preparation's wait routine.
  engine::Routine Test();
};

}  // namespace Zolv::Varemo::GameFlow

/// The download-done step of the start-up scene: creates the analytics manager and the
/// connection object (first pass only) and moves the flow on.
class BundleUpdateForMono : public engine::Component {
 public:
  /// The parent of the analytics manager's object.
  engine::Handle<engine::GameObject> _admRoot;

  /// Wired to the end of the package download.
  void DownLoadDone();

  void ReadFields(engine::Fields& fields) override;
};

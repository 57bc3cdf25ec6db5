#pragma once
// Scene loading of the game: the static scene loader with its record of loaded scene names,
// the scene components that load or unload a configured scene, the start-up progress bar with
// its rising-only percentage, and the names of the scenes the code names directly.
//
// The record of loaded names refuses a second load of a name that is loaded or loading. A name
// leaves it through the unload operations, and also as soon as its scene is no longer loaded
// by any road (a single-mode load that replaced it, a direct engine unload, a failed load), so
// such a scene can be loaded again.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/connection.h"
#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/packages/content_packages.h"
#include "engine/routine.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

/// Names of the scenes that components name directly.
struct SceneName {
  static constexpr std::string_view StartUp = "StartUp";
  static constexpr std::string_view Logo = "Logo";
  static constexpr std::string_view Lobby = "Lobby";
  static constexpr std::string_view LobbyInbox = "Lobby_Inbox_V3";
  static constexpr std::string_view LobbyNews = "Lobby_Event_V3";
  static constexpr std::string_view LobbyRank = "Lobby_Rank";
  static constexpr std::string_view LobbyChat = "Lobby_Chat_V3";
  static constexpr std::string_view LobbyMain = "Lobby_Main_V3";
  static constexpr std::string_view LobbyShop = "Lobby_Shop_V3";
  static constexpr std::string_view LobbyVip = "Lobby_Vip_V2";
  static constexpr std::string_view LobbyLoginGift = "Lobby_LoginGift";
  static constexpr std::string_view LobbyActivity = "Lobby_Activity";
  static constexpr std::string_view SlotGame_Fafafa_BetLevel = "SlotGame_Fafafa_BetLevel";
};

/// The lobby scenes by number; a member's name is its scene's name.
enum class SceneNameEnum : int32_t {
  Logo = 0,
  Lobby = 1,
  Lobby_Inbox_V3 = 2,
  Lobby_Rank = 3,
  Lobby_Chat_V3 = 4,
  Lobby_Main_V3 = 5,
  Lobby_Shop_V3 = 6,
  Lobby_Vip_V2 = 7,
  Lobby_LoginGift = 8,
  Lobby_Activity = 9,
};

/// The scene name of a SceneNameEnum value (empty for an unknown value).
std::string_view SceneNameOf(SceneNameEnum value);

/// Lets data name SceneNameEnum values by their names.
template <>
struct engine::EnumNames<SceneNameEnum> {
  static std::optional<SceneNameEnum> Parse(std::string_view name);
};

/// Whether the slot scene "SlotGame_Fafafa" may load yet: the connection layer's main-game
/// helper allows it once the game server's scene data has arrived. Handed in by the client's
/// composition root; without one the slot scene never loads.
class SlotSceneGate {
 public:
  static constexpr std::string_view kSeamName = "SlotSceneGate";
  virtual ~SlotSceneGate() = default;
  /// True once the slot scene may load.
  virtual bool SlotSceneLoadAllowed() = 0;
};

/// An object-template load in progress (a plain record nothing creates).
struct AnsynLoad {
  std::string name;
  bool IsStartLoad = false;
  bool IsLoaded = false;
};

/// The static scene loader; a component of the class hosts its routines.
class LoadSceneHelper : public engine::Component {
 public:
  /// Load progress (0..1).
  using Progress = std::function<void(float)>;
  /// Called when a scene has loaded.
  using Loaded = std::function<void()>;
  /// Called when a scene could not be loaded, with the reason.
  using Failed = std::function<void(const std::string& reason)>;

  /// Loads a scene in single mode: the queued packages download first; `onSceneLoaded` runs
  /// before the scene is activated. Refused (with a warning) while the name is recorded.
  static void LoadMainScene(const std::string& sceneName, Progress onSceneLoadingPercentage = {},
                            Loaded onSceneLoaded = {});
  /// Loads a scene additively: the queued packages download first; `onSceneLoaded` runs once
  /// the scene is active, `onSceneFailed` when it could not be loaded. Refused (with a warning)
  /// while the name is recorded.
  static void LoadAdditiveScene(const std::string& sceneName, Progress onSceneLoadingPercentage = {},
                                Loaded onSceneLoaded = {}, Failed onSceneFailed = {});
  /// Asks the engine to unload the scene (not waited for) and drops its name from the record;
  /// false (with an error line, the record unchanged) when the engine refuses.
  [[nodiscard]] static bool UnloadSceneAsync(const std::string& sceneName);
  /// Unloads on the host: the name leaves the record at once; `onSceneUnLoaded` runs at the end
  /// of the frame of the request.
  static void UnloadSceneAsync(const std::string& sceneName, Loaded onSceneUnLoaded);
  /// Drops a name from the record (panels call it when their scene object goes).
  static void CheckAndRemoveSceneRecord(const std::string& sceneName);
  /// The name recorded last (empty when none is recorded).
  static std::string LastestScene();
  /// Loads a scene of the built-in scene list in single mode, reporting progress on the bus.
  static engine::Routine LoadAsyncSceneLocal(std::string seneName);

  /// The recorded names, in load order (scenes no longer loaded are dropped first).
  static const std::vector<std::string>& RecordedSceneNames();
  /// The host component, or nullptr.
  static LoadSceneHelper* Host() { return _monoHelper.Get(); }
  /// Forgets the record (tests).
  static void ResetForTests();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static void Prune();
  static bool Recorded(const std::string& name);
  static engine::Routine MainRoutine(std::string name, Progress progress, Loaded loaded);
  static engine::Routine AdditiveRoutine(std::string name, Progress progress, Loaded loaded, Failed failed);
  static engine::Routine UnloadRoutine(std::string name, Loaded unloaded);

  static inline engine::Handle<LoadSceneHelper> _monoHelper;
  static inline std::vector<std::string> _recordedSceneName;
  static inline std::map<std::string, std::shared_ptr<engine::packages::SceneOperation>> _handles;
  // Names whose load routine runs and whose scene is not active yet (they stay recorded).
  static inline std::multiset<std::string> loading_;
};

/// Loads or unloads its configured scene additively, then fires a scene-wired event.
class SceneComponentHelper : public engine::Component {
 public:
  std::string _sceneName;
  engine::EventList _afterLoadScene;

  /// Loads `_sceneName` additively; fires `_afterLoadScene` when it is loaded.
  void LoadScene();
  /// The same for `sceneName`.
  void LoadScene(const std::string& sceneName);
  /// Loads `_sceneName`; fires `_afterLoadScene`, then calls `actOnLoaded`.
  void LoadScene(std::function<void()> actOnLoaded);
  /// As above; `actOnFailed` learns why when the scene cannot be loaded (no scene loader, the
  /// scene loaded already, or its load failed), so a caller waiting for it is never left waiting.
  void LoadScene(std::function<void()> actOnLoaded, std::function<void(const std::string& reason)> actOnFailed);
  /// Unloads `_sceneName` and logs "卸載" with the name.
  void UnloadScene();
  /// Unloads `sceneName` and logs "卸載" with the name.
  void UnloadScene(const std::string& sceneName);

  /// Data entry points: no argument for the configured scene, a text for a named one.
  void LoadSceneOp(const nlohmann::json& arg);
  void UnloadSceneOp(const nlohmann::json& arg);

  void ReadFields(engine::Fields& fields) override;
};

/// The start-up progress bar and its rising-only percentage.
class SceneProgressComponentHelper : public engine::Component {
 public:
  /// The typed-bus key of progress updates: (float percent, text detail).
  static constexpr std::string_view _broadcastKey = "PercentageUpd";
  /// The highest percentage announced so far.
  static inline float _currentPercent = 0.f;

  std::string _sceneName;
  engine::EventList _afterLoadScene;
  engine::Handle<engine::ui::Slider> _slider;
  engine::Handle<engine::ui::Text> _text;
  std::string _content;
  engine::Handle<engine::ui::Text> _textDetail;
  float _duration = 0.f;
  float _velocity = 0.f;
  /// End of the running bar animation (wall clock, milliseconds).
  std::int64_t _targetTime = 0;
  engine::RoutineHandle _sliderC;

  /// Logs "PERCENT:{0}"; a value above the highest so far is stored and announced.
  static void UpdateLogoPercentage(float percent, const std::string& detail);
  /// Loads `_sceneName` additively (not "SlotGame_Fafafa" before its scene data arrived).
  void LoadScene();
  /// Loads `sceneName` additively.
  void LoadScene(const std::string& sceneName);
  /// 1 "Going To Scene", then fires `_afterLoadScene`.
  void OnLoadSceneOver();
  void UnloadScene();
  void UnloadScene(const std::string& sceneName);
  /// Typed-bus handler: shows the detail and animates the bar towards `percent`.
  void PercentageUpdate(float percent, std::string detail);

  void LoadSceneOp(const nlohmann::json& arg);
  void UnloadSceneOp(const nlohmann::json& arg);
  void ReadFields(engine::Fields& fields) override;

  /// The whole percentage shown for `p` (truncated).
  static int WholePercent(float p);

 protected:
  void Start() override;

 private:
  engine::Routine Animate(float to);
  void Show(float p);
  engine::ScopedConnection percentage_;  // the progress key on the typed bus, from start
};

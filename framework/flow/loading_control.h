#pragma once
// The loading screen that covers a change of the whole scene: LoadingControl takes a change
// request from the trigger bus, shows the screen, downloads the queued packages, loads the new
// scene in single mode with progress, optionally plays a short fill of the bar, and hides the
// screen; LoadingScreen is the screen's view, driven only by bus events. LoadingControl also
// holds the flag that tells whether the last change has completed, and the relay through which
// replies of the fish game's text protocol wait for it.
//
// The relay keeps arrival order: replies held while a scene loads reach the bus in the order
// they arrived, the first time any of them finds the flag set.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

class LanguageToSprite;

/// Runs scene changes behind the loading screen.
class LoadingControl : public engine::Component {
 public:
  /// The last scene change has completed (process-wide).
  static inline bool IsDone = false;
  /// Suspend the audio mixer during a change (mobile devices only).
  bool PausedSound = false;
  /// Artificial fills played by this component (at most one).
  float LoadingCount = 0.f;
  /// Hide the loading screen when the load ends.
  bool autoClose = true;
  /// The scene being loaded.
  std::string seneName;

  /// "ChangeGameScene": text = scene name, object = optional boxed flag `autoClose`.
  void ChangeGameScene(const std::string& s, const engine::Boxed& o);
  /// The queued packages are down: starts the scene load.
  void OnCompleted();
  /// The scene load routine.
  engine::Routine LoadAsyncScene(std::string sceneName);
  /// The same for a scene of the built-in scene list.
  engine::Routine LoadAsyncScene_Local(std::string sceneName);

  /// The relay of one fish-protocol reply: broadcasts `eventID` with `parameter` once the last
  /// scene change has completed (at once when it has and nothing older waits), testing every
  /// second; held replies go out in arrival order.
  static engine::Routine CheckSceneLoadingStatus(std::string eventID, std::string parameter);
  /// Replies waiting in the relay.
  static std::size_t HeldReplies();
  /// Forgets held replies and the flag (tests).
  static void ResetForTests();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  engine::Routine Finish(bool playFill);
  /// Whether the device counts as mobile for the mixer pause: the audio focus utility's answer
  /// when one exists, else no.
  static bool Mobile();
  engine::ScopedConnection changeGameScene_;  // "ChangeGameScene", bound at creation

  struct HeldReply {
    std::string eventID;
    std::string parameter;
    std::weak_ptr<const void> waiter;  // the relay routine waiting for it
  };
  static std::deque<HeldReply>& Held();
  static void ReleaseHeld();
};

/// The loading screen's view.
class LoadingScreen : public engine::Component {
 public:
  engine::Handle<engine::ui::Image> BG;
  engine::Handle<LanguageToSprite> AD;
  engine::Handle<LanguageToSprite> Title;
  engine::Handle<engine::ui::Slider> Progress;
  engine::Handle<engine::ui::Image> ProgressFrame;
  engine::Handle<engine::GameObject> ProgressCursor;
  engine::Handle<engine::ui::Text> ProgressText;
  engine::Handle<engine::ui::Text> ProgressFileName;
  /// Background per hall, as "Atlas/Sprite" (3 empty entries at creation).
  std::vector<std::string> BGSprite = std::vector<std::string>(3);
  /// Title sprite key per hall (5 empty entries at creation).
  std::vector<std::string> TitleID = std::vector<std::string>(5);
  /// Bar fill: entry 0 for halls 1 and 2, entry 1 for the others.
  std::vector<std::string> ProgressType;
  /// Bar frame per hall.
  std::vector<std::string> ProgressFrameType;
  /// Cursor: entry 0 for halls 1 and 2, entry 1 for the others.
  std::vector<std::string> CursorType;
  /// Sprite keys of the advertising pictures.
  std::vector<std::string> AdID;
  bool AdEnable = false;
  /// The zero-based hall index of the page shown.
  int32_t pavilion_id = 0;

  /// "ShowLoadingPage": text = the 1-based hall number.
  void ShowLoadingPage(const std::string& s, const engine::Boxed& o);
  /// "LoadingScreenProgessUpdate": object = a number 0..1.
  void LoadingScreenProgessUpdate(const std::string& s, const engine::Boxed& o);
  /// "SetFileName": text = the line under the bar.
  void SetFileName(const std::string& s, const engine::Boxed& o);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  std::vector<engine::ScopedConnection> connections_;  // the three bus events, bound at creation
};

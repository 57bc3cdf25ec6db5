#pragma once
// The fish table's camera rig: CameraRotateContol tilts the camera between the flat view and the
// look-down view on "ChangeView" (and locks the choice while a skill or bonus game runs),
// ShakeCamera shakes its object for a number of short sine cycles on "ShakeTrigger", and
// CameraScaleControl announces every change of the screen size as "SetAspectRatio", and RotTest
// turns the table (camera and interface) by -90 degrees on a portrait screen, with the canvas
// reference size to match, and back on a landscape one.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine::ui {
class CanvasScaler;
}

/// Tilts the table camera between view 0 (flat) and view 1 (look-down).
class CameraRotateContol : public engine::Component {
 public:
  /// The last one created.
  static inline CameraRotateContol* instance = nullptr;
  /// Camera pitch in degrees of view 0 and view 1.
  std::vector<float> LimitX = {0, 90};
  engine::Vec3 oriPos{0, 0, 2};
  /// The current view, 0 or 1.
  int32_t IsLookDown = 0;
  /// False while the camera turns.
  bool CanChange = true;
  /// False while a skill or bonus game locks the view.
  bool NotLockSatate = true;

  /// "ChangeView": turns to view "0" or "1".
  void ChangeView(const std::string& s, const engine::Boxed& o);
  /// "SetBonusGameStopChangeVeiw": "true" locks the view, anything else unlocks it.
  void SetBonusGameStopChangeview(const std::string& s, const engine::Boxed& o);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine MoveCamera(float targerX);
  std::vector<engine::ScopedConnection> events_;
};

/// Shakes its object in position and angle.
class ShakeCamera : public engine::Component {
 public:
  engine::Vec3 positionShake{}, angleShake{};
  float cycleTime = 0.1f;
  int32_t cycleCount = 6;
  /// Keeps the full amplitude in every cycle.
  bool fixShake = false;
  bool unscaleTime = false;
  /// A full sine (both directions) instead of a half sine.
  bool bothDir = true;
  /// When > 0, rounded, it replaces cycleCount at every start.
  float fCycleCount = 0;
  /// Stop resetting the pose once the shake has ended.
  bool autoDisable = true;
  float currentTime = 0;
  int32_t curCycle = 0;
  engine::Vec3 curPositonShake{}, curAngleShake{};
  float curFovShake = 0;
  /// Rest local position of the shaken object.
  engine::Vec3 startPosition{};
  engine::Vec3 startAngles{};
  bool canShake = false;

  /// "ShakeTrigger": starts a shake (the object is the number of cycles).
  void Shaketrigger(const std::string& s, const engine::Boxed& o);
  /// Restarts the shake from cycle 0 (enables a disabled component instead).
  void Restart();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void RestPose();
  engine::ScopedConnection event_;
};

/// Announces each change of the screen size as "SetAspectRatio" (width / height).
class CameraScaleControl : public engine::Component {
 public:
  float _width = 0, _height = 0;

 protected:
  void Start() override;
  void LateUpdate() override;
};

/// Turns the world camera and the interface root by -90 degrees while the screen is portrait
/// (reference size 720 x 1280, matching the width) and back while it is landscape (1280 x 720,
/// matching the height, the interface scaled to the canvas), after every frame's updates.
class RotTest : public engine::Component {
 public:
  engine::Handle<engine::GameObject> Camera;
  /// The interface root (a child of the canvas, laid out at 1280 x 720).
  engine::Handle<engine::GameObject> UI;
  engine::Handle<engine::ui::CanvasScaler> Canvas_Scaler;
  engine::Handle<engine::GameObject> UI_Camera;
  /// `UI` and its parent, taken at start.
  engine::Handle<engine::GameObject> UI_Rect, UI_Canvas;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void LateUpdate() override;
};

/// Registers the camera and background types.
void RegisterFishCameraTypes();

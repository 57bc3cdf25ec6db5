#pragma once
// The scrolling background of the fish table: a row of background pictures that slides by one
// picture width at each fish wave ("ChangeScene"), and a foreground layer kept aligned with the
// background as seen from the camera. Reaching the last picture re-orders the row so that it
// becomes the first and the scroll can go on without end.
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace VevaVivu4::BackgroundScroll {

/// A flat picture of the background or foreground: a rectangle of `size` world units (at unit
/// scale) centred on its object.
class BackgroundSprite : public engine::Component {
 public:
  engine::Vec2 size{1280, 720};
  /// World width (the size times the object's scale).
  float Width() const;
  /// World x of the left edge.
  float MinX() const;
  /// World z of the far edge (the picture lies flat facing the camera, so its own z).
  float MaxZ() const;
  void ReadFields(engine::Fields& fields) override;
};

/// A background picture and its foreground picture.
struct AlignmentPair {
  engine::Handle<BackgroundSprite> PivotBack, PivotFront;
  void ReadFields(engine::Fields& fields);
};

/// Keeps the foreground row aligned with the background row as seen from the camera.
class BackgroundAlignment : public engine::Component {
 public:
  std::vector<AlignmentPair> _alignDatas;
  engine::Handle<engine::GameObject> _rootFront;
  engine::Handle<BackgroundSprite> _pivotBack, _pivotFront;
  engine::Handle<engine::GameObject> _testCamera;
  std::map<const engine::GameObject*, AlignmentPair> _alignDatasMapping;
  bool _functionInit = false;
  float _functionSlope = 0, _functionOffset = 0;

  /// Width of the current foreground picture.
  float _fronegroundWidth() const;
  /// Lays the foreground pictures out in the order of `backs` and aligns.
  void ChangeBackgroundSort(engine::Vec3 cameraPos, const std::vector<engine::Handle<engine::GameObject>>& backs);
  void UpdateAlignment(engine::Vec3 cameraPos);
  /// The line through two points in the x-z plane.
  void UpdateLineFunction(engine::Vec3 startPoint, engine::Vec3 endPoint);
  /// The point of the line at depth z (zero, with a warning, before the line is set or when it is parallel to x).
  engine::Vec3 GetPositionOnLine(float zDeep);
  void TestRightAligment();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  void Align(engine::Vec3 c);
};

/// Slides the background row by one picture at each "ChangeScene".
class BackgroundScrollHandler : public engine::Component {
 public:
  /// The background pictures, left to right.
  std::vector<engine::Handle<engine::GameObject>> _backgroundsTrans;
  /// Parent of the backgrounds; the object that moves.
  engine::Handle<engine::GameObject> _backgroundRoot;
  engine::Handle<BackgroundAlignment> _backgroundAlignment;
  /// The picture whose width is the scroll step.
  engine::Handle<BackgroundSprite> _standardBackground;
  /// World units per second; the sign is the direction.
  float _moveSpeed = -640;
  bool _allowLoop = false;
  float _backgroundWidthOffset = 0;
  std::deque<engine::Handle<engine::GameObject>> _waitForChangePos;
  bool _moving = false;
  engine::Vec3 _targetPos{};
  int32_t _targetIndex = 0;

  /// "ChangeScene": scrolls to the next picture (nothing while a scroll runs).
  void StartChangeBackground(const std::string& s, const engine::Boxed& o);
  /// Starts a scroll, for trying the row by hand.
  void TestStartMove();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine IEChangeBackground();
  void Reorder();
  engine::Vec3 CameraPos() const;
  engine::ScopedConnection event_;
  engine::RoutineHandle move_;
};

}  // namespace VevaVivu4::BackgroundScroll

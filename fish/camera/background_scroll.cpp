/*
 * Slides a row of background pictures one picture width at a time and shifts a foreground row so
 * that its left edge stays on the camera's line of sight to the background's left edge. A scene
 * change event starts a coroutine that moves the background root each frame and asks for a new
 * alignment after each step. When the last picture is reached, the row is rebuilt with that
 * picture first and the foreground is laid out again in the same order. The picture lookup must be
 * filled before the first layout, which happens when the handler starts.
 */
#include "fish/camera/background_scroll.h"

#include <cmath>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/camera.h"
#include "fish/camera/table_camera.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"

namespace VevaVivu4::BackgroundScroll {

// ---- pictures ----

void BackgroundSprite::ReadFields(engine::Fields& f) { f.Read("size", size); }

// The scale's sign is dropped, so a mirrored picture still has a positive width: size 1280 at
// scale -0.5 gives 640.
float BackgroundSprite::Width() const { return size.x * std::fabs(transform().LossyScale().x); }

float BackgroundSprite::MinX() const { return transform().Position().x - Width() / 2; }

float BackgroundSprite::MaxZ() const { return transform().Position().z; }

void AlignmentPair::ReadFields(engine::Fields& f) {
  f.Read("PivotBack", PivotBack);
  f.Read("PivotFront", PivotFront);
}

// ---- alignment ----

void BackgroundAlignment::ReadFields(engine::Fields& f) {
  f.Read("_alignDatas", _alignDatas);
  f.Read("_rootFront", _rootFront);
  f.Read("_testCamera", _testCamera);
}

void BackgroundAlignment::Awake() {
  // Keyed by the background's game object, because the handler's row holds game objects. A pair
  // without a background is left out, and of two pairs with the same background the later one
  // wins.
  for (const AlignmentPair& pair : _alignDatas)
    if (pair.PivotBack.Get() != nullptr) _alignDatasMapping[&pair.PivotBack->gameObject()] = pair;
}

float BackgroundAlignment::_fronegroundWidth() const { return _pivotFront.Get() ? _pivotFront->Width() : 0.f; }

// Foreground pictures are first taken off the root, so those without a partner in `backs` stay
// behind and no longer follow it.
void BackgroundAlignment::ChangeBackgroundSort(engine::Vec3 cameraPos,
                                               const std::vector<engine::Handle<engine::GameObject>>& backs) {
  engine::GameObject* root = _rootFront.Get();
  if (root == nullptr) return;
  for (const AlignmentPair& pair : _alignDatas)
    if (pair.PivotFront.Get()) pair.PivotFront->transform().SetParent(&transform(), true);
  // The root goes back to x 0 before the pictures are attached; otherwise the shift of the last
  // alignment would be added into their places.
  root->transform().localPosition = {0, 0, root->transform().localPosition.z};
  for (std::size_t i = 0; i < backs.size(); ++i) {
    auto it = backs[i].Get() ? _alignDatasMapping.find(backs[i].Get()) : _alignDatasMapping.end();
    if (it == _alignDatasMapping.end() || it->second.PivotFront.Get() == nullptr) continue;
    // The first picture sets the pivots before the width is read below, since that width comes
    // from `_pivotFront`. If the first entry has no partner, the former pivots stay in use.
    if (i == 0) {
      _pivotBack = it->second.PivotBack;
      _pivotFront = it->second.PivotFront;
    }
    engine::Transform& front = it->second.PivotFront->transform();
    // All places are multiples of the first foreground's width: at width 1280 they are 0, 1280 and
    // 2560. A skipped entry still uses up its index and leaves a gap.
    front.SetPosition({_fronegroundWidth() * static_cast<float>(i), 0, front.Position().z});
    front.SetParent(&root->transform(), true);
  }
  Align(cameraPos);
}

void BackgroundAlignment::UpdateAlignment(engine::Vec3 cameraPos) { Align(cameraPos); }

void BackgroundAlignment::UpdateLineFunction(engine::Vec3 a, engine::Vec3 b) {
  const float dx = b.x - a.x;
  if (dx == 0) {
    // Straight ahead of the camera: no slope in x (the line keeps its last form).
    engine::log::Warning("[BackgroundAlignment] the line through the camera has no x extent; kept as it was");
    return;
  }
  // The line is z = slope * x + offset. From a camera at x 0, z -10 to an edge at x -640, z 90,
  // the slope is 100 / -640 = -0.15625 and the offset is -10.
  _functionSlope = (b.z - a.z) / dx;
  _functionOffset = a.z - a.x * _functionSlope;
  _functionInit = true;
}

engine::Vec3 BackgroundAlignment::GetPositionOnLine(float zDeep) {
  if (!_functionInit) {
    engine::log::Warning("Line function has not initialized");
    return {};
  }
  if (_functionSlope == 0) {
    // A flat line meets other depths nowhere.
    engine::log::Warning("[BackgroundAlignment] the line has slope 0; no point at depth {}", zDeep);
    return {};
  }
  // Solves the line for x. With slope -0.15625 and offset -10, depth 40 gives 50 / -0.15625 =
  // -320.
  return {(zDeep - _functionOffset) / _functionSlope, 0, zDeep};
}

// Draws the line from the camera to the left edge of the first background and finds where it
// crosses the foreground's depth. Nothing moves when a pivot or the root is absent, or when the
// line gives no usable crossing.
void BackgroundAlignment::Align(engine::Vec3 c) {
  if (_pivotBack.Get() == nullptr || _pivotFront.Get() == nullptr || _rootFront.Get() == nullptr) return;
  const engine::Vec3 e{_pivotBack->MinX(), 0, _pivotBack->MaxZ()};
  // Cleared first because UpdateLineFunction leaves the flag alone when it fails; a line from an
  // earlier frame would otherwise pass the check below.
  _functionInit = false;
  UpdateLineFunction(c, e);
  if (!_functionInit || _functionSlope == 0) return;
  const engine::Vec3 p = GetPositionOnLine(_pivotFront->transform().Position().z);
  engine::Transform& root = _rootFront->transform();
  // Pictures are centred on their objects, so half a width is added to bring the left edge to p.x:
  // a crossing at -320 with a 640 wide foreground puts the root at x 0.
  root.localPosition = {p.x + _pivotFront->Width() / 2, 0, root.localPosition.z};
}

// Aligns with the current pivots from the test camera's position, or from the world origin when
// none is set.
void BackgroundAlignment::TestRightAligment() {
  if (_alignDatas.empty()) {
    engine::log::Info("無對齊校正資料");
    return;
  }
  Align(_testCamera.Get() ? _testCamera->transform().Position() : engine::Vec3{});
}

// ---- scroll ----

void BackgroundScrollHandler::ReadFields(engine::Fields& f) {
  f.Read("_backgroundsTrans", _backgroundsTrans);
  f.Read("_backgroundRoot", _backgroundRoot);
  f.Read("_backgroundAlignment", _backgroundAlignment);
  f.Read("_standardBackground", _standardBackground);
  f.Read("_moveSpeed", _moveSpeed);
  f.Read("_allowLoop", _allowLoop);
}

void BackgroundScrollHandler::Awake() {
  // Without a standard picture the step is 0, and a scroll then ends in its first frame with the
  // root at x 0.
  _backgroundWidthOffset = _standardBackground.Get() ? _standardBackground->Width() : 0.f;
  event_ = TriggerManager::Connect(TriggerIDCollection::SceneControl::ChangeScene,
                                   TriggerCallBack::Bind(this, &BackgroundScrollHandler::StartChangeBackground), {});
}

void BackgroundScrollHandler::Start() {
  if (_backgroundAlignment.Get()) _backgroundAlignment->ChangeBackgroundSort(CameraPos(), _backgroundsTrans);
}

void BackgroundScrollHandler::OnDestroy() { event_ = {}; }

// Prefers the engine's main camera, then the table's rotating camera, and last a fixed point 10
// units in front of the origin.
engine::Vec3 BackgroundScrollHandler::CameraPos() const {
  if (engine::ui::Camera* main = engine::ui::Camera::Main()) return main->transform().Position();
  if (CameraRotateContol::instance != nullptr) return CameraRotateContol::instance->transform().Position();
  return {0, 0, -10};
}

void BackgroundScrollHandler::TestStartMove() { StartChangeBackground("", {}); }

void BackgroundScrollHandler::StartChangeBackground(const std::string&, const engine::Boxed&) {
  engine::log::Info(">>> 暫時關閉切換場景功能");
  if (_moving || _backgroundRoot.Get() == nullptr) return;
  engine::log::Info("開始轉換背景，目標:{}號場景圖", _targetIndex);
  int32_t n = _targetIndex + 1;
  // Reorder sets the index back to 0 whenever the last picture is reached, so a row of two or more
  // pictures does not run past its end here; a single picture does.
  if (n < 0 || n >= static_cast<int32_t>(_backgroundsTrans.size())) {
    if (!_allowLoop) {
      engine::log::Info("已達最後一張場景圖");
      return;
    }
    // Past the end with looping allowed: back to the first picture, the other way round.
    _moveSpeed = -_moveSpeed;
    n = 0;
  }
  _targetIndex = n;
  // The target is counted from the row's start, not from the present place, so errors do not add
  // up: width 1280 and n = 2 give x -2560.
  _targetPos = {-_backgroundWidthOffset * static_cast<float>(n), 0, _backgroundRoot->transform().localPosition.z};
  _moving = true;
  move_ = StartCoroutine(IEChangeBackground());
}

engine::Routine BackgroundScrollHandler::IEChangeBackground() {
  // Distance covered so far, summed without sign so that the same end test serves both directions.
  // At width 1280 and speed -640 a scroll takes about two seconds.
  float d = 0;
  while (true) {
    co_await engine::EndOfFrame{};
    engine::Transform& root = _backgroundRoot->transform();
    const float step = engine::Time::deltaTime * _moveSpeed;
    if (d + std::fabs(step) < _backgroundWidthOffset) {
      root.localPosition.x += step;
      if (_backgroundAlignment.Get()) _backgroundAlignment->UpdateAlignment(CameraPos());
      d += std::fabs(step);
      continue;
    }
    // The step that would reach or pass the full width is replaced by the exact target, which
    // removes any overshoot from a long frame.
    root.localPosition = _targetPos;
    if (_backgroundAlignment.Get()) _backgroundAlignment->UpdateAlignment(CameraPos());
    if (_targetIndex == static_cast<int32_t>(_backgroundsTrans.size()) - 1) Reorder();
    _moving = false;
    co_return;
  }
}

// Turns a row A B C into C A B without moving C on screen. With width 1280 and C at world x 0, A
// goes to 1280 and B to 2560. The row must not be empty; the caller's index test ensures that, as
// the index is at least 0.
void BackgroundScrollHandler::Reorder() {
  engine::Transform& root = _backgroundRoot->transform();
  // The pictures wait under the root's parent, or under this object if there is none, so that they
  // do not move along when the root is reset.
  engine::Transform& holder = root.Parent() != nullptr ? *root.Parent() : transform();
  std::vector<engine::Handle<engine::GameObject>> list = std::move(_backgroundsTrans);
  _backgroundsTrans.clear();
  engine::Handle<engine::GameObject> last = list.back();
  list.pop_back();
  if (last.Get()) last->transform().SetParent(&holder, true);
  _waitForChangePos.push_back(last);
  engine::Vec3 previous = last.Get() ? last->transform().Position() : engine::Vec3{};
  // Each picture is placed one width right of the one before and keeps its own depth. Empty
  // handles are skipped before `previous` advances, so they leave no gap.
  for (const auto& b : list) {
    if (b.Get() == nullptr) continue;
    b->transform().SetParent(&holder, true);
    previous = previous + engine::Vec3{_backgroundWidthOffset, 0, 0};
    b->transform().SetPosition({previous.x, previous.y, b->transform().Position().z});
    _waitForChangePos.push_back(b);
  }
  // Index 0 belongs to root x 0, so the root is reset while the pictures are detached. The next
  // scroll then goes to minus one width again.
  root.localPosition = {0, 0, root.localPosition.z};
  while (!_waitForChangePos.empty()) {
    engine::Handle<engine::GameObject> b = _waitForChangePos.front();
    _waitForChangePos.pop_front();
    if (b.Get() == nullptr) continue;
    b->transform().SetParent(&root, true);
    _backgroundsTrans.push_back(b);
  }
  _targetIndex = 0;
  if (_backgroundAlignment.Get()) _backgroundAlignment->ChangeBackgroundSort(CameraPos(), _backgroundsTrans);
}

}  // namespace VevaVivu4::BackgroundScroll

/*
 * Drives the table's camera and its fit to the screen through four independent components. Events
 * start the view tilt and the shake: the tilt runs as a coroutine, while the shake only sets state
 * that its per-frame update plays out. The other two read the screen size after each frame's
 * updates, one to broadcast a changed ratio, the other to turn the cameras and interface for
 * portrait or landscape. The registration at the end also enters the scrolling background's types.
 */
#include "fish/camera/table_camera.h"

#include <cmath>
#include <numbers>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/system_info.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "fish/camera/background_scroll.h"
#include "fish/fish_events.h"
#include "fish/lobby/player_data.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"

// ---- view turn ----

void CameraRotateContol::ReadFields(engine::Fields& f) {
  f.Read("LimitX", LimitX);
  f.Read("oriPos", oriPos);
}

void CameraRotateContol::Awake() { instance = this; }

void CameraRotateContol::Start() {
  events_.push_back(TriggerManager::Connect(fish_events::kChangeView,
                                            TriggerCallBack::Bind(this, &CameraRotateContol::ChangeView), {}));
  events_.push_back(
      TriggerManager::Connect(fish_events::kSetBonusGameStopChangeVeiw,
                              TriggerCallBack::Bind(this, &CameraRotateContol::SetBonusGameStopChangeview), {}));
  // Only pavilion id 5 moves the camera object, to world z 38; otherwise, or without player data,
  // it stays where it was placed.
  if (const PlayerData* data = PlayerData::Instance(); data != nullptr && data->pavilion_id == 5)
    transform().SetPosition({0, 0, 38});
}

void CameraRotateContol::OnDestroy() {
  events_.clear();
  // The pointer is cleared only if it still names this object, so destroying an older camera does
  // not drop a newer one.
  if (instance == this) instance = nullptr;
}

// The text must be an index into LimitX: with two entries "0" and "1" are accepted, while "2",
// "-1" or a word is logged and ignored.
void CameraRotateContol::ChangeView(const std::string& s, const engine::Boxed&) {
  const std::optional<int64_t> v = engine::ParseInt64(s);
  if (!v || *v < 0 || *v >= static_cast<int64_t>(LimitX.size())) {
    engine::log::Warning("[CameraRotateContol] view \"{}\" is not one of the {} views; ignored", s, LimitX.size());
    return;
  }
  // Requests during a turn or a lock are dropped, not stored for later, and so is a request for
  // the view already chosen.
  if (!CanChange || !NotLockSatate || *v == IsLookDown) return;
  StopAllCoroutines();
  IsLookDown = static_cast<int32_t>(*v);
  CanChange = false;
  StartCoroutine(MoveCamera(LimitX[static_cast<std::size_t>(IsLookDown)]));
  // The new view is announced when the turn begins, not when it ends. The toggle is switched off
  // with it and comes back when MoveCamera finishes.
  TriggerManager::Broadcast(fish_events::kSetIsLookDown, TriggerType::Trigger, std::to_string(IsLookDown));
  TriggerManager::Broadcast(fish_events::kChangeView_Toggle, TriggerType::UnTrigger);
}

// Each frame covers 5% of the angle still left, so the turn starts fast and slows down. From 0 to
// 90 the first steps reach 4.5 and 8.775 degrees, and after 88 frames less than 1 degree is left,
// which the last assignment closes.
engine::Routine CameraRotateContol::MoveCamera(float target) {
  float t = transform().Rotation().EulerAngles().x;
  // Brings the pitch into the range around 0: a reading of 350 becomes -10, so a turn to 0 covers
  // 10 degrees instead of sweeping back through 350.
  if (t > 180) t -= 360;
  while (std::fabs(t - target) > 1.f) {
    co_await engine::EndOfFrame{};
    t += (target - t) * 0.05f;
    transform().localRotation = engine::Quat::Euler({t, 0, 0});
  }
  transform().localRotation = engine::Quat::Euler({target, 0, 0});
  CanChange = true;
  // If a lock arrived during the turn, the toggle stays off here and the later unlock switches it
  // on.
  if (NotLockSatate) TriggerManager::Broadcast(fish_events::kChangeView_Toggle, TriggerType::Trigger);
}

// A lock blocks new requests but does not stop a turn already under way, which still runs to its
// target angle.
void CameraRotateContol::SetBonusGameStopChangeview(const std::string& s, const engine::Boxed&) {
  if (s == "true" || s == "True") {
    NotLockSatate = false;
    TriggerManager::Broadcast(fish_events::kChangeView_Toggle, TriggerType::UnTrigger);
  } else {
    NotLockSatate = true;
    TriggerManager::Broadcast(fish_events::kChangeView_Toggle, TriggerType::Trigger);
  }
}

// ---- shake ----

void ShakeCamera::ReadFields(engine::Fields& f) {
  f.Read("positionShake", positionShake);
  f.Read("angleShake", angleShake);
  f.Read("cycleTime", cycleTime);
  f.Read("cycleCount", cycleCount);
  f.Read("fixShake", fixShake);
  f.Read("unscaleTime", unscaleTime);
  f.Read("bothDir", bothDir);
  f.Read("fCycleCount", fCycleCount);
  f.Read("autoDisable", autoDisable);
  f.Read("startPosition", startPosition);
}

void ShakeCamera::Start() {
  event_ =
      TriggerManager::Connect(fish_events::kShakeTrigger, TriggerCallBack::Bind(this, &ShakeCamera::Shaketrigger), {});
}

void ShakeCamera::OnDestroy() { event_ = {}; }

// The rest position is the configured `startPosition`, while the rest angles are those read when
// the last shake was triggered.
void ShakeCamera::RestPose() {
  transform().localPosition = startPosition;
  transform().SetLocalEulerAngles(startAngles);
}

// Only prepares the state; Update does the moving. A count given with the event stays in
// `cycleCount` for later triggers that bring none, and a value that is not a number leaves the
// former count in place.
void ShakeCamera::Shaketrigger(const std::string&, const engine::Boxed& o) {
  canShake = true;
  currentTime = 0;
  curCycle = 0;
  if (o.HasValue()) {
    try {
      cycleCount = engine::ToInt32(o);
    } catch (const std::exception&) {
      engine::log::Warning("[ShakeCamera] \"ShakeTrigger\" with a count that is not a number ({})", o.TypeName());
    }
  }
  curPositonShake = positionShake;
  curAngleShake = angleShake;
  startAngles = transform().LocalEulerAngles();
  // Applied last, so a positive `fCycleCount` overrides even the count sent with the event; 2.6
  // becomes 3 cycles.
  if (fCycleCount > 0) cycleCount = static_cast<int32_t>(std::lround(fCycleCount));
}

void ShakeCamera::Restart() {
  // For a disabled component this only enables it; counters, amplitudes and pose are left as they
  // are.
  if (!Enabled()) {
    SetEnabled(true);
    return;
  }
  currentTime = 0;
  curCycle = 0;
  curPositonShake = positionShake;
  curAngleShake = angleShake;
  RestPose();
  if (fCycleCount > 0) cycleCount = static_cast<int32_t>(std::lround(fCycleCount));
}

void ShakeCamera::Update() {
  const engine::Vec3 zero{};
  if (curCycle >= cycleCount) {
    // With `autoDisable` the rest pose is written once and the flag cleared; without it the pose
    // is written again every frame after the shake has ended.
    if (canShake) {
      if (autoDisable) canShake = false;
      RestPose();
    }
    return;
  }
  if (!canShake) return;
  currentTime += unscaleTime ? engine::Time::unscaledDeltaTime : engine::Time::deltaTime;
  // A long frame may finish several cycles, and the rest of the time is carried over: 0.25 s at a
  // cycle time of 0.1 counts two cycles and leaves 0.05. The test for a positive cycle time keeps
  // the loop from running forever.
  while (cycleTime > 0 && currentTime >= cycleTime) {
    currentTime -= cycleTime;
    ++curCycle;
    if (curCycle >= cycleCount) {
      RestPose();
      return;
    }
    if (!fixShake) {
      // The amplitude falls in equal steps per finished cycle: of 6 cycles the first runs at full
      // strength, and after two the factor is 4 / 6. The division is sound because `cycleCount` is
      // above `curCycle` here.
      const float left = static_cast<float>(cycleCount - curCycle) / static_cast<float>(cycleCount);
      if (!(positionShake == zero)) curPositonShake = positionShake * left;
      if (!(angleShake == zero)) curAngleShake = angleShake * left;
    }
  }
  // A full sine swings to both sides, a half sine to one side only, and both are back at 0 when
  // the cycle ends. With a 0.1 s cycle the first peak comes at 0.025 s or 0.05 s.
  const float k = bothDir ? 2.f * std::numbers::pi_v<float> : std::numbers::pi_v<float>;
  const float s = std::sin(currentTime * k / cycleTime);
  // A zero shake vector leaves its part of the pose unwritten during the shake, though RestPose
  // sets both parts at the end.
  if (!(positionShake == zero)) transform().localPosition = startPosition + curPositonShake * s;
  if (!(angleShake == zero)) transform().SetLocalEulerAngles(startAngles + curAngleShake * s);
}

// ---- aspect ----

void CameraScaleControl::Start() {
  engine::SystemInfo::SetSleepTimeout(engine::SystemInfo::kNeverSleep);
  // The starting size is only the basis for comparison, so no ratio is broadcast until the size
  // differs from it.
  _width = static_cast<float>(engine::SystemInfo::ScreenWidth());
  _height = static_cast<float>(engine::SystemInfo::ScreenHeight());
}

void CameraScaleControl::LateUpdate() {
  const float w = static_cast<float>(engine::SystemInfo::ScreenWidth());
  const float h = static_cast<float>(engine::SystemInfo::ScreenHeight());
  if (w == _width && h == _height) return;
  _width = w;
  _height = h;
  // The ratio travels as the event's object, about 1.78 for 1280 x 720; a height of 0 sends 0
  // instead of dividing.
  TriggerManager::Broadcast(framework_events::kSetAspectRatio, TriggerType::Trigger, "",
                            engine::Boxed(h != 0 ? w / h : 0.f));
  engine::log::Info(">>> width：{}/height：{}", w, h);
}

// ---- portrait turn ----

void RotTest::ReadFields(engine::Fields& f) {
  f.Read("Camera", Camera);
  f.Read("UI", UI);
  f.Read("Canvas_Scaler", Canvas_Scaler);
  f.Read("UI_Camera", UI_Camera);
}

void RotTest::Start() {
  UI_Rect = UI;
  engine::GameObject* ui = UI.Get();
  engine::Transform* parent = ui != nullptr ? ui->transform().Parent() : nullptr;
  // The canvas is taken to be the interface root's parent. Without one the handle stays empty, and
  // LateUpdate leaves out the interface scale and the interface camera.
  UI_Canvas = parent != nullptr ? engine::Handle<engine::GameObject>(&parent->gameObject())
                                : engine::Handle<engine::GameObject>();
}

// Everything is written again each frame, so changes made elsewhere to these rotations or scaler
// values do not last. A square screen counts as landscape.
void RotTest::LateUpdate() {
  const bool portrait = engine::SystemInfo::ScreenWidth() < engine::SystemInfo::ScreenHeight();
  const float a = portrait ? -90.f : 0.f;
  const engine::Quat turn = engine::Quat::Euler({0, 0, a});
  if (engine::GameObject* camera = Camera.Get()) camera->transform().SetRotation(turn);
  if (engine::GameObject* ui = UI.Get()) ui->transform().SetRotation(turn);
  if (engine::ui::CanvasScaler* scaler = Canvas_Scaler.Get()) {
    scaler->referenceResolution = portrait ? engine::Vec2{720, 1280} : engine::Vec2{1280, 720};
    scaler->matchWidthOrHeight = portrait ? 0.f : 1.f;
  }
  engine::GameObject* canvas = UI_Canvas.Get();
  engine::Vec2 size{};
  if (canvas != nullptr) size = engine::ui::RectTransformUtility::RectSize(canvas->transform());
  // Stretches the 1280 x 720 interface over the canvas: a 1600 x 720 canvas gives scale 1.25 x 1.
  // In portrait the last scale is kept.
  if (!portrait && canvas != nullptr)
    if (engine::GameObject* rect = UI_Rect.Get()) rect->transform().localScale = {size.x / 1280.f, size.y / 720.f, 1};
  if (engine::GameObject* uiCamera = UI_Camera.Get(); uiCamera != nullptr && canvas != nullptr) {
    const engine::Vec3 scale = canvas->transform().localScale;
    // Places the interface camera at half the scaled canvas size and pulls it back in proportion
    // to the y scale: a 1280 x 720 canvas at scale 1 gives (640, 360, -600).
    uiCamera->transform().SetPosition({size.x * scale.x * 0.5f, size.y * scale.y * 0.5f, scale.y * -600.f});
    uiCamera->transform().SetRotation(turn);
  }
}

void RegisterFishCameraTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<CameraRotateContol>("CameraRotateContol");
  components.Register<ShakeCamera>("ShakeCamera").Op("Restart", &ShakeCamera::Restart);
  components.Register<CameraScaleControl>("CameraScaleControl");
  components.Register<RotTest>("RotTest");
  using namespace VevaVivu4::BackgroundScroll;
  // The background types are entered here too, so one call covers both the camera and the
  // scrolling background.
  components.Register<BackgroundSprite>("BackgroundSprite");
  components.Register<BackgroundAlignment>("BackgroundAlignment")
      .Op("TestRightAligment", &BackgroundAlignment::TestRightAligment);
  components.Register<BackgroundScrollHandler>("BackgroundScrollHandler")
      .Op("TestStartMove", &BackgroundScrollHandler::TestStartMove);
}

/*
 * Fits canvases and objects to the real screen at run time. ScaleView compares the screen size
 * with the last one seen on every Update; a change switches the canvas scaler at once, broadcasts
 * the turn-the-phone notice if the orientation flipped, and leaves turning the objects to a
 * coroutine. ScaleConstraintForUGUI computes its scale at Start and again on the aspect-ratio
 * event. The remaining components make one small adjustment to a canvas or transform when the
 * engine wakes, enables or starts them, or when a caller or an animation event asks.
 */
#include "framework/flow/screen_adapt.h"

#include "engine/log.h"
#include "engine/system_info.h"
#include "engine/ui/camera.h"
#include "engine/ui/rect_transform.h"
#include "framework/events/delay_do.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/boot_settings.h"

namespace {

std::string_view OsFamilyName(engine::OperatingSystemFamily family) {
  switch (family) {
    case engine::OperatingSystemFamily::MacOSX: return "MacOSX";
    case engine::OperatingSystemFamily::Windows: return "Windows";
    case engine::OperatingSystemFamily::Linux: return "Linux";
    default: return "Other";
  }
}

constexpr float kReferenceLong = 1280.f;
constexpr float kReferenceShort = 720.f;

}  // namespace

std::optional<UIChildLayerUp::TriggerType> engine::EnumNames<UIChildLayerUp::TriggerType>::Parse(
    std::string_view name) {
  if (name == "Animation") return UIChildLayerUp::TriggerType::Animation;
  if (name == "Second") return UIChildLayerUp::TriggerType::Second;
  if (name == "Frame") return UIChildLayerUp::TriggerType::Frame;
  return std::nullopt;
}

// ---- ScaleView -------------------------------------------------------------------------

void ScaleView::Start() {
  if (auto* c = CanvasObject.Get())
    canvasScaler = engine::Handle<engine::ui::CanvasScaler>(c->GetComponent<engine::ui::CanvasScaler>());
  objectcount = static_cast<int32_t>(Gameobject.size());
  engine::log::Info("deviceType:{}", OsFamilyName(engine::SystemInfo::OsFamily()));
}

void ScaleView::Update() {
  const float width = static_cast<float>(engine::SystemInfo::ScreenWidth());
  const float height = static_cast<float>(engine::SystemInfo::ScreenHeight());
  // Both remembered sizes start at 0, so the first frame with a real screen size passes this test
  // and sets up the layout. Later frames stop here until the size changes.
  if (width == tempwidth && height == temphight) return;
  tempwidth = width;
  temphight = height;
  const bool portrait = !(width > height);  // a square screen counts as portrait
  if (CanvasObject) {
    if (auto* scaler = canvasScaler.Get()) {
      scaler->referenceResolution =
          portrait ? engine::Vec2{kReferenceShort, kReferenceLong} : engine::Vec2{kReferenceLong, kReferenceShort};
      scaler->matchWidthOrHeight = portrait ? 1.f : 0.f;
    }
    StartCoroutine(Arrange(portrait));
  }
  // The flag records that the notice is up, so a resize within one orientation broadcasts nothing.
  // It starts false, so a game that begins in landscape sends nothing either.
  if (!portrait && Spawn_TurnPhoneRotation) {
    TriggerManager::Broadcast(framework_events::kSpawn_TurnPhoneRotation, TriggerType::UnTrigger);
    Spawn_TurnPhoneRotation = false;
  } else if (portrait && !Spawn_TurnPhoneRotation) {
    TriggerManager::Broadcast(framework_events::kSpawn_TurnPhoneRotation, TriggerType::Trigger);
    Spawn_TurnPhoneRotation = true;
  }
}

// Turns and stretches the listed objects, then turns this component's own object. The stretch is
// one canvas side over 720, the width in portrait and the height in landscape: a portrait canvas
// 576 wide gives 576 / 720 = 0.8 as the local y scale.
engine::Routine ScaleView::Arrange(bool portrait) {
  // The canvas is measured half a second after the scaler was switched, and it may be gone by
  // then, hence the check after the wait.
  co_await engine::WaitForSeconds{0.5f};
  engine::ui::Canvas* canvas = CanvasObject.Get();
  if (!canvas) co_return;
  const engine::Vec2 size = engine::ui::RectTransformUtility::RectSize(canvas->transform());
  const float stretch = (portrait ? size.x : size.y) / kReferenceShort;
  const engine::Vec3 turn{0.f, 0.f, portrait ? -90.f : 0.f};
  // objectcount dates from Start; taking the smaller length keeps the index in range if the list
  // has become shorter since.
  const int count = std::min<int>(objectcount, static_cast<int>(Gameobject.size()));
  for (int i = 0; i < count; ++i) {
    engine::GameObject* obj = Gameobject[i].Get();
    if (!obj) continue;
    obj->transform().SetLocalEulerAngles(turn);
    obj->transform().localScale.y = stretch;
  }
  transform().SetLocalEulerAngles(turn);
}

void ScaleView::ReadFields(engine::Fields& fields) {
  fields.Read("Gameobject", Gameobject);
  fields.Read("CanvasObject", CanvasObject);
}

// ---- ScaleConstraintForUGUI ------------------------------------------------------------

void ScaleConstraintForUGUI::Start() {
  if (!canvas) canvas = engine::Handle<engine::GameObject>(engine::FindWithTag("MainCanvas"));
  // Saved before Apply overwrites the local scale, so repeated calls compute from the original and
  // do not multiply their own results.
  originScale = transform().localScale;
  aspectRatioChange_ = TriggerManager::Connect(
      framework_events::kSetAspectRatio, TriggerCallBack::Bind(this, &ScaleConstraintForUGUI::OnSetAspectRatio), {});
  Apply();
}

void ScaleConstraintForUGUI::OnSetAspectRatio(const std::string&, const engine::Boxed&) { Apply(); }

// For a 1600 x 720 canvas and a 1280 x 720 reference, rx = 1.25 and ry = 1, so a = 1.25 and b = 1
// * (1280 / 1600) = 0.8. The two factors are reciprocals of each other.
void ScaleConstraintForUGUI::Apply() {
  engine::GameObject* c = canvas.Get();
  if (!c) {
    engine::log::Warning("[ScaleConstraintForUGUI] \"{}\" has no canvas to measure", name());
    return;
  }
  const engine::Vec2 size = c->transform().Rect().sizeDelta;
  const GlobalSettingProfile& profile = GlobalSetting::Data();
  const float tw = UseTargetSize ? targetSize.x : static_cast<float>(profile.defaultScreenWidth);
  const float th = UseTargetSize ? targetSize.y : static_cast<float>(profile.defaultScreenHeight);
  const float cw = size.x, ch = size.y;
  // All four sizes serve as divisors below, so a zero in one of them leaves the scale untouched.
  if (cw == 0.f || ch == 0.f || tw == 0.f || th == 0.f) {
    engine::log::Warning("[ScaleConstraintForUGUI] \"{}\": a zero canvas or reference size; the scale stays", name());
    return;
  }
  const float rx = cw / tw;
  const float ry = ch / th;
  const float a = rx * (th / ch);
  const float b = ry * (tw / cw);
  engine::Vec3& scale = transform().localScale;
  // The first flag set wins, in the order onlyX, onlyY, syncX, syncY. Only the case without flags
  // builds on the original scale; the flagged ones replace it.
  if (onlyX) scale = {a, 1.f, 1.f};
  else if (onlyY) scale = {1.f, b, 1.f};
  else if (syncX) scale = {a, a, 1.f};
  else if (syncY) scale = {b, b, 1.f};
  else scale = {a * originScale.x, b * originScale.y, 1.f};
  // A canvas exactly the size of the reference gets its original scale back, whatever the flags
  // chose above.
  if (rx == 1.f && ry == 1.f) scale = originScale;
}

void ScaleConstraintForUGUI::ReadFields(engine::Fields& fields) {
  fields.Read("UseTargetSize", UseTargetSize);
  fields.Read("targetSize", targetSize);
  fields.Read("canvas", canvas);
  fields.Read("onlyX", onlyX);
  fields.Read("onlyY", onlyY);
  fields.Read("syncX", syncX);
  fields.Read("syncY", syncY);
}

// ---- UIChildLayerUp --------------------------------------------------------------------

void UIChildLayerUp::OnEnable() {
  // The delayed call may run after this component is gone, so it holds a handle and looks the
  // object up again.
  engine::Handle<UIChildLayerUp> self(this);
  auto up = [self] {
    if (auto* c = self.Get()) c->MoveUp();
  };
  // The Animation type schedules nothing here; its move comes from ANIM_TriggerLayerUpper.
  if (_type == TriggerType::Second) DelayDoFunc::DelayInvoke(_delay, up);
  else if (_type == TriggerType::Frame) DelayDoFunc::DelayFrameInvoke(static_cast<int>(_delay), up);
}

void UIChildLayerUp::ANIM_TriggerLayerUpper() {
  engine::log::Info("上調圖層");
  MoveUp();
}

void UIChildLayerUp::MoveUp() { transform().SetAsLastSibling(); }

void UIChildLayerUp::ReadFields(engine::Fields& fields) {
  fields.Read("_type", _type);
  fields.Read("_delay", _delay);
}

// ---- UICanvasDeepFollower --------------------------------------------------------------

void UICanvasDeepFollower::Awake() {
  // Without a configured canvas nothing is copied until SetCanvasRect supplies one.
  if (_canvasRect) Follow();
}

void UICanvasDeepFollower::SetCanvasRect(engine::GameObject* canvasRect) {
  _canvasRect = engine::Handle<engine::GameObject>(canvasRect);
  Follow();
}

void UICanvasDeepFollower::Follow() {
  if (!_selfRect) _selfRect = engine::Handle<engine::GameObject>(&gameObject());
  engine::GameObject* canvasRect = _canvasRect.Get();
  engine::GameObject* self = _selfRect.Get();
  if (!canvasRect || !self) return;
  // Only z is copied, so the object keeps its own x and y. The copy is made once per call and does
  // not track later changes of the canvas.
  self->transform().localPosition.z = canvasRect->transform().localPosition.z;
}

void UICanvasDeepFollower::ReadFields(engine::Fields& fields) {
  fields.Read("_canvasRect", _canvasRect);
  fields.Read("_selfRect", _selfRect);
}

// ---- CanvasCamFinder / CanvasSortingOrderAdjuster --------------------------------------

void CanvasCamFinder::Awake() {
  if (auto* canvas = _canvas.Get())
    canvas->worldCamera = engine::Handle<engine::ui::Camera>(engine::ui::Camera::Main());
}

void CanvasCamFinder::ReadFields(engine::Fields& fields) { fields.Read("_canvas", _canvas); }

void CanvasSortingOrderAdjuster::Start() {
  auto* canvas = GetComponent<engine::ui::Canvas>();
  if (!canvas) return;
  // With order 5 and offset 10 the result is 15 when IsAdd is set and -5 when it is not.
  canvas->sortingOrder += IsAdd ? OffsetSortingOrder : -OffsetSortingOrder;
}

void CanvasSortingOrderAdjuster::ReadFields(engine::Fields& fields) {
  fields.Read("OffsetSortingOrder", OffsetSortingOrder);
  fields.Read("IsAdd", IsAdd);
}

#pragma once
// Adapting the interface to the actual screen: the layout is made for a landscape reference
// screen of 1280 x 720. ScaleView switches a canvas between landscape and portrait reference
// resolutions when the screen's shape changes, turns listed objects in portrait and raises or
// withdraws the turn-the-phone notice on the bus; ScaleConstraintForUGUI stretches an object by
// the ratio of the canvas's aspect to the reference aspect; four small components fix a
// canvas's camera, shift its sorting order, copy a canvas's depth onto an object and move an
// object to the top of its siblings.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/canvas.h"

/// Switches a canvas between landscape and portrait layouts as the screen's shape changes.
class ScaleView : public engine::Component {
 public:
  /// Objects turned and stretched for portrait.
  std::vector<engine::Handle<engine::GameObject>> Gameobject;
  /// The canvas whose scaler is switched (optional).
  engine::Handle<engine::ui::Canvas> CanvasObject;
  /// Taken from CanvasObject on the first frame.
  engine::Handle<engine::ui::CanvasScaler> canvasScaler;
  /// Length of Gameobject, taken on the first frame.
  int32_t objectcount = 0;
  /// The screen size seen last.
  float tempwidth = 0.f;
  float temphight = 0.f;
  /// The portrait notice has been raised.
  bool Spawn_TurnPhoneRotation = false;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Routine Arrange(bool portrait);
};

/// Stretches its object by the canvas's aspect over the reference aspect.
class ScaleConstraintForUGUI : public engine::Component {
 public:
  /// Use targetSize as the reference; otherwise the profile's default screen size.
  bool UseTargetSize = false;
  engine::Vec2 targetSize{1280.f, 720.f};
  /// The object's local scale on its first frame.
  engine::Vec3 originScale{1.f, 1.f, 1.f};
  /// The canvas measured; when not set, the object tagged "MainCanvas".
  engine::Handle<engine::GameObject> canvas;
  bool onlyX = false;
  bool onlyY = false;
  bool syncX = false;
  bool syncY = false;

  /// Recomputes the scale from the canvas size.
  void Apply();
  /// "SetAspectRatio" reaction.
  void OnSetAspectRatio(const std::string& parameter, const engine::Boxed& parameterEx);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  engine::ScopedConnection aspectRatioChange_;  // "SetAspectRatio", bound at start
};

/// Moves its object to the top of its siblings when activated (after a delay) or on an animation event.
class UIChildLayerUp : public engine::Component {
 public:
  /// When the move happens.
  enum class TriggerType : int32_t { Animation = 0, Second = 1, Frame = 2 };
  TriggerType _type = TriggerType::Animation;
  /// Seconds (Second) or frames (Frame, fraction dropped).
  float _delay = 0.f;

  /// Animation event: logs "上調圖層" and moves up at once.
  void ANIM_TriggerLayerUpper();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;

 private:
  void MoveUp();
};

/// Copies a canvas's local depth onto its own object.
class UICanvasDeepFollower : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _canvasRect;
  engine::Handle<engine::GameObject> _selfRect;

  /// Takes `canvasRect` as the canvas and copies its local z.
  void SetCanvasRect(engine::GameObject* canvasRect);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  void Follow();
};

/// Gives its canvas the scene's main camera at creation.
class CanvasCamFinder : public engine::Component {
 public:
  engine::Handle<engine::ui::Canvas> _canvas;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
};

/// Shifts the sorting order of the canvas on its object once, on its first frame.
class CanvasSortingOrderAdjuster : public engine::Component {
 public:
  int32_t OffsetSortingOrder = 0;
  /// Add the offset (otherwise subtract it).
  bool IsAdd = false;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
};

/// Lets data name the layer-up trigger by its member names.
template <>
struct engine::EnumNames<UIChildLayerUp::TriggerType> {
  static std::optional<UIChildLayerUp::TriggerType> Parse(std::string_view name);
};

#pragma once
// Keeps its rectangle at an aspect ratio (width / height): by changing the height from the
// width, the width from the height, or by fitting inside or covering the parent's rectangle
// (centred, anchors stretched over the parent). Applied when enabled, when the ratio or mode
// changes, and in late update when the parent's or its own size changed.
#include <cstdint>

#include "engine/fields.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/ui_enums.h"

namespace engine::ui {

/// Keeps its object's rectangle at an aspect ratio.
class AspectRatioFitter : public Component {
 public:
  /// What is changed to keep the ratio.
  enum class AspectMode : int32_t {
    None = 0,
    WidthControlsHeight = 1,
    HeightControlsWidth = 2,
    FitInParent = 3,
    EnvelopeParent = 4
  };

  AspectMode aspectMode() const { return mode_; }
  void SetAspectMode(AspectMode mode);
  /// Width divided by height.
  float aspectRatio() const { return ratio_; }
  /// Sets the ratio (values of 0 or less are taken as 0.001) and applies it.
  void SetAspectRatio(float ratio);
  /// Applies the ratio now.
  void Apply();

  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override { Apply(); }
  void LateUpdate() override;

 private:
  AspectMode mode_ = AspectMode::None;
  float ratio_ = 1.f;
  Vec2 last_parent_{-1, -1};
  Vec2 last_own_{-1, -1};
};

}  // namespace engine::ui

ENGINE_UI_ENUM_NAMES(engine::ui::AspectRatioFitter::AspectMode, {"None", None},
                     {"WidthControlsHeight", WidthControlsHeight}, {"HeightControlsWidth", HeightControlsWidth},
                     {"FitInParent", FitInParent}, {"EnvelopeParent", EnvelopeParent})

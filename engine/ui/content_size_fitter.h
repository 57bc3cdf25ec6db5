#pragma once
// Sizes its own rectangle to its content: the minimum or preferred size (engine/ui/layout_group.h
// says where sizes come from) of the layout group, text or image on the same object. It acts
// in layout rebuilds and, when its content's size changed, in late update.
#include <cstdint>

#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ui/ui_enums.h"

namespace engine::ui {

/// Sizes its object's rectangle from its content.
class ContentSizeFitter : public Component {
 public:
  /// How one axis is sized.
  enum class FitMode : int32_t { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  /// Sets the sizes of the fitted axes from the sizes computed for the object.
  void Apply();
  /// Asks for a rebuild in the next late update.
  void SetDirty() { dirty_ = true; }

  void ReadFields(Fields& fields) override;

 protected:
  void OnEnable() override { dirty_ = true; }
  void LateUpdate() override;

 private:
  bool dirty_ = true;
  float last_[2] = {-1, -1};
};

}  // namespace engine::ui

ENGINE_UI_ENUM_NAMES(engine::ui::ContentSizeFitter::FitMode, {"Unconstrained", Unconstrained}, {"MinSize", MinSize},
                     {"PreferredSize", PreferredSize})

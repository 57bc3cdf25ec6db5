#pragma once
// A canvas group: fades, disables and lets pointer hits pass through a whole interface subtree.
#include "engine/fields.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

/// Group settings for every interface element below its object.
class CanvasGroup : public Component, public ICanvasRaycastFilter {
 public:
  /// Multiplies the alpha of every graphic below (0..1).
  float alpha = 1.f;
  /// When off, no control below takes input.
  bool interactable = true;
  /// When off, pointer hits pass through every graphic below.
  bool blocksRaycasts = true;
  /// When on, groups above this one are not consulted.
  bool ignoreParentGroups = false;

  bool IsRaycastLocationValid(Vec2 screen, const Camera* eventCamera) override;

  /// The combined alpha of the enabled groups at or above `object`.
  static float GroupAlpha(const GameObject& object);
  /// False when an enabled group at or above `object` is not interactable.
  static bool GroupsAllowInteraction(const GameObject& object);

  void ReadFields(Fields& fields) override;
};

}  // namespace engine::ui

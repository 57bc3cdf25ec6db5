/*
 * Combines group settings by walking from an object up through its parents, skipping disabled
 * groups.
 */
#include "engine/ui/canvas_group.h"

namespace engine::ui {

bool CanvasGroup::IsRaycastLocationValid(Vec2, const Camera*) { return blocksRaycasts; }

float CanvasGroup::GroupAlpha(const GameObject& object) {
  float a = 1.f;
  for (const GameObject* o = &object; o; o = o->Parent()) {
    bool stop = false;
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (!g->Enabled()) continue;
      // Nested groups multiply: 0.5 inside 0.5 gives 0.25.
      a *= g->alpha;
      // The walk stops only after the other groups on this object have been counted.
      if (g->ignoreParentGroups) stop = true;
    }
    if (stop) break;
  }
  return a;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->Parent()) {
    bool stop = false;
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
      if (!g->Enabled()) continue;
      // One blocking group is enough, so the walk can end here.
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) stop = true;
    }
    if (stop) break;
  }
  return true;
}

void CanvasGroup::ReadFields(Fields& f) {
  f.Read("alpha", alpha);
  f.Read("interactable", interactable);
  f.Read("blocksRaycasts", blocksRaycasts);
  f.Read("ignoreParentGroups", ignoreParentGroups);
}

}  // namespace engine::ui

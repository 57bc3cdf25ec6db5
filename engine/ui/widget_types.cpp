/*
 * Adds the scroll, layout, text entry and effect components to the same ComponentRegistry that the
 * base widgets use. It first looks for two base names and runs the base registration if either is
 * absent, so the caller need not order the two calls. After that the entries go in from base to
 * derived, with their callable operations chained on.
 */
#include "engine/ui/widget_types.h"

#include "engine/effects/lightning_bolt.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/skeleton_animation.h"
#include "engine/registry.h"
#include "engine/ui/content_size_fitter.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/ratio_fitter.h"
#include "engine/ui/recycling_scroll_view.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_types.h"

void RegisterEngineWidgetTypes() {
  using namespace engine;
  using namespace engine::ui;
  using namespace engine::effects;
  // One missing name is enough to run the whole base registration, which may be repeated. The two
  // names tested are the bases that InputField and SkeletonGraphic give below.
  auto& r = ComponentRegistry::Instance();
  // The widgets below derive from the base widget types; make sure those are known.
  if (r.Find("Selectable") == nullptr || r.Find("Graphic") == nullptr) RegisterEngineUiTypes();

  r.Register<ScrollRect>("ScrollRect")
      .Op("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition)
      .Op("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition)
      .Op("StopMovement", &ScrollRect::StopMovement);
  r.Register<RecyclingScrollView>("RecyclingScrollView", "ScrollRect")
      .Op("RefillCells", &RecyclingScrollView::RefillCells)
      .Op("RefreshCells", &RecyclingScrollView::RefreshCells)
      .Op("ClearCells", &RecyclingScrollView::ClearCells)
      .Op("SetTotalCount", &RecyclingScrollView::SetTotalCount);

  r.Register<LayoutElement>("LayoutElement");
  // SetDirty is attached to the base entry alone; the three groups below name LayoutGroup as their
  // base and list no operation of their own.
  r.RegisterBase<LayoutGroup>("LayoutGroup").Op("SetDirty", &LayoutGroup::SetDirty);
  r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup", "LayoutGroup");
  r.Register<VerticalLayoutGroup>("VerticalLayoutGroup", "LayoutGroup");
  r.Register<GridLayoutGroup>("GridLayoutGroup", "LayoutGroup");
  r.Register<ContentSizeFitter>("ContentSizeFitter").Op("SetDirty", &ContentSizeFitter::SetDirty);
  r.Register<AspectRatioFitter>("AspectRatioFitter").Op("SetAspectRatio", &AspectRatioFitter::SetAspectRatio);

  r.Register<InputField>("InputField", "Selectable")
      .Op("SetText", &InputField::SetText)
      .Op("ActivateInputField", &InputField::ActivateInputField)
      .Op("DeactivateInputField", &InputField::DeactivateInputField);

  // The data name "Stop" is bound to StopEmitting, so a search for the data name does not lead to
  // the method.
  r.Register<ParticleSystem>("ParticleSystem")
      .Op("Play", &ParticleSystem::Play)
      .Op("Stop", &ParticleSystem::StopEmitting)
      .Op("Pause", &ParticleSystem::Pause)
      .Op("Clear", &ParticleSystem::Clear)
      .Op("Emit", &ParticleSystem::Emit);
  r.Register<ParticleSystemRenderer>("ParticleSystemRenderer");
  r.Register<UIParticle>("UIParticle");
  r.Register<SkeletonGraphic>("SkeletonGraphic", "Graphic").Op("Initialize", &SkeletonGraphic::Initialize);
  r.Register<SkeletonAnimation>("SkeletonAnimation").Op("Initialize", &SkeletonAnimation::Initialize);
  r.Register<LightningBoltPath>("LightningBoltPath").Op("Trigger", &LightningBoltPath::Trigger);
}

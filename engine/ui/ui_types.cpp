/*
 * Ties text names to C++ component classes and to some of their methods, in one pass over the
 * shared ComponentRegistry. Where Register takes a second name, that name is the base type, and
 * the entries run from base to derived. Op attaches a named method to the type registered at the
 * start of the same chain.
 */
#include "engine/ui/ui_types.h"

#include "engine/audio/audio_source.h"
#include "engine/registry.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

// A new type belongs below the entry of the base it names, as Text stands before RichTextLabel and
// Shadow before Outline.
void RegisterEngineUiTypes() {
  using namespace engine;
  using namespace engine::ui;
  auto& r = ComponentRegistry::Instance();
  r.Register<Camera>("Camera");
  r.Register<Canvas>("Canvas");
  r.Register<CanvasScaler>("CanvasScaler");
  r.Register<GraphicRaycaster>("GraphicRaycaster");
  r.Register<CanvasGroup>("CanvasGroup");
  r.Register<Mask>("Mask");
  r.Register<RectMask2D>("RectMask2D");
  r.Register<EventSystem>("EventSystem");

  r.RegisterBase<Graphic>("Graphic");
  // The strings are what data refers to, so renaming a C++ class or method must leave its string
  // as it is.
  r.Register<Text>("Text", "Graphic").Op("SetText", &Text::SetText);
  r.Register<RichTextLabel>("RichTextLabel", "Text");
  r.Register<Image>("Image", "Graphic")
      .Op("SetFillAmount", &Image::SetFillAmount)
      .Op("SetNativeSize", &Image::SetNativeSize);
  r.RegisterBase<BaseMeshEffect>("BaseMeshEffect");
  r.Register<Shadow>("Shadow", "BaseMeshEffect");
  r.Register<Outline>("Outline", "Shadow");

  r.Register<Selectable>("Selectable")
      .Op("SetInteractable", &Selectable::SetInteractable)
      .Op("Select", &Selectable::Select);
  r.Register<Button>("Button", "Selectable").Op("Press", &Button::Press);
  r.Register<Toggle>("Toggle", "Selectable")
      .Op("SetIsOn", &Toggle::SetIsOn)
      .Op("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
  r.Register<ToggleGroup>("ToggleGroup").Op("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
  r.Register<Slider>("Slider", "Selectable")
      .Op("SetValue", &Slider::SetValue)
      .Op("SetNormalizedValue", &Slider::SetNormalizedValue);

  // Needs the audio:: qualifier, since the using directives above open only engine and engine::ui.
  r.Register<audio::AudioSource>("AudioSource")
      .Op("Play", &audio::AudioSource::Play)
      .Op("Stop", &audio::AudioSource::Stop)
      .Op("Pause", &audio::AudioSource::Pause)
      .Op("UnPause", &audio::AudioSource::UnPause)
      .Op("SetVolume", &audio::AudioSource::SetVolume);
}

#pragma once
// Effect components: trigger-bus listeners (TriggerListener) that react to their one event ID
// by changing something on their own object: activating objects (with fades), moving them,
// setting texts, sprites, fill amounts, slider values, animator and skeleton parameters,
// toggles, playing sound events, rolling a number, pulling particles to a point or calling
// scene-wired event lists. They react through the bound table even while their object is
// inactive; the members marked "enabled only" ignore broadcasts while their own enabled flag
// is off, and the members marked "finishes" report SetFinished(true) after acting.
// Delays, fades and end-of-frame steps run as routines on the member, so a member whose object
// is inactive skips that step (the rest of its reaction still happens).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/effects/lightning_bolt.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/skeleton_animation.h"
#include "engine/event_list.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/ratio_fitter.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_enums.h"
#include "framework/events/trigger_listener.h"
#include "framework/ui/input_relays.h"

/// Kind of a sound member.
enum class AudioSourceType : int32_t { BGM = 0, SFX = 1 };
/// How a sound member plays.
enum class AudioSourcePlayType : int32_t { Play = 0, PlayOneShot = 1, FadeIn = 2 };

/// Trigger: fires `DelayTriggers` after `DelayTime` seconds (each Trigger its own delay).
class TriggerToDelayTrigger : public TriggerListener {
 public:
  float DelayTime = 0;
  std::vector<GameTriggerData> DelayTriggers;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Trigger / UnTrigger: raises the event lists of `TriggerActions` / `UnTriggerActions` in order.
class TriggerToDo : public TriggerListener {
 public:
  std::vector<BindingAction> TriggerActions, UnTriggerActions;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Trigger / UnTrigger: raises `triggerEvent` / `UntriggerEvent`.
class TriggerToEvent : public TriggerListener {
 public:
  engine::EventList triggerEvent, UntriggerEvent;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Trigger: sets the aspect-ratio fitter's ratio to the argument (a 32-bit float).
class TriggerToSetAspectRatio : public TriggerListener {
 public:
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;

 protected:
  void Start() override;

 private:
  engine::Handle<engine::ui::AspectRatioFitter> fitter_;
};

/// Trigger: image fill amount = the argument as a number; UnTrigger: back to the first-frame fill.
class TriggerToSetImageFillAmount : public TriggerListener {
 public:
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;

 protected:
  void Start() override;

 private:
  engine::Handle<engine::ui::Image> image_;
  float original_ = 1;
  bool started_ = false;
};

/// Trigger: image white with the argument as sprite; UnTrigger: transparent, no sprite.
class TriggerToSetImageSprite : public TriggerListener {
 public:
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;

 protected:
  void Awake() override;

 private:
  engine::Handle<engine::ui::Image> image_;
};

/// Trigger: appends the argument (a scene object) to the lightning effect's path; UnTrigger: clears it.
class TriggerToSetLightningBoltPath : public TriggerListener {
 public:
  engine::Handle<engine::effects::LightningBoltPath> _lightning;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Enabled only. Trigger (finishes): local position = the argument or `Position`; UnTrigger:
/// back to the local position at creation.
class TriggerToSetLocalRectPosition : public TriggerListener {
 public:
  engine::Vec3 Position{};
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  engine::Vec3 start_{};
};

/// Enabled only. Trigger (finishes): world position = the argument or `Position`; UnTrigger:
/// back to the world position at creation.
class TriggerToSetPosition : public TriggerListener {
 public:
  engine::Vec3 Position{};
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  engine::Vec3 start_{};
};

/// Trigger / UnTrigger: turns the image's pointer hit-testing on / off.
class TriggerToSetRaycastTarget : public TriggerListener {
 public:
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;

 protected:
  void Start() override;

 private:
  engine::Handle<engine::ui::Image> image_;
};

/// Trigger: slider value = `parameter` as a number (hiding the handle when full with
/// `FullHideHandle`); UnTrigger: back to the first-frame value.
class TriggerToSetSliderFillAmount : public TriggerListener {
 public:
  bool FullHideHandle = false;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;

 private:
  engine::Handle<engine::ui::Slider> slider_;
  float original_ = 0;
};

/// Trigger: plays `TriggerName` on track 0 of the skeleton graphic (looping with `Loop`);
/// UnTrigger: the empty animation on track 0 with a 0.2 s mix.
class TriggerToSetSpineAnimatorParam : public TriggerListener {
 public:
  std::string TriggerName;
  bool Loop = false;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;

 private:
  engine::effects::SkeletonGraphic* Graphic();
  engine::Handle<engine::effects::SkeletonGraphic> graphic_;
  bool looked_up_ = false;
};

/// Enabled only. Trigger (finishes): the text = `parameter`; UnTrigger: the text seen at creation.
class TriggerToSetText : public TriggerListener {
 public:
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;

 protected:
  void Awake() override;
  /// The label this member writes (a text label here, the rich-text label in the subclass).
  virtual engine::ui::Text* FindLabel() const;

 private:
  engine::Handle<engine::ui::Text> label_;
  std::string original_;
};

/// As TriggerToSetText, for the rich-text label component.
class TriggerToSetTMPText : public TriggerToSetText {
 protected:
  engine::ui::Text* FindLabel() const override;
};

/// Trigger: activates the object of `SwitchObjs` named `parameter` and (unless
/// `Not_turn_off_other`) deactivates the others; first frame: only `DefaultObj` active.
class TriggerToSwitchObj : public TriggerListener {
 public:
  engine::Handle<engine::GameObject> DefaultObj;
  std::vector<engine::Handle<engine::GameObject>> SwitchObjs;
  bool Not_turn_off_other = false;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
};

/// Trigger / UnTrigger: makes `toggle` interactable / not interactable.
class TriggerToToggleEnable : public TriggerListener {
 public:
  engine::Handle<engine::ui::Toggle> toggle;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
};

/// Trigger: activates `GameObjects` (fading their graphics in with `UIFadeIn`); UnTrigger:
/// deactivates them (after fading out with `UIFadeOut`).
class TriggerToEnable : public TriggerListener {
 public:
  std::vector<engine::Handle<engine::GameObject>> GameObjects;
  bool UIFadeIn = false, UIFadeOut = false;
  float FadeInTime = 0, FadeOutTime = 0;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;

 private:
  engine::Routine DeactivateAfter(engine::Handle<engine::GameObject> object, float seconds);
};

/// Enabled only. Trigger: moves the local position linearly to the argument or `Position` in
/// `time` seconds; UnTrigger: back to the local position at creation.
class TriggerToLerpLocalRectPosition : public TriggerListener {
 public:
  engine::Vec3 Position{};
  float time = 0;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
  bool Moving() const { return moving_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Vec3 start_{}, from_{}, to_{};
  float elapsed_ = 0;
  bool moving_ = false;
};

/// Trigger: rolls the label from the first to the second of two numeric texts in 1 s ("F2").
class TriggerToScrollNumber : public TriggerListener {
 public:
  /// Read from data; the roll always lasts 1 s.
  float ScrollTime = 1;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
  bool Rolling() const { return rolling_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Handle<engine::ui::Text> label_;
  double from_ = 0, to_ = 0;
  float elapsed_ = 0;
  bool rolling_ = false;
};

/// Sets animator parameters: the named trigger, or (without `IsUseLocalValue`) the parameter
/// named by `parameter` from the argument (flag, float, or trigger).
class TriggerToSetAnimatorParam : public TriggerListener {
 public:
  bool IsUseLocalValue = true;
  std::string TriggerName, UnTriggerrName;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;

 private:
  void Apply(const std::string& localName, const std::string& parameter, const engine::Boxed& argument);
};

/// Plays and stops a sound event of the audio engine, with a random cool-down between plays.
class TriggerToPlaySound : public TriggerListener {
 public:
  /// The audio event's path.
  std::string Event;
  AudioSourceType type = AudioSourceType::BGM;
  AudioSourcePlayType playType = AudioSourcePlayType::Play;
  /// Cool-down range in seconds.
  float __cdMin = 0, _cdMax = 0;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
  /// Local wall-clock milliseconds before which a stopped SFX instance is not restarted.
  int64_t AllowPlayTime() const { return _allowPlayTime; }
  /// The event instance (may be invalid).
  const engine::audio::EventInstance& Instance() const { return instance_; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::audio::EventInstance instance_;
  int64_t _allowPlayTime = INT64_MIN;
};

/// Trigger: while the particle system plays, pulls every live particle to `target` each frame.
class TriggerToSetParticleFlyToTarget : public TriggerListener {
 public:
  /// World point the particles fly to.
  engine::Vec3 target{};
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;
  bool Moving() const { return moving_; }

 protected:
  void Start() override;
  void Update() override;

 private:
  engine::Handle<engine::effects::ParticleSystem> system_;
  std::vector<engine::effects::Particle> buffer_;
  bool moving_ = false;
};

/// Trigger: at the end of the frame, `toggle` on (and selected) when `ID` equals `parameter`,
/// off otherwise; UnTrigger with `ID` as parameter: off at the end of the frame.
class TriggerToToggle : public TriggerListener {
 public:
  std::string ID;
  engine::Handle<engine::ui::Toggle> toggle;
  void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) override;
  void ReadFields(engine::Fields& fields) override;

 private:
  engine::Routine SetAtEndOfFrame(bool on);
};

/// Registers the effect component types.
void RegisterEffectComponentTypes();

ENGINE_UI_ENUM_NAMES(AudioSourceType, {"BGM", BGM}, {"SFX", SFX})
ENGINE_UI_ENUM_NAMES(AudioSourcePlayType, {"Play", Play}, {"PlayOneShot", PlayOneShot}, {"FadeIn", FadeIn})

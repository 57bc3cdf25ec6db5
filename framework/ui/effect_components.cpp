/*
 * Turns bus triggers into changes on scene objects: texts, sprites, positions, sliders,
 * animations, sounds, particles and activation. OnTrigger takes its value from the parameter text,
 * the boxed argument or a configured field; UnTrigger restores a saved value, applies the
 * counterpart, or does nothing. Values to restore are saved in Awake or Start, so they describe
 * the object as it was then and not as it was before the latest Trigger. Changes that take time
 * run as coroutines on the component's object, or in Update behind a flag that OnTrigger raises.
 * RegisterEffectComponentTypes registers the component types by name, base types before the types
 * that refer to them.
 */
#include "framework/ui/effect_components.h"

#include <algorithm>
#include <cmath>

#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "framework/events/delay_do.h"

namespace {

// A scene object carried by an argument (a pointer or a handle), or nullptr.
engine::GameObject* ObjectOf(const engine::Boxed& argument) {
  // A raw pointer has to pass Alive before it is handed out, so callers need only a null test
  // whichever form the argument carried.
  if (auto* p = argument.As<engine::GameObject*>()) return engine::Alive(*p) ? *p : nullptr;
  if (auto* h = argument.As<engine::Handle<engine::GameObject>>()) return h->Get();
  return nullptr;
}

// The argument written as text (numbers in their general form, flags as True/False).
std::string TextOf(const engine::Boxed& argument) {
  // Kinds without a case below give an empty text.
  switch (argument.NumericKind()) {
    case engine::Boxed::Kind::Text: return *argument.As<std::string>();
    case engine::Boxed::Kind::Bool: return engine::ToBool(argument) ? "True" : "False";
    case engine::Boxed::Kind::Signed: return std::to_string(engine::ToInt64(argument));
    // The detour through double rounds integers above 2^53; Apply narrows the parsed number to
    // float anyway.
    case engine::Boxed::Kind::Unsigned: return engine::Format(engine::ToDouble(argument), "R");
    case engine::Boxed::Kind::Floating:
      // A float is written as a float: widened to double first, 0.1f would carry the digits
      // 0.10000000149.
      if (argument.Is<float>()) return engine::ToString(*argument.As<float>());
      return engine::ToString(engine::ToDouble(argument));
    default: return {};
  }
}

// Every active image and text at or below `root`.
std::vector<engine::ui::Graphic*> FadeGraphics(engine::GameObject& root) {
  // The root must be active when this is called, because graphics that are not active and enabled
  // are dropped. TriggerToEnable therefore activates an object before it collects the graphics to
  // fade in.
  std::vector<engine::ui::Graphic*> out;
  for (auto* g : root.GetComponentsInChildren<engine::ui::Image>(false))
    if (g->IsActiveAndEnabled()) out.push_back(g);
  for (auto* g : root.GetComponentsInChildren<engine::ui::Text>(false))
    if (g->IsActiveAndEnabled()) out.push_back(g);
  return out;
}

// Wall time shifted by the local offset, which comes in minutes: an offset of 120 adds 7,200,000
// ms. The cooldown in TriggerToPlaySound takes both sides of its comparison from here, so they
// stay on one scale.
int64_t LocalNowMillis() {
  engine::ClockSource& c = engine::Clock();
  return c.WallMillis() + static_cast<int64_t>(c.LocalOffsetMinutes()) * 60000;
}

}  // namespace

// ---- TriggerToDelayTrigger -------------------------------------------------------------------

void TriggerToDelayTrigger::OnTrigger(const std::string&, const engine::Boxed&) {
  if (!gameObject().ActiveInHierarchy()) return;  // a routine cannot run on an inactive host
  // The component can be destroyed during the delay, so the callback holds a handle and looks the
  // component up again instead of capturing this.
  engine::Handle<TriggerToDelayTrigger> self(this);
  StartCoroutine(DelayDoFunc::DelayDo(
      [self] {
        // DelayTriggers is read when the delay ends, so a change made during the wait counts. Each
        // Trigger starts its own wait: three Triggers give three broadcasts.
        if (auto* me = self.Get()) TriggerManager::Broadcast(me->DelayTriggers, engine::Boxed{});
      },
      DelayTime));
}

// A delay that is already running is not cancelled by an UnTrigger.
void TriggerToDelayTrigger::UnTrigger(const std::string&, const engine::Boxed&) {}

// Here and in the other ReadFields overrides the base call comes first, since the override
// replaces it and the listener's own settings would otherwise stay unread.
void TriggerToDelayTrigger::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("DelayTime", DelayTime);
  f.Read("DelayTriggers", DelayTriggers);
}

// ---- TriggerToDo, TriggerToEvent -------------------------------------------------------------

void TriggerToDo::OnTrigger(const std::string&, const engine::Boxed&) {
  // Works on a copy, because an invoked action can run code that changes TriggerActions and would
  // invalidate the loop.
  const std::vector<BindingAction> actions = TriggerActions;
  for (const BindingAction& a : actions) engine::EventList(a.Event).Invoke();
}

void TriggerToDo::UnTrigger(const std::string&, const engine::Boxed&) {
  const std::vector<BindingAction> actions = UnTriggerActions;
  for (const BindingAction& a : actions) engine::EventList(a.Event).Invoke();
}

void TriggerToDo::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("TriggerActions", TriggerActions);
  f.Read("UnTriggerActions", UnTriggerActions);
}

// Passes on only the fact of the trigger; the parameter and the argument are dropped.
void TriggerToEvent::OnTrigger(const std::string&, const engine::Boxed&) { triggerEvent.Invoke(); }

void TriggerToEvent::UnTrigger(const std::string&, const engine::Boxed&) { UntriggerEvent.Invoke(); }

void TriggerToEvent::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("triggerEvent", triggerEvent);
  f.Read("UntriggerEvent", UntriggerEvent);
}

// ---- aspect ratio, fill amount, sprite, raycast ----------------------------------------------

void TriggerToSetAspectRatio::Start() { fitter_ = GetComponent<engine::ui::AspectRatioFitter>(); }

void TriggerToSetAspectRatio::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  engine::ui::AspectRatioFitter* f = fitter_.Get();
  // Needs a boxed float exactly: an int 1 or a double 1.0 is ignored, unlike the fill amount
  // below, which converts its argument.
  if (!f || !parameterEx.Is<float>()) return;
  f->SetAspectRatio(*parameterEx.As<float>());
}

void TriggerToSetAspectRatio::UnTrigger(const std::string&, const engine::Boxed&) {}

void TriggerToSetImageFillAmount::Start() {
  image_ = GetComponent<engine::ui::Image>();
  if (engine::ui::Image* i = image_.Get()) {
    original_ = i->fillAmount();
    // Tells UnTrigger that original_ holds a real reading, since an UnTrigger can arrive before
    // Start has run.
    started_ = true;
  }
}

void TriggerToSetImageFillAmount::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  engine::ui::Image* i = image_.Get();
  if (!i) return;
  try {
    // Accepts whatever converts to float; a failed conversion throws before SetFillAmount is
    // reached.
    i->SetFillAmount(engine::ToFloat(parameterEx));
  } catch (const engine::ConversionError&) {
    // Not a number: the fill amount stays.
  }
}

void TriggerToSetImageFillAmount::UnTrigger(const std::string&, const engine::Boxed&) {
  if (engine::ui::Image* i = image_.Get(); i && started_) i->SetFillAmount(original_);
}

void TriggerToSetImageSprite::Awake() {
  TriggerListener::Awake();
  image_ = GetComponent<engine::ui::Image>();
}

void TriggerToSetImageSprite::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  engine::ui::Image* i = image_.Get();
  if (!i) return;
  // UnTrigger leaves the image fully transparent, so the tint must go back to opaque white or the
  // new sprite would stay invisible.
  i->color = {1, 1, 1, 1};
  // A sprite travels as a shared record; anything else leaves the image without one.
  i->SetSprite(parameterEx.Shared<engine::ui::Sprite>());
}

void TriggerToSetImageSprite::UnTrigger(const std::string&, const engine::Boxed&) {
  engine::ui::Image* i = image_.Get();
  if (!i) return;
  // Alpha 0 hides the image itself, so nothing is drawn in its place while it has no sprite.
  i->color = {0, 0, 0, 0};
  i->SetSprite(nullptr);
}

void TriggerToSetRaycastTarget::Start() { image_ = GetComponent<engine::ui::Image>(); }

void TriggerToSetRaycastTarget::OnTrigger(const std::string&, const engine::Boxed&) {
  if (engine::ui::Image* i = image_.Get()) i->raycastTarget = true;
}

void TriggerToSetRaycastTarget::UnTrigger(const std::string&, const engine::Boxed&) {
  // Sets a fixed false instead of restoring an earlier value; OnTrigger likewise sets a fixed
  // true.
  if (engine::ui::Image* i = image_.Get()) i->raycastTarget = false;
}

// ---- lightning path --------------------------------------------------------------------------

void TriggerToSetLightningBoltPath::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  engine::effects::LightningBoltPath* l = _lightning.Get();
  if (!l) {
    engine::log::Warning(">>> TriggerToSetLightningBoltPath.OnTrigger() _lightning is null");
    return;
  }
  // Each Trigger appends one point, so the order of the Triggers is the order of the path, and an
  // object sent twice appears twice. An argument that carries no living object adds nothing.
  if (engine::GameObject* o = ObjectOf(parameterEx)) l->LightningPath.emplace_back(o);
}

void TriggerToSetLightningBoltPath::UnTrigger(const std::string&, const engine::Boxed&) {
  engine::effects::LightningBoltPath* l = _lightning.Get();
  if (!l) {
    engine::log::Warning(">>> TriggerToSetLightningBoltPath.UnTrigger() _lightning is null");
    return;
  }
  // Empties the whole path, including points that were in it before the first Trigger.
  l->LightningPath.clear();
}

void TriggerToSetLightningBoltPath::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("_lightning", _lightning);
}

// ---- positions -------------------------------------------------------------------------------

void TriggerToSetLocalRectPosition::Awake() {
  TriggerListener::Awake();
  // The place UnTrigger returns to, however many Triggers move the object in between.
  start_ = transform().localPosition;
}

void TriggerToSetLocalRectPosition::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  if (!Enabled()) return;
  // A vector in the argument wins over the configured Position. The test is on the pointer and not
  // on the value, so a sent (0, 0, 0) is used as a real target.
  const engine::Vec3* v = parameterEx.As<engine::Vec3>();
  transform().localPosition = v ? *v : Position;
  // The move is complete within this call, so it can be reported as finished at once.
  SetFinished(true);
}

void TriggerToSetLocalRectPosition::UnTrigger(const std::string&, const engine::Boxed&) {
  if (!Enabled()) return;
  transform().localPosition = start_;
}

void TriggerToSetLocalRectPosition::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("Position", Position);
}

void TriggerToSetPosition::Awake() {
  TriggerListener::Awake();
  // Same scheme as the local variant, but in world space: under a parent shifted by (10, 0, 0), a
  // local (1, 0, 0) is saved as (11, 0, 0). UnTrigger returns to that world point even when the
  // parent has moved since.
  start_ = transform().Position();
}

void TriggerToSetPosition::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  if (!Enabled()) return;
  const engine::Vec3* v = parameterEx.As<engine::Vec3>();
  transform().SetPosition(v ? *v : Position);
  SetFinished(true);
}

void TriggerToSetPosition::UnTrigger(const std::string&, const engine::Boxed&) {
  if (!Enabled()) return;
  transform().SetPosition(start_);
}

void TriggerToSetPosition::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("Position", Position);
}

// ---- slider ----------------------------------------------------------------------------------

void TriggerToSetSliderFillAmount::Awake() {
  TriggerListener::Awake();
  slider_ = GetComponent<engine::ui::Slider>();
}

void TriggerToSetSliderFillAmount::Start() {
  if (engine::ui::Slider* s = slider_.Get()) original_ = s->value();
}

void TriggerToSetSliderFillAmount::OnTrigger(const std::string& parameter, const engine::Boxed&) {
  engine::ui::Slider* s = slider_.Get();
  if (!s) return;
  // The value comes from the parameter text and not from the boxed argument: "0.5" sets 0.5.
  std::optional<double> v = engine::ParseDouble(parameter);
  if (!v) return;  // not a number: the value stays
  const float value = static_cast<float>(*v);
  s->SetValue(value);
  // With FullHideHandle the handle disappears on a full bar: 0.99 shows it, 1 hides it. The test
  // uses the requested value, so 1.5 hides it as well.
  if (FullHideHandle)
    if (engine::GameObject* handle = s->handleRect.Get()) handle->SetActive(value < 1.f);
}

void TriggerToSetSliderFillAmount::UnTrigger(const std::string&, const engine::Boxed&) {
  if (engine::ui::Slider* s = slider_.Get()) s->SetValue(original_);
}

void TriggerToSetSliderFillAmount::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("FullHideHandle", FullHideHandle);
}

// ---- skeleton --------------------------------------------------------------------------------

engine::effects::SkeletonGraphic* TriggerToSetSpineAnimatorParam::Graphic() {
  if (!looked_up_) {
    // Set before the search, so a missing graphic is looked for once and not again on each
    // trigger.
    looked_up_ = true;
    graphic_ = GetComponent<engine::effects::SkeletonGraphic>();
    // The graphic is initialized here, ahead of the first AnimationState() call; both trigger
    // methods reach it only through Graphic().
    if (auto* g = graphic_.Get()) g->Initialize(false);
  }
  return graphic_.Get();
}

void TriggerToSetSpineAnimatorParam::OnTrigger(const std::string&, const engine::Boxed&) {
  // Plays on track 0, the same track UnTrigger empties, so the two replace each other.
  if (auto* g = Graphic()) g->AnimationState().SetAnimation(0, TriggerName, Loop);
}

void TriggerToSetSpineAnimatorParam::UnTrigger(const std::string&, const engine::Boxed&) {
  // Blends to an empty animation over 0.2 seconds instead of cutting the pose off.
  if (auto* g = Graphic()) g->AnimationState().SetEmptyAnimation(0, 0.2f);
}

void TriggerToSetSpineAnimatorParam::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("TriggerName", TriggerName);
  f.Read("Loop", Loop);
}

// ---- texts -----------------------------------------------------------------------------------

engine::ui::Text* TriggerToSetText::FindLabel() const { return GetComponent<engine::ui::Text>(); }

// The only difference from TriggerToSetText is which component counts as the label. The result is
// used as a plain Text, so saving, writing and restoring are shared.
engine::ui::Text* TriggerToSetTMPText::FindLabel() const { return GetComponent<engine::ui::RichTextLabel>(); }

void TriggerToSetText::Awake() {
  TriggerListener::Awake();
  label_ = FindLabel();
  // Saved once, so UnTrigger brings back the text from Awake and not the one shown before the last
  // Trigger.
  if (engine::ui::Text* t = label_.Get()) original_ = t->text();
}

void TriggerToSetText::OnTrigger(const std::string& parameter, const engine::Boxed&) {
  if (!Enabled()) return;
  if (engine::ui::Text* t = label_.Get()) t->SetText(parameter);
  // Reported even when there is no label, so a missing text component does not hold back the
  // finished state.
  SetFinished(true);
}

void TriggerToSetText::UnTrigger(const std::string&, const engine::Boxed&) {
  if (!Enabled()) return;
  if (engine::ui::Text* t = label_.Get()) t->SetText(original_);
}

// ---- switch, toggle enable -------------------------------------------------------------------

void TriggerToSwitchObj::Start() {
  for (const auto& h : SwitchObjs)
    if (engine::GameObject* o = h.Get()) o->SetActive(false);
  // Must follow the loop: DefaultObj can itself be in SwitchObjs and would otherwise be switched
  // off again.
  if (engine::GameObject* d = DefaultObj.Get()) d->SetActive(true);
}

void TriggerToSwitchObj::OnTrigger(const std::string& parameter, const engine::Boxed&) {
  // SetActive can run code of the switched objects, so the loop walks a copy in case SwitchObjs
  // changes meanwhile.
  const auto objects = SwitchObjs;
  for (const auto& h : objects) {
    engine::GameObject* o = h.Get();
    if (!o) continue;
    // Matches by exact object name. With objects A, B and C, the parameter "B" leaves only B on;
    // with Not_turn_off_other, A and C keep their state. A name that matches nothing switches all
    // of them off unless that flag is set.
    if (o->Name() == parameter) o->SetActive(true);
    else if (!Not_turn_off_other) o->SetActive(false);
  }
}

// The last choice stays until another Trigger makes a new one.
void TriggerToSwitchObj::UnTrigger(const std::string&, const engine::Boxed&) {}

void TriggerToSwitchObj::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("DefaultObj", DefaultObj);
  f.Read("SwitchObjs", SwitchObjs);
  f.Read("Not_turn_off_other", Not_turn_off_other);
}

void TriggerToToggleEnable::OnTrigger(const std::string&, const engine::Boxed&) {
  // Changes only whether the player can operate the toggle, not whether it is on.
  if (engine::ui::Toggle* t = toggle.Get()) t->SetInteractable(true);
}

void TriggerToToggleEnable::UnTrigger(const std::string&, const engine::Boxed&) {
  if (engine::ui::Toggle* t = toggle.Get()) t->SetInteractable(false);
}

void TriggerToToggleEnable::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("toggle", toggle);
}

// ---- activation with fades -------------------------------------------------------------------

void TriggerToEnable::OnTrigger(const std::string&, const engine::Boxed&) {
  const auto objects = GameObjects;
  for (const auto& h : objects) {
    engine::GameObject* o = h.Get();
    // Objects that are already active are skipped, so a repeated Trigger does not restart their
    // fade.
    if (!o || o->ActiveSelf()) continue;
    o->SetActive(true);
    if (!UIFadeIn) continue;
    gameObject().SetActive(true);
    for (engine::ui::Graphic* g : FadeGraphics(*o)) {
      if (g->color.a <= 0) continue;  // graphics at alpha 0 stay as they are
      // The fade needs a start at 0; without this the graphic would appear at once and have
      // nothing to fade from.
      g->SetAlpha(0);
      g->CrossFadeAlpha(1, FadeInTime, true);
    }
  }
}

engine::Routine TriggerToEnable::DeactivateAfter(engine::Handle<engine::GameObject> object, float seconds) {
  co_await engine::WaitForSeconds{seconds};
  // Looked up after the wait, because the object can be destroyed while it fades.
  if (engine::GameObject* o = object.Get()) o->SetActive(false);
}

void TriggerToEnable::UnTrigger(const std::string&, const engine::Boxed&) {
  const auto objects = GameObjects;
  for (const auto& h : objects) {
    engine::GameObject* o = h.Get();
    if (!o || !o->ActiveSelf()) continue;
    if (!UIFadeOut) {
      o->SetActive(false);
      continue;
    }
    // The object stays active while its graphics fade; switching it off now would cut the fade
    // short, so DeactivateAfter does that once FadeOutTime has passed.
    for (engine::ui::Graphic* g : FadeGraphics(*o)) g->CrossFadeAlpha(0, FadeOutTime, true);
    if (gameObject().ActiveInHierarchy())
      StartCoroutine(DeactivateAfter(engine::Handle<engine::GameObject>(o), FadeOutTime));
  }
}

void TriggerToEnable::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("GameObjects", GameObjects);
  f.Read("UIFadeIn", UIFadeIn);
  f.Read("UIFadeOut", UIFadeOut);
  f.Read("FadeInTime", FadeInTime);
  f.Read("FadeOutTime", FadeOutTime);
}

// ---- linear move -----------------------------------------------------------------------------

void TriggerToLerpLocalRectPosition::Awake() {
  TriggerListener::Awake();
  start_ = transform().localPosition;
}

void TriggerToLerpLocalRectPosition::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  if (!Enabled()) return;
  const engine::Vec3* v = parameterEx.As<engine::Vec3>();
  to_ = v ? *v : Position;
  // Starts from where the object stands now and not from start_, so a Trigger during a move
  // redirects it without a jump and restarts the time.
  from_ = transform().localPosition;
  elapsed_ = 0;
  moving_ = true;
}

void TriggerToLerpLocalRectPosition::UnTrigger(const std::string&, const engine::Boxed&) {
  if (!Enabled()) return;
  transform().localPosition = start_;
}

void TriggerToLerpLocalRectPosition::Update() {
  if (!moving_) return;
  elapsed_ += engine::Time::deltaTime;
  // A time of 0 (or less) completes the move at once.
  const float progress = time > 0 ? elapsed_ / time : 1.f;
  // From x = 0 to 100 with time 2, an elapsed 0.5 gives 0.25 and x = 25. A late frame at 2.1 gives
  // 1.05, which is clamped to 1 so the object does not overshoot. The unclamped progress then ends
  // the move, after the final position is written.
  const float f = std::clamp(progress, 0.f, 1.f);
  transform().localPosition = from_ + (to_ - from_) * f;
  if (progress >= 1) moving_ = false;
}

void TriggerToLerpLocalRectPosition::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("Position", Position);
  f.Read("time", time);
}

// ---- rolling number --------------------------------------------------------------------------

void TriggerToScrollNumber::Awake() {
  TriggerListener::Awake();
  label_ = GetComponent<engine::ui::Text>();
}

void TriggerToScrollNumber::OnTrigger(const std::string&, const engine::Boxed& parameterEx) {
  if (!label_) return;
  // The argument must be a list of exactly two texts, start and end; other shapes are ignored.
  const auto* texts = parameterEx.As<std::vector<std::string>>();
  if (!texts || texts->size() != 2) return;
  // Both texts are parsed before a field changes, so bad input leaves a running roll untouched.
  std::optional<double> from = engine::ParseDouble((*texts)[0]);
  std::optional<double> to = engine::ParseDouble((*texts)[1]);
  if (!from || !to) return;  // only two numeric texts start a roll
  from_ = *from;
  to_ = *to;
  elapsed_ = 0;
  rolling_ = true;
}

void TriggerToScrollNumber::UnTrigger(const std::string&, const engine::Boxed&) {}

void TriggerToScrollNumber::Update() {
  if (!rolling_) return;
  elapsed_ += engine::Time::deltaTime;
  const double f = std::clamp(static_cast<double>(elapsed_), 0.0, 1.0);
  // Two decimals: halfway from 100 to 201 shows "150.50". The text is written before rolling_
  // drops, so the last frame shows the end value.
  if (engine::ui::Text* t = label_.Get()) t->SetText(engine::Format(from_ + (to_ - from_) * f, "F2"));
  if (elapsed_ >= 1) rolling_ = false;
}

void TriggerToScrollNumber::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("ScrollTime", ScrollTime);
}

// ---- animator parameters ---------------------------------------------------------------------

void TriggerToSetAnimatorParam::Apply(const std::string& localName, const std::string& parameter,
                                      const engine::Boxed& argument) {
  engine::Animator* animator = GetComponent<engine::Animator>();
  if (!animator) return;
  // In local mode the bus parameter and argument are ignored, and an empty local name means that
  // this direction does nothing.
  if (IsUseLocalValue) {
    if (!localName.empty()) animator->SetTrigger(localName);
    return;
  }
  // Flags must be handled before the text step: TextOf would make "True" of one, which is not a
  // number, and it would end up firing a trigger.
  if (argument.Is<bool>()) {
    animator->SetBool(parameter, *argument.As<bool>());
    return;
  }
  std::string text = TextOf(argument);
  // Numbers and numeric texts set a float: 3 gives 3 and "0.5" gives 0.5. The text "Trigger",
  // other words and an empty argument fall through to SetTrigger(parameter).
  if (argument.HasValue() && text != "Trigger") {
    if (std::optional<double> v = engine::ParseDouble(text)) {
      animator->SetFloat(parameter, static_cast<float>(*v));
      return;
    }
  }
  animator->SetTrigger(parameter);
}

void TriggerToSetAnimatorParam::OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) {
  Apply(TriggerName, parameter, parameterEx);
}

void TriggerToSetAnimatorParam::UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx) {
  // Only the local name differs between the two directions; outside local mode an UnTrigger
  // handles the parameter and argument just as a Trigger does.
  Apply(UnTriggerrName, parameter, parameterEx);
}

void TriggerToSetAnimatorParam::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("IsUseLocalValue", IsUseLocalValue);
  f.Read("TriggerName", TriggerName);
  // The key repeats the field's spelling with the double r. It is matched as text, so changing it
  // would stop stored data from being found.
  f.Read("UnTriggerrName", UnTriggerrName);
}

// ---- sound -----------------------------------------------------------------------------------

void TriggerToPlaySound::Start() {
  // Only Play prepares an instance ahead of time; PlayOneShot sounds need none, and BGM creates a
  // missing one on its first Trigger.
  if (playType == AudioSourcePlayType::Play) engine::audio::AudioEngine::CreateInstance(Event, &instance_);
}

void TriggerToPlaySound::OnDestroy() {
  TriggerListener::OnDestroy();
  // An instance may never have been created, depending on type and playType, so it is released
  // only when valid.
  if (instance_.IsValid()) {
    instance_.Release();
  }
}

void TriggerToPlaySound::OnTrigger(const std::string&, const engine::Boxed&) {
  using engine::audio::AudioEngine;
  using engine::audio::PlaybackState;
  // BGM returns before the switch, so for it playType matters only in Start.
  if (type == AudioSourceType::BGM) {
    // Without an instance the first Trigger sounds a one-shot and starts the new instance.
    if (!instance_.IsValid()) {
      AudioEngine::PlayOneShot(Event, transform().Position());
      AudioEngine::CreateInstance(Event, &instance_);
    }
    instance_.Start();
    return;
  }
  switch (playType) {
    case AudioSourcePlayType::Play: {
      PlaybackState state = PlaybackState::Stopped;
      // Without a readable state the call ends here, so neither the sound nor the cooldown is
      // touched.
      if (instance_.GetPlaybackState(&state) != engine::audio::Result::Ok) return;
      const int64_t now = LocalNowMillis();
      if (state == PlaybackState::Stopped) {
        if (now >= _allowPlayTime) instance_.Start();
      } else if (__cdMin != 0 || _cdMax != 0) {
        // A Trigger while the sound is not stopped sets the earliest time for the next start. With
        // a range of 2 to 3 and a draw of 2.5, starts are refused until 2500 ms from now. When
        // both bounds are 0 no such time is set.
        const float seconds = engine::Random::Range(__cdMin, _cdMax);
        // Rounds instead of truncating: 2.3f times 1000 is slightly below 2300 and would otherwise
        // become 2299.
        _allowPlayTime = now + static_cast<int64_t>(std::llround(static_cast<double>(seconds) * 1000.0));
      }
      break;
    }
    case AudioSourcePlayType::PlayOneShot: AudioEngine::PlayOneShot(Event, {}); break;
    case AudioSourcePlayType::FadeIn: break;
  }
}

void TriggerToPlaySound::UnTrigger(const std::string&, const engine::Boxed&) {
  // Stops without a fade but keeps the instance, so a later Trigger can start it again.
  if (instance_.IsValid()) instance_.Stop(engine::audio::StopMode::Immediate);
}

void TriggerToPlaySound::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("Event", Event);
  f.Read("type", type);
  f.Read("playType", playType);
  f.Read("__cdMin", __cdMin);
  f.Read("_cdMax", _cdMax);
}

// ---- particle flight -------------------------------------------------------------------------

void TriggerToSetParticleFlyToTarget::Start() {
  system_ = GetComponent<engine::effects::ParticleSystem>();
  // Sized once for the most particles the system can hold. A negative maximum is raised to 0
  // first, since cast to size_t it would become a huge size.
  if (auto* ps = system_.Get()) buffer_.resize(static_cast<size_t>(std::max(0, ps->maxParticles)));
}

void TriggerToSetParticleFlyToTarget::OnTrigger(const std::string&, const engine::Boxed&) {
  auto* ps = system_.Get();
  if (!ps || !ps->isPlaying()) return;
  moving_ = true;
  // Gravity is removed so that it does not pull against the positions Update writes.
  ps->gravityModifier = 0;
  ps->gravityModifierMultiplier = 0;
}

void TriggerToSetParticleFlyToTarget::UnTrigger(const std::string&, const engine::Boxed&) {}

void TriggerToSetParticleFlyToTarget::Update() {
  auto* ps = system_.Get();
  if (!moving_ || !ps) return;
  const int n = ps->GetParticles(buffer_);
  // The target is a world point while the particles are compared in the system's local space, so
  // it is converted on each frame, which also follows a moving system.
  const engine::Vec3 local = ps->transform().InverseTransformPoint(target);
  // Covers a share of the remaining distance per frame, so particles slow down as they approach:
  // at 60 frames per second the share is about 0.083, and a distance of 120 shrinks to 110. A
  // frame of 0.3 s would give 1.5; the clamp to 1 prevents overshooting.
  const float step = std::clamp(engine::Time::deltaTime * 5.f, 0.f, 1.f);
  for (int i = 0; i < n; ++i) {
    engine::effects::Particle& p = buffer_[static_cast<size_t>(i)];
    // Clears the particle's own motion, so the simulation does not carry it away from the path set
    // here.
    p.velocity = {};
    p.angularVelocity3D = {};
    // Because the approach only shrinks the distance by a share, it needs a cut-off: within 10
    // units the particle snaps to the target and its lifetime ends.
    if (engine::Vec3::Distance(p.position, local) < 10.f) {
      p.remainingLifetime = 0;
      p.position = local;
    } else {
      p.position = engine::Vec3::Lerp(p.position, local, step);
    }
  }
  // The loop edits a buffer, so the changes take effect only once the first n entries are written
  // back.
  ps->SetParticles(buffer_, n);
}

void TriggerToSetParticleFlyToTarget::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("target", target);
}

// ---- toggle selection ------------------------------------------------------------------------

engine::Routine TriggerToToggle::SetAtEndOfFrame(bool on) {
  // Waiting for the end of the frame lets the other work of this frame finish before the toggle is
  // set. The toggle is fetched afterwards because it can be destroyed meanwhile.
  co_await engine::EndOfFrame{};
  engine::ui::Toggle* t = toggle.Get();
  if (!t) co_return;
  t->SetIsOn(on);
  if (on) t->Select();
}

void TriggerToToggle::OnTrigger(const std::string& parameter, const engine::Boxed&) {
  if (!gameObject().ActiveInHierarchy()) return;
  // A Trigger concerns every listener that receives it, not just the one it names: "B" turns the
  // toggle with ID B on and one with ID A off, so a single broadcast moves the selection.
  StartCoroutine(SetAtEndOfFrame(ID == parameter));
}

void TriggerToToggle::UnTrigger(const std::string& parameter, const engine::Boxed&) {
  // Unlike a Trigger, an UnTrigger acts only on its own ID and leaves the other toggles alone.
  if (ID != parameter || !gameObject().ActiveInHierarchy()) return;
  StartCoroutine(SetAtEndOfFrame(false));
}

void TriggerToToggle::ReadFields(engine::Fields& f) {
  TriggerListener::ReadFields(f);
  f.Read("ID", ID);
  f.Read("toggle", toggle);
}

// ---- registration ----------------------------------------------------------------------------

void RegisterEffectComponentTypes() {
  auto& r = engine::ComponentRegistry::Instance();
  // The base may already be registered elsewhere, so it is added only when absent. This comes
  // first because the types below name it as their base.
  if (r.Find("TriggerListener") == nullptr)
    r.Register<TriggerListener>("TriggerListener").Op("SetFinished", &TriggerListener::SetFinished);
  r.Register<TriggerToDelayTrigger>("TriggerToDelayTrigger", "TriggerListener");
  r.Register<TriggerToDo>("TriggerToDo", "TriggerListener");
  r.Register<TriggerToEvent>("TriggerToEvent", "TriggerListener");
  r.Register<TriggerToSetAspectRatio>("TriggerToSetAspectRatio", "TriggerListener");
  r.Register<TriggerToSetImageFillAmount>("TriggerToSetImageFillAmount", "TriggerListener");
  r.Register<TriggerToSetImageSprite>("TriggerToSetImageSprite", "TriggerListener");
  r.Register<TriggerToSetLightningBoltPath>("TriggerToSetLightningBoltPath", "TriggerListener");
  r.Register<TriggerToSetLocalRectPosition>("TriggerToSetLocalRectPosition", "TriggerListener");
  r.Register<TriggerToSetPosition>("TriggerToSetPosition", "TriggerListener");
  r.Register<TriggerToSetRaycastTarget>("TriggerToSetRaycastTarget", "TriggerListener");
  r.Register<TriggerToSetSliderFillAmount>("TriggerToSetSliderFillAmount", "TriggerListener");
  r.Register<TriggerToSetSpineAnimatorParam>("TriggerToSetSpineAnimatorParam", "TriggerListener");
  r.Register<TriggerToSetText>("TriggerToSetText", "TriggerListener");
  // Names TriggerToSetText as its base, so it has to stay below that registration.
  r.Register<TriggerToSetTMPText>("TriggerToSetTMPText", "TriggerToSetText");
  r.Register<TriggerToSwitchObj>("TriggerToSwitchObj", "TriggerListener");
  r.Register<TriggerToToggleEnable>("TriggerToToggleEnable", "TriggerListener");
  r.Register<TriggerToEnable>("TriggerToEnable", "TriggerListener");
  r.Register<TriggerToLerpLocalRectPosition>("TriggerToLerpLocalRectPosition", "TriggerListener");
  r.Register<TriggerToScrollNumber>("TriggerToScrollNumber", "TriggerListener");
  r.Register<TriggerToSetAnimatorParam>("TriggerToSetAnimatorParam", "TriggerListener");
  r.Register<TriggerToPlaySound>("TriggerToPlaySound", "TriggerListener");
  r.Register<TriggerToSetParticleFlyToTarget>("TriggerToSetParticleFlyToTarget", "TriggerListener");
  r.Register<TriggerToToggle>("TriggerToToggle", "TriggerListener");
}

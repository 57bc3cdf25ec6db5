/*
 * Plays a data-defined state machine on one object. Parameter setters and Play store values and
 * requests; Step, run by AnimatorUpdate, acts on them: it either enters a state, or advances time,
 * samples the clip, fires events and takes at most one transition, and then updates the
 * behaviours. Behaviours, event handlers and component operations may reset or destroy the
 * animator in mid-step, so the helpers compare generation_ and a weak pointer after such calls and
 * return false to stop the step. State and parameter indices come from controller_, so
 * SetController rebuilds behaviours_ and values_ together with it.
 */
#include "engine/animator.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/animator_parser.h"
#include "engine/clip.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Triggers and bools share the flag Value::b, so the bool accessors accept both kinds, while
// SetTrigger and ResetTrigger insist on a real trigger.
bool IsTriggerOrBool(AnimatorParameterKind k) {
  return k == AnimatorParameterKind::Trigger || k == AnimatorParameterKind::Bool;
}
bool IsTrigger(AnimatorParameterKind k) { return k == AnimatorParameterKind::Trigger; }
bool IsInt(AnimatorParameterKind k) { return k == AnimatorParameterKind::Int; }
bool IsFloat(AnimatorParameterKind k) { return k == AnimatorParameterKind::Float; }

}  // namespace

// The miss value is -1 because 0 is a valid index; callers test the sign.
int AnimatorController::FindParameter(int32_t hash) const {
  auto it = param_by_hash_.find(hash);
  return it == param_by_hash_.end() ? -1 : it->second;
}

int AnimatorController::FindState(int32_t hash) const {
  auto it = state_by_hash_.find(hash);
  return it == state_by_hash_.end() ? -1 : it->second;
}

// ---- BehaviourRegistry -----------------------------------------------------------------

BehaviourRegistry& BehaviourRegistry::Instance() {
  // Built on the first call, so types can be registered from static initialisers in any order.
  static BehaviourRegistry registry;
  return registry;
}

BehaviourType& BehaviourRegistry::Add(BehaviourType entry) {
  // Registering a name again assigns into the existing object, so pointers handed out by Find stay
  // valid and see the new factory.
  if (auto it = by_name_.find(entry.name); it != by_name_.end()) {
    *it->second = std::move(entry);
    return *it->second;
  }
  // Entries live behind unique_ptr: when the vector grows, the raw pointers in by_name_ still
  // point at the same objects.
  entries_.push_back(std::make_unique<BehaviourType>(std::move(entry)));
  BehaviourType* e = entries_.back().get();
  by_name_[e->name] = e;
  return *e;
}

const BehaviourType* BehaviourRegistry::Find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

std::unique_ptr<StateMachineBehaviour> BehaviourRegistry::Make(std::string_view name) const {
  const BehaviourType* t = Find(name);
  return t ? t->make() : nullptr;
}

// ---- Animator: controller and parameters -----------------------------------------------

Animator::Animator() = default;
// Defined here because the header only forward-declares ClipPlayer, and destroying the unique_ptr
// to it needs the complete type.
Animator::~Animator() = default;

namespace {
/// Makes one behaviour instance and reads its fields.
std::shared_ptr<StateMachineBehaviour> MakeBehaviour(const AnimatorController& c, const StateBehaviourData& data) {
  // An unknown type gives null and SetController leaves it out, so a state's behaviour list can be
  // shorter than the list in the asset.
  std::shared_ptr<StateMachineBehaviour> b = BehaviourRegistry::Instance().Make(data.type);
  if (!b) {
    log::Error("[Animator] {}: {}: unknown behaviour type \"{}\"", c.Source(), data.place, data.type);
    return nullptr;
  }
  FieldContext ctx;
  ctx.file = c.Source();
  ctx.objectPath = data.place;
  ctx.typeName = data.type;
  ctx.reported = &c.ReportedFieldErrors();  // a broken field logs once, however many animators play the asset
  Fields fields(data.fields, std::move(ctx));
  b->ReadFields(fields);
  return b;
}
}  // namespace

void Animator::SetController(std::string_view path) {
  if (path.empty()) {
    // The typed null pointer selects the other overload; a bare nullptr would also convert to
    // string_view.
    SetController(std::shared_ptr<const AnimatorController>());
    return;
  }
  SetController(AnimatorController::Load(path));
}

// Both resets run even for a null controller, since an old state index or pending Play must not be
// applied to the new graph. ResetState also bumps generation_, which ends a step whose callback
// assigned the controller.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  behaviours_.clear();
  if (controller_) {
    // One list per state, empty ones included, because Enter, Exit and RunUpdate index this vector
    // by state without a bounds check.
    behaviours_.resize(controller_->States().size());
    for (size_t s = 0; s < controller_->States().size(); ++s)
      for (const auto& data : controller_->States()[s].behaviours)
        if (auto b = MakeBehaviour(*controller_, data)) behaviours_[s].push_back(std::move(b));
  }
  ResetParameters();
  ResetState();
}

// Behaviour instances are kept, so whatever they hold in their own members survives a Rebind.
void Animator::Rebind() {
  ResetParameters();
  ResetState();
}

void Animator::ResetParameters() {
  values_.clear();
  if (!controller_) return;
  values_.resize(controller_->Parameters().size());
  for (size_t i = 0; i < values_.size(); ++i) {
    // All three fields are filled whatever the kind; the accessors and conditions then read the
    // one that suits it.
    const auto& p = controller_->Parameters()[i];
    values_[i].f = p.defaultFloat;
    values_[i].i = p.defaultInt;
    values_[i].b = p.defaultBool;
  }
}

// A Play still waiting is dropped too. With current_ at -1 the next step enters the default state,
// and the new generation_ tells a running helper that its state is gone.
void Animator::ResetState() {
  current_ = -1;
  clip_state_ = -1;
  time_ = 0;
  fresh_ = false;
  pending_play_.reset();
  ++generation_;
}

std::string Animator::ObjectName() const { return name(); }

// The whole text is the key, so a call repeated each frame logs once, while another parameter name
// or wanted kind gets its own line.
void Animator::WarnOnce(std::string text) {
  if (warned_.insert(text).second) log::Warning("{}", text);
}

// Common gate of the parameter accessors: a result of 0 or more is a valid index into values_,
// which has one entry per controller parameter.
int Animator::Param(int32_t hash, std::string_view name, bool (*fits)(AnimatorParameterKind), const char* wanted) {
  if (!controller_) {
    WarnOnce(fmt::format("[Animator] '{}': no controller is assigned", ObjectName()));
    return -1;
  }
  int i = controller_->FindParameter(hash);
  if (i < 0) {
    // Calls by hash pass an empty name, so the number is all the warning can show.
    if (name.empty())
      WarnOnce(fmt::format("[Animator] '{}': parameter with hash {} does not exist", ObjectName(), hash));
    else WarnOnce(fmt::format("[Animator] '{}': parameter '{}' does not exist", ObjectName(), name));
    return -1;
  }
  const auto& p = controller_->Parameters()[i];
  if (!fits(p.kind)) {
    WarnOnce(fmt::format("[Animator] '{}': parameter '{}' is of kind {}, not {}", ObjectName(), p.name,
                         AnimatorParameterKindName(p.kind), wanted));
    return -1;
  }
  return i;
}

void Animator::SetTriggerImpl(int32_t hash, std::string_view name, bool value) {
  if (int i = Param(hash, name, &IsTrigger, "trigger"); i >= 0) values_[i].b = value;
}

void Animator::SetBoolImpl(int32_t hash, std::string_view name, bool value) {
  if (int i = Param(hash, name, &IsTriggerOrBool, "bool"); i >= 0) values_[i].b = value;
}

// Not const, because a failed lookup records its warning. The -1 result is tested before values_
// is indexed.
bool Animator::GetBoolImpl(int32_t hash, std::string_view name) {
  int i = Param(hash, name, &IsTriggerOrBool, "bool");
  return i >= 0 && values_[i].b;
}

void Animator::SetIntegerImpl(int32_t hash, std::string_view name, int value) {
  if (int i = Param(hash, name, &IsInt, "int"); i >= 0) values_[i].i = value;
}

int Animator::GetIntegerImpl(int32_t hash, std::string_view name) {
  int i = Param(hash, name, &IsInt, "int");
  return i >= 0 ? values_[i].i : 0;
}

void Animator::SetFloatImpl(int32_t hash, std::string_view name, float value) {
  if (int i = Param(hash, name, &IsFloat, "float"); i >= 0) values_[i].f = value;
}

float Animator::GetFloatImpl(int32_t hash, std::string_view name) {
  int i = Param(hash, name, &IsFloat, "float");
  return i >= 0 ? values_[i].f : 0.f;
}

bool Animator::HasParameter(int32_t hash) const { return controller_ && controller_->FindParameter(hash) >= 0; }

// ---- Animator: states ------------------------------------------------------------------

void Animator::PlayImpl(int32_t hash, std::string_view name, float normalizedTime) {
  if (!controller_) {
    WarnOnce(fmt::format("[Animator] '{}': no controller is assigned", ObjectName()));
    return;
  }
  int s = controller_->FindState(hash);
  if (s < 0) {
    if (name.empty()) WarnOnce(fmt::format("[Animator] '{}': state with hash {} does not exist", ObjectName(), hash));
    else WarnOnce(fmt::format("[Animator] '{}': state '{}' does not exist", ObjectName(), name));
    return;
  }
  // Only a request is stored, so Play can be called from inside a callback. A second call before
  // the next step replaces the first.
  pending_play_ = PendingPlay{s, normalizedTime};
}

bool Animator::HasState(int layer, int32_t stateHash) const {
  return layer == 0 && controller_ && controller_->FindState(stateHash) >= 0;
}

AnimatorStateInfo Animator::InfoOf(int state, double time) const {
  AnimatorStateInfo info;
  // Before the first step the caller gets a default info, with zero hashes and a speed of 1.
  if (!controller_ || state < 0) return info;
  const auto& s = controller_->States()[state];
  info.shortNameHash = s.shortNameHash;
  info.fullPathHash = info.nameHash = s.fullPathHash;
  info.tagHash = s.tagHash;
  // Not wrapped for loops: two and a quarter cycles are reported as 2.25.
  info.normalizedTime = static_cast<float>(time);
  info.length = s.length;
  info.speed = s.speed;
  info.loop = s.loop;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer != 0) return {};
  return InfoOf(current_, time_);
}

std::string Animator::CurrentStateName() const {
  return (controller_ && current_ >= 0) ? controller_->States()[current_].name : std::string();
}

// ---- Animator: stepping ----------------------------------------------------------------

void Animator::OnDisable() {
  if (!keepStateOnDisable) {
    ResetParameters();
    ResetState();
  }
}

void Animator::AnimatorUpdate() {
  // Without a controller the animator stays listed: one may be assigned later.
  if (controller_ && controller_->DefaultState() >= 0) Step(Time::deltaTime);
}

// The local ctrl keeps the graph alive, so st and tr stay valid even when a callback assigns
// another controller.
void Animator::Step(float dt) {
  // Callbacks may reset this animator (disable, Rebind, a new controller) or destroy it at once
  // (a scene unload); every helper returns false then and the step ends without touching it.
  const std::shared_ptr<const AnimatorController> ctrl = controller_;
  if (pending_play_) {
    // Copied and cleared before the callbacks run, so a Play made in OnStateExit or OnStateEnter
    // is kept for the next step.
    const PendingPlay p = *pending_play_;
    pending_play_.reset();
    // Before the first step there is no state to exit. Play on the current state does exit and
    // enter it again.
    if (current_ >= 0 && !Exit()) return;
    if (!Enter(p.state, p.time)) return;
    RunUpdate();
    return;
  }
  // The entering step ignores dt; time starts to advance on the following step.
  if (current_ < 0) {
    if (!Enter(ctrl->DefaultState(), 0)) return;
    RunUpdate();
    return;
  }
  const AnimatorStateData& st = ctrl->States()[current_];
  const double from = time_;
  // With dt 0.25, both speeds 1 and a length of 2 s, normalised time grows by 0.125.
  time_ += static_cast<double>(dt) * speed * st.speed / st.length;
  SampleClip();
  // Event windows exclude their start, so an event at the entry time would be missed. The first
  // advance after an entry includes it: from 0 to 0.25 fires events at 0 and 0.25, and the next
  // window begins just after 0.25.
  const bool inclusive = fresh_;
  fresh_ = false;
  // Events come before Evaluate, so a parameter set by an event's receiver can trigger a
  // transition in this same step.
  if (!FireEvents(from, time_, inclusive)) return;
  if (int t = Evaluate(); t >= 0) {
    const AnimatorTransition& tr = ctrl->Transitions()[t];
    for (const auto& c : tr.conditions)
      if (ctrl->Parameters()[c.parameter].kind == AnimatorParameterKind::Trigger) values_[c.parameter].b = false;
    if (!Exit()) return;
    // The new state starts at 0; time played beyond the exit time is not carried over.
    if (!Enter(tr.to, 0)) return;
  }
  RunUpdate();
}

// The list is a copy that shares ownership, so a behaviour outlives its own callback even if that
// replaces the controller. In the check, alive must be tested first: generation_ is a member and
// cannot be read once the animator is destroyed.
bool Animator::Exit() {
  const std::weak_ptr<const void> alive = Watch();
  const uint64_t gen = generation_;
  const AnimatorStateInfo info = InfoOf(current_, time_);
  const BehaviourList list = behaviours_[current_];  // a callback may replace the controller
  for (const auto& b : list) {
    b->OnStateExit(*this, info, 0);
    if (alive.expired() || generation_ != gen) return false;
  }
  return true;
}

// State, time and clip pose are set before the callbacks, so a behaviour that queries the animator
// in OnStateEnter sees the new state.
bool Animator::Enter(int state, double normalizedTime) {
  const std::weak_ptr<const void> alive = Watch();
  const uint64_t gen = generation_;
  current_ = state;
  time_ = normalizedTime;
  fresh_ = true;
  clip_state_ = -1;  // bind afresh: the first sprite key is set again
  SampleClip();
  const AnimatorStateInfo info = InfoOf(current_, time_);
  const BehaviourList list = behaviours_[current_];
  for (const auto& b : list) {
    b->OnStateEnter(*this, info, 0);
    if (alive.expired() || generation_ != gen) return false;
  }
  return true;
}

void Animator::SampleClip() {
  const AnimatorStateData& st = controller_->States()[current_];
  if (!st.clip) return;
  if (!clip_) clip_ = std::make_unique<ClipPlayer>();
  // Binding happens once per entry, as Enter clears clip_state_; later steps reuse it.
  if (clip_state_ != current_) {
    clip_->Bind(st.clip, gameObject());
    clip_state_ = current_;
  }
  // Negative time samples the start. A looping state at 2.25 samples a 2 s clip at 0.5 s; a state
  // that does not loop holds the clip's end from 1 onwards.
  const double n = std::max(0.0, time_);
  const double cycle = st.loop ? n - std::floor(n) : std::min(n, 1.0);
  clip_->Apply(static_cast<float>(cycle * st.clip->Length()));
}

// Step returns right after this call, so it can ignore the result.
bool Animator::RunUpdate() {
  const std::weak_ptr<const void> alive = Watch();
  const uint64_t gen = generation_;
  const BehaviourList list = behaviours_[current_];
  for (const auto& b : list) {
    b->OnStateUpdate(*this, InfoOf(current_, time_), 0);
    if (alive.expired() || generation_ != gen) return false;
  }
  return true;
}

bool Animator::FireEvents(double from, double to, bool inclusive) {
  const std::shared_ptr<const AnimatorController> ctrl = controller_;
  const AnimatorStateData& st = ctrl->States()[current_];
  // Time that runs backwards, as with a negative speed, fires no events.
  if (st.events.empty() || to < from) return true;
  const std::weak_ptr<const void> alive = Watch();
  const uint64_t gen = generation_;
  auto passed = [&](double t) { return (inclusive ? t >= from : t > from) && t <= to; };
  // A looping state repeats its events every cycle; a long step fires each cycle's events once
  // (bounded, so a tiny length cannot stall the frame).
  long first = st.loop ? static_cast<long>(std::floor(from)) : 0;
  // Cycle k shifts an event by k. For a looping step from 0.75 to 2.25, k runs from 0 to 2 and an
  // event at 0.5 is tried at 0.5, 1.5 and 2.5; only 1.5 lies in the window. Without a loop k is 0,
  // so an event is passed once per entry.
  long last = st.loop ? static_cast<long>(std::floor(to)) : 0;
  // The latest cycles are kept: a range of 0 to 5000 becomes 4000 to 5000.
  if (last - first > 1000) first = last - 1000;
  for (long k = first; k <= last; ++k) {
    for (const auto& e : st.events) {
      if (!passed(e.time + static_cast<double>(k))) continue;
      Dispatch(e);
      if (alive.expired() || generation_ != gen) return false;
    }
  }
  return true;
}

void Animator::Dispatch(const AnimationEventData& e) {
  // A handler takes the place of the components entirely; they are not called as well.
  if (event_handler_) {
    EventHandler handler = event_handler_;  // the handler may replace itself
    handler(e.function, e.argument);
    return;
  }
  // Every component of this object that has the operation gets the call, in component order.
  const ComponentRegistry& registry = ComponentRegistry::Instance();
  // Handles are collected first because an operation may add or remove components while the calls
  // are being made. A component destroyed meanwhile yields null below and is skipped.
  std::vector<Handle<Component>> targets;
  for (const auto& c : gameObject().Components()) targets.emplace_back(c.get());
  const std::weak_ptr<const void> alive = Watch();
  bool received = false;
  for (auto& h : targets) {
    Component* c = h.Get();
    if (!c || !registry.FindOp(*c, e.function)) continue;
    // Set before the call, so a failing operation is reported as failed and not also as having no
    // receiver.
    received = true;
    std::string error;
    const bool ok = registry.Call(*c, e.function, e.argument, &error);
    // A mere reset does not stop the loop: the remaining components still get this event, and
    // FireEvents stops afterwards.
    if (alive.expired()) return;  // the operation destroyed this animator
    if (!ok)
      WarnOnce(fmt::format("[Animator] '{}': animation event '{}' on {} failed: {}", ObjectName(), e.function,
                           h ? h->TypeName() : std::string("a destroyed component"), error));
  }
  if (!received)
    WarnOnce(fmt::format("[Animator] '{}': animation event '{}' has no receiver", ObjectName(), e.function));
}

// Changes nothing itself; Step resets the triggers of the transition returned here. A transition
// without conditions or exit time holds at once.
int Animator::Evaluate() const {
  const auto& ctrl = *controller_;
  auto holds = [&](int index) {
    const AnimatorTransition& tr = ctrl.Transitions()[index];
    // Applies to any-state transitions alone; one written from a state to itself is not blocked.
    if (tr.from < 0 && !tr.canTransitionToSelf && tr.to == current_) return false;
    // time_ keeps counting across loops, so an exit time of 0.75 is still reached at 1.2 and is
    // not awaited again in each cycle.
    if (tr.hasExitTime && time_ < tr.exitTime) return false;
    for (const auto& c : tr.conditions)
      if (!ConditionHolds(c)) return false;
    return true;
  };
  // Any-state transitions take precedence, and within each list the first that holds wins.
  for (int t : ctrl.AnyStateTransitions())
    if (holds(t)) return t;
  for (int t : ctrl.States()[current_].transitions)
    if (holds(t)) return t;
  return -1;
}

bool Animator::ConditionHolds(const AnimatorCondition& c) const {
  const Value& v = values_[c.parameter];
  const bool isInt = controller_->Parameters()[c.parameter].kind == AnimatorParameterKind::Int;
  // Ints are widened to double, which holds them exactly, where float would round large values.
  const double value = isInt ? static_cast<double>(v.i) : static_cast<double>(v.f);
  switch (c.mode) {
    case AnimatorConditionMode::If: return v.b;
    case AnimatorConditionMode::IfNot: return !v.b;
    case AnimatorConditionMode::Greater: return value > c.threshold;
    case AnimatorConditionMode::Less: return value < c.threshold;
    // Equality compares ints, with the threshold rounded to the nearest: 2.0 matches 2, and 2.5
    // matches 3.
    case AnimatorConditionMode::Equals: return v.i == static_cast<int>(std::lround(c.threshold));
    case AnimatorConditionMode::NotEqual: return v.i != static_cast<int>(std::lround(c.threshold));
  }
  return false;
}

// ---- fields and registration -----------------------------------------------------------

void Animator::ReadFields(Fields& fields) {
  std::string path;
  // An empty path that was read clears the controller; when Read returns false the present one
  // stays.
  if (fields.Read("controller", path)) SetController(path);
  fields.Read("speed", speed);
  fields.Read("keepStateOnDisable", keepStateOnDisable);
}

namespace {
/// An operation taking one text (a parameter or state name) for event lists.
ComponentOperation TextOp(std::string name, void (*apply)(Animator&, const std::string&)) {
  ComponentOperation op{name, OpArgKind::String, nullptr};
  op.call = [apply](Component& target, const json& arg, std::string& error) {
    // Operations receive a plain Component, so the type is checked at run time. A false result
    // with its error text is what Dispatch turns into a warning.
    auto* a = dynamic_cast<Animator*>(&target);
    if (!a) {
      error = "the component is not an Animator";
      return false;
    }
    std::string text;
    if (!detail::OpArgument(arg, text, error)) return false;
    apply(*a, text);
    return true;
  };
  return op;
}
}  // namespace

void RegisterAnimatorComponents(ComponentRegistry& registry) {
  ComponentType& type = registry.Register<Animator>("Animator");
  type.Op("Rebind", &Animator::Rebind);
  // These methods are overloaded for names and hashes, so a lambda picks the text version. Play by
  // event thus starts at normalised time 0.
  type.ops.insert_or_assign("SetTrigger",
                            TextOp("SetTrigger", [](Animator& a, const std::string& s) { a.SetTrigger(s); }));
  type.ops.insert_or_assign("ResetTrigger",
                            TextOp("ResetTrigger", [](Animator& a, const std::string& s) { a.ResetTrigger(s); }));
  type.ops.insert_or_assign("Play", TextOp("Play", [](Animator& a, const std::string& s) { a.Play(s); }));
}

}  // namespace engine

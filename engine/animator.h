#pragma once
// Animation state machines as data. An AnimatorController is a parsed JSON asset (states,
// parameters, transitions, state behaviours, animation events); an Animator component plays one
// on its object, stepped once per frame in the world's animator phase (after late update).
//
// Asset format (keys as written; everything but "states" is optional):
//   {
//     "parameters": [ {"name": "IsFinished", "kind": "trigger"},
//                     {"name": "AutoSpin", "kind": "bool", "default": false},
//                     {"name": "Type", "kind": "int", "default": 0},
//                     {"name": "Left", "kind": "float", "default": 30.0} ],
//     "defaultState": "Idle",                       // missing or unknown: the first state
//     "states": [ {"name": "Idle", "tag": "Wait", "length": 1.0, "speed": 1.0, "loop": false,
//                  "clip": "anim/IdleClip",                        // optional (engine/clip.h)
//                  "behaviours": [ {"type": "RegisteredBehaviourName", "fields": {...}} ],
//                  "events": [ {"time": 0.5, "function": "OpenBG", "argument": 1} ]} ],
//     "transitions": [ {"from": "Idle", "to": "Spin",           // "from": "Any" = any state
//                       "conditions": [ {"parameter": "Spin", "mode": "If"},
//                                       {"parameter": "Type", "mode": "Greater", "threshold": 2} ],
//                       "hasExitTime": false, "exitTime": 1.0, "duration": 0,
//                       "canTransitionToSelf": true} ]  // any-state only; default true: it may
//                                                        // re-enter the current state
//   }
// Kinds: trigger, bool, int, float. Modes: If, IfNot (bool, trigger), Greater, Less (int, float),
// Equals, NotEqual (int). "length" is the state's length in seconds (default 1): normalised time
// grows by deltaTime * animator speed * state speed / length each step. Transitions are instant
// ("duration" is read and ignored). A broken item (unknown state or parameter, bad mode or kind,
// unknown behaviour type, wrong value type) logs one error line naming the file and the place
// and is skipped; the rest of the asset loads. A transition with a bad condition is skipped
// whole, so it never fires on fewer conditions than were written. A transition with neither
// conditions nor an exit time fires at the first step after its state was entered. Behaviour
// "fields" are read with engine::Fields; they cannot hold object references (one asset serves
// every animator that plays it).
//
// Stepping rules (one step per frame of an enabled animator on an active object):
//   - The first step enters the default state (or the state asked for by Play): enter callbacks.
//   - Later steps advance normalised time, fire the animation events whose time was passed, then
//     evaluate any-state transitions, then the current state's, in asset order. The first whose
//     conditions all hold (and whose exit time is reached, when it has one: normalised time >=
//     exitTime) fires: the triggers its conditions name are reset, the old state's behaviours get
//     OnStateExit, the new state's OnStateEnter.
//   - At most one transition fires per step, and a state entered in a step is not evaluated
//     again in that step: a chain of states whose transitions all hold advances one state per
//     frame. Parameters set inside a callback are seen at the next step's evaluation.
//   - Every step ends with OnStateUpdate of the current state's behaviours (the step that
//     entered the state included).
//   - A trigger stays set until a firing transition consumes it (before the exit and enter
//     callbacks run, so those may set it again for the next step).
//   - A callback that disables, rebinds or re-assigns the animator, or destroys it, ends the
//     step at once; nothing more of it runs.
//   - Play takes effect at the next step (exit of the old state, enter of the new one, no
//     evaluation in that step), as the platform does.
//   - Animation events: when normalised time passes an event's time, the registered operation
//     named by "function" (engine/registry.h) is called with "argument" on every component of
//     the animator's object that has it; none: one warning per function name. A state with
//     "loop": true fires its events once per cycle, other states once per entry.
//   - Clips: a state that names a "clip" (a resource path, engine/clip.h) plays it while it is
//     current: the clip is sampled when the state is entered (before the enter callbacks) and
//     after normalised time advances in every later step. Without its own "length" or "loop"
//     the state takes the clip's; the clip's events join the state's events (seconds divided by
//     the clip's length). A clip that cannot be loaded logs one line; the state plays without it.
//   - Disabling the animator or deactivating its object drops the current state and puts the
//     parameters back to their defaults, with no exit callbacks; the next step after it is enabled
//     again enters the default state. With keepStateOnDisable the state and parameters are kept.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/hash.h"
#include "engine/object.h"

namespace engine {

class AnimationClip;
class Animator;
class ClipPlayer;
class ComponentRegistry;
class Fields;

/// Kind of an animator parameter.
enum class AnimatorParameterKind { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

/// Comparison of one transition condition.
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };

/// One declared parameter of a controller.
struct AnimatorControllerParameter {
  std::string name;
  int32_t nameHash = 0;
  AnimatorParameterKind kind = AnimatorParameterKind::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

/// One condition of a transition (index into the controller's parameters).
struct AnimatorCondition {
  int parameter = -1;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

/// One transition between states; `from` is -1 for an any-state transition.
struct AnimatorTransition {
  int from = -1;
  int to = -1;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  bool canTransitionToSelf = true;
};

/// An animation event: calls `function` on the object's components when normalised time passes `time`.
struct AnimationEventData {
  float time = 0;
  std::string function;
  nlohmann::json argument;  // null when the asset gives none
};

/// A behaviour of a state as written in the asset: the registered type and its fields.
struct StateBehaviourData {
  std::string type;
  nlohmann::json fields;  // an object (empty when not given)
  std::string place;      // where in the asset, for error lines
};

/// One state of a controller.
struct AnimatorStateData {
  std::string name;
  std::string tag;
  int32_t shortNameHash = 0;
  int32_t fullPathHash = 0;
  int32_t tagHash = 0;
  float length = 1;
  float speed = 1;
  bool loop = false;
  std::vector<StateBehaviourData> behaviours;
  std::vector<AnimationEventData> events;
  std::vector<int> transitions;               // indices into the controller's transitions, in asset order
  std::shared_ptr<const AnimationClip> clip;  // played while the state is current; may be null
};

/// A parsed state machine asset, shared by every animator that plays it (immutable once parsed).
class AnimatorController {
 public:
  /// The layer name that prefixes full state paths ("Base Layer.Idle").
  static constexpr std::string_view kLayerName = "Base Layer";

  /// Parses an asset; `source` names it in error lines. Null (with one error line) only when the
  /// document is not an object; broken items inside are skipped.
  static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& doc, std::string source);
  /// Parses JSON text (a syntax error logs one line naming `source` and gives null).
  static std::shared_ptr<const AnimatorController> FromText(std::string_view text, std::string source);
  /// The controller at a resource path (the asset root's "<path>" or "<path>.json"), parsed once
  /// and cached per path; a missing or broken file logs once and gives null (also cached).
  static std::shared_ptr<const AnimatorController> Load(std::string_view path);
  /// Puts a controller into the path cache (code-built graphs, tests); null removes the entry.
  static void Store(std::string_view path, std::shared_ptr<const AnimatorController> controller);
  /// Forgets every cached controller (animators keep the ones they hold).
  static void ClearCache();

  /// The resource path or file name the asset came from.
  const std::string& Source() const { return source_; }
  /// Declared parameters, in asset order.
  const std::vector<AnimatorControllerParameter>& Parameters() const { return parameters_; }
  /// States, in asset order.
  const std::vector<AnimatorStateData>& States() const { return states_; }
  /// Every transition that loaded, in asset order.
  const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
  /// Indices of the any-state transitions, in asset order.
  const std::vector<int>& AnyStateTransitions() const { return any_; }
  /// Index of the default state (-1 when there are no states).
  int DefaultState() const { return default_; }
  /// Index of the parameter with this name hash, or -1.
  int FindParameter(int32_t hash) const;
  /// Index of the state whose short-name or full-path hash is `hash`, or -1.
  int FindState(int32_t hash) const;
  /// Error lines already written while reading this asset's behaviour fields (each once, however
  /// many animators play the asset).
  std::set<std::string>& ReportedFieldErrors() const { return reported_; }

 private:
  std::string source_;
  std::vector<AnimatorControllerParameter> parameters_;
  std::vector<AnimatorStateData> states_;
  std::vector<AnimatorTransition> transitions_;
  std::vector<int> any_;
  int default_ = -1;
  std::unordered_map<int32_t, int> param_by_hash_;
  std::unordered_map<int32_t, int> state_by_hash_;
  mutable std::set<std::string> reported_;
};

/// What an animator reports about its current state.
struct AnimatorStateInfo {
  int32_t shortNameHash = 0;  // StringToHash(state name)
  int32_t fullPathHash = 0;   // StringToHash("Base Layer." + state name)
  int32_t nameHash = 0;       // same as fullPathHash
  int32_t tagHash = 0;        // StringToHash(tag)
  float normalizedTime = 0;   // 1 = one length played
  float length = 0;           // seconds
  float speed = 1;            // the state's speed
  bool loop = false;

  /// True when `name` is the state's short name or its full path ("Base Layer.<name>").
  bool IsName(std::string_view name) const {
    int32_t h = StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
  }
  /// True when `tag` is the state's tag.
  bool IsTag(std::string_view tag) const { return StringToHash(tag) == tagHash; }
};

/// Base of the behaviours that states carry; each animator has its own instances, made when its
/// controller is assigned and kept until another controller is assigned.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  /// Called when the animator enters the state that carries this behaviour.
  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*info*/, int /*layer*/) {}
  /// Called at the end of every step while the state is current.
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*info*/, int /*layer*/) {}
  /// Called when a transition leaves the state (not when the animator is reset or disabled).
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*info*/, int /*layer*/) {}
  /// Reads the behaviour's "fields" from the asset (types with fields override it).
  virtual void ReadFields(Fields& /*fields*/) {}
};

/// One registered behaviour type.
struct BehaviourType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<StateMachineBehaviour>()> make;
};

/// Maps the behaviour type names used in controller assets to factories.
class BehaviourRegistry {
 public:
  static BehaviourRegistry& Instance();

  /// Registers T under `name` (registering the same name again replaces it).
  template <class T>
  BehaviourType& Register(std::string name) {
    return Add(BehaviourType{std::move(name), std::type_index(typeid(T)), [] { return std::make_unique<T>(); }});
  }
  BehaviourType& Add(BehaviourType entry);
  const BehaviourType* Find(std::string_view name) const;
  /// Makes a new behaviour of the named type, or nullptr when the name is unknown.
  std::unique_ptr<StateMachineBehaviour> Make(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<BehaviourType>> entries_;
  std::unordered_map<std::string, BehaviourType*> by_name_;
};

/// Plays a controller on its object (registered as "Animator"; fields "controller" (resource
/// path), "speed", "keepStateOnDisable"; operations "SetTrigger", "ResetTrigger", "Play" (text)
/// and "Rebind" for event lists).
class Animator : public Component {
 public:
  /// Receives the animation events of this animator: (function name, argument or null).
  using EventHandler = std::function<void(const std::string&, const nlohmann::json&)>;

  /// An animator without a controller (it does nothing until one is assigned).
  Animator();
  ~Animator() override;

  // ---- controller ----
  /// Assigns the controller at a resource path (an empty path or a failed load leaves none).
  void SetController(std::string_view path);
  /// Assigns a controller: makes this animator's behaviour instances and resets to the default
  /// state and parameters (no exit callbacks).
  void SetController(std::shared_ptr<const AnimatorController> controller);
  /// The assigned controller, or null.
  const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }
  /// Back to the default parameters; the next step enters the default state (no exit callbacks).
  void Rebind();

  // ---- parameters ----
  // By name or by name hash (StringToHash). An unknown name, or a parameter of another kind,
  // logs one warning per name for this animator and changes nothing (getters return zero).
  /// Sets a trigger; it stays set until a firing transition consumes it.
  void SetTrigger(std::string_view name) { SetTriggerImpl(StringToHash(name), name, true); }
  /// Sets a trigger by name hash.
  void SetTrigger(int32_t hash) { SetTriggerImpl(hash, {}, true); }
  /// Withdraws a pending trigger.
  void ResetTrigger(std::string_view name) { SetTriggerImpl(StringToHash(name), name, false); }
  /// Withdraws a pending trigger by name hash.
  void ResetTrigger(int32_t hash) { SetTriggerImpl(hash, {}, false); }
  /// Sets a bool (also a trigger: a trigger is a flag that transitions reset).
  void SetBool(std::string_view name, bool value) { SetBoolImpl(StringToHash(name), name, value); }
  /// Sets a bool or trigger by name hash.
  void SetBool(int32_t hash, bool value) { SetBoolImpl(hash, {}, value); }
  /// Reads a bool (or whether a trigger is pending).
  bool GetBool(std::string_view name) { return GetBoolImpl(StringToHash(name), name); }
  /// Reads a bool or trigger by name hash.
  bool GetBool(int32_t hash) { return GetBoolImpl(hash, {}); }
  /// Sets an int.
  void SetInteger(std::string_view name, int value) { SetIntegerImpl(StringToHash(name), name, value); }
  /// Sets an int by name hash.
  void SetInteger(int32_t hash, int value) { SetIntegerImpl(hash, {}, value); }
  /// Reads an int.
  int GetInteger(std::string_view name) { return GetIntegerImpl(StringToHash(name), name); }
  /// Reads an int by name hash.
  int GetInteger(int32_t hash) { return GetIntegerImpl(hash, {}); }
  /// Sets a float.
  void SetFloat(std::string_view name, float value) { SetFloatImpl(StringToHash(name), name, value); }
  /// Sets a float by name hash.
  void SetFloat(int32_t hash, float value) { SetFloatImpl(hash, {}, value); }
  /// Reads a float.
  float GetFloat(std::string_view name) { return GetFloatImpl(StringToHash(name), name); }
  /// Reads a float by name hash.
  float GetFloat(int32_t hash) { return GetFloatImpl(hash, {}); }
  /// True when the controller declares a parameter with this name (no warning).
  bool HasParameter(std::string_view name) const { return HasParameter(StringToHash(name)); }
  /// True when the controller declares a parameter with this name hash (no warning).
  bool HasParameter(int32_t hash) const;

  // ---- states ----
  /// Switches to a state (short name or "Base Layer.<name>") at the next step, starting at
  /// `normalizedTime`; an unknown state logs a warning and changes nothing.
  void Play(std::string_view stateName, float normalizedTime = 0) {
    PlayImpl(StringToHash(stateName), stateName, normalizedTime);
  }
  /// Play by the state's short-name or full-path hash.
  void Play(int32_t stateHash, float normalizedTime = 0) { PlayImpl(stateHash, {}, normalizedTime); }
  /// True when layer 0 has a state with this short-name or full-path hash.
  bool HasState(int layer, int32_t stateHash) const;
  /// The current state of layer 0 (all zero before the first step).
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// Transitions are instant: always false.
  bool IsInTransition(int /*layer*/) const { return false; }
  /// Name of the current state, empty before the first step.
  std::string CurrentStateName() const;
  /// Controllers have the one base layer.
  int LayerCount() const { return 1; }

  /// Playback speed multiplier of the whole animator.
  float speed = 1;
  /// Keeps the state and parameters across disable and deactivation.
  bool keepStateOnDisable = false;

  // ---- behaviours ----
  /// The first behaviour of type T in any state (state order, then behaviour order), or null.
  template <class T>
  T* GetBehaviour() const;
  /// Every behaviour of type T, in state order.
  template <class T>
  std::vector<T*> GetBehaviours() const;

  // ---- animation events ----
  /// Sends this animator's animation events to `handler` instead of the object's components
  /// (empty: back to the components).
  void SetEventHandler(EventHandler handler) { event_handler_ = std::move(handler); }

  /// Reads "controller" (resource path), "speed" and "keepStateOnDisable".
  void ReadFields(Fields& fields) override;

 protected:
  void OnDisable() override;
  void AnimatorUpdate() override;

 private:
  using BehaviourList = std::vector<std::shared_ptr<StateMachineBehaviour>>;
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct PendingPlay {
    int state;
    float time;
  };

  /// Index of the parameter of a fitting kind, or -1 after a one-time warning.
  int Param(int32_t hash, std::string_view name, bool (*fits)(AnimatorParameterKind), const char* wanted);
  void WarnOnce(std::string text);
  void SetTriggerImpl(int32_t hash, std::string_view name, bool value);
  void SetBoolImpl(int32_t hash, std::string_view name, bool value);
  bool GetBoolImpl(int32_t hash, std::string_view name);
  void SetIntegerImpl(int32_t hash, std::string_view name, int value);
  int GetIntegerImpl(int32_t hash, std::string_view name);
  void SetFloatImpl(int32_t hash, std::string_view name, float value);
  float GetFloatImpl(int32_t hash, std::string_view name);
  void PlayImpl(int32_t hash, std::string_view name, float normalizedTime);
  void ResetParameters();
  void ResetState();
  void Step(float dt);
  bool Enter(int state, double normalizedTime);
  bool Exit();
  bool RunUpdate();
  bool FireEvents(double from, double to, bool inclusive);
  void Dispatch(const AnimationEventData& e);
  int Evaluate() const;
  bool ConditionHolds(const AnimatorCondition& c) const;
  AnimatorStateInfo InfoOf(int state, double time) const;
  std::string ObjectName() const;
  void SampleClip();

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<BehaviourList> behaviours_;  // per state
  std::vector<Value> values_;              // per parameter
  int current_ = -1;
  double time_ = 0;     // double: a state held for days keeps counting
  bool fresh_ = false;  // the current state was entered this step or events at its start time are due
  std::optional<PendingPlay> pending_play_;
  uint64_t generation_ = 0;                 // bumped by resets, so a step stops when a callback resets the animator
  std::unordered_set<std::string> warned_;  // warning texts already written (one line per name)
  EventHandler event_handler_;
  std::unique_ptr<ClipPlayer> clip_;  // the current state's clip, bound to this object's tree
  int clip_state_ = -1;               // the state the clip player is bound for
};

/// Registers the engine's animator component type "Animator" (start-up and tests call it).
void RegisterAnimatorComponents(ComponentRegistry& registry);

// ---- templates -------------------------------------------------------------------------

template <class T>
T* Animator::GetBehaviour() const {
  for (auto& list : behaviours_)
    for (auto& b : list)
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Animator::GetBehaviours() const {
  std::vector<T*> out;
  for (auto& list : behaviours_)
    for (auto& b : list)
      if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
  return out;
}

}  // namespace engine

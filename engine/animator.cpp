#include "engine/animator.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/clip.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace engine {
namespace {

using json = nlohmann::json;

bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::optional<AnimatorParameterKind> KindOf(std::string_view s) {
  if (IEquals(s, "trigger")) return AnimatorParameterKind::Trigger;
  if (IEquals(s, "bool")) return AnimatorParameterKind::Bool;
  if (IEquals(s, "int")) return AnimatorParameterKind::Int;
  if (IEquals(s, "float")) return AnimatorParameterKind::Float;
  return std::nullopt;
}

const char* KindName(AnimatorParameterKind k) {
  switch (k) {
    case AnimatorParameterKind::Trigger: return "trigger";
    case AnimatorParameterKind::Bool: return "bool";
    case AnimatorParameterKind::Int: return "int";
    case AnimatorParameterKind::Float: return "float";
  }
  return "?";
}

std::optional<AnimatorConditionMode> ModeOf(std::string_view s) {
  if (IEquals(s, "If")) return AnimatorConditionMode::If;
  if (IEquals(s, "IfNot")) return AnimatorConditionMode::IfNot;
  if (IEquals(s, "Greater")) return AnimatorConditionMode::Greater;
  if (IEquals(s, "Less")) return AnimatorConditionMode::Less;
  if (IEquals(s, "Equals")) return AnimatorConditionMode::Equals;
  if (IEquals(s, "NotEqual")) return AnimatorConditionMode::NotEqual;
  return std::nullopt;
}

bool ModeFits(AnimatorConditionMode m, AnimatorParameterKind k) {
  switch (m) {
    case AnimatorConditionMode::If:
    case AnimatorConditionMode::IfNot: return k == AnimatorParameterKind::Bool || k == AnimatorParameterKind::Trigger;
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less: return k == AnimatorParameterKind::Int || k == AnimatorParameterKind::Float;
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEqual: return k == AnimatorParameterKind::Int;
  }
  return false;
}

/// Short text of a JSON value for error lines.
std::string Shown(const json& v) {
  std::string s = v.dump();
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

std::string FullPath(std::string_view state) {
  std::string s(AnimatorController::kLayerName);
  s += '.';
  s += state;
  return s;
}

/// Reads a JSON document by resource path (one error line when it is missing or broken).
std::optional<json> LoadDocument(std::string_view path) {
  if (!Resources::Exists(path)) {
    log::Error("[Animator] controller \"{}\" not found in the resources", path);
    return std::nullopt;
  }
  return Resources::LoadJson(path);  // logs its own line for unreadable or bad JSON
}

std::unordered_map<std::string, std::shared_ptr<const AnimatorController>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache;
  return cache;
}

bool IsTriggerOrBool(AnimatorParameterKind k) {
  return k == AnimatorParameterKind::Trigger || k == AnimatorParameterKind::Bool;
}
bool IsTrigger(AnimatorParameterKind k) { return k == AnimatorParameterKind::Trigger; }
bool IsInt(AnimatorParameterKind k) { return k == AnimatorParameterKind::Int; }
bool IsFloat(AnimatorParameterKind k) { return k == AnimatorParameterKind::Float; }

}  // namespace

// ---- AnimatorController ----------------------------------------------------------------

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const json& doc, std::string source) {
  auto error = [&](const std::string& place, const std::string& message) {
    log::Error("[Animator] {}: {}: {}", source, place, message);
  };
  if (!doc.is_object()) {
    error("document", "expected an object, got " + Shown(doc));
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->source_ = source;

  // Parameters.
  if (auto it = doc.find("parameters"); it != doc.end()) {
    if (!it->is_array()) {
      error("parameters", "expected an array, got " + Shown(*it));
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        const json& p = (*it)[i];
        std::string place = fmt::format("parameters[{}]", i);
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || p["name"].get<std::string>().empty()) {
          error(place, "expected an object with a \"name\" text, got " + Shown(p));
          continue;
        }
        AnimatorControllerParameter param;
        param.name = p["name"].get<std::string>();
        param.nameHash = StringToHash(param.name);
        place += " \"" + param.name + "\"";
        auto kindIt = p.find("kind");
        std::optional<AnimatorParameterKind> kind;
        if (kindIt != p.end() && kindIt->is_string()) kind = KindOf(kindIt->get<std::string>());
        if (!kind) {
          error(place, "\"kind\" must be trigger, bool, int or float, got " +
                           (kindIt == p.end() ? std::string("nothing") : Shown(*kindIt)));
          continue;
        }
        param.kind = *kind;
        if (c->param_by_hash_.count(param.nameHash)) {
          error(place, "a parameter with this name is already declared");
          continue;
        }
        if (auto d = p.find("default"); d != p.end()) {
          bool ok = true;
          switch (param.kind) {
            case AnimatorParameterKind::Trigger:
            case AnimatorParameterKind::Bool:
              if (d->is_boolean()) param.defaultBool = d->get<bool>();
              else ok = false;
              break;
            case AnimatorParameterKind::Int:
              if (d->is_number_integer()) {
                auto v = d->get<int64_t>();
                ok = v >= INT32_MIN && v <= INT32_MAX;
                if (ok) param.defaultInt = static_cast<int>(v);
              } else {
                ok = false;
              }
              break;
            case AnimatorParameterKind::Float:
              if (d->is_number()) param.defaultFloat = d->get<float>();
              else ok = false;
              break;
          }
          if (!ok)
            error(place, fmt::format("\"default\": expected a {} value, got {}; using the zero value",
                                     KindName(param.kind), Shown(*d)));
        }
        c->param_by_hash_[param.nameHash] = static_cast<int>(c->parameters_.size());
        c->parameters_.push_back(std::move(param));
      }
    }
  }

  // States.
  auto statesIt = doc.find("states");
  if (statesIt == doc.end() || !statesIt->is_array() || statesIt->empty()) {
    error("states",
          "expected a non-empty array, got " + (statesIt == doc.end() ? std::string("nothing") : Shown(*statesIt)));
  } else {
    for (size_t i = 0; i < statesIt->size(); ++i) {
      const json& s = (*statesIt)[i];
      std::string place = fmt::format("states[{}]", i);
      if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
        error(place, "expected an object with a \"name\" text, got " + Shown(s));
        continue;
      }
      AnimatorStateData st;
      st.name = s["name"].get<std::string>();
      place += " \"" + st.name + "\"";
      if (st.name == "Any") {
        error(place, "\"Any\" is reserved for any-state transitions");
        continue;
      }
      st.shortNameHash = StringToHash(st.name);
      st.fullPathHash = StringToHash(FullPath(st.name));
      if (c->state_by_hash_.count(st.shortNameHash)) {
        error(place, "a state with this name is already declared");
        continue;
      }
      if (auto t = s.find("tag"); t != s.end()) {
        if (t->is_string()) st.tag = t->get<std::string>();
        else error(place, "\"tag\": expected a text, got " + Shown(*t));
      }
      st.tagHash = StringToHash(st.tag);
      if (auto l = s.find("length"); l != s.end()) {
        if (l->is_number() && l->get<double>() > 0) st.length = l->get<float>();
        else error(place, "\"length\": expected a number of seconds above 0, got " + Shown(*l) + "; using 1");
      }
      if (auto v = s.find("speed"); v != s.end()) {
        if (v->is_number()) st.speed = v->get<float>();
        else error(place, "\"speed\": expected a number, got " + Shown(*v) + "; using 1");
      }
      if (auto v = s.find("loop"); v != s.end()) {
        if (v->is_boolean()) st.loop = v->get<bool>();
        else error(place, "\"loop\": expected true or false, got " + Shown(*v));
      }
      if (auto cl = s.find("clip"); cl != s.end()) {
        if (!cl->is_string() || cl->get<std::string>().empty()) {
          error(place, "\"clip\": expected a resource path, got " + Shown(*cl));
        } else if ((st.clip = AnimationClip::Load(cl->get<std::string>()))) {
          if (!s.contains("length")) st.length = st.clip->Length();
          if (!s.contains("loop")) st.loop = st.clip->Loop();
          for (const AnimationEventData& e : st.clip->Events()) {
            AnimationEventData ev = e;
            ev.time = e.time / st.clip->Length();
            st.events.push_back(std::move(ev));
          }
        } else {
          error(place, "\"clip\": \"" + cl->get<std::string>() + "\" could not be loaded; the state plays without it");
        }
      }
      if (auto b = s.find("behaviours"); b != s.end()) {
        if (!b->is_array()) {
          error(place, "\"behaviours\": expected an array, got " + Shown(*b));
        } else {
          for (size_t j = 0; j < b->size(); ++j) {
            const json& bj = (*b)[j];
            std::string bplace = fmt::format("{} behaviours[{}]", place, j);
            if (!bj.is_object() || !bj.contains("type") || !bj["type"].is_string()) {
              error(bplace, "expected an object with a \"type\" text, got " + Shown(bj));
              continue;
            }
            StateBehaviourData data;
            data.type = bj["type"].get<std::string>();
            data.place = bplace;
            if (!BehaviourRegistry::Instance().Find(data.type)) {
              error(bplace, "unknown behaviour type \"" + data.type + "\"");
              continue;
            }
            data.fields = json::object();
            if (auto f = bj.find("fields"); f != bj.end() && !f->is_null()) {
              if (f->is_object()) data.fields = *f;
              else error(bplace, "\"fields\": expected an object, got " + Shown(*f) + "; using the defaults");
            }
            st.behaviours.push_back(std::move(data));
          }
        }
      }
      if (auto e = s.find("events"); e != s.end()) {
        if (!e->is_array()) {
          error(place, "\"events\": expected an array, got " + Shown(*e));
        } else {
          for (size_t j = 0; j < e->size(); ++j) {
            const json& ej = (*e)[j];
            std::string eplace = fmt::format("{} events[{}]", place, j);
            if (!ej.is_object() || !ej.contains("time") || !ej["time"].is_number() || !ej.contains("function") ||
                !ej["function"].is_string() || ej["function"].get<std::string>().empty()) {
              error(eplace, "expected an object with a \"time\" number and a \"function\" text, got " + Shown(ej));
              continue;
            }
            AnimationEventData ev;
            ev.time = ej["time"].get<float>();
            ev.function = ej["function"].get<std::string>();
            if (auto a = ej.find("argument"); a != ej.end()) ev.argument = *a;
            st.events.push_back(std::move(ev));
          }
          std::stable_sort(st.events.begin(), st.events.end(),
                           [](const AnimationEventData& a, const AnimationEventData& b) { return a.time < b.time; });
        }
      }
      std::stable_sort(st.events.begin(), st.events.end(),
                       [](const AnimationEventData& a, const AnimationEventData& b) { return a.time < b.time; });
      int index = static_cast<int>(c->states_.size());
      c->state_by_hash_[st.shortNameHash] = index;
      c->state_by_hash_.emplace(st.fullPathHash, index);
      c->states_.push_back(std::move(st));
    }
  }

  // Default state.
  if (!c->states_.empty()) c->default_ = 0;
  if (auto d = doc.find("defaultState"); d != doc.end()) {
    int found = d->is_string() ? c->FindState(StringToHash(d->get<std::string>())) : -1;
    if (found >= 0) c->default_ = found;
    else if (!c->states_.empty())
      error("defaultState",
            "unknown state " + Shown(*d) + "; the first state \"" + c->states_[0].name + "\" is the default");
    else error("defaultState", "unknown state " + Shown(*d));
  }

  // Transitions.
  if (auto it = doc.find("transitions"); it != doc.end()) {
    if (!it->is_array()) {
      error("transitions", "expected an array, got " + Shown(*it));
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        const json& t = (*it)[i];
        std::string place = fmt::format("transitions[{}]", i);
        if (!t.is_object()) {
          error(place, "expected an object, got " + Shown(t));
          continue;
        }
        auto from = t.find("from");
        auto to = t.find("to");
        if (from == t.end() || !from->is_string() || to == t.end() || !to->is_string()) {
          error(place, "expected \"from\" and \"to\" state names");
          continue;
        }
        const std::string fromName = from->get<std::string>(), toName = to->get<std::string>();
        place += " (" + fromName + " -> " + toName + ")";
        AnimatorTransition tr;
        if (fromName == "Any") {
          tr.from = -1;
        } else if ((tr.from = c->FindState(StringToHash(fromName))) < 0) {
          error(place, "unknown state \"" + fromName + "\" in \"from\"");
          continue;
        }
        if ((tr.to = c->FindState(StringToHash(toName))) < 0) {
          error(place, "unknown state \"" + toName + "\" in \"to\"");
          continue;
        }
        bool ok = true;
        if (auto conds = t.find("conditions"); conds != t.end()) {
          if (!conds->is_array()) {
            error(place, "\"conditions\": expected an array, got " + Shown(*conds));
            continue;
          }
          for (size_t j = 0; j < conds->size() && ok; ++j) {
            const json& cj = (*conds)[j];
            std::string cplace = fmt::format("{} conditions[{}]", place, j);
            ok = false;
            if (!cj.is_object() || !cj.contains("parameter") || !cj["parameter"].is_string()) {
              error(cplace, "expected an object with a \"parameter\" name, got " + Shown(cj));
              break;
            }
            const std::string pname = cj["parameter"].get<std::string>();
            AnimatorCondition cond;
            cond.parameter = c->FindParameter(StringToHash(pname));
            if (cond.parameter < 0) {
              error(cplace, "unknown parameter \"" + pname + "\"");
              break;
            }
            auto modeIt = cj.find("mode");
            std::optional<AnimatorConditionMode> mode;
            if (modeIt != cj.end() && modeIt->is_string()) mode = ModeOf(modeIt->get<std::string>());
            if (!mode) {
              error(cplace, "bad mode " + (modeIt == cj.end() ? std::string("(none)") : Shown(*modeIt)) +
                                "; expected If, IfNot, Greater, Less, Equals or NotEqual");
              break;
            }
            const auto kind = c->parameters_[cond.parameter].kind;
            if (!ModeFits(*mode, kind)) {
              error(cplace, fmt::format("mode {} does not apply to the {} parameter \"{}\"", modeIt->get<std::string>(),
                                        KindName(kind), pname));
              break;
            }
            cond.mode = *mode;
            if (auto th = cj.find("threshold"); th != cj.end()) {
              if (!th->is_number()) {
                error(cplace, "\"threshold\": expected a number, got " + Shown(*th));
                break;
              }
              cond.threshold = th->get<float>();
            }
            tr.conditions.push_back(cond);
            ok = true;
          }
        }
        if (!ok) continue;
        auto readBool = [&](const char* key, bool& out) {
          if (auto v = t.find(key); v != t.end()) {
            if (v->is_boolean()) return out = v->get<bool>(), true;
            error(place, fmt::format("\"{}\": expected true or false, got {}", key, Shown(*v)));
            return false;
          }
          return true;
        };
        if (!readBool("hasExitTime", tr.hasExitTime) || !readBool("canTransitionToSelf", tr.canTransitionToSelf))
          continue;
        if (auto v = t.find("exitTime"); v != t.end()) {
          if (!v->is_number()) {
            error(place, "\"exitTime\": expected a number, got " + Shown(*v));
            continue;
          }
          tr.exitTime = v->get<float>();
        }
        int index = static_cast<int>(c->transitions_.size());
        if (tr.from < 0) c->any_.push_back(index);
        else c->states_[tr.from].transitions.push_back(index);
        c->transitions_.push_back(std::move(tr));
      }
    }
  }
  return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::FromText(std::string_view text, std::string source) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    log::Error("[Animator] {}: not valid JSON: {}", source, e.what());
    return nullptr;
  }
  return Parse(doc, std::move(source));
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
  auto& cache = Cache();
  std::string key(path);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const AnimatorController> c;
  if (auto doc = LoadDocument(path)) c = Parse(*doc, key);
  cache[key] = c;  // failures too: a broken asset logs once, not once per animator
  return c;
}

void AnimatorController::Store(std::string_view path, std::shared_ptr<const AnimatorController> controller) {
  if (controller) Cache()[std::string(path)] = std::move(controller);
  else Cache().erase(std::string(path));
}

void AnimatorController::ClearCache() { Cache().clear(); }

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
  static BehaviourRegistry registry;
  return registry;
}

BehaviourType& BehaviourRegistry::Add(BehaviourType entry) {
  if (auto it = by_name_.find(entry.name); it != by_name_.end()) {
    *it->second = std::move(entry);
    return *it->second;
  }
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
Animator::~Animator() = default;

namespace {
/// Makes one behaviour instance and reads its fields.
std::shared_ptr<StateMachineBehaviour> MakeBehaviour(const AnimatorController& c, const StateBehaviourData& data) {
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
    SetController(std::shared_ptr<const AnimatorController>());
    return;
  }
  SetController(AnimatorController::Load(path));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  behaviours_.clear();
  if (controller_) {
    behaviours_.resize(controller_->States().size());
    for (size_t s = 0; s < controller_->States().size(); ++s)
      for (const auto& data : controller_->States()[s].behaviours)
        if (auto b = MakeBehaviour(*controller_, data)) behaviours_[s].push_back(std::move(b));
  }
  ResetParameters();
  ResetState();
}

void Animator::Rebind() {
  ResetParameters();
  ResetState();
}

void Animator::ResetParameters() {
  values_.clear();
  if (!controller_) return;
  values_.resize(controller_->Parameters().size());
  for (size_t i = 0; i < values_.size(); ++i) {
    const auto& p = controller_->Parameters()[i];
    values_[i].f = p.defaultFloat;
    values_[i].i = p.defaultInt;
    values_[i].b = p.defaultBool;
  }
}

void Animator::ResetState() {
  current_ = -1;
  clip_state_ = -1;
  time_ = 0;
  fresh_ = false;
  pending_play_.reset();
  ++generation_;
}

std::string Animator::ObjectName() const { return name(); }

void Animator::WarnOnce(std::string text) {
  if (warned_.insert(text).second) log::Warning("{}", text);
}

int Animator::Param(int32_t hash, std::string_view name, bool (*fits)(AnimatorParameterKind), const char* wanted) {
  if (!controller_) {
    WarnOnce(fmt::format("[Animator] '{}': no controller is assigned", ObjectName()));
    return -1;
  }
  int i = controller_->FindParameter(hash);
  if (i < 0) {
    if (name.empty())
      WarnOnce(fmt::format("[Animator] '{}': parameter with hash {} does not exist", ObjectName(), hash));
    else WarnOnce(fmt::format("[Animator] '{}': parameter '{}' does not exist", ObjectName(), name));
    return -1;
  }
  const auto& p = controller_->Parameters()[i];
  if (!fits(p.kind)) {
    WarnOnce(fmt::format("[Animator] '{}': parameter '{}' is of kind {}, not {}", ObjectName(), p.name,
                         KindName(p.kind), wanted));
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
  pending_play_ = PendingPlay{s, normalizedTime};
}

bool Animator::HasState(int layer, int32_t stateHash) const {
  return layer == 0 && controller_ && controller_->FindState(stateHash) >= 0;
}

AnimatorStateInfo Animator::InfoOf(int state, double time) const {
  AnimatorStateInfo info;
  if (!controller_ || state < 0) return info;
  const auto& s = controller_->States()[state];
  info.shortNameHash = s.shortNameHash;
  info.fullPathHash = info.nameHash = s.fullPathHash;
  info.tagHash = s.tagHash;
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

void Animator::Step(float dt) {
  // Callbacks may reset this animator (disable, Rebind, a new controller) or destroy it at once
  // (a scene unload); every helper returns false then and the step ends without touching it.
  const std::shared_ptr<const AnimatorController> ctrl = controller_;
  if (pending_play_) {
    const PendingPlay p = *pending_play_;
    pending_play_.reset();
    if (current_ >= 0 && !Exit()) return;
    if (!Enter(p.state, p.time)) return;
    RunUpdate();
    return;
  }
  if (current_ < 0) {
    if (!Enter(ctrl->DefaultState(), 0)) return;
    RunUpdate();
    return;
  }
  const AnimatorStateData& st = ctrl->States()[current_];
  const double from = time_;
  time_ += static_cast<double>(dt) * speed * st.speed / st.length;
  SampleClip();
  const bool inclusive = fresh_;
  fresh_ = false;
  if (!FireEvents(from, time_, inclusive)) return;
  if (int t = Evaluate(); t >= 0) {
    const AnimatorTransition& tr = ctrl->Transitions()[t];
    for (const auto& c : tr.conditions)
      if (ctrl->Parameters()[c.parameter].kind == AnimatorParameterKind::Trigger) values_[c.parameter].b = false;
    if (!Exit()) return;
    if (!Enter(tr.to, 0)) return;
  }
  RunUpdate();
}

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
  if (clip_state_ != current_) {
    clip_->Bind(st.clip, gameObject());
    clip_state_ = current_;
  }
  const double n = std::max(0.0, time_);
  const double cycle = st.loop ? n - std::floor(n) : std::min(n, 1.0);
  clip_->Apply(static_cast<float>(cycle * st.clip->Length()));
}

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
  if (st.events.empty() || to < from) return true;
  const std::weak_ptr<const void> alive = Watch();
  const uint64_t gen = generation_;
  auto passed = [&](double t) { return (inclusive ? t >= from : t > from) && t <= to; };
  // A looping state repeats its events every cycle; a long step fires each cycle's events once
  // (bounded, so a tiny length cannot stall the frame).
  long first = st.loop ? static_cast<long>(std::floor(from)) : 0;
  long last = st.loop ? static_cast<long>(std::floor(to)) : 0;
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
  if (event_handler_) {
    EventHandler handler = event_handler_;  // the handler may replace itself
    handler(e.function, e.argument);
    return;
  }
  // Every component of this object that has the operation gets the call, in component order.
  const ComponentRegistry& registry = ComponentRegistry::Instance();
  std::vector<Handle<Component>> targets;
  for (const auto& c : gameObject().Components()) targets.emplace_back(c.get());
  const std::weak_ptr<const void> alive = Watch();
  bool received = false;
  for (auto& h : targets) {
    Component* c = h.Get();
    if (!c || !registry.FindOp(*c, e.function)) continue;
    received = true;
    std::string error;
    const bool ok = registry.Call(*c, e.function, e.argument, &error);
    if (alive.expired()) return;  // the operation destroyed this animator
    if (!ok)
      WarnOnce(fmt::format("[Animator] '{}': animation event '{}' on {} failed: {}", ObjectName(), e.function,
                           h ? h->TypeName() : std::string("a destroyed component"), error));
  }
  if (!received)
    WarnOnce(fmt::format("[Animator] '{}': animation event '{}' has no receiver", ObjectName(), e.function));
}

int Animator::Evaluate() const {
  const auto& ctrl = *controller_;
  auto holds = [&](int index) {
    const AnimatorTransition& tr = ctrl.Transitions()[index];
    if (tr.from < 0 && !tr.canTransitionToSelf && tr.to == current_) return false;
    if (tr.hasExitTime && time_ < tr.exitTime) return false;
    for (const auto& c : tr.conditions)
      if (!ConditionHolds(c)) return false;
    return true;
  };
  for (int t : ctrl.AnyStateTransitions())
    if (holds(t)) return t;
  for (int t : ctrl.States()[current_].transitions)
    if (holds(t)) return t;
  return -1;
}

bool Animator::ConditionHolds(const AnimatorCondition& c) const {
  const Value& v = values_[c.parameter];
  const bool isInt = controller_->Parameters()[c.parameter].kind == AnimatorParameterKind::Int;
  const double value = isInt ? static_cast<double>(v.i) : static_cast<double>(v.f);
  switch (c.mode) {
    case AnimatorConditionMode::If: return v.b;
    case AnimatorConditionMode::IfNot: return !v.b;
    case AnimatorConditionMode::Greater: return value > c.threshold;
    case AnimatorConditionMode::Less: return value < c.threshold;
    case AnimatorConditionMode::Equals: return v.i == static_cast<int>(std::lround(c.threshold));
    case AnimatorConditionMode::NotEqual: return v.i != static_cast<int>(std::lround(c.threshold));
  }
  return false;
}

// ---- fields and registration -----------------------------------------------------------

void Animator::ReadFields(Fields& fields) {
  std::string path;
  if (fields.Read("controller", path)) SetController(path);
  fields.Read("speed", speed);
  fields.Read("keepStateOnDisable", keepStateOnDisable);
}

namespace {
/// An operation taking one text (a parameter or state name) for event lists.
ComponentOperation TextOp(std::string name, void (*apply)(Animator&, const std::string&)) {
  ComponentOperation op{name, OpArgKind::String, nullptr};
  op.call = [apply](Component& target, const json& arg, std::string& error) {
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
  type.ops.insert_or_assign("SetTrigger",
                            TextOp("SetTrigger", [](Animator& a, const std::string& s) { a.SetTrigger(s); }));
  type.ops.insert_or_assign("ResetTrigger",
                            TextOp("ResetTrigger", [](Animator& a, const std::string& s) { a.ResetTrigger(s); }));
  type.ops.insert_or_assign("Play", TextOp("Play", [](Animator& a, const std::string& s) { a.Play(s); }));
}

}  // namespace engine

// The animator controller's data: the JSON document of parameters, states, clips, behaviours and
// transitions read into an AnimatorController (one error line per broken entry, which is
// skipped), and the cache of controllers loaded by resource path.
#include "engine/animator_parser.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/clip.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace engine {

// The fallback stands after the switch and not in a default label, so a compiler can still warn
// when a new kind has no case here.
const char* AnimatorParameterKindName(AnimatorParameterKind k) {
  switch (k) {
    case AnimatorParameterKind::Trigger: return "trigger";
    case AnimatorParameterKind::Bool: return "bool";
    case AnimatorParameterKind::Int: return "int";
    case AnimatorParameterKind::Float: return "float";
  }
  return "?";
}

namespace {

using json = nlohmann::json;

// Ignores case, so "Trigger" and "TRIGGER" both match "trigger". The casts to unsigned char matter
// because std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
// bytes.
bool IEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// An empty result makes Parse report the entry and leave the parameter out, so a new kind needs a
// line here as well as in AnimatorParameterKindName.
std::optional<AnimatorParameterKind> KindOf(std::string_view s) {
  if (IEquals(s, "trigger")) return AnimatorParameterKind::Trigger;
  if (IEquals(s, "bool")) return AnimatorParameterKind::Bool;
  if (IEquals(s, "int")) return AnimatorParameterKind::Int;
  if (IEquals(s, "float")) return AnimatorParameterKind::Float;
  return std::nullopt;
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

// Equality modes take Int alone: Equals on a Float parameter is refused, and Parse then drops the
// whole transition. A mode outside the listed cases fits nothing.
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
  // Caps the text at 60 characters: a 61-character dump is cut to 57 plus the three dots, while
  // one of exactly 60 stays whole.
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

// Joins the layer name, a dot and the state name. Parse hashes the result as the state's second
// lookup key, next to the hash of the bare name.
std::string FullPath(std::string_view state) {
  std::string s(AnimatorController::kLayerName);
  s += '.';
  s += state;
  return s;
}

/// Reads a JSON document by resource path (one error line when it is missing or broken).
std::optional<json> LoadDocument(std::string_view path) {
  // Checked before loading so that a missing controller gets a line of its own; the caller sees
  // the same empty result for either failure.
  if (!Resources::Exists(path)) {
    log::Error("[Animator] controller \"{}\" not found in the resources", path);
    return std::nullopt;
  }
  return Resources::LoadJson(path);  // logs its own line for unreadable or bad JSON
}

// The map is built on the first call, so it is ready even if another file's static initializer
// loads a controller. It shares ownership, so a controller stays alive until its entry is
// replaced, erased or cleared. A null value records a load that failed.
std::unordered_map<std::string, std::shared_ptr<const AnimatorController>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache;
  return cache;
}

}  // namespace

// ---- AnimatorController ----------------------------------------------------------------

std::shared_ptr<const AnimatorController> AnimatorController::Parse(const json& doc, std::string source) {
  // Captures source by reference, so source must stay unmoved for as long as Parse can still
  // report errors.
  auto error = [&](const std::string& place, const std::string& message) {
    log::Error("[Animator] {}: {}: {}", source, place, message);
  };
  // This is the one case that returns null. Later errors cost an entry or a field, and the caller
  // still gets a controller, possibly one without states. The sections are read in a fixed order,
  // parameters, states, then transitions, because transitions turn names into indices of the first
  // two.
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
        // The order of these tests matters: on a const json, operator[] with a missing key is
        // undefined, so contains must come first, and get<std::string> throws on a value that is
        // not text.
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
        // A missing "kind", one that is not text and an unknown word all end here; the message
        // tells the missing one apart as "nothing".
        if (!kind) {
          error(place, "\"kind\" must be trigger, bool, int or float, got " +
                           (kindIt == p.end() ? std::string("nothing") : Shown(*kindIt)));
          continue;
        }
        param.kind = *kind;
        // The first declaration wins. The test compares hashes, not texts, so two different names
        // with the same hash would also be reported as a duplicate.
        if (c->param_by_hash_.count(param.nameHash)) {
          error(place, "a parameter with this name is already declared");
          continue;
        }
        // A bad default does not cost the parameter: the error is logged, and the parameter is
        // still added with the value it was constructed with.
        if (auto d = p.find("default"); d != p.end()) {
          bool ok = true;
          switch (param.kind) {
            case AnimatorParameterKind::Trigger:
            case AnimatorParameterKind::Bool:
              if (d->is_boolean()) param.defaultBool = d->get<bool>();
              else ok = false;
              break;
            case AnimatorParameterKind::Int:
              // A number written as 1.0 is a floating-point value in this JSON library, so it is
              // refused for an int parameter.
              if (d->is_number_integer()) {
                auto v = d->get<int64_t>();
                // The range is tested in 64 bits before narrowing, so 3000000000 is reported
                // instead of wrapping to a negative int.
                ok = v >= INT32_MIN && v <= INT32_MAX;
                if (ok) param.defaultInt = static_cast<int>(v);
              } else {
                ok = false;
              }
              break;
            case AnimatorParameterKind::Float:
              // Whole numbers pass too, so a float parameter can be given "default": 3.
              if (d->is_number()) param.defaultFloat = d->get<float>();
              else ok = false;
              break;
          }
          if (!ok)
            error(place, fmt::format("\"default\": expected a {} value, got {}; using the zero value",
                                     AnimatorParameterKindName(param.kind), Shown(*d)));
        }
        // The size before push_back is the index the new parameter will get. The map entry has to
        // be written first, since the push moves param away.
        c->param_by_hash_[param.nameHash] = static_cast<int>(c->parameters_.size());
        c->parameters_.push_back(std::move(param));
      }
    }
  }

  // States.
  auto statesIt = doc.find("states");
  // Not fatal: parsing goes on to the default state and the transitions, with no states to refer
  // to.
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
      // The match is case-sensitive, so "any" is an ordinary state name. Reserving "Any" keeps
      // "from": "Any" in a transition unambiguous.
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
      // From here on a bad field is reported and the state is kept; only a bad, reserved or
      // repeated name drops it.
      if (auto t = s.find("tag"); t != s.end()) {
        if (t->is_string()) st.tag = t->get<std::string>();
        else error(place, "\"tag\": expected a text, got " + Shown(*t));
      }
      st.tagHash = StringToHash(st.tag);
      if (auto l = s.find("length"); l != s.end()) {
        // Zero and negative lengths are refused along with values that are not numbers.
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
          // The clip supplies only what the document leaves out, and the test is for the key, not
          // for a valid value. With a 2.5 second clip and "length": 0, the zero was refused above,
          // yet the key is present, so the state keeps its default length and not 2.5.
          if (!s.contains("length")) st.length = st.clip->Length();
          if (!s.contains("loop")) st.loop = st.clip->Loop();
          for (const AnimationEventData& e : st.clip->Events()) {
            AnimationEventData ev = e;
            // Turns the clip's event time into a fraction of the clip: 0.5 in a clip of length 2
            // becomes 0.25. The divisor is the clip's own length, even where the document sets
            // another for the state. Only the copy is changed, so the clip's own event keeps its
            // time.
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
            // The type is looked up at load time, so a misspelled name is reported with its place
            // in the document and never reaches the state's list.
            if (!BehaviourRegistry::Instance().Find(data.type)) {
              error(bplace, "unknown behaviour type \"" + data.type + "\"");
              continue;
            }
            // Starting from an empty object means fields is an object in every stored behaviour,
            // whether the document omits it, sets it to null or gives it the wrong type.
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
            // Stored as written, without the division applied to clip events. Both kinds share one
            // list, so times here must be on the same scale, as fractions: 0.25, not seconds.
            ev.time = ej["time"].get<float>();
            ev.function = ej["function"].get<std::string>();
            // Any JSON value is accepted and copied unchanged, with no check of its type.
            if (auto a = ej.find("argument"); a != ej.end()) ev.argument = *a;
            st.events.push_back(std::move(ev));
          }
          std::stable_sort(st.events.begin(), st.events.end(),
                           [](const AnimationEventData& a, const AnimationEventData& b) { return a.time < b.time; });
        }
      }
      // Runs even when the state has no "events", so a list made of clip events alone is ordered
      // too. The sort is stable: at equal times clip events come before the document's, and each
      // group keeps its own order.
      std::stable_sort(st.events.begin(), st.events.end(),
                       [](const AnimationEventData& a, const AnimationEventData& b) { return a.time < b.time; });
      // Taken only once the entry is accepted, so skipped entries leave no gaps: if states[0] is
      // broken, states[1] gets index 0.
      int index = static_cast<int>(c->states_.size());
      c->state_by_hash_[st.shortNameHash] = index;
      // Unlike the assignment above, emplace leaves an existing entry alone, so a full path never
      // takes over a key already in the map.
      c->state_by_hash_.emplace(st.fullPathHash, index);
      c->states_.push_back(std::move(st));
    }
  }

  // Default state.
  if (!c->states_.empty()) c->default_ = 0;
  // Needs the states to be registered already. A value that is not text counts as an unknown
  // state, and index 0, set above, then stays in force.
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
          // The -1 means any state; the same value from a failed lookup is an error, which is why
          // "Any" is tested before FindState.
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
            // Each round starts as failed and is marked good only on its last line, so every break
            // leaves ok false. One bad condition thereby drops the whole transition instead of
            // leaving it with a shorter list of conditions.
            ok = false;
            if (!cj.is_object() || !cj.contains("parameter") || !cj["parameter"].is_string()) {
              error(cplace, "expected an object with a \"parameter\" name, got " + Shown(cj));
              break;
            }
            const std::string pname = cj["parameter"].get<std::string>();
            AnimatorCondition cond;
            // Conditions store an index into parameters_, not a name, so that list must be
            // complete by now and keep its order afterwards.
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
                                        AnimatorParameterKindName(kind), pname));
              break;
            }
            cond.mode = *mode;
            // Optional in every mode, even the comparing ones; without it the condition keeps its
            // initial threshold.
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
        // Returns false only for a value of the wrong type. A missing key returns true and leaves
        // out at its default. The comma expression assigns first and then yields true, so reading
        // a false value is not mistaken for a failure.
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
        // Nothing is registered before this point, so a transition rejected above leaves no index
        // behind. Lists hold indices and not pointers, so they stay valid when transitions_ grows.
        int index = static_cast<int>(c->transitions_.size());
        if (tr.from < 0) c->any_.push_back(index);
        else c->states_[tr.from].transitions.push_back(index);
        c->transitions_.push_back(std::move(tr));
      }
    }
  }
  return c;
}

// Only parse errors are caught here. The result is not put in the cache; a caller who wants Load
// to find it must pass it to Store.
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
  // A hit may be null: a path that failed once returns null again without another read, until
  // Store or ClearCache removes the record.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::shared_ptr<const AnimatorController> c;
  if (auto doc = LoadDocument(path)) c = Parse(*doc, key);
  cache[key] = c;  // failures too: a broken asset logs once, not once per animator
  return c;
}

// A null controller removes the entry, so the next Load reads the resource again. Any other
// replaces what was cached, including a recorded failure.
void AnimatorController::Store(std::string_view path, std::shared_ptr<const AnimatorController> controller) {
  if (controller) Cache()[std::string(path)] = std::move(controller);
  else Cache().erase(std::string(path));
}

// Controllers still held elsewhere stay alive through their shared pointers; only later loads
// build new ones.
void AnimatorController::ClearCache() { Cache().clear(); }

}  // namespace engine

/*
 * Fires lists of calls wired in scene data, then the listeners added by code, and reads such lists
 * from JSON. Both Invoke forms go to Run, which looks up target, component and operation anew for
 * each call, so changes in the scene between firings count. The vector behind calls_ is replaced,
 * not edited, which lets copies of a list and a running firing share it. alive_ is a token owned
 * by one list; Run watches it to learn that a call or listener destroyed the list.
 */
#include "engine/event_list.h"

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace engine {
namespace {

const std::vector<EventCall>& NoCalls() {
  static const std::vector<EventCall> none;
  return none;
}

// Gives, for example, "ref panel Panel.Show", or "ref panel SetActive" when the call is on the
// object itself.
std::string Describe(const EventCall& call) {
  std::string target = call.targetLabel.empty() ? std::string("?") : call.targetLabel;
  std::string out = target + " ";
  if (!call.component.empty() && call.component != "GameObject") out += call.component + ".";
  out += call.op;
  return out;
}

}  // namespace

EventList::EventList() : alive_(std::make_shared<char>(0)) {}

// calls_ is shared with the source, but the token is new: with a shared one, the end of this list
// would go unnoticed while the other lives.
EventList::EventList(const EventList& other)
    : owner_(other.owner_),
      calls_(other.calls_),
      listeners_(other.listeners_),
      arg_listeners_(other.arg_listeners_),
      alive_(std::make_shared<char>(0)) {}

// The token is not taken from `other`, so a firing of this list that is under way goes on after
// the assignment.
EventList& EventList::operator=(const EventList& other) {
  if (this == &other) return *this;
  owner_ = other.owner_;
  calls_ = other.calls_;
  listeners_ = other.listeners_;
  arg_listeners_ = other.arg_listeners_;
  if (!alive_) alive_ = std::make_shared<char>(0);
  return *this;
}

EventList::EventList(EventList&& other) noexcept
    : owner_(std::move(other.owner_)),
      calls_(std::move(other.calls_)),
      listeners_(std::move(other.listeners_)),
      arg_listeners_(std::move(other.arg_listeners_)),
      alive_(std::make_shared<char>(0)) {}

EventList& EventList::operator=(EventList&& other) noexcept {
  if (this == &other) return *this;
  owner_ = std::move(other.owner_);
  calls_ = std::move(other.calls_);
  listeners_ = std::move(other.listeners_);
  arg_listeners_ = std::move(other.arg_listeners_);
  if (!alive_) alive_ = std::make_shared<char>(0);
  return *this;
}

void EventList::AddCall(EventCall call) {
  // Copy on write: a firing in progress keeps the list it started with.
  auto next = calls_ ? std::make_shared<std::vector<EventCall>>(*calls_) : std::make_shared<std::vector<EventCall>>();
  next->push_back(std::move(call));
  calls_ = std::move(next);
}

const std::vector<EventCall>& EventList::Calls() const { return calls_ ? *calls_ : NoCalls(); }

// Only this list's pointer is dropped; a firing in progress still holds the vector and finishes
// its calls.
void EventList::ClearCalls() { calls_.reset(); }

void EventList::Invoke() { Run(nullptr, false); }

void EventList::Invoke(const nlohmann::json& arg) { Run(arg, true); }

void EventList::AddListener(std::function<void()> listener) {
  // An empty std::function is dropped here, so a firing never reaches it.
  if (listener) listeners_.Add(Callback<>::From(std::move(listener)));
}

void EventList::AddListener(const Callback<>& listener) { listeners_.Add(listener); }

void EventList::AddListener(std::function<void(const nlohmann::json&)> listener) {
  if (listener) arg_listeners_.Add(Callback<const nlohmann::json&>::From(std::move(listener)));
}

void EventList::AddListener(const Callback<const nlohmann::json&>& listener) { arg_listeners_.Add(listener); }

void EventList::RemoveListener(const Callback<>& listener) { listeners_.Remove(listener); }

void EventList::RemoveListener(const Callback<const nlohmann::json&>& listener) { arg_listeners_.Remove(listener); }

void EventList::RemoveAllListeners() {
  listeners_.Clear();
  arg_listeners_.Clear();
}

int EventList::ListenerCount() const { return static_cast<int>(listeners_.Count() + arg_listeners_.Count()); }

bool EventList::Empty() const { return Calls().empty() && ListenerCount() == 0; }

void EventList::Fail(size_t index, const EventCall& call, const std::string& problem) const {
  log::Error("[EventList] {}: call {} ({}): {}", owner_.empty() ? std::string("(unnamed list)") : owner_, index,
             Describe(call), problem);
}

void EventList::Run(const nlohmann::json& arg, bool withArg) {
  static const nlohmann::json kNull;
  // Holding the vector keeps each `call` reference valid even if the list is changed or destroyed
  // midway.
  std::shared_ptr<const std::vector<EventCall>> calls = calls_;
  // A weak reference does not keep the token alive, so it expires when the list is destroyed. The
  // listeners are read from the list itself, so the firing must stop before that if the list is
  // gone.
  std::weak_ptr<char> alive = alive_;
  const ComponentRegistry& registry = ComponentRegistry::Instance();
  if (calls) {
    for (size_t i = 0; i < calls->size(); ++i) {
      const EventCall& call = (*calls)[i];
      // A static call ignores the argument of Invoke; a dynamic one gets null when none was given.
      const nlohmann::json& value = call.dynamic ? (withArg ? arg : kNull) : call.arg;
      // Resolved just before use, as an earlier call in this firing may have destroyed the object.
      GameObject* target = call.target.Get();
      std::string error;
      if (!target) {
        Fail(i, call, "the target object is missing");
      } else if (call.component.empty() || call.component == "GameObject") {
        const ObjectOperation* op = registry.FindObjectOp(call.op);
        if (!op) Fail(i, call, "objects have no operation \"" + call.op + "\"");
        else if (!op->call(*target, value, error)) Fail(i, call, error);
      } else if (!registry.Find(call.component)) {
        // Tested before the object is searched, so that a misspelt type is told apart from an
        // object that merely lacks the component.
        Fail(i, call, "unknown component type \"" + call.component + "\"");
      } else if (Component* c = registry.FindComponent(*target, call.component); !c) {
        Fail(i, call, "object \"" + target->Name() + "\" has no " + call.component);
      } else if (const ComponentOperation* op = registry.FindOp(*c, call.op, call.component); !op) {
        Fail(i, call, call.component + " has no operation \"" + call.op + "\"");
      } else if (!op->call(*c, value, error)) {
        Fail(i, call, error);
      }
      // A call may have destroyed whatever holds this list.
      if (alive.expired()) return;
    }
  }
  // Copies: a listener may destroy this list.
  Multicast<> plain = listeners_;
  // Both copies are taken after the calls, so listeners that a call added run in this firing too.
  Multicast<const nlohmann::json&> withValue = arg_listeners_;
  plain.Invoke();
  // If a plain listener destroyed the list, the argument listeners are skipped.
  if (alive.expired()) return;
  withValue.Invoke(withArg ? arg : kNull);
}

// ---- reading from data -----------------------------------------------------------------

bool Fields::ReadEventList(const nlohmann::json& value, EventList& out, const std::string& where) {
  std::string owner;
  if (!ctx_.file.empty()) owner += ctx_.file + ": ";
  if (!ctx_.objectPath.empty()) owner += ctx_.objectPath + " ";
  owner += ctx_.typeName.empty() ? where : ctx_.typeName + "." + where;
  if (value.is_null()) {
    out.ClearCalls();
    out.SetOwner(std::move(owner));
    return true;
  }
  if (!value.is_array()) return Fail(where, "an array of calls", value);
  // The list is built apart and assigned at the end. Bad entries are reported and skipped one by
  // one, and the result is still true; only a value that is neither null nor an array is refused
  // whole, with `out` left as it was.
  EventList result;
  result.SetOwner(std::move(owner));
  for (size_t i = 0; i < value.size(); ++i) {
    const nlohmann::json& entry = value[i];
    const std::string at = where + "[" + std::to_string(i) + "]";
    if (!entry.is_object()) {
      Fail(at, "a call {\"target\", \"component\", \"op\", \"arg\"}", entry);
      continue;
    }
    EventCall call;
    auto op = entry.find("op");
    // The order matters: get_ref throws on a value that is not a string.
    if (op == entry.end() || !op->is_string() || op->get_ref<const std::string&>().empty()) {
      Fail(at, "a call with an \"op\" name", entry);
      continue;
    }
    call.op = op->get<std::string>();
    if (auto c = entry.find("component"); c != entry.end()) {
      if (!c->is_string()) {
        Fail(at + ".component", "a component type name", *c);
        continue;
      }
      call.component = c->get<std::string>();
    }
    // Taken as it is; whether it suits the operation shows when the call is made.
    if (auto a = entry.find("arg"); a != entry.end()) call.arg = *a;
    if (auto d = entry.find("dynamic"); d != entry.end()) {
      if (!d->is_boolean()) {
        Fail(at + ".dynamic", "a boolean", *d);
        continue;
      }
      call.dynamic = d->get<bool>();
    }
    if (auto t = entry.find("target"); t != entry.end()) {
      // An unresolved target is logged now and kept empty, so firing reports it as missing.
      GameObject* target = nullptr;
      if (t->is_object() && t->contains("ref")) {
        const auto& ref = (*t)["ref"];
        call.targetLabel = "ref " + (ref.is_string() ? ref.get<std::string>() : ref.dump());
      } else {
        call.targetLabel = Show(*t);
      }
      if (ResolveObject(*t, at + ".target", target) && target) call.target = Handle<GameObject>(target);
    } else if (ctx_.object) {
      call.target = Handle<GameObject>(ctx_.object);
      call.targetLabel = ctx_.object->Name();
    } else {
      call.targetLabel = "(no target)";
    }
    // Skipped entries leave no gap, so the index in a firing's error line counts kept calls: if
    // entry 0 was skipped, entry 1 reports as call 0.
    result.AddCall(std::move(call));
  }
  // Run-time listeners that code already added stay.
  result.listeners_ = out.listeners_;
  result.arg_listeners_ = out.arg_listeners_;
  out = std::move(result);
  return true;
}

}  // namespace engine

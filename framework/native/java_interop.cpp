#include "framework/native/java_interop.h"

#include <deque>
#include <exception>
#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace interop {
namespace {

struct Message {
  std::string object;
  std::string method;
  std::string argument;
};

struct BridgeState {
  std::map<std::string, JavaBridge::Factory, std::less<>> classes;
  std::deque<Message> pending;
  // The input-phase hook that delivers the queue, and its world (a new world gets its own hook).
  engine::ScopedConnection hook;
  engine::World* world = nullptr;  // compared only while the hook lives
};

BridgeState& State() {
  static BridgeState state;
  return state;
}

// Hooks the delivery into the running world's input phase, once per world.
void AttachToWorld() {
  if (!engine::World::Exists()) return;
  BridgeState& s = State();
  engine::World& world = engine::World::Current();
  if (s.hook.Connected() && s.world == &world) return;
  s.world = &world;
  s.hook = world.ConnectHook(engine::Phase::Input, [] { JavaBridge::DeliverPending(); });
}

void Deliver(const Message& message) {
  if (!engine::World::Exists()) return;
  engine::GameObject* target = engine::Find(message.object);
  if (target == nullptr) {
    engine::log::Error("[JavaBridge] no active scene object '{}' for the call '{}'; the call is dropped",
                       message.object, message.method);
    return;
  }
  engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
  const nlohmann::json argument = message.argument;
  bool delivered = false;
  // A snapshot of the components: a call may add or remove components of the object.
  std::vector<engine::Handle<engine::Component>> components;
  for (const auto& component : target->Components()) components.emplace_back(component.get());
  for (const engine::Handle<engine::Component>& handle : components) {
    engine::Component* component = handle.Get();
    if (component == nullptr) continue;
    const engine::ComponentOperation* op = registry.FindOp(*component, message.method);
    if (op == nullptr || op->arg != engine::OpArgKind::String) continue;
    std::string error;
    delivered = true;
    try {
      if (!op->call(*component, argument, error))
        engine::log::Error("[JavaBridge] the call '{}' on '{}' failed: {}", message.method, message.object, error);
    } catch (const std::exception& e) {
      // The phone's interop swallows what a callback throws; so do we, with the reason.
      engine::log::Error("[JavaBridge] the call '{}' on '{}' raised: {}", message.method, message.object, e.what());
    }
  }
  if (!delivered)
    engine::log::Error("[JavaBridge] the scene object '{}' has no method '{}' taking text; the call is dropped",
                       message.object, message.method);
}

}  // namespace

void JavaBridge::RegisterClass(std::string className, Factory factory) {
  State().classes.insert_or_assign(std::move(className), std::move(factory));
}

bool JavaBridge::HasClass(std::string_view className) {
  const BridgeState& s = State();
  return s.classes.find(className) != s.classes.end();
}

std::shared_ptr<JavaObject> JavaBridge::NewObject(std::string_view className) {
  BridgeState& s = State();
  auto found = s.classes.find(className);
  if (found == s.classes.end() || !found->second) {
    engine::log::Error("[JavaBridge] no Java class '{}'", className);
    return nullptr;
  }
  try {
    std::shared_ptr<JavaObject> object = found->second();
    if (!object) engine::log::Error("[JavaBridge] the class '{}' made no object", className);
    return object;
  } catch (const std::exception& e) {
    engine::log::Error("[JavaBridge] the constructor of '{}' failed: {}", className, e.what());
    return nullptr;
  }
}

void JavaBridge::SendMessage(std::string objectName, std::string method, std::string argument) {
  State().pending.push_back(Message{std::move(objectName), std::move(method), std::move(argument)});
  AttachToWorld();
}

void JavaBridge::DeliverPending() {
  BridgeState& s = State();
  // Only the calls queued before delivery began: a call made by a delivered one waits a frame.
  std::deque<Message> batch;
  batch.swap(s.pending);
  while (!batch.empty()) {
    Message message = std::move(batch.front());
    batch.pop_front();
    Deliver(message);
  }
}

std::size_t JavaBridge::PendingCount() { return State().pending.size(); }

void JavaBridge::DropPending() { State().pending.clear(); }

}  // namespace interop

/*
 * Routes each broadcast along one of two paths. With target objects, it searches them for
 * listeners whose EventId matches and calls those directly; without targets, it looks the ID up in
 * a shared table and invokes the callbacks bound there. Bind and UnBind manage table entries by
 * callback, while Connect returns a scoped connection that removes its own callbacks by tag.
 * Entries are created on first binding and erased once both of their lists are empty.
 */
#include "framework/events/trigger_manager.h"

#include "engine/log.h"
#include "engine/object.h"
#include "framework/events/trigger_listener.h"

namespace {

// Runs `type` on each listener of a targeted broadcast; the list is complete before the first call.
void DeliverToListeners(std::span<const engine::Handle<engine::GameObject>> targets, std::string_view eventId,
                        TriggerType type, const std::string& parameter, const engine::Boxed& parameterEx) {
  // Holds handles rather than pointers, because a listener's reaction may destroy another one that
  // is still waiting in the list.
  std::vector<engine::Handle<TriggerListener>> listeners;
  for (const auto& target : targets) {
    engine::GameObject* object = target.Get();
    if (object == nullptr) {
      engine::log::Warning("[TriggerManager] broadcast \"{}\": a target object is missing or destroyed; skipped",
                           eventId);
      continue;
    }
    // Compares the current EventId, whereas the table keeps the ID from Awake; changing the field
    // later affects targeted broadcasts only. A listener found under two targets, such as a parent
    // and its child, is added twice and called twice.
    for (TriggerListener* listener : object->GetComponentsInChildren<TriggerListener>(false))
      if (listener->EventId == eventId) listeners.emplace_back(listener);
  }
  for (const auto& handle : listeners) {
    // A listener destroyed by an earlier call of this delivery is skipped.
    TriggerListener* listener = handle.Get();
    if (listener == nullptr) continue;
    if (type == TriggerType::UnTrigger) listener->UnTrigger(parameter, parameterEx);
    else listener->OnTrigger(parameter, parameterEx);
  }
}

}  // namespace

namespace {
// The table, owned through a shared pointer whose weak copies tell connections it still lives.
std::shared_ptr<TriggerManager::Table>& TableOwner() {
  static std::shared_ptr<TriggerManager::Table> table = std::make_shared<TriggerManager::Table>();
  return table;
}
}  // namespace

TriggerManager::Table& TriggerManager::BindedTriggers() { return *TableOwner(); }

std::weak_ptr<const void> TriggerManager::TableLife() { return TableOwner(); }

TriggerBindModel& TriggerManager::GetBindModel(std::string_view eventId) {
  Table& table = BindedTriggers();
  // Searches with the view first, so a std::string is built only when a new entry is needed.
  if (auto it = table.find(eventId); it != table.end()) return it->second;
  return table.emplace(std::string(eventId), TriggerBindModel{}).first->second;
}

void TriggerManager::Bind(std::string_view eventId, const TriggerCallBack& onTrigger,
                          const TriggerCallBack& unTrigger) {
  TriggerBindModel& model = GetBindModel(eventId);
  // An empty callback is skipped, so a caller may bind just one of the two sides.
  if (onTrigger) model.OnTrigger.Add(onTrigger);
  if (unTrigger) model.UnTrigger.Add(unTrigger);
}

engine::ScopedConnection TriggerManager::Connect(std::string_view eventId, const TriggerCallBack& onTrigger,
                                                 const TriggerCallBack& unTrigger) {
  TriggerBindModel& model = GetBindModel(eventId);
  const std::uint64_t onTag = model.OnTrigger.AddTagged(onTrigger);
  const std::uint64_t unTag = model.UnTrigger.AddTagged(unTrigger);
  // Tag 0 means nothing was added on that side; with both at 0 there is nothing to undo.
  if (onTag == 0 && unTag == 0) return {};
  // The closure owns a copy of the ID because the caller's view may be gone by the time it runs.
  // It looks the entry up again by ID and tags instead of keeping a reference, since the entry may
  // have been erased meanwhile.
  return engine::ScopedConnection(TableLife(),
                                  [id = std::string(eventId), onTag, unTag] { Disconnect(id, onTag, unTag); });
}

void TriggerManager::Disconnect(const std::string& eventId, std::uint64_t onTag, std::uint64_t unTag) {
  Table& table = BindedTriggers();
  auto it = table.find(eventId);
  if (it == table.end()) return;
  TriggerBindModel& model = it->second;
  const bool removedOn = model.OnTrigger.RemoveTagged(onTag);
  const bool removedUn = model.UnTrigger.RemoveTagged(unTag);
  // Erases only if this call removed something and neither list has callbacks left; one remaining
  // callback on either side keeps the entry.
  if ((removedOn || removedUn) && model.OnTrigger.Empty() && model.UnTrigger.Empty()) table.erase(it);
}

// The first argument is ignored, so the binding is not tied to that object and has to be ended
// through UnBind with the same callbacks.
void TriggerManager::BindLua(const engine::Boxed& /*obj*/, std::string_view eventId, const TriggerCallBack& onTrigger,
                             const TriggerCallBack& unTrigger) {
  Bind(eventId, onTrigger, unTrigger);
}

void TriggerManager::UnBind(std::string_view eventId, const TriggerCallBack& onTrigger,
                            const TriggerCallBack& unTrigger) {
  Table& table = BindedTriggers();
  auto it = table.find(eventId);
  // An unknown ID gets a temporary empty entry, which the last line erases again, so the table
  // ends up unchanged.
  if (it == table.end()) it = table.emplace(std::string(eventId), TriggerBindModel{}).first;
  TriggerBindModel& model = it->second;
  if (onTrigger) model.OnTrigger.Remove(onTrigger);
  if (unTrigger) model.UnTrigger.Remove(unTrigger);
  if (model.OnTrigger.Empty() && model.UnTrigger.Empty()) table.erase(it);
}

void TriggerManager::Broadcast(std::string_view eventId, TriggerType type, const std::string& parameter,
                               const engine::Boxed& parameterEx,
                               std::span<const engine::Handle<engine::GameObject>> gameObjects) {
  // Disable and Enable are valid in scene data but stop here, before any listener or table lookup.
  if (type != TriggerType::Trigger && type != TriggerType::UnTrigger) return;
  // The presence of targets alone decides the path: if all of them turn out to be destroyed,
  // nothing is called and the table is not used as a fallback.
  if (!gameObjects.empty()) {
    DeliverToListeners(gameObjects, eventId, type, parameter, parameterEx);
    return;
  }
  Table& table = BindedTriggers();
  auto it = table.find(eventId);
  // An ID without bindings is ignored silently, and no entry is created for it.
  if (it == table.end()) return;
  // Invoke runs a snapshot of the list, so a callback may unbind (even drop this entry) safely.
  if (type == TriggerType::UnTrigger) it->second.UnTrigger.Invoke(parameter, parameterEx);
  else it->second.OnTrigger.Invoke(parameter, parameterEx);
}

void TriggerManager::Broadcast(std::span<const GameTriggerData> triggers, const engine::Boxed& paramterEx) {
  // A callback may change the array's owner; walk a copy so the records stay valid.
  if (triggers.empty()) return;
  // Records run in array order, and edits that callbacks make to the source array do not affect
  // this pass.
  const std::vector<GameTriggerData> records(triggers.begin(), triggers.end());
  for (const GameTriggerData& record : records) Broadcast(record, paramterEx);
}

// Passes the record's own strings and target list on without copying them here, so the record must
// stay alive until the callbacks return; the array overload ensures this with its copy.
void TriggerManager::Broadcast(const GameTriggerData& trigger, const engine::Boxed& paramterEx) {
  Broadcast(trigger.EventId, trigger.TriggerType, trigger.Parameter, paramterEx, trigger.TriggerGameObjects);
}

int32_t TriggerManager::Int(const engine::Boxed& o) { return engine::ToInt32(o); }

float TriggerManager::Float(const engine::Boxed& o) { return engine::ToFloat(o); }

#pragma once
// Scene components on the trigger bus: event sources (GameTrigger and its subclasses) fire
// configured records; effect components (TriggerListener and its subclasses) react to one event
// ID each. A listener binds when it is created and unbinds when it is destroyed; deactivating
// its object does not unbind it.
#include <string>
#include <vector>

#include "engine/connection.h"
#include "engine/object.h"
#include "framework/events/trigger_manager.h"

/// Something that fires configured events and can say whether it fires a given ID.
class IDetectableTrigger {
 public:
  virtual ~IDetectableTrigger() = default;
  /// True when some configured record fires exactly `eventID`.
  virtual bool ContainEventID(const std::string& eventID) const = 0;
};

/// Something that listens to one event ID.
class IDetectableListener {
 public:
  virtual ~IDetectableListener() = default;
  /// The event ID listened to (empty: none).
  virtual std::string GetEventID() const = 0;
};

/// Base of every event source: the records it fires and a fire request flag.
class GameTrigger : public engine::Component, public IDetectableTrigger {
 public:
  /// The records this source fires.
  std::vector<GameTriggerData> Triggers;
  /// A request to fire, read by the sources that use it.
  bool Send = false;

  bool ContainEventID(const std::string& eventID) const override;
  void ReadFields(engine::Fields& fields) override;
};

/// An event source that fires its records on the frame after `Send` is set.
class DebugGameTrigger : public GameTrigger {
 protected:
  void Update() override;
};

/// Base of every effect component: reacts to the one event ID `EventId`.
class TriggerListener : public engine::Component, public IDetectableListener {
 public:
  /// The event ID this listener reacts to; empty means none.
  std::string EventId;
  /// Records fired when the effect reports that it has finished.
  std::vector<GameTriggerData> FinishTriggers;
  /// Whether the effect has been reported finished.
  bool IsFinished = false;

  std::string GetEventID() const override { return EventId; }
  /// Reacts to a Trigger broadcast of `EventId` (empty in the base).
  virtual void OnTrigger(const std::string& parameter, const engine::Boxed& parameterEx);
  /// Reacts to an UnTrigger broadcast of `EventId` (empty in the base).
  virtual void UnTrigger(const std::string& parameter, const engine::Boxed& parameterEx);
  /// Reports the effect's state: the first true after false fires `FinishTriggers`.
  void SetFinished(bool bfinish);

  void ReadFields(engine::Fields& fields) override;

 protected:
  /// Binds OnTrigger/UnTrigger to `EventId` (subclasses call the base first).
  void Awake() override;
  /// Unbinds what Awake bound (subclasses call the base first).
  void OnDestroy() override;

 private:
  engine::ScopedConnection binding_;  // the ID as it stood at creation, unbound at destruction
};

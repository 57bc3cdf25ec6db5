#pragma once
// The answers a table heard on the bus as their records: the local result simulation passes its
// record as the event's object (with no text); an answer from the fish server comes as JSON text.
#include <optional>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "fish/net/fish_json.h"
#include "support/bus_recorder.h"

namespace fishtest {

/// The record of one answer: the object it carries, else the one read from its text.
template <class R>
std::optional<R> AnswerRecord(const std::string& text, const engine::Boxed& object) {
  if (const R* r = object.As<R>()) return *r;
  return fish::FromJson<R>(text);
}
template <class R>
std::optional<R> AnswerRecord(const testsupport::BusRecorder::Event& e) {
  return AnswerRecord<R>(e.text, e.object);
}

/// The records of every Trigger broadcast of `id` the recorder heard, in order (an answer that
/// carries no readable record leaves a default one, which the caller's checks then see).
template <class R>
std::vector<R> AnswerRecords(const testsupport::BusRecorder& bus, const std::string& id) {
  std::vector<R> out;
  for (const auto& e : bus.Of(id))
    if (e.type == TriggerType::Trigger) out.push_back(AnswerRecord<R>(e).value_or(R{}));
  return out;
}

}  // namespace fishtest

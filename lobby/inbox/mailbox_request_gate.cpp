/*
 * Keeps one waiting flag and start time per reply kind in file-wide state, so callers of a kind
 * block each other wherever they are; a sender calls TryBegin before the request and End first
 * thing in the reply.
 */
#include "lobby/inbox/mailbox_request_gate.h"

#include <array>
#include <cstddef>

#include "engine/log.h"
#include "engine/time.h"

namespace {

struct GateState {
  bool pending = false;
  double since = 0;
};
std::array<GateState, 4> gGates;

}  // namespace

bool MailboxRequestGate::TryBegin(Kind kind, const char* who) {
  GateState& g = gGates[static_cast<size_t>(kind)];
  const double now = engine::Time::realtimeSinceStartup;
  // A request begun at 100.0 blocks its kind at 109.9; at 110.0 the next one takes over the slot.
  if (g.pending && now - g.since < kStaleSeconds) {
    engine::log::Info("[{}] a request of this kind is still waiting for its reply: this one is not sent", who);
    return false;
  }
  g.pending = true;
  g.since = now;
  return true;
}

void MailboxRequestGate::End(Kind kind) { gGates[static_cast<size_t>(kind)].pending = false; }
bool MailboxRequestGate::Pending(Kind kind) {
  const GateState& g = gGates[static_cast<size_t>(kind)];
  return g.pending && engine::Time::realtimeSinceStartup - g.since < kStaleSeconds;
}
void MailboxRequestGate::Reset() { gGates = {}; }

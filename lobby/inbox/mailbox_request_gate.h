#pragma once
// The mailbox's request gate: each reply kind of the mailbox has one callback in its socket
// helper, so a request of a kind is refused while one of that kind is still waiting.

/// One request per mailbox reply kind at a time: the socket helpers keep one callback per kind.
class MailboxRequestGate {
 public:
  /// The reply kinds.
  enum class Kind { Push = 0, Collect = 1, OtherPlayer = 2, History = 3 };
  /// Starts a request of a kind: false (and a log line) while one is waiting for its reply (a
  /// request older than kStaleSeconds of real time counts as lost).
  static bool TryBegin(Kind kind, const char* who);
  /// The reply of the kind arrived.
  static void End(Kind kind);
  /// Whether a request of the kind waits.
  static bool Pending(Kind kind);
  /// Forgets every waiting request.
  static void Reset();
  static constexpr double kStaleSeconds = 10;
};

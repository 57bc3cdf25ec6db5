#pragma once
// WebSocket client for ws:// and wss:// addresses, running on the engine's shared io_context
// (engine/net_io.h): every notification is delivered on the main thread inside the per-frame
// poll, never inside a call on this object.
//
// Life of one connection: Connect -> (resolve, connect, TLS handshake for wss, upgrade) -> open
// -> messages both ways -> closed, by either side or by a failure. Failures are reported once,
// through OnError, with the stage they happened in; a connection that was open and is lost
// reports OnError and then OnClose(1006). A failure before the connection opened reports
// OnError only. A frame that breaks the protocol (text that is not UTF-8, a reserved opcode,
// a length over the limit) fails the connection at once, stage read with the reason, without
// waiting for the peer to answer the close. Close() on a connection that is opening or open
// ends with one OnClose.
// Opening has 30 s and a close we started has 10 s, both on the engine clock (engine::Clock(),
// checked after every poll); an open connection has no time-out of its own.
//
// Sends while the connection is not open are dropped without a word; sends while open are
// queued and written one after another. Destroying the object while operations are pending is
// safe: no notification reaches anyone afterwards, and an open connection is closed politely
// in the background.
//
// Addresses carry credentials (the lobby's token travels in the query), so this client never
// writes an address, nor its path, into a log line or an error text.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net_io.h"

namespace engine {

/// A failure of a WebSocket connection.
struct WebSocketError {
  NetStage stage = NetStage::Connect;  ///< where it failed
  std::string message;                 ///< what failed ("Connection refused", "bad certificate: ...")
  int httpStatus = 0;                  ///< the upgrade response's status code when the server answered, else 0
  std::string httpReason;              ///< the upgrade response's reason phrase when the server answered

  /// True when the server answered the upgrade request (status and reason are set).
  bool HasResponse() const { return httpStatus != 0; }
  /// "<stage>: <message>", plus " (HTTP <status> <reason>)" when the server answered.
  std::string Describe() const;
};

/// Where a connection is in its life.
enum class WebSocketState { Idle, Connecting, Open, Closing, Closed };

/// An ordered list of listeners addressed by id. A listener removed while the list is being
/// called is not called any more; one added meanwhile is called from the next event on.
template <class... Args>
class ListenerList {
 public:
  /// Adds a listener; returns its id (never 0).
  int Add(std::function<void(Args...)> fn) {
    auto e = std::make_shared<Entry>(Entry{next_++, std::move(fn), false});
    entries_.push_back(e);
    return e->id;
  }
  /// Removes the listener with this id; unknown ids are ignored.
  void Remove(int id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if ((*it)->id == id) {
        (*it)->removed = true;
        entries_.erase(it);
        return;
      }
  }
  /// Removes every listener.
  void Clear() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }
  /// Number of listeners.
  std::size_t Size() const { return entries_.size(); }
  /// Calls the listeners in order while `go()` stays true (the owner may vanish in a call).
  template <class Go>
  void Invoke(const Go& go, Args... args) {
    if (entries_.empty()) return;
    auto snapshot = entries_;
    for (auto& e : snapshot) {
      if (!go()) return;
      if (!e->removed && e->fn) e->fn(args...);
    }
  }

 private:
  struct Entry {
    int id;
    std::function<void(Args...)> fn;
    bool removed;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  int next_ = 1;
};

/// One WebSocket client connection.
class WebSocket {
 public:
  /// Largest incoming message by default; a larger one fails the connection (stage read).
  static constexpr std::size_t kDefaultMaxMessageBytes = 16u * 1024u * 1024u;

  /// An idle connection; hook listeners, then Connect.
  WebSocket();
  /// Mutes every listener and closes an open connection in the background ("going away").
  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  /// The CA file (PEM) that every wss connection verifies servers against from now on; empty
  /// means the system trust store (the default). Same setting as NetIO::SetCaFile.
  static void SetCaFile(std::string path);
  /// This connection's own CA file, used instead of the global one (set before Connect).
  void UseCaFile(std::string path);
  /// Largest incoming message this connection accepts (set before Connect).
  void SetMaxMessageBytes(std::size_t bytes) { max_message_ = bytes; }

  /// Starts opening a ws:// or wss:// address. Only from Idle or Closed (a closed object can
  /// connect again); otherwise logs a warning and does nothing. A malformed address is
  /// reported through OnError (stage url) from the next poll.
  void Connect(std::string_view url);

  /// Sends one binary message (empty ones too); dropped unless open.
  void SendBinary(std::span<const std::uint8_t> bytes);
  /// Sends one text message (empty ones too); dropped unless open.
  void SendText(std::string_view text);
  /// Starts the closing handshake after the queued messages are written; OnClose follows.
  /// While opening, abandons the attempt (OnClose follows with this code). Otherwise nothing.
  void Close(int code = 1000, std::string_view reason = {});

  /// True from the open notification until Close is called or the connection ends.
  bool IsOpen() const { return State() == WebSocketState::Open; }
  /// The connection's state.
  WebSocketState State() const;

  /// The connection opened.
  int AddOnOpen(std::function<void()> fn);
  /// A binary message arrived (the bytes are valid during the call only).
  int AddOnBinary(std::function<void(std::span<const std::uint8_t>)> fn);
  /// A text message arrived (the text is valid during the call only).
  int AddOnText(std::function<void(std::string_view)> fn);
  /// The connection failed (see WebSocketError).
  int AddOnError(std::function<void(const WebSocketError&)> fn);
  /// The connection closed: the code and reason of the peer's close frame (for a close we
  /// started, its answer; 1005 when the frame had no code), our own code when the peer did not
  /// answer or the connection was still opening, 1006 when the connection was lost.
  int AddOnClose(std::function<void(int code, const std::string& reason)> fn);
  /// Unhooks the open listener with this id (as AddOnOpen returned it).
  void RemoveOnOpen(int id);
  /// Unhooks the binary-message listener with this id.
  void RemoveOnBinary(int id);
  /// Unhooks the text-message listener with this id.
  void RemoveOnText(int id);
  /// Unhooks the error listener with this id.
  void RemoveOnError(int id);
  /// Unhooks the close listener with this id.
  void RemoveOnClose(int id);
  /// Unhooks every listener of every notification.
  void RemoveAllListeners();

  /// Internal: the listeners, shared with the connection's I/O so it can outlive this object.
  struct Sink;
  /// Internal: one connection attempt and its I/O.
  class SessionBase;

 private:
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<SessionBase> session_;
  std::string ca_file_;
  bool own_ca_ = false;
  std::size_t max_message_ = kDefaultMaxMessageBytes;
};

}  // namespace engine

#pragma once
// The base of the per-feature socket helpers: a reusable request envelope, registration for the
// frames of both connections, serialising and sending requests on the lobby connection, and one
// receive operation per helper. Each helper lists the (main, sub) pairs it receives and the
// message it reads there; the base hands it exactly those frames, already decoded by the
// connection (checked against the routing table by the tests). Each helper owns one main number and answers its callers
// through one stored completion callback per reply kind (a newer request replaces the pending
// callback). Callbacks are engine::Callback values: one bound to an owner that has since been
// destroyed is never called.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message_lite.h>

#include "engine/object.h"
#include "lbyproto.pb.h"
#include "net/client_socket.h"

namespace net {

/// One (main, sub) pair a helper receives and the message it reads there.
struct HelperPair {
  uint32_t main;          ///< main number (`lbyproto::EnMainMsgID`)
  uint32_t sub;           ///< sub number (ignored for an any-sub pair)
  bool anySub;            ///< every sub number of `main`
  std::string_view type;  ///< full type name of the payload read, empty when none is read
};

/// Receives the decoded frames of both connections.
class ISocketBinaryReceive {
 public:
  virtual ~ISocketBinaryReceive() = default;
  /// One frame of a pair the helper receives: the connection it came on and the decoded frame.
  virtual void OnHelperBinaryReceive(Connection* from, const ReceivedFrame& frame) = 0;
};

/// The common base of the socket helpers.
class SocketHelperBase : public engine::Component, public ISocketBinaryReceive {
 public:
  SocketHelperBase();
  ~SocketHelperBase() override;

  /// Adds this helper's frame listener to ClientSocket::Instance.
  void Regisiter();
  /// Removes this helper's frame listener.
  void UnRegisiter();
  /// The listener handed to ClientSocket: forwards the frames of the helper's pairs to
  /// OnHelperBinaryReceive.
  void OnBinaryReceived(Connection* from, const ReceivedFrame& frame);
  /// The (main, sub) pairs this helper receives, with the message it reads at each.
  virtual std::span<const HelperPair> ReceivedPairs() const = 0;

  /// True once the start step has run.
  bool IsInit() const { return _isInit; }
  /// True while registered for frames.
  bool IsRegisited() const { return _regisited; }
  /// The helper's class name, for the registration logs.
  virtual std::string GetHelperName() const = 0;

  /// The main number put on this helper's requests (scene data; defaults to the helper's own).
  int _subscribeMainID = 0;
  /// Register for frames on the first frame (scene data; defaults to true).
  bool _regisitOnStart = true;

  /// The reusable request envelope.
  const lbyproto::Head& HeadDefault() const { return _headDefault; }
  /// The bytes of the envelope last serialised by this helper.
  const std::string& HeadByteDefault() const { return _headByteDefault; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  /// Runs once in the start step, after the main number is set.
  virtual void InitInStart() {}

  void Start() override;
  void OnDestroy() override;

  /// Puts `message`'s bytes into the envelope's payload (type URL left empty). A request without a
  /// payload leaves the envelope's payload as it is: it then carries the bytes of this helper's
  /// previous request with one (or an empty `Any`), as the servers expect.
  void SetMsg(const google::protobuf::MessageLite& message);
  /// Sets the envelope's sub number.
  void SetSubID(uint32_t subID) { _headDefault.set_subid(subID); }
  /// Serialises the envelope into the kept bytes and returns them.
  const std::string& SerializeHead();
  /// Serialises the envelope and sends it on the lobby connection.
  void Send();
  /// The connection component, or null (with an error line naming the helper).
  ClientSocket* Socket() const;
  /// False in the offline mode (and without a connection component).
  bool UseServer() const;

  lbyproto::Head _headDefault;
  std::string _headByteDefault;

 private:
  FrameReceiveCallback Listener();
  bool _regisited = false;
  bool _isInit = false;
};

}  // namespace net

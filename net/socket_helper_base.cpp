/*
 * Carries the work the feature helpers share. In the start step a helper registers its listener
 * with the ClientSocket and stamps its main number on the envelope; incoming frames are then
 * filtered by its pairs before its own receive operation sees them. For a request, a helper sets
 * the sub number and, where there is one, the payload, then calls Send. One envelope and one byte
 * buffer are reused for all of a helper's requests, so whatever is not set again carries over from
 * the request before.
 */
#include "net/socket_helper_base.h"

#include "engine/fields.h"
#include "engine/log.h"
#include "proto/envelope.h"

namespace net {

// Creates the payload field up front, so a request sent before any SetMsg still carries an empty
// Any instead of no field at all.
SocketHelperBase::SocketHelperBase() { _headDefault.mutable_msg(); }

SocketHelperBase::~SocketHelperBase() = default;

void SocketHelperBase::ReadFields(engine::Fields& fields) {
  fields.Read("_subscribeMainID", _subscribeMainID);
  fields.Read("_regisitOnStart", _regisitOnStart);
}

// Registering and unregistering each build this value anew from the same object and method, so
// both name the same listener.
FrameReceiveCallback SocketHelperBase::Listener() {
  return FrameReceiveCallback::Bind(this, &SocketHelperBase::OnBinaryReceived);
}

// The main number is in place before InitInStart, so an override can already send requests there.
// IsInit still reads false during that call and turns true only afterwards.
void SocketHelperBase::Start() {
  if (_regisitOnStart) Regisiter();
  _headDefault.set_mainid(static_cast<uint32_t>(_subscribeMainID));
  InitInStart();
  _isInit = true;
}

void SocketHelperBase::OnDestroy() {
  if (_regisited) UnRegisiter();
}

// A missing socket leaves the flag false, so a later call can try again. Once registered, further
// calls return early and the listener is not added twice.
void SocketHelperBase::Regisiter() {
  ClientSocket* socket = ClientSocket::Instance.Get();
  if (socket == nullptr) {
    engine::log::Error("[SocketHelper] " + GetHelperName() + " cannot register: there is no ClientSocket");
    return;
  }
  if (_regisited) return;
  _regisited = true;
  engine::log::Info("[SocketHelper] " + GetHelperName() + " Regisit (✓) ");
  socket->RegisitFrameReceive(Listener());
}

// The flag is cleared even when the socket is already gone, as can happen during shutdown, so the
// helper may register again later.
void SocketHelperBase::UnRegisiter() {
  engine::log::Info("》》》》" + GetHelperName() + "解註冊");
  _regisited = false;
  if (ClientSocket* socket = ClientSocket::Instance.Get()) socket->UnRegisitFrameReceive(Listener());
}

void SocketHelperBase::OnBinaryReceived(Connection* from, const ReceivedFrame& frame) {
  for (const HelperPair& pair : ReceivedPairs()) {
    if (pair.main == frame.mainId && (pair.anySub || pair.sub == frame.subId)) {
      OnHelperBinaryReceive(from, frame);
      // Stops at the first match: a frame that fits both an exact pair and an any-sub pair is
      // handed on once.
      return;
    }
  }
}

void SocketHelperBase::SetMsg(const google::protobuf::MessageLite& message) { proto::SetMsg(_headDefault, message); }

// The returned reference points at the kept buffer, which the next call overwrites; copy the bytes
// if they must last longer.
const std::string& SocketHelperBase::SerializeHead() {
  _headByteDefault = proto::ProtoSerialize(_headDefault);
  return _headByteDefault;
}

ClientSocket* SocketHelperBase::Socket() const {
  ClientSocket* socket = ClientSocket::Instance.Get();
  if (socket == nullptr) engine::log::Error("[SocketHelper] " + GetHelperName() + " has no ClientSocket to send on");
  return socket;
}

bool SocketHelperBase::UseServer() const {
  ClientSocket* socket = ClientSocket::Instance.Get();
  return socket != nullptr && socket->UseServer();
}

void SocketHelperBase::Send() {
  // Serialised before the socket is looked up, so HeadByteDefault shows the latest request even
  // when there is no connection component to send it on.
  SerializeHead();
  if (ClientSocket* socket = Socket()) socket->Send(_headByteDefault);
}

}  // namespace net

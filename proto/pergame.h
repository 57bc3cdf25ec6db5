#pragma once
// The per-game slot schemas (games 111, 113 and 121) under the names the rest of the client
// would use for them, and the holders of their file descriptors. Nothing in the client sends or
// reads these messages; they stand beside the common slot protocol as complete message sets.
#include <google/protobuf/descriptor.h>

#include "gameproto111.pb.h"
#include "gameproto113.pb.h"
#include "gameproto121.pb.h"

/// Slot game 111's message classes.
namespace Gameproto111 = gameproto111;
/// Slot game 113's message classes.
namespace Gameproto113 = gameproto113;
/// Slot game 121's message classes.
namespace Gameproto121 = gameproto121;

namespace proto {

/// The file descriptor of "gameproto111.proto", built once on first use.
struct Gameproto111Reflection {
  /// The schema's file descriptor.
  static const google::protobuf::FileDescriptor* Descriptor();
};

/// The file descriptor of "gameproto113.proto", built once on first use.
struct Gameproto113Reflection {
  /// The schema's file descriptor.
  static const google::protobuf::FileDescriptor* Descriptor();
};

/// The file descriptor of "gameproto121.proto", built once on first use.
struct Gameproto121Reflection {
  /// The schema's file descriptor.
  static const google::protobuf::FileDescriptor* Descriptor();
};

}  // namespace proto

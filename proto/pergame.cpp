#include "proto/pergame.h"

namespace proto {

// Each generated file registers its descriptor with the generated pool; asking one of its
// messages for its descriptor builds the file on first use and links the file into the program.
const google::protobuf::FileDescriptor* Gameproto111Reflection::Descriptor() {
  return gameproto111::CSBetLevelReq::descriptor()->file();
}

const google::protobuf::FileDescriptor* Gameproto113Reflection::Descriptor() {
  return gameproto113::CSBetLevelReq::descriptor()->file();
}

const google::protobuf::FileDescriptor* Gameproto121Reflection::Descriptor() {
  return gameproto121::CSBetLevelReq::descriptor()->file();
}

}  // namespace proto

#pragma once
// The routing table of the lobby and slot game protocol: every (main, sub) pair, the message it
// carries in each direction (by full protobuf type name), the connection it travels on and the
// part of the client that sends or receives it. The one place for the protocol's numbers.
#include <google/protobuf/message.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace proto {

/// The connection a route travels on.
enum class Connection : uint8_t {
  kNone,   ///< nobody in the client sends or receives it
  kLobby,  ///< the lobby connection
  kGame,   ///< the slot game connection
  kBoth,   ///< either connection
};

/// What one direction of a route carries.
enum class Carries : uint8_t {
  kNothing,   ///< nothing travels this way (or it is not used)
  kEnvelope,  ///< a `Head` whose payload is not a message of its own (or is not read)
  kMessage,   ///< the message named by the route's type for that direction
};

/// The direction of a frame.
enum class Direction : uint8_t {
  kClientToServer,
  kServerToClient,
};

/// One row of the routing table.
struct Route {
  uint32_t main;                      ///< main number (`lbyproto::EnMainMsgID`)
  uint32_t sub;                       ///< sub number; for an any-sub row, the one the client sends
  bool anySub;                        ///< the row serves every sub number of its main number
  std::string_view mainName;          ///< the `EnMainMsgID` member ("MAIN_SHOP")
  std::string_view subName;           ///< the sub enumeration's member ("SHOP_LIST"); empty for any sub
  Carries clientCarries;              ///< client to server
  std::string_view clientType;        ///< full type name client to server ("lbyproto.PayoutReq"), or empty
  Carries serverCarries;              ///< server to client
  std::string_view serverType;        ///< full type name server to client ("lbyproto.PayoutRsq"), or empty
  std::string_view serverAlsoReadAs;  ///< a second reading of the same server payload, or empty
  Connection connection;              ///< where it travels
  std::string_view clientSide;        ///< the client component that sends or receives it

  /// The carried kind for one direction.
  constexpr Carries CarriesFor(Direction d) const {
    return d == Direction::kClientToServer ? clientCarries : serverCarries;
  }
  /// The full type name for one direction (empty unless that direction carries a message).
  constexpr std::string_view TypeFor(Direction d) const {
    return d == Direction::kClientToServer ? clientType : serverType;
  }
  /// True when somebody in the client sends or receives this pair.
  constexpr bool Used() const { return connection != Connection::kNone; }
};

/// Every row of the table, ordered by main then sub number.
std::span<const Route> Routes();

/// The row of (main, sub): the exact pair, else the any-sub row of that main number; nullptr
/// when the table has neither.
const Route* FindRoute(uint32_t mainId, uint32_t subId);

/// The generated default instance of a message named in the table, by full type name; nullptr
/// for a name the table does not use. Linking this also links every such generated class, so
/// `google::protobuf::DescriptorPool::generated_pool()` knows them all.
const google::protobuf::Message* PrototypeOf(std::string_view fullTypeName);

/// A new, empty message of a type named in the table; nullptr for an unknown name.
std::unique_ptr<google::protobuf::Message> NewMessage(std::string_view fullTypeName);

/// Printable name of a connection ("none", "lobby", "game", "both").
std::string_view ConnectionName(Connection c);

}  // namespace proto

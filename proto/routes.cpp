/*
 * Maps the protocol's (main, sub) number pairs to the messages they carry, and full type names to
 * generated message classes. The rows sit in one constexpr array guarded by two compile-time
 * checks, and BuildIndex derives from it a small array of row numbers. FindRoute reads that array
 * for small numbers and scans the table for larger ones. A type name taken from the route found
 * can then go to PrototypeOf or NewMessage, which share a map built on first use. After that first
 * use nothing here changes, so lookups need no order and no locking.
 */
#include "proto/routes.h"

#include <array>
#include <map>

#include "activity.pb.h"
#include "ad.pb.h"
#include "brand.pb.h"
#include "define.pb.h"
#include "freecoin.pb.h"
#include "heartbeat.pb.h"
#include "lbyproto.pb.h"
#include "login.pb.h"
#include "mailproto.pb.h"
#include "message.pb.h"
#include "payment.pb.h"
#include "player.pb.h"
#include "push.pb.h"
#include "rank.pb.h"
#include "shop.pb.h"
#include "slotgameproto.pb.h"

namespace proto {
namespace {

using C = Carries;
using K = Connection;

// Short forms for the table below. A direction marked kMsg must name a type, and one marked kNo or
// kEnv must leave it empty; TypesMatchCarries enforces this.
constexpr C kNo = C::kNothing;
constexpr C kEnv = C::kEnvelope;
constexpr C kMsg = C::kMessage;

// One row per (main, sub). Numbers come from the schema's own enumerations so that the table
// and the schema cannot drift apart; the names are checked against the schema by the tests.
// Rows that nobody in the client sends or receives keep the message their names pair them with
// (if any) and travel on no connection.
// clang-format off
constexpr std::array kRoutes = {
    // CONNECT: the connection's own frames.
    Route{lbyproto::CONNECT, lbyproto::HEART_BEAT, false, "CONNECT", "HEART_BEAT",
          kEnv, "", kEnv, "", "", K::kBoth, "ClientSocket"},
    Route{lbyproto::CONNECT, lbyproto::CONNECT_CONFIG, false, "CONNECT", "CONNECT_CONFIG",
          kNo, "", kMsg, "lbyproto.ConnectConfig", "", K::kBoth, "ClientSocket"},
    Route{lbyproto::CONNECT, lbyproto::NEED_AUTH, false, "CONNECT", "NEED_AUTH",
          kNo, "", kNo, "", "", K::kNone, ""},
    Route{lbyproto::CONNECT, lbyproto::SERVER_FULL, false, "CONNECT", "SERVER_FULL",
          kNo, "", kNo, "", "", K::kNone, ""},
    Route{lbyproto::CONNECT, lbyproto::KICK_BY_NEW, false, "CONNECT", "KICK_BY_NEW",
          kNo, "", kNo, "", "", K::kNone, ""},
    // COMMON: authentication, table entry and account update.
    Route{lbyproto::COMMON, lbyproto::AUTH, false, "COMMON", "AUTH",
          kNo, "", kMsg, "lbyproto.LoginRes", "lbyproto.LoginAuthRes", K::kLobby,
          "LobbySocketHelper; ClientSocket"},
    Route{lbyproto::COMMON, lbyproto::SITDOWN, false, "COMMON", "SITDOWN",
          kNo, "", kEnv, "", "", K::kGame, "MainGameSocketHelper"},
    Route{lbyproto::COMMON, lbyproto::INIT_SUCCESS, false, "COMMON", "INIT_SUCCESS",
          kEnv, "", kNo, "", "", K::kGame, "MainGameSocketHelper"},
    Route{lbyproto::COMMON, lbyproto::LOCK_IN_GAME, false, "COMMON", "LOCK_IN_GAME",
          kNo, "", kNo, "", "", K::kNone, ""},
    Route{lbyproto::COMMON, lbyproto::ACCOUNT_Upd, false, "COMMON", "ACCOUNT_Upd",
          kMsg, "lbyproto.updAccountReq", kMsg, "lbyproto.updAccountRes", "", K::kLobby, "LobbySocketHelper"},
    // GAME_STATUS: the state of a slot game to resume, under any sub number.
    Route{lbyproto::GAME_STATUS, 0, true, "GAME_STATUS", "",
          kNo, "", kMsg, "slotgameproto.GameSceneData", "", K::kGame, "MainGameSocketHelper"},
    // GAME_MSG: spins and bet levels on the slot game connection.
    Route{lbyproto::GAME_MSG, slotgameproto::SUB_BET, false, "GAME_MSG", "SUB_BET",
          kMsg, "slotgameproto.CSPlayerBet", kMsg, "slotgameproto.SCPlayerBetRes", "", K::kGame, "SlotSocketHelper"},
    Route{lbyproto::GAME_MSG, slotgameproto::SUB_Rec, false, "GAME_MSG", "SUB_Rec",
          kMsg, "slotgameproto.CSReqRec", kMsg, "slotgameproto.SCRecRes", "", K::kNone, ""},
    Route{lbyproto::GAME_MSG, slotgameproto::SUB_Select, false, "GAME_MSG", "SUB_Select",
          kNo, "", kNo, "", "", K::kNone, ""},
    Route{lbyproto::GAME_MSG, slotgameproto::SUB_Bet_Select, false, "GAME_MSG", "SUB_Bet_Select",
          kMsg, "slotgameproto.CSBetLevelReq", kMsg, "slotgameproto.CSBetLevelRes", "", K::kGame, "SlotSocketHelper"},
    Route{lbyproto::GAME_MSG, slotgameproto::SUB_JP_MSG, false, "GAME_MSG", "SUB_JP_MSG",
          kNo, "", kMsg, "slotgameproto.JackpotData", "", K::kNone, ""},
    // MAIL_MSG: mailbox and friends.
    Route{lbyproto::MAIL_MSG, lbyproto::PUSH_MESSAGE, false, "MAIL_MSG", "PUSH_MESSAGE",
          kMsg, "lbyproto.PushMessageReq", kMsg, "lbyproto.PushMessageRsp", "", K::kLobby, "MailboxSocketHelper"},
    Route{lbyproto::MAIL_MSG, lbyproto::GET_MESSAGE_LIST, false, "MAIL_MSG", "GET_MESSAGE_LIST",
          kMsg, "lbyproto.GetMessageReq", kMsg, "lbyproto.GetMessageRsp", "", K::kLobby, "MailboxSocketHelper"},
    Route{lbyproto::MAIL_MSG, lbyproto::COLLECT_MESSAGE, false, "MAIL_MSG", "COLLECT_MESSAGE",
          kMsg, "lbyproto.CollectMessageReq", kMsg, "lbyproto.CollectMessageRsp", "", K::kLobby, "MailboxSocketHelper"},
    Route{lbyproto::MAIL_MSG, lbyproto::GET_FRIEND_LIST, false, "MAIL_MSG", "GET_FRIEND_LIST",
          kMsg, "lbyproto.GetFriendListReq", kMsg, "lbyproto.GetFriendListRsp", "", K::kLobby, "MailboxSocketHelper"},
    // MAIN_RANK: leaderboards, asked for with an envelope only.
    Route{lbyproto::MAIN_RANK, lbyproto::RANK_GOLD, false, "MAIN_RANK", "RANK_GOLD",
          kEnv, "", kMsg, "lbyproto.GoldRankListRes", "", K::kLobby, "RankSocketHelper"},
    Route{lbyproto::MAIN_RANK, lbyproto::RANK_BET_DAY, false, "MAIN_RANK", "RANK_BET_DAY",
          kEnv, "", kMsg, "lbyproto.BetRankDayListRes", "", K::kLobby, "RankSocketHelper"},
    Route{lbyproto::MAIN_RANK, lbyproto::RANK_BET_WEEK, false, "MAIN_RANK", "RANK_BET_WEEK",
          kEnv, "", kMsg, "lbyproto.BetRankWeekListRes", "", K::kLobby, "RankSocketHelper"},
    Route{lbyproto::MAIN_RANK, lbyproto::RANK_WIN_DAY, false, "MAIN_RANK", "RANK_WIN_DAY",
          kEnv, "", kMsg, "lbyproto.WinRankDayListRes", "", K::kLobby, "RankSocketHelper"},
    Route{lbyproto::MAIN_RANK, lbyproto::RANK_WIN_WEEK, false, "MAIN_RANK", "RANK_WIN_WEEK",
          kEnv, "", kMsg, "lbyproto.WinRankWeekListRes", "", K::kLobby, "RankSocketHelper"},
    // MAIN_PLAYER: the player's own profile, other players' cards, profile updates.
    Route{lbyproto::MAIN_PLAYER, lbyproto::PLAYER_ME, false, "MAIN_PLAYER", "PLAYER_ME",
          kEnv, "", kMsg, "lbyproto.PlayerMeRes", "", K::kLobby, "PlayerSocketHelper"},
    Route{lbyproto::MAIN_PLAYER, lbyproto::PLAYER_OTHER, false, "MAIN_PLAYER", "PLAYER_OTHER",
          kMsg, "lbyproto.PlayerOtherReq", kMsg, "lbyproto.PlayerOtherRes", "", K::kLobby, "PlayerSocketHelper"},
    Route{lbyproto::MAIN_PLAYER, lbyproto::PLAYER_UPDATE, false, "MAIN_PLAYER", "PLAYER_UPDATE",
          kMsg, "lbyproto.PlayerUpdReq", kMsg, "lbyproto.PlayerUpdRes", "", K::kLobby, "PlayerSocketHelper"},
    // MAIN_SHOP: the shop list, the shop's free-coin pot and purchase orders.
    Route{lbyproto::MAIN_SHOP, lbyproto::SHOP_LIST, false, "MAIN_SHOP", "SHOP_LIST",
          kEnv, "", kMsg, "lbyproto.ShopList", "", K::kLobby, "ShopSocketHelper"},
    Route{lbyproto::MAIN_SHOP, lbyproto::SHOP_GET_FREE_COIN, false, "MAIN_SHOP", "SHOP_GET_FREE_COIN",
          kEnv, "", kMsg, "lbyproto.ShopCollectFreeCoinRsp", "", K::kLobby, "ShopSocketHelper"},
    Route{lbyproto::MAIN_SHOP, lbyproto::SHOP_GAME_ORDER_ID, false, "MAIN_SHOP", "SHOP_GAME_ORDER_ID",
          kMsg, "lbyproto.PayoutReq", kMsg, "lbyproto.PayoutRsq", "", K::kLobby, "ShopSocketHelper"},
    // MAIN_AD, MAIN_ACTIVITY: banner and activity lists.
    Route{lbyproto::MAIN_AD, lbyproto::AD_LIST, false, "MAIN_AD", "AD_LIST",
          kEnv, "", kMsg, "lbyproto.AdList", "", K::kLobby, "ADSocketHelper"},
    Route{lbyproto::MAIN_ACTIVITY, lbyproto::ACTIVITY_LIST, false, "MAIN_ACTIVITY", "ACTIVITY_LIST",
          kEnv, "", kMsg, "lbyproto.ActivityList", "", K::kLobby, "ActivitySocketHelper"},
    // MAIN_FREE_COIN: the free-coin button.
    Route{lbyproto::MAIN_FREE_COIN, lbyproto::FREE_INFO, false, "MAIN_FREE_COIN", "FREE_INFO",
          kEnv, "", kMsg, "lbyproto.FreeCoinInfo", "", K::kLobby, "FreeCoinSocketHelper"},
    Route{lbyproto::MAIN_FREE_COIN, lbyproto::GET_COIN, false, "MAIN_FREE_COIN", "GET_COIN",
          kEnv, "", kMsg, "lbyproto.GetFreeCoinRes", "", K::kLobby, "FreeCoinSocketHelper"},
    // MAIN_PUSH: unrequested server messages.
    Route{lbyproto::MAIN_PUSH, lbyproto::CHARGE_SUCC, false, "MAIN_PUSH", "CHARGE_SUCC",
          kNo, "", kMsg, "lbyproto.ChargeSucc", "", K::kLobby, "PushSocketHelper"},
    Route{lbyproto::MAIN_PUSH, lbyproto::MARQUEE_MSG, false, "MAIN_PUSH", "MARQUEE_MSG",
          kNo, "", kMsg, "lbyproto.MarqueeMsgList", "", K::kLobby, "PushSocketHelper"},
    Route{lbyproto::MAIN_PUSH, lbyproto::VIP_LVL_UP, false, "MAIN_PUSH", "VIP_LVL_UP",
          kNo, "", kMsg, "lbyproto.VipLvlUp", "", K::kLobby, "PushSocketHelper"},
    Route{lbyproto::MAIN_PUSH, lbyproto::NEW_MESSAGE, false, "MAIN_PUSH", "NEW_MESSAGE",
          kNo, "", kMsg, "lbyproto.NewMessageNotify", "", K::kLobby, "PushSocketHelper"},
    // MAIN_BRAND: game addresses.
    Route{lbyproto::MAIN_BRAND, lbyproto::GAME_URL, false, "MAIN_BRAND", "GAME_URL",
          kMsg, "lbyproto.GameUrlReq", kMsg, "lbyproto.GameUrlResp", "", K::kLobby, "BrandSocketHelper"},
    // MAIN_FRIEND: declared, not used by the client.
    Route{lbyproto::MAIN_FRIEND, 0, true, "MAIN_FRIEND", "",
          kNo, "", kNo, "", "", K::kNone, ""},
    // MAIN_PING: the client's ping (`08 18`) and the server's Pong under any sub number.
    Route{lbyproto::MAIN_PING, lbyproto::PING, true, "MAIN_PING", "PING",
          kEnv, "", kMsg, "lbyproto.Pong", "", K::kLobby, "ClientSocket"},
};
// clang-format on

constexpr bool TableIsOrderedAndUnique() {
  // Starts at 1 because each row is compared with the one before it. Checking neighbours is
  // enough: if every neighbouring pair is in order, the whole table is.
  for (size_t i = 1; i < kRoutes.size(); ++i) {
    const Route& a = kRoutes[i - 1];
    const Route& b = kRoutes[i];
    // Main numbers may repeat from row to row but must not go down.
    if (a.main > b.main) return false;
    // Within one main number the sub numbers must rise strictly, which also rules out duplicates.
    // An any-sub row has to be the single row of its main number, so adding an exact row beside
    // MAIN_PING's any-sub row, for instance, fails here.
    if (a.main == b.main && (a.anySub || b.anySub || a.sub >= b.sub)) return false;
  }
  return true;
}
// Uniqueness matters to the lookups as well as to readers: of two equal exact rows BuildIndex
// would keep the last while FindRouteByScan would return the first, so the answer would depend on
// the size of the numbers.
static_assert(TableIsOrderedAndUnique(), "routes must be ordered by (main, sub), one row per pair");

// Checks both directions of each row, so code that sees Carries::kMessage can rely on a type name
// being there. It does not check that the name exists in the schema or in Prototypes().
constexpr bool TypesMatchCarries() {
  for (const Route& r : kRoutes) {
    // Both sides are bools, so != acts as an exclusive or: the row fails when it carries a message
    // without a type, or names a type without carrying a message. For kEnv with no type the test
    // is false != false, which passes.
    if ((r.clientCarries == kMsg) != !r.clientType.empty()) return false;
    if ((r.serverCarries == kMsg) != !r.serverType.empty()) return false;
    // A second reading applies to the same payload as the first, so it needs a message in that
    // direction. The AUTH row is the one that uses it.
    if (!r.serverAlsoReadAs.empty() && r.serverCarries != kMsg) return false;
  }
  return true;
}
static_assert(TypesMatchCarries(), "a direction names a type exactly when it carries a message");

// Row of every (main, sub) with main below 25 and sub below 8, worked out at compile time so
// that the per-frame lookup is one load; -1 where the table has no row. Larger numbers fall back
// to a scan of the table.
constexpr uint32_t kIndexMains = 25;
// Both limits are exclusive. Raising either one enlarges the array, which now has 25 * 8 = 200
// entries of two bytes, and moves more pairs from the scan to the direct lookup without changing
// any result.
constexpr uint32_t kIndexSubs = 8;
// Lays the index out main number by main number, eight subs each, so the pair (m, s) sits at m * 8
// + s. FindRoute must use the same formula.
constexpr std::array<int16_t, kIndexMains * kIndexSubs> BuildIndex() {
  std::array<int16_t, kIndexMains * kIndexSubs> index{};
  // Zero is a valid row number (the first row of the table), so the zero-filled array has to be
  // set to -1 before -1 can mean "no row".
  for (auto& row : index) row = -1;
  for (size_t i = 0; i < kRoutes.size(); ++i) {
    const Route& r = kRoutes[i];
    // Such a row has no place in the index and would be written past its end; FindRouteByScan
    // still finds it.
    if (r.main >= kIndexMains) continue;
    // Tries every indexed sub rather than using r.sub directly, because an any-sub row has to fill
    // all eight slots of its main number. An exact row whose sub is 8 or more matches none of them
    // and is left to the scan.
    for (uint32_t sub = 0; sub < kIndexSubs; ++sub) {
      // For example, main 2 and sub 3 give 2 * 8 + 3 = 19.
      int16_t& slot = index[r.main * kIndexSubs + sub];
      // An exact row overwrites whatever is in the slot, while an any-sub row takes only a slot
      // that is still empty. The exact row therefore wins whichever of the two comes first, the
      // same preference as in FindRouteByScan.
      if (!r.anySub && r.sub == sub) slot = static_cast<int16_t>(i);
      else if (r.anySub && slot < 0) slot = static_cast<int16_t>(i);
    }
  }
  return index;
}
// Declared constexpr so that the compiler must run BuildIndex; an index outside the array would
// then stop the build instead of corrupting memory at run time.
constexpr auto kIndex = BuildIndex();

// Every message class the table names. Referring to the default instances here pulls each
// generated class into any program that uses the table, so the generated descriptor pool and
// message factory know them by name.
const std::map<std::string_view, const google::protobuf::Message*, std::less<>>& Prototypes() {
  // Built once, on the first call, and the language makes that initialisation thread-safe. The map
  // is allocated and deliberately not deleted, so it remains usable while other static objects are
  // being destroyed at exit.
  static const auto* prototypes = [] {
    // A type newly named in kRoutes must be added here too. The compiler does not notice an
    // omission: FindRoute would return the row, but PrototypeOf and NewMessage would give nullptr
    // for its type.
    const google::protobuf::Message* all[] = {
        &lbyproto::ConnectConfig::default_instance(),
        &lbyproto::LoginRes::default_instance(),
        &lbyproto::LoginAuthRes::default_instance(),
        &lbyproto::updAccountReq::default_instance(),
        &lbyproto::updAccountRes::default_instance(),
        &lbyproto::PushMessageReq::default_instance(),
        &lbyproto::PushMessageRsp::default_instance(),
        &lbyproto::GetMessageReq::default_instance(),
        &lbyproto::GetMessageRsp::default_instance(),
        &lbyproto::CollectMessageReq::default_instance(),
        &lbyproto::CollectMessageRsp::default_instance(),
        &lbyproto::GetFriendListReq::default_instance(),
        &lbyproto::GetFriendListRsp::default_instance(),
        &lbyproto::GoldRankListRes::default_instance(),
        &lbyproto::BetRankDayListRes::default_instance(),
        &lbyproto::BetRankWeekListRes::default_instance(),
        &lbyproto::WinRankDayListRes::default_instance(),
        &lbyproto::WinRankWeekListRes::default_instance(),
        &lbyproto::PlayerMeRes::default_instance(),
        &lbyproto::PlayerOtherReq::default_instance(),
        &lbyproto::PlayerOtherRes::default_instance(),
        &lbyproto::PlayerUpdReq::default_instance(),
        &lbyproto::PlayerUpdRes::default_instance(),
        &lbyproto::ShopList::default_instance(),
        &lbyproto::ShopCollectFreeCoinRsp::default_instance(),
        &lbyproto::PayoutReq::default_instance(),
        &lbyproto::PayoutRsq::default_instance(),
        &lbyproto::AdList::default_instance(),
        &lbyproto::ActivityList::default_instance(),
        &lbyproto::FreeCoinInfo::default_instance(),
        &lbyproto::GetFreeCoinRes::default_instance(),
        &lbyproto::ChargeSucc::default_instance(),
        &lbyproto::MarqueeMsgList::default_instance(),
        &lbyproto::VipLvlUp::default_instance(),
        &lbyproto::NewMessageNotify::default_instance(),
        &lbyproto::GameUrlReq::default_instance(),
        &lbyproto::GameUrlResp::default_instance(),
        &lbyproto::Pong::default_instance(),
        &slotgameproto::GameSceneData::default_instance(),
        &slotgameproto::CSPlayerBet::default_instance(),
        &slotgameproto::SCPlayerBetRes::default_instance(),
        &slotgameproto::CSReqRec::default_instance(),
        &slotgameproto::SCRecRes::default_instance(),
        &slotgameproto::CSBetLevelReq::default_instance(),
        &slotgameproto::CSBetLevelRes::default_instance(),
        &slotgameproto::JackpotData::default_instance(),
    };
    // The lobby files that no route carries a message of, linked too so the pool knows the
    // whole lobby schema.
    (void)lbyproto::EnCurrency_descriptor();
    (void)lbyproto::EnSubIDMail_descriptor();
    (void)lbyproto::PaymentResultNotify::descriptor();
    // The keys are views of names owned by the message descriptors, not copies, so they rely on
    // the descriptors staying alive as long as the map.
    auto* map = new std::map<std::string_view, const google::protobuf::Message*, std::less<>>();
    // The key comes from the descriptor and not from a typed string, so it is exactly the schema's
    // full name, package included. A class listed twice would do no harm, as emplace keeps the
    // first entry.
    for (const google::protobuf::Message* m : all) map->emplace(m->GetDescriptor()->full_name(), m);
    return map;
  }();
  return *prototypes;
}

// The slow path for pairs outside the index. It walks the table from the top and must give the
// same answer as the index would for the same pair.
const Route* FindRouteByScan(uint32_t mainId, uint32_t subId) {
  // Remembered instead of returned at once, so that an exact row further down can still take
  // precedence.
  const Route* anySub = nullptr;
  for (const Route& r : kRoutes) {
    if (r.main != mainId) continue;
    if (r.anySub) anySub = &r;
    else if (r.sub == subId) return &r;
  }
  // Still nullptr when the main number has no any-sub row, which callers see as an unknown route.
  return anySub;
}

}  // namespace

// The span views the constant table itself, so it and pointers to its rows stay valid for the
// whole program.
std::span<const Route> Routes() { return kRoutes; }

// Returns a pointer into the constant table, which the caller must not free. Any two numbers are
// accepted, including ones read from a frame that match no row.
const Route* FindRoute(uint32_t mainId, uint32_t subId) {
  // Both numbers must be in range, not just their combined position: main 2 with sub 9 would land
  // on 2 * 8 + 9 = 25, the slot of main 3 with sub 1. The arguments are unsigned, so no lower
  // bound is needed.
  if (mainId < kIndexMains && subId < kIndexSubs) {
    const int16_t row = kIndex[mainId * kIndexSubs + subId];
    // The sign is tested before the cast, since -1 turned into size_t would become a huge index.
    return row < 0 ? nullptr : &kRoutes[static_cast<size_t>(row)];
  }
  return FindRouteByScan(mainId, subId);
}

// The match is exact, including case and package: "lbyproto.Pong" is found, "Pong" is not.
const google::protobuf::Message* PrototypeOf(std::string_view fullTypeName) {
  const auto& map = Prototypes();
  auto it = map.find(fullTypeName);
  // The result is the class's shared default instance, owned by the generated code. It serves for
  // reading the type or creating messages; use NewMessage for one to fill in.
  return it == map.end() ? nullptr : it->second;
}

// Creates a message when its type is known only by name, as with the type names in a Route.
std::unique_ptr<google::protobuf::Message> NewMessage(std::string_view fullTypeName) {
  const google::protobuf::Message* prototype = PrototypeOf(fullTypeName);
  if (prototype == nullptr) return nullptr;
  // New() hands over a raw pointer that the caller must delete, so it goes straight into a
  // unique_ptr.
  return std::unique_ptr<google::protobuf::Message>(prototype->New());
}

// The views refer to string literals and stay valid for good. The switch has no default, so a
// compiler with that warning on can point out an enumerator added without a name.
std::string_view ConnectionName(Connection c) {
  switch (c) {
    case Connection::kNone: return "none";
    case Connection::kLobby: return "lobby";
    case Connection::kGame: return "game";
    case Connection::kBoth: return "both";
  }
  // Reached only by a value outside the enumeration, such as one cast from a number.
  return "none";
}

}  // namespace proto

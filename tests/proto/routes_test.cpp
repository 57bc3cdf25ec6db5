// The routing table: its rows against the schema's enumerations, the message each pair carries
// in each direction and the connection it travels on, and lookups of pairs without a row.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "activity.pb.h"
#include "ad.pb.h"
#include "brand.pb.h"
#include "freecoin.pb.h"
#include "heartbeat.pb.h"
#include "lbyproto.pb.h"
#include "message.pb.h"
#include "player.pb.h"
#include "proto/envelope.h"
#include "proto/routes.h"
#include "push.pb.h"
#include "rank.pb.h"
#include "shop.pb.h"
#include "slotgameproto.pb.h"

namespace {

using proto::Carries;
using proto::Connection;
using proto::Direction;
using proto::FindRoute;
using proto::Route;

// The sub enumeration of each main number that has one.
const std::map<uint32_t, const google::protobuf::EnumDescriptor*>& SubEnums() {
  // The map is built on the first call and then shared, and it is returned by reference, so that
  // the iterators of two calls, as in find() against end(), belong to the same container. Main
  // numbers 2 and 13 are left out on purpose: they have rows but no sub enumeration, and the first
  // test takes its any-sub branch for them.
  static const std::map<uint32_t, const google::protobuf::EnumDescriptor*> m = {
      {0, lbyproto::EnSubIDConnect_descriptor()},   {1, lbyproto::EnSubIDCommon_descriptor()},
      {3, slotgameproto::enGameSubID_descriptor()}, {4, lbyproto::EnSubIDMessage_descriptor()},
      {5, lbyproto::EnSubIDRank_descriptor()},      {6, lbyproto::EnSubIDPlayer_descriptor()},
      {7, lbyproto::EnSubIDShop_descriptor()},      {8, lbyproto::EnSubIDAd_descriptor()},
      {9, lbyproto::EnSubIDActivity_descriptor()},  {10, lbyproto::EnSubIDFreeCoin_descriptor()},
      {11, lbyproto::EnSubIDPush_descriptor()},     {12, lbyproto::EnSubIDBrand_descriptor()},
      {24, lbyproto::EnSubIDPing_descriptor()},
  };
  return m;
}

// Checks the agreement from both sides. Going from rows to schema finds a row with a wrong number
// or name but cannot notice a row that is absent; going from schema to rows finds the absent one.
TEST(Routes, RowsNameTheSchemaNumbersAndCoverEverySubNumber) {
  const auto* mains = lbyproto::EnMainMsgID_descriptor();
  std::set<uint32_t> mainsWithRows;
  for (const Route& r : proto::Routes()) {
    SCOPED_TRACE(std::string(r.mainName) + " " + std::string(r.subName));
    mainsWithRows.insert(r.main);
    const auto* mainValue = mains->FindValueByNumber(static_cast<int>(r.main));
    // An assertion that ends the test, not an expectation, since the next line dereferences the
    // pointer.
    ASSERT_NE(mainValue, nullptr);
    EXPECT_EQ(mainValue->name(), r.mainName);
    auto sub = SubEnums().find(r.main);
    // The branch has to leave the loop body through continue, because the code below it
    // dereferences the iterator, which here is end().
    if (sub == SubEnums().end()) {
      EXPECT_TRUE(r.anySub) << "a main number without sub enumeration serves every sub";
      EXPECT_TRUE(r.subName.empty());
      continue;
    }
    const auto* subValue = sub->second->FindValueByNumber(static_cast<int>(r.sub));
    ASSERT_NE(subValue, nullptr);
    EXPECT_EQ(subValue->name(), r.subName);
  }
  // Every main number has rows, and every member of every sub enumeration has its own row.
  for (int i = 0; i < mains->value_count(); ++i) {
    // value(i) counts declarations while number() gives the number on the wire. The two part where
    // the numbers have a gap, as between 13 and 24, so the set is asked for number() and never for
    // i.
    EXPECT_TRUE(mainsWithRows.count(static_cast<uint32_t>(mains->value(i)->number()))) << mains->value(i)->name();
  }
  for (const auto& [mainId, subEnum] : SubEnums()) {
    for (int i = 0; i < subEnum->value_count(); ++i) {
      // That a row is found does not yet prove that the sub number has its own, since an any-sub
      // row would answer as well. Comparing the name settles it.
      const Route* r = FindRoute(mainId, static_cast<uint32_t>(subEnum->value(i)->number()));
      ASSERT_NE(r, nullptr) << subEnum->value(i)->full_name();
      EXPECT_EQ(r->subName, subEnum->value(i)->name());
    }
  }
}

// The table holds type names as text, which the compiler cannot check against the schema. Each
// name is therefore followed through the pool to its descriptor, then to the factory's prototype,
// and the results are compared with what PrototypeOf() and NewMessage() give for the same name.
TEST(Routes, EveryNamedTypeIsKnownToTheGeneratedPoolAndFactory) {
  const auto* pool = google::protobuf::DescriptorPool::generated_pool();
  auto* factory = google::protobuf::MessageFactory::generated_factory();
  for (const Route& r : proto::Routes()) {
    for (std::string_view type : {r.clientType, r.serverType, r.serverAlsoReadAs}) {
      // A direction that carries nothing, or the envelope alone, has no type to look up.
      if (type.empty()) continue;
      SCOPED_TRACE(std::string(type));
      const auto* descriptor = pool->FindMessageTypeByName(std::string(type));
      ASSERT_NE(descriptor, nullptr);
      const google::protobuf::Message* prototype = factory->GetPrototype(descriptor);
      ASSERT_NE(prototype, nullptr);
      // Comparing addresses is enough: the generated factory keeps one prototype for each
      // descriptor and owns it.
      EXPECT_EQ(proto::PrototypeOf(type), prototype);
      auto fresh = proto::NewMessage(type);
      ASSERT_NE(fresh, nullptr);
      // A generated type has one descriptor in the pool, so equal pointers mean that the new
      // message really is of the named type.
      EXPECT_EQ(fresh->GetDescriptor(), descriptor);
    }
  }
  // The two nulls differ in kind. The first name is not in the schema at all, while LoginReq is
  // declared in login.proto; the second check therefore shows that being known to the pool is not
  // enough for NewMessage().
  EXPECT_EQ(proto::PrototypeOf("lbyproto.NoSuchMessage"), nullptr);
  EXPECT_EQ(proto::NewMessage("lbyproto.LoginReq"), nullptr) << "a type no route carries";
}

// One expected row. Each text stands for two fields of a route, what is carried and its type,
// which Describe() folds together so that one comparison covers both.
struct Expected {
  uint32_t main, sub;
  const char* client;  // "" nothing, "-" envelope only, else the full type name
  const char* server;
  Connection connection;
};

// The type matters only when a typed message is carried; for the other two cases it is ignored.
// The client side of (5, 0) gives "-", its server side the full name of the rank list.
std::string Describe(Carries c, std::string_view type) {
  if (c == Carries::kNothing) return "";
  if (c == Carries::kEnvelope) return "-";
  return std::string(type);
}

TEST(Routes, EachPairCarriesItsMessagesOnItsConnection) {
  const Connection L = Connection::kLobby, G = Connection::kGame, B = Connection::kBoth, N = Connection::kNone;
  // Written out by hand and not derived from Routes(), so a changed row in the table fails here
  // until this list is changed too. A pair can name messages and still travel on no connection:
  // (3, 1) has a type in both directions and is marked N. The pairs (2, 0) and (2, 7) expect the
  // same content because one any-sub row serves both.
  const Expected table[] = {
      {0, 0, "-", "-", B},
      {0, 1, "", "lbyproto.ConnectConfig", B},
      {0, 2, "", "", N},
      {0, 3, "", "", N},
      {0, 4, "", "", N},
      {1, 0, "", "lbyproto.LoginRes", L},
      {1, 1, "", "-", G},
      {1, 2, "-", "", G},
      {1, 3, "", "", N},
      {1, 4, "lbyproto.updAccountReq", "lbyproto.updAccountRes", L},
      {2, 0, "", "slotgameproto.GameSceneData", G},
      {2, 7, "", "slotgameproto.GameSceneData", G},
      {3, 0, "slotgameproto.CSPlayerBet", "slotgameproto.SCPlayerBetRes", G},
      {3, 1, "slotgameproto.CSReqRec", "slotgameproto.SCRecRes", N},
      {3, 2, "", "", N},
      {3, 3, "slotgameproto.CSBetLevelReq", "slotgameproto.CSBetLevelRes", G},
      {3, 4, "", "slotgameproto.JackpotData", N},
      {4, 0, "lbyproto.PushMessageReq", "lbyproto.PushMessageRsp", L},
      {4, 1, "lbyproto.GetMessageReq", "lbyproto.GetMessageRsp", L},
      {4, 2, "lbyproto.CollectMessageReq", "lbyproto.CollectMessageRsp", L},
      {4, 4, "lbyproto.GetFriendListReq", "lbyproto.GetFriendListRsp", L},
      {5, 0, "-", "lbyproto.GoldRankListRes", L},
      {5, 1, "-", "lbyproto.BetRankDayListRes", L},
      {5, 2, "-", "lbyproto.BetRankWeekListRes", L},
      {5, 3, "-", "lbyproto.WinRankDayListRes", L},
      {5, 4, "-", "lbyproto.WinRankWeekListRes", L},
      {6, 0, "-", "lbyproto.PlayerMeRes", L},
      {6, 1, "lbyproto.PlayerOtherReq", "lbyproto.PlayerOtherRes", L},
      {6, 3, "lbyproto.PlayerUpdReq", "lbyproto.PlayerUpdRes", L},
      {7, 0, "-", "lbyproto.ShopList", L},
      {7, 1, "-", "lbyproto.ShopCollectFreeCoinRsp", L},
      {7, 2, "lbyproto.PayoutReq", "lbyproto.PayoutRsq", L},
      {8, 0, "-", "lbyproto.AdList", L},
      {9, 0, "-", "lbyproto.ActivityList", L},
      {10, 0, "-", "lbyproto.FreeCoinInfo", L},
      {10, 1, "-", "lbyproto.GetFreeCoinRes", L},
      {11, 0, "", "lbyproto.ChargeSucc", L},
      {11, 1, "", "lbyproto.MarqueeMsgList", L},
      {11, 2, "", "lbyproto.VipLvlUp", L},
      {11, 3, "", "lbyproto.NewMessageNotify", L},
      {12, 0, "lbyproto.GameUrlReq", "lbyproto.GameUrlResp", L},
      {13, 0, "", "", N},
      {24, 0, "-", "lbyproto.Pong", L},
      {24, 5, "-", "lbyproto.Pong", L},
  };
  for (const Expected& e : table) {
    // The pair is put into every failure message, as the checks below do not say which row they
    // belong to.
    SCOPED_TRACE("(" + std::to_string(e.main) + ", " + std::to_string(e.sub) + ")");
    const Route* r = FindRoute(e.main, e.sub);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Describe(r->clientCarries, r->clientType), e.client);
    EXPECT_EQ(Describe(r->serverCarries, r->serverType), e.server);
    // The names are compared in place of the enumeration values, so a failure prints words.
    EXPECT_EQ(proto::ConnectionName(r->connection), proto::ConnectionName(e.connection));
    // Used() has to follow from the connection alone, not from the types: for (3, 1) it is false
    // although both types are set.
    EXPECT_EQ(r->Used(), e.connection != N);
  }
  // The authentication answer is also read by the connection, as LoginAuthRes.
  EXPECT_EQ(FindRoute(1, 0)->serverAlsoReadAs, "lbyproto.LoginAuthRes");
}

TEST(Routes, PairsWithoutARowFindNothing) {
  // The pairs probe different edges: one past the last sub number, as (0, 5); a hole inside the
  // sub numbers, as (4, 3) between 2 and 4; main numbers without rows around the gap, as 14 and
  // 23; and the largest 32-bit value, which would read far outside an index if the lookup did not
  // test its range first.
  const std::pair<uint32_t, uint32_t> missing[] = {
      {0, 5}, {1, 5},  {3, 5},  {4, 3},  {5, 5},  {6, 2},  {7, 3},
      {8, 1}, {11, 4}, {12, 1}, {14, 0}, {23, 0}, {25, 0}, {0xffffffffu, 0},
  };
  for (auto [mainId, subId] : missing) {
    EXPECT_EQ(FindRoute(mainId, subId), nullptr) << mainId << ", " << subId;
  }
  // An any-sub row answers for every sub number of its main number.
  EXPECT_EQ(FindRoute(2, 0), FindRoute(2, 0xffffffffu));
  // Equal pointers would also come from two nulls. The table of expected pairs rules that out,
  // since it asserts a row for (13, 0) and for (2, 0).
  EXPECT_EQ(FindRoute(13, 9), FindRoute(13, 0));
}

TEST(Routes, LookupAgreesWithAScanOfTheTable) {
  // The lookup answers small pairs from an index built at compile time; it must say what a
  // plain reading of the table says, for every pair, small or not.
  auto scan = [](uint32_t mainId, uint32_t subId) -> const Route* {
    // The any-sub row is only remembered, not returned at once, because a row for the exact sub
    // number may follow it and takes precedence. For (2, 7) the scan ends with the any-sub row of
    // 2; for (4, 3) nothing was remembered and the result is null.
    const Route* anySub = nullptr;
    for (const Route& r : proto::Routes()) {
      if (r.main != mainId) continue;
      if (!r.anySub && r.sub == subId) return &r;
      if (r.anySub) anySub = &r;
    }
    return anySub;
  };
  // 40 main numbers with 12 sub numbers give 480 pairs. They run past the highest named main
  // number, 24, and include sub numbers far beyond any small index.
  for (uint32_t mainId = 0; mainId < 40; ++mainId) {
    for (uint32_t subId : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 100u, 0xffffffffu}) {
      // The addresses are compared, so FindRoute() must return the table's own row and not a copy
      // with equal content.
      EXPECT_EQ(FindRoute(mainId, subId), scan(mainId, subId)) << mainId << ", " << subId;
    }
  }
}

// A number without a name must come back as its decimal digits. The cases 14, 23 and 25 lie on the
// borders of the named numbers, and 4294967295 would print as -1 if it passed through a signed
// type.
TEST(Routes, MainNamesPrintUnnamedNumbersAsNumbers) {
  const std::pair<uint32_t, const char*> names[] = {
      {0, "Connect"},
      {1, "Common"},
      {2, "GameStatus"},
      {3, "GameMsg"},
      {4, "MailMsg"},
      {5, "MainRank"},
      {6, "MainPlayer"},
      {7, "MainShop"},
      {8, "MainAd"},
      {9, "MainActivity"},
      {10, "MainFreeCoin"},
      {11, "MainPush"},
      {12, "MainBrand"},
      {13, "MainFriend"},
      {24, "MainPing"},
      {14, "14"},
      {23, "23"},
      {25, "25"},
      {4294967295u, "4294967295"},
  };
  for (auto [number, name] : names) EXPECT_EQ(proto::MainName(number), name) << number;
  // The authentication results follow the same rule: 0 and 1 have names, 7 has none and gives its
  // digits.
  EXPECT_EQ(proto::AuthResName(0), "Succ");
  EXPECT_EQ(proto::AuthResName(1), "FailReason1");
  EXPECT_EQ(proto::AuthResName(7), "7");
}

}  // namespace

// The local server's script: read from JSON, checked at load time.
#include <gtest/gtest.h>

#include "shop.pb.h"
#include "tools/lobby_server/script.h"

namespace {

using varemo::testserver::Script;

// One script touches every section, so a single load shows that they can stand side by side.
TEST(TestServerScript, ReadsRepliesPushesAndTheSlotTable) {
  std::string error;
  auto script = Script::FromJson(R"({
    "lobby": {"heartbeatSeconds": 2, "silentAfterMs": 900,
              "pushes": [{"afterMs": 5, "main": 11, "sub": 1, "type": "lbyproto.MarqueeMsgList",
                          "fields": {"marquees": [{"msg": "hi"}]}}]},
    "replies": [
      {"main": 7, "sub": 0, "type": "lbyproto.ShopList", "fields": {"list": [{"BuyID": "gem"}]}},
      {"main": 10, "sub": 1, "frames": [{"main": 10, "sub": 1, "type": "lbyproto.GetFreeCoinRes"},
                                        {"main": 11, "sub": 0}]}
    ],
    "game": {"connectConfig": null},
    "gameToken": "T", "betLevels": [2], "bets": [{"RoundID": "R1"}]
  })",
                                 &error);
  // Stops here on a failed load, since the lines below dereference the script.
  ASSERT_TRUE(script) << error;
  EXPECT_DOUBLE_EQ(script->lobby.heartbeatSeconds, 2);
  EXPECT_EQ(script->lobby.silentAfterMs, 900);
  ASSERT_EQ(script->lobby.pushes.size(), 1u);
  EXPECT_EQ(script->lobby.pushes[0].frame.main, 11u);
  ASSERT_EQ(script->replies.size(), 2u);
  // The payload is already a parsed message after loading. The cast gives null for any other type,
  // and the JSON name BuyID is read through the lower-case accessor buyid().
  const auto* shop = dynamic_cast<const lbyproto::ShopList*>(script->replies[0].frames.at(0).payload.get());
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->list(0).buyid(), "gem");
  // The first reply puts its frame fields inline and becomes a list of one; this one names
  // "frames" and answers a single request with two.
  ASSERT_EQ(script->replies[1].frames.size(), 2u);
  // A frame without a "type" is legal and has no payload.
  EXPECT_EQ(script->replies[1].frames[1].payload, nullptr);
  // An explicit null switches the answer off, unlike a key that is left out, as login and
  // sceneData show below.
  EXPECT_FALSE(script->game.connectConfig);
  EXPECT_EQ(script->gameToken, "T");
  EXPECT_EQ(script->betLevels, std::vector<int32_t>{2});
  EXPECT_EQ(script->bets.size(), 1u);
  // What the script does not name keeps the built-in behaviour.
  EXPECT_TRUE(script->login);
  EXPECT_TRUE(script->sceneData);
}

// Covers text that is not JSON, JSON of the wrong shape, unknown message types and fields that do
// not fit their type.
TEST(TestServerScript, ABadScriptIsRefusedWithItsReason) {
  struct Case {
    const char* json;
    const char* reason;
  } cases[] = {
      {"[1]", "a script is a JSON object"},
      {"{", "not JSON"},
      {R"({"replies": [{"main": 7, "type": "lbyproto.NoSuch"}]})",
       "replies[0]: unknown message type 'lbyproto.NoSuch'"},
      {R"({"replies": [{"main": 7, "type": "lbyproto.ShopList", "fields": {"nope": 1}}]})",
       "replies[0]: not a lbyproto.ShopList"},
      {R"({"bets": [{"RoundID": 5}]})", "bets[0]: not a slotgameproto.SCPlayerBetRes"},
      {R"({"lobby": {"pushes": [{"main": 11, "type": "x.Y"}]}})", "lobby.pushes[0]: unknown message type"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Script::FromJson(c.json, &error)) << c.json;
    // The reason is matched as a substring, so a row fixes the part that matters, such as the path
    // "lobby.pushes[0]" with its zero-based index.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " -> " << error;
  }
}

}  // namespace

// The schema files as the descriptor pool knows them: file names, packages and imports, the
// per-game files' exact shape (their serialised descriptors have known sizes), declaration
// orders that the wire does not show, and the JSON text form of the per-game messages.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proto/pergame.h"
#include "proto/routes.h"

namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::FileDescriptor;

// The imports come in the order in which the file lists them, so a comparison with a fixed list
// also fails when two imports change places.
std::vector<std::string> Dependencies(const FileDescriptor* f) {
  std::vector<std::string> out;
  for (int i = 0; i < f->dependency_count(); ++i) out.push_back(f->dependency(i)->name());
  return out;
}

// Lists top-level messages only, in declaration order. A nested one such as
// SCPlayerBetRes.winSymbolIndex does not appear and has to be reached through its parent.
std::vector<std::string> MessageNames(const FileDescriptor* f) {
  std::vector<std::string> out;
  for (int i = 0; i < f->message_type_count(); ++i) out.push_back(f->message_type(i)->name());
  return out;
}

// As with the messages, enumerations declared inside a message are not listed.
std::vector<std::string> EnumNames(const FileDescriptor* f) {
  std::vector<std::string> out;
  for (int i = 0; i < f->enum_type_count(); ++i) out.push_back(f->enum_type(i)->name());
  return out;
}

// The pool can find a generated file only if its code is part of the program, so the calls that
// refer to the generated code come before the lookups.
TEST(Schema, FilesAreKnownByBareNameWithTheirPackagesAndImports) {
  proto::Routes();  // the routing table links every routed file into the program
  (void)proto::PrototypeOf("lbyproto.Pong");
  // An empty import list is a real expectation, that the file imports nothing, and not a case left
  // unchecked.
  struct FileCase {
    const char* name;
    const char* package;
    std::vector<std::string> imports;
  };
  const FileCase files[] = {
      {"lbyproto.proto", "lbyproto", {"google/protobuf/any.proto"}},
      {"heartbeat.proto", "lbyproto", {}},
      {"define.proto", "lbyproto", {}},
      {"mailproto.proto", "lbyproto", {}},
      {"payment.proto", "lbyproto", {}},
      {"login.proto", "lbyproto", {"lbyproto.proto", "push.proto"}},
      {"message.proto", "lbyproto", {"google/protobuf/any.proto", "lbyproto.proto"}},
      {"push.proto", "lbyproto", {"message.proto"}},
      {"player.proto", "lbyproto", {}},
      {"rank.proto", "lbyproto", {}},
      {"shop.proto", "lbyproto", {}},
      {"freecoin.proto", "lbyproto", {}},
      {"ad.proto", "lbyproto", {}},
      {"activity.proto", "lbyproto", {}},
      {"brand.proto", "lbyproto", {}},
      {"slotgameproto.proto", "slotgameproto", {}},
      {"gameproto111.proto", "gameproto111", {}},
      {"gameproto113.proto", "gameproto113", {}},
      {"gameproto121.proto", "gameproto121", {}},
  };
  // The results are dropped; what counts is the reference to each per-game file, which keeps its
  // code in the program for the lookups by name below.
  proto::Gameproto111Reflection::Descriptor();
  proto::Gameproto113Reflection::Descriptor();
  proto::Gameproto121Reflection::Descriptor();
  for (const FileCase& c : files) {
    SCOPED_TRACE(c.name);
    // The name must match in full. A file registered with a directory in front, such as
    // proto/rank.proto, would not be found as rank.proto.
    const FileDescriptor* f = DescriptorPool::generated_pool()->FindFileByName(c.name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->package(), c.package);
    EXPECT_EQ(f->syntax(), FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(Dependencies(f), c.imports);
  }
  // The comparison is exact in content and order, so a message that is added, removed, renamed or
  // moved within login.proto fails here.
  EXPECT_EQ(MessageNames(DescriptorPool::generated_pool()->FindFileByName("login.proto")),
            (std::vector<std::string>{"LoginReq", "LoginRes", "PeekAuthUrlReq", "PeekAuthUrlRes", "OAuthLoginReq",
                                      "OAuthLoginRes", "BindReq", "BindRes", "UnBindReq", "UnBindRes", "updAccountReq",
                                      "updAccountRes"}));
}

// Two kinds of check work together: a size for the whole descriptor of 113 and 121, and lists of
// names for 111.
TEST(Schema, PerGameFilesHaveTheirExactShape) {
  struct SizeCase {
    const FileDescriptor* file;
    const char* name;
    size_t serialisedSize;  // 0: not checked
  };
  const SizeCase sizes[] = {
      {proto::Gameproto113Reflection::Descriptor(), "gameproto113.proto", 1831},
      {proto::Gameproto121Reflection::Descriptor(), "gameproto121.proto", 1818},
  };
  for (const SizeCase& c : sizes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.file->name(), c.name);
    // CopyTo() turns the descriptor back into its message form without source positions or
    // comments, so editing a comment in a schema file leaves the size alone, while a longer name,
    // a new field or another option changes it. An equal size does not prove equal content: two
    // declarations that change places give the same number of bytes.
    google::protobuf::FileDescriptorProto fdp;
    c.file->CopyTo(&fdp);
    EXPECT_EQ(fdp.ByteSizeLong(), c.serialisedSize);
  }

  const FileDescriptor* f111 = proto::Gameproto111Reflection::Descriptor();
  EXPECT_EQ(f111->options().go_package(), "./gameproto111");
  EXPECT_EQ(
      MessageNames(f111),
      (std::vector<std::string>{"CSBetLevelReq", "CSBetLevelRes", "CSPlayerBet", "SCPlayerBetRes", "WinMul", "WinScore",
                                "Balance", "CSReqSelect", "CSSelectRes", "CSReqRec", "SCRecRes", "GameSceneData"}));
  EXPECT_EQ(EnumNames(f111),
            (std::vector<std::string>{"enGameSubID", "enGameBetLvl", "enGameType", "enGameJPLevel", "enGameWildNum",
                                      "enGameTimes", "GameStatus", "ResultProcessType", "BetRes_CODE", "SelectRes_CODE",
                                      "Select_Bet_Level_CODE", "Symbol_Code", "Column", "Win_Line_level"}));
  const auto* times = gameproto111::enGameTimes_descriptor();
  // Values are visited by index, which is declaration order. The result 0, 8, 3, 6 is not sorted,
  // and sorting the schema's lines would break this check although the encoded messages stayed the
  // same. Zero has to stay in front, as proto3 demands it of the first value.
  std::vector<int> order;
  for (int i = 0; i < times->value_count(); ++i) order.push_back(times->value(i)->number());
  EXPECT_EQ(order, (std::vector<int>{0, 8, 3, 6}));
  EXPECT_EQ(gameproto111::Symbol_Code_descriptor()->value_count(), 23);

  // The lists of the 111 and 113 scene data hold the spin answer's winSymbolIndex records.
  for (const auto* scene : {gameproto111::GameSceneData::descriptor(), gameproto113::GameSceneData::descriptor()}) {
    // The expected type name is built from the scene's own package, so each file must use its own
    // nested record: for 111 it is gameproto111.SCPlayerBetRes.winSymbolIndex. The field names are
    // matched with their exact case.
    for (const char* field : {"AggregateFields", "ExtraFields"}) {
      EXPECT_EQ(scene->FindFieldByName(field)->message_type()->full_name(),
                scene->file()->package() + ".SCPlayerBetRes.winSymbolIndex");
    }
  }
  EXPECT_EQ(gameproto121::ResultProcessType_Name(gameproto121::HighFgWin), "HighFgWin");
  EXPECT_EQ(gameproto121::HighFgWin, 32);
  // Nested types count from 0 in declaration order, so fgWheel has to be the second message
  // declared inside the scene data.
  EXPECT_EQ(gameproto121::GameSceneData::descriptor()->nested_type(1)->name(), "fgWheel");
}

TEST(Schema, PerGameJsonUsesSchemaNamesAndNumbersForUnnamedEnumValues) {
  gameproto113::SCPlayerBetRes res;
  res.set_roundid("R1");
  // Enumerations in proto3 are open: a number without a name is stored as it is, and the text form
  // then writes 7 without quotes.
  res.set_gamestatus(static_cast<gameproto113::GameStatus>(7));
  std::string json;
  ASSERT_TRUE(google::protobuf::util::MessageToJsonString(res, &json).ok());
  // Only the two fields that were set appear, since proto3 fields at their default are left out of
  // the text. RoundID keeps its capitals because the default JSON name only removes underscores
  // and raises the letter after each.
  EXPECT_EQ(json, R"({"RoundID":"R1","gameStatus":7})");

  gameproto121::GameSceneData scene;
  scene.set_gamestatus(gameproto121::GAME_STATUS_PLAYING);
  // add_ngwheels() returns a pointer to a new element that the scene owns, so nothing has to be
  // freed here.
  scene.add_ngwheels()->add_symbol(3);
  // The string still holds the first text and is emptied before it is used again.
  json.clear();
  ASSERT_TRUE(google::protobuf::util::MessageToJsonString(scene, &json).ok());
  // This value has a name, so it is written as quoted text, in contrast to the bare 7 above.
  EXPECT_EQ(json, R"({"gameStatus":"GAME_STATUS_PLAYING","ngWheels":[{"symbol":[3]}]})");
}

}  // namespace

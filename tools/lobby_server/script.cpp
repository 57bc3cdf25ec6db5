/*
 * Turns a JSON script into the Script object that the server plays. FromFile reads the text and
 * passes it to FromJson, which starts from Default and lets the keys that are present replace the
 * built-in values. Messages inside the script go through MakeMessage, which checks their JSON
 * against the named protobuf type while the script loads. The readers share one convention: they
 * return false or nothing and leave a reason in `*error` that names the offending key, and
 * FromJson then gives up the whole script.
 */
#include "tools/lobby_server/script.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/util/json_util.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "proto/routes.h"

namespace varemo::testserver {

using nlohmann::json;

namespace {

// Reads a frame record {"main", "sub", "type", "fields"}; `what` names it in errors.
bool ReadFrame(const json& j, ScriptedFrame& out, const std::string& what, std::string* error) {
  // The helpers here write to `error` without a null check; FromJson guarantees that it points
  // somewhere.
  if (!j.is_object()) {
    *error = what + ": expected an object";
    return false;
  }
  try {
    out.main = j.value("main", 0u);
    out.sub = j.value("sub", 0u);
    out.hang = j.value("hang", false);
    if (j.contains("wireHex")) {
      // Raw bytes, two hex digits each, blanks allowed between them.
      const std::string hex = j.at("wireHex").get<std::string>();
      // Blanks are dropped before pairing, so "81 05" and "8105" both give the two bytes 0x81 and
      // 0x05.
      std::string digits;
      for (char c : hex)
        if (c != ' ') digits.push_back(c);
      // Checked before the conversion because std::stoi reports bad digits with an exception that
      // the json handler below does not catch.
      if (digits.empty() || digits.size() % 2 != 0 ||
          digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        *error = what + ": wireHex is not a run of hex byte pairs";
        return false;
      }
      for (std::size_t i = 0; i < digits.size(); i += 2)
        out.wire.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    // Without a type the payload stays null and "fields" is not looked at, which gives an envelope
    // without payload.
    const std::string type = j.value("type", std::string());
    if (!type.empty()) {
      // The parsed value is written back to text because MakeMessage takes JSON text. Missing
      // fields become an empty object, that is, a message with default values.
      const std::string fields = j.contains("fields") ? j.at("fields").dump() : std::string("{}");
      std::string why;
      out.payload = MakeMessage(type, fields, &why);
      if (!out.payload) {
        *error = what + ": " + why;
        return false;
      }
    }
  } catch (const json::exception& e) {
    *error = what + ": " + e.what();
    return false;
  }
  return true;
}

// Reads a message field holding proto3 JSON of `type`.
bool ReadMessage(const json& root, const char* key, std::string_view type,
                 std::shared_ptr<const google::protobuf::Message>& out, std::string* error) {
  // Absent is no error: the message already in `out`, from the built-in script, stays.
  if (!root.contains(key)) return true;
  std::string why;
  out = MakeMessage(type, root.at(key).dump(), &why);
  if (!out) {
    *error = std::string(key) + ": " + why;
    return false;
  }
  return true;
}

// Overlays one connection's settings on those in `out`. Keys left out keep the built-in values, so
// a script that only sets "closeAfterMs" still has the 5-second heartbeat.
bool ReadConnection(const json& root, const char* key, ConnectionScript& out, std::string* error) {
  if (!root.contains(key)) return true;
  const json& j = root.at(key);
  if (!j.is_object()) {
    *error = std::string(key) + ": expected an object";
    return false;
  }
  try {
    out.heartbeatSeconds = j.value("heartbeatSeconds", out.heartbeatSeconds);
    out.silentAfterMs = j.value("silentAfterMs", out.silentAfterMs);
    out.closeAfterMs = j.value("closeAfterMs", out.closeAfterMs);
    if (j.contains("connectConfig")) {
      const json& c = j.at("connectConfig");
      // An explicit null removes the built-in configuration, which leaving the key out would keep.
      // An object replaces both numbers, and one missing from it becomes 0 rather than the
      // built-in value.
      if (c.is_null()) {
        out.connectConfig.reset();
      } else {
        out.connectConfig = std::make_pair(c.value("secHeartBeat", 0u), c.value("timeOutMaxCnt", 0u));
      }
    }
    if (j.contains("pushes")) {
      out.pushes.clear();
      int i = 0;
      for (const json& p : j.at("pushes")) {
        ScheduledPush push;
        push.afterMs = p.value("afterMs", int64_t{0});
        // The frame's keys sit beside "afterMs" in the same object, so the whole push is passed
        // on. The index in the name makes an error read like "lobby.pushes[1]: ...".
        if (!ReadFrame(p, push.frame, std::string(key) + ".pushes[" + std::to_string(i++) + "]", error)) return false;
        out.pushes.push_back(std::move(push));
      }
    }
  } catch (const json::exception& e) {
    *error = std::string(key) + ": " + e.what();
    return false;
  }
  return true;
}

}  // namespace

// Looks the type up, creates an empty message of it and fills that from the JSON. Unlike the
// readers above it accepts a null `error`, in which case the reason is dropped.
std::shared_ptr<google::protobuf::Message> MakeMessage(std::string_view typeName, std::string_view jsonText,
                                                       std::string* error) {
  // Every type of the routing table is linked in; others of the generated pool work too.
  const google::protobuf::Message* prototype = proto::PrototypeOf(typeName);
  if (prototype == nullptr) {
    // The descriptor pool knows the message types compiled into the program, and the generated
    // factory supplies the prototype for the one found.
    const google::protobuf::Descriptor* d =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(std::string(typeName));
    if (d != nullptr) prototype = google::protobuf::MessageFactory::generated_factory()->GetPrototype(d);
  }
  if (prototype == nullptr) {
    if (error) *error = "unknown message type '" + std::string(typeName) + "'";
    return nullptr;
  }
  std::shared_ptr<google::protobuf::Message> message(prototype->New());
  // The default parse options reject unknown field names, so a misspelt field fails here instead
  // of being dropped.
  const auto status = google::protobuf::util::JsonStringToMessage(std::string(jsonText), message.get());
  if (!status.ok()) {
    if (error) *error = "not a " + std::string(typeName) + ": " + std::string(status.message());
    return nullptr;
  }
  return message;
}

Script Script::Default() {
  Script s;
  s.lobby.heartbeatSeconds = 5;
  s.game.heartbeatSeconds = 5;
  s.game.connectConfig = std::make_pair(5u, 3u);
  std::string error;
  s.login = MakeMessage("lbyproto.LoginRes",
                        R"({"resCode":0,"accountID":"A10001","nickName":"Tester","avatarUrl":"icon_B",)"
                        R"("balance":{"goldCoin":"1000","silverCoin":"500"},"isFirst":false})",
                        &error);
  s.sceneData = MakeMessage("slotgameproto.GameSceneData",
                            R"({"bet":1,"balance":"1000","RoundID":"R0","WinMoney":"0",)"
                            R"("Panel":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]})",
                            &error);
  return s;
}

std::optional<Script> Script::FromJson(std::string_view text, std::string* error) {
  std::string local;
  // Gives the helpers a place to write when the caller does not want the reason.
  if (error == nullptr) error = &local;
  json root;
  try {
    root = json::parse(text);
  } catch (const json::exception& e) {
    *error = std::string("not JSON: ") + e.what();
    return std::nullopt;
  }
  if (!root.is_object()) {
    *error = "a script is a JSON object";
    return std::nullopt;
  }
  // Everything below modifies this copy, so an empty object `{}` yields the built-in script.
  Script s = Default();
  if (!ReadConnection(root, "lobby", s.lobby, error)) return std::nullopt;
  if (!ReadConnection(root, "game", s.game, error)) return std::nullopt;
  if (!ReadMessage(root, "login", "lbyproto.LoginRes", s.login, error)) return std::nullopt;
  if (!ReadMessage(root, "sceneData", "slotgameproto.GameSceneData", s.sceneData, error)) return std::nullopt;
  if (root.contains("rewards") && !RewardScript::Read(root.at("rewards"), s.rewards, error)) return std::nullopt;
  try {
    // Containers are replaced as a whole, not merged with the defaults: "betLevels": [10] leaves
    // 10 as the only level. A value of the wrong type throws and ends in the handler at the
    // bottom.
    if (root.contains("expect")) s.expect = root.at("expect").get<std::map<std::string, std::string>>();
    s.gameToken = root.value("gameToken", s.gameToken);
    s.sitDown = root.value("sitDown", s.sitDown);
    s.startBalance = root.value("startBalance", s.startBalance);
    if (root.contains("betLevels")) s.betLevels = root.at("betLevels").get<std::vector<int32_t>>();
    s.slotSeed = root.value("slotSeed", s.slotSeed);
    s.machineFolder = root.value("machines", s.machineFolder);
    s.playerUpdResCode = root.value("playerUpdResCode", s.playerUpdResCode);
    s.socialAnswers = root.value("socialAnswers", s.socialAnswers);
    s.featureSteps = root.value("featureSteps", s.featureSteps);
    if (root.contains("refuseBets")) s.refuseBets = root.at("refuseBets").get<std::set<int>>();
    if (root.contains("silentBets")) s.silentBets = root.at("silentBets").get<std::set<int>>();
    if (root.contains("lateBets")) s.lateBets = root.at("lateBets").get<std::set<int>>();
    if (root.contains("refuseGameUrls")) s.refuseGameUrls = root.at("refuseGameUrls").get<std::set<std::string>>();
    if (root.contains("silentGameUrls")) s.silentGameUrls = root.at("silentGameUrls").get<std::set<std::string>>();
    if (root.contains("slotMachine")) {
      json config = root.at("slotMachine");
      // A string is a path, opened as given and so relative to the working directory; another
      // value is taken as the configuration itself.
      if (config.is_string()) {
        std::ifstream file(config.get<std::string>());
        if (!file) {
          *error = "slotMachine: cannot read " + config.get<std::string>();
          return std::nullopt;
        }
        try {
          // The last argument allows comments in a machine file. The script itself is parsed
          // without it and must be plain JSON.
          config = json::parse(file, nullptr, true, true);
        } catch (const json::exception& e) {
          *error = std::string("slotMachine: not JSON: ") + e.what();
          return std::nullopt;
        }
      }
      s.slotMachine = SlotMachineDraw::FromJson(config, error);
      if (!s.slotMachine) return std::nullopt;
    }
    if (root.contains("bets")) {
      int i = 0;
      for (const json& b : root.at("bets")) {
        std::string why;
        // Each reply is converted now, so that a bad entry is reported by its index at load time.
        // The order is kept because the table plays the replies in turn.
        auto bet = MakeMessage("slotgameproto.SCPlayerBetRes", b.dump(), &why);
        if (!bet) {
          *error = "bets[" + std::to_string(i) + "]: " + why;
          return std::nullopt;
        }
        s.bets.push_back(std::move(bet));
        ++i;
      }
    }
    if (root.contains("replies")) {
      int i = 0;
      for (const json& r : root.at("replies")) {
        const std::string what = "replies[" + std::to_string(i++) + "]";
        ReplyRule rule;
        // These are the numbers of the request to match. The frames below carry their own numbers,
        // which may differ.
        rule.main = r.value("main", 0u);
        rule.sub = r.value("sub", 0u);
        rule.afterMs = r.value("afterMs", int64_t{0});
        if (r.contains("frames")) {
          int k = 0;
          for (const json& f : r.at("frames")) {
            ScriptedFrame frame;
            // In the long form each frame states its own numbers; left out, they are 0 and not
            // those of the request.
            if (!ReadFrame(f, frame, what + ".frames[" + std::to_string(k++) + "]", error)) return std::nullopt;
            rule.frames.push_back(std::move(frame));
          }
        } else {
          // Shorthand: one reply under the request's own numbers.
          ScriptedFrame frame;
          if (!ReadFrame(r, frame, what, error)) return std::nullopt;
          // ReadFrame has just stored the request's numbers, since both share one object, so they
          // are set again here. A rule with main 7, sub 0 and "replySub": 2 is answered as (7, 2).
          frame.main = r.value("replyMain", rule.main);
          frame.sub = r.value("replySub", rule.sub);
          rule.frames.push_back(std::move(frame));
        }
        s.replies.push_back(std::move(rule));
      }
    }
  } catch (const json::exception& e) {
    *error = e.what();
    return std::nullopt;
  }
  return s;
}

std::optional<Script> Script::FromFile(const std::string& path, std::string* error) {
  // Binary mode hands the bytes to the parser unchanged on every platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read '" + path + "'";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return FromJson(text.str(), error);
}

}  // namespace varemo::testserver

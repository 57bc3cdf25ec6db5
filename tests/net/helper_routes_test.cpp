// The socket helpers of the shipped connection template against the routing table: every pair a
// helper receives is a server-to-client route of that helper carrying the message the helper
// reads, every route that names a helper as its receiver is received by it, and a frame of each
// pair, decoded by the connection, reaches that helper as the message its route names (without
// formatting a line while the log is off).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "message.pb.h"
#include "net_fixture.h"
#include "proto/envelope.h"
#include "proto/routes.h"
#include "shop.pb.h"

namespace nettest {
namespace {

// The names in a route's client side ("LobbySocketHelper; ClientSocket").
std::set<std::string> SideNames(std::string_view side) {
  std::set<std::string> names;
  while (!side.empty()) {
    const size_t end = side.find(';');
    std::string_view name = side.substr(0, end);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (!name.empty()) names.emplace(name);
    if (end == std::string_view::npos) break;
    side.remove_prefix(end + 1);
  }
  return names;
}

bool IsHelperName(std::string_view name) { return name.ends_with("SocketHelper"); }

class HelperRoutes : public NetTest {
 protected:
  // The shipped connection object with its helpers, started and registered as boot does it.
  std::vector<net::SocketHelperBase*> ShippedHelpers() {
    engine::Resources::SetRoot(VAREMO_ASSETS_DIR);
    engine::GameObject* root = engine::Instantiate(engine::TemplateRef("Prefabs/ClientSocket"));
    EXPECT_NE(root, nullptr);
    if (root == nullptr) return {};
    socket_ = root->GetComponent<net::ClientSocket>();
    net::ClientSocket::SetInstance(socket_);
    socket_->Init();
    app_->Tick(0);
    std::vector<net::SocketHelperBase*> helpers = root->GetComponentsInChildren<net::SocketHelperBase>(true);
    for (net::SocketHelperBase* helper : helpers) helper->Regisiter();
    return helpers;
  }
};

// A helper that records the frames its pairs deliver, beside the shipped ones.
class RecordingHelper : public net::SocketHelperBase {
 public:
  std::vector<net::HelperPair> pairs;
  std::vector<std::string> seen;  // "main/sub type" per delivered frame

  std::span<const net::HelperPair> ReceivedPairs() const override { return pairs; }
  void OnHelperBinaryReceive(net::Connection*, const net::ReceivedFrame& frame) override {
    seen.push_back(std::to_string(frame.mainId) + "/" + std::to_string(frame.subId) + " " +
                   (frame.payload ? frame.payload->GetDescriptor()->full_name() : std::string("-")));
  }
  std::string GetHelperName() const override { return "RecordingHelper"; }
};

TEST_F(HelperRoutes, EveryHelperPairIsARouteOfThatHelperAndEveryHelperRouteIsReceived) {
  const std::vector<net::SocketHelperBase*> helpers = ShippedHelpers();
  ASSERT_EQ(helpers.size(), 12u);

  std::map<std::string, std::set<const proto::Route*>> received;
  for (const net::SocketHelperBase* helper : helpers) {
    const std::string name = helper->GetHelperName();
    SCOPED_TRACE(name);
    ASSERT_FALSE(helper->ReceivedPairs().empty());
    for (const net::HelperPair& pair : helper->ReceivedPairs()) {
      SCOPED_TRACE(std::to_string(pair.main) + "/" + std::to_string(pair.sub));
      const proto::Route* route = proto::FindRoute(pair.main, pair.sub);
      ASSERT_NE(route, nullptr);
      EXPECT_EQ(route->main, pair.main);
      EXPECT_EQ(route->anySub, pair.anySub);
      if (!pair.anySub) EXPECT_EQ(route->sub, pair.sub);
      EXPECT_TRUE(SideNames(route->clientSide).contains(name)) << "route side: " << route->clientSide;
      EXPECT_NE(route->serverCarries, proto::Carries::kNothing) << "the server never sends this pair";
      EXPECT_EQ(route->serverType, pair.type);
      EXPECT_TRUE(received[name].insert(route).second) << "listed twice";
    }
    // Requests go out under the main number the helper receives under.
    EXPECT_EQ(helper->HeadDefault().mainid(), helper->ReceivedPairs().front().main);
  }

  for (const proto::Route& route : proto::Routes()) {
    if (!route.Used() || route.serverCarries == proto::Carries::kNothing) continue;
    for (const std::string& name : SideNames(route.clientSide)) {
      if (!IsHelperName(name)) continue;
      EXPECT_TRUE(received[name].contains(&route))
          << name << " does not receive " << route.mainName << "/" << route.subName;
    }
  }
}

TEST_F(HelperRoutes, AFrameOfEachPairReachesItsHelperDecodedAsItsRoute) {
  MakeSocket(false);
  engine::GameObject* object = engine::GameObject::Create("Recorder");
  RecordingHelper* recorder = object->AddComponent<RecordingHelper>();
  std::vector<std::string> expected;
  for (const proto::Route& route : proto::Routes()) {
    if (!route.Used() || route.serverCarries == proto::Carries::kNothing) continue;
    recorder->pairs.push_back({route.main, route.sub, route.anySub, route.serverType});
    expected.push_back(std::to_string(route.main) + "/" + std::to_string(route.sub) + " " +
                       (route.serverType.empty() ? std::string("-") : std::string(route.serverType)));
  }
  app_->Tick(0);
  ASSERT_TRUE(recorder->IsRegisited());

  // Each pair once, then a pair nobody receives, which reaches no helper.
  for (const net::HelperPair& pair : recorder->pairs) {
    const std::string bytes = proto::EncodeEmptyRequest(pair.main, pair.sub);
    socket_->OnBinaryReceived(nullptr, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }
  const std::string kick = proto::EncodeEmptyRequest(0, 4);
  socket_->OnBinaryReceived(nullptr, {reinterpret_cast<const std::uint8_t*>(kick.data()), kick.size()});
  EXPECT_EQ(recorder->seen, expected);
}

TEST_F(HelperRoutes, WithTheLogOffAFrameFormatsNoLineAndStillReachesItsCallback) {
  MakeSocket(false);
  MakeHelpers();
  int lists = 0;
  collector_->MailboxHelper->Send_GetCollectList(
      net::MailboxSocketHelper::GetMessageCallback::From([&](const lbyproto::GetMessageRsp&) { ++lists; }));
  lbyproto::GetMessageRsp reply;
  reply.set_total(1);
  const std::string bytes = proto::EncodeFrame(lbyproto::MAIL_MSG, lbyproto::GET_MESSAGE_LIST, reply);
  const auto receive = [&] {
    socket_->OnBinaryReceived(nullptr, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  };

  engine::log::Capture capture;
  engine::log::SetEnabled(false);
  receive();
  engine::log::SetEnabled(true);
  EXPECT_EQ(lists, 1);
  EXPECT_FALSE(capture.Contains("[S → → → C]"));

  receive();
  EXPECT_EQ(lists, 2);
  EXPECT_TRUE(capture.Contains("[S → → → C] Main:4 (MailMsg) , Sub:1"));
}

TEST_F(HelperRoutes, AFrameDeliveredInsideAnotherLeavesTheOuterFrameIntact) {
  MakeSocket(false);
  lbyproto::ShopList outerList;
  outerList.set_shopfreecoin(9);
  lbyproto::ShopList innerList;  // the same type: it would land in the same reused message
  innerList.set_shopfreecoin(5);
  const std::string outer = proto::EncodeFrame(lbyproto::MAIN_SHOP, lbyproto::SHOP_LIST, outerList);
  const std::string inner = proto::EncodeFrame(lbyproto::MAIN_SHOP, lbyproto::SHOP_LIST, innerList);
  const auto receive = [&](const std::string& bytes) {
    socket_->OnBinaryReceived(nullptr, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  };

  bool nested = false;
  std::vector<std::string> seen;
  auto first = net::FrameReceiveCallback::From([&](net::Connection*, const net::ReceivedFrame&) {
    if (nested) return;
    nested = true;
    receive(inner);  // a listener that takes the next frame before the others saw this one
  });
  auto second = net::FrameReceiveCallback::From([&](net::Connection*, const net::ReceivedFrame& frame) {
    if (const auto* shop = frame.As<lbyproto::ShopList>())
      seen.push_back("shop " + std::to_string(static_cast<int>(shop->shopfreecoin())));
  });
  socket_->RegisitFrameReceive(first);
  socket_->RegisitFrameReceive(second);
  receive(outer);
  receive(outer);  // and the reused storage serves the next frame as before
  EXPECT_EQ(seen, (std::vector<std::string>{"shop 5", "shop 9", "shop 9"}));
  socket_->UnRegisitFrameReceive(first);
  socket_->UnRegisitFrameReceive(second);
}

}  // namespace
}  // namespace nettest

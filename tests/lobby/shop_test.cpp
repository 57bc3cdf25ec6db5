// The shop in the shipped client against the local server: opened by the hub's shop button, its
// rows from the list, a purchase through the desktop SDK stand-in (the exact pay request, never
// in the log), a refused and an unanswered order (the mask closes and the player is told, a
// second press while waiting sends nothing), the shop bonus collected and refused; and the
// countdown and price texts.
#include <gtest/gtest.h>

#include "support/bus_recorder.h"
#include "support/in_process_client.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "framework/account/player_account_data.h"
#include "framework/events/framework_events.h"
#include "framework/native/desktop_sdk.h"
#include "framework/ui/number_widgets.h"
#include "framework/ui/paging.h"
#include "lobby/rewards/countdown_text.h"
#include "lobby/rewards/floating_coin.h"
#include "lobby/shop/ui_lobby_shop.h"
#include "shop.pb.h"

namespace {

using varemo::testserver::Endpoint;
using varemo::testserver::RewardReply;
using Zolv::Varemo::DataStructure::PlayerAccountData;

TEST(ShopTextTest, CountdownsShowTheDaysAndPricesTheirShortestForm) {
  struct Countdown {
    int64_t ms;
    const char* text;
  };
  // 25 h 30 min is 91,800 s: one day of 86,400 s leaves 5,400 s, shown as "1d 01:30:00". The day
  // part is left out below one day. A started second is dropped, not rounded, so 3,599,999 ms
  // reads 00:59:59, and zero or negative time gives the dashes.
  const Countdown countdowns[] = {
      {(25 * 3600 + 30 * 60) * 1000LL, "1d 01:30:00"}, {59 * 1000, "00:00:59"}, {3600 * 1000 - 1, "00:59:59"},
      {(3 * 86400 + 5) * 1000LL, "3d 00:00:05"},       {0, "--:--:--"},         {-5000, "--:--:--"},
  };
  for (const Countdown& c : countdowns) EXPECT_EQ(CountdownText(c.ms), c.text) << c.ms;
  struct Price {
    const char* price;
    const char* text;
  };
  // Prices arrive as text. They are rounded to two places and lose their trailing zeros, so
  // "0.9999" becomes "$1" and "1.5" is not padded to "$1.50". Text that is no number becomes "$0".
  const Price prices[] = {{"1.5", "$1.5"}, {"20", "$20"}, {"0.9999", "$1"}, {"19.99", "$19.99"}, {"x", "$0"}};
  for (const Price& p : prices) EXPECT_EQ(ShopPriceText(p.price), p.text) << p.price;
}

TEST(RewardScriptTest, ScriptsChooseHowEachRewardRequestIsMet) {
  std::string error;
  // The raw string sets order, shopBonus and freeCoinWaitSeconds and leaves shopList out, so the
  // check on shopList below covers the default, which is to answer.
  auto script = varemo::testserver::Script::FromJson(
      R"({"rewards": {"order": "silent", "shopBonus": "refuse", "freeCoinWaitSeconds": 3}})", &error);
  ASSERT_TRUE(script.has_value()) << error;
  EXPECT_EQ(script->rewards.order, RewardReply::Silent);
  EXPECT_EQ(script->rewards.shopBonus, RewardReply::Refuse);
  EXPECT_EQ(script->rewards.shopList, RewardReply::Answer);
  EXPECT_EQ(script->rewards.freeCoinWaitSeconds, 3);
  // An unknown reply word rejects the whole script instead of falling back to a default, and the
  // error must name the full key so that a typing mistake can be found.
  EXPECT_FALSE(varemo::testserver::Script::FromJson(R"({"rewards": {"order": "later"}})", &error).has_value());
  EXPECT_NE(error.find("rewards.order"), std::string::npos) << error;
}

// Each test calls Boot first, with its own script if the server is to behave differently, and then
// OpenShop. Boot is not done in SetUp because the script has to be settled before the client goes
// online.
class ShippedShopTest : public clienttest::InProcessClient {
 protected:
  // The script is moved into the server, so a test must finish changing it before this call. A
  // failed ASSERT in here leaves Boot but not the calling test, which then runs on to its own
  // checks.
  void Boot(varemo::testserver::Script script = varemo::testserver::Script::Default()) {
    GoOnline(std::move(script));
    BootToLobby();
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5));
  }
  // Opens the shop by the hub's button and waits for its rows.
  UILobbyShop* OpenShop(size_t rows = 3) {
    engine::ui::PointerInput::ClickOn("LobbyCanvas/TopBar/ButtonShop");
    // Failure is reported as nullptr, since ASSERT macros cannot be used in a function that
    // returns a value. Callers therefore assert on the result before they touch the shop.
    if (!RunUntil([] { return engine::Find("LobbyShopPanel") != nullptr; }, 3)) return nullptr;
    auto* shop = engine::Find("LobbyShopPanel")->GetComponent<UILobbyShop>();
    // Waiting for the row count as well as the opening matters because the rows are built from the
    // server's list, and a click on a buy button needs its row to exist. A test with a list of
    // another length must pass its own count.
    if (!RunUntil([&] { return shop->IsOpening() && shop->shopObjList.size() == rows; }, 3)) return nullptr;
    masks.Clear();  // the masks of the boot are not the shop's
    return shop;
  }
  static std::string Text(const std::string& path) {
    engine::GameObject* o = engine::Find(path);
    engine::ui::Text* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text() : "<none>";
  }
  // The whole text has to match, down to the full stop. If the hint canvas does not exist, the
  // player counts as not told.
  static bool Toasted(const std::string& text) {
    engine::GameObject* hint = engine::Find("CanvasTextHint");
    if (hint == nullptr) return false;
    for (engine::ui::Text* t : hint->GetComponentsInChildren<engine::ui::Text>(true))
      if (t->text() == text) return true;
    return false;
  }
  // Balance of the recorded mask events: a Trigger adds one and any other type takes one away. One
  // opening and its closing give 0, a mask still held gives 1, and a closing without an opening
  // would give -1.
  int OpenMasks() const {
    int open = 0;
    for (const auto& e : masks.Of("OpenMask")) open += e.type == TriggerType::Trigger ? 1 : -1;
    return open;
  }
  // The calls are returned by value, so each use sees the payments made up to that moment. Before
  // there is an SDK the result is empty rather than an error.
  std::vector<interop::DesktopSdkCall> Pays() const {
    auto sdk = interop::DesktopSdk::Last();
    return sdk ? sdk->CallsOf("sdkPay") : std::vector<interop::DesktopSdkCall>{};
  }
  // Being a fixture member, the recorder already listens while the client boots, which is why
  // OpenShop has to clear it before OpenMasks can be read as the shop's own balance.
  testsupport::BusRecorder masks{{"OpenMask"}};
};

// Three purchases run one after another. The first succeeds and is followed through to the new
// gold balance, while the other two get scripted SDK results that are not success.
TEST_F(ShippedShopTest, ABuyHandsTheExactPayRequestToTheSdkAndTheChargeUpdatesTheGold) {
  Boot();
  UILobbyShop* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  const std::string rows = "LobbyShopPanel/Viewport/Content/";
  EXPECT_EQ(Text(rows + "ShopItem_item1/Buy/Price"), "$100");
  EXPECT_EQ(Text(rows + "ShopItem_item1/BonusGold"), "100,000");
  EXPECT_EQ(Text(rows + "ShopItem_item1/BonusSilver"), "500");
  EXPECT_EQ(Text(rows + "ShopItem_item2/BonusGold"), "1,000,000");
  EXPECT_EQ(Text(rows + "ShopItem_item2/BonusSilver"), "") << "\"gcn\" is not a bonus type";
  EXPECT_TRUE(engine::Find(rows + "ShopItem_item3/Hot") != nullptr);
  EXPECT_EQ(engine::Find(rows + "ShopItem_item1/Hot"), nullptr);

  engine::ui::PointerInput::ClickOn(rows + "ShopItem_item1/Buy");
  // The click first sends an order to the server, and the pay call follows from its answer, so a
  // recorded pay call proves that both steps ran.
  ASSERT_TRUE(RunUntil([&] { return !Pays().empty(); }, 3)) << "the order reached the SDK";
  // In these tests the lobby message pair 7, 2 is the order, 7, 0 the request for the list and 7,
  // 1 the claim of the shop bonus.
  ASSERT_EQ(server->ReceivedWith(Endpoint::Lobby, 7, 2).size(), 1u);
  lbyproto::PayoutReq req;
  req.ParseFromString(server->ReceivedWith(Endpoint::Lobby, 7, 2)[0].payload);
  EXPECT_EQ(req.buyid(), "item1");
  // Silver VIP "vip12" and the nickname "Tester" of the server's player record, the SDK's
  // player 10001 in zone "TW", and the login's first-login flag.
  const std::string expected = R"({"gameCoin":"item1","gameOrderId":"ORD100001","gameZoneId":"TW","level":12,)"
                               R"("roleId":"10001","roleName":"Tester","vipLevel":"","isFirst":false})";
  // The request is compared as raw text, so the order of the keys and the JSON types count too:
  // level is the number 12, while roleId stays a quoted string.
  EXPECT_EQ(Pays().back().args.at(0), expected);
  EXPECT_EQ(OpenMasks(), 0) << "the order closed the mask";
  // The pending state covers just the wait for the server's order. It has ended by the time the
  // SDK is called, before the charge push has been awaited.
  EXPECT_FALSE(shop->PurchasePending());
  // The gold is changed by a push from the server, separate from the order's reply, so it has to
  // be awaited. The panel's label follows and is polled on its own.
  ASSERT_TRUE(RunUntil([] { return PlayerAccountData::GoldCoin() == 101000; }, 3)) << "the charge push";
  ASSERT_TRUE(RunUntil([&] { return Text("LobbyShopPanel/PlayerMoney") == "101,000.00"; }, 1));
  // Gives the SDK's result time to reach the log before the log is searched.
  RunFor(0.2);
  EXPECT_TRUE(log.Contains("購買成功"));
  EXPECT_FALSE(log.Contains("ORD100001")) << "the order id is never logged";
  EXPECT_FALSE(log.Contains(expected));

  // The SDK's failure and the player's cancel are told apart from success.
  interop::DesktopSdk::Last()->Settings().payScript = {0, 2};
  engine::ui::PointerInput::ClickOn(rows + "ShopItem_item2/Buy");
  // Waiting for the second pay call before the next click is necessary: a press made while an
  // order is still pending would be ignored, and the third call would never come.
  ASSERT_TRUE(RunUntil([&] { return Pays().size() == 2; }, 3));
  engine::ui::PointerInput::ClickOn(rows + "ShopItem_item3/Buy");
  ASSERT_TRUE(RunUntil([&] { return Pays().size() == 3; }, 3));
  RunFor(0.2);
  // Both scripted results end in the same failure line, hence a count of 2. The first purchase
  // must not have added one.
  EXPECT_EQ(log.Count("購買失敗"), 2);
  EXPECT_EQ(OpenMasks(), 0);
}

TEST_F(ShippedShopTest, ARefusedOrderClosesTheMaskTellsThePlayerAndCallsNoSdk) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  script.rewards.order = RewardReply::Refuse;
  Boot(std::move(script));
  UILobbyShop* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  engine::ui::PointerInput::ClickOn("LobbyShopPanel/Viewport/Content/ShopItem_item2/Buy");
  // The order's arrival is awaited first. PurchasePending is also false before anything is sent,
  // so the next wait alone could pass too early.
  ASSERT_TRUE(RunUntil([&] { return server->ReceivedWith(Endpoint::Lobby, 7, 2).size() == 1; }, 2));
  ASSERT_TRUE(RunUntil([&] { return !shop->PurchasePending(); }, 2));
  EXPECT_EQ(OpenMasks(), 0);
  EXPECT_TRUE(Toasted("The purchase could not be started. Please try again."));
  // Leaves time for a pay call that came late, so that the empty list below means something.
  RunFor(0.5);
  EXPECT_TRUE(Pays().empty());
}

TEST_F(ShippedShopTest, AnUnansweredOrderIsGivenUpAndASecondPressMeanwhileSendsNothing) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  script.rewards.order = RewardReply::Silent;
  Boot(std::move(script));
  UILobbyShop* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  engine::ui::PointerInput::ClickOn("LobbyShopPanel/Viewport/Content/ShopItem_item1/Buy");
  ASSERT_TRUE(RunUntil([&] { return server->ReceivedWith(Endpoint::Lobby, 7, 2).size() == 1; }, 2));
  EXPECT_TRUE(shop->PurchasePending());
  EXPECT_EQ(OpenMasks(), 1) << "the mask holds while the order is awaited";
  // The shop's mask is drawn over the rows: a tap on another buy button reaches the mask.
  engine::GameObject* blocker = engine::Find("InputMask/Blocker");
  ASSERT_NE(blocker, nullptr) << "the shop scene shows its mask";
  // The point is taken once and used again after the mask has closed, so the two raycasts differ
  // in the state of the mask and not in the place tapped.
  auto otherBuy = engine::ui::PointerInput::ScreenPointOf("LobbyShopPanel/Viewport/Content/ShopItem_item2/Buy");
  ASSERT_TRUE(otherBuy.has_value());
  EXPECT_EQ(engine::ui::EventSystem::current()->RaycastTop(*otherBuy), blocker);
  // Calling Buy directly goes round the mask and tests the shop's own pending check, which must
  // hold without the mask's help.
  shop->Buy(shop->shopList.at(2));  // a second press that got through the mask
  RunFor(1);
  EXPECT_EQ(server->ReceivedWith(Endpoint::Lobby, 7, 2).size(), 1u) << "nothing sent while one is pending";
  // The 12 seconds are an upper limit for the test, not the shop's reply time. If that time is
  // raised beyond what is left here, this limit has to grow with it.
  ASSERT_TRUE(RunUntil([&] { return !shop->PurchasePending(); }, 12)) << "given up after the reply time";
  EXPECT_EQ(OpenMasks(), 0);
  EXPECT_FALSE(blocker->ActiveInHierarchy()) << "the rows take taps again";
  EXPECT_NE(engine::ui::EventSystem::current()->RaycastTop(*otherBuy), blocker);
  EXPECT_TRUE(Toasted("The shop did not answer. Please try again later."));
  EXPECT_TRUE(Pays().empty());
}

TEST_F(ShippedShopTest, TheShopBonusFliesOnceAndTheListComesBackWithItsCountdown) {
  Boot();
  UILobbyShop* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(Text("LobbyShopPanel/Bonus/CollectMoney"), "50");
  const double silver = PlayerAccountData::PlayerInfo()->silvercoin();
  // Opening the shop has already asked for the list, so the later check compares with this count:
  // exactly one more request is expected.
  const size_t lists = server->ReceivedWith(Endpoint::Lobby, 7, 0).size();
  engine::ui::PointerInput::ClickOn("LobbyShopPanel/Bonus/Collect");
  shop->GetFreeCoin();  // a second press while the claim is pending
  ASSERT_TRUE(RunUntil([] { return FloatingCoinSystem::Instance()->FlyingCount() == 1; }, 2)) << "one flight";
  EXPECT_EQ(server->ReceivedWith(Endpoint::Lobby, 7, 1).size(), 1u);
  // The 50 is the amount shown on the bonus label. The account already holds it while the coins
  // are in flight, whereas the list is requested again after they arrive.
  EXPECT_DOUBLE_EQ(PlayerAccountData::PlayerInfo()->silvercoin(), silver + 50);
  ASSERT_TRUE(RunUntil([&] { return server->ReceivedWith(Endpoint::Lobby, 7, 0).size() == lists + 1; }, 5))
      << "the list is asked for again once the coins arrived";
  // rfind with position 0 is a "starts with" test. The prefix accepts 00:59:50 to 00:59:59, so a
  // one-hour countdown passes even if a few seconds have gone by.
  ASSERT_TRUE(RunUntil([&] { return Text("LobbyShopPanel/Bonus/CountDown").rfind("00:59:5", 0) == 0; }, 2))
      << Text("LobbyShopPanel/Bonus/CountDown");
  EXPECT_EQ(shop->shopObjList.size(), 3u) << "one row per item after the rebuild";
  // Each row brings one separator, so three items make six children. Old rows left behind by the
  // rebuild would raise the number.
  EXPECT_EQ(engine::Find("LobbyShopPanel/Viewport/Content")->transform().ChildCount(), 6) << "3 separators, 3 rows";
}

TEST_F(ShippedShopTest, ARefusedShopBonusFliesNoCoinsAndAddsNothing) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  script.rewards.shopBonus = RewardReply::Refuse;
  Boot(std::move(script));
  UILobbyShop* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  const double silver = PlayerAccountData::PlayerInfo()->silvercoin();
  engine::ui::PointerInput::ClickOn("LobbyShopPanel/Bonus/Collect");
  // As with the order, the claim must have reached the server before BonusPending is read, because
  // it is false before the press as well.
  ASSERT_TRUE(RunUntil([&] { return server->ReceivedWith(Endpoint::Lobby, 7, 1).size() == 1; }, 2));
  ASSERT_TRUE(RunUntil([&] { return !shop->BonusPending(); }, 2));
  RunFor(0.3);
  EXPECT_EQ(FloatingCoinSystem::Instance()->FlyingCount(), 0);
  EXPECT_EQ(FloatingCoinSystem::Instance()->MadeCount(), 0);
  EXPECT_DOUBLE_EQ(PlayerAccountData::PlayerInfo()->silvercoin(), silver);
  EXPECT_TRUE(Toasted("Sending failed."));
}

TEST_F(ShippedShopTest, TheTitleIsDrawnInAGradientWithItsLettersSetApart) {
  Boot();
  ASSERT_NE(OpenShop(), nullptr);
  engine::GameObject* title = engine::Find("LobbyShopPanel/Title");
  ASSERT_NE(title, nullptr);
  auto* label = title->GetComponent<engine::ui::Text>();
  auto* gradient = title->GetComponent<TextGradient>();
  auto* spacing = title->GetComponent<TextHorizontalSpacing>();
  ASSERT_TRUE(label && gradient && spacing);
  // Letter spacing shows between letters, so a title of a single letter could not prove the shift
  // measured below.
  ASSERT_GE(label->text().size(), 2u);
  const engine::ui::Mesh mesh = label->BuildMesh();
  ASSERT_FALSE(mesh.vertices.empty());
  // minmax_element returns the lowest vertex first and the highest second. Those two must carry
  // the pure end colours of the gradient; the vertices between them are not checked.
  const auto [low, high] =
      std::minmax_element(mesh.vertices.begin(), mesh.vertices.end(),
                          [](const auto& a, const auto& b) { return a.position.y < b.position.y; });
  EXPECT_EQ(high->color, gradient->topColor);
  EXPECT_EQ(low->color, gradient->bottomColor);
  // Centred: the first letter moves left and the last one right by the same distance.
  spacing->SetEnabled(false);
  // Built again without the spacing, the mesh gives the reference positions. The equal vertex
  // count makes front and back the same corners in both meshes: if the first moves by -3, the last
  // must move by +3.
  const engine::ui::Mesh plain = label->BuildMesh();
  ASSERT_EQ(plain.vertices.size(), mesh.vertices.size());
  const float first = mesh.vertices.front().position.x - plain.vertices.front().position.x;
  const float last = mesh.vertices.back().position.x - plain.vertices.back().position.x;
  EXPECT_LT(first, 0.f);
  EXPECT_FLOAT_EQ(last, -first);
}

TEST_F(ShippedShopTest, RowsFollowSortIdAndTheSecondPageMark) {
  varemo::testserver::Script script = varemo::testserver::Script::Default();
  std::string error;
  auto list = varemo::testserver::MakeMessage(
      "lbyproto.ShopList",
      R"({"list": [{"BuyID": "c", "SortID": 3}, {"BuyID": "a", "SortID": 1}, {"BuyID": "b", "SortID": 2}]})", &error);
  ASSERT_NE(list, nullptr) << error;
  // The rule answers the list request 7, 0 with this one frame. Its items come as c, a, b with
  // sort ids 3, 1, 2, so the order a, b, c can only come from sorting.
  script.replies.push_back(varemo::testserver::ReplyRule{7, 0, {varemo::testserver::ScriptedFrame{7, 0, list}}});
  Boot(std::move(script));
  UILobbyShop* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  std::vector<std::string> order;
  for (const auto& item : shop->shopList) order.push_back(item.buyid());
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(shop->shopObjList.at(0).Get()->Name(), "ShopItem_a");
  // The second page mark sends "navigation" 2: the shop and the item marker both move the content
  // to the second separator, and the scroll view's movement redraws the marks: the second one
  // large, white on green, the others pink on purple.
  testsupport::BusRecorder bus({std::string(framework_events::kNavigation)});
  ScrollItemMark* marker = engine::Find("LobbyShopPanel/Viewport")->GetComponent<ScrollItemMark>();
  ASSERT_NE(marker, nullptr);
  engine::ui::PointerInput::ClickOn("LobbyShopPanel/Mark2");
  ASSERT_TRUE(RunUntil([&] { return !bus.events.empty(); }, 1));
  // One click must send one event. A repeated event would fail here, even though it would scroll
  // to the same page.
  ASSERT_EQ(bus.events.size(), 1u);
  EXPECT_EQ(bus.events[0].text, "2");
  // The move is animated: it has started by now but is not finished, so the position is polled
  // next, with a tolerance of 2.5 around -700.
  EXPECT_TRUE(marker->Scrolling());
  ASSERT_TRUE(RunUntil([&] { return std::abs(shop->content.Get()->transform().localPosition.x - -700.f) < 2.5f; }, 3));
  // Lets the marks be redrawn after the content's last movement before their size and colours are
  // read.
  RunFor(0.1);
  for (int mark = 1; mark <= 3; ++mark) {
    SCOPED_TRACE(mark);
    engine::GameObject* m = engine::Find("LobbyShopPanel/Mark" + std::to_string(mark));
    const bool on = mark == 2;
    EXPECT_FLOAT_EQ(m->transform().localScale.x, on ? 1.2f : 1.f);
    engine::GameObject* label = &m->transform().Find("Text")->gameObject();
    EXPECT_EQ(label->GetComponent<engine::ui::Text>()->color, on ? shop->white : shop->pink);
    EXPECT_EQ(label->GetComponent<engine::ui::Outline>()->effectColor, on ? shop->green : shop->purple);
  }
}

}  // namespace

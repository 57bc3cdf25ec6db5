#pragma once
// The shared set-up of the connection tests: an application on a manual clock, a captured log,
// an account, test doubles for the services the connection calls (pop-up, restart path, lobby
// and fish states, badges, marquee, VIP queue, the slot engine's converter and recovery), and
// helpers that start the local test server, the connection component and the socket helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/net_io.h"
#include "engine/object.h"
#include "engine/system_info.h"
#include "engine/websocket.h"
#include "framework/account/player_account_data.h"
#include "framework/flow/game_states.h"
#include "framework/utility/seam.h"
#include "net/client_socket.h"
#include "net/net_types.h"
#include "net/seams.h"
#include "net/socket_helper_collector.h"
#include "net/url_text.h"
#include "slotgameproto.pb.h"
#include "tools/lobby_server/test_server.h"

/// The test double of the slot engine's result record: what the converter double copies over.
class BetResultData {
 public:
  std::string RoundID;
  std::string Balance;
  std::string WinMoney;
  uint32_t ProcessFlag = 0;
  std::vector<int32_t> Panel;
  bool FromResume = false;
};

namespace nettest {

using varemo::testserver::Endpoint;
using varemo::testserver::TestServer;
using Account = Zolv::Varemo::DataStructure::PlayerAccountData;
using Zolv::Varemo::DataStructure::DeviceIdSource;

/// One pop-up the connection opened.
struct PopUp {
  std::string infoTextID;
  std::string buttonTextID;
  bool isButtonOn = false;
  std::function<void()> actOnPress;
};

/// Fakes of what the connection layer asks of the rest of the client: each operation calls the
/// function of its name when one is set.
struct NetDoubles : net::FrameworkServices, net::LobbyNotices, net::SlotResults, net::FishConnection {
  std::function<void(const std::string&, const std::string&, bool, std::function<void()>)> openPopUp;
  std::function<void(const std::string&, EnterLobbyState)> goBackLogo;
  std::function<bool()> isInLobby;
  std::function<void(int)> addHintNodeValue;
  std::function<void()> loadSlotScene;
  std::function<std::string()> currentLanguage;
  std::function<void(const lbyproto::MarqueeMsg&)> addMarqueeMessage;
  std::function<void(const lbyproto::VipLvlUp&)> addLvlUpNotify;
  std::function<std::shared_ptr<BetResultData>(const slotgameproto::SCPlayerBetRes&)> convertBetResult;
  std::function<std::shared_ptr<BetResultData>(const slotgameproto::GameSceneData&)> convertSceneData;
  std::function<std::string()> slotProcessManagerName;
  std::function<void(const std::shared_ptr<BetResultData>&)> recoverSlotResult;
  /// Unset: the fish connection counts as open (nothing to judge).
  std::function<bool()> isFishConnectionOpen;

  void OpenPopUp(const std::string& info, const std::string& button, bool on, std::function<void()> act) override {
    if (openPopUp) openPopUp(info, button, on, std::move(act));
  }
  void GoBackLogo(const std::string& reason, EnterLobbyState state) override {
    if (goBackLogo) goBackLogo(reason, state);
  }
  bool IsInLobby() override { return isInLobby && isInLobby(); }
  void AddHintNodeValue(int key) override {
    if (addHintNodeValue) addHintNodeValue(key);
  }
  void LoadSlotScene() override {
    if (loadSlotScene) loadSlotScene();
  }
  std::string CurrentLanguage() override { return currentLanguage ? currentLanguage() : std::string("en"); }
  void AddMarqueeMessage(const lbyproto::MarqueeMsg& line) override {
    if (addMarqueeMessage) addMarqueeMessage(line);
  }
  void AddLvlUpNotify(const lbyproto::VipLvlUp& lvlUp) override {
    if (addLvlUpNotify) addLvlUpNotify(lvlUp);
  }
  std::shared_ptr<BetResultData> ConvertBetResult(const slotgameproto::SCPlayerBetRes& reply) override {
    return convertBetResult ? convertBetResult(reply) : nullptr;
  }
  std::shared_ptr<BetResultData> ConvertSceneData(const slotgameproto::GameSceneData& scene) override {
    return convertSceneData ? convertSceneData(scene) : nullptr;
  }
  std::string SlotProcessManagerName() override {
    return slotProcessManagerName ? slotProcessManagerName() : std::string();
  }
  void RecoverSlotResult(const std::shared_ptr<BetResultData>& result) override {
    if (recoverSlotResult) recoverSlotResult(result);
  }
  bool IsFishConnectionOpen() override { return !isFishConnectionOpen || isFishConnectionOpen(); }

  /// Hands every fake in.
  void Install() {
    seam::Set<net::FrameworkServices>(this);
    seam::Set<net::LobbyNotices>(this);
    seam::Set<net::SlotResults>(this);
    seam::Set<net::FishConnection>(this);
  }
  /// Takes every fake out again.
  static void Uninstall() {
    seam::Set<net::FrameworkServices>(nullptr);
    seam::Set<net::LobbyNotices>(nullptr);
    seam::Set<net::SlotResults>(nullptr);
    seam::Set<net::FishConnection>(nullptr);
  }
};

/// The account the tests log in with. The token holds characters that need encoding.
inline constexpr const char* kToken = "tok+en/42&x=1";
inline constexpr int64_t kUserId = 90210;
inline constexpr const char* kAccount = "alice&admin=1";
inline constexpr const char* kIp = "10.1.2.3";
inline constexpr const char* kMachine = "machine-7";
inline constexpr const char* kRegion = "TW";

/// The device-ID plug-in of the tests: always the same machine.
struct FixedDevice final : DeviceIdSource {
  std::string DeviceId() override { return kMachine; }
};

/// The fixture of every connection test.
class NetTest : public ::testing::Test {
 protected:
  FixedDevice device_;
  seam::Scoped<DeviceIdSource> deviceSeam_{&device_};
  void SetUp() override {
    app_ = std::make_unique<engine::Application>(&clock_);
    RegisterNetTypes();
    Account::ResetForTests();
    Account::OnGetAccountDataFromSDK(kToken, kUserId, kAccount, "TW", kIp);
    engine::SystemInfo::SetRegionName(kRegion);
    engine::SystemInfo::SetHostIPv4Addresses({"192.168.7.9", "127.0.0.1"});
    InstallDoubles();
  }

  void TearDown() override {
    server_.reset();
    app_.reset();
    NetDoubles::Uninstall();
    net::ClientSocket::Instance = nullptr;
    net::SocketHelperCollector::Instance = nullptr;
    SlotGameState::IsInGame = false;
    FishGameState::IsInGame = false;
    engine::SystemInfo::Reset();
    engine::WebSocket::SetCaFile("");
    Account::ResetForTests();
  }

  void InstallDoubles() {
    NetDoubles& s = doubles_;
    s = NetDoubles{};
    s.Install();
    s.openPopUp = [this](const std::string& info, const std::string& button, bool on, std::function<void()> act) {
      popUps_.push_back(PopUp{info, button, on, std::move(act)});
    };
    s.goBackLogo = [this](const std::string& reason, EnterLobbyState) { logoReasons_.push_back(reason); };
    s.isInLobby = [this] { return inLobby_; };
    s.addHintNodeValue = [this](int key) { hints_.push_back(key); };
    s.addMarqueeMessage = [this](const lbyproto::MarqueeMsg& m) { marquee_.push_back(m.msg()); };
    s.addLvlUpNotify = [this](const lbyproto::VipLvlUp& v) { vipLevels_.push_back(v.viplvl()); };
    s.convertBetResult = [](const slotgameproto::SCPlayerBetRes& r) {
      auto out = std::make_shared<BetResultData>();
      out->RoundID = r.roundid();
      out->Balance = r.balance();
      out->WinMoney = r.winmoney();
      out->ProcessFlag = r.processflag();
      out->Panel.assign(r.panel().begin(), r.panel().end());
      return out;
    };
    s.convertSceneData = [](const slotgameproto::GameSceneData& d) {
      auto out = std::make_shared<BetResultData>();
      out->RoundID = d.roundid();
      out->Balance = d.balance();
      out->Panel.assign(d.panel().begin(), d.panel().end());
      out->FromResume = true;
      return out;
    };
    s.slotProcessManagerName = [this] { return slotSceneLoaded_ ? std::string("SlotProcessManager") : std::string(); };
    s.recoverSlotResult = [this](const std::shared_ptr<BetResultData>& r) { recovered_.push_back(r); };
    s.loadSlotScene = [this] { ++slotSceneLoads_; };
    s.currentLanguage = [] { return std::string("en"); };
  }

  /// Starts the local server (ws, or wss with `tls`).
  TestServer& StartServer(varemo::testserver::Script script = varemo::testserver::Script::Default(),
                          std::shared_ptr<boost::asio::ssl::context> tls = nullptr) {
    TestServer::Options options;
    options.tls = std::move(tls);
    server_ = std::make_unique<TestServer>(options, std::move(script));
    return *server_;
  }

  /// Makes the connection component with the usual configuration (10 s pings, 3 misses, 2 s
  /// grace, 60 s pause), makes it the instance and initialises it.
  net::ClientSocket* MakeSocket(bool useServer = true) {
    engine::GameObject* object = engine::GameObject::Create("ClientSocket");
    socket_ = object->AddComponent<net::ClientSocket>();
    socket_->_heartbeatDuration = 10;
    socket_->_disconnectTimes = 3;
    socket_->_allowPingOffset = 2;
    socket_->_allowPauseSeconds = 60;
    socket_->_useServer = useServer;
    if (server_) socket_->SetUrl(server_->LobbyUrlTemplate());
    net::ClientSocket::SetInstance(socket_);
    socket_->Init();
    return socket_;
  }

  /// Makes the collector with every helper and runs their start step (registration).
  net::SocketHelperCollector* MakeHelpers() {
    collector_ = net::SocketHelperCollector::CreateWithAllHelpers();
    app_->Tick(0);
    return collector_;
  }

  /// Polls the network until `done` (loopback traffic, no clock movement); false on time-out.
  bool Pump(const std::function<bool()>& done, int iterations = 20000) {
    return engine::NetIO::PollUntil(done, iterations);
  }

  /// Moves the clock in frames of `step` seconds for `seconds`, letting the network settle after
  /// each frame.
  void Advance(double seconds, double step = 0.25) {
    for (double t = 0; t + 1e-9 < seconds; t += step) {
      app_->Tick(std::min(step, seconds - t));
      Settle();
    }
  }

  /// Polls until the network has been idle for a few polls in a row.
  void Settle() {
    int idle = 0;
    for (int i = 0; i < 400 && idle < 3; ++i) {
      std::size_t ran = engine::NetIO::Poll();
      if (ran == 0) ran = engine::NetIO::Context().run_one_for(std::chrono::milliseconds(1));
      idle = ran == 0 ? idle + 1 : 0;
    }
  }

  /// Opens the lobby connection and waits for the open callback. The stored pair of callbacks
  /// (shared by both connections) counts opens and closes in the fixture.
  bool OpenLobby() {
    const int before = opens_;
    socket_->ConnectToLobbySocket(net::SocketEventCallback::From([this] { ++opens_; }),
                                  net::SocketEventCallback::From([this] { ++closes_; }));
    return Pump([&] { return opens_ > before; });
  }

  /// The game address as the slot path hands it on: token encoded, demo switch off.
  std::string SlotUrl(const std::string& gameId) {
    const std::string token = server_->script().gameToken;
    std::string url = net::ReplaceAll(server_->GameUrlFor(gameId), token, net::PercentEncode(token));
    return net::ReplaceAll(url, "fun=true", "fun=false");
  }

  /// Opens the game connection and waits for the open callback.
  bool OpenGame(const std::string& gameId = "7") {
    const int before = opens_;
    socket_->ConectToGameSocket(SlotUrl(gameId), net::SocketEventCallback::From([this] { ++opens_; }));
    return Pump([&] { return opens_ > before; });
  }

  /// Wall-clock milliseconds now.
  int64_t Now() { return clock_.WallMillis(); }

  engine::ManualClock clock_;
  std::unique_ptr<engine::Application> app_;
  engine::log::Capture logs_;
  std::unique_ptr<TestServer> server_;
  net::ClientSocket* socket_ = nullptr;
  net::SocketHelperCollector* collector_ = nullptr;

  NetDoubles doubles_;
  std::vector<PopUp> popUps_;
  std::vector<std::string> logoReasons_;
  std::vector<int> hints_;
  std::vector<std::string> marquee_;
  std::vector<std::string> vipLevels_;
  std::vector<std::shared_ptr<BetResultData>> recovered_;
  int slotSceneLoads_ = 0;
  int opens_ = 0;
  int closes_ = 0;
  bool inLobby_ = false;
  bool slotSceneLoaded_ = false;
};

}  // namespace nettest

#pragma once
// What the connection layer asks of the rest of the client. The lobby's and the slot engine's
// parts sit above this module, so each is an interface of a few operations that the client's
// composition root hands in (framework/utility/seam.h); the framework's parts sit below and are
// called directly, through one interface that tests may replace with a fake.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/native/enter_lobby_state.h"
#include "push.pb.h"
#include "slotgameproto.pb.h"

/// The slot engine's client-side result of one spin or of a state to resume. The connection
/// layer only passes it on; the slot engine defines it.
class BetResultData;

namespace net {

/// The lobby's presentation of server pushes (lobby module).
class LobbyNotices {
 public:
  static constexpr std::string_view kSeamName = "LobbyNotices";
  virtual ~LobbyNotices() = default;
  /// Hands a marquee line to the lobby (UIScrollMsg.AddMarqueeMessage).
  virtual void AddMarqueeMessage(const lbyproto::MarqueeMsg& line) = 0;
  /// Hands a VIP level-up to its presentation (VIPLevelUp.Instance.AddLvlUpNotify).
  virtual void AddLvlUpNotify(const lbyproto::VipLvlUp& lvlUp) = 0;
};

/// The slot engine's result conversion and recovery (slot module).
class SlotResults {
 public:
  static constexpr std::string_view kSeamName = "SlotResults";
  virtual ~SlotResults() = default;
  /// Turns a bet reply into a result (SlotUtility.ConvertToResultData).
  virtual std::shared_ptr<BetResultData> ConvertBetResult(const slotgameproto::SCPlayerBetRes& reply) = 0;
  /// Turns a state to resume into a result (SlotUtility.ConvertToResultData).
  virtual std::shared_ptr<BetResultData> ConvertSceneData(const slotgameproto::GameSceneData& scene) = 0;
  /// The running slot scene's result manager as log text (SlotProcessManager.Instance), or
  /// empty when there is none.
  virtual std::string SlotProcessManagerName() = 0;
  /// Sets the result manager's current result and lets it recover from it
  /// (SlotProcessManager.Instance._currentResult, Recover); called only while a manager exists.
  virtual void RecoverSlotResult(const std::shared_ptr<BetResultData>& result) = 0;
};

/// The fish game's own connection (fish module). Optional: a client without the fish game
/// never judges a return of focus to a running fish game.
class FishConnection {
 public:
  static constexpr std::string_view kSeamName = "FishConnection";
  virtual ~FishConnection() = default;
  /// True while the fish game's own connection is open.
  virtual bool IsFishConnectionOpen() = 0;
};

/// The framework's services the connection layer calls (the framework sits below it, so the
/// shipped client calls them directly; a test may replace them with a fake through
/// seam::Set<FrameworkServices>).
class FrameworkServices {
 public:
  static constexpr std::string_view kSeamName = "FrameworkServices";
  virtual ~FrameworkServices() = default;
  /// Opens the one-button pop-up by text keys (PopUpPanel::OpenPanel).
  virtual void OpenPopUp(const std::string& infoTextID, const std::string& buttonTextID, bool isButtonOn,
                         std::function<void()> actOnPress) = 0;
  /// The restart path (GameFlow.GoBackLogo).
  virtual void GoBackLogo(const std::string& reason, EnterLobbyState state) = 0;
  /// True while the lobby is live (LobbyState.IsInLobby).
  virtual bool IsInLobby() = 0;
  /// Adds 1 to a badge node by its key (HintNodeSystem.AddSelfValue; nothing when the tree has
  /// no such node).
  virtual void AddHintNodeValue(int key) = 0;
  /// Asks the first scene-progress loader of the loaded scenes to load its scene
  /// (SceneProgressComponentHelper.LoadScene; the slot scene passes its gate first).
  virtual void LoadSlotScene() = 0;
  /// The current language code (Language.GetCurrentLang; "en" without a localisation service).
  virtual std::string CurrentLanguage() = 0;
};

/// The framework's services: a fake a test has set, else the framework itself.
FrameworkServices& Framework();

}  // namespace net

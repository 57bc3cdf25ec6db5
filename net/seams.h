#pragma once
// The services of other modules that the connection layer calls: the disconnect pop-up, the
// restart path, the lobby and fish-game states, the badge tree, the marquee, the VIP level-up
// presentation, the slot engine's result conversion and recovery, and the slot scene loader.
// Each is a hook: tests install doubles, and the modules that own them install theirs
// when they are; an unset hook falls back to the behaviour named on it, so the connection runs
// with whatever services exist.
#include <functional>
#include <memory>
#include <string>

#include "framework/native/enter_lobby_state.h"
#include "push.pb.h"
#include "slotgameproto.pb.h"

/// The slot engine's client-side result of one spin or of a state to resume. The connection
/// layer only passes it on; the slot engine defines it.
class BetResultData;

namespace net {

/// Hooks into the services the connection layer uses.
struct NetServices {
  /// Opens the one-button pop-up by text keys. Unset: PopUpPanel::OpenPanel.
  std::function<void(const std::string& infoTextID, const std::string& buttonTextID, bool isButtonOn,
                     std::function<void()> actOnPress)>
      openPopUp;
  /// The restart path (GameFlow.GoBackLogo). Unset: GameFlow::GoBackLogo itself.
  std::function<void(const std::string& reason, EnterLobbyState state)> goBackLogo;
  /// True while the lobby is live. Unset: LobbyState::IsInLobby.
  std::function<bool()> isInLobby;
  /// True while the fish game's own connection is open (subsystem 6). Unset: a return of focus
  /// to a running fish game is not judged at all.
  std::function<bool()> isFishConnectionOpen;
  /// Adds 1 to a badge node by its key. Unset: HintNodeSystem::AddSelfValue (nothing when the
  /// tree has no such node).
  std::function<void(int key)> addHintNodeValue;
  /// Hands a marquee line to the lobby (UIScrollMsg.AddMarqueeMessage). Unset: nothing.
  std::function<void(const lbyproto::MarqueeMsg&)> addMarqueeMessage;
  /// Hands a VIP level-up to its presentation (VIPLevelUp.Instance.AddLvlUpNotify). Unset: nothing.
  std::function<void(const lbyproto::VipLvlUp&)> addLvlUpNotify;
  /// Turns a bet reply into a result (SlotUtility.ConvertToResultData). Unset: no result, and
  /// the bet callback is not called.
  std::function<std::shared_ptr<BetResultData>(const slotgameproto::SCPlayerBetRes&)> convertBetResult;
  /// Turns a state to resume into a result (SlotUtility.ConvertToResultData). Unset: no result.
  std::function<std::shared_ptr<BetResultData>(const slotgameproto::GameSceneData&)> convertSceneData;
  /// The running slot scene's result manager as log text (SlotProcessManager.Instance), or
  /// empty when there is none. Unset: none.
  std::function<std::string()> slotProcessManagerName;
  /// Sets the result manager's current result and lets it recover from it
  /// (SlotProcessManager.Instance._currentResult, Recover); called only while the manager-name
  /// hook names a manager (always when that hook is unset). Unset: nothing.
  std::function<void(const std::shared_ptr<BetResultData>&)> recoverSlotResult;
  /// Asks the first scene-progress loader of the loaded scenes to load its scene
  /// (SceneProgressComponentHelper.LoadScene). Unset: nothing.
  std::function<void()> loadSlotScene;
  /// The current language code (Language.GetCurrentLang). Unset: the localisation service's
  /// answer when it exists, else "en".
  std::function<std::string()> currentLanguage;

  /// The process-wide hooks.
  static NetServices& Instance() {
    static NetServices services;
    return services;
  }
};

}  // namespace net

#pragma once
// The slot engine's static helpers that the connection layer reaches now: turning a spin reply
// or the state to resume into a BetResultData, and the reconnect flag. The machine number is the
// current machine configuration's, and the back button is the in-game interface's that the slot
// scene registers while it lives; until a machine configuration is loaded the number is 0, and
// without an interface nothing is shown or hidden.
#include <cstdint>
#include <functional>
#include <memory>

#include "slot/engine/bet_result_data.h"
#include "slotgameproto.pb.h"

/// The in-game slot interface as the slot engine reaches it (SlotGameUI).
class SlotHud {
 public:
  virtual ~SlotHud() = default;
  /// Shows or hides the back button (`SlotGameUI.SetBackButtonActive`).
  virtual void SetBackButtonActive(bool isActive) = 0;
};

/// The slot engine's static helpers.
class SlotUtility {
 public:
  SlotUtility() = delete;

  /// True while a machine is resumed with a feature still pending (set from resume data).
  static inline bool isDisconnect = false;
  /// The machine number (`SlotGameID`) of the current configuration; 0: none loaded.
  static inline int32_t CurrentSlotGameID = 0;
  /// The slot scene's in-game interface while it lives (it registers itself); none: nothing.
  static inline SlotHud* Hud = nullptr;

  /// A new result filled from a spin reply (never none).
  static std::shared_ptr<BetResultData> ConvertToResultData(const slotgameproto::SCPlayerBetRes& responseData);
  /// A new result filled from the state to resume (never none); sets isDisconnect.
  static std::shared_ptr<BetResultData> ConvertToResultData(const slotgameproto::GameSceneData& responseData);
};

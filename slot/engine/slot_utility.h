#pragma once
// The slot engine's static helpers that the connection layer reaches now: turning a spin reply
// or the state to resume into a BetResultData, and the reconnect flag. The machine number of
// the current configuration and the slot interface's back button are reached through hooks
// until the machine configuration and the in-game interface are in place.
#include <cstdint>
#include <functional>
#include <memory>

#include "slot/engine/bet_result_data.h"
#include "slotgameproto.pb.h"

/// The slot engine's static helpers.
class SlotUtility {
 public:
  SlotUtility() = delete;

  /// True while a machine is resumed with a feature still pending (set from resume data).
  static inline bool isDisconnect = false;
  /// The machine number (`SlotGameID`) of the current configuration; unset or 0: none.
  static inline std::function<int32_t()> CurrentSlotGameID;
  /// Shows or hides the slot interface's back button (`SlotGameUI.SetBackButtonActive`). Unset: nothing.
  static inline std::function<void(bool)> SetBackButtonActive;

  /// A new result filled from a spin reply (never none).
  static std::shared_ptr<BetResultData> ConvertToResultData(const slotgameproto::SCPlayerBetRes& responseData);
  /// A new result filled from the state to resume (never none); sets isDisconnect.
  static std::shared_ptr<BetResultData> ConvertToResultData(const slotgameproto::GameSceneData& responseData);
};

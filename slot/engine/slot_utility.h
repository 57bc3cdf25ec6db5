#pragma once
// The slot engine's static helpers: the current machine configuration and the icon tables derived
// from it, the result conversions, the reconnect flag, and small helpers used across the engine
// and the themes (decimal cut, distinct draw, the cells of one reel, random reel symbols). The back
// button is the in-game interface's, which the slot scene registers while it lives; without an
// interface nothing is shown or hidden.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/decimal.h"
#include "slot/engine/bet_result_data.h"
#include "slot/engine/slot_game_config.h"
#include "slotgameproto.pb.h"

/// The in-game slot interface as the slot engine reaches it (SlotGameUI).
class SlotHud {
 public:
  virtual ~SlotHud() = default;
  /// Shows or hides the back button (`SlotGameUI.SetBackButtonActive`).
  virtual void SetBackButtonActive(bool isActive) = 0;
  /// Whether a spin may start now.
  virtual bool CanSpin() const { return true; }
  /// Checks that the balance covers the bet (opening the not-enough-balance panel when it does
  /// not); the spin flag afterwards.
  virtual bool JudgeBet() { return true; }
  /// Shows the current bet (and lets the jackpot meters follow it).
  virtual void UpdateBetButtons() {}
  /// Opens the not-enough-balance panel (the server refused a bet for the balance).
  virtual void OpenNoMoneyPanel() {}
  /// Shows the spin button again (a feature ended).
  virtual void ShowSpinButton() {}
  /// Sets the spin flag (the settlement replay of a feature lowers it on most machines).
  virtual void SetCanSpin(bool /*value*/) {}
  /// The flow's settlement: the spin is free.
  virtual void SettlementFishish() {}
  /// The interface's turbo factor (1, or 2 in turbo): waits after a reel presentation are divided by it.
  static inline float timeScale = 1;
};

/// The slot engine's static helpers.
class SlotUtility {
 public:
  SlotUtility() = delete;

  /// The cell award value that means no award.
  static inline int32_t AwardDefaultIndex = 0;
  /// Not read.
  static inline int32_t IconDefaultIndex = -1;
  /// True while a machine is resumed with a feature still pending (set from resume data).
  static inline bool isDisconnect = false;
  /// The machine number used while no configuration is current (tests, tools); 0: none.
  static inline int32_t CurrentSlotGameID = 0;
  /// The slot scene's in-game interface while it lives (it registers itself); none: nothing.
  static inline SlotHud* Hud = nullptr;

  /// The current configuration; none (with a warning) before one is set.
  static const SlotGameConfig* CurrentSlotConfig();
  /// The current configuration as shared (none, without a warning, before one is set).
  static std::shared_ptr<const SlotGameConfig> CurrentSlotConfigShared();
  /// True once a configuration is current.
  static bool HasCurrentSlotConfig() { return CurrentSlotConfigShared() != nullptr; }
  /// The current bet table; none (with a warning) before one is set.
  static const BetConfig* CurrentBetConfig();
  /// The machine number of the current configuration (else CurrentSlotGameID).
  static int32_t CurrentMachine();
  /// Makes `config` and its bet table current, rebuilds the amount-to-level map and the icon tables.
  static void SetCurrentSlotConfig(std::shared_ptr<const SlotGameConfig> config);
  /// Rebuilds the icon tables from the current configuration.
  static void InitIconDataDic();
  /// One level's icon record, or none with a warning for an unknown level or icon.
  static const SlotGameIconData* GetIconData(int32_t levelID, int32_t iconID);
  /// True the first time (for the current configuration) a reel finds `iconID` without a
  /// picture in `levelID`: its warning is written once, not once a cell and spin.
  static bool FirstMissingPicture(int32_t levelID, int32_t iconID);
  /// The ID of the level's first icon of `type` (looking up IDs 0, 1, ...); 0 when none.
  static int32_t GetIconIndexByType(int32_t levelID, SlotIconType slotIconType);
  /// Replaces one icon's image and animated object (a theme swaps symbol art at run time).
  static void SetIconData(int32_t levelID, int32_t iconID, const std::string& sprite,
                          const std::string& animatedObject);
  /// The level's icons with a positive CallGameCount, by ID; none with a warning for an unknown level.
  static std::optional<std::map<int32_t, SlotGameIconData>> GetCallGameData(int32_t levelID);
  /// The current configuration's anticipation frames; null with a warning when none is current.
  static const SlotIconFrameConfig* GetCallGameData();
  /// The main-game (false) or free-game (true) allowed icons of one reel of one level; null when unknown.
  static const std::vector<int32_t>* AllowedIcons(int32_t levelID, int32_t reel, bool freeGame);
  /// A random allowed symbol of a reel by the top game mode (the reel's first main-game icon, the
  /// wild, is skipped when `isNotWild`); 0 for other modes and unknown levels or reels.
  static int32_t GetRandomIconIDOnReel(int32_t gameLevel, int32_t reel, bool isNotWild);
  /// The cells of one reel, top row first; none (with an error line) for a bad reel or board.
  static std::optional<std::vector<int32_t>> GetCellsOnCertainReel(int32_t reelIndex, std::span<const int32_t> board);
  /// `d` with exactly `n` decimals: further ones cut off toward zero, missing ones padded.
  static engine::Decimal CutDecimalWithN(const engine::Decimal& d, int n);
  /// Up to `count` distinct non-zero integers drawn from [rang[0], rang[1]); never more than the
  /// range holds (a short answer comes with a warning).
  static std::vector<int32_t> RangRandomNum(std::span<const int32_t> rang, int count);
  /// Drops the current configuration and tables (tests).
  static void ClearCurrentSlotConfig();

  /// A new result filled from a spin reply (never none).
  static std::shared_ptr<BetResultData> ConvertToResultData(const slotgameproto::SCPlayerBetRes& responseData);
  /// A new result filled from the state to resume (never none); sets isDisconnect.
  static std::shared_ptr<BetResultData> ConvertToResultData(const slotgameproto::GameSceneData& responseData);
};

#pragma once
// ZolvGame: the fish game's shared enumerations and small helpers (special fish, coin counts,
// masked robot names, short amount texts, currency-symbol rules, the client clock, shuffles).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/random.h"
#include "framework/flow/boot_settings.h"
#include "framework/utility/extensions.h"

/// Shared fish-game definitions (no state).
class ZolvGame {
 public:
  ZolvGame() = delete;

  /// The free game a hit grants (`GetSkill`).
  enum class FreeGameType : int32_t { None = 0, Bomb = 1, Autocannons = 2, Mine = 3, Drill = 4 };
  /// The bonus type of thunder and killing-shot bullets.
  enum class BonusGameType : int32_t {
    None = 0,
    Thunder_OneShoot = 1,
    Mermaid = 2,
    PirateCaptain = 3,
    GoldenCompass = 4
  };
  /// The kind of a skill cannon (ordered differently from FreeGameType).
  enum class SkillType : int32_t {
    None = 0,
    Bomb = 1,
    Mine = 2,
    Autocannons = 3,
    Drill = 4,
    TurnGame = 5,
    Thunder = 6,
    Lottery = 7,
    LotteryT = 8,
    OneShoot = 9
  };
  /// The golden wheel's phases.
  enum class TurnType : int32_t { None = 0, Select = 1, Spin = 2 };
  /// Which lobby the fish game returns to.
  enum class LobbyKind : int32_t { none = 0, mainlobby = 1 };
  /// The wallet panel's page kinds.
  enum class TransferGoldType : int32_t {
    none = 0,
    trans = 1,
    Transfer = 2,
    Lasttime = 3,
    TransferError = 4,
    TransferSuccess = 5,
    TransferWait = 6
  };
  /// The settings profile's device kind.
  using OsType = ::OsType;

  /// True for the free-game kinds bomb (1) and drill (4).
  static bool IsFreeGame(int32_t type) { return type == 1 || type == 4; }
  /// The free-game fish 20001 and 20002.
  static bool IsFreeGameFish(int32_t id) { return id == 20001 || id == 20002; }
  /// The bonus-game fish 20003, 20005 and 20006.
  static bool IsBonusGameFish(int32_t id) { return id == 20003 || id == 20005 || id == 20006; }
  /// The special fish 20001 to 20006.
  static bool IsSpecialFish(int32_t id) { return id >= 20001 && id <= 20006; }
  /// The free-spin fish 20001 to 20005.
  static bool IsFreeSpinFish(int32_t id) { return id >= 20001 && id <= 20005; }
  /// Coins flown for a kill: the odds, at most 10 (none for odds below 1).
  static int32_t GetCoinCount(int32_t odds) { return odds < 0 ? 0 : (odds > 10 ? 10 : odds); }
  /// The current UTC time in whole seconds since 1970-01-01.
  static double GetTemp();
  /// A masked robot name: two letters, "0", "❋❋❋" and three digits (9 characters).
  static std::string FindRobotName();
  /// Sets the settings profile's device kind from the operating system's description.
  static void DeviceTypeSystem();
  /// The short amount text: 2 decimals (ties to even), "K" from 1,000, "M" from 1,000,000.
  static std::string ValueToStr(double value);
  /// Empty for the test casino IDs, else `GoldType`.
  static std::string CheckCashinoIdShow(const std::string& id, const std::string& GoldType);
  /// Empty for the vendors 10618 to 10620, else `GoldType`.
  static std::string CheckVendorShow(int32_t id, const std::string& GoldType);
  /// Shuffles in place: each position swaps with one picked uniformly from all positions.
  static std::vector<int32_t>& GetRandomArray(std::vector<int32_t>& num);
  /// A new list with the elements of `list` in a uniformly random order (`list` is unchanged).
  template <class T>
  static std::vector<T> GetRandomList(const std::vector<T>& list) {
    return Extension::GetRandomList(list);
  }
};

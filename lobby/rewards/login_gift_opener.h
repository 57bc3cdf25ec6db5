#pragma once
// Opens the login-gift wheel at the first lobby entry of each local calendar day. The stored
// preferences keep the day of the last opening and the run of consecutive days the player came;
// that run is the login day the wheel multiplies its slice by. Later entries on the same day open
// nothing.
#include <cstdint>
#include <string>

#include "engine/object.h"

class LoginGiftOpener : public engine::Component {
 public:
  /// Preference keys: the local day number of the last opening, and the run of days.
  static constexpr const char* kLastDayKey = "LoginGift_LastDay";
  static constexpr const char* kDaysKey = "LoginGift_Days";

  /// The additive scene of the wheel.
  std::string _sceneName = "Lobby_LoginGift";

  /// The local calendar day (days since 1970-01-01 on the device's clock) of `localMillis`.
  static int64_t LocalDay(int64_t localMillis);
  /// The local calendar day of the engine clock now.
  static int64_t Today();
  /// The login day for an entry on `today` after the last opening on `lastDay` with a run of
  /// `days`: the run goes on the next day, starts again at 1 after a gap, and is 0 (no opening)
  /// on the same day.
  static int32_t NextLoginDay(int64_t today, int64_t lastDay, int32_t days);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
};

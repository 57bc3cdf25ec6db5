/*
 * Decides at Start whether the login gift opens and which login day it gets. The stored day and
 * run go through NextLoginDay; 0 ends the work, and any other result is stored before the wheel's
 * scene is opened and then handed to its panel.
 */
#include "lobby/rewards/login_gift_opener.h"

#include <charconv>
#include <memory>
#include <string>
#include <system_error>

#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/rewards/ui_lobby_login_gift.h"

namespace {
constexpr int64_t kDayMillis = 86400000;
}

int64_t LoginGiftOpener::LocalDay(int64_t localMillis) {
  // Floor division: a clock before 1970 still gives whole days.
  return localMillis >= 0 ? localMillis / kDayMillis : -((-localMillis + kDayMillis - 1) / kDayMillis);
}

int64_t LoginGiftOpener::Today() {
  engine::ClockSource& clock = engine::Clock();
  return LocalDay(clock.WallMillis() + static_cast<int64_t>(clock.LocalOffsetMinutes()) * 60000);
}

int32_t LoginGiftOpener::NextLoginDay(int64_t today, int64_t lastDay, int32_t days) {
  if (today == lastDay) return 0;
  // Last day 19999 with a run of 3 gives 4 on day 20000. A missing run, a gap or a clock set back
  // falls through to 1.
  if (today == lastDay + 1 && days > 0) return days + 1;
  return 1;
}

void LoginGiftOpener::ReadFields(engine::Fields& fields) { fields.Read("_sceneName", _sceneName); }

void LoginGiftOpener::Start() {
  const int64_t today = Today();
  // Two days back counts as a gap, so a missing or unreadable stored day gives login day 1.
  int64_t lastDay = today - 2;  // never opened: a fresh run
  if (engine::PlayerPrefs::HasKey(kLastDayKey)) {
    const std::string text = engine::PlayerPrefs::GetString(kLastDayKey);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number; digits followed by other characters are rejected.
    if (ec == std::errc{} && end == text.data() + text.size()) {
      lastDay = value;
    } else {
      engine::log::Warning("[LoginGiftOpener] the stored login day \"{}\" is not a number; a new run starts", text);
    }
  }
  const int32_t loginDay = NextLoginDay(today, lastDay, engine::PlayerPrefs::GetInt(kDaysKey, 0));
  if (loginDay == 0) return;  // opened today already
  // Stored before opening, so a second entry today stops above.
  engine::PlayerPrefs::SetString(kLastDayKey, std::to_string(today));
  engine::PlayerPrefs::SetInt(kDaysKey, loginDay);
  engine::log::Info("[LoginGiftOpener] login day {}: the login gift opens", loginDay);
  StackableUISystem::OpenStackableUI<UILobbyLoginGift>(
      _sceneName, std::make_shared<StackableInfoBase>(),
      [loginDay] {
        // If the panel is not found by this name, its _loginDay stays as it was.
        engine::GameObject* root = engine::Find("LobbyLoginGiftPanel");
        if (UILobbyLoginGift* panel = root ? root->GetComponent<UILobbyLoginGift>() : nullptr)
          panel->_loginDay = loginDay;
      },
      /*isPreload=*/false);
}

/*
 * A set of independent static helpers: the clock, made-up player names, device detection, short
 * amounts, label filters and shuffling. Only DeviceTypeSystem writes shared state, the device type
 * in GlobalSetting.
 */
#include "fish/config/zolv_game.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

#include "engine/system_info.h"

// Whole seconds since the system clock's epoch; fractions are cut off.
double ZolvGame::GetTemp() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

std::string ZolvGame::FindRobotName() {
  std::random_device seed;
  std::mt19937 gen(seed());
  std::uniform_int_distribution<int> letter(0, 25);
  std::uniform_int_distribution<int> number(1, 9999998);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%09d", number(gen));
  std::string full;
  full += static_cast<char>('A' + letter(gen));
  full += static_cast<char>('A' + letter(gen));
  full += digits;
  // The number is padded to nine digits, so the name always has eleven characters to cut from: A,
  // B and 1234567 make "AB001234567", shown as "AB0❋❋❋567".
  return full.substr(0, 3) + "❋❋❋" + full.substr(full.size() - 3);
}

void ZolvGame::DeviceTypeSystem() {
  std::string os = engine::SystemInfo::OperatingSystem();
  for (auto& c : os)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  OsType kind;
  if (os.find("WINDOWS") != std::string::npos) kind = OsType::Windows;
  else if (os.find("ANDROID") != std::string::npos) kind = OsType::Android;
  else if (os.find("IOS") != std::string::npos) kind = OsType::IOS;
  else return;
  // An unknown system has already returned, leaving DeviceType as it was. Without GlobalSetting or
  // its data the result is dropped.
  if (GlobalSetting* g = GlobalSetting::instance.Get(); g != nullptr && g->data) g->data->DeviceType = kind;
}

std::string ZolvGame::ValueToStr(double value) {
  // Rounding comes before the unit is chosen, so 999999.999 becomes 1000000 and reads "1M". The
  // division is not rounded again: 1234.5 gives "1.2345K".
  double v = std::nearbyint(value * 100.0) / 100.0;
  const char* suffix = "";
  if (v >= 1000000.0) {
    v /= 1000000.0;
    suffix = "M";
  } else if (v >= 1000.0) {
    v /= 1000.0;
    suffix = "K";
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  std::string out = buf;
  // A tiny negative amount such as -0.001 rounds to negative zero, which would print with its
  // sign.
  if (out == "-0") out = "0";
  return out + suffix;
}

std::string ZolvGame::CheckCashinoIdShow(const std::string& id, const std::string& GoldType) {
  if (id == "TEST-3317" || id == "TEST-3456" || id == "TEST-3320") return {};
  return GoldType;
}

std::string ZolvGame::CheckVendorShow(int32_t id, const std::string& GoldType) {
  if (id == 10618 || id == 10619 || id == 10620) return {};
  return GoldType;
}

// Reorders the caller's vector in place and returns that same vector, not a copy.
std::vector<int32_t>& ZolvGame::GetRandomArray(std::vector<int32_t>& num) {
  const int32_t n = static_cast<int32_t>(num.size());
  for (int32_t i = 0; i < n; ++i) std::swap(num[i], num[engine::Random::Range(0, n)]);
  return num;
}

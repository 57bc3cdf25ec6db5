#include "engine/log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A value that counts how often it is formatted.
struct Counted {
  int* formats;
};

}  // namespace

template <>
struct fmt::formatter<Counted> : fmt::formatter<std::string_view> {
  auto format(const Counted& c, fmt::format_context& ctx) const {
    ++*c.formats;
    return fmt::formatter<std::string_view>::format("counted", ctx);
  }
};

namespace {

namespace log = engine::log;

// Restores the switch and the console level whatever a test set.
class LogLevels : public ::testing::Test {
 protected:
  void TearDown() override {
    log::SetEnabled(true);
    log::SetConsoleLevel("info");
  }
};

// A line nobody would see is never formatted; one a console or a capture sees is formatted once.
TEST_F(LogLevels, LinesBelowEveryLevelAreNotFormatted) {
  struct Case {
    const char* what;
    bool enabled;
    const char* console;
    bool capture;
    log::Level level;
    bool formatted;
  };
  const Case cases[] = {
      {"switched on, info", true, "info", false, log::Level::Info, true},
      {"switch off drops info", false, "info", false, log::Level::Info, false},
      {"switch off drops warnings", false, "info", false, log::Level::Warning, false},
      {"switch off keeps errors", false, "info", false, log::Level::Error, true},
      {"console at warning drops info", true, "warning", false, log::Level::Info, false},
      {"console at warning keeps warnings", true, "warning", false, log::Level::Warning, true},
      {"console off drops errors", true, "off", false, log::Level::Error, false},
      {"a capture sees every line", false, "off", true, log::Level::Info, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log::SetEnabled(c.enabled);
    ASSERT_TRUE(log::SetConsoleLevel(c.console));
    std::optional<log::Capture> capture;
    if (c.capture) capture.emplace();
    int formats = 0;
    switch (c.level) {
      case log::Level::Info: log::Info("value {}", Counted{&formats}); break;
      case log::Level::Warning: log::Warning("value {}", Counted{&formats}); break;
      case log::Level::Error: log::Error("value {}", Counted{&formats}); break;
    }
    EXPECT_EQ(formats, c.formatted ? 1 : 0);
    EXPECT_EQ(log::WouldWrite(c.level), c.formatted);
    if (capture) EXPECT_TRUE(capture->Contains("value counted"));
  }
}

// Captures nest and see lines whatever the switch says; the last one gone restores the levels.
TEST_F(LogLevels, CapturesSeeEverythingUntilTheLastOneEnds) {
  log::SetEnabled(false);
  int formats = 0;
  {
    log::Capture outer;
    {
      log::Capture inner;
      log::Info("a {}", Counted{&formats});
      EXPECT_TRUE(inner.Contains("a counted"));
    }
    log::Info("b {}", Counted{&formats});
    EXPECT_EQ(outer.Count("counted"), 2);
  }
  log::Info("c {}", Counted{&formats});
  EXPECT_EQ(formats, 2);
  EXPECT_FALSE(log::WouldWrite(log::Level::Warning));
  EXPECT_FALSE(log::SetConsoleLevel("loud"));
}

}  // namespace

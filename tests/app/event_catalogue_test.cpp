// Scene data names events by their text; the modules' catalogues must know every one of them, and
// a scene naming an ID no catalogue holds gets one line when it loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/registration.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/scene_data.h"
#include "framework/events/event_catalogue.h"

namespace {

// The event names in scene data are checked from two sides: one test scans the asset files as raw
// text and asks the catalogue about each name found, the other loads a small scene with a misspelt
// name and counts the resulting log lines. Both register the client's types before any lookup or
// load.
TEST(EventCatalogue, EveryEventTheShippedAssetsNameIsInACatalogue) {
  varemo::RegisterAllTypes();
  const std::regex eventId(R"re("EventId"\s*:\s*"([^"]*)")re");
  std::vector<std::string> unknown;
  int seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VAREMO_ASSETS_DIR)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (auto it = std::sregex_iterator(s.begin(), s.end(), eventId); it != std::sregex_iterator(); ++it) {
      const std::string id = (*it)[1];
      // An empty value names no event, so it is neither looked up nor counted in seen.
      if (id.empty()) continue;
      ++seen;
      if (!event_catalogue::Known(id)) unknown.push_back(entry.path().filename().string() + ": " + id);
    }
  }
  // Without this floor, a pattern that matched nothing would leave unknown empty and the test
  // would pass unchecked.
  EXPECT_GT(seen, 100);
  EXPECT_TRUE(unknown.empty()) << ::testing::PrintToString(unknown);
}

TEST(EventCatalogue, ASceneNamingAnUnknownEventGetsOneLine) {
  varemo::RegisterAllTypes();
  engine::ManualClock clock;
  engine::Application app(&clock);
  engine::log::Capture log;
  const char* text = R"({"objects": [
      {"name": "a", "components": [{"type": "TriggerListener", "fields": {"EventId": "ShowMsg"}}]},
      {"name": "b", "components": [{"type": "TriggerListener", "fields": {"EventId": "ShowMgs"}}]},
      {"name": "c", "components": [{"type": "DebugGameTrigger", "fields": {"Triggers": [
          {"EventId": "ShowMgs", "TriggerType": "Trigger"}, {"EventId": "ClickSpin", "TriggerType": "Trigger"}]}}]}]})";
  engine::ParseResult parsed = engine::SceneData::Parse(text, "typo_scene.json");
  ASSERT_TRUE(parsed);
  ASSERT_NE(engine::SceneData::LoadScene(parsed.document, "TypoScene", engine::LoadSceneMode::Additive), nullptr);
  // "ShowMgs" stands in object b and again in c's Triggers list, yet one line is expected: the
  // report is per ID, not per use.
  EXPECT_EQ(log.Count("\"ShowMgs\""), 1);
  EXPECT_EQ(log.Count("\"ShowMsg\""), 0);
  EXPECT_EQ(log.Count("\"ClickSpin\""), 0);
}

}  // namespace

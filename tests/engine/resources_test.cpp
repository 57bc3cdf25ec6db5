/*
 * Checks how a resource name becomes a file under a root folder, and what is logged when it
 * cannot. The fixture builds a throwaway tree with a file outside the root and links that cross
 * the border, then points the static root at it; teardown clears the root again because it
 * outlives the test. The tests look at both the returned value and the captured log lines, so a
 * lookup that fails silently and one that reports are told apart.
 */
#include "engine/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.h"

namespace {

namespace fs = std::filesystem;
using engine::Resources;

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "resources-test-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, so it needs the string's own
    // buffer, and base can be taken only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    base = tmpl;
    root = base / "assets";
    fs::create_directories(root / "Prototype");
    fs::create_directories(root / "Audio");
    Write(root / "SystemSettingConfig.json", R"({"mode": 1})");
    Write(root / "Prototype" / "CanvasTextHint.txt", "hint");
    Write(root / "Audio" / "click", "raw");
    Write(root / "Audio.json", "[1]");
    Write(root / "both", "as given");
    Write(root / "both.json", "\"json\"");
    Write(root / "both.txt", "txt");
    // The leading three bytes are a UTF-8 byte order mark, which the loaded text must no longer
    // contain.
    Write(root / "bom.json", "\xEF\xBB\xBF{\"x\": true}");
    Write(root / "empty.txt", "");
    // The stray bracket is the 8th character of the third line, which gives the position expected
    // in the parse error.
    Write(root / "broken.json", "{\n  \"a\": 1,\n  \"b\": ]\n}");
    Write(base / "secret.txt", "outside");
    // Both links have harmless names inside the root but lead out of it, so checking the text of a
    // path is not enough to catch them.
    fs::create_symlink(base / "secret.txt", root / "leak.txt");
    fs::create_directory_symlink(base, root / "up");
    fs::create_symlink(root / "Prototype" / "CanvasTextHint.txt", root / "alias.txt");
    Resources::SetRoot(root);
  }
  void TearDown() override {
    Resources::SetRoot({});
    fs::remove_all(base);
  }
  static void Write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
  }

  fs::path base, root;
};

TEST_F(ResourcesTest, ResolvesAsGivenThenJsonThenTxt) {
  // Removing the current winner after each load uncovers the next candidate for the same name.
  engine::log::Capture capture;
  EXPECT_EQ(Resources::Root(), root);
  EXPECT_EQ(Resources::LoadText("both"), "as given");
  fs::remove(root / "both");
  EXPECT_EQ(Resources::LoadText("both"), "\"json\"");
  fs::remove(root / "both.json");
  EXPECT_EQ(Resources::LoadText("both"), "txt");
  EXPECT_EQ(Resources::LoadText("Prototype/CanvasTextHint"), "hint");
  EXPECT_EQ(Resources::LoadText("Audio/click"), "raw");
  EXPECT_EQ(Resources::LoadText("Audio"), "[1]");  // a folder of the same name is skipped
  EXPECT_EQ(Resources::LoadText("empty"), "");
  EXPECT_EQ(Resources::LoadText("alias"), "hint");  // a link that stays inside is fine
  // The temporary folder may itself be reached through a link, so the expected path is made
  // canonical too.
  EXPECT_EQ(Resources::Resolve("SystemSettingConfig"), fs::canonical(root / "SystemSettingConfig.json"));
  EXPECT_TRUE(Resources::Exists("Prototype/CanvasTextHint"));
  EXPECT_FALSE(Resources::Exists("Prototype/Missing"));
  EXPECT_FALSE(Resources::Exists("prototype/canvastexthint"));  // names are case-sensitive
  EXPECT_EQ(Resources::LoadText("Missing"), std::nullopt);
  EXPECT_TRUE(capture.Lines().empty());  // a missing resource is not an error of its own
}

TEST_F(ResourcesTest, LoadsJsonAndReportsParseErrorsWithPosition) {
  EXPECT_EQ(Resources::LoadJson("SystemSettingConfig"), nlohmann::json({{"mode", 1}}));
  EXPECT_EQ(Resources::LoadJson("bom"), nlohmann::json({{"x", true}}));
  EXPECT_EQ(Resources::LoadText("bom"), "{\"x\": true}");

  engine::log::Capture capture;
  EXPECT_EQ(Resources::LoadJson("broken"), std::nullopt);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, engine::log::Level::Error);
  EXPECT_TRUE(capture.Contains((root / "broken.json").string())) << capture.Lines()[0].text;
  EXPECT_TRUE(capture.Contains("line 3, column 8")) << capture.Lines()[0].text;
  capture.Clear();
  EXPECT_EQ(Resources::LoadJson("empty"), std::nullopt);
  // An empty file is valid text but not valid JSON; the error points at the very start.
  EXPECT_TRUE(capture.Contains("line 1, column 1")) << capture.Lines()[0].text;
}

TEST_F(ResourcesTest, PathsThatLeaveTheRootAreRefused) {
  const std::string absolute = (base / "secret.txt").string();
  for (const std::string& path : {std::string("../secret"), std::string("Prototype/../../secret.txt"), absolute,
                                  std::string("leak"), std::string("up/secret"), std::string("./../secret.txt")}) {
    SCOPED_TRACE(path);
    // A fresh capture for each path keeps the count at two: one line from LoadText and one from
    // LoadJson.
    engine::log::Capture capture;
    EXPECT_EQ(Resources::LoadText(path), std::nullopt);
    EXPECT_FALSE(Resources::LoadJson(path).has_value());
    EXPECT_EQ(capture.Lines().size(), 2u);
    for (const auto& line : capture.Lines()) {
      EXPECT_EQ(line.level, engine::log::Level::Error);
      EXPECT_NE(line.text.find("refused"), std::string::npos) << line.text;
    }
  }
  // ".." is refused even when it would come back inside.
  EXPECT_FALSE(Resources::Exists("Prototype/../both"));
}

TEST_F(ResourcesTest, WithoutARootNothingLoads) {
  Resources::SetRoot({});
  engine::log::Capture capture;
  EXPECT_EQ(Resources::LoadText("both"), std::nullopt);
  EXPECT_EQ(capture.Lines().size(), 1u);
  Resources::SetRoot(base / "nowhere");
  EXPECT_FALSE(Resources::Exists("both"));
  // The same capture is still running, so this is the line from the unset root plus one for the
  // folder that does not exist.
  EXPECT_EQ(capture.Lines().size(), 2u);
}

}  // namespace

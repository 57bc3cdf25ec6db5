/*
 * Exercises the static PlayerPrefs store through real files: typed values are set, written as
 * JSON, then read back after a close and reopen. A fixture gives the tests a fresh temporary
 * folder, and since PlayerPrefs keeps one process-wide state, the fixture closes it after the test
 * so nothing leaks into the next. Damaged input is written as raw bytes before Open, and the
 * outcome is judged by the return value, the captured log lines, the surviving values and the
 * files left in the folder.
 */
#include "engine/prefs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;

// Binary mode keeps the bytes exact, so set-aside copies can be compared with what was written. A
// file that can't be opened yields an empty string, the same as an empty file.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Truncates whatever the file held. The parent folder must already exist, since a failed open is
// not reported.
void WriteAll(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and tmpl
    // holds the real folder name afterwards.
    std::string tmpl = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
    file = dir / "prefs.json";
  }
  void TearDown() override {
    // Close must come before the removal: it writes pending changes and saving creates missing
    // folders, so the other order could bring the deleted folder back.
    PlayerPrefs::Close();
    fs::remove_all(dir);
  }
  // Names directly inside dir only; the contents of subfolders are not listed.
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }

  // Only dir exists after SetUp. file is just a path, so a test that opens it without writing it
  // first starts from an absent file, which Open accepts.
  fs::path dir, file;
};

TEST_F(PrefsTest, ValuesSurviveReopen) {
  // Quotes, a newline, a slash and multi-byte characters in both key and value check that JSON
  // escaping loses nothing.
  const std::string key = "名前 \"quoted\"\n/ key";
  const std::string text = "漢字 ✓ 🎰 \\ \" \t end";
  ASSERT_TRUE(PlayerPrefs::Open(file));
  PlayerPrefs::SetString(key, text);
  PlayerPrefs::SetString("empty", "");
  PlayerPrefs::SetInt("min", std::numeric_limits<int32_t>::min());
  PlayerPrefs::SetInt("max", std::numeric_limits<int32_t>::max());
  PlayerPrefs::SetFloat("tenth", 0.1f);
  PlayerPrefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
  // JSON has no number for infinity or NaN, so these two show that the file format carries them
  // some other way.
  PlayerPrefs::SetFloat("inf", -std::numeric_limits<float>::infinity());
  PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(PlayerPrefs::Dirty());
  ASSERT_TRUE(PlayerPrefs::FlushIfDirty());
  EXPECT_FALSE(PlayerPrefs::Dirty());
  PlayerPrefs::Close();
  // Close empties the store, which proves that the reads further down come from the file and not
  // from memory.
  EXPECT_FALSE(PlayerPrefs::HasKey("min"));

  engine::log::Capture capture;
  ASSERT_TRUE(PlayerPrefs::Open(file));
  EXPECT_EQ(PlayerPrefs::GetString(key), text);
  EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
  EXPECT_EQ(PlayerPrefs::GetString("empty", "x"), "");
  EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(PlayerPrefs::GetInt("max"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(PlayerPrefs::GetFloat("tenth"), 0.1f);
  EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(PlayerPrefs::GetFloat("inf"), -std::numeric_limits<float>::infinity());
  // NaN compares unequal to itself, so an equality check could never pass here.
  EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
  EXPECT_FALSE(PlayerPrefs::Dirty());
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PrefsTest, OpeningAnotherFileOrClosingWritesPendingChanges) {
  ASSERT_TRUE(PlayerPrefs::Open(file));
  PlayerPrefs::SetString("lang", "en");
  ASSERT_TRUE(PlayerPrefs::Open(dir / "other.json"));  // flushes prefs.json first
  // Opening another file replaces the values in memory; it does not merge the two stores.
  EXPECT_FALSE(PlayerPrefs::HasKey("lang"));
  PlayerPrefs::SetFloat("BGM", 0.5f);
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(file));
  EXPECT_EQ(PlayerPrefs::GetString("lang"), "en");
  ASSERT_TRUE(PlayerPrefs::Open(dir / "other.json"));
  EXPECT_EQ(PlayerPrefs::GetFloat("BGM"), 0.5f);
}

TEST_F(PrefsTest, SaveReplacesTheFileAtomicallyInTheDocumentedFormat) {
  ASSERT_TRUE(PlayerPrefs::Open(dir / "sub" / "prefs.json"));  // the folder is created on save
  PlayerPrefs::SetString("lang", "en");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetInt("n", 3);
  PlayerPrefs::SetFloat("SFX", 0.25f);
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(Listing(), std::set<std::string>{"sub"});
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "sub")) names.insert(e.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"prefs.json"});  // no temporary file left behind

  const auto json = nlohmann::json::parse(ReadAll(dir / "sub" / "prefs.json"));
  // Comparing parsed documents leaves key order and whitespace free to change, while names, type
  // tags and values stay fixed.
  EXPECT_EQ(json, nlohmann::json::parse(R"({"lang": {"type": "string", "value": "en"},
                                            "n": {"type": "int", "value": 3},
                                            "SFX": {"type": "float", "value": 0.25}})"));
  // A temporary file left by an earlier crash is replaced, not left to pile up.
  WriteAll(dir / "sub" / "prefs.json.tmp", "junk");
  PlayerPrefs::SetInt("n", 4);
  ASSERT_TRUE(PlayerPrefs::Save());
  EXPECT_FALSE(fs::exists(dir / "sub" / "prefs.json.tmp"));
}

TEST_F(PrefsTest, CorruptFileIsReportedReadAsEmptyAndKeptAside) {
  // In order: JSON cut off half-way, an empty file, an array and a null where an object is
  // expected, and a string with a byte that is not valid UTF-8.
  const std::vector<std::string> bad_contents = {"{\"lang\": {\"type\": \"string\", \"value\": \"en\"", "", "[1, 2]",
                                                 "null", "{\"k\": {\"type\": \"string\", \"value\": \"\xff\"}}"};
  for (const std::string& content : bad_contents) {
    SCOPED_TRACE(content);
    // Starting from an empty folder matters: a prefs.json.corrupt left by the previous case would
    // push the next copy to a numbered name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteAll(file, content);
    engine::log::Capture capture;
    EXPECT_FALSE(PlayerPrefs::Open(file));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, engine::log::Level::Error);
    EXPECT_TRUE(capture.Contains(file.string()));
    EXPECT_FALSE(PlayerPrefs::HasKey("lang"));
    EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt"), content);

    PlayerPrefs::SetString("lang", "ja");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt"), content);  // the bad copy is never overwritten
    PlayerPrefs::Close();
  }
  // A second bad file does not replace the first one kept aside.
  WriteAll(file, "again bad");
  EXPECT_FALSE(PlayerPrefs::Open(file));
  EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt"), bad_contents.back());
  EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt.1"), "again bad");
}

TEST_F(PrefsTest, BadEntriesAreSkippedAndTheOriginalCopiedAside) {
  // Four entries are bad: a string under an int tag, a bare number, 3000000000, which exceeds the
  // int32 maximum of 2147483647, and an unknown type. Entry f stays valid, as a whole number is
  // accepted for a float and reads as 2.0.
  const std::string content = R"({"good": {"type": "int", "value": 1},
    "text": {"type": "int", "value": "x"}, "plain": 5, "huge": {"type": "int", "value": 3000000000},
    "odd": {"type": "colour", "value": 1}, "f": {"type": "float", "value": 2}})";
  WriteAll(file, content);
  engine::log::Capture capture;
  // False here means something was wrong with the file, not that nothing was opened: the good
  // entries are loaded and the path stays in use.
  EXPECT_FALSE(PlayerPrefs::Open(file));
  EXPECT_EQ(capture.Lines().size(), 1u);
  EXPECT_TRUE(capture.Contains("4 bad entries"));
  EXPECT_EQ(PlayerPrefs::GetInt("good"), 1);
  EXPECT_EQ(PlayerPrefs::GetFloat("f"), 2.0f);
  EXPECT_FALSE(PlayerPrefs::HasKey("text"));
  EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt"), content);
  EXPECT_TRUE(PlayerPrefs::FlushIfDirty());  // the cleaned store is written back
  PlayerPrefs::Close();
  capture.Clear();
  // A silent, successful reopen shows that the bad entries are gone from the rewritten file.
  EXPECT_TRUE(PlayerPrefs::Open(file));
  EXPECT_EQ(PlayerPrefs::GetInt("good"), 1);
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(PrefsTest, APathThatIsNotARegularFileIsRefusedAndLeftUntouched) {
  // A folder holding something of the user's, and a named pipe (opening it to read would block).
  fs::create_directories(file);
  WriteAll(file / "photo.jpg", "mine");
  const fs::path fifo = dir / "pipe.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& path : {file, fifo}) {
    SCOPED_TRACE(path.string());
    engine::log::Capture capture;
    EXPECT_FALSE(PlayerPrefs::Open(path));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, engine::log::Level::Error);
    EXPECT_TRUE(capture.Contains(path.string() + "\" is a"));
    EXPECT_TRUE(PlayerPrefs::Path().empty()) << "no file is open";
    PlayerPrefs::SetInt("n", 1);
    // With the path refused, the value just set lives only in memory and Save has no target.
    EXPECT_FALSE(PlayerPrefs::Save());
    PlayerPrefs::Close();
  }
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_EQ(ReadAll(file / "photo.jpg"), "mine");
  // The pipe is checked by type alone, because reading it would block the test.
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Listing(), (std::set<std::string>{"prefs.json", "pipe.json"})) << "nothing set aside or written";
}

TEST_F(PrefsTest, AnOversizedOrNulHoldingFileIsSetAsideAsCorrupt) {
  const std::string good = R"({"lang": {"type": "string", "value": "en"}})";
  std::string oversized = good;
  // The padding goes before the final brace, so the text remains valid JSON and only its size can
  // cause the refusal. good is 43 bytes, making this kMaxFileBytes + 43.
  oversized.insert(oversized.size() - 1, std::string(PlayerPrefs::kMaxFileBytes, ' '));
  // One NUL follows a complete object and the other sits inside a string value. They are added as
  // characters because a plain literal converted to std::string would end at the NUL.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {oversized, "larger than"},
      // The parser would stop at the NUL and keep what came before without a word.
      {good + std::string(1, '\0') + R"({"n": {"type": "int", "value": 1}})", "NUL byte"},
      {std::string(R"({"lang": {"type": "string", "value": "e)") + '\0' + R"(n"}})", "NUL byte"},
  };
  for (const auto& [content, reason] : cases) {
    SCOPED_TRACE(reason);
    fs::remove_all(dir);
    fs::create_directories(dir);
    WriteAll(file, content);
    engine::log::Capture capture;
    EXPECT_FALSE(PlayerPrefs::Open(file));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, engine::log::Level::Error);
    EXPECT_TRUE(capture.Contains(reason)) << capture.Lines()[0].text;
    EXPECT_TRUE(capture.Contains("prefs.json.corrupt"));
    EXPECT_FALSE(PlayerPrefs::HasKey("lang"));
    EXPECT_EQ(ReadAll(dir / "prefs.json.corrupt"), content);
    PlayerPrefs::Close();
  }
  // A file of exactly the limit is still read.
  std::string largest = good;
  // Padding of kMaxFileBytes - 43 plus the 43 bytes of good lands exactly on the limit.
  largest.insert(largest.size() - 1, std::string(PlayerPrefs::kMaxFileBytes - good.size(), ' '));
  WriteAll(file, largest);
  EXPECT_TRUE(PlayerPrefs::Open(file));
  EXPECT_EQ(PlayerPrefs::GetString("lang"), "en");
}

TEST_F(PrefsTest, AStaleTemporaryFileIsRemovedAtOpen) {
  WriteAll(file, R"({"n": {"type": "int", "value": 7}})");
  WriteAll(dir / "prefs.json.tmp", R"({"n": {"type": "int", "va)");  // a write killed half-way
  engine::log::Capture capture;
  // The leftover is logged and deleted, yet Open succeeds: the value 7 comes from the intact main
  // file, and the half-written one is never used.
  EXPECT_TRUE(PlayerPrefs::Open(file));
  EXPECT_EQ(PlayerPrefs::GetInt("n"), 7);
  EXPECT_TRUE(capture.Contains("prefs.json.tmp"));
  EXPECT_EQ(Listing(), std::set<std::string>{"prefs.json"});
}

TEST_F(PrefsTest, AKeyHoldsOneTypeAndOtherReadsGiveTheDefault) {
  ASSERT_TRUE(PlayerPrefs::Open(file));
  PlayerPrefs::SetInt("k", 5);
  EXPECT_EQ(PlayerPrefs::GetInt("k", 9), 5);
  EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
  // There is no conversion between types, not even from int to float: 5 is stored, but the default
  // 2.5 comes back.
  EXPECT_EQ(PlayerPrefs::GetFloat("k", 2.5f), 2.5f);
  PlayerPrefs::SetString("k", "5");
  EXPECT_EQ(PlayerPrefs::GetInt("k", 9), 9);
  EXPECT_EQ(PlayerPrefs::GetString("k"), "5");
  PlayerPrefs::SetFloat("k", 1.0f);
  EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
  EXPECT_EQ(PlayerPrefs::GetFloat("k"), 1.0f);
  EXPECT_TRUE(PlayerPrefs::HasKey("k"));
  EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
  EXPECT_EQ(PlayerPrefs::GetString("Lang"), "");  // keys are case-sensitive
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(file));
  EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);  // the type survives the file
  EXPECT_EQ(PlayerPrefs::GetFloat("k"), 1.0f);
}

TEST_F(PrefsTest, DeleteAndDirtyTracking) {
  ASSERT_TRUE(PlayerPrefs::Open(file));
  PlayerPrefs::SetString("a", "1");
  PlayerPrefs::SetString("b", "2");
  PlayerPrefs::SetString("c", "3");
  ASSERT_TRUE(PlayerPrefs::Save());
  PlayerPrefs::SetString("a", "1");  // same value: nothing to write
  PlayerPrefs::DeleteKey("missing");
  // Neither setting an equal value nor deleting an absent key marks the store as changed, so no
  // needless write follows.
  EXPECT_FALSE(PlayerPrefs::Dirty());
  PlayerPrefs::DeleteKey("a");
  EXPECT_TRUE(PlayerPrefs::Dirty());
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  ASSERT_TRUE(PlayerPrefs::FlushIfDirty());
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(file));
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetString("b"), "2");
  PlayerPrefs::DeleteAll();
  ASSERT_TRUE(PlayerPrefs::FlushIfDirty());
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(file));
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_FALSE(PlayerPrefs::HasKey("c"));
}

TEST_F(PrefsTest, InvalidUtf8IsRefusedWithOneLine) {
  ASSERT_TRUE(PlayerPrefs::Open(file));
  PlayerPrefs::SetString("k", "old");
  engine::log::Capture capture;
  PlayerPrefs::SetString("k", "bad \xC0\xAF");  // overlong encoding
  PlayerPrefs::SetString("\xED\xA0\x80", "x");  // a lone surrogate as a key
  // One line for the refused value and one for the refused key.
  EXPECT_EQ(capture.Lines().size(), 2u);
  // A refused write leaves the earlier value in place.
  EXPECT_EQ(PlayerPrefs::GetString("k"), "old");
  EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(PrefsTest, FailedWriteIsReportedOnceAndKeepsTheChanges) {
  WriteAll(dir / "blocker", "a file, not a folder");
  // Open succeeds although nothing can ever be created beneath a regular file; the problem only
  // shows when writing.
  ASSERT_TRUE(PlayerPrefs::Open(dir / "blocker" / "prefs.json"));
  PlayerPrefs::SetInt("n", 1);
  engine::log::Capture capture;
  EXPECT_FALSE(PlayerPrefs::FlushIfDirty());
  EXPECT_FALSE(PlayerPrefs::FlushIfDirty());
  // The second failed flush adds no line, so regular retries would not flood the log. The store
  // stays dirty, keeping the change available for a later attempt.
  EXPECT_EQ(capture.Lines().size(), 1u);
  EXPECT_TRUE(PlayerPrefs::Dirty());
  EXPECT_EQ(PlayerPrefs::GetInt("n"), 1);
}

TEST_F(PrefsTest, WithoutAFileValuesLiveInMemory) {
  PlayerPrefs::Close();
  PlayerPrefs::SetInt("n", 2);
  EXPECT_EQ(PlayerPrefs::GetInt("n"), 2);
  EXPECT_TRUE(PlayerPrefs::FlushIfDirty());  // nothing to write to: not a failure
  // An explicit Save differs from FlushIfDirty here: without a file it reports failure, because
  // the caller asked for a write that can't happen.
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_TRUE(Listing().empty());
}

}  // namespace

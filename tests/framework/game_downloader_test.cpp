// The lobby game tile's downloader, against a stand-in tile: sizes in whole megabytes, progress
// per downloaded key, the demo fill, the game's language pack before its configuration, fish
// tiles without a configuration, and failures that are neither recorded nor shown as done.
#include <gtest/gtest.h>

#include "content_fixture.h"

#include "engine/prefs.h"
#include "framework/assets/test_download.h"
#include "framework/localisation/language.h"

namespace contenttest {
namespace {

// Stands in for the lobby's game tile.
class FakeTile : public engine::Component, public IGameSelectTile {
 public:
  // Sizes are appended rather than overwritten, so a test can check how many reports arrived as
  // well as their values.
  void SetDataSize(float size) override { sizes.push_back(size); }
  // The range is checked on each call, so a report on another scale, such as 0 to 100, fails the
  // test that caused it.
  void UpdatePercentComplete(float percent, float maxValue) override {
    EXPECT_EQ(maxValue, 1.f);
    progress.push_back(percent);
  }
  // The language pack is sampled at the moment the configuration arrives. Looking at it after the
  // run would show that both exist, but not which came first.
  void SetConfig(std::shared_ptr<SlotGameConfigAsset> data) override {
    configs.push_back(data);
    Language* language = Language::Instance();
    gamePackAtConfig = language && language->_currentGameLanguagePack != nullptr;
  }
  // Answered from the flag below, which starts as false, so a test gets a slot tile unless it asks
  // for a fish tile.
  bool IsFishGame() const override { return fish; }

  bool fish = false;
  std::vector<float> sizes;
  std::vector<float> progress;
  std::vector<std::shared_ptr<SlotGameConfigAsset>> configs;
  bool gamePackAtConfig = false;
};

class GameDownloaderTest : public ContentTest {
 protected:
  // The tile and the downloader sit on one object, and that object is what the downloader receives
  // as its game selection. The language preference is set first because the pack name is built
  // from it, as in "Fafafa_en".
  GameDownloaderTest() {
    engine::PlayerPrefs::SetString("lang", "en");
    auto* tileObj = engine::GameObject::Create("GameSelect");
    tile_ = tileObj->AddComponent<FakeTile>();
    downloader_ = tileObj->AddComponent<TestDownload>();
    downloader_->_gameSelect = engine::Handle<engine::GameObject>(tileObj);
    downloader_->DownLoadDoneEvent.AddListener([this] { ++done_; });
  }
  // The preference is stored outside the fixture, so it has to be removed here or the next test
  // would start with it.
  ~GameDownloaderTest() override { engine::PlayerPrefs::DeleteKey("lang"); }
  FakeTile* tile_;
  TestDownload* downloader_;
  int done_ = 0;
};

TEST_F(GameDownloaderTest, TwoKeysReportEachSizeAndProgressThenTheConfiguration) {
  downloader_->_downLoadList = {"SlotGame_Fafafa_Config", "F4_Game"};
  engine::log::Capture log;
  downloader_->Download();
  ASSERT_TRUE(TickUntil([&] { return done_ == 1; }));
  // The log line below gives the first key as 3441 units of size, far less than one megabyte, so
  // its whole-megabyte figure is 0.
  EXPECT_EQ(tile_->sizes, (std::vector<float>{0.f, 0.f})) << "whole megabytes of each key, the second overwriting";
  ASSERT_FALSE(tile_->progress.empty());
  // Progress runs from 0 towards 1 once per downloaded key: it falls back once, at the second key.
  int restarts = 0;
  // Each comparison adds 1 when a value is lower than the one before it. A run such as 0, 0.6, 1,
  // 0, 0.8 therefore counts one restart.
  for (size_t i = 1; i < tile_->progress.size(); ++i) restarts += tile_->progress[i] < tile_->progress[i - 1];
  EXPECT_EQ(restarts, 1);
  ASSERT_EQ(tile_->configs.size(), 1u);
  ASSERT_NE(tile_->configs[0], nullptr);
  EXPECT_EQ(tile_->configs[0]->data["GameName"], "Fafafa");
  EXPECT_TRUE(AssetsManager::IsAssetExist("SlotGame_Fafafa_Config"));
  EXPECT_TRUE(AssetsManager::IsAssetExist("F4_Game"));
  EXPECT_TRUE(log.Contains(">>> Start Download 【SlotGame_Fafafa_Config】 Size：3441"));
  // The fraction is cut off and not rounded: 2999999 is nearly three million but still gives 2.
  EXPECT_EQ(TestDownload::WholeMegabytes(2999999), 2);
}

TEST_F(GameDownloaderTest, ACachedKeyIsSkippedWithoutProgressAndNotRecorded) {
  // Fetching the key in advance fills the cache, so the downloader finds nothing left to transfer.
  auto pre = Packages().DownloadDependenciesAsync({"SlotGame_Fafafa_Config"});
  ASSERT_TRUE(TickUntil([&] { return pre->IsDone(); }));
  downloader_->_downLoadList = {"SlotGame_Fafafa_Config"};
  downloader_->Download();
  ASSERT_TRUE(TickUntil([&] { return done_ == 1; }));
  // A skipped key still reports its size and still leads to a configuration. What it leaves out is
  // progress and the entry that IsAssetExist looks up.
  EXPECT_TRUE(tile_->progress.empty());
  EXPECT_EQ(tile_->sizes, std::vector<float>{0.f});
  EXPECT_FALSE(AssetsManager::IsAssetExist("SlotGame_Fafafa_Config"));
  EXPECT_EQ(tile_->configs.size(), 1u);
}

TEST_F(GameDownloaderTest, DemoModeFillsFromTwoPercentAFrameAndLoadsTwoSecondsLater) {
  // With the key already cached, a normal run would report no progress, as the test above shows.
  // The values collected here therefore come from the demo fill.
  auto pre = Packages().DownloadDependenciesAsync({"SlotGame_Fafafa_Config"});
  ASSERT_TRUE(TickUntil([&] { return pre->IsDone(); }));
  downloader_->_downLoadList = {"SlotGame_Fafafa_Config"};
  downloader_->_demo = true;
  downloader_->_demoDataSize = 42;
  downloader_->Download();
  ASSERT_TRUE(TickUntil([&] { return !tile_->progress.empty() && tile_->progress.back() >= 1.f; }));
  EXPECT_EQ(tile_->sizes.back(), 42.f);
  // Going from 0.02 to 1 in steps of 0.01 takes about 99 values. The looser bound allows for float
  // rounding, and it also keeps the size() - 2 index below valid.
  ASSERT_GT(tile_->progress.size(), 90u);
  EXPECT_FLOAT_EQ(tile_->progress.front(), 0.02f);
  for (size_t i = 1; i < tile_->progress.size(); ++i)
    EXPECT_NEAR(tile_->progress[i] - tile_->progress[i - 1], 0.01f, 1e-4f);
  EXPECT_LT(tile_->progress[tile_->progress.size() - 2], 1.f) << "the last value is the first of 1 or more";
  // The two waits bracket the two-second pause: nothing after 1.9 seconds, the configuration by
  // 2.2 seconds.
  TickSeconds(1.9);
  EXPECT_TRUE(tile_->configs.empty());
  TickSeconds(0.3);
  EXPECT_EQ(tile_->configs.size(), 1u);
}

TEST_F(GameDownloaderTest, AFishTileWithoutALanguageLabelFinishesWithoutAConfiguration) {
  // The flag must be set before Download, since the run asks the tile which kind of game it is.
  tile_->fish = true;
  downloader_->_downLoadList = {"F4_Game"};
  downloader_->Download();
  ASSERT_TRUE(TickUntil([&] { return done_ == 1; }));
  EXPECT_TRUE(tile_->configs.empty());
}

TEST_F(GameDownloaderTest, ASlotTileGetsItsLanguagePackBeforeItsConfiguration) {
  // The Language component has to exist before the download starts, because the pack is loaded
  // into that instance. The label "Fafafa" and the preference "en" together give the package name
  // checked at the end.
  auto* langObj = engine::GameObject::Create("Language");
  langObj->AddComponent<Language>();
  downloader_->_downLoadList = {"SlotGame_Fafafa_Config"};
  downloader_->_addressableLanguageLabel = "Fafafa";
  engine::log::Capture log;
  downloader_->Download();
  ASSERT_TRUE(TickUntil([&] { return done_ == 1; }));
  EXPECT_TRUE(log.Contains("Language開始AB讀取"));
  EXPECT_TRUE(log.Contains("Language讀取OVER"));
  ASSERT_EQ(tile_->configs.size(), 1u);
  EXPECT_TRUE(tile_->gamePackAtConfig) << "the game text table exists before the configuration reaches the tile";
  EXPECT_EQ(Language::Instance()->_currentGameLanguagePack->PackageName, "Fafafa_en");
}

TEST_F(GameDownloaderTest, AFailedDownloadIsNotRecordedAndWiredFailureStopsTheRun) {
  downloader_->_downLoadList = {"Broken_Config"};
  int failed = 0;
  // With a listener on the failure event the run ends there, so done_ stays 0 and no configuration
  // is delivered.
  downloader_->DownLoadFailedEvent.AddListener([&] { ++failed; });
  engine::log::Capture log;
  downloader_->Download();
  ASSERT_TRUE(TickUntil([&] { return failed == 1; }));
  // Half a second more gives a late done event or configuration time to show up before the checks.
  TickSeconds(0.5);
  EXPECT_EQ(done_, 0);
  EXPECT_TRUE(tile_->configs.empty());
  EXPECT_FALSE(AssetsManager::IsAssetExist("Broken_Config"));
  for (float p : tile_->progress) EXPECT_LT(p, 1.f) << "the tile never sees a finished download";
  EXPECT_TRUE(log.Contains("download of 【Broken_Config】 failed"));
}

TEST_F(GameDownloaderTest, GetSizeWaitsForEveryAnswerAndLoadConfigAppliesIt) {
  downloader_->_downLoadList = {"SlotGame_Fafafa_Config", "F4_Game"};
  // The call returns before a size is known, so the list is still empty on the next line.
  downloader_->GetSize();
  EXPECT_TRUE(tile_->sizes.empty());
  ASSERT_TRUE(TickUntil([&] { return !tile_->sizes.empty(); }));
  // One report arrives for the two keys together, unlike Download, which reports once for each
  // key.
  EXPECT_EQ(tile_->sizes, std::vector<float>{0.f});

  // No Download ran in this test, so the record of the key checked below comes from LoadConfig
  // itself.
  downloader_->LoadConfig();
  ASSERT_TRUE(TickUntil([&] { return !tile_->configs.empty(); }));
  EXPECT_EQ(tile_->configs[0]->data["GameName"], "Fafafa");
  EXPECT_TRUE(AssetsManager::IsAssetExist("SlotGame_Fafafa_Config"));
  EXPECT_EQ(done_, 0) << "LoadConfig applies the configuration without the done event";
}

}  // namespace
}  // namespace contenttest

// The content-package service and its scene components: the download queue and its checks
// (failures reported and not recorded, two checks at once keeping each other's keys), loads
// and instances by key, the handle that sizes key lists from the bus, the downloader that moves
// the start-up bar, and the shipped test store itself.
#include <gtest/gtest.h>

#include "content_fixture.h"

#include "engine/packages/catalog.h"
#include "engine/packages/sha256.h"
#include "framework/assets/assets_download.h"
#include "framework/events/message_manager.h"

namespace contenttest {
namespace {

// Each test here queues package keys or asks for assets by key, then ticks the application until a
// callback reports back. The waits are asserted, so a callback that never comes ends the test
// before unset results are read. This fixture supplies the host component that checks and loads
// run on. The second fixture puts a key handle and its downloader on one object and records the
// events they fire. The last test needs neither: it reads the store's package files straight from
// disk.
class AssetsManagerTest : public ContentTest {
 protected:
  AssetsManagerTest() { host_ = engine::GameObject::Create("Host")->AddComponent<LoadSceneHelper>(); }
  engine::Component* host_;
};

// No tick stands between the call and the check, so the callback runs inside CheckDownLoad itself.
// Callers must have the state their callback uses ready before they make the call.
TEST_F(AssetsManagerTest, AnEmptyQueueCallsBackBeforeReturning) {
  bool called = false;
  AssetsManager::CheckDownLoad(host_, [&] { called = true; });
  EXPECT_TRUE(called);
}

// A good key is queued between two failing ones. The check must carry on past the first failure,
// still record the good key, and report false for the run as a whole.
TEST_F(AssetsManagerTest, AFailedDownloadIsReportedAndNotRecorded) {
  AssetsManager::AddDownloadList("Broken_Config");
  AssetsManager::AddDownloadList("SlotGame_Fafafa_Config");
  AssetsManager::AddDownloadList("Missing_Config");
  engine::log::Capture log;
  // An optional tells "not called yet" from "called with false", which a plain bool starting at
  // false could not do for the wait below.
  std::optional<bool> outcome;
  AssetsManager::CheckDownLoad(host_, [&](bool ok) { outcome = ok; });
  ASSERT_TRUE(TickUntil([&] { return outcome.has_value(); }));
  EXPECT_FALSE(*outcome);
  EXPECT_EQ(AssetsManager::DownloadDoneList, std::vector<std::string>{"SlotGame_Fafafa_Config"});
  EXPECT_FALSE(AssetsManager::IsAssetExist("Broken_Config"));
  EXPECT_TRUE(log.Contains("download of 【Broken_Config】 failed"));
  EXPECT_TRUE(log.Contains("download of 【Missing_Config】 failed"));
  EXPECT_FALSE(fs::exists(cache_ / "tampered.pkg"));

  // The plain form still calls back, so a scene change goes on without the broken key.
  AssetsManager::AddDownloadList("Broken_Config");
  bool called = false;
  AssetsManager::CheckDownLoad(host_, [&] { called = true; });
  ASSERT_TRUE(TickUntil([&] { return called; }));
}

// The first check starts with one key, the second key arrives a frame later just before the second
// check, and the third comes after both have started. All three must end up recorded, so a check
// may not work from a copy of the queue taken at its start, and clearing the shared queue must not
// lose a key that is still to be handled.
TEST_F(AssetsManagerTest, ChecksShareTheQueueAndTakeKeysQueuedWhileTheyRun) {
  AssetsManager::AddDownloadList("SlotGame_Fafafa_Config");
  int done = 0;
  AssetsManager::CheckDownLoad(host_, [&] { ++done; });
  app.Tick();
  AssetsManager::AddDownloadList("F4_Game");  // queued while the first check runs
  AssetsManager::CheckDownLoad(host_, [&] { ++done; });
  AssetsManager::AddDownloadList("Fafafa_en");  // queued while both run
  ASSERT_TRUE(TickUntil([&] { return done == 2; }));
  EXPECT_TRUE(AssetsManager::DownloadList.empty()) << "the first check to finish empties the queue";
  for (const char* key : {"SlotGame_Fafafa_Config", "F4_Game", "Fafafa_en"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(AssetsManager::IsAssetExist(key));
  }
}

// Repeats are filtered against the done list, not against the queue. Two adds before anything is
// done give two starts and two done entries; an add after that leaves the queue empty, and
// AddDoneList leaves the count at 2.
TEST_F(AssetsManagerTest, QueueRulesForDoneAndRepeatedKeys) {
  engine::log::Capture log;
  AssetsManager::AddDownloadList("Common");
  AssetsManager::AddDownloadList("Common");
  bool called = false;
  AssetsManager::CheckDownLoad(host_, [&] { called = true; });
  ASSERT_TRUE(TickUntil([&] { return called; }));
  EXPECT_EQ(AssetsManager::DownloadDoneList, (std::vector<std::string>{"Common", "Common"}))
      << "a key queued twice is handled twice";
  EXPECT_EQ(log.Count(">>> Start Download 【Common】"), 2);
  AssetsManager::AddDownloadList("Common");
  EXPECT_TRUE(AssetsManager::DownloadList.empty());
  EXPECT_TRUE(log.Contains(">>> 已載： Common"));
  AssetsManager::AddDoneList("Common");
  EXPECT_EQ(AssetsManager::DownloadDoneList.size(), 2u);
  EXPECT_TRUE(AssetsManager::IsAssetExist("Common"));
  EXPECT_TRUE(log.Contains("目前DownloadDownList長度:2"));
}

TEST_F(AssetsManagerTest, LoadsInstancesAndReleasesByKey) {
  std::shared_ptr<SlotGameConfigAsset> config;
  AssetsManager::LoadAsset<SlotGameConfigAsset>(host_, "SlotGame_Fafafa_Config",
                                                [&](engine::packages::LoadOperation<SlotGameConfigAsset>& op) {
                                                  // A failed ASSERT leaves only this lambda, not the
                                                  // test. The config then stays null and the wait
                                                  // below fails the test instead.
                                                  ASSERT_TRUE(op.Succeeded()) << op.Error();
                                                  config = op.Result();
                                                });
  ASSERT_TRUE(TickUntil([&] { return config != nullptr; }));
  EXPECT_EQ(config->key, "SlotGame_Fafafa_Config");
  EXPECT_EQ(config->data["Cell_Reel_y"], 5);
  // The load holds one reference on the key, and handing the asset to UnLoadAsset takes the count
  // from 1 to 0.
  EXPECT_EQ(Packages().RefCount("SlotGame_Fafafa_Config"), 1);
  AssetsManager::UnLoadAsset(config);
  EXPECT_EQ(Packages().RefCount("SlotGame_Fafafa_Config"), 0);

  // A host that goes away (or goes inactive) never calls back.
  auto* doomed = engine::GameObject::Create("Doomed")->AddComponent<LoadSceneHelper>();
  bool called = false;
  AssetsManager::LoadAsset<SlotGameConfigAsset>(
      doomed, "SlotGame_Fafafa_Config", [&](engine::packages::LoadOperation<SlotGameConfigAsset>&) { called = true; });
  // The host is switched off before any tick, while the load is still pending. Since nothing is
  // expected to happen, the test waits a fixed time instead of for a condition.
  doomed->gameObject().SetActive(false);
  TickSeconds(0.3);
  EXPECT_FALSE(called);

  std::shared_ptr<engine::ui::SpriteAtlas> atlas;
  AssetsManager::LoadAsset<engine::ui::SpriteAtlas>(
      host_, "GameAtlas", [&](engine::packages::LoadOperation<engine::ui::SpriteAtlas>& op) { atlas = op.Result(); });
  ASSERT_TRUE(TickUntil([&] { return atlas != nullptr; }));
  EXPECT_EQ(atlas->name(), "Game");
  EXPECT_TRUE(atlas->HasSprite("Coin"));

  std::optional<bool> failed;
  // The key exists but holds another type. The callback still runs, so a caller has to ask
  // Succeeded before it uses the result.
  AssetsManager::LoadAsset<SlotGameConfigAsset>(
      host_, "Common", [&](engine::packages::LoadOperation<SlotGameConfigAsset>& op) { failed = !op.Succeeded(); });
  ASSERT_TRUE(TickUntil([&] { return failed.has_value(); }));
  EXPECT_TRUE(*failed) << "a key of another type reaches the callback as a failed load";
}

// The verdicts are kept as a list, so a test sees their order and any repeat, not just that one
// was fired.
class AssetsHandleTest : public ContentTest {
 protected:
  AssetsHandleTest() {
    auto* obj = engine::GameObject::Create("Assets");
    downloader_ = obj->AddComponent<AssetsDownload>();
    handle_ = obj->AddComponent<AssetsHandle>();
    handle_->_handlerID = 1001;
    handle_->_downloader = engine::Handle<AssetsDownload>(downloader_);
    handle_->start.AddListener([this] { ++started_; });
    handle_->NeedToDownload.AddListener([this] { verdicts_.push_back("need"); });
    handle_->DontNeedToDownload.AddListener([this] { verdicts_.push_back("none"); });
    // This has to follow the ID, the downloader and the listeners: the start event fires during
    // this frame, and a listener added later would leave started_ at 0.
    app.Tick();  // the first frame binds the handle
  }
  AssetsDownload* downloader_;
  AssetsHandle* handle_;
  int started_ = 0;
  std::vector<std::string> verdicts_;
};

// ID 7 belongs to no handle here, so its key is dropped. The repeated key is dropped as well,
// unlike in the AssetsManager queue, which leaves one entry from three calls.
TEST_F(AssetsHandleTest, KeysReachTheDownloaderOnlyWithTheHandlersID) {
  EXPECT_EQ(started_, 1);
  AssetsHandle::AddDownload(1001, "LobbyLanguage_en");
  AssetsHandle::AddDownload(7, "Other");
  AssetsHandle::AddDownload(1001, "LobbyLanguage_en");
  EXPECT_EQ(downloader_->_downLoadList, std::vector<std::string>{"LobbyLanguage_en"});
}

TEST_F(AssetsHandleTest, SizeChecksWaitThreeSecondsAndEachCountsAfresh) {
  AssetsHandle::StartCheckAssetSize({"SlotGame_Fafafa_Config", "LobbyLanguage_en"});
  TickSeconds(2.9);
  EXPECT_TRUE(verdicts_.empty());
  TickSeconds(0.3);
  // One key that needs downloading is enough for "need", even beside a built-in one, and the event
  // fires once for the list, not once per key.
  EXPECT_EQ(verdicts_, std::vector<std::string>{"need"});
  EXPECT_EQ(handle_->checkList, (std::vector<std::string>{"SlotGame_Fafafa_Config", "LobbyLanguage_en"}));

  // A second check on the same handle: built-in keys only, so nothing to download.
  AssetsHandle::StartCheckAssetSize({"LobbyLanguage_en", "GlobalSettingProfile", "Logo"});
  TickSeconds(3.2);
  EXPECT_EQ(verdicts_, (std::vector<std::string>{"need", "none"}));
  // The count is 3, not 5: the two answers of the first check are not carried over, and neither is
  // its download size.
  EXPECT_EQ(handle_->respondCount, 3);
  EXPECT_EQ(handle_->downLoadSize, 0);

  // Neither event comes even after the full wait, so code that waits for a verdict must not start
  // a check without keys.
  AssetsHandle::StartCheckAssetSize({});
  TickSeconds(3.2);
  EXPECT_EQ(verdicts_.size(), 2u) << "an empty list fires neither";
}

TEST_F(AssetsHandleTest, DownloaderMovesTheStartUpBarAndFiresDone) {
  std::vector<std::pair<float, std::string>> bar;
  auto listener = engine::Callback<float, std::string>::From([&](float p, std::string d) { bar.emplace_back(p, d); });
  KvetCore::MessageManager::AddListener("PercentageUpd", listener);
  SceneProgressComponentHelper::UpdateLogoPercentage(0.2f, "Bundle Processing...");
  int done = 0;
  downloader_->DownLoadDoneEvent.AddListener([&] { ++done; });
  downloader_->AddToDownloadList("SlotGame_Fafafa_Config");
  engine::log::Capture log;
  downloader_->Download();
  ASSERT_TRUE(TickUntil([&] { return done == 1; }));
  // The callback writes into a vector local to this test, so it must be taken off the message
  // manager before that vector goes away.
  KvetCore::MessageManager::RemoveListener("PercentageUpd", listener);
  ASSERT_GE(bar.size(), 3u);
  for (size_t i = 1; i < bar.size(); ++i) {
    // The bar must rise with each report, so even a repeated value fails. It starts from the 0.2
    // set above and the download may take it no further than 0.6, with a small allowance for float
    // rounding.
    EXPECT_GT(bar[i].first, bar[i - 1].first);
    EXPECT_LE(bar[i].first, 0.6f + 1e-6f);
  }
  EXPECT_NE(bar.back().second.find("Bundle Downloading: Asset_SlotGame_Fafafa_Config"), std::string::npos);
  EXPECT_TRUE(log.Contains("【Bundle Downloading】 Asset_SlotGame_Fafafa_Config..."));
  EXPECT_TRUE(AssetsManager::IsAssetExist("SlotGame_Fafafa_Config"));
}

// The same failing key is run twice. Without a failure listener the run ends in the done event and
// the other key is still fetched; with one, only the failure event fires.
TEST_F(AssetsHandleTest, AFailedKeyFiresTheFailureEventWhenWired) {
  int done = 0, failed = 0;
  downloader_->DownLoadDoneEvent.AddListener([&] { ++done; });
  downloader_->AddToDownloadList("Broken_Config");
  downloader_->AddToDownloadList("Common");
  downloader_->Download();
  ASSERT_TRUE(TickUntil([&] { return done == 1; })) << "unwired, the run finishes as before";
  EXPECT_FALSE(AssetsManager::IsAssetExist("Broken_Config"));
  EXPECT_TRUE(AssetsManager::IsAssetExist("Common"));

  downloader_->DownLoadFailedEvent.AddListener([&] { ++failed; });
  // No key is added again, so the failed one must still be on the downloader's list for this run
  // to try it.
  downloader_->Download();
  ASSERT_TRUE(TickUntil([&] { return failed == 1; }));
  // The extra half second would let a late done event show up; without it the check could pass too
  // early.
  TickSeconds(0.5);
  EXPECT_EQ(done, 1) << "wired, the failure replaces the finish";
}

TEST(ShippedTestStore, MatchesItsCatalogue) {
  std::string error;
  auto catalog = engine::packages::Catalog::Load(StoreDir() / "catalog.json", &error);
  ASSERT_TRUE(catalog) << error;
  for (const auto& [name, info] : catalog->Packages()) {
    // Built-in packages and the two named ones are left out; the rest must match the catalogue in
    // both size and hash.
    if (info.builtin || name == "tampered" || name == "absent") continue;
    SCOPED_TRACE(name);
    // Binary mode keeps the bytes as stored. Text mode can translate line endings on some
    // platforms, which would change both size and hash. A file that cannot be opened reads as
    // empty and shows up as a mismatch.
    std::ifstream in(StoreDir() / (name + ".pkg"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.size(), info.size);
    EXPECT_EQ(engine::packages::Sha256::Hex(bytes), info.sha256) << "rebuild the store's catalogue";
  }
}

}  // namespace
}  // namespace contenttest

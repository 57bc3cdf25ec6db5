// A game whose package is not on the machine yet, as a player meets it in the whole client
// against the local test server: the tile shows its download button; pressing it asks for the
// download, confirming shows the ring over the tile while the tile's downloader fetches the
// package from the server's package store; the game's texts and configuration arrive and the game
// starts from the tile. The shipped package is also checked against the files it is built from.
#include <gtest/gtest.h>

#include "launch_client.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/packages/archive.h"
#include "engine/packages/content_packages.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/system_info.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "framework/assets/assets_manager.h"
#include "framework/localisation/language.h"
#include "framework/ui/gauges.h"

namespace {

namespace fs = std::filesystem;
using engine::packages::ContentPackages;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class GameDownloadTest : public launchtest::LaunchClient {
 protected:
  GameDownloadTest() {
    cache_ = fs::temp_directory_path() /
             ("varemo-download-test-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    serverOptions.packageStore = std::string(VAREMO_ASSETS_DIR) + "/RemoteStore";
    AssetsManager::DownloadDoneList.clear();
  }
  ~GameDownloadTest() override {
    ContentPackages::SetDefaultLocations("", "");
    ContentPackages::SetDefault(nullptr);
    std::error_code ec;
    fs::remove_all(cache_, ec);
  }

  // Boots online with the packages downloaded from the server into an empty cache.
  void BootWithPackageStore() {
    GoOnline(varemo::testserver::Script::Default(), launchtest::kSessionToken);
    ContentPackages::SetDefaultLocations(server->PackageStoreUrl(), cache_);
    ContentPackages::SetDefault(nullptr);
    ASSERT_NE(engine::SceneData::LoadScene("StartUp"), nullptr);
    ASSERT_TRUE(RunUntil([this] { return lobbies == 1 && engine::Find("LobbyCanvas") != nullptr; }, 30));
    ASSERT_TRUE(RunUntil([] { return engine::Find("LogoCanvas") == nullptr; }, 5)) << "the logo screen went";
    ASSERT_TRUE(RunUntil([] { return launchtest::PlayerAccountData::GoldCoin() > 0; }, 5));
  }

  // Drags the row until the tile is well inside the screen.
  void ScrollTo(const std::string& tile) {
    const float width = static_cast<float>(engine::SystemInfo::ScreenWidth());
    for (int drags = 0; drags < 20; ++drags) {
      const auto at = engine::ui::PointerInput::ScreenPointOf(tile);
      ASSERT_TRUE(at) << "no tile " << tile;
      if (at->x > 150 && at->x < width - 150) return;
      engine::ui::PointerInput::Drag(engine::Vec2{width / 2 + 200, at->y}, engine::Vec2{width / 2 - 200, at->y}, 8);
      RunFor(1);
    }
  }

  fs::path cache_;
};

TEST_F(GameDownloadTest, ATileDownloadsItsGameFromTheServerWithItsRingAndTheGameStarts) {
  BootWithPackageStore();
  const std::string tilePath = "LobbyCanvas/GameList/Tiles/GameSelect_111";
  ScrollTo(tilePath);
  GameSelect* tile = Tile("GameSelect_111");
  ASSERT_NE(tile, nullptr);
  EXPECT_EQ(tile->State(), GameSelect::GameState::NeedDownload);
  ASSERT_NE(engine::Find(tilePath + "/Download"), nullptr) << "the download button shows";
  EXPECT_EQ(engine::Find(tilePath + "/Mask"), nullptr);
  EXPECT_TRUE(server->PackagesServed().empty());

  engine::ui::PointerInput::ClickOn(tilePath + "/Download");
  const std::string confirm = "DialogCanvas/MessageBoxRoot/MessageBox/Box/Frame/ButtonRight";
  ASSERT_TRUE(RunUntil([&] { return engine::Find(confirm) != nullptr; }, 2)) << "the download is asked for";
  EXPECT_TRUE(server->PackagesServed().empty()) << "nothing downloads before the player confirms";
  engine::ui::PointerInput::ClickOn(confirm);
  RunFor(0.1);
  EXPECT_EQ(tile->State(), GameSelect::GameState::Downloading);
  engine::GameObject* ringObject = engine::Find(tilePath + "/Mask/Ring");
  ASSERT_NE(ringObject, nullptr) << "the ring shows over the tile";
  ASSERT_NE(ringObject->GetComponent<CircleSlider>(), nullptr);
  // The ring stays over the tile until the package is in; the tile takes no start meanwhile.
  int framesWithoutRing = 0;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (tile->State() == GameSelect::GameState::Downloading && !ringObject->ActiveInHierarchy())
          ++framesWithoutRing;
        return !GameSelect::_isDownloading;
      },
      20))
      << "the download ended";
  EXPECT_EQ(framesWithoutRing, 0);
  EXPECT_EQ(server->PackagesServed(), (std::vector<std::string>{"game_111.pkg"}));
  EXPECT_TRUE(
      log.Contains(">>> Start Download 【SlotGameConfig_111】 Size：" +
                   std::to_string(fs::file_size(std::string(VAREMO_ASSETS_DIR) + "/RemoteStore/game_111.pkg"))));
  EXPECT_EQ(tile->State(), GameSelect::GameState::AlreadyDownload);
  EXPECT_EQ(engine::Find(tilePath + "/Mask"), nullptr) << "the mask went";
  EXPECT_EQ(engine::Find(tilePath + "/Download"), nullptr);
  EXPECT_TRUE(AssetsManager::IsAssetExist("SlotGameConfig_111"));
  EXPECT_NE(engine::PlayerPrefs::GetString(Language::_downloadedPrefKey, "").find("Game111"), std::string::npos)
      << "the game is remembered for the next boot's check";
  EXPECT_TRUE(log.Contains("Language讀取OVER"));
  EXPECT_FALSE(log.Contains("此關尚無LanguageConfig")) << "the game's language pack came with the package";

  // The currency chooser draws above the lobby's canvas and below the stacked panels.
  engine::GameObject* chooser = engine::Find("CoinSelect");
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->GetComponent<engine::ui::Canvas>()->sortingOrder, 5);
  // The lobby's camera canvases take the services scene's camera, which their scenes cannot name.
  ASSERT_NE(engine::ui::Camera::Main(), nullptr);
  EXPECT_EQ(chooser->GetComponent<engine::ui::Canvas>()->worldCamera.Get(), engine::ui::Camera::Main());
  EXPECT_EQ(engine::Find("LobbyCanvas")->GetComponent<engine::ui::Canvas>()->worldCamera.Get(),
            engine::ui::Camera::Main());
  Start("GameSelect_111", "Gold");
  EXPECT_TRUE(RunUntil([&] { return log.Contains("[GameSelect] game 111 is ready"); }, 20));
  ASSERT_NE(Language::Instance(), nullptr);
  EXPECT_EQ(Language::Instance()->GetText("Game111_Title"), "Machine 111") << "the game's text table is the package's";
  EXPECT_FALSE(log.Contains("unknown component type"));
}

TEST(GamePackage, TheShippedPackageHoldsTheFilesItIsBuiltFromAndMatchesTheCatalogue) {
  const fs::path assets = VAREMO_ASSETS_DIR;
  const std::string bytes = ReadAll(assets / "RemoteStore/game_111.pkg");
  auto archive = engine::packages::PackageArchive::Parse(bytes, "game_111");
  ASSERT_TRUE(archive);
  const std::pair<const char*, const char*> files[] = {
      {"SlotConfig/SlotGameConfig_111.json", "SlotConfig/SlotGameConfig_111.json"},
      {"Language/Game111_en.json", "RemoteSources/game_111/Language/Game111_en.json"},
      {"Language/Game111_zh.json", "RemoteSources/game_111/Language/Game111_zh.json"},
  };
  for (const auto& [inner, outer] : files) {
    const std::string* packed = archive->File(inner);
    ASSERT_NE(packed, nullptr) << inner;
    EXPECT_EQ(*packed, ReadAll(assets / outer)) << inner << " changed: run scripts/build_packages.py";
  }
  auto catalog = engine::packages::Catalog::Load(assets / "catalog.json");
  ASSERT_TRUE(catalog);
  const engine::packages::PackageInfo* info = catalog->FindPackage("game_111");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->size, bytes.size()) << "run scripts/build_packages.py";
}

}  // namespace

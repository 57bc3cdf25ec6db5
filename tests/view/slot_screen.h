#pragma once
// A slot machine as the player sees it, for the window tests: the lobby's launch road by clicks
// (the row dragged until the tile shows, the tile, gold, confirm), the bet-level panel closed and
// a spin played by clicks, and the painted picture checked against the engine's own layout: every
// reel cell shows its symbol, the spin button is drawn and nothing opaque covers the reels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "engine/object.h"
#include "engine/resources.h"
#include "engine/scene_data.h"
#include "engine/system_info.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/view/painter.h"
#include "framework/account/player_account_data.h"
#include "lobby/hub/ui_coin_select.h"
#include "lobby/hub/ui_lobby.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_game_config.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_line_manager.h"
#include "slot/reels/slot_reel_manager.h"
#include "support/in_process_client.h"
#include "tools/lobby_server/test_server.h"
#include "view/picture_checks.h"

namespace clienttest {

inline constexpr int kSlotWidth = 1280, kSlotHeight = 720;

/// The picture rectangle of an interface object in the slot tests' 1280 x 720 picture.
inline Box SlotPictureBoxOf(engine::GameObject& o) { return PictureBoxOf(o, kSlotHeight); }

/// The pixels of a box, row by row (for telling two cells' pictures apart).
inline std::vector<Rgb> Crop(const engine::view::Painter& p, Box b) {
  std::vector<Rgb> out;
  for (int y = std::max(0, b.y0); y < std::min(p.Height(), b.y1); ++y)
    for (int x = std::max(0, b.x0); x < std::min(p.Width(), b.x1); ++x) out.push_back(p.Pixel(x, y));
  return out;
}

/// One reel cell in view: its box and the symbol picture it shows.
struct ReelCell {
  Box box;
  std::string sprite;
  Rgb fill;
};

class SlotScreenClient : public InProcessClient {
 protected:
  SlotScreenClient() { UILobby::_isFristLoginIn = false; }  // no activity pop-up over the tiles
  ~SlotScreenClient() override {
    UILobby::_isFristLoginIn = true;
    app.reset();
    SlotUtility::ClearCurrentSlotConfig();
  }

  /// Online against the local server drawing `machine`'s spins from its configuration.
  void GoOnlineDrawing(int machine, int32_t seed = 1) {
    varemo::testserver::Script script = varemo::testserver::Script::Default();
    std::string error;
    script.slotMachine = varemo::testserver::SlotMachineDraw::FromJson(
        *engine::Resources::LoadJson(SlotGameConfig::AssetPath(machine)), &error);
    ASSERT_TRUE(script.slotMachine) << error;
    script.slotSeed = seed;
    GoOnline(std::move(script));
  }

  /// The lobby's launch road: the row dragged until the tile shows, the tile, the coin, confirm;
  /// then the bet-level panel the machine opens is closed with its close button.
  void EnterFromTile(int machine) {
    ASSERT_TRUE(RunUntil([] { return engine::Find("LobbyCanvas/GameList/Tiles") != nullptr; }, 30));
    RunFor(1);
    const std::string tile = "LobbyCanvas/GameList/Tiles/GameSelect_" + std::to_string(machine);
    ASSERT_NE(engine::Find(tile), nullptr) << tile;
    const float width = static_cast<float>(engine::SystemInfo::ScreenWidth());
    for (int drags = 0; drags < 20; ++drags) {
      const auto at = engine::ui::PointerInput::ScreenPointOf(tile);
      ASSERT_TRUE(at) << tile;
      if (at->x > 100 && at->x < width - 100) break;
      engine::ui::PointerInput::Drag(engine::Vec2{width / 2 + 200, at->y}, engine::Vec2{width / 2 - 200, at->y}, 8);
      RunFor(1);
    }
    engine::ui::PointerInput::ClickOn(tile);
    ASSERT_TRUE(RunUntil([] { return UICoinSelect::Instance.Get() && UICoinSelect::Instance.Get()->IsOpen(); }, 2))
        << "the tile opened the currency chooser";
    engine::ui::PointerInput::ClickOn("CoinSelect/Panel/Gold");
    RunFor(0.1);
    engine::ui::PointerInput::ClickOn("CoinSelect/Panel/Confirm");
    CloseBetLevelPanel();
  }

  /// The bet-level panel the machine opens at entry, closed with its close button.
  void CloseBetLevelPanel() {
    ASSERT_TRUE(RunUntil([] { return SlotGameManager::Instance() != nullptr; }, 20)) << "the machine's scene loaded";
    ASSERT_TRUE(RunUntil(
        [] {
          engine::GameObject* p = engine::Find("UISlotBetLevel/Panel/ButtonClose");
          return p && p->ActiveInHierarchy();
        },
        10))
        << "the bet-level panel opened with the machine";
    RunFor(0.5);
    engine::Handle<engine::GameObject> panel(engine::Find("UISlotBetLevel"));
    engine::ui::PointerInput::ClickOn("UISlotBetLevel/Panel/ButtonClose");
    ASSERT_TRUE(RunUntil([panel] { return panel && !panel->ActiveSelf(); }, 5)) << "the close button took the click";
    RunFor(1);
  }

  /// One spin by a click on the spin button, run until the machine waits for the next one.
  void SpinOnce() {
    engine::ui::PointerInput::ClickOn("SlotGameUI/BottomBar/ButtonSpin");
    RunFor(0.7);
    WaitForTheSpinsEnd();
  }

  /// Runs until the spin under way has been played and the machine waits for the next one.
  void WaitForTheSpinsEnd() {
    ASSERT_TRUE(RunUntil(
        [] {
          SlotGameManager* s = SlotGameManager::Instance();
          return s && !s->isSpining && !SlotProcessManager::Instance()->IsRunning();
        },
        60))
        << "the spin was played";
    RunFor(1);
  }

  /// Checks that the win lines on show are drawn: the middle of every stretch of each line shows
  /// the line's colour.
  void ExpectWinLinesOnScreen(const std::string& what) {
    engine::view::Painter painter(kSlotWidth, kSlotHeight, VAREMO_ASSETS_DIR);
    ASSERT_TRUE(painter.Ok()) << painter.Error();
    painter.Paint();
    ASSERT_NE(SlotLineManager::instance, nullptr);
    const std::vector<PaylineRenderer*> lines = SlotLineManager::instance->ShownLines();
    ASSERT_FALSE(lines.empty()) << what;
    for (PaylineRenderer* line : lines) {
      const engine::ui::Camera* camera = engine::ui::RectTransformUtility::EventCameraOf(line->gameObject());
      const Rgb colour = Bytes(line->VisibleColor());
      for (size_t i = 1; i < line->points.size(); ++i) {
        const engine::Vec3 middle = (line->points[i - 1] + line->points[i]) * 0.5f;
        const engine::Vec2 at = engine::ui::RectTransformUtility::WorldToScreenPoint(camera, middle);
        const int x = static_cast<int>(at.x), y = kSlotHeight - static_cast<int>(at.y);
        EXPECT_GT(CountIn(painter, Box{x - 2, y - 2, x + 3, y + 3}, colour, 8), 0)
            << what << ": the line " << line->gameObject().Name() << " at (" << x << ", " << y << ")";
      }
    }
  }

  /// The reel set's window in the picture.
  static Box ReelWindow() {
    auto* reels = engine::FindObjectOfType<SlotReelManager>();
    EXPECT_NE(reels, nullptr);
    if (!reels || !reels->_viewport) return Box{0, 0, 0, 0};
    return SlotPictureBoxOf(*reels->_viewport.Get());
  }

  /// The shown reel cells whose centre lies in the reels' window (`inView`) or outside it.
  static std::vector<ReelCell> Cells(bool inView) {
    const Box window = ReelWindow();
    std::vector<ReelCell> cells;
    for (SlotReelItem* item : engine::FindObjectsOfType<SlotReelItem>()) {
      if (!item->gameObject().ActiveInHierarchy() || !item->_image) continue;
      const Box b = SlotPictureBoxOf(item->gameObject());
      if (window.Contains((b.x0 + b.x1) / 2.f, (b.y0 + b.y1) / 2.f) != inView) continue;
      const auto& sprite = item->_image->sprite();
      // Without a picture a symbol is a tile in its name's colour, tinted by the image's colour.
      const engine::Color tint = item->_image->VisibleColor();
      const engine::Color tile = sprite ? engine::view::PlaceholderColor(sprite->name) : engine::Color{1, 1, 1, 1};
      cells.push_back(ReelCell{b, sprite ? sprite->name : std::string(),
                               Bytes({tile.r * tint.r, tile.g * tint.g, tile.b * tint.b, tile.a * tint.a})});
    }
    return cells;
  }
  static std::vector<ReelCell> CellsInView() { return Cells(true); }

  /// Checks the machine's screen: the reel cells (`cellCount` of them), the spin button and, with
  /// `withBalance`, the balance of the interface's player strip.
  void ExpectMachineOnScreen(const std::string& what, bool withBalance = true, size_t cellCount = 15) {
    engine::view::Painter painter(kSlotWidth, kSlotHeight, VAREMO_ASSETS_DIR);
    ASSERT_TRUE(painter.Ok()) << painter.Error();
    painter.Paint();

    const std::vector<ReelCell> cells = CellsInView();
    ASSERT_EQ(cells.size(), cellCount) << what << ": every reel cell in the window";
    std::map<std::string, std::vector<Rgb>> pictures;
    for (const ReelCell& c : cells) {
      SCOPED_TRACE(what + " cell " + c.sprite);
      ASSERT_FALSE(c.sprite.empty()) << "every cell shows a symbol";
      EXPECT_GT(c.box.Area(), 100 * 100);
      // The cell's picture is drawn over most of its box: nothing opaque lies over the reels.
      EXPECT_GT(CountIn(painter, c.box, c.fill, 8), c.box.Area() * 6 / 10);
      pictures.emplace(c.sprite, Crop(painter, c.box));
    }
    // The cells waiting above or below the window are clipped by it: none shows beside the reels.
    const Box window = ReelWindow();
    for (const ReelCell& c : Cells(false)) {
      const Box above{c.box.x0, c.box.y0, c.box.x1, std::min(c.box.y1, window.y0)};
      const Box below{c.box.x0, std::max(c.box.y0, window.y1), c.box.x1, c.box.y1};
      for (const Box& part : {above, below})
        EXPECT_LT(CountIn(painter, part, c.fill, 8), part.Area() / 20 + 1)
            << what << ": cell " << c.sprite << " drawn outside the reels' window";
    }
    // Beside the reels the machine's own background shows, not what lies behind the machine (the
    // lobby): the margin left of the window, below the top row and above the bottom bar, is one colour.
    const Box margin{0, window.y0, window.x0, window.y1};
    std::map<std::tuple<int, int, int>, int> colours;
    for (int y = margin.y0; y < margin.y1; ++y)
      for (int x = margin.x0; x < margin.x1; ++x) {
        const Rgb px = painter.Pixel(x, y);
        ++colours[{px.r, px.g, px.b}];
      }
    int mostCommon = 0;
    for (const auto& [colour, n] : colours) mostCommon = std::max(mostCommon, n);
    EXPECT_GT(mostCommon, margin.Area() * 9 / 10)
        << what << ": the margin beside the reels is the machine's background";
    // Cells with different symbols look different (their pictures or their labels).
    ASSERT_GE(pictures.size(), 2u) << what;
    for (auto a = pictures.begin(); a != pictures.end(); ++a)
      for (auto b = std::next(a); b != pictures.end(); ++b)
        EXPECT_NE(a->second, b->second) << what << ": " << a->first << " and " << b->first << " look the same";

    engine::GameObject* spin = engine::Find("SlotGameUI/BottomBar/ButtonSpin");
    ASSERT_NE(spin, nullptr);
    const Box spinBox = SlotPictureBoxOf(*spin);
    // A machine with spin-button art shows it over the button (a tile in the sprite's colour
    // without a picture); otherwise the button's own colour.
    engine::GameObject* art =
        spin->transform().Find("Image") ? &spin->transform().Find("Image")->gameObject() : nullptr;
    const engine::ui::Image* face =
        art ? art->GetComponent<engine::ui::Image>() : spin->GetComponent<engine::ui::Image>();
    ASSERT_NE(face, nullptr);
    engine::Color spinTint = face->VisibleColor();
    if (art && face->sprite()) {
      const engine::Color tile = engine::view::PlaceholderColor(face->sprite()->name);
      spinTint = {tile.r * spinTint.r, tile.g * spinTint.g, tile.b * spinTint.b, tile.a * spinTint.a};
    }
    const Rgb spinColour = Bytes(spinTint);
    EXPECT_GT(CountIn(painter, spinBox, spinColour, 8), spinBox.Area() * 8 / 10) << what << ": the spin button";

    if (!withBalance) return;
    // The balance text of the interface's player strip is drawn where it stands.
    using Zolv::Varemo::DataStructure::PlayerAccountData;
    const std::string balance = fmt::format("{:.2f}", PlayerAccountData::CurrentCurrencyBalance());
    engine::ui::Text* shown = nullptr;
    for (engine::ui::Text* t : engine::FindObjectsOfType<engine::ui::Text>())
      if (t->gameObject().ActiveInHierarchy() &&
          t->gameObject().GetComponentInParent<engine::ui::Canvas>() != nullptr) {
        std::string plain = t->VisibleText();
        plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
        if (plain == balance) shown = t;
      }
    ASSERT_NE(shown, nullptr) << what << ": the balance " << balance << " is shown";
    const Box textBox = SlotPictureBoxOf(shown->gameObject());
    EXPECT_GT(CountIn(painter, textBox, Bytes(shown->VisibleColor()), 40), 20) << what << ": the balance is drawn";
  }
};

}  // namespace clienttest

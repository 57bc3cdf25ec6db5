#pragma once
// The news and activity pages handed to the news panel, and the click actions that the banner
// carousel and the news panel share (open the shop, start a game, the activity jump).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/fields.h"
#include "engine/ui/sprite.h"
#include "framework/ui/stackable_ui.h"

/// One designer-made news page: its tab caption, its picture and what tapping it does.
struct LobbyEventUILayoutData {
  /// The tab's caption (a language key, or the text itself).
  std::string TabTitle;
  /// The page picture.
  std::shared_ptr<const engine::ui::Sprite> EventImage;
  /// A LobbyAdvertAction value.
  int32_t Action = 0;
  /// The action's parameter (a game ID for the game action).
  std::string ActionParam;
  void ReadFields(engine::Fields& fields);
};

/// Open data of the news and activity panels: the pages, in tab order.
class LobbyEventUIData : public StackableInfoBase {
 public:
  std::vector<LobbyEventUILayoutData> LayoutDatas;
  void ReadFields(engine::Fields& fields);
};

/// What tapping a banner or a news page does.
class LobbyAdvertAction {
 public:
  /// The action values carried by adverts and news pages.
  enum Kind : int32_t { Shop = 0, Game = 1, Activity = 2 };

  /// Runs an action: 0 opens the shop on its coin page, 1 broadcasts "OnStartGame" with `param`,
  /// 2 only logs the activity jump; any other value does nothing.
  static void Run(int32_t action, const std::string& param);
};

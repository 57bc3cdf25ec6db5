#pragma once
// The lobby scene's main screen. It wires the feature buttons to their stacked panels, builds the
// game tiles from the designer's display order and catalogue, routes "OnStartGame" (a game ID as
// decimal text) to the matching tile, keeps the page dots under the tile list in step with its
// scroll bar, plays the feature icons' "Unlock" animation in a loop, and opens the activity panel
// once per run of the application after a short delay.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "framework/ui/lists.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/inbox/inbox_ui_data.h"
#include "lobby/news/lobby_event_data.h"
#include "lobby/rank/rank_ui_data.h"

namespace lbyproto {
class GetMessageRsp;
}

class GameSelect;

/// A catalogue entry of the tile list: a game and its tile template.
struct GameSelectData {
  /// The game ID.
  int32_t ID = 0;
  /// Whether the tile shows its jackpot ticker.
  bool ShowJP = false;
  /// The tile's template (carries a GameSelect).
  engine::TemplateRef Obj;
  void ReadFields(engine::Fields& fields);
};

/// A created tile and the game it was made for.
struct GameSelectButton {
  int32_t ID = 0;
  engine::Handle<GameSelect> Btn;
};

/// The shop's opening pages.
enum class ShopOpenPage : int32_t { Coin = 0, Emerald = 1, Boostme = 2 };

/// The page of a scene's or a caller's page number; an unknown number opens the coin page.
ShopOpenPage ShopPageOf(int32_t page);

/// Open data of the shop panel: the page it opens on.
class LobbyShopUIData : public StackableInfoBase {
 public:
  ShopOpenPage Page = ShopOpenPage::Coin;
};

/// Open data of the chat panel: the kind of chat it opens on.
class LobbyChatUIData : public StackableInfoBase {
 public:
  /// The chat kinds.
  enum class Type : int32_t { Preset = 0 };
  Type ChatType = Type::Preset;
};

/// Open data of the VIP panel.
class LobbyVipUIData : public StackableInfoBase {};

/// Gift and request counts of a collect list, for the inbox badges.
struct InboxCounts {
  int32_t gifts = 0;
  int32_t requests = 0;
  bool operator==(const InboxCounts&) const = default;
};

/// The lobby's main screen.
class UILobby : public engine::Component {
 public:
  engine::Handle<engine::ui::Button> ButtonInbox, ButtonNews, ButtonRank, ButtonChat, ButtonVIP, ButtonMain,
      ButtonTreasure, ButtonActivity;
  /// The feature icons that play the unlock animation, in order.
  std::vector<engine::Handle<engine::Animator>> IconList;
  /// Shown by the treasure button.
  engine::Handle<engine::GameObject> _treasureObj;
  /// The scroll bar of the tile list (value 0 to 1).
  engine::Handle<engine::ui::Slider> _gameSelectScroll;
  /// Parent of the created tiles.
  engine::Handle<engine::GameObject> _gameConnect;
  /// The page-dot row under the tile list.
  engine::Handle<UIIndexState> _state;
  /// Number of page dots.
  int32_t _totalState = 0;
  /// Game IDs in display order.
  std::vector<int32_t> GameSelectSort;
  /// The tile catalogue.
  std::vector<GameSelectData> GameSelectList;
  /// The designer-made news and activity pages handed to the news panel.
  std::shared_ptr<LobbyEventUIData> TestNewsData = std::make_shared<LobbyEventUIData>();
  /// Delay before the first-run activity popup, in seconds of game time.
  float _adDelaySeconds = 1.f;
  /// The created tiles, one per built entry of GameSelectSort.
  std::vector<GameSelectButton> GameSelectButtonList;

  /// True until the first-run activity popup has been shown in this run of the application.
  static inline bool _isFristLoginIn = true;

  /// The bus handler of "OnStartGame": the tile whose ID as decimal text equals `s` downloads
  /// or starts its game; nothing when no tile matches or it is downloading.
  void OnStartGame(const std::string& s, const engine::Boxed& o);
  /// The scroll bar's listener: highlights the page dot of the scroll value.
  void OnGameScrollValueChange(float scrollValue);
  /// Starts the icon loop (restarting it when it runs).
  void PlayIconAnimation();

  /// Asks for the collect list, sets the inbox badges and opens the inbox.
  void OnPressButtonInbox();
  /// Opens the news panel.
  void OnPressButtonNews();
  /// Opens the rank panel on today's lists.
  void OnPressButtonRank();
  /// Opens the chat panel on the preset messages.
  void OnPressButtonChat();
  /// Opens the VIP panel.
  void OnPressButtonVip();
  /// Opens the profile panel with name editing allowed.
  void OnPressButtonMain();
  /// Shows the treasure object.
  void OnPressTreasure();
  /// Opens the activity panel.
  void OnPressActivity();
  /// Opens the shop on a page (a ShopOpenPage value); on the top layer outside the lobby.
  void OnPressButtonShop(int32_t page);

  /// The dot highlighted at a scroll value with `total` dots; -1 when there are no dots.
  static int32_t DotIndex(float scrollValue, int32_t total);
  /// The badge counts of a collect list: unclaimed rewards and gifts, and friend requests.
  static InboxCounts CountInbox(const lbyproto::GetMessageRsp& reply);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void InitButtons();
  void RemoveButtons();
  void AddListeners();
  void InitState();
  void InitGameSelectObj();
  void OnCollectList(const lbyproto::GetMessageRsp& reply);
  void OnScrollArgument(const nlohmann::json& value);
  void ShowFirstRunActivity();
  engine::Routine IconLoop();

  engine::ScopedConnection _startGame;
  engine::RoutineHandle _iconRoutine;
};

/// Lets data name the shop pages by their member names.
template <>
struct engine::EnumNames<ShopOpenPage> {
  static std::optional<ShopOpenPage> Parse(std::string_view name);
};

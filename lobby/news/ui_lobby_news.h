#pragma once
// The news and activity panel: a column of title tabs beside a flip view of the pages'
// pictures. A page stays `_changeDuration` seconds before the next one flips in by itself; a
// vertical drag on the picture flips to the next or previous page and a tap on a tab shows its
// page. Tapping the picture runs the page's action (shop, game start, activity jump) and closes
// the panel. Each opening rebuilds the tabs from the open data (LobbyEventUIData) and starts at
// the first page. The hub opens it from the news button ("Lobby_Event_V3") and from the
// activity button and the first-run popup ("Lobby_Activity").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/delegate.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/sprite.h"
#include "engine/ui/toggle.h"
#include "framework/ui/input_relays.h"
#include "framework/ui/lists.h"
#include "framework/ui/paging.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/news/lobby_event_data.h"

/// The news and activity panel.
class UILobbyNews : public StackableUIBase {
 public:
  /// Height of one tab row in the tab column's content.
  static constexpr float kTabRowHeight = 129.1f;

  /// The flip view of the pages' pictures.
  engine::Handle<UIFlipPage> _fliper;
  /// Seconds a page stays before the automatic change.
  float _changeDuration = 5.f;
  /// Reports drag states on the picture.
  engine::Handle<UIDragRecognizer> _dragDetector;
  /// Parent of the tabs (a ToggleGroup on it makes them exclusive).
  engine::Handle<engine::GameObject> _tabRoot;
  /// The tab template.
  engine::Handle<HighLightTab> _tabObj;
  /// Where the first tab stands (its local position).
  engine::Handle<engine::GameObject> _posTabStart;
  /// Vertical step between tabs.
  float _posTabVerticleOffset = -130.f;
  /// The tab column's scroll content.
  engine::Handle<engine::GameObject> _content;

  /// The created tabs' toggles, in page order.
  std::vector<engine::Handle<engine::ui::Toggle>> _tabs;
  /// When the next automatic change is due (wall clock, milliseconds).
  int64_t _changeNewsTime = 0;
  /// The pages' pictures and the pages.
  std::vector<std::shared_ptr<const engine::ui::Sprite>> _currentSprites;
  std::vector<LobbyEventUILayoutData> _eventDatas;

  /// The current page.
  int32_t CurrentSpriteIndex() const { return _currentSpriteIndex; }
  /// Sets the current page, wrapping: past the end is 0, below 0 the last page.
  void SetCurrentSpriteIndex(int32_t value);
  /// The page after / before the current one, wrapping.
  int32_t NextSpriteIndex() const;
  int32_t PriviousSpriteIndex() const;

  /// The scene the panel lives in ("Lobby_Activity" when it is in none).
  std::string UIName() const override;
  /// Takes the pages from the open data, rebuilds the tabs and shows the first page.
  void UpdateUI() override;

  /// The next / previous page (wrapping), by switching its tab on.
  void AddIndex();
  void MinusIndex();
  /// Shows page `index` and restarts the automatic-change wait.
  void LoadPanelSprite(int32_t index);
  /// The picture's tap: runs the current page's action and closes the panel. The release of a
  /// drag past the flip threshold is a swipe, not a tap: it only flips.
  void OnClickADEvent();
  /// The drag detector's listener.
  void OnDragStateChange(UIDragRecognizer::DragState state);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void RebuildTabs();
  void RemoveTabListeners();
  void RestartWait();
  int32_t PageCount() const { return static_cast<int32_t>(_eventDatas.size()); }

  int32_t _currentSpriteIndex = 0;
  std::vector<engine::Callback<const nlohmann::json&>> _tabListeners;
  engine::Callback<UIDragRecognizer::DragState> _dragListener;
  bool _swiping = false;  // a drag on the picture is past the flip threshold
};

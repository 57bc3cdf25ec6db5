#pragma once
// The rank panel's open data: the tab it opens on.
#include <cstdint>

#include "framework/ui/stackable_ui.h"

/// Open data of the rank panel.
class LobbyRankUIData : public StackableInfoBase {
 public:
  /// The periods of the lists: the day's and the week's.
  enum class TabType : int32_t { Today = 0, Week = 1 };
  LobbyRankUIData() = default;
  explicit LobbyRankUIData(TabType tab) : CurrentTab(tab) {}
  /// The tab shown.
  TabType CurrentTab = TabType::Today;
};

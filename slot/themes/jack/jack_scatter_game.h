#pragma once
// The Jack theme's hold-and-spin feature for its scatter win: the any game with the Jack
// variant's count (7 gives 3 spins), total, pinning on every reel group's stop and its end.
#include "slot/themes/mine/mine_any_game.h"

/// The Jack scatter hold-and-spin ("JackScatterGameProcessLayout" in templates).
class JackScatterGameProcessLayout : public MineAnyGameProcessLayout {
 public:
  JackScatterGameProcessLayout() { jackVariant_ = true; }
  void ReadFields(engine::Fields& fields) override;
};

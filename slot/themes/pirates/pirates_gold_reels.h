#pragma once
// The Pirates machine's gold cells and power reels: gold backgrounds behind every reel holding
// gold while the reels spin (hidden reel by reel as they stop), a gold overlay over each gold reel
// at the stop, the gold-run win display when three, four or five whole gold reels stand side by
// side, and the bet-level frames with their power effects. The data comes with the panel record
// of each spin ("CollectData"); a server result carries none, and nothing shows.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/handle.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "slot/engine/whells_data.h"
#include "slot/themes/collect/slot_collect.h"

/// The frames of one bet level and that level's power effect.
struct LevelFrame {
  std::vector<engine::Handle<engine::ui::Image>> frams;
  engine::Handle<engine::Animator> framesEffect;
  void ReadFields(engine::Fields& f);
};

/// The Pirates gold and power presentation ("SlotPiratesCollectController" in templates).
class SlotPiratesCollectController : public SlotCollectBase {
 public:
  /// One overlay laid at the last stop: its reel, its template entry and its anchor row.
  struct GoldOverlay {
    int32_t reel = 0, type = 0, row = 0;
    /// The index into the line manager's cells the overlay stands on.
    int32_t cellIndex = 0;
  };

  /// The first controller initialised (the free game unbinds and rebinds it).
  static SlotPiratesCollectController* instance;
  /// Parent of the overlays (none: the reel set's content, else this object).
  engine::Handle<engine::GameObject> ReelsContont;
  /// The lit look of a level frame ("Atlas/Sprite").
  std::string framesState;
  /// The frames by bet level.
  std::vector<LevelFrame> lvFrame;
  /// The current bet level.
  int32_t Lv = 0;
  /// The panel record of the spin in hand.
  WhellsData whellsData;
  /// The overlays: entry 0 for gold starting at the top row, entry 1 for the others.
  std::vector<engine::TemplateRef> goldReel;
  /// The overlays of the last stop, and where they stand.
  std::vector<engine::Handle<engine::GameObject>> goldReels;
  std::vector<GoldOverlay> goldOverlays;
  /// One gold background, and the backgrounds built per reel.
  engine::TemplateRef goldBG;
  std::vector<std::vector<engine::Handle<engine::GameObject>>> goldBGList;
  /// The gold-run display: trigger "start", integer "type"; its win text.
  engine::Handle<engine::Animator> goldReelWinAnim;
  engine::Handle<engine::ui::Text> goldReelWinText;
  /// Each reel's start and stop seconds (the reel set's settings when it has one).
  std::vector<float> startTimeList, stopTimeList;

  void Init() override;
  void SetCollectData(const std::string& s, const engine::Boxed& o) override;
  void BindEvent() override;
  void UnBindEvent() override;
  /// "SetGameLevel": lights the frames up to the level.
  void SetLvFrameState(const std::string& s, const engine::Boxed& o);
  /// "StopSpin": hides the backgrounds reel by reel, plays the stop's power effects, lays the overlays.
  void StopSpin(const std::string& s, const engine::Boxed& o);
  /// "ShowAwardIcon": the win's power effects and the gold run.
  void ShowResult(const std::string& s, const engine::Boxed& o);
  /// Waits `time` seconds, then shows or hides every object of `tempList`.
  engine::Routine GoldBGControl(std::vector<engine::Handle<engine::GameObject>> tempList, float time, bool enable);
  /// The gold-run type of a panel's gold reels (0: reels 1-3, 1: reels 1-4, 2: all five), or -1.
  static int32_t GoldRunType(const std::vector<goldReelsItem>& goldReels);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnDestroy() override;

 private:
  void PlayPower(int32_t value);
};

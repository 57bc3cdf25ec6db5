#pragma once
// The records the reels share: motion states and kinds, the per-reel motion settings, the reel
// set's layout data, the cell records of a reel group, the spin kinds and the coin-flight record
// the gold collection sends. The machine's reel settings, layout and frame conditions are read from
// the reel-set template (assets/Prefabs/Slot/Reels_<machine>.json).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "framework/ui/fly_coin_msg.h"
#include "slot/engine/slot_enums.h"
#include "slot/session/slot_layers.h"

/// The motion state of a reel.
enum class ReelType : int32_t { Stop = 0, Rolling = 1, RollingStop = 2 };

/// The kind of a landing reel; selects its stop cue.
enum class ReelKind : int32_t { Normal = 0, Wild = 1, Scatter = 2, Bonus = 3, FreeGame = 4, ANY = 5, Special = 6 };

/// A normal spin, or a cash-reel spin whose reels from the third on stop late on a fixed schedule.
enum class SpinType : int32_t { Normal = 0, CashReelSpin = 1 };

/// The reel kind a symbol type lands as.
ReelKind ReelKindOf(SlotIconType type);

/// Per-reel motion settings (speeds and distances in layout units per frame at 60 frames a second).
struct ReelLayoutData {
  /// Height of one cell.
  float GridHight = 170;
  /// Seconds waited before this reel starts (after the previous one started).
  float StartSecond = 0.1f;
  /// Seconds after the stop request at which this reel starts landing.
  float StopSecond = 0.5f;
  /// Speed factor while this reel is an anticipation reel.
  float SpeedScale = 1;
  /// Rolling speed.
  float Speed = 170;
  /// Landing overshoot depth, as a fraction of one cell.
  float Damping = 0.3f;
  /// Speed of the overshoot move.
  float DampingSpeed = 17;
  /// Speed of the move back from the overshoot.
  float Resiliency = 51;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// One condition of an anticipation frame.
enum class SlotFrameReelConditionType : int32_t { Total = 0, InSingleReel = 1, ContinousReel = 2 };

/// One symbol count an anticipation frame needs.
struct SlotFrameConditionValue {
  std::string Name;
  int32_t IconID = 0;
  int32_t Count = 0;
  SlotFrameReelConditionType AllowType = SlotFrameReelConditionType::Total;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// One anticipation frame: its object, layer, game mode and conditions (all must hold).
struct SlotFrameData {
  std::string Name;
  /// The frame object's template (none: the frame passes without an object to show).
  engine::TemplateRef SlotFrameObject;
  /// The machine layer the frame is drawn on; a frame that names none takes the reel layout's
  /// CallGameFrameLayer.
  SlotLayerType FrameLayer = SlotLayerType::L07_Spacing;
  bool OwnFrameLayer = false;
  /// The game mode in which the frame applies; None: every mode.
  CurrentSlotGameType GameType = CurrentSlotGameType::None;
  std::vector<SlotFrameConditionValue> TriggerValue;
  /// Editor data, not read.
  std::vector<int32_t> ShowInGameLevel;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// A machine's anticipation frames.
struct SlotIconFrameConfig {
  std::vector<SlotFrameData> CallGameFrames;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f) { f.Read("CallGameFrames", CallGameFrames); }
};

/// The machine's layout: viewport, content, cell size and spacing, the skin objects and the pay
/// table, effect templates, frames.
struct SlotGameLayoutData {
  engine::Vec2 ViewportOffset{0, 0}, ViewportSize{850, 510}, ContentOffset{0, 0}, ContentSize{850, 510};
  int32_t ReelBottomOffset = 0;
  float IconWidth = 170, IconHeight = 170, GroupSpacingVerticle = 0, SpacingVerticle = 0, SpacingHorizontal = 0;
  /// The skin objects the skin loader puts on their layers (each may be none).
  engine::TemplateRef BackgroundObject, SlotFrameObject, ForegroundObject, DressObject;
  /// The pay table the interface shows: its picture and its language key (each may be none).
  std::shared_ptr<const engine::ui::Sprite> PayTableImage;
  std::string PayTableText;
  /// The plain and the big win-effect templates.
  engine::TemplateRef AwardEffectObj, AwardBigEffectObj;
  /// The layers the win effects and the anticipation frames are drawn on.
  SlotLayerType AwardEffectLayer = SlotLayerType::L07_Spacing;
  SlotLayerType CallGameFrameLayer = SlotLayerType::L07_Spacing;
  /// The anticipation frames.
  SlotIconFrameConfig FrameConfig;
  /// Reads the record from machine data.
  void ReadFields(engine::Fields& f);
};

/// The cells of one reel group, top row first.
struct ImageGroup {
  /// Symbol ID per row (as last written by the reel controller).
  std::vector<int32_t> _imageIndex;
  /// Drawing weight per row (top row heaviest).
  std::vector<int32_t> _layer;
  /// Logo value per row.
  std::vector<int32_t> _logos;
  /// The cell images.
  std::vector<engine::Handle<engine::ui::Image>> _group;
  /// The cells' value labels.
  std::vector<engine::Handle<engine::ui::Text>> _text;
  /// Number of rows.
  int Count() const { return static_cast<int>(_group.size()); }
};

/// One written cell of the final panel (win bookkeeping).
struct ImageItem {
  /// The cell index on the panel.
  int32_t _pos = 0;
  /// The row weight.
  int32_t _layer = 0;
  /// The cell image.
  engine::Handle<engine::ui::Image> _image;
  /// The symbol ID.
  int32_t _imageIndex = 0;
  /// The symbol extends over several rows.
  bool IsExtend = false;
};

namespace engine {
/// Frame conditions name their kind by text.
template <>
struct EnumNames<SlotFrameReelConditionType> {
  static std::optional<SlotFrameReelConditionType> Parse(std::string_view name);
};
/// Frames name their game mode by text.
template <>
struct EnumNames<CurrentSlotGameType> {
  static std::optional<CurrentSlotGameType> Parse(std::string_view name);
};
}  // namespace engine

/*
 * Fills the reels' motion, layout and frame records from machine data and maps symbol types and
 * enum texts to the values the reels use. The layout reader pulls in the frame records and then
 * completes their layers from its own. The quoted keys are the names used in the data, so a
 * respelled key no longer matches it.
 */
#include "slot/reels/reel_data.h"

#include "framework/ui/ui_fields.h"

ReelKind ReelKindOf(SlotIconType type) {
  switch (type) {
    case SlotIconType::Wild: return ReelKind::Wild;
    case SlotIconType::Scatter: return ReelKind::Scatter;
    case SlotIconType::Bonus: return ReelKind::Bonus;
    case SlotIconType::FreeGame: return ReelKind::FreeGame;
    case SlotIconType::ANY: return ReelKind::ANY;
    case SlotIconType::Custom: return ReelKind::Special;
    // Every symbol type not listed above lands as a normal reel, including one added to the enum
    // later.
    default: return ReelKind::Normal;
  }
}

void ReelLayoutData::ReadFields(engine::Fields& f) {
  f.Read("GridHight", GridHight);
  f.Read("StartSecond", StartSecond);
  f.Read("StopSecond", StopSecond);
  f.Read("SpeedScale", SpeedScale);
  f.Read("Speed", Speed);
  f.Read("Damping", Damping);
  f.Read("DampingSpeed", DampingSpeed);
  f.Read("Resiliency", Resiliency);
}

void SlotFrameConditionValue::ReadFields(engine::Fields& f) {
  f.Read("Name", Name);
  f.Read("IconID", IconID);
  f.Read("Count", Count);
  f.Read("AllowType", AllowType);
}

void SlotFrameData::ReadFields(engine::Fields& f) {
  f.Read("Name", Name);
  f.Read("SlotFrameObject", SlotFrameObject);
  // Keeps whether the data named a layer. The value alone cannot tell, since a frame may name the
  // very layer that is the default.
  OwnFrameLayer = f.Read("FrameLayer", FrameLayer);
  f.Read("GameType", GameType);
  f.Read("TriggerValue", TriggerValue);
  f.Read("ShowInGameLevel", ShowInGameLevel);
}

void SlotGameLayoutData::ReadFields(engine::Fields& f) {
  f.Read("ViewportOffset", ViewportOffset);
  f.Read("ViewportSize", ViewportSize);
  f.Read("ContentOffset", ContentOffset);
  f.Read("ContentSize", ContentSize);
  f.Read("ReelBottomOffset", ReelBottomOffset);
  f.Read("IconWidth", IconWidth);
  f.Read("IconHeight", IconHeight);
  f.Read("GroupSpacingVerticle", GroupSpacingVerticle);
  f.Read("SpacingVerticle", SpacingVerticle);
  f.Read("SpacingHorizontal", SpacingHorizontal);
  f.Read("BackgroundObject", BackgroundObject);
  ReadSpriteField(f, "PayTableImage", PayTableImage);
  f.Read("PayTableText", PayTableText);
  f.Read("SlotFrameObject", SlotFrameObject);
  f.Read("ForegroundObject", ForegroundObject);
  f.Read("DressObject", DressObject);
  f.Read("AwardEffectObj", AwardEffectObj);
  f.Read("AwardBigEffectObj", AwardBigEffectObj);
  f.Read("AwardEffectLayer", AwardEffectLayer);
  f.Read("CallGameFrameLayer", CallGameFrameLayer);
  f.Read("FrameConfig", FrameConfig);
  // Runs after both CallGameFrameLayer and FrameConfig are read, because a frame's own reader
  // cannot see the layout. A frame that named its layer keeps it.
  for (SlotFrameData& frame : FrameConfig.CallGameFrames)
    if (!frame.OwnFrameLayer) frame.FrameLayer = CallGameFrameLayer;
}

namespace engine {
// The match is exact, including case and the spelling "ContinousReel"; other text gives no value.
std::optional<SlotFrameReelConditionType> EnumNames<SlotFrameReelConditionType>::Parse(std::string_view name) {
  if (name == "Total") return SlotFrameReelConditionType::Total;
  if (name == "InSingleReel") return SlotFrameReelConditionType::InSingleReel;
  if (name == "ContinousReel") return SlotFrameReelConditionType::ContinousReel;
  return std::nullopt;
}
std::optional<CurrentSlotGameType> EnumNames<CurrentSlotGameType>::Parse(std::string_view name) {
  // Compares with the ToString name of the values 0 to 7, so the names are not repeated here. A
  // mode numbered above 7 is found only if this bound is raised.
  for (int i = 0; i <= 7; ++i)
    if (ToString(static_cast<CurrentSlotGameType>(i)) == name) return static_cast<CurrentSlotGameType>(i);
  return std::nullopt;
}
}  // namespace engine

/*
 * Scans each spin's panel for collect icons and starts the cash-reel presentation when enough have
 * landed. SlotCollectBase receives the panel and passes it to the virtual CheckCollectState;
 * SlotCashReelCollect implements the scan there and calls hooks that the machine controllers
 * override. The scan leaves its counts in aleardyCollectObjs and the cell positions in godIndex,
 * which the Egypt trails read later. Start binds the events before it builds the rule table and
 * the cell positions.
 */
#include "slot/themes/collect/slot_collect.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "engine/fields.h"
#include "engine/log.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/slot_utility.h"
#include "slot/engine/whells_data.h"
#include "slot/reels/reel_data.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_manager.h"
#include "slot/slot_events.h"
#include "slot/themes/common/layout_bindings.h"

namespace {

constexpr int32_t kReels = 5;
constexpr int32_t kScanReels = 2;
constexpr int32_t kRows = 3;

// The integer at the start of a bus text, or `fallback`.
int32_t ParseInt(const std::string& s, int32_t fallback) {
  // The text is read as a decimal number and cut towards zero, so "2.7" gives 2; text without a
  // leading number gives the fallback.
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  return end == s.c_str() ? fallback : static_cast<int32_t>(v);
}

// Redraws the idle reels for the current bet level when the machine has a reel builder.
void ReskinReels() {
  if (SlotReelManager* manager = SlotReelManager::instance) manager->UpdateGroupToDefault();
}

}  // namespace

void listCollectObjData::ReadFields(engine::Fields& f) {
  f.Read("SpriteIndex", SpriteIndex);
  f.Read("CollectCount", CollectCount);
}

// ---- SlotCollectBase ----

void SlotCollectBase::ReadFields(engine::Fields& fields) { fields.Read("listCollectObjDatas", listCollectObjDatas); }

void SlotCollectBase::Awake() {
  // This connection is kept apart from bindings_, so UnBindEvent does not drop it and panels keep
  // arriving until OnDestroy.
  collectBinding_ = TriggerManager::Connect(
      TriggerIDCollection::SlotReelController::CollectData,
      TriggerCallBack::Bound(this, [this](const std::string& s, const engine::Boxed& o) { SetCollectData(s, o); }), {});
}

void SlotCollectBase::Start() {
  BindEvent();
  Init();
}

// The callbacks capture this object, so both sets of connections have to be released before it
// goes away.
void SlotCollectBase::OnDestroy() {
  UnBindEvent();
  collectBinding_.Reset();
}

void SlotCollectBase::Init() {
  listCollectObj.clear();
  for (const listCollectObjData& rule : listCollectObjDatas)
    listCollectObj.emplace(rule.SpriteIndex, rule.CollectCount);
  _reelList.clear();
  _reelPos.clear();
  SlotReelManager* manager = SlotReelManager::instance;
  SlotReelControl* control = manager ? manager->_controller.Get() : nullptr;
  // The rules are already filled at this point, so without a reel controller the scan still works
  // and only the cell positions are missing.
  if (!control) return;
  _reelList = control->reelList;
  for (const engine::Handle<SlotReel>& reel : _reelList) {
    if (!reel || reel->_imageGroup.empty()) continue;
    // Positions are looked up later as 3 x reel + row, which relies on each reel adding three
    // images, in row order.
    for (const auto& image : reel->_imageGroup.front()._group)
      if (image) _reelPos.push_back(image->transform().Position());
  }
}

void SlotCollectBase::SetCollectData(const std::string&, const engine::Boxed& o) {
  const WhellsData* panel = o.As<WhellsData>();
  // A payload of another type leaves the previous panel in place and starts no scan.
  if (!panel) {
    engine::log::Warning("[{}] CollectData without a panel ({}); nothing collected", name(), o.TypeName());
    return;
  }
  reelData = panel->whell;
  std::string text;
  for (size_t i = 0; i < reelData.size(); ++i) text += (i ? "," : "") + std::to_string(reelData[i]);
  engine::log::Info("SetCollectData[{}]", text);
  CheckCollectState();
}

// ---- the cash-reel scan ----

void SlotCashReelCollect::BindEvent() {
  // ResetReels is virtual, so this one binding also reaches the overrides in derived controllers,
  // which must not bind the event a second time.
  themes::BindEvent(bindings_, static_cast<SlotCashReelCollect*>(this),
                    TriggerIDCollection::SlotReelController::ResetReel, &SlotCashReelCollect::ResetReels);
}

void SlotCashReelCollect::ResetReels(const std::string&, const engine::Boxed&) {
  TriggerManager::Broadcast(slot_events::kCashReelSpin, TriggerType::UnTrigger);
  aleardyCollectObjs.clear();
  godIndex.clear();
}

void SlotCashReelCollect::CheckCollectState() {
  // The call is virtual as well, so a new scan also clears the Dragon label or hides the Egypt
  // trails.
  ResetReels("", {});
  bool first = true;
  for (int32_t reel = 0; reel < kScanReels; ++reel) {
    for (int32_t row = 0; row < kRows; ++row) {
      // The panel is stored row by row with five reels to a row, while p counts reel by reel: reel
      // 1, row 2 is cell 1 + 5 x 2 = 11 but position 3 x 1 + 2 = 5.
      const size_t cell = static_cast<size_t>(reel + kReels * row);
      if (cell >= reelData.size()) continue;
      const int32_t icon = reelData[cell];
      const auto rule = listCollectObj.find(icon);
      if (rule == listCollectObj.end()) continue;
      const int32_t p = kRows * reel + row;
      auto counted = aleardyCollectObjs.find(icon);
      if (counted != aleardyCollectObjs.end()) {
        // Every further occurrence is compared with the requirement: the presentation starts
        // once for each occurrence from the required one on.
        godIndex.push_back(p);
        // With a required count of 3 and four matching icons, the first is recorded as 1, the
        // second makes 2, and the third and fourth each start a routine.
        if (++counted->second >= rule->second) {
          OnCollectReached(icon);
          // Counted up before the routine starts, so CashReelPending is true from here on. An
          // override of CashReelSpin must count down exactly once, or the flag never clears.
          ++pendingCashReels_;
          StartCoroutine(CashReelSpin(icon));
        }
        continue;
      }
      // The first occurrence of the first distinct collect icon is recorded, never compared;
      // a different collect icon met later is ignored.
      if (first) {
        aleardyCollectObjs.emplace(icon, 1);
        godIndex.push_back(p);
        OnFirstCollect(icon);
      }
      first = false;
    }
  }
}

engine::Routine SlotCashReelCollect::CashReelSpin(int32_t /*SpriteIndex*/) {
  // Real time is used, so a changed game time scale does not stretch or shorten the wait.
  co_await engine::WaitForSecondsRealtime{2.5f};
  --pendingCashReels_;
  ReskinReels();
  TriggerManager::Broadcast(slot_events::kCashReelSpin, TriggerType::Trigger);
}

// ---- Dragon ----

void SlotDragonCollectController::ReadFields(engine::Fields& fields) {
  SlotCollectBase::ReadFields(fields);
  fields.Read("MultiWild", MultiWild);
  fields.Read("MultiWildEffect", MultiWildEffect);
  fields.Read("SFXID", SFXID);
}

void SlotDragonCollectController::Init() {
  SlotCollectBase::Init();
  if (engine::ui::Text* label = MultiWild.Get()) label->SetText("");
}

void SlotDragonCollectController::BindEvent() {
  // The base call keeps the ResetReel binding, without which the label would not be cleared
  // between spins.
  SlotCashReelCollect::BindEvent();
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotReelController::ShowMultiWild,
                    &SlotDragonCollectController::ShowMultiWild);
  themes::BindEvent(bindings_, this, slot_events::kListenSingleReel, &SlotDragonCollectController::ListenSingleReel);
}

void SlotDragonCollectController::ResetReels(const std::string& s, const engine::Boxed& o) {
  SlotCashReelCollect::ResetReels(s, o);
  if (engine::ui::Text* label = MultiWild.Get()) label->SetText("");
}

void SlotDragonCollectController::ShowMultiWild(const std::string& s, const engine::Boxed&) {
  const int32_t multiWild = ParseInt(s, 0);
  if (multiWild == -1) {
    if (multiWild_) StopCoroutine(multiWild_);
    if (engine::ui::Text* label = MultiWild.Get()) label->SetText("");
    return;
  }
  // Zero, other negative values and text without a number (read as 0) leave the label unchanged.
  if (multiWild <= 0) return;
  // The lambda captures nothing and takes its values as parameters, because captures would die
  // with the temporary lambda while the coroutine is still waiting. A text of "5" shows "x5" after
  // 2.5 + 0.4 = 2.9 seconds.
  multiWild_ = StartCoroutine([](SlotDragonCollectController* self, int32_t value) -> engine::Routine {
    co_await engine::WaitForSecondsRealtime{2.5f};
    if (engine::effects::ParticleSystem* effect = self->MultiWildEffect.Get()) effect->Play();
    TriggerManager::Broadcast(slot_events::kSlot008_004, TriggerType::Trigger);
    co_await engine::WaitForSecondsRealtime{0.4f};
    if (engine::ui::Text* label = self->MultiWild.Get()) label->SetText("x" + std::to_string(value));
  }(this, multiWild));
}

void SlotDragonCollectController::ListenSingleReel(const std::string& s, const engine::Boxed& o) {
  // Reel 0 restarts the sequence; the fallback of -1 keeps unreadable text from doing so.
  if (ParseInt(s, -1) == 0) SFCount = 0;
  const auto* icons = o.As<std::vector<int32_t>>();
  if (!icons || SFXID.empty()) return;
  for (int32_t icon : *icons) {
    if (icon != 12) continue;
    // SFCount is public, so it is clamped to the list; the empty check above keeps size() - 1 from
    // wrapping around.
    const size_t at = std::min(static_cast<size_t>(std::max(SFCount, 0)), SFXID.size() - 1);
    // With the default suffixes 6, 7, 8, successive reels holding icon 12 send slot008_006,
    // slot008_007 and slot008_008, and further ones repeat the last. The break limits a reel to
    // one sound.
    TriggerManager::Broadcast(slot_events::kSlot008_00 + std::to_string(SFXID[at]), TriggerType::Trigger);
    if (SFCount < static_cast<int32_t>(SFXID.size()) - 1) ++SFCount;
    break;
  }
}

// ---- Egypt ----

void EgyptCollectController::ReadFields(engine::Fields& fields) {
  SlotCollectBase::ReadFields(fields);
  fields.Read("cashReel", cashReel);
  fields.Read("smallTrail", smallTrail);
  fields.Read("bigTrail", bigTrail);
  fields.Read("iconSprite", iconSprite);
  fields.Read("iconObj", iconObj);
}

const char* EgyptCollectController::ColorName(int32_t icon) {
  switch (icon) {
    case 0: return "yellow";
    case 1: return "red";
    case 2: return "blue";
    case 3: return "green";
    default: return "";
  }
}

void EgyptCollectController::ResetReels(const std::string& s, const engine::Boxed& o) {
  SlotCashReelCollect::ResetReels(s, o);
  for (const engine::Handle<engine::Animator>& trail : smallTrail)
    if (trail) trail->gameObject().SetActive(false);
  if (bigTrail) bigTrail->gameObject().SetActive(false);
}

void EgyptCollectController::ChangeColor(int32_t icon) {
  // An icon outside the list matches no index, so all skins are hidden.
  for (size_t i = 0; i < cashReel.size(); ++i)
    if (engine::GameObject* skin = cashReel[i].Get()) skin->SetActive(static_cast<int32_t>(i) == icon);
}

void EgyptCollectController::OnCollectReached(int32_t /*icon*/) {
  // Sent during the scan itself, not after the 2.5 s wait of the routine.
  TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::SetSpinType, TriggerType::Trigger, "",
                            engine::Boxed(SpinType::CashReelSpin));
}

engine::Routine EgyptCollectController::CashReelSpin(int32_t SpriteIndex) {
  const std::string color = ColorName(SpriteIndex);
  // Only icons 0 to 3 have a colour name; any other icon uses entry 0, which also keeps a negative
  // index out of the cast.
  const size_t slot = color.empty() ? 0 : static_cast<size_t>(SpriteIndex);
  // Icon 12's picture and object are replaced before the wait, so they are in place when
  // ReskinReels redraws the reels. An iconObj list shorter than iconSprite gives an empty path.
  if (SlotUtility::HasCurrentSlotConfig() && slot < iconSprite.size())
    SlotUtility::SetIconData(BetLadder::LevelID(), 12, iconSprite[slot], slot < iconObj.size() ? iconObj[slot] : "");
  co_await engine::WaitForSecondsRealtime{2.5f};
  --pendingCashReels_;
  ReskinReels();
  TriggerManager::Broadcast(slot_events::kCashReelSpin, TriggerType::Trigger);
  for (size_t i = 0; i < smallTrail.size(); ++i) {
    engine::Animator* trail = smallTrail[i].Get();
    if (!trail) continue;
    trail->gameObject().SetActive(true);
    // Trail i goes to the i-th collected cell: godIndex {0, 2, 4} means reel 0 rows 0 and 2, then
    // reel 1 row 1. The bounds are tested because a reset during the wait empties godIndex while
    // this routine runs on.
    if (i < godIndex.size() && static_cast<size_t>(godIndex[i]) < _reelPos.size())
      trail->transform().SetPosition(_reelPos[static_cast<size_t>(godIndex[i])]);
    trail->SetTrigger(color);
  }
  if (engine::Animator* big = bigTrail.Get()) {
    big->gameObject().SetActive(true);
    big->SetTrigger(color);
  }
}

// ---- Jack ----

void SlotJackCollectController::ReadFields(engine::Fields& fields) {
  SlotCollectBase::ReadFields(fields);
  fields.Read("animator", animator);
}

void SlotJackCollectController::BindEvent() {
  // This controller derives directly from SlotCollectBase, so it has no ResetReel binding, and its
  // empty SetCollectData ignores the panels that still arrive.
  themes::BindEvent(bindings_, this, slot_events::kSlotJackSceneEffect, &SlotJackCollectController::SceneEffect);
}

void SlotJackCollectController::SceneEffect(const std::string&, const engine::Boxed&) {
  if (engine::Animator* a = animator.Get()) a->SetTrigger("Win");
}

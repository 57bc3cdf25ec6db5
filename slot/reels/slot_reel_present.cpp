// Win presentation of the reel controller: the winning cells' animations and effects, the line
// drawing, the gold collection, pinning and the effect cycle.
#include <algorithm>

#include "engine/animator.h"
#include "engine/log.h"
#include "engine/time.h"
#include "framework/assets/pool.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_line_manager.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_manager.h"
#include "slot/session/slot_layers.h"
#include "slot/slot_events.h"

namespace {
// Gives null for a cell without an image or an animator, so the callers below test the result and
// skip such cells.
engine::Animator* CellAnimator(const ImageItem& item) {
  return item._image ? item._image->gameObject().GetComponentInChildren<engine::Animator>(true) : nullptr;
}
// An absent group counts as not containing the cell, so callers can ask about any group number
// without checking that it exists.
bool InGroup(const std::map<int32_t, std::vector<int32_t>>& groups, int32_t g, int32_t cell) {
  auto it = groups.find(g);
  return it != groups.end() && std::find(it->second.begin(), it->second.end(), cell) != it->second.end();
}
}  // namespace

// Fires `aniName` on each cell's animator. Extended symbols also get their layer as the "Pos"
// integer, which other cells leave untouched.
void SlotReelControl::PlayAwardEffect(const std::vector<ImageItem>& items, const std::string& aniName) {
  for (const ImageItem& item : items) {
    engine::Animator* animator = CellAnimator(item);
    if (!animator) continue;
    animator->SetTrigger(aniName);
    if (item.IsExtend) animator->SetInteger("Pos", item._layer);
  }
}

// Moves the winning animators out of their cells onto the centre layer. Each moved object is first
// noted in `needClearObj`, the list that also holds the coins made by ShowGoldCollect.
void SlotReelControl::SetAwardEffectLayer(const std::vector<ImageItem>& items) {
  LayerManager* layers = LayerManager::Instance();
  for (const ImageItem& item : items) {
    engine::Animator* animator = CellAnimator(item);
    if (!animator) continue;
    needClearObj.emplace_back(&animator->gameObject());
    // The winning symbol's animation is drawn above the reels' frames, where it stays in place.
    if (layers) layers->AttachToRoot(SlotLayerType::L06_Center, _gameOrderIndex, animator->transform(), true);
  }
}

// Plays the win in two steps: wilds at once, then after `delay` the other symbols, the move to the
// upper layer and the frame effects. The delay is 0 unless a wild is among the winning cells on
// machine 112 (5 s) or 114 (0.75 s).
void SlotReelControl::ShowAwardEffect() {
  _wildItem.clear();
  _otherItem.clear();
  float delay = 0;
  const int32_t machine = SlotUtility::CurrentMachine();
  for (const ImageItem& item : awardImage) {
    // A symbol without icon data falls into the second group, so it still plays its animation.
    const SlotGameIconData* d = SlotUtility::GetIconData(BetLadder::LevelID(), item._imageIndex);
    if (d && d->Type == SlotIconType::Wild) {
      _wildItem.push_back(item);
      if (machine == 112) delay = 5;
      else if (machine == 114) delay = 0.75f;
    } else {
      _otherItem.push_back(item);
    }
  }
  engine::log::Info(">>> ShowAwardEffect().delayTime： {}", delay);
  PlayAwardEffect(_wildItem, "Win");
  // The callback captures only `this`, so it works on `_otherItem` and `awardImage` as they are
  // when it runs. Both must keep this win's cells until then.
  After(delay, [this] {
    PlayAwardEffect(_otherItem, "Win");
    // The whole win is moved here, wilds included, so on machine 112 a wild plays its first 5
    // seconds before it changes layer.
    SetAwardEffectLayer(awardImage);
    AddAwardAni();
  });
}

// Returns null when there is no pool, no template or no object to hand out, so callers must test
// the result. The key decides which pooled objects can be reused; templates that look different
// need different keys.
engine::GameObject* SlotReelControl::TakeEffect(const std::string& key, const engine::TemplateRef& tmpl) {
  SharedObjectPool* pool = SharedObjectPool::GetInstance();
  if (!pool || !tmpl) return nullptr;
  engine::GameObject* effect = pool->CreateObject(key, PoolTemplate(tmpl), true);
  if (!effect) return nullptr;
  if (awardEffectContent) effect->transform().SetParent(&awardEffectContent->transform(), false);
  return effect;
}

// Gives the winning cells their frame effects and rebuilds `awardObjs`, the map from cell number
// to effect that the cycle switches on and off. Effects of plain symbols stay visible and out of
// the map; the rest are registered and start hidden. Without winning cells the map is left empty.
void SlotReelControl::AddAwardAni() {
  awardObjs.clear();
  if (awardImage.empty()) return;
  const int32_t machine = SlotUtility::CurrentMachine();
  const SlotReelManager* manager = SlotReelManager::instance;
  // Without a reel manager a default-constructed layout stands in, so the template checks below
  // need no null test of their own.
  const SlotGameLayoutData layout = manager ? manager->_layout : SlotGameLayoutData{};
  // Effects kept hidden for the cycle are deactivated after every cell has taken its own: the pool
  // hands out inactive objects, so hiding one at once would give it to the next cell as well.
  std::vector<engine::GameObject*> keepHidden;
  for (const ImageItem& p : awardImage) {
    if (!p._image) continue;
    const SlotGameIconData* d = SlotUtility::GetIconData(BetLadder::LevelID(), p._imageIndex);
    engine::GameObject* effect = nullptr;
    if (_gameType == CurrentSlotGameType::InFG && (p._pos == 4 || p._pos == 7)) {
      // The lower centre cells of a 9-cell panel share the effect of cell 1.
      auto g0 = _awardspriteIndex.find(0);
      if (g0 != _awardspriteIndex.end()) {
        auto at = std::find(g0->second.begin(), g0->second.end(), 1);
        auto it =
            at == g0->second.end() ? awardObjs.end() : awardObjs.find(static_cast<int32_t>(at - g0->second.begin()));
        if (it != awardObjs.end()) effect = it->second.Get();
      }
    } else if (InGroup(_awardspriteIndex, 0, p._pos)) {
      // The cell's scale tells an enlarged symbol from a normal one, and one axis is enough: a
      // cell scaled 1 by 3 takes the big branch.
      const engine::Vec3 scale = p._image->transform().localScale;
      if (scale.x >= 2.5f || scale.y >= 2.5f) {
        // A dedicated big template is used at scale 1. Without one, the template last kept in
        // `awardEffect` is stretched to the cell, so a cell scaled 3 by 3 gets that effect at 3 by
        // 3. The "Big" suffix keeps the two kinds apart in the pool.
        if (layout.AwardBigEffectObj) {
          effect = TakeEffect(awardEffectKey + "Big", layout.AwardBigEffectObj);
          if (effect) effect->transform().localScale = {1, 1, 1};
        } else if (awardEffect) {
          effect = TakeEffect(awardEffectKey, awardEffect);
          if (effect) effect->transform().localScale = scale;
        }
      } else if (d && (d->PrizeFrameType == IconFrameType::Default || d->PrizeFrameType == IconFrameType::Animated)) {
        // The default frame is the machine's effect; an animated frame is the symbol's own object.
        // Symbols without a frame or with a static one get no effect.
        const bool animated = d->PrizeFrameType == IconFrameType::Animated;
        const engine::TemplateRef tmpl = animated ? engine::TemplateRef(d->SpritePrizeFrameObj) : layout.AwardEffectObj;
        if (tmpl) {
          // Kept as members because the branch for enlarged cells falls back on this template and
          // key, so the order of the cells in `awardImage` can matter.
          awardEffect = tmpl;
          // Sent once for each cell that reaches this point, not once per win.
          if (machine == 118 && !animated)
            TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::AwardSFX, TriggerType::Trigger);
          awardEffectKey = tmpl.Name();
          effect = TakeEffect(awardEffectKey, tmpl);
          if (effect) {
            // Only effects taken in this branch are listed here; those of enlarged cells are not.
            _awardEffects.emplace_back(effect);
            effect->transform().localScale = {1, 1, 1};
            // Carried out at the end of the frame, after the effect has been put on its cell.
            if (LayerManager* layers = LayerManager::Instance())
              layers->AttachToRoot(layout.AwardEffectLayer, _gameOrderIndex, effect->transform(), true);
          }
        }
      }
      // Moves only an effect taken for this very cell; a shared one keeps the place it already
      // has. Local z is set after the world position, since setting the position would otherwise
      // overwrite it.
      if (effect) {
        effect->transform().SetPosition(p._image->transform().Position());
        effect->transform().localPosition.z = 0;
      }
    }
    if (!effect) continue;
    effect->SetName(std::to_string(p._pos));
    // If a cell number comes up twice, the effect registered first stays in the map.
    if (awardObjs.contains(p._pos)) continue;
    // On machine 120 wilds count as plain, so their effects stay visible as well. A symbol without
    // icon data is not plain and goes to the cycle.
    const bool plain = d && (d->Type == SlotIconType::Normal || (machine == 120 && d->Type == SlotIconType::Wild));
    if (!plain) {
      keepHidden.push_back(effect);
      awardObjs[p._pos] = engine::Handle<engine::GameObject>(effect);
    }
  }
  for (engine::GameObject* effect : keepHidden) effect->SetActive(false);
}

// Builds one effect list for each non-empty group from 0 to 3 and starts the cycle. The lists are
// numbered without gaps, because PlayAwardAni turns the number into a start time: with groups 0
// and 2 filled, lists 0 and 1 start at 0 and 3 seconds.
void SlotReelControl::AddAwardObjList() {
  AddAwardAni();
  awardObjLists.clear();
  int32_t k = 0;
  for (int32_t g = 0; g <= 3; ++g) {
    auto it = _awardspriteIndex.find(g);
    if (it == _awardspriteIndex.end() || it->second.empty()) continue;
    std::vector<engine::Handle<engine::GameObject>> list;
    for (int32_t cell : it->second) {
      auto obj = awardObjs.find(cell);
      // A cell without a registered effect still takes a slot, as an empty handle, so that the
      // list keeps the order and length of its group.
      list.push_back(obj == awardObjs.end() ? engine::Handle<engine::GameObject>() : obj->second);
    }
    awardObjLists[k++] = std::move(list);
  }
  PlayAniCircle();
}

// Starts one pass: all lists get their routine at the same moment and each waits for its own turn.
// The last list calls this again for the next pass.
void SlotReelControl::PlayAniCircle() {
  for (auto& [k, list] : awardObjLists)
    if (!list.empty()) StartCoroutine(PlayAwardAni(k, 5));
}

// Shows list i from second 3i and, unless it is the last, hides it 2.5 seconds later, half a
// second before the next one. With three lists the starts are 0, 3 and 6, and the last one begins
// a new pass at 9. Only the last list counts passes, in the member `circleNum`, because each pass
// runs in new routines.
engine::Routine SlotReelControl::PlayAwardAni(int32_t i, int32_t num) {
  // The number is copied before the first wait and compared after each one, so a routine left over
  // from an earlier cycle stops instead of touching the new lists.
  const uint64_t generation = cycleGeneration_;
  co_await engine::WaitForSeconds{3.f * static_cast<float>(i)};
  // The cycle ends with the spin that cleared its groups.
  if (generation != cycleGeneration_) co_return;
  auto it = awardObjLists.find(i);
  if (it == awardObjLists.end()) co_return;
  SetEffectsState(it->second, true, i);
  // Every list's turn replays the animation of all winning cells, not just those of its own group.
  PlayAwardEffect(awardImage, "Win");
  const int32_t last = awardObjLists.empty() ? 0 : awardObjLists.rbegin()->first;
  if (i == last) {
    // Each pass counts; after `num` passes the cycle ends (the last group stays shown).
    if (++circleNum >= num) co_return;
    co_await engine::WaitForSeconds{3.f};
    if (generation != cycleGeneration_) co_return;
    PlayAniCircle();
    co_return;
  }
  co_await engine::WaitForSeconds{2.5f};
  if (generation != cycleGeneration_) co_return;
  // Looked up again because the map may have been rebuilt during the wait, which would leave the
  // old iterator invalid.
  it = awardObjLists.find(i);
  if (it != awardObjLists.end()) SetEffectsState(it->second, false, i);
}

// Does nothing for an absent or empty group. With three entries in the group, effects 0 and 1 are
// switched.
void SlotReelControl::SetEffectsState(const std::vector<engine::Handle<engine::GameObject>>& objs, bool state,
                                      int32_t index) {
  auto group = _awardspriteIndex.find(index);
  if (group == _awardspriteIndex.end() || group->second.empty()) return;
  // The effect of the group's last entry is left as it is.
  for (size_t n = 0; n < objs.size() && n + 1 < group->second.size(); ++n)
    if (objs[n]) objs[n]->SetActive(state);
}

// Goes through all registered effects and turns off those outside the group whatever `state` is,
// so passing true leaves just this group visible and passing false hides everything.
void SlotReelControl::SetEffectsState(int32_t index, bool state) {
  for (auto& [cell, obj] : awardObjs) {
    if (!obj) continue;
    obj->SetActive(InGroup(_awardspriteIndex, index, cell) ? state : false);
  }
}

// Plays the winning cells, then starts one routine per line. The result is one second per line,
// also at a raised time scale or without a line manager; it is 0 without lines, though the
// animations and the event have gone out by then.
float SlotReelControl::ShowLineEffect() {
  for (const ImageItem& item : awardImage)
    if (engine::Animator* animator = CellAnimator(item)) animator->SetTrigger("Win");
  TriggerManager::Broadcast(slot_events::kShowAwardEffect, TriggerType::Trigger);
  if (linesID.empty() || linesEnd.empty()) return 0;
  SlotLineManager* lines = SlotLineManager::instance;
  if (!lines) {
    engine::log::Warning("SlotReelControl: no line manager to draw {} lines", linesID.size());
    return static_cast<float>(linesID.size());
  }
  // Passes the reels to the line manager before any routine can ask it to draw.
  lines->InitReelPos(reelList);
  // At the normal time scale the lines follow one another a second apart; otherwise all at once.
  const bool inTurn = engine::Time::timeScale == 1;
  for (size_t j = 0; j < linesID.size() && j < linesEnd.size(); ++j)
    StartCoroutine(LineRoutine(static_cast<int32_t>(j), inTurn ? static_cast<float>(j) : 0.f));
  return static_cast<float>(linesID.size());
}

engine::Routine SlotReelControl::LineRoutine(int32_t j, float t) {
  if (t > 0) co_await engine::WaitForSeconds{t};
  SlotLineManager* lines = SlotLineManager::instance;
  // The line lists are members and may have changed during the wait, so the index is checked
  // against both again.
  if (!lines || static_cast<size_t>(j) >= linesID.size() || static_cast<size_t>(j) >= linesEnd.size()) co_return;
  const int32_t end = linesEnd[static_cast<size_t>(j)];
  if (end <= 0) {
    engine::log::Warning("SlotReelControl: line {} has no framed cells; skipped", linesID[static_cast<size_t>(j)]);
    co_return;
  }
  lines->SetLine(linesID[static_cast<size_t>(j)], end);
  // The waiting time is part of how long the line stays: one started with t = 2 is drawn after 2
  // seconds and closed 2.5 seconds later.
  co_await engine::WaitForSeconds{t + 0.5f};
  if (SlotLineManager* still = SlotLineManager::instance) still->CloseLine();
}

// Handles the gold cells in turn: cell i gets its coin at 2i + 1 seconds and sends its flight
// message half a second later. For three cells the coins come at 1, 3 and 5 seconds, the last
// message at 5.5, and the returned time is 9.
float SlotReelControl::ShowGoldCollect() {
  const size_t n = goldTransList.size();
  if (n == 0) return 0;
  // Fewer than three gold cells use the prefab at index 1, three or more the one at index 0.
  wildObjectIndex = n < 3 ? 1 : 0;
  for (size_t i = 0; i < n; ++i) {
    // Held as a handle because the cell may be destroyed before the delayed steps run; both of
    // them test it.
    engine::Handle<engine::GameObject> cell = goldTransList[i];
    After(2.f * static_cast<float>(i) + 1.f, [this, cell] {
      if (!cell) return;
      if (static_cast<size_t>(wildObjectIndex) < wildObject.size() && wildObject[static_cast<size_t>(wildObjectIndex)])
        if (engine::GameObject* coin =
                engine::Instantiate(wildObject[static_cast<size_t>(wildObjectIndex)], &cell->transform(), false))
          needClearObj.emplace_back(coin);
      // Searched for once and then kept. If it is not found, the coins fly to height 0.
      if (!treasure) treasure = engine::Handle<engine::GameObject>(engine::Find("TreasureCollectObj"));
      After(0.5f, [this, cell] {
        if (!cell) return;
        auto msg = std::make_shared<FlyCoinMsg>();
        msg->Pos = cell->transform().Position();
        msg->TargetPos = {95, treasure ? treasure->transform().Position().y : 0.f, 90};
        msg->CoinCount = 8;
        TriggerManager::Broadcast(slot_events::kCollectTreasure, TriggerType::Trigger, "", engine::Boxed(msg));
      });
    });
  }
  return 3.f * static_cast<float>(n);
}

// Any type other than Scatter uses the bonus cells. The delay comes back unchanged even when no
// cell was animated.
float SlotReelControl::ShowSpecialAni(SlotIconType type, float delaytime) {
  const auto& cells = type == SlotIconType::Scatter ? scatterTransList : bounsTransList;
  for (const auto& cell : cells)
    if (cell)
      if (auto* animator = cell->GetComponentInChildren<engine::Animator>(true)) animator->SetTrigger("Win");
  return delaytime;
}

// Reports the 5 seconds by which ShowAwardEffect holds back the other symbols on machine 112 when
// a wild wins. The two values must be changed together.
float SlotReelControl::ShowAwardEffectTime() {
  if (SlotUtility::CurrentMachine() != 112) return 0;
  const int32_t L = LastNormalSymbol();
  for (const ImageItem& item : awardImage) {
    // Indices above the last normal symbol are read as that symbol: with L = 10, index 12 uses the
    // data of 10.
    const SlotGameIconData* d = SlotUtility::GetIconData(BetLadder::LevelID(), std::min(L, item._imageIndex));
    if (d && d->Type == SlotIconType::Wild) return 5;
  }
  return 0;
}

// Copies each waiting symbol into the pinned set once per cell; a cell already pinned or an object
// already gone is skipped. The two lists are read in pairs up to the shorter one and emptied at
// the end, so a later call does not handle the same requests again.
void SlotReelControl::PinningObjects() {
  for (size_t k = 0; k < needPinningObjList.size() && k < pinningObjIndex.size(); ++k) {
    const int32_t c = pinningObjIndex[k];
    engine::GameObject* o = needPinningObjList[k].Get();
    if (!o || pinningObjDic.contains(c)) continue;
    engine::GameObject* copy =
        engine::Instantiate(*o, pinningObjContent ? &pinningObjContent->transform() : nullptr, true);
    if (!copy) continue;
    pinningObjDic[c] = engine::Handle<engine::GameObject>(copy);
    if (auto* animator = copy->GetComponentInChildren<engine::Animator>(true)) animator->SetTrigger("Win");
  }
  needPinningObjList.clear();
  pinningObjIndex.clear();
}

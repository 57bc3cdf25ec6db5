/*
 * Shows gold cells and power effects from the record of the current spin. SetCollectData stores
 * that record in whellsData, builds the backgrounds on first use and lights those of reels with
 * gold; StopSpin then hides them on timers and lays the overlays, and ShowResult plays the win
 * effects and the gold run. Both later steps read whellsData, so the record has to arrive before
 * them. BindEvent and UnBindEvent connect and disconnect the level, stop and award events, which
 * lets the free game silence this presentation.
 */
#include "slot/themes/pirates/pirates_gold_reels.h"

#include <algorithm>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/ui/sprite.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/reels/slot_line_manager.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_manager.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

SlotPiratesCollectController* SlotPiratesCollectController::instance = nullptr;

namespace {

// Tells whether at least one cell of the reel has the value v. The code below treats 1 as gold and
// 0 as a cell without gold.
bool Holds(const goldReelsItem& reel, int32_t v) {
  return std::find(reel.item.begin(), reel.item.end(), v) != reel.item.end();
}

}  // namespace

void LevelFrame::ReadFields(engine::Fields& f) {
  f.Read("frams", frams);
  f.Read("framesEffect", framesEffect);
}

void SlotPiratesCollectController::ReadFields(engine::Fields& fields) {
  SlotCollectBase::ReadFields(fields);
  fields.Read("ReelsContont", ReelsContont);
  fields.Read("framesState", framesState);
  fields.Read("lvFrame", lvFrame);
  fields.Read("goldReel", goldReel);
  fields.Read("goldBG", goldBG);
  fields.Read("goldReelWinAnim", goldReelWinAnim);
  fields.Read("goldReelWinText", goldReelWinText);
  fields.Read("startTimeList", startTimeList);
  fields.Read("stopTimeList", stopTimeList);
}

void SlotPiratesCollectController::Init() {
  themes::FeatureLog("SlotPiratesCollectController Init");
  // The first controller to initialise keeps the shared pointer, and OnDestroy clears it only for
  // that one.
  if (!instance) instance = this;
  SlotReelManager* manager = SlotReelManager::instance;
  // A parent set in the template wins, then the reel manager's content, then this object, so
  // ReelsContont is normally filled from here on.
  if (!ReelsContont) ReelsContont = manager && manager->_content ? manager->_content : engine::Handle(&gameObject());
  if (_reelList.empty() && manager && manager->_controller) _reelList = manager->_controller->reelList;
  // The reel set's own timings replace both template lists together, which keeps their indexes
  // aligned. Without settings the template's values stay.
  if (manager && !manager->_reelSetting.empty()) {
    startTimeList.clear();
    stopTimeList.clear();
    for (const ReelLayoutData& reel : manager->_reelSetting) {
      startTimeList.push_back(reel.StartSecond);
      stopTimeList.push_back(reel.StopSecond);
    }
  }
}

void SlotPiratesCollectController::OnDestroy() {
  if (instance == this) instance = nullptr;
  SlotCollectBase::OnDestroy();
}

void SlotPiratesCollectController::BindEvent() {
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameUI::SetGameLevel,
                    &SlotPiratesCollectController::SetLvFrameState);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameUI::ShowAwardIcon,
                    &SlotPiratesCollectController::ShowResult);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameManager::StopSpin,
                    &SlotPiratesCollectController::StopSpin);
}

// Stopping the coroutines also cancels background changes that are still waiting for their time.
void SlotPiratesCollectController::UnBindEvent() {
  bindings_.clear();
  StopAllCoroutines();
}

void SlotPiratesCollectController::SetCollectData(const std::string&, const engine::Boxed& o) {
  // Cancels hides left over from the previous stop; one arriving late would switch off a
  // background just lit for this spin.
  StopAllCoroutines();
  for (auto& overlay : goldReels)
    if (overlay) engine::Destroy(overlay.Get());
  goldReels.clear();
  goldOverlays.clear();
  // A payload that is not a WhellsData gives an empty record, so no gold or power effect shows for
  // the spin.
  const WhellsData* record = o.As<WhellsData>();
  whellsData = record ? *record : WhellsData{};
  // Built once and reused on later spins, which only switch the objects on and off.
  if (goldBGList.empty() && goldBG) {
    for (const engine::Handle<SlotReel>& reel : _reelList) {
      std::vector<engine::Handle<engine::GameObject>> list;
      // A missing reel still adds an empty list below, so that goldBGList and the record's
      // goldReels share the same reel index.
      if (reel) {
        for (size_t a = 0; a < reel->_columnObject.size(); ++a) {
          engine::GameObject* column = reel->_columnObject[a].Get();
          if (!column) continue;
          engine::GameObject* bg = engine::Instantiate(goldBG, &column->transform(), false);
          if (!bg) continue;
          // Takes the position of the column's first image when there is one; otherwise the
          // background stays where the template puts it.
          if (a < reel->_imageGroup.size() && !reel->_imageGroup[a]._group.empty() && reel->_imageGroup[a]._group[0])
            bg->transform().SetPosition(reel->_imageGroup[a]._group[0]->transform().Position());
          bg->transform().localScale = {1, 1, 1};
          // First among the column's children, so that it lies behind the symbols.
          bg->transform().SetSiblingIndex(0);
          bg->SetActive(false);
          list.emplace_back(bg);
        }
      }
      goldBGList.push_back(std::move(list));
    }
    // A machine without a reel set gets one background per gold-data reel, under the overlays' parent.
    if (_reelList.empty()) {
      engine::GameObject* parent = ReelsContont ? ReelsContont.Get() : &gameObject();
      for (size_t i = 0; i < whellsData.goldReels.size(); ++i) {
        engine::GameObject* bg = engine::Instantiate(goldBG, &parent->transform(), false);
        if (!bg) continue;
        bg->SetName("GoldBG" + std::to_string(i));
        bg->SetActive(false);
        goldBGList.push_back({engine::Handle<engine::GameObject>(bg)});
      }
    }
  }
  // One gold cell is enough to light the whole reel's backgrounds. The double bound covers a
  // record with more reels than backgrounds, or fewer.
  for (size_t i = 0; i < whellsData.goldReels.size() && i < goldBGList.size(); ++i)
    if (Holds(whellsData.goldReels[i], 1)) StartCoroutine(GoldBGControl(goldBGList[i], 0, true));
}

// The list is taken by value because the coroutine outlives the call; a reference could dangle
// during the wait. Handles are tested after it, as objects may be gone by then.
engine::Routine SlotPiratesCollectController::GoldBGControl(std::vector<engine::Handle<engine::GameObject>> tempList,
                                                            float time, bool enable) {
  co_await engine::WaitForSeconds{time};
  for (auto& object : tempList)
    if (object) object->SetActive(enable);
}

// Plays the effects whose power entry equals value: StopSpin passes 1, ShowResult passes 2. The
// entry index is also a bet level, and levels above Lv are skipped. With powerReels {1, 2, 1}, Lv
// 1 and value 1, only level 0 plays, since entry 2 matches but lies above Lv.
void SlotPiratesCollectController::PlayPower(int32_t value) {
  const std::vector<int32_t>& power = whellsData.powerReels;
  bool any = false;
  for (size_t j = 0; j < power.size() && j < lvFrame.size(); ++j) {
    if (power[j] != value || static_cast<int32_t>(j) > Lv) continue;
    if (engine::Animator* effect = lvFrame[j].framesEffect.Get()) {
      // Activated before the trigger, because the effects are hidden again after each play.
      effect->gameObject().SetActive(true);
      effect->SetTrigger("finish");
      any = true;
    }
  }
  if (!any) return;
  // The entry count is captured by value, since whellsData may hold another spin's record when the
  // 3 seconds are up.
  themes::Later(*this, 3, [this, count = power.size()] {
    for (size_t j = 0; j < count && j < lvFrame.size(); ++j)
      if (engine::Animator* effect = lvFrame[j].framesEffect.Get()) effect->gameObject().SetActive(false);
  });
}

void SlotPiratesCollectController::StopSpin(const std::string&, const engine::Boxed&) {
  for (size_t i = 0; i < stopTimeList.size() && i < goldBGList.size(); ++i) {
    // A reel's hide time is its start plus its stop time: 0.2 and 1.0 hide it after 1.2 seconds. A
    // missing start counts as 0.
    const float start = i < startTimeList.size() ? startTimeList[i] : 0;
    StartCoroutine(GoldBGControl(goldBGList[i], stopTimeList[i] + start, false));
  }
  goldReels.clear();
  goldOverlays.clear();
  PlayPower(1);
  const int32_t reels = static_cast<int32_t>(whellsData.goldReels.size());
  SlotLineManager* lines = SlotLineManager::instance;
  for (int32_t j = 0; j < reels; ++j) {
    const goldReelsItem& reel = whellsData.goldReels[static_cast<size_t>(j)];
    if (!Holds(reel, 1)) continue;
    // These defaults, type 1 at row 0, serve a reel that is gold from top to bottom; the branch
    // below handles mixed reels.
    GoldOverlay overlay{j, 1, 0, 0};
    if (Holds(reel, 0)) {
      // Gold at the top gives type 0, anchored at the last gold row; otherwise type 1 is anchored
      // at the first. {1, 1, 0, 0} becomes type 0, row 1, and {0, 0, 1, 1} becomes type 1, row 2.
      overlay.type = !reel.item.empty() && reel.item[0] == 1 ? 0 : 1;
      const auto first = std::find(reel.item.begin(), reel.item.end(), 1);
      const auto last = std::find(reel.item.rbegin(), reel.item.rend(), 1);
      // The reverse iterator's distance to rend is the element's forward index plus one, hence the
      // subtraction.
      overlay.row = overlay.type == 0 ? static_cast<int32_t>(reel.item.rend() - last) - 1
                                      : static_cast<int32_t>(first - reel.item.begin());
    }
    // Cells are numbered reel by reel, with one row fewer per reel than there are reels. With 5
    // reels, reel 2 and row 1 give 4 * 2 + 1 = 9.
    overlay.cellIndex = (reels - 1) * j + overlay.row;
    // Recorded even when no object can be made below, so goldOverlays may be longer than goldReels
    // and their indexes need not match.
    goldOverlays.push_back(overlay);
    const size_t t = static_cast<size_t>(overlay.type);
    engine::GameObject* parent = ReelsContont ? ReelsContont.Get() : &gameObject();
    engine::GameObject* made =
        t < goldReel.size() && goldReel[t] ? engine::Instantiate(goldReel[t], &parent->transform(), false) : nullptr;
    if (!made) continue;
    made->transform().localScale = {1, 1, 1};
    made->transform().SetSiblingIndex(0);
    // Without a matching cell the overlay is kept at the position its template gives it.
    if (lines && static_cast<size_t>(overlay.cellIndex) < lines->_reelRect.size() &&
        lines->_reelRect[static_cast<size_t>(overlay.cellIndex)])
      made->transform().SetPosition(lines->_reelRect[static_cast<size_t>(overlay.cellIndex)]->transform().Position());
    goldReels.emplace_back(made);
  }
}

int32_t SlotPiratesCollectController::GoldRunType(const std::vector<goldReelsItem>& goldReels) {
  int32_t g[5] = {0, 0, 0, 0, 0};
  // A reel counts only when it is wholly gold. Reels missing from the record count as not gold,
  // and those past the fifth are ignored.
  for (size_t i = 0; i < 5 && i < goldReels.size(); ++i) g[i] = Holds(goldReels[i], 1) && !Holds(goldReels[i], 0);
  // Counts neighbouring gold pairs, so a run of n reels gives n - 1. {0,1,1,1,0} has 2 pairs and
  // is type 0, {0,1,1,1,1} has 3 and is type 1, and five gold reels have 4 and are type 2.
  // {1,1,1,0,0} also has 2 pairs but gives -1, because the first reel must not be gold in the
  // shorter runs.
  int32_t pairs = 0;
  for (int i = 1; i < 5; ++i) pairs += g[i - 1] == 1 && g[i] == 1;
  if (g[0] == 0 && g[4] == 0 && pairs == 2) return 0;
  if (g[0] == 0 && pairs == 3) return 1;
  if (pairs == 4) return 2;
  return -1;
}

void SlotPiratesCollectController::ShowResult(const std::string&, const engine::Boxed&) {
  // Runs ahead of the gold check, so the power effects play on wins without a gold run too.
  PlayPower(2);
  const int32_t type = GoldRunType(whellsData.goldReels);
  if (type < 0) return;
  if (engine::ui::Text* text = goldReelWinText.Get())
    text->SetText(engine::Decimal::FromDouble(whellsData.Odd).ToString());
  if (engine::Animator* anim = goldReelWinAnim.Get()) {
    anim->SetTrigger("start");
    anim->SetInteger("type", type);
  }
  // Indexed by the run type; the early return for -1 keeps the index within 0 to 2.
  static const char* const kRunLines[] = {">>> 3連金", ">>> 4連金", ">>> 5連金"};
  engine::log::Info("{}", kRunLines[type]);
}

void SlotPiratesCollectController::SetLvFrameState(const std::string&, const engine::Boxed& o) {
  Lv = TriggerManager::Int(o);
  auto sprite = engine::ui::SpriteAtlasLibrary::FindSprite(framesState);
  // The bound includes the level itself, so level 2 lights the frames of entries 0, 1 and 2, and a
  // negative level lights none.
  for (size_t i = 0; i < lvFrame.size() && static_cast<int32_t>(i) <= Lv; ++i)
    for (auto& frame : lvFrame[i].frams)
      if (frame) frame->SetSprite(sprite);
}

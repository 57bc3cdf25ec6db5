// Panel writing of the reel controller: the column written into a reel just before it lands, the
// resting panels, and the bet-level redraw.
#include <algorithm>

#include "engine/decimal.h"
#include "engine/log.h"
#include "engine/random.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/number_widgets.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/numdipose.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_manager.h"

namespace {
bool Contains(const std::vector<int32_t>& list, int32_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

void ShowOnly(engine::ui::Image& image, const std::string& keep1, const std::string& keep2) {
  engine::GameObject& obj = image.gameObject();
  // Walks backwards because detaching a child shifts the ones after it; the indexes still to be
  // visited stay valid.
  for (int i = obj.ChildCount() - 1; i >= 0; --i) {
    engine::GameObject* child = obj.Child(i);
    // An empty keep2 means that just keep1 survives.
    if (child->Name() != keep1 && (keep2.empty() || child->Name() != keep2)) {
      child->transform().SetParent(nullptr, false);  // out of the cell at once
      engine::Destroy(child);
    }
  }
}
}  // namespace

// Negative award values stand for jackpot tiers. The fraction is dropped, so -2.7 counts as -2 and
// gives "Major"; any value outside -1 to -4 gives an empty text. MachTextStyle compares labels
// with these same words, so both must change together.
std::string SlotReelControl::GetJackPotString(float number) {
  const int n = static_cast<int>(number);
  switch (n) {
    case -1: return "Grand";
    case -2: return "Major";
    case -3: return "Minor";
    case -4: return "Mini";
    default: return "";
  }
}

// Turns a cell's award value into the amount on its label. For a = 100 and a bet of 2, machine 111
// computes 2 * 100 * 0.01163 = 2.326 and the others 100 / 50 * 2 = 4, before the cut to two
// places. The factor is parsed from text so that it enters the decimal arithmetic exactly.
std::string SlotReelControl::CashText(int32_t a, double bet, int32_t machine) {
  const engine::Decimal b = engine::Decimal::FromDouble(bet);
  engine::Decimal v = machine == 111 ? b * engine::Decimal(a) * *engine::Decimal::Parse("0.01163")
                                     : engine::Decimal(a) / engine::Decimal(50) * b;
  return Numdipose::NumFormat(SlotUtility::CutDecimalWithN(v, 2).ToString());
}

// Makes up an amount for a cell that has no real award, using the a / 50 * bet rule: 250 at a bet
// of 2 gives 10. ResetWheelsToDefault does not call it for machine 111, whose amounts follow
// another factor.
std::string SlotReelControl::RandomCashText(double bet) {
  static const int32_t kValues[] = {10, 80, 50, 100, 250, 1000};
  // The upper bound must match the number of entries in kValues.
  const int32_t a = kValues[engine::Random::Range(0, 6)];
  const engine::Decimal v = engine::Decimal(a) / engine::Decimal(50) * engine::Decimal::FromDouble(bet);
  return SlotUtility::CutDecimalWithN(v, 2).ToString();
}

// The highest ID among the normal icons of the first IconSetting entry: 11 icons give 10. SetWhell
// and ResetBetLevelSprite use it as a cap on symbol IDs. Without a configuration or settings it is
// 0.
int32_t SlotReelControl::LastNormalSymbol() const {
  if (!_config || _config->IconSetting.empty()) return 0;
  return static_cast<int32_t>(_config->IconSetting.front().NormalIcons.size()) - 1;
}

// The extra layer SetWhell adds to an ImageItem: 3 for the special types listed, 0 for other types
// and for an ID without data.
int32_t SlotReelControl::CheckIconType(int32_t spriteID) {
  const SlotGameIconData* d = SlotUtility::GetIconData(BetLadder::LevelID(), spriteID);
  if (!d) return 0;
  switch (d->Type) {
    case SlotIconType::Scatter:
    case SlotIconType::Bonus:
    case SlotIconType::FreeGame:
    case SlotIconType::ANY:
    case SlotIconType::Custom: return 3;
    default: return 0;
  }
}

// Accepts a cell only if the list under key 0 of _awardspriteIndex names it, and takes each index
// once. Both lists grow together here, so a repeated call for the same cell changes nothing.
void SlotReelControl::AddAwardImage(int32_t targetIndex, const ImageItem& item) {
  auto group = _awardspriteIndex.find(0);
  if (group == _awardspriteIndex.end() || group->second.empty() || !Contains(group->second, targetIndex)) return;
  if (Contains(awardIndex, targetIndex)) return;
  awardImage.push_back(item);
  awardIndex.push_back(targetIndex);
}

void SlotReelControl::AddAni(engine::ui::Image& image, const engine::TemplateRef& obj) {
  const std::string name = obj.Name();
  ShowOnly(image, "Text", name);
  // Alpha 0 hides the still picture while the animated child stands in for it. SetWhell and
  // ResetBetLevelSprite restore the alpha when the cell next shows a plain symbol.
  image.color = engine::Color{1, 1, 1, 0};
  if (engine::Transform* existing = image.transform().Find(name)) {
    existing->gameObject().SetActive(true);
    return;
  }
  engine::GameObject* copy = engine::Instantiate(obj, &image.transform(), false);
  if (!copy) return;
  // The copy must bear the template's name, since ShowOnly and the Find above recognise it by that
  // name on the next redraw.
  copy->SetName(name);
  copy->transform().SetAsFirstSibling();
  // A reused child returns earlier, so a copy is listed here just once, when it is created.
  needClearObj.emplace_back(copy);
}

// Adjusts labels for machines 4 and 1 and leaves the others alone. Call it after SetText, because
// on machine 1 the colours depend on the text: "Major" fades from white to red, while a cash
// amount is yellow at both ends.
void SlotReelControl::MachTextStyle(engine::ui::Text& label) {
  const int32_t machine = SlotUtility::CurrentMachine();
  if (machine == 4) {
    if (auto* g = label.GetComponent<TextGradient>()) engine::Destroy(g);
    label.fontSize = 60;
    label.transform().Rect().anchoredPosition = {-10, 65};
    label.transform().localScale = {0.3f, 0.3f, 0.3f};
  } else if (machine == 1) {
    label.fontSize = 60;
    label.transform().Rect().anchoredPosition = {0, 46};
    if (auto* g = label.GetComponent<TextGradient>()) {
      const engine::ui::Color32 white{255, 255, 255, 255}, yellow{255, 235, 4, 255};
      const std::string& t = label.text();
      g->topColor = t == "Grand" || t == "Major" || t == "Minor" || t == "Mini" ? white : yellow;
      g->bottomColor = t == "Grand"   ? yellow
                       : t == "Major" ? engine::ui::Color32{255, 0, 0, 255}
                       : t == "Minor" ? engine::ui::Color32{0, 0, 255, 255}
                       : t == "Mini"  ? engine::ui::Color32{0, 255, 0, 255}
                                      : yellow;
    }
  }
}

// Draws reel r's part of finalWhell into one group and collects the cells that later effects need.
// The panel is stored row by row, so row i of reel r is cell r + R * i: with 5 reels, row 1 of
// reel 2 is cell 7. A cell passes through picture, scale, award lists and label in that order, and
// the group is sorted at the end.
void SlotReelControl::SetWhell(ImageGroup& group, bool lockScale, int32_t r) {
  const int32_t R = static_cast<int32_t>(reelList.size());
  const int32_t machine = SlotUtility::CurrentMachine();
  const int32_t level = BetLadder::LevelID();
  const int32_t L = LastNormalSymbol();
  const int32_t cells = static_cast<int32_t>(finalWhell.size());
  const int n = group.Count();
  std::vector<SortData> sorted;
  auto inside = [&](int32_t c) { return c >= 0 && c < cells; };
  for (int i = 0; i < n; ++i) {
    engine::ui::Image* image = group._group[static_cast<size_t>(i)].Get();
    if (!image) continue;
    std::vector<int32_t> targets;
    if (r == 1 && cells == 9) {
      const int32_t t = 1 + R * i;
      // On the middle reel of a nine-cell panel one image stands for a whole column: row 0 covers
      // cells 1, 4 and 7. They are handled in turn on the same image, so the picture and label of
      // the last one drawn remain.
      targets = {t, t + 3, t + 6};
    } else {
      targets = {r + R * i};
    }
    const int32_t rowLayer = i < static_cast<int>(group._layer.size()) ? group._layer[static_cast<size_t>(i)] : 0;
    for (int32_t t : targets) {
      if (!inside(t)) {
        // The flag keeps this to a single error line, however many cells are lacking.
        if (!shortPanelTold_)
          engine::log::Error(
              "SlotReelControl: cell {} of reel {} is outside the {}-cell panel; the cells it lacks keep "
              "their symbols",
              t, r, cells);
        shortPanelTold_ = true;
        continue;
      }
      const int32_t s = finalWhell[static_cast<size_t>(t)];
      int32_t w = 0;
      // Looks two rows up and, if that is off the panel, two rows down. With 5 reels and 15 cells,
      // reel 2 checks cell 2 from row 2 and cell 12 from row 0, while its row 1 finds neither (-3
      // and 17) and keeps 0.
      if (inside(r + R * (i - 2))) w = CheckIconType(std::min(L, finalWhell[static_cast<size_t>(r + R * (i - 2))]));
      else if (inside(r + R * (i + 2)))
        w = CheckIconType(std::min(L, finalWhell[static_cast<size_t>(r + R * (i + 2))]));
      ImageItem item;
      item._pos = t;
      item._layer = w + rowLayer;
      item._image = group._group[static_cast<size_t>(i)];
      item._imageIndex = s;
      // The ID from the panel is stored, not the drawn one set below; ResetBetLevelSprite applies
      // the cap itself when it redraws.
      if (i < static_cast<int>(group._imageIndex.size())) group._imageIndex[static_cast<size_t>(i)] = s;
      if (!logos.empty() && static_cast<int>(group._logos.size()) == n && static_cast<size_t>(t) < logos.size())
        group._logos[static_cast<size_t>(i)] = logos[static_cast<size_t>(t)];
      int32_t drawn = s;
      bool hasAward = static_cast<size_t>(t) < award.size();
      int32_t a = hasAward ? award[static_cast<size_t>(t)] : 0;
      // On machine 112 an ID above the last normal symbol carries a jackpot tier. With L = 10,
      // symbol 12 gives a = -2, which is labelled "Major", and the cell is drawn as symbol 10.
      if (machine == 112 && s > L) {
        a = L - s;
        hasAward = true;
        drawn = L;
      }
      const SlotGameIconData* d = SlotUtility::GetIconData(level, drawn);
      // A symbol without data leaves the cell's picture and label as they were, although its ID is
      // already stored.
      if (!d) {
        if (SlotUtility::FirstMissingPicture(level, drawn))
          engine::log::Warning("SlotReelControl: symbol {} has no picture in level {}", drawn, level);
        continue;
      }
      item.IsExtend = d->Extending;
      sorted.push_back({i, d->Layer * rowLayer});
      image->SetSprite(SlotReelManager::SymbolSprite(d));
      if (d->Type == SlotIconType::Bonus && hasAward)
        (a < 0 ? JacketPotObject : BounsObject).emplace_back(&image->gameObject());
      if (!d->AnimatedIconObj.empty()) {
        AddAni(*image, engine::TemplateRef(d->AnimatedIconObj));
      } else {
        image->color = engine::Color{1, 1, 1, 1};
        ShowOnly(*image, "Text", "");
      }
      // Must come before the switch, as machine 111 replaces this scale with its own for each
      // symbol type.
      if (lockScale) image->transform().localScale = {3, 3, 0};
      engine::GameObject* cellObj = &image->gameObject();
      switch (machine) {
        case 111:
          if (d->Type == SlotIconType::Scatter) image->transform().localScale = {1.25f, 1.25f, 0};
          else if (d->Type == SlotIconType::Wild)
            image->transform().localScale = lockScale ? engine::Vec3{1.5f, 2.5f, 0} : engine::Vec3{1, 1.6f, 0};
          else image->transform().localScale = lockScale ? engine::Vec3{3, 3, 0} : engine::Vec3{1, 1, 0};
          // During InFG a Wild counts only on a nine-cell panel. Cells 4 and 7 are left out
          // because they share the middle reel's image with cell 1, which would otherwise be
          // listed up to three times.
          if (d->Type == SlotIconType::Wild &&
              (_gameType != CurrentSlotGameType::InFG || (cells == 9 && t != 4 && t != 7)))
            goldTransList.emplace_back(cellObj);
          AddAwardImage(t, item);
          break;
        case 112: {
          auto g5 = _awardspriteIndex.find(5);
          // Machine 112 takes its winning cells from key 5 and adds them to awardImage alone, so
          // awardIndex does not run parallel to it there.
          if (_awardspriteIndex.size() > 5 && g5 != _awardspriteIndex.end() && Contains(g5->second, t))
            awardImage.push_back(item);
          break;
        }
        case 113:
        case 118:
        case 120:
          if (d->Type == SlotIconType::Scatter) scatterTransList.emplace_back(cellObj);
          if (d->Type == SlotIconType::Bonus) bounsTransList.emplace_back(cellObj);
          AddAwardImage(t, item);
          break;
        case 114:
          if (d->Type == SlotIconType::Scatter) scatterTransList.emplace_back(cellObj);
          // A Wild that is also a winning cell is listed once.
          if (d->Type == SlotIconType::Wild && !Contains(awardIndex, t)) {
            awardImage.push_back(item);
            awardIndex.push_back(t);
          }
          if (d->Type == SlotIconType::Bonus) bounsTransList.emplace_back(cellObj);
          // For a Wild added just above, awardIndex already holds the cell, so this call does
          // nothing.
          AddAwardImage(t, item);
          break;
        default: AddAwardImage(t, item); break;
      }
      engine::ui::Text* label =
          i < static_cast<int>(group._text.size()) ? group._text[static_cast<size_t>(i)].Get() : nullptr;
      if (!label) continue;
      // Machine 112 can set hasAward without any award list; the first test keeps its label hidden
      // in that case.
      if (!award.empty() && hasAward) {
        // The sign picks the label: below zero a jackpot name, zero no label, above zero a cash
        // amount.
        if (a < 0) {
          label->SetText(GetJackPotString(static_cast<float>(a)));
          label->gameObject().SetActive(true);
          MachTextStyle(*label);
        } else if (a == 0) {
          label->SetText("");
          label->gameObject().SetActive(false);
        } else {
          // The label is rewritten on every spin with this cell's value (no stale amount shows).
          label->SetText(CashText(a, betMoney, machine));
          label->gameObject().SetActive(true);
          MachTextStyle(*label);
          // With pinning content present, the cell and its index are queued together, so the two
          // lists stay in step. Otherwise machines 111, 112 and 114 keep the amount visible with a
          // green top colour, which has to be set after MachTextStyle, and the rest hide it again.
          if (pinningObjContent) {
            needPinningObjList.emplace_back(cellObj);
            pinningObjIndex.push_back(t);
          } else if (machine == 111 || machine == 112 || machine == 114) {
            TextGradient* g = label->GetComponent<TextGradient>();
            if (!g) g = label->gameObject().AddComponent<TextGradient>();
            g->topColor = {0, 255, 0, 255};
          } else {
            label->gameObject().SetActive(false);
          }
        }
      } else {
        label->SetText("");
        label->gameObject().SetActive(false);
      }
    }
  }
  // Moving cells to the end in ascending order leaves the highest key as last sibling: keys 6, 2,
  // 1 end up as 1, 2, 6. Equal keys keep their row order. While _firstSetDefault is set, the
  // sibling order is left alone.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SortData& x, const SortData& y) { return x.value < y.value; });
  if (!_firstSetDefault)
    for (const SortData& s : sorted)
      if (auto& image = group._group[static_cast<size_t>(s.index)]) image->transform().SetAsLastSibling();
}

// Chooses the resting panel and hands it to SetWhellData. The configured default icons stand
// unless a result exists, isTest is off and the result has a panel that suits the game type.
void SlotReelControl::SetDefaultWheelData() {
  if (!_config) return;
  std::vector<int32_t> panel = _config->DefaultIcons;
  if (!isTest && _curentResult) {
    const BetResultData& r = *_curentResult;
    switch (_gameType) {
      case CurrentSlotGameType::InAG: {
        const std::vector<int32_t>& candidate = (r.AGTimes <= 0 || r.ProcessFlag != 0) ? r.onSwitchPanel : r.Panel;
        if (!candidate.empty()) panel = candidate;  // a copy: the result keeps its own values
        // While AG turns remain, 0 and 1 are rewritten to the IDs 15 and 16 that
        // ResetWheelsToDefault also uses. A panel of 0, 1, 4 becomes 15, 16, 4 and cell "1" is
        // broadcast, unless piningIndexList already has it.
        if (r.AGTimes > 0) {
          for (size_t c = 0; c < panel.size(); ++c) {
            if (panel[c] == 0) panel[c] = 15;
            else if (panel[c] == 1) {
              panel[c] = 16;
              if (!Contains(piningIndexList, static_cast<int32_t>(c)))
                TriggerManager::Broadcast(TriggerIDCollection::SlotReelController::SetPiningList, TriggerType::Trigger,
                                          std::to_string(c));
            }
          }
        }
        break;
      }
      case CurrentSlotGameType::None:
        // The size decides whether a panel fits: 15 cells here, 9 in InFG, where Panel is tried
        // first. A panel of another size is passed over.
        if (r.onSwitchPanel.size() == 15) panel = r.onSwitchPanel;
        else if (r.Panel.size() == 15) panel = r.Panel;
        break;
      case CurrentSlotGameType::InFG:
        if (r.Panel.size() == 9) panel = r.Panel;
        else if (r.onSwitchPanel.size() == 9) panel = r.onSwitchPanel;
        break;
      default: break;
    }
    std::string joined;
    for (size_t c = 0; c < panel.size(); ++c) joined += (c ? " , " : "") + std::to_string(panel[c]);
    engine::log::Info("temp============>{},  gametype:  {}", joined, ToString(_gameType));
  }
  _defaultWheelData = WhellsData{};
  _defaultWheelData.whell = panel;
  if (_curentResult) _defaultWheelData.award = _curentResult->award;
  SetWhellData(_defaultWheelData);
}

// The first call fills all groups of a reel: the front one with the resting panel through
// SetWhell, the others with random symbols. Later calls rewrite just the group that
// GetTargetImageGroup returns, so the remaining groups keep their symbols.
void SlotReelControl::ResetWheelsToDefault() {
  const int32_t level = BetLadder::LevelID();
  const int32_t machine = SlotUtility::CurrentMachine();
  if (_firstSetDefault) {
    for (size_t r = 0; r < reelList.size(); ++r) {
      SlotReel* reel = reelList[r].Get();
      if (!reel || reel->_imageGroup.empty()) continue;
      SetDefaultWheelData();
      SetWhell(reel->_imageGroup.front(), reel->_lockScale, static_cast<int32_t>(r));
      for (size_t g = 1; g < reel->_imageGroup.size(); ++g) {
        ImageGroup& group = reel->_imageGroup[g];
        for (int j = 0; j < group.Count(); ++j) {
          int32_t s = 0;
          engine::ui::Text* label =
              j < static_cast<int>(group._text.size()) ? group._text[static_cast<size_t>(j)].Get() : nullptr;
          if (_gameType != CurrentSlotGameType::InAG || machine == 111) {
            s = SlotUtility::GetRandomIconIDOnReel(level, static_cast<int32_t>(r), false);
          } else {
            // Fills the hidden groups in AG style: a draw of 8 or more gives symbol 16 with a
            // made-up amount, a lower one gives 15 with an empty label.
            const bool cash = engine::Random::Range(0, 10) >= 8;
            s = cash ? 16 : 15;
            if (label) label->SetText(cash ? RandomCashText(betMoney) : std::string());
          }
          if (auto* image = group._group[static_cast<size_t>(j)].Get())
            image->SetSprite(SlotReelManager::SymbolSprite(SlotUtility::GetIconData(level, s)));
          if (j < static_cast<int>(group._imageIndex.size())) group._imageIndex[static_cast<size_t>(j)] = s;
        }
      }
    }
    // Cleared after the loop, because SetWhell reads the flag for each reel.
    _firstSetDefault = false;
    return;
  }
  for (size_t r = 0; r < reelList.size(); ++r) {
    SlotReel* reel = reelList[r].Get();
    if (!reel) continue;
    SetDefaultWheelData();
    if (ImageGroup* group = reel->GetTargetImageGroup()) SetWhell(*group, false, static_cast<int32_t>(r));
  }
}

// Draws whatever finalWhell already holds, without choosing a default panel first. It also clears
// _firstSetDefault, so a later ResetWheelsToDefault takes the short path and does not fill the
// other groups.
void SlotReelControl::ResetWheelsToFinalWhell() {
  const bool first = _firstSetDefault;
  for (size_t r = 0; r < reelList.size(); ++r) {
    SlotReel* reel = reelList[r].Get();
    if (!reel || reel->_imageGroup.empty()) continue;
    ImageGroup* group = first ? &reel->_imageGroup.front() : reel->GetTargetImageGroup();
    if (group) SetWhell(*group, false, static_cast<int32_t>(r));
  }
  _firstSetDefault = false;
}

// Picks pictures again from the stored IDs after a change of bet level. It covers all groups of
// each reel and leaves labels, scales and award lists alone.
void SlotReelControl::ResetBetLevelSprite() {
  const int32_t level = BetLadder::LevelID();
  const int32_t L = LastNormalSymbol();
  for (auto& reel : reelList) {
    if (!reel) continue;
    for (ImageGroup& group : reel->_imageGroup) {
      for (int j = 0; j < group.Count(); ++j) {
        engine::ui::Image* image = group._group[static_cast<size_t>(j)].Get();
        if (!image) continue;
        const int32_t id =
            j < static_cast<int>(group._imageIndex.size()) ? group._imageIndex[static_cast<size_t>(j)] : 0;
        // IDs above the last normal symbol are capped as in SetWhell's machine 112 case: with L =
        // 10, a stored 12 is drawn as 10.
        const SlotGameIconData* d = SlotUtility::GetIconData(level, std::min(L, id));
        image->SetSprite(SlotReelManager::SymbolSprite(d));
        if (d && !d->AnimatedIconObj.empty()) {
          AddAni(*image, engine::TemplateRef(d->AnimatedIconObj));
        } else {
          image->color = engine::Color{1, 1, 1, 1};
          ShowOnly(*image, "Text", "");
        }
      }
    }
  }
}

/*
 * Previews bet levels in a panel and applies the last selected one when the panel closes. In the
 * base panel a selection is broadcast, and this panel's own handler stores the level, picture
 * variants and odds that SelectLevel reads straight afterwards; the handler must therefore be
 * connected before the first selection. Closing asks the ladder for the level when it changed, or
 * on the first close, and then broadcasts the level. The four-level variant stores its state
 * directly and switches its toggles on by timer.
 */
#include "slot/session/ui_slot_bet_level.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/decimal.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/ui/sprite.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_events.h"

namespace {

using Zolv::Varemo::DataStructure::PlayerAccountData;

// The size test comes first because std::equal is given no end for b. The casts are needed since
// std::tolower is undefined for negative char values. "usd" matches "USD".
bool SameCurrency(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

template <class T, size_t N>
void ReadArray(engine::Fields& f, const char* key, std::array<T, N>& out) {
  std::vector<T> values;
  if (!f.Read(key, values)) return;
  // Extra values are ignored and missing ones leave their slots unchanged: two values for an array
  // of four fill slots 0 and 1.
  for (size_t i = 0; i < N && i < values.size(); ++i) out[i] = values[i];
}

}  // namespace

void FafafaIconBetData::ReadFields(engine::Fields& f) { f.Read("Data", Data); }

// Big-odd variants fill from the last symbol backwards, one more per level: level 2 gives {0, 0,
// 1, 1}.
std::array<int32_t, 4> BetLevelIndexs(int32_t level) {
  switch (level) {
    case 0: return {0, 0, 0, 0};
    case 1: return {0, 0, 0, 1};
    case 2: return {0, 0, 1, 1};
    case 3: return {0, 1, 1, 1};
    case 4: return {1, 1, 1, 1};
    default: return {0, 0, 0, 0};
  }
}

// Fills from the first symbol and already has one big-odd picture at level 0, so level 2 gives {1,
// 1, 1, 0}.
std::array<int32_t, 4> PiratesBetLevelIndexs(int32_t level) {
  switch (level) {
    case 0: return {1, 0, 0, 0};
    case 1: return {1, 1, 0, 0};
    case 2: return {1, 1, 1, 0};
    case 3: return {1, 1, 1, 1};
    default: return {0, 0, 0, 0};
  }
}

std::string BetLevelOddText(const FafafaIconBetData& odds) {
  // A missing entry becomes empty text, so all three rows are still written; with two entries the
  // last row is just "3 - ".
  auto at = [&](size_t i) { return i < odds.Data.size() ? odds.Data[i] : std::string(); };
  return "5 - " + at(0) + " \n4 - " + at(1) + " \n3 - " + at(2);
}

// ---- UISlotBetLevel ----

void UISlotBetLevel::ReadFields(engine::Fields& f) {
  for (int i = 0; i < 5; ++i) {
    // Scene keys count from 1 and the arrays from 0: "toggle_Level1" fills toggle_Level[0].
    const std::string n = std::to_string(i + 1);
    f.Read("toggle_Level" + n, toggle_Level[i]);
    f.Read("toggle_Level" + n + "_Stop", toggle_Level_Stop[i]);
    f.Read("level" + n + "Odds", levelOdds[i]);
  }
  for (int i = 0; i < 4; ++i) {
    f.Read("sprites0" + std::to_string(i + 1), sprites[i]);
    f.Read("itemIcon" + std::to_string(i + 1), itemIcon[i]);
  }
  f.Read("toggles", toggles);
  ReadArray(f, "images", images);
  ReadArray(f, "images_Active_goid", images_Active_goid);
  f.Read("bigOddObjEffect", bigOddObjEffect);
  f.Read("bet_Texts", bet_Texts);
  f.Read("oddTexts", oddTexts);
  f.Read("buttonClose", buttonClose);
}

void UISlotBetLevel::SetPicture(engine::ui::Image* image, const std::vector<std::string>& names, int32_t variant) {
  // A variant without a name leaves the picture as it is, so a symbol with one listed picture
  // keeps its present one at variant 1.
  if (!image || variant < 0 || static_cast<size_t>(variant) >= names.size()) return;
  image->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(names[static_cast<size_t>(variant)]));
}

void UISlotBetLevel::WireWidgets() {
  // A second pass would add every listener again and run each click twice.
  if (wired_) return;
  wired_ = true;
  // The listeners belong to the widgets and may be called after the panel is gone, so they hold a
  // handle and test it instead of capturing this.
  engine::Handle<UISlotBetLevel> self(this);
  if (buttonClose)
    buttonClose->onClick.AddListener([self] {
      if (self) self->CloseBetLevelPanel();
    });
  for (int i = 0; i < 5; ++i) {
    const auto level = static_cast<Level>(i);
    if (toggle_Level[i])
      toggle_Level[i]->onValueChanged.AddListener([self, level](const nlohmann::json& on) {
        // Only switching on counts; the toggle that goes off in the same change must not select
        // its level.
        if (self && on.is_boolean() && on.get<bool>()) self->SelectLevel(level);
      });
    if (toggle_Level_Stop[i])
      toggle_Level_Stop[i]->onValueChanged.AddListener([self, level, i](const nlohmann::json& on) {
        if (!self || !on.is_boolean() || !on.get<bool>()) return;
        if (self->toggle_Level[i]) self->toggle_Level[i]->SetIsOn(true);
        // Called directly too, so the pick works even if this level has no matching toggle.
        self->SelectLevel(level);
        // Ends the variant's timed switching, which would otherwise replace the player's pick a
        // moment later.
        self->StopAllCoroutines();
      });
  }
}

void UISlotBetLevel::OnEnable() {
  // Connected once and kept across later showings. It has to come before OnPanelOpen, whose
  // SelectLevel relies on this handler to fill indexs and currentOdds.
  if (!itemIcon_) {
    itemIcon_ = TriggerManager::Connect(slot_events::kUpdaetItemIcon,
                                        TriggerCallBack::Bind(this, &UISlotBetLevel::UpdaetItemIcon), {});
  }
  OnPanelOpen();
  SlotGameManager* session = SlotGameManager::Instance();
  // Without a session this counts as not spinning. The state is taken only when the panel is
  // enabled.
  const bool spinning = session && session->isSpining;
  for (auto& stop : toggle_Level_Stop)
    if (stop) stop->SetInteractable(!spinning);
}

void UISlotBetLevel::Start() {
  WireWidgets();
  if (toggle_Level[0]) toggle_Level[0]->SetIsOn(true);
  const BetConfig* bets = SlotUtility::HasCurrentSlotConfig() ? SlotUtility::CurrentBetConfig() : nullptr;
  const std::string& currency = PlayerAccountData::CurrentCurrency();
  BetLadder::SetBetLevelMapping(bets, currency);
  if (!bets) {
    engine::log::Warning("UISlotBetLevel: no bet table is current; the level bets stay empty");
    return;
  }
  // If no currency matches, currenyType keeps its value, initially 0, which means the first table;
  // if several match, the last one wins.
  for (size_t i = 0; i < bets->currencyBetDatas.size(); ++i)
    if (SameCurrency(bets->currencyBetDatas[i].currency, currency)) currenyType = static_cast<int32_t>(i);
  if (bets->currencyBetDatas.empty()) return;
  const CurrencyBetData& table = bets->currencyBetDatas[static_cast<size_t>(currenyType)];
  for (size_t k = 0; k < bet_Texts.size(); ++k) {
    if (!bet_Texts[k]) continue;
    // Levels without bets are blanked so that no text from the scene remains.
    if (k >= table.BetDatas.size() || table.BetDatas[k].BetMoneyLevels.empty()) {
      bet_Texts[k]->SetText("");
      continue;
    }
    bet_Texts[k]->SetText(engine::Decimal::FromDouble(table.BetDatas[k].BetMoneyLevels.front()).ToString());
  }
}

void UISlotBetLevel::OnPanelOpen() {
  // Read from the ladder at each showing, so the panel starts from the level in force and not from
  // an earlier preview.
  _currentLevelID = BetLadder::LevelID();
  if (engine::ui::Toggle* first = toggle_Level[0].Get()) {
    if (engine::Transform* parent = first->transform().Parent()) {
      // Siblings are matched by the digit in their object names: level id 2 marks those containing
      // "3". Renaming the toggles therefore changes which one is marked.
      const std::string number = std::to_string(_currentLevelID + 1);
      for (int i = 0; i < parent->ChildCount(); ++i) {
        engine::GameObject& child = parent->GetChild(i)->gameObject();
        // Set without notifying, so that marking the toggles does not run their listeners; the one
        // SelectLevel below does the work.
        if (auto* toggle = child.GetComponent<engine::ui::Toggle>())
          toggle->SetIsOnWithoutNotify(child.Name().find(number) != std::string::npos);
      }
    }
  }
  SelectLevel(static_cast<Level>(_currentLevelID));
}

void UISlotBetLevel::SelectLevel(Level level) {
  // Must precede the drawing below: the handler updates indexs and currentOdds, which the loops
  // then read.
  TriggerManager::Broadcast(slot_events::kUpdaetItemIcon, TriggerType::Trigger, {},
                            engine::Boxed(static_cast<int32_t>(level)));
  for (size_t i = 0; i < 4; ++i) SetPicture(images[i].Get(), sprites[i], indexs[i]);
  for (size_t i = 0; i < bigOddObjEffect.size() && i < 4; ++i)
    if (bigOddObjEffect[i]) bigOddObjEffect[i]->SetActive(indexs[i] == 1);
  for (size_t n = 0; n < oddTexts.size(); ++n)
    if (oddTexts[n] && n < currentOdds.size()) oddTexts[n]->SetText(BetLevelOddText(currentOdds[n]));
}

void UISlotBetLevel::UpdaetItemIcon(const std::string& /*s*/, const engine::Boxed& o) {
  const int32_t level = TriggerManager::Int(o);
  // A level outside 0 to 4 changes no state, and the icons are redrawn from the previous variants.
  if (level >= 0 && level <= 4) {
    indexs = IndexsOf(level);
    currentOdds = levelOdds[static_cast<size_t>(level)];
    _currentSelectedLevelID = level;
  }
  for (size_t i = 0; i < 4; ++i) SetPicture(itemIcon[i].Get(), sprites[i], indexs[i]);
}

void UISlotBetLevel::OpenBetLevelPanel() { gameObject().SetActive(true); }

void UISlotBetLevel::CloseBetLevelPanel() {
  // These pictures are updated on closing, not at each selection.
  for (size_t i = 0; i < 4; ++i) SetPicture(images_Active_goid[i].Get(), sprites[i], indexs[i]);
  StopAllCoroutines();
  ChangeLevelOnClose();
}

void UISlotBetLevel::ChangeLevelOnClose() {
  const int32_t level = _currentSelectedLevelID;
  SlotGameManager* session = SlotGameManager::Instance();
  BetLadder* ladder = session ? session->Ladder() : nullptr;
  // Until _isInitLevel is set, even an unchanged level goes on to the other branch. With level 0
  // in force and selected, the first close calls SetBetLevel and the second only hides the panel.
  if ((level == _currentLevelID && _isInitLevel) || !ladder) {
    if (!ladder) engine::log::Warning("UISlotBetLevel: no session to apply level {} to; the panel closes", level + 1);
    gameObject().SetActive(false);
  } else {
    _currentLevelID = level;
    // Keeps the value from before the flag is raised; the first close must reach SetBetLevel even
    // if the ladder is already at that level.
    const bool initAlready = _isInitLevel;
    _isInitLevel = true;
    engine::Handle<UISlotBetLevel> self(this);
    // May run later, once the level is set, so it looks the session up again and tests the panel
    // handle. The bet amount is stored before the buttons and jackpot info are refreshed.
    auto onSetFinished = [self, level] {
      SlotGameManager* s = SlotGameManager::Instance();
      if (BetLadder* l = s ? s->Ladder() : nullptr) {
        l->betMoney = l->GetDefaultAmountByLevel(level);
        s->UpdateBetButtons();
        s->UpdateJpInfo(l->betMoney);
      }
      if (self) self->gameObject().SetActive(false);
    };
    if (initAlready && BetLadder::LevelID() == level) {
      onSetFinished();  // the ladder is at that level already: no request, so no answer to wait for
    } else {
      ladder->SetBetLevel(level, onSetFinished, initAlready);
    }
  }
  // Sent on every path, also when nothing changed, and without waiting for the ladder's callback.
  // Without a ladder it carries the old level, as _currentLevelID was not touched.
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::SetGameLevel, TriggerType::Trigger, {},
                            engine::Boxed(_currentLevelID));
}

// ---- UISlotBetLevelForPirates ----

void UISlotBetLevelForPirates::Start() {
  WireWidgets();
  // Each toggle gets its own timer, two seconds apart: the first switches on at once, the fourth
  // after 6 seconds. The sequence runs once.
  for (size_t i = 0; i < toggles.size(); ++i) StartCoroutine(SwitchOnAfter(toggles[i], static_cast<float>(i) * 2.f));
}

engine::Routine UISlotBetLevelForPirates::SwitchOnAfter(engine::Handle<engine::ui::Toggle> toggle, float seconds) {
  if (seconds > 0) co_await engine::WaitForSeconds{seconds};
  // Tested after the wait because the toggle may have been destroyed meanwhile.
  if (toggle) toggle->SetIsOn(true);
}

// Replaces the base version without a broadcast, so the state is set here. Only levels 0 to 3 are
// taken; level 4 keeps the earlier selection. The first odds text shows the level number, "3" for
// level 2.
void UISlotBetLevelForPirates::SelectLevel(Level level) {
  const auto l = static_cast<int32_t>(level);
  if (l >= 0 && l <= 3) {
    _currentSelectedLevelID = l;
    indexs = PiratesBetLevelIndexs(l);
    currentOdds = levelOdds[static_cast<size_t>(l)];
    if (!oddTexts.empty() && oddTexts[0]) oddTexts[0]->SetText(std::to_string(l + 1));
  }
  for (size_t i = 0; i < bigOddObjEffect.size() && i < 4; ++i)
    if (bigOddObjEffect[i]) bigOddObjEffect[i]->SetActive(indexs[i] == 1);
}

void UISlotBetLevelForPirates::CloseBetLevelPanel() {
  // Stops the timers first, so the selection being applied cannot be switched by a later step.
  StopAllCoroutines();
  ChangeLevelOnClose();
  // Hides the panel at once, where the base panel stays open until the level request has finished.
  gameObject().SetActive(false);
}

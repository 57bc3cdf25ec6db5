/*
 * Plays a hold-and-spin feature in which gold ingots and collectors stay pinned over the reels
 * while the other cells roll again. Init pins the starting board; each spin then runs from
 * AutoFreeSpin through RollAll, StopRoutine, WinRoutine and the collectors to ShowSpinResult,
 * which hands control back to the flow animator. Landed cells enter pinningList at once, but their
 * values reach the two ingot maps only after PinRoutine's pause, and later steps rely on that
 * delay. When no spin is left, FinalCollection pays each pinned cell in turn and Finish reports
 * the sum and closes the panel.
 */
#include "slot/ui/slot_ag_game.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/ui/sprite.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/number_widgets.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/game_mode_stack.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel.h"
#include "slot/slot_events.h"

namespace {

// The codes a cell has in a result's panel; 0 is used for an empty cell.
constexpr int32_t kGold = 1;
constexpr int32_t kCollector = 2;
// Occurs on the starting board, where Init turns it into kGold, so the landing code has one gold
// value to test.
constexpr int32_t kEntryGold = 13;
// The symbol indices a landing cell is given for a gold ingot and for a collector.
constexpr int32_t kGoldSymbol = 12;
// Equal to kEntryGold in number but not in use: this one is written to a reel's image index, while
// kEntryGold is read from a panel.
constexpr int32_t kCollectorSymbol = 13;
const engine::Color kGray{0.25f, 0.25f, 0.25f, 1};
const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kRed{1, 0.2f, 0.2f, 1};
const engine::Color kGreen{0.2f, 1, 0.3f, 1};

// Compares without regard to case. The sizes are tested first because std::equal reads as many
// characters of b as a has, and the casts are needed because toupper is undefined for negative
// char values.
bool SameCurrency(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

double At(const std::vector<double>& values, size_t i) { return i < values.size() ? values[i] : 0.0; }

// Gives null both for an index outside the list and for a handle whose object is gone, so callers
// need a single test.
template <class T>
T* At(const std::vector<engine::Handle<T>>& list, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].Get() : nullptr;
}

void GradientTop(engine::ui::Text* label, const engine::Color& color) {
  if (!label) return;
  if (auto* gradient = label->gameObject().GetComponent<UI::Extension::TextVerticalGradient>())
    gradient->colorTop = color;
}

}  // namespace

void SlotAGGame::ImageGroup::ReadFields(engine::Fields& fields) {
  fields.Read("group", group);
  fields.Read("text", text);
}

void SlotAGGame::ReadFields(engine::Fields& fields) {
  fields.Read("startImageGroup", startImageGroup);
  fields.Read("reelList", reelList);
  fields.Read("goldSprite", goldSprite);
  fields.Read("greenSprite", greenSprite);
  fields.Read("pinningContent", pinningContent);
  fields.Read("flyObjContent", flyObjContent);
  fields.Read("goldTreasure", goldTreasure);
  fields.Read("greenTreasure", greenTreasure);
  fields.Read("goldCollectEffect", goldCollectEffect);
  fields.Read("scoreTrans", scoreTrans);
  fields.Read("textCount", textCount);
  fields.Read("isAuto", isAuto);
  fields.Read("autoDelayTime", autoDelayTime);
  fields.Read("rewardCount", rewardCount);
}

// Init runs here, right after the panel is instantiated, so Start finds betResultData set and
// skips its own fallback. A template without the component is destroyed again and null returned.
SlotAGGame* SlotAGGame::Create(const engine::TemplateRef& panel, std::shared_ptr<const BetResultData> result,
                               bool isFirst, engine::Transform* parent) {
  engine::GameObject* object = engine::Instantiate(panel, parent, false);
  SlotAGGame* game = object ? object->GetComponent<SlotAGGame>() : nullptr;
  if (!game) {
    engine::log::Error("SlotAGGame: the template {} has no any-game panel", panel.Path());
    if (object) engine::Destroy(object);
    return nullptr;
  }
  game->Init(std::move(result), isFirst);
  return game;
}

// Example: an award of 1000 at bet 1 gives 11.63, and 100 gives 1.163. The product keeps its full
// precision; cutting to two decimals is left to the display code, so sums do not lose fractions.
engine::Decimal SlotAGGame::CellValue(double award, double bet) {
  return engine::Decimal::FromDouble(award) * engine::Decimal::FromDouble(bet) *
         engine::Decimal::Parse("0.01163").value();
}

// Without a session the bet is 0, which makes every cell value 0.
double SlotAGGame::Bet() const {
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->BetMoneyNow() : 0;
}

// Decides between drawing the cells here and asking the server. A missing session counts as local,
// and FreeSpin relies on this when it uses the session without a null test.
bool SlotAGGame::Local() const {
  SlotGameManager* session = SlotGameManager::Instance();
  return !session || session->isTest;
}

engine::Animator* SlotAGGame::Flow() const {
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->slotGameFlow.Get() : nullptr;
}

void SlotAGGame::FlowTrigger(const char* name) {
  if (engine::Animator* flow = Flow()) flow->SetTrigger(name);
}

// Sets the flag only on flows that have the parameter, so the panel also works with a machine
// whose animator lacks it.
void SlotAGGame::FlowBool(const char* name, bool value) {
  engine::Animator* flow = Flow();
  if (flow && flow->HasParameter(name)) flow->SetBool(name, value);
}

bool SlotAGGame::Pinned(int32_t cell) const {
  return std::find(pinningList.begin(), pinningList.end(), cell) != pinningList.end();
}

bool SlotAGGame::Rolling() const {
  for (const auto& reel : reelList)
    if (reel && reel->_reelType != ReelType::Stop) return true;
  return false;
}

// ---- the board ----

void SlotAGGame::Awake() { PrepareReels(); }

void SlotAGGame::PrepareReels() {
  // Each reel's groups are the children of its column containers: one picture per row, its value
  // label below it. The group in view at rest and after each landing is the reel's end target.
  if (reelsReady_) return;
  // Awake and Init both call this and either may come first; the flag keeps a second pass from
  // rebuilding groups already in use.
  reelsReady_ = true;
  for (int32_t r = 0; r < Reels(); ++r) {
    SlotReel* reel = reelList[static_cast<size_t>(r)].Get();
    if (!reel) continue;
    reel->_imageGroup.clear();
    for (auto& container : reel->_columnObject) {
      ::ImageGroup group;
      if (container) {
        engine::Transform& column = container->transform();
        for (int i = 0; i < column.ChildCount(); ++i) {
          engine::GameObject& cell = column.GetChild(i)->gameObject();
          // Picture and label are added even when the component is missing, so that one row number
          // fits both lists in FinalCells.
          group._group.emplace_back(cell.GetComponent<engine::ui::Image>());
          group._text.emplace_back(cell.GetComponentInChildren<engine::ui::Text>(true));
        }
      }
      group._imageIndex.assign(group._group.size(), 0);
      group._layer.assign(group._group.size(), 0);
      group._logos.assign(group._group.size(), 0);
      reel->_imageGroup.push_back(std::move(group));
    }
    if (reel->Init(ReelLayoutData{}, r, false)) reel->LayoutColumns();
  }
}

// Code 0 gives a gray gold picture with its label hidden. A null value empties the text but leaves
// the label shown for gold and collectors, which is how a fresh collector starts out blank.
void SlotAGGame::ShowCell(engine::ui::Image* picture, engine::ui::Text* label, int32_t code,
                          const engine::Decimal* value) {
  if (picture) {
    const std::string& sprite = code == kCollector ? greenSprite : goldSprite;
    if (!sprite.empty()) picture->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(sprite));
    picture->color = code == kGold || code == kCollector ? kWhite : kGray;
  }
  if (label) {
    label->gameObject().SetActive(code == kGold || code == kCollector);
    label->SetText(value ? SlotUtility::CutDecimalWithN(*value, 2).ToString() : std::string());
    GradientTop(label, code == kCollector ? kRed : kGreen);
  }
}

// The cell counts as pinned immediately, so it cannot be pinned twice, but its value is recorded
// later by PinRoutine. A landed collector gets no amount on its label, as it has collected nothing
// yet.
void SlotAGGame::Pin(int32_t cell, engine::ui::Image* picture, engine::ui::Text* label, bool collector,
                     const engine::Decimal& value, bool initial) {
  if (!Pinned(cell)) pinningList.push_back(cell);
  ShowCell(picture, label, collector ? kCollector : kGold, collector && !initial ? nullptr : &value);
  StartCoroutine(PinRoutine(cell, engine::Handle<engine::ui::Image>(picture), collector, value, initial));
}

// Arguments are taken by value because the routine resumes long after the caller's temporaries are
// gone; the picture is a handle since its object may disappear meanwhile.
engine::Routine SlotAGGame::PinRoutine(int32_t cell, engine::Handle<engine::ui::Image> picture, bool collector,
                                       engine::Decimal value, bool initial) {
  co_await engine::WaitForSeconds{1.5f};
  // The pin counts once its pause is over: an ingot that lands in a spin is not yet there for a
  // collector landing in the same spin, but it is for that spin's collection.
  const IngotsWinData item{{}, {}, {}, SlotUtility::CutDecimalWithN(value, 2), value};
  if (collector) {
    // A collector on the starting board keeps its own value and never collects.
    if (initial) wingoldIngotsList.emplace(cell, item);
    else greenTreasures.push_back({{}, {}, cell});
  } else {
    // An ingot goes into both maps: wingoldIngotsList is what the final collection pays,
    // allGoldIngotsList is what collectors add up. emplace leaves an existing entry for the cell
    // unchanged.
    wingoldIngotsList.emplace(cell, item);
    allGoldIngotsList.emplace(cell, item);
    // Starting ingots are left out, so WinRoutine plays the win animation just for those landed in
    // a spin.
    if (!initial) goldTreasures.push_back(cell);
  }
  engine::ui::Image* source = picture.Get();
  engine::GameObject* content = pinningContent.Get();
  // The values are already recorded at this point, so a missing picture or container costs the
  // artwork but not the payout.
  if (!source || !content) co_return;
  // A copy of the cell above the reels: its picture clear, its label shown, the treasure behind it.
  engine::GameObject* copy = engine::Instantiate(source->gameObject(), &content->transform(), false);
  if (!copy) co_return;
  copy->transform().SetPosition(source->transform().Position());
  if (auto* image = copy->GetComponent<engine::ui::Image>()) image->color.a = 0;
  auto* label = copy->GetComponentInChildren<engine::ui::Text>(true);
  engine::GameObject* art = engine::Instantiate(collector ? greenTreasure : goldTreasure, &copy->transform(), false);
  engine::Animator* animator = art ? art->GetComponentInChildren<engine::Animator>(true) : nullptr;
  // First among the siblings means drawn first, which keeps the treasure behind the label.
  if (art) art->transform().SetAsFirstSibling();
  engine::GameObject* labelObject = label ? &label->gameObject() : nullptr;
  if (collector) {
    if (initial) {
      if (auto it = wingoldIngotsList.find(cell); it != wingoldIngotsList.end()) {
        it->second.Transform = engine::Handle<engine::GameObject>(labelObject);
        it->second.FlyObj = engine::Handle<engine::GameObject>(labelObject);
      }
      co_return;
    }
    // Looked up by cell, as several collectors can land in one spin and each must get its own
    // animator and label.
    for (GreenTreasuresData& green : greenTreasures)
      if (green.Index == cell) {
        green.Animator = engine::Handle<engine::Animator>(animator);
        green.TextObj = engine::Handle<engine::ui::Text>(label);
      }
    co_return;
  }
  // The two maps hold separate copies of the entry, so the handles have to be written to both.
  for (auto* list : {&wingoldIngotsList, &allGoldIngotsList})
    if (auto it = list->find(cell); it != list->end()) {
      it->second.Transform = engine::Handle<engine::GameObject>(copy);
      it->second.Animator = engine::Handle<engine::Animator>(animator);
      it->second.FlyObj = engine::Handle<engine::GameObject>(labelObject);
    }
}

void SlotAGGame::Init(std::shared_ptr<const BetResultData> result, bool isFirst) {
  if (!result) {
    engine::log::Error("SlotAGGame: no result to start from");
    return;
  }
  PrepareReels();
  SlotGameManager* session = SlotGameManager::Instance();
  if (session && session->Ladder()) {
    const std::string currency = Zolv::Varemo::DataStructure::PlayerAccountData::CurrentCurrency();
    const BetConfig* betConfig = SlotUtility::CurrentBetConfig();
    // The mapping for the player's currency is set before the level is worked out from the bet
    // amount further down.
    BetLadder::SetBetLevelMapping(betConfig, currency);
    // A resume before any bet takes the bet the feature was played with.
    if (session->Ladder()->betMoney == 0 && betConfig)
      for (const CurrencyBetData& table : betConfig->currencyBetDatas) {
        if (!SameCurrency(table.currency, currency)) continue;
        engine::log::Info("回復的BET數字:{}", result->BetMoney);
        session->Ladder()->betMoney = result->BetMoney;
        session->Ladder()->UpdateLevelByBetMoney();
      }
  }
  // The board in play is the result's own record from here on: on entry the starting board
  // replaces its panel (so the entry's spin lands on the board, not on the main game's symbols),
  // on a resume its logos are the starting values.
  auto board = std::make_shared<BetResultData>(*result);
  if (isFirst) board->Panel = board->onSwitchPanel;
  else board->otherFields = board->agLogos;
  const std::vector<double>& values = board->otherFields;
  // Pads a short panel with empty cells and cuts a long one, so the loops below can index every
  // cell.
  board->Panel.resize(static_cast<size_t>(Cells()), 0);
  isFirst_ = isFirst;
  // An entry starts with 3 spins, a resumed game with the count in its result. On entry the label
  // goes to 2 as soon as the first roll starts.
  anyGameCount = isFirst ? 3 : board->AGTimes;
  const double bet = Bet();
  if (values.size() < static_cast<size_t>(Cells()))
    engine::log::Warning("SlotAGGame: the starting board has fewer values than cells; the rest are empty");
  if (session && session->isTest) {
    StartFromTestBoard(session->demo.whellsData, board->Panel);
  } else {
    for (int32_t i = 0; i < Cells(); ++i) {
      const auto at = static_cast<size_t>(i);
      const double v = At(values, at);
      int32_t& code = board->Panel[at];
      engine::ui::Image* picture = At(startImageGroup.group, i);
      engine::ui::Text* label = At(startImageGroup.text, i);
      // The default award marks an empty cell. Its code is set to 0 as well, so that panel and
      // picture agree.
      if (v == SlotUtility::AwardDefaultIndex) {
        code = 0;
        ShowCell(picture, label, 0, nullptr);
        continue;
      }
      if (code == kEntryGold) code = kGold;
      // Any cell with a value is pinned, as a collector for code 2 and as gold otherwise. The
      // initial flag makes a collector keep the value it came with instead of collecting.
      Pin(i, picture, label, code == kCollector, CellValue(v, bet), true);
    }
  }
  // Taken before the next line moves board away and leaves it null.
  panel_ = board->Panel;
  betResultData = std::move(board);
  ShowCount();
}

void SlotAGGame::StartFromTestBoard(const WhellsData& board, std::vector<int32_t>& codes) {
  // Test mode counts cells reel by reel (reel x rows + row): the local panel's awarded cells are
  // gold ingots of their award, kept under that count.
  const double bet = Bet();
  const int32_t rows = Rows();
  for (int32_t i = 0; i < Cells(); ++i) {
    const auto at = static_cast<size_t>(i);
    const int32_t award = at < board.award.size() ? board.award[at] : 0;
    engine::ui::Image* picture = At(startImageGroup.group, i);
    engine::ui::Text* label = At(startImageGroup.text, i);
    if (award <= 0) {
      codes[at] = 0;
      ShowCell(picture, label, 0, nullptr);
      continue;
    }
    codes[at] = kGold;
    // i runs row by row, the pin number reel by reel. With 5 reels of 3 rows, i = 6 is reel 1, row
    // 1 and becomes cell 1 x 3 + 1 = 4. FinalCells counts the same way in local play, so Pinned
    // matches.
    const int32_t reel = Reels() > 0 ? i % Reels() : 0, row = Reels() > 0 ? i / Reels() : 0;
    Pin(reel * rows + row, picture, label, false, CellValue(award, bet), true);
  }
}

void SlotAGGame::ShowCount() {
  if (engine::ui::Text* text = textCount.Get()) text->SetText(std::to_string(std::max(anyGameCount, 0)));
}

void SlotAGGame::Start() {
  // True when nobody called Init, or when Init was given no result.
  if (!betResultData) {
    // Spawned as a plain template by a feature that knows nothing of it: the chain's result is
    // the entry.
    SlotProcessManager* chain = SlotProcessManager::Instance();
    std::shared_ptr<const BetResultData> entry = chain ? chain->GetCurentResult() : nullptr;
    if (!entry) {
      engine::log::Error("SlotAGGame: started with no result to play; the panel closes");
      engine::Destroy(&gameObject());
      return;
    }
    Init(std::move(entry), true);
  }
  if (engine::Animator* flow = Flow(); flow && flow->HasParameter("AutoSpin") && flow->GetBool("AutoSpin"))
    FlowBool("InFreeGame", true);
  FlowBool("InAnyGame", true);
  auto bind = [this](std::string_view id, auto&& fn) {
    bindings_.push_back(TriggerManager::Connect(id, TriggerCallBack::Bound(this, std::forward<decltype(fn)>(fn)), {}));
  };
  bind(TriggerIDCollection::SlotGameFreeGame::AutoFreeSpin,
       [this](const std::string&, const engine::Boxed&) { AutoFreeSpin(); });
  bind(TriggerIDCollection::SlotGameFreeGame::FinalHighPayFinish,
       [this](const std::string&, const engine::Boxed&) { engine::Destroy(&gameObject()); });
  // The panel is passed as a parameter instead of captured: parameters are copied into the
  // coroutine's frame, whereas captures would die with the temporary lambda at the first wait.
  StartCoroutine([](SlotAGGame* self) -> engine::Routine {
    co_await engine::WaitForSeconds{0.1f};
    GameModeStack::AddGameState(CurrentSlotGameType::InAG);
    if (!self->isAuto) co_return;
    // Together with the first wait this makes 3 s before the first spin trigger.
    co_await engine::WaitForSeconds{2.9f};
    // A balance of 0 or less is not shown, so the top bar keeps its figure.
    if (self->betResultData && self->betResultData->blance > 0)
      SlotGameManager::UpdateTopUI(engine::Decimal::FromDouble(self->betResultData->blance));
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, "-1");
    self->FlowTrigger("FreeSpin");
  }(this));
}

void SlotAGGame::OnDestroy() {
  bindings_.clear();
  GameModeStack::AddGameState(CurrentSlotGameType::InMG);
  GameModeStack::RemoveGameStatePeek();
  if (engine::Animator* flow = Flow(); flow && flow->HasParameter("AutoSpin") && flow->GetBool("AutoSpin"))
    FlowBool("InFreeGame", false);
  FlowBool("InAnyGame", false);
}

// ---- the spins ----

void SlotAGGame::AutoFreeSpin() {
  // Further events are ignored once the final collection has begun; a second one would take cells
  // from the same list and pay from it in parallel.
  if (finishing_) return;
  if (anyGameCount > 0) {
    FreeSpin();
    return;
  }
  finishing_ = true;
  TriggerManager::Broadcast(slot_events::kAnyGameLoopWin, TriggerType::Trigger);
  // Pins are stored in landing order; sorting makes the payout run through the board by cell
  // number, for instance 7, 2, 11 as 2, 7, 11.
  std::sort(pinningList.begin(), pinningList.end());
  StartCoroutine(FinalCollection());
}

void SlotAGGame::FreeSpin() {
  if (isFirst_) {
    // The entry result is the first spin: nothing is asked.
    isFirst_ = false;
    PlayResult(betResultData);
    return;
  }
  if (Local()) {
    LocalSpin();
    return;
  }
  // The reply may come after the panel is destroyed; the handle then yields null and the reply is
  // dropped.
  engine::Handle<SlotAGGame> self(this);
  SlotGameManager::Instance()->SendFeatureStep(
      {},
      [self](const std::shared_ptr<BetResultData>& reply) {
        if (SlotAGGame* game = self.Get()) game->PlayResult(reply);
      },
      [self] {
        // Nothing could be sent (no slot game connection): the game ends on what is pinned.
        if (SlotAGGame* game = self.Get()) {
          game->anyGameCount = 0;
          game->AutoFreeSpin();
        }
      });
}

void SlotAGGame::PlayResult(std::shared_ptr<const BetResultData> result) {
  if (!result) {
    engine::log::Error("SlotAGGame: an empty spin result; the game ends on what is pinned");
    anyGameCount = 0;
    AutoFreeSpin();
    return;
  }
  // The chain gets the result before the spin is shown, so code that asks it for the current
  // result sees this spin.
  if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->OnGetResult(result);
  betResultData = result;
  // With no spin left the result is recorded, but no reel is rolled for it.
  if (anyGameCount <= 0) return;
  // Fractions of the server's values are dropped, so 12.7 counts as 12; cells beyond the list get
  // 0.
  awards_.assign(static_cast<size_t>(Cells()), 0);
  for (int32_t i = 0; i < Cells(); ++i)
    awards_[static_cast<size_t>(i)] = std::trunc(At(result->agLogos, static_cast<size_t>(i)));
  panel_ = result->Panel;
  panel_.resize(static_cast<size_t>(Cells()), 0);
  RollAll();
}

void SlotAGGame::LocalSpin() { RollAll(); }

void SlotAGGame::RollAll() {
  for (auto& reel : reelList)
    if (reel) reel->Rolling();
  // Local play numbers the landing cells with one running counter, which has to start at 0 for
  // each spin.
  reelIndex = 0;
  // Counted down before any cell lands, so that a refill to rewardCount in FinalCells is not
  // reduced by the spin that earned it.
  --anyGameCount;
  ShowCount();
  if (isAuto)
    StartCoroutine([](SlotAGGame* self) -> engine::Routine {
      co_await engine::WaitForSeconds{self->autoDelayTime};
      co_await self->StopRoutine();
    }(this));
}

// Fills the group a reel is about to land on and pins new treasures. Rows are those of the landing
// group, and a missing group does nothing.
void SlotAGGame::FinalCells(int32_t reel, ::ImageGroup* landing) {
  const int32_t rows = landing ? landing->Count() : 0;
  for (int32_t row = 0; row < rows; ++row) {
    engine::ui::Image* picture = landing->_group[static_cast<size_t>(row)].Get();
    engine::ui::Text* label =
        static_cast<size_t>(row) < landing->_text.size() ? landing->_text[static_cast<size_t>(row)].Get() : nullptr;
    int32_t& symbol = landing->_imageIndex[static_cast<size_t>(row)];
    if (Local()) {
      // Test mode draws each cell: 91 a gold ingot of 1,000..99,000, 93..99 a collector.
      const int32_t cell = reelIndex++;
      const int32_t b = engine::Random::Range(0, 100);
      // Of the 100 draws, 92 leave the cell empty, 1 gives gold and 7 a collector. A collector
      // with no counted ingot on the board becomes an empty cell in the last branch.
      if (Pinned(cell) || b < 90 || b == 90 || b == 92) {
        ShowCell(picture, label, 0, nullptr);
      } else if (b == 91) {
        symbol = kGoldSymbol;
        // Example: a draw of 25 is an award of 25,000, which at bet 1 is worth 290.75.
        Pin(cell, picture, label, false, CellValue(1000.0 * engine::Random::Range(1, 100), Bet()), false);
        anyGameCount = rewardCount;
      } else if (!allGoldIngotsList.empty()) {
        symbol = kCollectorSymbol;
        Pin(cell, picture, label, true, engine::Decimal(), false);
        anyGameCount = rewardCount;
      } else {
        ShowCell(picture, label, 0, nullptr);
      }
      continue;
    }
    // Server panels run row by row: with 5 reels, reel 3 in row 2 is cell 3 + 5 x 2 = 13.
    const int32_t cell = reel + Reels() * row;
    const auto at = static_cast<size_t>(cell);
    const int32_t code = at < panel_.size() ? panel_[at] : 0;
    if (code == kCollector) {
      symbol = kCollectorSymbol;
      // Only an ingot already counted makes a collector stay; else the cell is left as it lands.
      if (!Pinned(cell) && !allGoldIngotsList.empty()) Pin(cell, picture, label, true, engine::Decimal(), false);
      continue;
    }
    if (code == kGold) {
      symbol = kGoldSymbol;
      if (!Pinned(cell)) {
        Pin(cell, picture, label, false, CellValue(At(awards_, at), Bet()), false);
        continue;
      }
    }
    // Gold that is already pinned falls through to here as well: its copy stands above the reels,
    // so the cell rolling below is shown empty.
    ShowCell(picture, label, 0, nullptr);
  }
}

// Stops the reels strictly one after another, waiting for each to stand before the next gets its
// cells.
engine::Routine SlotAGGame::StopRoutine() {
  for (int32_t r = 0; r < Reels(); ++r) {
    SlotReel* reel = reelList[static_cast<size_t>(r)].Get();
    if (!reel || !reel->Ready()) continue;
    // The landing pictures are filled before the stop begins, so the reel comes to rest on the
    // right symbols.
    FinalCells(r, reel->GetTargetImageGroup());
    reel->IRollStop();
    engine::Handle<SlotReel> live(reel);
    // A reel destroyed while stopping ends the wait, so the remaining reels still get their turn.
    co_await engine::WaitUntil{[live] { return !live || live->_reelType == ReelType::Stop; }};
  }
  StartCoroutine(WinRoutine());
}

engine::Routine SlotAGGame::WinRoutine() {
  // As long as PinRoutine's pause. The last reel's pins start before that reel stands still, so a
  // shorter wait here would read the lists before they are filled.
  co_await engine::WaitForSeconds{1.5f};
  // The server's count of spins left (a new pin refills it on the server's side).
  if (betResultData) anyGameCount = betResultData->AGTimes;
  ShowCount();
  for (int32_t cell : goldTreasures) {
    auto it = allGoldIngotsList.find(cell);
    engine::Animator* art = it != allGoldIngotsList.end() ? it->second.Animator.Get() : nullptr;
    if (art) art->SetTrigger("Win");
    co_await engine::WaitForSeconds{1.0f};
    // art being set proves that the iterator is valid; the handle is tested again because the
    // animator may have gone during the 1 s wait.
    if (art && it->second.Animator) art->SetTrigger("Idle");
  }
  // Emptied so that the next spin animates its own ingots and not these again.
  goldTreasures.clear();
  co_await engine::WaitForSeconds{0.1f};
  CheckCollectors();
}

// Works through the collectors one at a time: CollectRoutine removes the front one and calls this
// again, until none is left and the spin's result is shown.
void SlotAGGame::CheckCollectors() {
  if (!greenTreasures.empty()) {
    StartCoroutine(CollectRoutine());
    return;
  }
  StartCoroutine([](SlotAGGame* self) -> engine::Routine {
    co_await engine::WaitForSeconds{0.1f};
    self->ShowSpinResult();
  }(this));
}

// The speed is fixed from the first distance: 10 units in 0.5 s is 20 units a second. The target's
// position is read each frame, so a moving target is followed, and the flight ends if either
// object disappears. A null object or target ends it at once.
engine::Routine SlotAGGame::Fly(engine::GameObject* object, engine::Handle<engine::GameObject> target, float seconds) {
  // Straight to the target at the speed that covers the starting distance in `seconds`.
  engine::Handle<engine::GameObject> flying(object);
  if (!object || !target) co_return;
  const float speed = engine::Vec3::Distance(object->transform().Position(), target->transform().Position()) / seconds;
  while (flying && target) {
    const engine::Vec3 to = target->transform().Position();
    const engine::Vec3 at = flying->transform().Position();
    if (engine::Vec3::Distance(at, to) <= 1e-3f) break;
    flying->transform().SetPosition(engine::Vec3::MoveTowards(at, to, speed * engine::Time::deltaTime));
    co_await engine::NextFrame{};
  }
}

// Adds up the value of every gold ingot for the front collector. Ingots are not used up, so two
// collectors in one spin each receive the full gold sum.
engine::Routine SlotAGGame::CollectRoutine() {
  co_await engine::WaitForSeconds{0.5f};
  const int32_t collector = greenTreasures.front().Index;
  engine::Decimal sum;
  int32_t sound = 0;
  // Gold ingots only, in cell order: never another collector's sum.
  for (int32_t i = 0; i <= Cells(); ++i) {
    if (i == Cells()) break;
    // This iterator is used again after the waits below. That works because std::map insertions do
    // not invalidate it and nothing in this file erases from the map.
    auto ingot = allGoldIngotsList.find(i);
    if (ingot == allGoldIngotsList.end() || greenTreasures.empty()) continue;
    GreenTreasuresData& green = greenTreasures.front();
    engine::ui::Text* label = green.TextObj.Get();
    engine::GameObject* from = ingot->second.Transform.Get();
    engine::GameObject* fly = nullptr;
    if (from && flyObjContent) fly = engine::Instantiate(goldCollectEffect, &flyObjContent->transform(), false);
    if (fly) {
      fly->transform().SetPosition(from->transform().Position());
      fly->transform().localScale = {0.8f, 0.8f, 0.8f};
      co_await Fly(fly, engine::Handle<engine::GameObject>(label ? &label->gameObject() : nullptr), 0.5f);
      engine::Destroy(fly);
    }
    if (greenTreasures.empty()) co_return;
    // Fetched again after the flight, since the list may have changed or moved its elements while
    // the routine was suspended.
    GreenTreasuresData& now = greenTreasures.front();
    if (engine::Animator* art = now.Animator.Get()) art->SetTrigger("LoopWin");
    label = now.TextObj.Get();
    if (label) label->transform().localScale = {1, 1, 1};
    Sound(sound);
    // Uncut values are added and just the shown sum is cut. Four ingots of 1.163 make 4.652, shown
    // as 4.65; cutting first would give 4.64.
    sum += ingot->second.trueWin;
    engine::log::Info("allGoldIngotsList[i].trueWin:  {},  allGoldWin: {}", ingot->second.trueWin.ToString(),
                      sum.ToString());
    if (label) label->SetText(SlotUtility::CutDecimalWithN(sum, 2).ToString());
    co_await engine::WaitForSeconds{0.2f};
  }
  if (greenTreasures.empty()) co_return;
  GreenTreasuresData green = greenTreasures.front();
  if (engine::Animator* art = green.Animator.Get()) art->SetTrigger("Idle");
  engine::Handle<engine::GameObject> labelObject(green.TextObj ? &green.TextObj->gameObject() : nullptr);
  // The sum goes into the payout map alone. It is paid in the final collection, yet later
  // collectors, which read allGoldIngotsList, do not add it to theirs.
  wingoldIngotsList.emplace(collector,
                            IngotsWinData{labelObject, {}, labelObject, SlotUtility::CutDecimalWithN(sum, 2), sum});
  totalWin += sum;
  greenTreasures.erase(greenTreasures.begin());
  CheckCollectors();
}

// The counter moves on even if there is no sound for that step. Each collector starts its own at
// 0, while the final collection uses a member that carries on from cell to cell.
void SlotAGGame::Sound(int32_t& counter) {
  const std::string sound = TriggerIDCollection::SlotTreasuresSound(counter++);
  if (!sound.empty()) TriggerManager::Broadcast(sound, TriggerType::Trigger);
}

void SlotAGGame::ShowSpinResult() {
  SlotGameManager* session = SlotGameManager::Instance();
  if (session) {
    // The demo wheel is reset to a plain result without a win, because the treasures are paid at
    // the end and not by the chain spin by spin.
    session->demo.whellsData.Odd = 0;
    session->demo.whellsData.resultProcessType = static_cast<uint32_t>(ResultProcessType::NormalWin);
    session->resultProcessType = ResultProcessType::NormalWin;
  }
  if (SlotProcessManager* chain = SlotProcessManager::Instance(); chain && session)
    chain->SetDemoData(session->demo.whellsData);
  ShowCount();
  FlowTrigger("ShowResult");
  // Fires at 0 as well: the flow must reach AutoFreeSpin once more for the final collection to
  // start.
  if (anyGameCount >= 0) FlowTrigger("FreeSpin");
  // The collectors' sums are dropped from the running total here. They are stored as cell values,
  // and FinalCollection would otherwise count them twice.
  totalWin = engine::Decimal();
}

// Pays the pinned cells from the front of the sorted list. Ingots of 11.63 and 23.26 with a
// collector of 34.89 pay 69.78 in all, as the collector's sum comes on top of the ingots
// themselves.
engine::Routine SlotAGGame::FinalCollection() {
  while (!pinningList.empty()) {
    const int32_t cell = pinningList.front();
    co_await engine::WaitForSeconds{1.0f};
    // A cell whose entry is not there yet gets one frame more.
    if (!wingoldIngotsList.count(cell)) co_await engine::NextFrame{};
    auto entry = wingoldIngotsList.find(cell);
    if (entry == wingoldIngotsList.end()) {
      engine::log::Error("SlotAGGame: the pinned cell {} has no value to pay; skipped", cell);
    } else {
      // Copied, as it is still needed after the flight's waits.
      const IngotsWinData item = entry->second;
      engine::GameObject* from = item.Transform.Get();
      engine::GameObject* source = item.FlyObj.Get();
      if (from && source && flyObjContent && scoreTrans) {
        engine::GameObject* fly = engine::Instantiate(*source, &flyObjContent->transform(), false);
        if (fly) {
          // The source label may be hidden, and a copy would be hidden with it.
          fly->SetActive(true);
          fly->transform().SetPosition(from->transform().Position());
          co_await Fly(fly, scoreTrans, 0.2f);
          engine::Destroy(fly);
        }
      }
      Sound(CollectTreasuresSoundIndex);
      // Sends this one cell's amount; the complete total goes out once, from Finish.
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                                item.trueWin.ToString());
      totalWin += item.trueWin;
    }
    // Skipped cells are removed too, or the loop would come back to them forever.
    pinningList.erase(pinningList.begin());
    co_await engine::WaitForSeconds{0.2f};
  }
  Finish();
}

// The total is broadcast before the finish event, so listeners have the amount when the feature is
// declared over. Destroying the panel comes last; OnDestroy then resets the flow's flags and the
// game mode.
void SlotAGGame::Finish() {
  engine::log::Info("totalWin: {}", totalWin.ToString());
  FlowTrigger("FreeGameEnd");
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG, TriggerType::Trigger,
                            totalWin.ToString());
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  engine::Destroy(&gameObject());
}

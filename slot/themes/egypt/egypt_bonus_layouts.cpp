/*
 * Presents the prizes of bonus and jackpot cells one after another, each as a glow that flies to
 * the win field. Execute fills a list from the cells the reel controller holds, or from the
 * result's own cells when the controller has none. A check step then looks at the list: it starts
 * the presentation of the front prize, or finishes when the list is empty. The presenting
 * coroutine removes its prize when it is done and goes back to the check, so two prizes never
 * overlap. Finish passes control on through the stored callback and destroys the layout's object.
 */
#include "slot/themes/egypt/egypt_bonus_layouts.h"

#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/ui/sprite.h"
#include "slot/engine/bet_ladder.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/numdipose.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel_control.h"
#include "slot/reels/slot_reel_manager.h"
#include "slot/themes/collect/prize_flight.h"
#include "slot/themes/common/theme_support.h"

namespace {

constexpr int kCellDecimals = 2;

// The reel controller of the machine's reel set, when it has one.
SlotReelControl* ReelSet() {
  // A null return sends both Execute methods to the result's cells, so a machine without a reel
  // set still presents its prizes.
  SlotReelManager* manager = SlotReelManager::instance;
  return manager ? manager->_controller.Get() : nullptr;
}

// The text of the first label on `object` or below it ("" when none).
std::string LabelOf(engine::GameObject* object) {
  if (!object) return {};
  if (auto* text = object->GetComponentInChildren<engine::ui::Text>(true)) return text->text();
  return {};
}

// Without a session the bet is 0, which makes each CellValue 0 as well.
double CurrentBet() {
  SlotGameManager* session = SlotGameManager::Instance();
  return session ? session->BetMoneyNow() : 0;
}

// The cell value of award `a` at the current bet: a / 50 x bet, cut to two decimals.
engine::Decimal CellValue(int32_t award) {
  // With a bet of 2, award 25 gives 25 / 50 x 2 = 1; with a bet of 0.5, award 75 gives 0.75.
  const engine::Decimal bet = engine::Decimal::FromDouble(CurrentBet());
  return SlotUtility::CutDecimalWithN(engine::Decimal(award) / engine::Decimal(50) * bet, kCellDecimals);
}

// The result's cells whose symbol is a Bonus symbol, with their awards, in cell order.
std::vector<std::pair<size_t, int32_t>> BonusCells(const BetResultData& result) {
  std::vector<std::pair<size_t, int32_t>> cells;
  // Panel and award are read in parallel, so the walk ends with the shorter of the two.
  for (size_t i = 0; i < result.Panel.size() && i < result.award.size(); ++i) {
    // Without a slot configuration no symbol can be looked up: icon stays null and the list comes
    // back empty.
    const SlotGameIconData* icon =
        SlotUtility::HasCurrentSlotConfig() ? SlotUtility::GetIconData(BetLadder::LevelID(), result.Panel[i]) : nullptr;
    if (icon && icon->Type == SlotIconType::Bonus) cells.emplace_back(i, result.award[i]);
  }
  return cells;
}

// The match is exact and case-sensitive: "Grand" gives a tier, "GRAND" or "Grand " gives none.
std::optional<JPGamePrize> TierOfText(const std::string& text) {
  if (text == "Grand") return JPGamePrize::Grand;
  if (text == "Major") return JPGamePrize::Major;
  if (text == "Minor") return JPGamePrize::Minor;
  if (text == "Mini") return JPGamePrize::Mini;
  return std::nullopt;
}

// The award list carries both kinds of prize. For bonus cells with awards 50, -2 and 0, the bonus
// layout takes the 50, this function turns -2 into Major, and the 0 belongs to neither.
std::optional<JPGamePrize> TierOfAward(int32_t award) {
  switch (award) {
    case -1: return JPGamePrize::Grand;
    case -2: return JPGamePrize::Major;
    case -3: return JPGamePrize::Minor;
    case -4: return JPGamePrize::Mini;
    default: return std::nullopt;
  }
}

}  // namespace

// A plain number is tried first, so the suffix rules apply just to text that does not parse as it
// stands. Lower-case suffixes are refused.
std::optional<engine::Decimal> ReadPrizeText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  if (auto plain = engine::Decimal::Parse(text)) return plain;
  const char suffix = text.back();
  if (suffix != 'K' && suffix != 'M' && suffix != 'B') return std::nullopt;
  // The part before the suffix must be a number by itself: "1.5K" goes on to FormatNum, while
  // "abcK" or a lone "K" stops here.
  if (!engine::Decimal::Parse(text.substr(0, text.size() - 1))) return std::nullopt;
  return engine::Decimal::Parse(Numdipose::FormatNum(text));
}

std::string PrizeAmountText(const engine::Decimal& amount) {
  std::string text = amount.ToString();
  // Text without a point leaves early, otherwise the zero trimming would turn "100" into "1".
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  // Trimming "3.00" leaves "3.", so the point has to go too; "1.50" has already become "1.5" and
  // stays.
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// ---- the bonus ----

void EgyptBonusGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("get_LightObj", get_LightObj);
  fields.Read("emission_LightObj", emission_LightObj);
  fields.Read("emission_LightObj2", emission_LightObj2);
  fields.Read("flyObjContent", flyObjContent);
  fields.Read("scoreTrans", scoreTrans);
}

void EgyptBonusGameProcessLayout::Init() {
  bounsTotalMoney = engine::Decimal();
  bounsObj.clear();
  themes::FeatureLog("BG Object Init");
}

// Sets up one presentation: it stores the callback, takes the positive awards off the result's win
// and builds the prize list, then starts the chain of flights through CheckIfBouns. A null result
// is accepted and counts as no awards and no remaining win; the reel cells may still supply
// prizes.
void EgyptBonusGameProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  themes::FeatureLog("BG Object Execute");
  _onFinish = std::move(onFinish);
  bounsTotalMoney = engine::Decimal();
  if (result)
    for (int32_t a : result->award)
      if (a > 0) bounsTotalMoney += engine::Decimal(a);
  // The prizes fly to the win field one by one: the result's win keeps only the rest, and every
  // later reader of this result (the win displays, the settlement) sees the reduced win. The
  // chain's results are its own records, handed out read-only.
  remainingWin = result ? result->WinMoney - bounsTotalMoney : engine::Decimal();
  if (result) const_cast<BetResultData&>(*result).WinMoney = remainingWin;
  bounsObj.clear();
  SlotReelControl* reels = ReelSet();
  // The reels' cells win over the result's because they give each flight an object to start from.
  if (reels && !reels->BounsObject.empty()) {
    // The cells the reels wrote: each shows its prize as its label.
    for (const auto& cell : reels->BounsObject) {
      EgyptPrize prize{cell, engine::Decimal(), JPGamePrize::Mini};
      const std::string label = LabelOf(cell.Get());
      // A label that cannot be read leaves the amount at 0. The prize still enters the list, and
      // ShowBounsEffect ends the presentation when it reaches it.
      if (auto amount = ReadPrizeText(label)) prize.amount = *amount;
      else engine::log::Warning("[EgyptBonus] prize label '{}' is not an amount", label);
      bounsObj.push_back(prize);
    }
  } else if (result) {
    // Result cells have no object, so the first member stays empty and the flight starts from
    // flyObjContent. Negative awards are jackpot tiers and are left to the jackpot layout.
    for (auto [cell, award] : BonusCells(*result))
      if (award > 0) bounsObj.push_back({{}, CellValue(award), JPGamePrize::Mini});
  }
  CheckIfBouns();
}

// The turning point of the loop: reached from Execute once and then from the coroutine after each
// flight. An empty list ends the feature at once, so a result without prizes does not hold up the
// chain.
void EgyptBonusGameProcessLayout::CheckIfBouns() {
  if (bounsObj.empty()) Finish();
  else ShowBounsEffect();
}

void EgyptBonusGameProcessLayout::ShowBounsEffect() {
  // A copy, because the coroutine needs the prize across its waits while the list itself may
  // change.
  const EgyptPrize prize = bounsObj.front();
  // A zero or negative amount ends everything here, including prizes that stand behind it in the
  // list.
  if (prize.amount <= engine::Decimal()) {
    Finish();
    return;
  }
  engine::GameObject* cell = prize.object.Get();
  // The glow becomes a child of the cell. Without a template or a cell there is none, and the same
  // timing runs without it.
  glow_ = get_LightObj && cell ? engine::Instantiate(get_LightObj, &cell->transform(), false) : nullptr;
  // The lambda captures nothing and gets the layout and the prize as parameters. Parameters are
  // copied into the coroutine frame and outlive the waits; captures would live in the temporary
  // lambda object, which is gone after this statement.
  StartCoroutine([](EgyptBonusGameProcessLayout* self, EgyptPrize p) -> engine::Routine {
    co_await engine::WaitForSeconds{0.5f};
    if (self->glow_) engine::Destroy(self->glow_.Get());
    themes::PrizeFlight flight;
    flight.glow = self->emission_LightObj;
    flight.launch = p.object ? p.object.Get() : self->flyObjContent.Get();
    flight.flyParent = self->flyObjContent.Get();
    flight.target = self->scoreTrans.Get();
    flight.burst = self->emission_LightObj2;
    flight.burstSeconds = 0.8f;
    flight.amount = PrizeAmountText(p.amount);
    co_await themes::FlyPrize(std::move(flight), {});
    // The prize leaves the list after its flight has ended, so until then the front entry is the
    // one on show.
    if (!self->bounsObj.empty()) self->bounsObj.erase(self->bounsObj.begin());
    self->CheckIfBouns();
  }(this, prize));
}

void EgyptBonusGameProcessLayout::Finish() {
  // The flag lets the callback run once, even if a second path arrives here before the object is
  // destroyed.
  if (finished_) return;
  finished_ = true;
  // Moving the callback into a local keeps it alive during the call, whatever that call does to
  // this layout's members.
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  engine::Destroy(&gameObject());
}

// ---- the jackpot ----

void EgyptJacketPotProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("FrameLight", FrameLight);
  fields.Read("TitleImage", TitleImage);
  fields.Read("WinMoneyText", WinMoneyText);
  fields.Read("JP_Board", JP_Board);
  fields.Read("GrandSprite", GrandSprite);
  fields.Read("MajorSprite", MajorSprite);
  fields.Read("MinorSprite", MinorSprite);
  fields.Read("MiniSprte", MiniSprte);
  fields.Read("get_LightObj", get_LightObj);
  fields.Read("emission_LightObj", emission_LightObj);
  fields.Read("emission_LightObj2", emission_LightObj2);
  fields.Read("flyObjContent", flyObjContent);
  fields.Read("scoreTrans", scoreTrans);
}

void EgyptJacketPotProcessLayout::Init() { jacketpotObj.clear(); }

// Builds the list of tiers to show and starts it through CheckJPCount. The result is kept in
// result_ because ShowJPEffect may need its win long after this call has returned.
void EgyptJacketPotProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  themes::FeatureLog("JP Object Execute");
  _onFinish = std::move(onFinish);
  result_ = std::move(result);
  jacketpotObj.clear();
  SlotReelControl* reels = ReelSet();
  if (reels && !reels->JacketPotObject.empty()) {
    for (const auto& cell : reels->JacketPotObject) {
      // Mini is a placeholder until the label has been read.
      EgyptPrize prize{cell, engine::Decimal(), JPGamePrize::Mini};
      // A cell without a tier label is kept with an out-of-range tier and skipped when its turn comes.
      if (auto tier = TierOfText(LabelOf(cell.Get()))) prize.tier = *tier;
      else prize.object = {}, prize.amount = engine::Decimal(-1);
      jacketpotObj.push_back(prize);
    }
  } else if (result_) {
    // Awards outside -1 to -4 give no tier and are left out here, so this path adds no entries
    // marked for skipping.
    for (auto [cell, award] : BonusCells(*result_))
      if (auto tier = TierOfAward(award)) jacketpotObj.push_back({{}, engine::Decimal(), *tier});
  }
  CheckJPCount();
}

void EgyptJacketPotProcessLayout::CheckJPCount() {
  if (jacketpotObj.empty()) Finish();
  else ShowJPEffect();
}

void EgyptJacketPotProcessLayout::ShowJPEffect() {
  EgyptPrize prize = jacketpotObj.front();
  // Real jackpot entries carry 0 here and skipped ones -1, so the test must stay strictly below
  // zero. Each skip shortens the list by one, which bounds the calls between this method and
  // CheckJPCount.
  if (prize.amount < engine::Decimal()) {
    jacketpotObj.erase(jacketpotObj.begin());  // no tier: skipped
    CheckJPCount();
    return;
  }
  jPGamePrize = prize.tier;
  // The tier's amount as the result's jackpot meters show it; the round's win when they show none.
  engine::Decimal amount;
  if (SlotGameManager* session = SlotGameManager::Instance()) {
    const JPScore& meters = session->jPScore;
    switch (prize.tier) {
      case JPGamePrize::Grand: amount = meters.Grand; break;
      case JPGamePrize::Major: amount = meters.Major; break;
      case JPGamePrize::Minor: amount = meters.Minor; break;
      case JPGamePrize::Mini: amount = meters.Mini; break;
    }
  }
  // With a meter of 0 and a result win of 20 the board shows 20. If there is no result either, the
  // amount stays 0 and the tier is still presented.
  if (amount <= engine::Decimal() && result_) amount = result_->WinMoney;
  WinMoney = amount;
  if (engine::ui::Text* text = WinMoneyText.Get()) text->SetText(PrizeAmountText(amount));
  engine::GameObject* cell = prize.object.Get();
  engine::Handle<engine::GameObject> glow =
      get_LightObj && cell ? engine::Instantiate(get_LightObj, &cell->transform(), false) : nullptr;
  StartCoroutine([](EgyptJacketPotProcessLayout* self, engine::Handle<engine::GameObject> light,
                    engine::Decimal win) -> engine::Routine {
    co_await engine::WaitForSeconds{0.4f};
    // Reading the member after the wait gives the right tier because the next prize does not start
    // before this routine has finished.
    self->SetJPView(self->jPGamePrize);
    co_await engine::WaitForSeconds{1.f};
    if (light) engine::Destroy(light.Get());
    themes::PrizeFlight flight;
    flight.glow = self->emission_LightObj;
    // The glow takes off from the amount on the board, not from the cell.
    flight.launch = self->WinMoneyText ? &self->WinMoneyText->gameObject() : self->flyObjContent.Get();
    flight.flyParent = self->flyObjContent.Get();
    flight.target = self->scoreTrans.Get();
    flight.burst = self->emission_LightObj2;
    flight.burstSeconds = 1.f;
    // The burst stays until the board has gone out.
    flight.keptBurst = &self->burst_;
    flight.amount = PrizeAmountText(win);
    co_await themes::FlyPrize(std::move(flight), {});
    if (engine::Animator* board = self->JP_Board.Get()) board->SetTrigger("Out");
    // The second between the "Out" trigger and switching the board off gives the board time to
    // leave the screen.
    co_await engine::WaitForSeconds{1.f};
    if (engine::Animator* board = self->JP_Board.Get()) board->gameObject().SetActive(false);
    if (self->burst_) engine::Destroy(self->burst_.Get());
    co_await engine::WaitForSeconds{0.2f};
    // Removed last, so CheckJPCount sees the next tier at the front or an empty list.
    if (!self->jacketpotObj.empty()) self->jacketpotObj.erase(self->jacketpotObj.begin());
    self->CheckJPCount();
  }(this, glow, amount));
}

// Starts from the Mini look, green with the Mini title, and the other tiers replace both: blue for
// Minor, red for Major, yellow for Grand.
void EgyptJacketPotProcessLayout::SetJPView(JPGamePrize tier) {
  engine::Color color{0, 1, 0, 1};
  std::string title = MiniSprte;
  switch (tier) {
    case JPGamePrize::Mini: break;
    case JPGamePrize::Minor: color = {0, 0, 1, 1}, title = MinorSprite; break;
    case JPGamePrize::Major: color = {1, 0, 0, 1}, title = MajorSprite; break;
    case JPGamePrize::Grand: color = {1, 0.9215686f, 0.01568628f, 1}, title = GrandSprite; break;
  }
  if (engine::ui::Image* frame = FrameLight.Get()) frame->color = color;
  if (engine::ui::Image* image = TitleImage.Get()) image->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(title));
  // Switched on last, so the board does not appear with the colour or title of the previous tier.
  if (engine::Animator* board = JP_Board.Get()) board->gameObject().SetActive(true);
}

// Reached when no tier is left, also directly from Execute when there was none. The callback runs
// before the object is destroyed and at most once.
void EgyptJacketPotProcessLayout::Finish() {
  if (finished_) return;
  finished_ = true;
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  engine::Destroy(&gameObject());
}

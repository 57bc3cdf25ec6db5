/*
 * Plays a bonus in which the player opens numbered balls level by level. A click in
 * XmasBounsGameBall gets a reply from the server or from OfflinePick and broadcasts it; the layout
 * takes it as curResult, and InitBalls writes the revealed values back into the balls. The clicked
 * ball then shows its value and broadcasts what it means: money, a step up, a multiplier or the
 * end, which the layout's handlers turn into totals, a new level or GameFinish. Execute supplies
 * the result from which Start builds the balls, so a bonus already under way can be resumed.
 */
#include "slot/themes/xmas/xmas_bonus_game.h"

#include <algorithm>
#include <utility>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/ui/sprite.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_events.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

namespace {

// Joins the per-level rows into one list in opening order. The position OpenedAt finds in agLogos
// is then also the position of that ball's value here.
std::vector<int32_t> Flatten(const std::vector<std::vector<int32_t>>& rows) {
  std::vector<int32_t> out;
  for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

// Position of ball `number` among the opened balls, or -1.
int32_t OpenedAt(const BetResultData* result, int32_t number) {
  if (!result) return -1;
  const auto& opened = result->agLogos;
  // An int32_t converts to double without loss, so this equality test is exact.
  const auto it = std::find(opened.begin(), opened.end(), static_cast<double>(number));
  return it == opened.end() ? -1 : static_cast<int32_t>(it - opened.begin());
}

// Text that does not parse counts as a default Decimal instead of failing.
engine::Decimal ParseAmount(const std::string& s) { return engine::Decimal::Parse(s).value_or(engine::Decimal()); }

}  // namespace

// ---- the ball ----

void XmasBounsGameBall::ReadFields(engine::Fields& f) {
  f.Read("text_Money", text_Money);
  f.Read("image_Result", image_Result);
  f.Read("image_Crack", image_Crack);
  f.Read("sprite_GameOver", sprite_GameOver);
  f.Read("sprite_UpStair", sprite_UpStair);
  f.Read("sprite_StarMask", sprite_StarMask);
  f.Read("winEffect", winEffect);
  f.Read("loseEffect", loseEffect);
  f.Read("button_Ball", button_Ball);
  f.Read("image_Ball", image_Ball);
}

void XmasBounsGameBall::Start() {
  if (button_Ball) {
    // The listener is held by the button and may outlive this component; the weak pointer lets it
    // notice that and do nothing.
    const std::weak_ptr<const void> alive = Watch();
    button_Ball->onClick.AddListener([this, alive] {
      if (!alive.expired()) ClickBall();
    });
  }
}

// Walks up the parents to the nearest layout. Null means the ball sits under none, and ClickBall
// then ignores the click.
XmasBonusGameProcessLayout* XmasBounsGameBall::Layout() const {
  for (engine::Transform* t = transform().Parent(); t; t = t->Parent())
    if (auto* layout = t->gameObject().GetComponent<XmasBonusGameProcessLayout>()) return layout;
  return nullptr;
}

// Converts a ball value to money at the current bet, in units of a fiftieth: 75 at a bet of 2
// gives 75 / 50 x 2 = 3. Without a session the bet is 0 and so is the amount.
engine::Decimal XmasBounsGameBall::Amount(int32_t money) {
  SlotGameManager* session = SlotGameManager::Instance();
  const engine::Decimal bet = engine::Decimal::FromDouble(session ? session->BetMoneyNow() : 0);
  return SlotUtility::CutDecimalWithN(engine::Decimal(money) / engine::Decimal(50) * bet, 2);
}

void XmasBounsGameBall::Init(int32_t money, int32_t number, int32_t level,
                             std::shared_ptr<const BetResultData> result) {
  ballMoney = money;
  index = number;
  curLevel = level;
  betResult = std::move(result);
  // Starts disabled; InitBalls decides right afterwards whether this ball belongs to the level in
  // play.
  SetButtonInteractable(false);
}

void XmasBounsGameBall::SetButtonInteractable(bool currentBool) {
  if (button_Ball) button_Ball->SetInteractable(currentBool);
}

// Reveals the ball at once and sends no event, unlike UpdateBall. That makes it fit for restoring
// earlier picks and for uncovering the rest of a level, where totals must not change again.
void XmasBounsGameBall::OpenBall() {
  const engine::Decimal amount = Amount(ballMoney);
  // 0 and 1 are codes shown as pictures, the end and the step up. Other values are shown as text,
  // an amount for money and otherwise a multiplier such as "x5".
  if (ballMoney != 0 && ballMoney != 1) {
    if (text_Money) {
      text_Money->SetText(IsMoney(ballMoney) ? amount.ToString() : "x" + std::to_string(ballMoney));
      text_Money->gameObject().SetActive(true);
    }
  } else if (image_Result) {
    image_Result->SetSprite(
        engine::ui::SpriteAtlasLibrary::FindSprite(ballMoney == 1 ? sprite_UpStair : sprite_GameOver));
    image_Result->gameObject().SetActive(true);
  }
  SetBallState();
}

void XmasBounsGameBall::ClickBall() {
  // Needed although SetBallState disables opened balls: InitBalls runs again after a reply and
  // enables the whole current level, opened balls included.
  if (OpenedAt(betResult.get(), index) >= 0) return;  // already opened
  XmasBonusGameProcessLayout* layout = Layout();
  // One pick at a time: the slot connection hands every reply to the request sent last, so a
  // second ball picked before the first's reply would show the first's reply as its own value
  // and add money the server never paid.
  if (!layout || layout->pickPending) return;
  layout->pickPending = true;
  const std::weak_ptr<const void> alive = Watch();
  auto onReply = [this, alive, layout](std::shared_ptr<const BetResultData> reply) {
    if (alive.expired()) return;
    // Released before the null check, so that an empty reply leaves the ball closed but lets the
    // player pick again.
    layout->pickPending = false;
    if (!reply) return;
    // The order matters. The broadcast makes the layout run InitBalls, which sets this ball's
    // ballMoney from the reply; UpdateBall then reads it. Called earlier, UpdateBall would show
    // the value the ball had before the pick.
    betResult = reply;
    if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetInitCurResult(reply);
    TriggerManager::Broadcast(slot_events::kUpdatePanlType, TriggerType::Trigger, "", engine::Boxed(reply));
    UpdateBall();
  };
  SlotGameManager* session = SlotGameManager::Instance();
  if (session && session->Online()) {
    // The first callback handles the reply, the second releases the pick lock when the step fails,
    // or the other balls would stay blocked.
    session->SendFeatureStep(
        {index, 0, 0}, [onReply](const std::shared_ptr<BetResultData>& reply) { onReply(reply); },
        [layout, alive] {
          if (!alive.expired()) layout->pickPending = false;
        });
    return;
  }
  // Offline the answer is made on the spot, so the lock is taken and released within this one
  // click.
  onReply(layout->OfflinePick(index));
}

void XmasBounsGameBall::UpdateBall() {
  const engine::Decimal amount = Amount(ballMoney);
  engine::log::Info("ballmoney:   {}  ,  strAward  :  {}", ballMoney, amount.ToString());
  engine::TemplateRef effect = winEffect;
  bool showText = true;
  // One branch runs per value, and each sends its own event, which the layout answers within its
  // handlers. The money branch passes the amount as text, which BounsGameGetMoney parses back.
  if (IsMoney(ballMoney)) {
    if (text_Money) text_Money->SetText(amount.ToString());
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameFreeGame::BounsGameGetMoney, TriggerType::Trigger,
                              amount.ToString());
  } else if (ballMoney == 0) {
    if (image_Result) image_Result->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(sprite_GameOver));
    effect = loseEffect;
    showText = false;
    if (image_Crack) image_Crack->gameObject().SetActive(true);
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameFreeGame::BounsGameOver, TriggerType::Trigger);
  } else if (ballMoney == 1) {
    if (image_Result) image_Result->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(sprite_UpStair));
    showText = false;
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameFreeGame::BounsGameUpStair, TriggerType::Trigger);
  } else {
    if (image_Result) image_Result->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(sprite_StarMask));
    if (text_Money) text_Money->SetText("x" + std::to_string(ballMoney));
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameFreeGame::BounsGameGetAllBonus, TriggerType::Trigger);
  }
  if (effect) engine::Instantiate(effect, &transform(), false);
  // The value appears half a second after the effect starts. Either the text or the picture is
  // shown, depending on the branch taken above.
  themes::Later(*this, 0.5f, [this, showText] {
    if (showText && text_Money) text_Money->gameObject().SetActive(true);
    if (!showText && image_Result) image_Result->gameObject().SetActive(true);
  });
  SetBallState();
}

void XmasBounsGameBall::SetBallState() {
  SetButtonInteractable(false);
  // Tells picked balls from those merely uncovered: a number found in the result gets
  // ballOpenColor, the others ballNoClickColor. betResult must therefore be up to date before this
  // is called.
  const engine::Color color = OpenedAt(betResult.get(), index) >= 0 ? ballOpenColor : ballNoClickColor;
  if (image_Ball) image_Ball->color = color;
  if (text_Money) text_Money->color = color;
}

// ---- the layout ----

void XmasBounsGameLevel::ReadFields(engine::Fields& f) {
  f.Read("Level", Level);
  f.Read("LevelPos", LevelPos);
  f.Read("Balls", Balls);
}

void XmasBonusGameProcessLayout::ReadFields(engine::Fields& f) {
  f.Read("gameInfo", gameInfo);
  f.Read("scene", scene);
  f.Read("ballLevelSetting", ballLevelSetting);
  f.Read("animator_Panel", animator_Panel);
  f.Read("offlineLevelValues", offlineLevelValues);
}

// Default values, one row per entry of ballLevelSetting in the same order. InitBalls overwrites
// those of opened balls; the rest are what unpicked balls show when their level is uncovered. At a
// bet of 1 the first 75 reads as 1.5.
XmasBounsGameData XmasBonusGameProcessLayout::GetBallData() {
  return XmasBounsGameData{
      {{75, 125, 200, 75, 125, 200}, {250, 375, 375, 375, 250}, {500, 625, 500, 625}, {750, 1250, 1250}, {5}}};
}

void XmasBonusGameProcessLayout::Init() {
  themes::FeatureLog("BG Object Init");
  // Levels count down: play starts at the highest index and each step up lowers it. A ball's own
  // level number is one higher than the matching currentLevel.
  currentLevel = static_cast<int32_t>(ballLevelSetting.size()) - 1;
  if (!ballLevelSetting.empty()) targetPos = ballLevelSetting.front().LevelPos;
}

void XmasBonusGameProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  totalMoney = engine::Decimal();
  curResult = std::move(result);
  if (curResult) {
    // Starts from the amounts brought into the bonus, then adds the money balls already opened, so
    // a resumed game begins with its earlier winnings. Codes and multipliers are left out.
    for (double v : curResult->PrepareFields) totalMoney += engine::Decimal::FromDouble(v);
    const std::vector<int32_t> values = Flatten(curResult->ExtraFields);
    for (size_t i = 0; i < values.size() && i < curResult->agLogos.size(); ++i)
      if (XmasBounsGameBall::IsMoney(values[i])) totalMoney += XmasBounsGameBall::Amount(values[i]);
    // With this flag InitBalls skips its restoring step, as isInit is already set.
    if (curResult->ProcessFlag == 5) isInit = true;
  }
  themes::FeatureLog("BG Object Execute");
  _onFinish = std::move(onFinish);
  if (SlotGameManager* session = SlotGameManager::Instance())
    session->BonusGameCount = curResult ? curResult->BGTimes : 0;
  xmasBounsGameData = GetBallData();
  hasData = true;
}

void XmasBonusGameProcessLayout::Start() {
  // Kept apart from bindings_ so that GameFinish can cut this connection by itself before the
  // object is destroyed.
  panelBinding_ = TriggerManager::Connect(
      slot_events::kUpdatePanlType,
      TriggerCallBack::Bound(static_cast<engine::Component*>(this),
                             [this](const std::string& s, const engine::Boxed& o) { UpdatePanelType(s, o); }),
      {});
  if (animator_Panel) animator_Panel->SetTrigger("Fast");
  if (gameInfo) gameInfo->SetActive(false);
  themes::Later(*this, 2, [this] {
    if (curResult && curResult->ProcessFlag == 0)
      TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                                totalMoney.ToString());
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForBG, TriggerType::Trigger,
                              totalMoney.ToString());
    if (gameInfo) gameInfo->SetActive(true);
    if (curResult && curResult->blance > 0)
      SlotGameManager::UpdateTopUI(engine::Decimal::FromDouble(curResult->blance));
  });
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::BounsGameOver,
                    &XmasBonusGameProcessLayout::BounsGameOver);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::BounsGameUpStair,
                    &XmasBonusGameProcessLayout::BounsGameUpStair);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::BounsGameGetMoney,
                    &XmasBonusGameProcessLayout::BounsGameGetMoney);
  themes::BindEvent(bindings_, this, TriggerIDCollection::SlotGameFreeGame::BounsGameGetAllBonus,
                    &XmasBonusGameProcessLayout::BonusGetAllBall);
  SlotGameManager* session = SlotGameManager::Instance();
  if (!session || session->BonusGameCount == 0) xmasBounsGameData = GetBallData();
  // Must precede InitBalls, which returns at once without it.
  hasData = true;
  InitBalls();
  // InitBalls has just settled the current level, so the pyramid can now head for that level's
  // position.
  const int32_t entry = LevelEntry();
  if (entry >= 0 && static_cast<size_t>(entry) < ballLevelSetting.size())
    targetPos = ballLevelSetting[static_cast<size_t>(entry)].LevelPos;
}

void XmasBonusGameProcessLayout::Update() {
  engine::GameObject* pyramid = scene.Get();
  if (!pyramid) return;
  // A reference: assigning to it below moves the pyramid.
  engine::Vec2& at = pyramid->transform().Rect().anchoredPosition;
  const engine::Vec2 left = targetPos - at;
  // Compares the squared length, which avoids a root on the frames where nothing moves, and keeps
  // the division below away from zero.
  if (left.x * left.x + left.y * left.y < 1e-10f) return;
  const float distance = left.Length();
  // Moves at most 6.5 units per call and lands exactly on the target: from 20 units away the
  // distance goes 13.5, 7, 0.5, 0.
  at = distance <= 6.5f ? targetPos : at + left * (6.5f / distance);
}

// Rebuilds levels, values and buttons from curResult. It runs at the start and again after each
// reply, so it has to give the same outcome for the same result.
void XmasBonusGameProcessLayout::InitBalls() {
  if (!hasData) return;
  const int32_t levels = static_cast<int32_t>(ballLevelSetting.size());
  const std::vector<int32_t> values = curResult ? Flatten(curResult->ExtraFields) : std::vector<int32_t>{};
  const int32_t rows = curResult ? static_cast<int32_t>(curResult->ExtraFields.size()) : 0;
  // ExtraFields has one row per level reached. With five levels, one row gives 4 and two rows give
  // 3; no rows means the first level.
  currentLevel = rows > 0 ? levels - rows : levels - 1;
  int32_t number = 0;
  for (int32_t i = 0; i < levels; ++i) {
    XmasBounsGameLevel& entry = ballLevelSetting[static_cast<size_t>(i)];
    for (size_t j = 0; j < entry.Balls.size(); ++j) {
      // Balls are numbered from 1 across the levels, in list order. OfflinePick and the result's
      // agLogos count the same way.
      ++number;
      // Grown before `row` is taken, since resizing could move the rows and leave the reference
      // dangling. Places the table lacks get 0.
      if (static_cast<size_t>(i) >= xmasBounsGameData.BallMoney.size()) xmasBounsGameData.BallMoney.resize(i + 1);
      auto& row = xmasBounsGameData.BallMoney[static_cast<size_t>(i)];
      if (row.size() <= j) row.resize(j + 1, 0);
      const int32_t p = OpenedAt(curResult.get(), number);
      // Example with six balls in the first entry: agLogos {2, 4, 8} and rows {125, 1} and {250}
      // flatten to 125, 1, 250, so ball 2 gets 125, ball 4 gets 1 and ball 8, in the second entry,
      // gets 250.
      if (p >= 0 && i < rows && static_cast<size_t>(p) < values.size()) row[j] = values[static_cast<size_t>(p)];
      XmasBounsGameBall* ball = entry.Balls[j].Get();
      if (!ball) continue;
      ball->Init(row[j], number, entry.Level, curResult);
      ball->SetButtonInteractable(entry.Level == currentLevel + 1);
      // emplace leaves an existing entry alone, so repeated calls do not add a ball twice.
      allBalls.emplace(number, ball);
    }
  }
  if (!isInit && curResult) {
    // If the last opened ball was a 1, the step up was won but the next level has no row yet. With
    // five levels and the single row {125, 1} the level is 4 from the row count and becomes 3
    // here. The size test keeps the index within values.
    const auto& opened = curResult->agLogos;
    if (!curResult->ExtraFields.empty() && !opened.empty() && opened.size() <= values.size() &&
        values[opened.size() - 1] == 1)
      --currentLevel;
    SetAllBallState();
    isInit = true;
  }
}

// Takes the reply of the latest pick. A payload of another kind gives null and leaves the current
// state alone.
void XmasBonusGameProcessLayout::UpdatePanelType(const std::string&, const engine::Boxed& o) {
  std::shared_ptr<const BetResultData> reply;
  reply = o.Shared<const BetResultData>();
  if (!reply) return;
  curResult = std::move(reply);
  InitBalls();
}

void XmasBonusGameProcessLayout::SetAllBallState() {
  if (!curResult || curResult->agLogos.empty()) return;
  for (int32_t k = 1; k <= static_cast<int32_t>(allBalls.size()); ++k) {
    XmasBounsGameBall* ball = allBalls[k].Get();
    if (!ball) continue;
    // Enabled before the reveal below, because OpenBall disables the button again; the other way
    // round, balls already opened would become clickable.
    if (ball->curLevel == currentLevel + 1) ball->SetButtonInteractable(true);
    if (OpenedAt(curResult.get(), k) >= 0 && !curResult->ExtraFields.empty()) ball->OpenBall();
    else if (ball->curLevel > currentLevel + 1) ball->OpenBall();
  }
}

// `level` is on the scale of currentLevel, one below the number stored in the balls, hence the + 1
// here and in OpenLevel.
void XmasBonusGameProcessLayout::SetBallButtonInteractable(bool currentBool, int32_t level) {
  for (auto& [number, ball] : allBalls)
    if (ball && ball->curLevel == level + 1) ball->SetButtonInteractable(currentBool);
}

void XmasBonusGameProcessLayout::OpenLevel(int32_t level) {
  for (auto& [number, ball] : allBalls)
    if (ball && ball->curLevel == level + 1) ball->OpenBall();
}

void XmasBonusGameProcessLayout::BounsGameGetMoney(const std::string& s, const engine::Boxed&) {
  totalMoney += ParseAmount(s);
  // Passes on this ball's amount, not the running total.
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForBG, TriggerType::Trigger, s);
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, s);
}

void XmasBonusGameProcessLayout::BounsGameUpStair(const std::string&, const engine::Boxed&) {
  const int32_t levels = static_cast<int32_t>(ballLevelSetting.size());
  // At 0 there is no level left to climb to; the upper bound rejects a level outside the list.
  if (currentLevel <= 0 || currentLevel > levels - 1) return;
  // Uses the old level, so it comes before the decrement. Going from 4 to 3, the balls of level 5
  // are uncovered and disabled now, and those of level 4 become clickable a second later, when the
  // pyramid starts to move.
  OpenLevel(currentLevel);
  --currentLevel;
  themes::Later(*this, 1, [this] {
    const int32_t entry = LevelEntry();
    if (entry >= 0 && static_cast<size_t>(entry) < ballLevelSetting.size())
      targetPos = ballLevelSetting[static_cast<size_t>(entry)].LevelPos;
    SetBallButtonInteractable(true, currentLevel);
  });
}

void XmasBonusGameProcessLayout::BounsGameOver(const std::string&, const engine::Boxed&) {
  OpenLevel(currentLevel);
  SetBallButtonInteractable(false, currentLevel);
  GameFinish();
}

void XmasBonusGameProcessLayout::BonusGetAllBall(const std::string&, const engine::Boxed&) {
  const auto& table = xmasBounsGameData.BallMoney;
  // The last row holds the multiplier ball, whose value InitBalls has replaced by the revealed
  // one; 5 stands in if the row is missing.
  const int32_t m = table.size() >= 5 && !table[4].empty() ? table[4][0] : 5;
  // Keeps just the extra part: a total of 10 with multiplier 5 becomes 40, which together with the
  // 10 sent before makes 50.
  totalMoney = totalMoney * engine::Decimal(m - 1);
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForBG, TriggerType::Trigger,
                            totalMoney.ToString());
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                            totalMoney.ToString());
  GameFinish();
}

void XmasBonusGameProcessLayout::GameFinish() {
  // Lets the closing sequence be scheduled once, however many end events arrive.
  if (finishing_) return;
  finishing_ = true;
  themes::Later(*this, 3, [this] {
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::BonusGameFinish, TriggerType::Trigger);
    panelBinding_.Reset();
    engine::Destroy(&gameObject());
  });
}

std::shared_ptr<const BetResultData> XmasBonusGameProcessLayout::OfflinePick(int32_t number) {
  // Works on a copy, because curResult is shared with the balls and must not change until the
  // reply is broadcast.
  auto reply = std::make_shared<BetResultData>(curResult ? *curResult : BetResultData{});
  reply->ProcessFlag = static_cast<uint32_t>(ResultProcessType::BonusGameWin);
  int32_t entry = -1, seen = 0;
  for (size_t i = 0; i < ballLevelSetting.size() && entry < 0; ++i) {
    // Finds the entry by running totals: with six and then five balls, ball 8 is past 6 but within
    // 11, so it belongs to entry 1. A number beyond the last ball returns the copy without a pick.
    seen += static_cast<int32_t>(ballLevelSetting[i].Balls.size());
    if (number <= seen) entry = static_cast<int32_t>(i);
  }
  if (entry < 0) return reply;
  if (reply->ExtraFields.size() <= static_cast<size_t>(entry))
    reply->ExtraFields.resize(static_cast<size_t>(entry) + 1);
  auto& row = reply->ExtraFields[static_cast<size_t>(entry)];
  const auto& values = static_cast<size_t>(entry) < offlineLevelValues.size()
                           ? offlineLevelValues[static_cast<size_t>(entry)]
                           : std::vector<int32_t>{};
  // The value depends on how many picks the level has had, not on which ball was chosen: with
  // {125, 1} the first pick gives 125 and the second 1. When the list runs out the pick is 0,
  // which ends the bonus.
  row.push_back(row.size() < values.size() ? values[row.size()] : 0);
  // Added together with the value above, so that both lists keep the same order and length for
  // InitBalls to pair them.
  reply->agLogos.push_back(number);
  return reply;
}

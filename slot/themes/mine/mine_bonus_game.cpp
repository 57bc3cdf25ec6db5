/*
 * Runs the rail bonus from the first countdown to the settlement. A tick counter or a button leads
 * to a pick, the pick to a request, and the reply rebuilds the rails and starts a ride that the
 * per-frame update carries on. During the ride the cart's collisions call back into the board,
 * which adds money, changes lane or ends the bonus. A ride that covers its full distance opens the
 * next pick instead. The flags for a waiting request, a running ride and a started settlement shut
 * out further picks, so they must be set and cleared in step with these stages.
 */
#include "slot/themes/mine/mine_bonus_game.h"

#include <algorithm>
#include <utility>

#include "engine/delegate.h"
#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_process_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_events.h"
#include "slot/themes/common/layout_bindings.h"
#include "slot/themes/common/theme_support.h"

// ---- diamond --------------------------------------------------------------------------------

void SlotMineBounsDiamond::ReadFields(engine::Fields& fields) {
  fields.Read("sprites", sprites);
  fields.Read("TextMoney", TextMoney);
}

// Draws a starting picture that init may keep or replace, so this has to run before init or the
// random draw would overwrite its choice. The binding lets one broadcast clear the gems left over
// from the last pick.
void SlotMineBounsDiamond::Awake() {
  if (!sprites.empty()) spriteIndex = engine::Random::Range(0, static_cast<int32_t>(sprites.size()));
  themes::BindEvent(bindings_, this, slot_events::kDestroyAllDiamond, &SlotMineBounsDiamond::DestroyAll);
}

void SlotMineBounsDiamond::DestroyAll(const std::string&, const engine::Boxed&) { engine::Destroy(&gameObject()); }

// Sets both what the gem pays and how it looks. The value is worked out before the early return,
// so a gem without pictures still pays. Any fraction in the amount is cut off before the value and
// picture are derived from it.
void SlotMineBounsDiamond::init(engine::Decimal money, int32_t type) {
  const int32_t award = static_cast<int32_t>(money.ToDouble());
  Money = mine::CellValue(award, mine::CurrentBet());
  const int32_t count = static_cast<int32_t>(sprites.size());
  if (count == 0) return;
  if (type == 1 && SlotUtility::CurrentMachine() == 113) {
    // One picture per ten units of award: 30 gives picture 3, and 5 gives picture 0. With three
    // pictures, 30 is logged and clamped to picture 2; a negative result such as -2 becomes 0.
    const int32_t wanted = award / 10;
    if (wanted < 0 || wanted >= count)
      engine::log::Warning("SlotMineBounsDiamond: award {} has no picture {}; the last of {} is shown", award, wanted,
                           count);
    spriteIndex = std::clamp(wanted, 0, count - 1);
  } else if (type == 1) {
    // Kind 1 keeps the random picture drawn at start-up, except that 0 moves to 1, because picture
    // 0 marks the other kinds below. With a single picture, min(1, 0) leaves it at 0.
    if (spriteIndex == 0) spriteIndex = std::min(1, count - 1);
  } else {
    spriteIndex = 0;
  }
}

// ---- cart -----------------------------------------------------------------------------------

void SlotMineBonusPlayer::ReadFields(engine::Fields& fields) { fields.Read("mineGetParticle", mineGetParticle); }

MineBonusGameProcessLayout* SlotMineBonusPlayer::Game() {
  // The parent search runs once and its result is kept. A failed search leaves the pointer null,
  // so the next call tries again.
  if (!game_) game_ = gameObject().GetComponentInParent<MineBonusGameProcessLayout>(true);
  return game_;
}

// Sorts what the cart touches by tag: diamonds are collected, and anything else is passed on by
// its object name as a possible lane switch or end marker.
void SlotMineBonusPlayer::OnTriggerEnter2D(engine::Collider2D& other) {
  MineBonusGameProcessLayout* game = Game();
  if (!game) return;
  engine::GameObject& object = other.gameObject();
  if (object.CompareTag("BonusDiamond")) {
    SlotMineBounsDiamond* gem = object.GetComponent<SlotMineBounsDiamond>();
    ++collected;
    // The board destroys the gem inside this call, so neither the gem nor its object should be
    // used afterwards. A tagged object without the gem component counts as collected but adds
    // zero.
    game->SetMoneyData(gem ? gem->Money : engine::Decimal(), object);
    if (engine::GameObject* particle = mineGetParticle.Get()) {
      // Switching off and on again restarts the effect when it is still active from the previous
      // diamond.
      particle->SetActive(false);
      particle->SetActive(true);
    }
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot009_007, TriggerType::Trigger);
    return;
  }
  game->SetPlayerMoveData(object.Name());
}

// ---- board ----------------------------------------------------------------------------------

void MineBonusGameProcessLayout::ReadFields(engine::Fields& fields) {
  fields.Read("GameInfo", GameInfo);
  fields.Read("Scene", Scene);
  fields.Read("Scene_Middle", Scene_Middle);
  fields.Read("speed", speed);
  fields.Read("speed_Scene_Middle", speed_Scene_Middle);
  fields.Read("rectRlayer", rectRlayer);
  fields.Read("animatorPlayer", animatorPlayer);
  fields.Read("text_Timer", text_Timer);
  fields.Read("text_EngTimer", text_EngTimer);
  fields.Read("buttonSelectRail1", buttonSelectRail1);
  fields.Read("buttonSelectRail2", buttonSelectRail2);
  fields.Read("buttonSelectRail3", buttonSelectRail3);
  fields.Read("buttonAnimators", buttonAnimators);
  fields.Read("textBoard", textBoard);
  fields.Read("boardObj", boardObj);
  fields.Read("textMoney", textMoney);
  fields.Read("flyContent", flyContent);
  fields.Read("centerOffset", centerOffset);
  fields.Read("flySpeed", flySpeed);
  fields.Read("topY", topY);
  fields.Read("centertY", centertY);
  fields.Read("bottomY", bottomY);
  fields.Read("RailAll", RailAll);
  fields.Read("Rail1", Rail1);
  fields.Read("Rail2", Rail2);
  fields.Read("Rail3", Rail3);
  fields.Read("diamond", diamond);
  fields.Read("offlineSteps", offlineSteps);
}

std::string MineBonusGameProcessLayout::GetNumberEnglisth(int32_t number) { return themes::NumberWord(number); }

// The three rails hold 8, 11 and 8 slots, and the amounts and kinds of a rail are parallel lists,
// so a change to one needs the same change in the other. Kind 2 sits on the slots worth 60.
MineBounsGameData MineBonusGameProcessLayout::GetMineBounsGameData() {
  auto money = [](std::initializer_list<int> values) {
    std::vector<engine::Decimal> out;
    for (int v : values) out.emplace_back(v);
    return out;
  };
  MineBounsGameData data;
  data.ＷinBonusList = {8, 11, 9};
  data.BonusWin = {money({30, 25, 20, 15, 20, 25, 25, 20}), money({20, 30, 60, 15, 20, 15, 20, 60, 10, 15, 25}),
                   money({60, 30, 15, 15, 15, 25, 25, 30})};
  data.BonusType = {{1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 1}};
  return data;
}

// Overwrites one rail of the defaults with the reply and leaves the other two as they are. Rails
// count from 1 here and from 0 in the lists; an index outside 1 to 3 returns the plain defaults.
MineBounsGameData MineBonusGameProcessLayout::GetMineBounsGameData(const BetResultData& result, int32_t railIndex) {
  MineBounsGameData data = GetMineBounsGameData();
  if (railIndex < 1 || railIndex > 3) return data;
  std::vector<engine::Decimal> money;
  for (int32_t a : result.award) money.emplace_back(a);
  data.BonusWin[static_cast<size_t>(railIndex - 1)] = std::move(money);
  data.BonusType[static_cast<size_t>(railIndex - 1)] = result.Panel;
  return data;
}

void MineBonusGameProcessLayout::Init() { themes::FeatureLog("BG Object Init"); }

// Takes the win brought into the bonus as the starting total, or zero when there is no result.
void MineBonusGameProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  themes::FeatureLog("BG Object Execute");
  betResult = result;
  _onFinish = std::move(onFinish);  // kept: the bonus ends through "BonusGameFinish"
  totalMoney = initNum = result ? mine::SumPrepareFields(result->PrepareFields) : engine::Decimal();
  // The settlement later adds the whole total, the starting part included, to this counter. Taking
  // the starting part off first cancels it: with 20 brought in and 50 collected, the total is 70
  // and the counter ends at -20 + 70 = 50. With a ProcessFlag of 0 it ends at 70.
  if (result && result->ProcessFlag != 0) updateTotalUIWin -= initNum;
  SlotGameManager* session = SlotGameManager::Instance();
  engine::log::Info("初始金额  :  {0}  ,  是否是第一次进去   :  {1}   ，  当前余额 blance ：{2}", totalMoney.ToString(),
                    result ? result->ProcessFlag : 0u, session ? session->_balance.ToString() : std::string("0"));
}

void MineBonusGameProcessLayout::Start() { FirstFrame(); }

void MineBonusGameProcessLayout::FirstFrame() {
  // StartBounsGame is virtual, so this binding also reaches a derived board's override; a second
  // binding there would run it twice.
  themes::BindEvent(bindings_, this, slot_events::kStartBounsGame, &MineBonusGameProcessLayout::StartBounsGame);
  if (engine::GameObject* info = GameInfo.Get()) info->SetActive(false);
  backgroundSize = 18.25f;
  const std::pair<engine::Handle<engine::ui::Button>*, int32_t> picks[] = {
      {&buttonSelectRail1, 1}, {&buttonSelectRail2, 2}, {&buttonSelectRail3, 3}};
  for (const auto& [button, rail] : picks)
    if (engine::ui::Button* b = button->Get()) {
      const int32_t index = rail;
      // The height is looked up on the click, from the same rail-to-height mapping the automatic
      // pick uses.
      b->onClick.AddListener(engine::Callback<>::Bound(static_cast<engine::Component*>(this), [this, index] {
        SelectRail(index, index == 1 ? topY : index == 2 ? centertY : bottomY);
      }));
    }
  // Gives the rails a common index, with rail 1 at position 0. ResetRail depends on it and builds
  // nothing while the list is empty.
  RailsList = {Rail1, Rail2, Rail3};
  EnableAllSelectButton();
  mineBounsGameData = GetMineBounsGameData();
  // The result is read when the delay ends, so a reply that arrives within these three seconds
  // supplies the balance shown.
  themes::Later(*this, 3, [this] {
    if (betResult && betResult->blance > 0)
      SlotGameManager::UpdateTopUI(engine::Decimal::FromDouble(betResult->blance));
    ShowStrip(false);
  });
}

// Dropping the scoped connections unsubscribes the board from its events.
void MineBonusGameProcessLayout::OnProcessDestroy() { bindings_.clear(); }

void MineBonusGameProcessLayout::ShowStrip(bool shown) {
  // The in-game interface hides or shows its top player strip on these events.
  TriggerManager::Broadcast(shown ? slot_events::kOpenTopPlayerUI : slot_events::kCloseTopPlayerUI,
                            TriggerType::Trigger);
}

void MineBonusGameProcessLayout::StartBounsGame(const std::string&, const engine::Boxed&) {
  if (engine::GameObject* info = GameInfo.Get()) info->SetActive(true);
  StartCountdown(2);
}

// Each start takes a new run number, and a loop goes on only while its own number is current.
// Raising the counter therefore retires an older loop at its next check, and two loops never tick
// together.
void MineBonusGameProcessLayout::StartCountdown(float first) {
  const uint64_t run = ++countdown_;
  // The values are passed as parameters because the coroutine frame keeps copies of them, while
  // captures would live in the temporary lambda, which is gone after this statement.
  StartCoroutine([](MineBonusGameProcessLayout* self, uint64_t id, float wait) -> engine::Routine {
    co_await engine::WaitForSeconds{wait};
    while (self->countdown_ == id) {
      self->SelectTimer();
      co_await engine::WaitForSeconds{1};
    }
  }(this, run, first));
}

// One tick: the number is shown first, then acted on, then lowered. Starting at 15, the first tick
// shows 15 and the sixteenth shows 0 and picks a rail.
void MineBonusGameProcessLayout::SelectTimer() {
  TriggerPlayerAnimation("Idle");
  if (engine::ui::Text* text = text_Timer.Get()) {
    text->gameObject().SetActive(true);
    text->SetText(std::to_string(timerNumber));
  }
  if (engine::ui::Text* text = text_EngTimer.Get()) {
    text->gameObject().SetActive(true);
    text->SetText(GetNumberEnglisth(timerNumber));
  }
  if (!buttonAnimators.empty())
    if (engine::Animator* shine =
            buttonAnimators[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(buttonAnimators.size())))]
                .Get())
      shine->SetTrigger("Shine");
  if (timerNumber == 0) {
    // The upper bound is excluded, so this gives 1, 2 or 3.
    const int32_t rail = engine::Random::Range(1, 4);
    SelectRail(rail, rail == 1 ? topY : rail == 2 ? centertY : bottomY);
  }
  // Counting goes on below zero while a reply is awaited. The test above is for exactly 0, so one
  // countdown makes one automatic pick; the end of a ride sets the number back to 15.
  timerNumber -= 1;
}

void MineBonusGameProcessLayout::SelectRail(int32_t railIndex, int32_t tartgetY) {
  // One pick at a time: the buttons wait for the reply; the countdown runs on until it comes, and
  // its reaching 0 meanwhile sends nothing more.
  if (pending || startRun || finishing_) return;
  // Set before the request goes out, so that even a reply handled inside the call would clear it
  // afterwards and not be overwritten.
  pending = true;
  for (auto* button : {&buttonSelectRail1, &buttonSelectRail2, &buttonSelectRail3})
    if (engine::ui::Button* b = button->Get()) b->SetInteractable(false);
  selectedRail = railIndex;
  mine::RequestStep(
      offlineSteps, offlineNext_,
      [this, alive = engine::Handle<engine::Component>(this), railIndex,
       tartgetY](std::shared_ptr<const BetResultData> reply) {
        // The reply may come after the board is gone. The handle has to be tested before any
        // member is touched.
        if (!alive || !reply) return;
        pending = false;
        if (SlotProcessManager* chain = SlotProcessManager::Instance()) chain->SetInitCurResult(reply);
        betResult = reply;
        // Must come before ResetRail, which builds the diamonds from this data and takes just the
        // remaining spin count from the reply.
        mineBounsGameData = GetMineBounsGameData(*reply, railIndex);
        if (engine::ui::Text* text = text_Timer.Get()) text->gameObject().SetActive(false);
        if (engine::ui::Text* text = text_EngTimer.Get()) text->gameObject().SetActive(false);
        ++countdown_;  // the countdown stops
        TriggerPlayerAnimation("Move");
        ResetRail(*reply, railIndex);
        startRun = true;
        // The ride's length is measured from here, since the scene need not stand at the same x at
        // each start.
        if (engine::GameObject* s = Scene.Get()) rideStartX_ = s->transform().Position().x;
        DisableAllSelectButton();
        // The cart keeps its x and changes height alone; the feeling of travel comes from the
        // scene scrolling past it.
        if (engine::GameObject* cart = rectRlayer.Get())
          v3_playerTarget = {cart->transform().localPosition.x, static_cast<float>(tartgetY), 0};
        themes::Later(*this, 0.15f, [this] { playerMove = true; });
      },
      [this, alive = engine::Handle<engine::Component>(static_cast<engine::Component*>(this))] {
        // No reply: the pick is open again, with a fresh countdown.
        if (!alive) return;
        // Undoes what the pick did before sending: the guard is lifted and the buttons react
        // again.
        pending = false;
        EnableAllSelectButton();
      });
}

void MineBonusGameProcessLayout::ResetRail(const BetResultData& result, int32_t selectIndex) {
  // Has to come before any new gem is made, because new gems listen to the same broadcast and
  // would be destroyed with the old ones.
  TriggerManager::Broadcast(slot_events::kDestroyAllDiamond, TriggerType::Trigger);
  if (engine::GameObject* all = RailAll.Get()) all->SetActive(false);
  // All three rails are rebuilt, not just the chosen one. The chosen rail fills every slot;
  // another rail with more than five slots fills a random number of leading ones, so 11 slots give
  // 5 to 10.
  for (int32_t i = 1; i <= 3 && i <= static_cast<int32_t>(RailsList.size()); ++i) {
    const auto& amounts = mineBounsGameData.BonusWin[static_cast<size_t>(i - 1)];
    const auto& kinds = mineBounsGameData.BonusType[static_cast<size_t>(i - 1)];
    const bool chosen = i == selectIndex;
    const int32_t slots = static_cast<int32_t>(amounts.size());
    const int32_t count = chosen ? slots : (slots > 5 ? engine::Random::Range(5, slots) : slots);
    // Piece 1, the end piece, is used for the chosen rail when no bonus spins remain. In all other
    // cases piece 0 is shown.
    const size_t shown = chosen && result.BGTimes <= 0 ? 1 : 0;
    const auto& pieces = RailsList[static_cast<size_t>(i - 1)];
    for (size_t p = 0; p < pieces.size(); ++p)
      if (engine::GameObject* piece = pieces[p].Get()) piece->SetActive(p == shown);
    // A rail that lacks the wanted piece stays without diamonds; its other pieces have already
    // been hidden.
    if (shown >= pieces.size() || !pieces[shown]) continue;
    if (engine::Transform* content = pieces[shown]->transform().Find("DiamondContent"))
      CreateDiamond(count, content->gameObject(), amounts, kinds, chosen);
  }
}

// Spacing comes from the full slot count, not from the number of diamonds placed, so a partly
// filled rail keeps the same gaps. A content width of 1650 with 11 slots gives 150, and slot 4
// then stands at x = 600. Content without a usable width falls back to 150.
void MineBonusGameProcessLayout::CreateDiamond(int32_t diamondCount, engine::GameObject& content,
                                               const std::vector<engine::Decimal>& money,
                                               const std::vector<int32_t>& type, bool chosen) {
  // The slots are laid out in a row along the rail, one spacing apart.
  const float spacing =
      content.transform().IsRect() && content.transform().Rect().sizeDelta.x > 0
          ? content.transform().Rect().sizeDelta.x / static_cast<float>(std::max<size_t>(money.size(), 1))
          : 150.0f;
  for (int32_t j = 0; j < diamondCount && j < static_cast<int32_t>(money.size()); ++j) {
    // A slot worth nothing is left as a gap. The position follows the slot index, so later
    // diamonds do not close up.
    if (!(money[static_cast<size_t>(j)] > engine::Decimal())) continue;
    engine::GameObject* gem = engine::Instantiate(diamond, &content.transform(), false);
    if (!gem) continue;
    gem->transform().localPosition = {spacing * static_cast<float>(j), 0, 0};
    // Gems on rails that were not picked are decoration: they keep their random picture and are
    // worth zero, so touching one adds nothing to the total. A kind missing from the reply counts
    // as 1.
    if (SlotMineBounsDiamond* d = gem->GetComponent<SlotMineBounsDiamond>()) {
      if (chosen)
        d->init(money[static_cast<size_t>(j)], static_cast<size_t>(j) < type.size() ? type[static_cast<size_t>(j)] : 1);
      else d->Money = engine::Decimal();
    }
  }
}

// Advances two separate movements: the scroll of the scene layers during a ride, and the cart's
// climb or descent to its lane, which can also run without a ride.
void MineBonusGameProcessLayout::Update() {
  const float dt = engine::Time::deltaTime;
  if (startRun) {
    if (engine::GameObject* s = Scene.Get()) {
      engine::Vec3 p = s->transform().Position();
      p.x -= speed * dt;
      s->transform().SetPosition(p);
    }
    if (engine::GameObject* m = Scene_Middle.Get()) {
      engine::Vec3 p = m->transform().Position();
      p.x -= speed_Scene_Middle * dt;
      m->transform().SetPosition(p);
    }
    engine::GameObject* s = Scene.Get();
    // The ride ends after one background length. At speed 2 and length 18.25 that takes about 9.1
    // seconds. Without a scene nothing can be measured, so the ride ends at once.
    if (!s || s->transform().Position().x <= rideStartX_ - backgroundSize) {
      startRun = false;
      playerMove = false;
      // The number is reset before the new countdown starts, so its first tick, one second later,
      // shows 15.
      timerNumber = 15;
      TriggerPlayerAnimation("Idle");
      StartCountdown(1);
      EnableAllSelectButton();
      if (s) {
        engine::Vec3 p = s->transform().Position();
        // Adding the length instead of returning to the stored start keeps the overshoot: a scene
        // that began at 0 and reached -18.3 continues from -0.05, without a visible jump.
        p.x += backgroundSize;  // the board loops
        s->transform().SetPosition(p);
      }
    }
  }
  if (playerMove)
    if (engine::GameObject* cart = rectRlayer.Get()) {
      // A reference into the transform, so assigning to it moves the cart.
      engine::Vec3& p = cart->transform().localPosition;
      p = engine::Vec3::MoveTowards(p, v3_playerTarget, 5);
      if (p == v3_playerTarget) playerMove = false;
    }
}

// Changes the target height by the exact name of the touched object, the colon in "Bottom:"
// included. A name that matches nothing leaves the target as it was, and the delayed start below
// then merely moves the cart towards its old target.
void MineBonusGameProcessLayout::SetPlayerMoveData(const std::string& targetString) {
  engine::GameObject* cart = rectRlayer.Get();
  const float x = cart ? cart->transform().localPosition.x : 0;
  if (targetString == "Top") v3_playerTarget = {x, static_cast<float>(topY), 0};
  else if (targetString == "Center") v3_playerTarget = {x, static_cast<float>(centertY), 0};
  else if (targetString == "Bottom:") v3_playerTarget = {x, static_cast<float>(bottomY), 0};
  else if (targetString == "End" && !finishing_) {
    // Stopping the ride here keeps the update from reaching the full distance and opening another
    // pick. The finishing flag is never cleared: it blocks later picks and a second settlement
    // until the board is destroyed.
    startRun = false;
    finishing_ = true;
    TriggerPlayerAnimation("End");
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot009_009, TriggerType::Trigger);
    StartCoroutine(GameFinish());
  }
  themes::Later(*this, 0.05f, [this] { StartMovePlayer(); });
}

void MineBonusGameProcessLayout::StartMovePlayer() { playerMove = true; }

// The money is added at once, while the board display follows when the flying amount lands. If two
// gems worth 10 and 20 are collected before the first lands, that landing already shows both.
void MineBonusGameProcessLayout::SetMoneyData(engine::Decimal money, engine::GameObject& moneyObj) {
  totalMoney += money;
  engine::GameObject* text = nullptr;
  if (textMoney) {
    text = engine::Instantiate(textMoney, flyContent ? &flyContent->transform() : nullptr, false);
    if (text) {
      // The position has to be taken before the diamond is destroyed below.
      text->transform().SetPosition(moneyObj.transform().Position());
      if (auto* label = text->GetComponentInChildren<engine::ui::Text>(true))
        label->SetText(engine::Format(money, "N2"));
    }
  }
  engine::Destroy(&moneyObj);
  // With no flying text, the display is updated directly so that the total still appears.
  if (text) StartCoroutine(flyObject(engine::Handle<engine::GameObject>(text)));
  else if (TextScrollNumber* board = textBoard.Get())
    board->ScrollNumber(totalMoney, engine::Decimal(3), true, true, true);
}

// Moves one amount to the board, a frame at a time. Both ends are checked again after every wait,
// since either object may disappear during the flight; the total is still refreshed in that case.
engine::Routine MineBonusGameProcessLayout::flyObject(engine::Handle<engine::GameObject> text) {
  while (text && boardObj &&
         engine::Vec3::Distance(text->transform().Position(), boardObj->transform().Position()) > 0.1f) {
    // An arc about a centre below the midpoint, shaped by centerOffset.
    const engine::Vec3 from = text->transform().Position();
    const engine::Vec3 to = boardObj->transform().Position();
    const engine::Vec3 centre = (from + to) * 0.5f - centerOffset;
    // Each frame covers a share of what is left, not a fixed distance. At flySpeed 5 and 60 frames
    // per second the share is 5/60, about a twelfth, so the text slows as it nears the board, and
    // the 0.1 limit ends the flight.
    text->transform().SetPosition(centre + mine::Slerp(from - centre, to - centre, flySpeed * engine::Time::deltaTime));
    co_await engine::NextFrame{};
  }
  if (TextScrollNumber* board = textBoard.Get()) board->ScrollNumber(totalMoney, engine::Decimal(3), true, true, true);
  if (text) engine::Destroy(text.Get());
}

void MineBonusGameProcessLayout::TriggerPlayerAnimation(const std::string& name) {
  if (engine::Animator* cart = animatorPlayer.Get()) cart->SetTrigger(name);
}

// Restores both states, because a sent pick makes the buttons unresponsive and an accepted one
// hides them.
void MineBonusGameProcessLayout::EnableAllSelectButton() {
  for (auto* button : {&buttonSelectRail1, &buttonSelectRail2, &buttonSelectRail3})
    if (engine::ui::Button* b = button->Get()) {
      b->gameObject().SetActive(true);
      b->SetInteractable(true);
    }
}

void MineBonusGameProcessLayout::DisableAllSelectButton() {
  for (auto* button : {&buttonSelectRail1, &buttonSelectRail2, &buttonSelectRail3})
    if (engine::ui::Button* b = button->Get()) b->gameObject().SetActive(false);
}

// Reports the totals first, leaves five seconds to see them, then announces the end of the bonus.
// Five more seconds pass before the board removes itself, which comes last because the routine
// uses the board's own members.
engine::Routine MineBonusGameProcessLayout::GameFinish() {
  ShowStrip(true);
  SlotGameManager* session = SlotGameManager::Instance();
  engine::log::Info("GameFinish  totalMoney:   {0} ,  结算时的余额 blance : {1}", totalMoney.ToString(),
                    session ? session->_balance.ToString() : std::string("0"));
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForBG, TriggerType::Trigger,
                            totalMoney.ToString());
  // Together with the amount taken off in Execute, this leaves the counter with the part the
  // interface still has to add, whereas the message above carries the whole total.
  updateTotalUIWin += totalMoney;
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                            updateTotalUIWin.ToString());
  co_await engine::WaitForSeconds{5};
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::BonusGameFinish, TriggerType::Trigger);
  co_await engine::WaitForSeconds{5};
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::Slot009_001, TriggerType::Trigger);
  themes::SetBackButtonShown(true);
  engine::Destroy(&gameObject());
}

// ---- TigerLion ------------------------------------------------------------------------------

void TigerLionBonusGameProcessLayout::FirstFrame() {
  // The base set-up binds the start event and fills the rail list, both of which this board relies
  // on.
  MineBonusGameProcessLayout::FirstFrame();
  // Starts the transition 0.3 seconds before the base set-up hides the player strip at three
  // seconds.
  themes::Later(*this, 2.7f, [] { TriggerManager::Broadcast(slot_events::kTransitionsEffect, TriggerType::Trigger); });
}

void TigerLionBonusGameProcessLayout::StartBounsGame(const std::string& s, const engine::Boxed& o) {
  // Ends the transition begun in FirstFrame before the prompt appears.
  TriggerManager::Broadcast(slot_events::kTransitionsEffect, TriggerType::UnTrigger);
  MineBonusGameProcessLayout::StartBounsGame(s, o);
}

// Replaces the base settlement completely. Both messages carry the whole total, the starting
// amount included, and the counter adjusted in Execute is not used.
engine::Routine TigerLionBonusGameProcessLayout::GameFinish() {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForBG, TriggerType::Trigger,
                            totalMoney.ToString());
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger,
                            totalMoney.ToString());
  co_await engine::WaitForSeconds{4};
  // The transition gets a second's head start, so the strip and the main game return while it is
  // under way.
  TriggerManager::Broadcast(slot_events::kTransitionsEffect, TriggerType::Trigger);
  co_await engine::WaitForSeconds{1};
  // The player strip hidden at the start comes back with the main game.
  ShowStrip(true);
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::BonusGameFinish, TriggerType::Trigger);
  engine::Destroy(&gameObject());
}

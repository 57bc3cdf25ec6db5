/*
 * Deals a shuffled board of cards, reveals one entry of the result's Panel per pick, and settles
 * the win. Execute only stores the result and the finish callback; Start builds the board and, a
 * second later, InitIcon may restore an earlier state. The first pick obtains a result through
 * TakeReply, and later picks walk the same Panel, with clickCount holding the entries still to
 * reveal. When it reaches zero, control runs by timers through ShowAllCard, InitMent and
 * NumberStep to FinishSettle, which reports the total, calls the callback and destroys the object.
 */
#include "slot/themes/fafafa/fa_jackpot.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/slot_events.h"
#include "slot/themes/common/theme_support.h"

namespace {

// Without a session the bet counts as zero, so the prize table shows zeros instead of failing.
engine::Decimal Bet() {
  SlotGameManager* session = SlotGameManager::Instance();
  return engine::Decimal::FromDouble(session ? session->BetMoneyNow() : 0);
}

}  // namespace

void FaJacketPotProcessLayout::ReadFields(engine::Fields& f) {
  f.Read("KindCount", KindCount);
  f.Read("oneKindCardCount", oneKindCardCount);
  f.Read("cardSprites", cardSprites);
  f.Read("textStyles", textStyles);
  f.Read("jpCardContent", jpCardContent);
  f.Read("settleMent", settleMent);
  f.Read("settleMentIcon", settleMentIcon);
  f.Read("settleMentPrizeText", settleMentPrizeText);
  f.Read("settleMentNumText", settleMentNumText);
  f.Read("prizeTextStyle", prizeTextStyle);
  f.Read("jackpotTextStyle", jackpotTextStyle);
  f.Read("grandText", grandText);
  f.Read("majorText", majorText);
  f.Read("minorText", minorText);
  f.Read("miniText", miniText);
  f.Read("jpCard", jpCard);
  f.Read("offlineReveal", offlineReveal);
}

void FaJacketPotProcessLayout::Awake() {
  showItem_ = TriggerManager::Connect(
      slot_events::kShowJPItem,
      TriggerCallBack::Bound(static_cast<engine::Component*>(this),
                             [this](const std::string& s, const engine::Boxed& o) { ShowJPItem(s, o); }),
      {});
}

void FaJacketPotProcessLayout::Init() { themes::FeatureLog("JP Object Init"); }

void FaJacketPotProcessLayout::Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) {
  UpdateJPTable();
  themes::FeatureLog("JP Object Execute");
  _onFinish = std::move(onFinish);
  curResult = std::move(result);
}

void FaJacketPotProcessLayout::UpdateJPTable() {
  data = JPScore{engine::Decimal(25), engine::Decimal(500), engine::Decimal(100), engine::Decimal(10)};
  std::string currency = Zolv::Varemo::DataStructure::PlayerAccountData::CurrentCurrency();
  // The lambda takes unsigned char because tolower is undefined for negative char values.
  std::transform(currency.begin(), currency.end(), currency.begin(), [](unsigned char c) { return std::tolower(c); });
  // USDT amounts get two decimals and other currencies eight, since their amounts can be very
  // small: a multiple of 25 at a bet of 0.2 shows as 5.00 in USDT.
  const char* format = currency == "usdt" ? "N2" : "N8";
  const engine::Decimal bet = Bet();
  auto show = [format, &bet](engine::ui::Text* text, const engine::Decimal& multiple) {
    if (text) text->SetText(engine::Format((multiple * bet).ToDouble(), format));
  };
  show(miniText.Get(), data.Mini);
  show(minorText.Get(), data.Minor);
  show(majorText.Get(), data.Major);
  show(grandText.Get(), data.Grand);
}

void FaJacketPotProcessLayout::Start() {
  UpdateJPTable();
  std::vector<engine::GameObject*> cardObjs;
  const std::weak_ptr<const void> alive = engine::Component::Watch();
  for (int32_t kind = 0; kind < KindCount; ++kind) {
    selectcards[kind] = 0;
    for (int32_t n = 0; n < oneKindCardCount; ++n) {
      // Cards start under the layout's own transform and move to the board only in the shuffle
      // below. With the defaults, 4 kinds of 3 cards make 12.
      engine::GameObject* made = engine::Instantiate(jpCard, &transform());
      JPGameCard* card = made ? made->GetComponent<JPGameCard>() : nullptr;
      if (!card) {
        engine::log::Error("FaJacketPotProcessLayout: the card template has no JPGameCard");
        if (made) engine::Destroy(made);
        continue;
      }
      card->InitCard(kind, SlotJPGame::KindSprite(cardSprites, kind), false);
      engine::Handle<JPGameCard> handle(card);
      // The listener holds a liveness token and a handle instead of trusting bare pointers, so a
      // press that comes after the layout or the card has gone does nothing.
      if (card->cardButton)
        card->cardButton->onClick.AddListener([this, alive, handle] {
          if (!alive.expired() && handle) OnClickCard(*handle.Get());
        });
      allCards.push_back(handle);
      cardObjs.push_back(made);
    }
  }
  engine::Transform* board = jpCardContent ? &jpCardContent->transform() : &transform();
  // Shuffles by drawing without replacement: each pass removes one random card from the list and
  // attaches it to the board, so every card is placed exactly once. PositionOf later reads a
  // card's place from its sibling index, so the order of attachment matters to the server request.
  while (!cardObjs.empty()) {
    const int pick = engine::Random::Range(0, static_cast<int>(cardObjs.size()));
    engine::GameObject* card = cardObjs[static_cast<size_t>(pick)];
    cardObjs.erase(cardObjs.begin() + pick);
    card->transform().SetParent(board, false);
    card->transform().localPosition = {0, 0, 0};
    card->transform().localScale = {1, 1, 1};
  }
  // The coroutine lambda captures nothing and takes the layout as a parameter, because parameters
  // are copied into the coroutine frame while captures would die with the temporary lambda at the
  // first suspension. InitIcon runs once after a second; then a card shines every two seconds.
  StartCoroutine([](FaJacketPotProcessLayout* layout) -> engine::Routine {
    co_await engine::WaitForSeconds{1};
    layout->InitIcon();
    while (true) {
      layout->RandShine();
      co_await engine::WaitForSeconds{2};
    }
  }(this));
  if (curResult && curResult->blance > 0) SlotGameManager::UpdateTopUI(engine::Decimal::FromDouble(curResult->blance));
}

// The empty check comes first because there is no valid index to draw from an empty list.
void FaJacketPotProcessLayout::RandShine() {
  if (allCards.empty()) return;
  const int index = engine::Random::Range(0, static_cast<int>(allCards.size()));
  if (JPGameCard* card = allCards[static_cast<size_t>(index)].Get()) card->ShowShine();
}

void FaJacketPotProcessLayout::InitIcon() {
  // Restores from the result the layout was started with; a pick's reply is already on the board.
  if (!curResult || !jpCardContent || !isFirstClick || waitingReply) return;
  const std::vector<int32_t>& panel = curResult->Panel;
  // Panel entry i belongs to child i + 1, so a panel of 12 entries needs at least 13 children.
  // With fewer, nothing is restored.
  if (panel.empty() || jpCardContent->ChildCount() < static_cast<int>(panel.size()) + 1) return;
  for (size_t i = 0; i < panel.size(); ++i) {
    engine::GameObject* child = jpCardContent->Child(static_cast<int>(i) + 1);
    JPGameCard* card = child ? child->GetComponent<JPGameCard>() : nullptr;
    if (!card) continue;
    card->InitCard(panel[i], SlotJPGame::KindSprite(cardSprites, panel[i]), true);
    if (panel[i] > 0) {
      jPGamePrize = static_cast<JPGamePrize>(panel[i] - 1);
      if (curResult->JPTimes != 0) card->SelectCard();
    }
  }
}

void FaJacketPotProcessLayout::ShowJPItem(const std::string&, const engine::Boxed&) {
  if (jpCardContent) jpCardContent->SetActive(true);
}

int32_t FaJacketPotProcessLayout::PositionOf(const JPGameCard& card) { return card.transform().GetSiblingIndex() - 1; }

// Handles a press in one of two ways: the first obtains the whole reveal sequence, online or
// offline, and later ones only consume its next entry. A press while a reply is pending is
// dropped, so one board never sends two requests at once.
void FaJacketPotProcessLayout::OnClickCard(JPGameCard& card) {
  const int32_t position = PositionOf(card);
  engine::log::Info(">>>> Onclick target index： {}", position);
  if (waitingReply) return;  // one feature step at a time
  if (isFirstClick) {
    engine::Handle<JPGameCard> picked(&card);
    SlotGameManager* session = SlotGameManager::Instance();
    if (!session || !session->Online()) {
      // Offline: the designer's reveal sequence and the prize table's win.
      auto local = std::make_shared<BetResultData>();
      local->Panel = offlineReveal;
      if (!local->Panel.empty()) {
        const auto won = static_cast<JPGamePrize>(local->Panel.back());
        // Mini is the starting value, so a last kind that matches none of the three checks below
        // pays the Mini multiple.
        engine::Decimal multiple = data.Mini;
        if (won == JPGamePrize::Minor) multiple = data.Minor;
        if (won == JPGamePrize::Major) multiple = data.Major;
        if (won == JPGamePrize::Grand) multiple = data.Grand;
        local->WinMoney = multiple * Bet();
      }
      TakeReply(local, &card);
      return;
    }
    // Must be set before sending. A failure or an empty reply clears it and leaves isFirstClick
    // true, so the next press asks the server again.
    waitingReply = true;
    auto alive = std::weak_ptr<const void>(ProcessLayoutBase::Watch());
    session->SendFeatureStep(
        {0, position, 0},
        [this, alive, picked](const std::shared_ptr<BetResultData>& reply) {
          if (alive.expired()) return;
          waitingReply = false;
          // The picked card is held by handle, since it may vanish before the reply arrives.
          // TakeReply then gets null and reveals nothing, and the next press shows entry 0.
          if (reply) TakeReply(reply, picked.Get());
        },
        [this, alive] {
          if (!alive.expired()) waitingReply = false;
        });
    return;
  }
  // The next index is the panel size minus the entries left: with 8 entries and one revealed,
  // clickCount is 7 and the index is 1. At zero no more picks are taken.
  if (clickCount > 0 && betResult) UpdateIconSprite(card, static_cast<int32_t>(betResult->Panel.size()) - clickCount);
}

void FaJacketPotProcessLayout::TakeReply(std::shared_ptr<const BetResultData> reply, JPGameCard* card) {
  betResult = curResult = std::move(reply);
  // Clearing this also keeps the delayed InitIcon from painting over the board if the reply comes
  // within the first second.
  isFirstClick = false;
  totalWin = betResult->WinMoney;
  clickCount = static_cast<int32_t>(betResult->Panel.size());
  if (card) UpdateIconSprite(*card, 0);
}

// Consumes one entry of the sequence. A card already picked or an index outside the panel returns
// before clickCount changes, so such a press costs no entry.
void FaJacketPotProcessLayout::UpdateIconSprite(JPGameCard& card, int32_t index) {
  if (card.isSelect) {
    engine::log::Info(">>>> Card ID：[{}] selected", card.ID());
    return;
  }
  if (!betResult || index < 0 || static_cast<size_t>(index) >= betResult->Panel.size()) return;
  card.SelectCard();
  ++selectcards[card.ID()];
  const int32_t kind = betResult->Panel[static_cast<size_t>(index)];
  --clickCount;
  // The last entry names the prize. The buttons close at once, but the remaining cards are shown
  // half a second later, so the player sees the final pick first. jPGamePrize is set before that
  // timer can lead to InitMent.
  if (clickCount == 0) {
    engine::log::Info(">>>> JP Win");
    for (const auto& c : allCards)
      if (c) c->CloseBtn();
    themes::Later(*this, 0.5f, [this] { ShowAllCard(); });
    jPGamePrize = static_cast<JPGamePrize>(betResult->Panel.back());
    engine::log::Info(">>>> jPGamePrize:  {} ", static_cast<int32_t>(jPGamePrize));
  }
  card.InitCard(kind, SlotJPGame::KindSprite(cardSprites, kind), false);
  // Marks the card as used, so the check at the top refuses a second pick of it.
  card.isSelect = true;
  if (card.cardButton) card.cardButton->SetInteractable(false);
}

void FaJacketPotProcessLayout::ShowAllCard() {
  for (const auto& c : allCards)
    if (c) c->ShowCard();
  themes::Later(*this, 2, [this] { InitMent(jPGamePrize); });
}

void FaJacketPotProcessLayout::InitMent(JPGamePrize prize) {
  engine::Decimal amount;
  // The label already on the text is kept when the prize is none of the four cases.
  std::string label = settleMentPrizeText ? settleMentPrizeText->text() : "";
  switch (prize) {
    case JPGamePrize::Mini: amount = data.Mini, label = "MINI"; break;
    case JPGamePrize::Minor: amount = data.Minor, label = "MINOR"; break;
    case JPGamePrize::Major: amount = data.Major, label = "MAJOR"; break;
    case JPGamePrize::Grand: amount = data.Grand, label = "GRAND"; break;
  }
  if (settleMentPrizeText) settleMentPrizeText->SetText(label);
  const auto kind = static_cast<int32_t>(prize);
  if (settleMentIcon) settleMentIcon->SetSprite(SlotJPGame::KindSprite(cardSprites, kind));
  if (kind >= 0 && static_cast<size_t>(kind) < textStyles.size()) {
    textStyles[static_cast<size_t>(kind)].ApplyTo(prizeTextStyle.Get());
    textStyles[static_cast<size_t>(kind)].ApplyTo(jackpotTextStyle.Get());
  }
  // The result's win replaces the table value whenever there is a result, so the amount paid is
  // the one the server decided.
  if (betResult) amount = betResult->WinMoney;
  totalWin = amount;
  if (settleMent) settleMent->SetActive(true);
  StartCoroutine(NumberStep(engine::Decimal(), totalWin));
}

// Counts up in about one second whatever the amount, because each frame adds target times the
// frame time. For a target of 50 and frames of 0.02 s, it adds 1 per frame, stops at 49 (98
// percent) and then shows 50 exactly. A zero target skips the loop. Both amounts are taken by
// value so they survive the suspensions.
engine::Routine FaJacketPotProcessLayout::NumberStep(engine::Decimal current, engine::Decimal target) {
  const engine::Decimal threshold = target * engine::Decimal::FromDouble(0.98);
  while (current < threshold) {
    current += target * engine::Decimal::FromDouble(engine::Time::deltaTime);
    if (settleMentNumText) settleMentNumText->SetText(SlotUtility::CutDecimalWithN(current, 2).ToString());
    co_await engine::NextFrame{};
  }
  if (settleMentNumText) settleMentNumText->SetText(SlotUtility::CutDecimalWithN(target, 2).ToString());
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameUI::UpdateTotalWinUI, TriggerType::Trigger, target.ToString());
  themes::Later(*this, 1, [this] { FinishSettle(); });
}

// Runs its body once, guarded by settled_, so the win and the finish event cannot be reported
// twice. The total is broadcast before FreeGameFinish, so listeners to the finish event already
// have it.
void FaJacketPotProcessLayout::FinishSettle() {
  if (settled_) return;
  settled_ = true;
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWinForFG, TriggerType::Trigger,
                            totalWin.ToString());
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::FreeGameFinish, TriggerType::Trigger);
  // Moved to a local first, so the callback stays valid while it runs even if the member changes.
  // The object is destroyed last.
  std::function<void()> finish = std::move(_onFinish);
  if (finish) finish();
  engine::Destroy(&gameObject());
}

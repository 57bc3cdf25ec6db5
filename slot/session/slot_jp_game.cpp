/*
 * Runs a pick-three card board from setup to payout. Start creates the cards in kind order and
 * deals them onto the board at random, and each click goes through OnCardPicked into the counter
 * picks_. The pick that decides the board sets jPGamePrize and starts EndPicking, which uncovers
 * the cards and then starts Settlement to show the prize, report it when the session is not
 * online, and destroy the panel. The kind number links the parts: it selects the picture and the
 * text style and is cast to the prize tier.
 */
#include "slot/session/slot_jp_game.h"

#include <cmath>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/ui/sprite.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/session/slot_big_win.h"
#include "slot/slot_events.h"

// The negative test comes before the cast because size_t cannot hold a negative number. With four
// sprites, kinds 0 to 3 are looked up and kind 4 gives null.
std::shared_ptr<const engine::ui::Sprite> SlotJPGame::KindSprite(const std::vector<std::string>& sprites,
                                                                 int32_t kind) {
  if (kind < 0 || static_cast<size_t>(kind) >= sprites.size()) return nullptr;
  return engine::ui::SpriteAtlasLibrary::FindSprite(sprites[static_cast<size_t>(kind)]);
}

void SlotJPGame::TextStyle::ApplyTo(UI::Extension::TextVerticalGradient* gradient) const {
  if (!gradient) return;
  gradient->colorTop = top;
  gradient->colorCenter = center;
  gradient->colorBottom = bottom;
}

// ---- JPPickCounter ----

std::optional<int32_t> JPPickCounter::Pick(int32_t kind) {
  // After a win the call returns before counting, so the counts freeze and the winner cannot
  // change. Picks of 2, 0, 2, 2 return nothing three times and then 2.
  if (won_) return won_;
  if (++picks_[kind] >= 3) won_ = kind;
  return won_;
}

// Uses find because the map's operator[] would insert an entry and cannot be called in a const
// method.
int32_t JPPickCounter::Count(int32_t kind) const {
  auto it = picks_.find(kind);
  return it == picks_.end() ? 0 : it->second;
}

// ---- JPGameCard ----

void JPGameCard::ReadFields(engine::Fields& f) {
  f.Read("id", id);
  f.Read("cardButton", cardButton);
  f.Read("cardImage", cardImage);
  f.Read("animator", animator);
}

void JPGameCard::Trigger(const char* name) {
  if (animator) animator->SetTrigger(name);
}

// The kind replaces any id read from scene data; OnCardPicked later hands it to the counter
// through ID().
void JPGameCard::InitCard(int32_t kind, std::shared_ptr<const engine::ui::Sprite> sprite, bool /*show*/) {
  id = kind;
  if (cardImage) cardImage->SetSprite(std::move(sprite));
  if (cardButton) cardButton->SetInteractable(true);
}

// isSelect does two jobs: it keeps OnCardPicked from counting this card again, and it tells
// ShowCard to leave the card undimmed.
void JPGameCard::SelectCard() {
  if (cardButton) cardButton->SetInteractable(false);
  isSelect = true;
  Trigger("Touch");
}

void JPGameCard::ShowCard() {
  if (isSelect) return;
  if (cardButton) cardButton->SetInteractable(false);
  Trigger("Touch");
  if (cardImage) cardImage->color = engine::Color{0.4f, 0.4f, 0.4f, 1};
}

void JPGameCard::ShowShine() { Trigger("Shine"); }

// Leaves isSelect alone, so ShowCard can still tell picked cards from the rest after the whole
// board is closed.
void JPGameCard::CloseBtn() {
  if (cardButton) cardButton->SetInteractable(false);
}

// ---- SlotJPGame ----

void SlotJPGame::TextStyle::ReadFields(engine::Fields& f) {
  f.Read("top", top);
  f.Read("center", center);
  f.Read("bottom", bottom);
}

void SlotJPGame::ReadFields(engine::Fields& f) {
  f.Read("KindCount", KindCount);
  f.Read("oneKindCardCount", oneKindCardCount);
  f.Read("cardSprites", cardSprites);
  f.Read("textStyles", textStyles);
  f.Read("jpCard", jpCard);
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
}

void SlotJPGame::Awake() {
  showItem_ =
      TriggerManager::Connect(slot_events::kShowJPItem, TriggerCallBack::Bind(this, &SlotJPGame::ShowJPItem), {});
}

void SlotJPGame::ShowJPItem(const std::string& /*s*/, const engine::Boxed& /*o*/) {
  if (jpCardContent) jpCardContent->SetActive(true);
}

// A kind past Grand, possible when KindCount is above 4, matches no case and gets an amount of 0
// with an empty label.
std::pair<engine::Decimal, std::string> SlotJPGame::PrizeOf(JPGamePrize kind) const {
  switch (kind) {
    case JPGamePrize::Mini: return {data.Mini, "MINI"};
    case JPGamePrize::Minor: return {data.Minor, "MINOR"};
    case JPGamePrize::Major: return {data.Major, "MAJOR"};
    case JPGamePrize::Grand: return {data.Grand, "GRAND"};
  }
  return {engine::Decimal(0), ""};
}

void SlotJPGame::Start() {
  // With 4 kinds of 2 cards, all 8 could be picked without any kind reaching three. The return
  // keeps the rejected panel from creating cards or starting Shine.
  if (!Playable()) {
    engine::log::Error(
        "SlotJPGame on {}: {} kinds of {} cards can never end the pick (three of a kind are needed); the pick is "
        "not played",
        gameObject().Name(), KindCount, oneKindCardCount);
    engine::Destroy(&gameObject());
    return;
  }
  // The initializer is positional: the amounts follow the member order of JPScore, not the order
  // of the tiers.
  data = JPScore{engine::Decimal(5000), engine::Decimal(50000), engine::Decimal(10000), engine::Decimal(1000)};
  auto show = [](engine::ui::Text* text, const engine::Decimal& amount) {
    if (text) text->SetText(engine::Format(amount.ToDouble(), "N2"));
  };
  show(grandText.Get(), data.Grand);
  show(majorText.Get(), data.Major);
  show(minorText.Get(), data.Minor);
  show(miniText.Get(), data.Mini);

  std::vector<engine::GameObject*> cardObjs;
  // The click callback holds handles to the panel and the card and tests both, so a click does
  // nothing once either is gone.
  engine::Handle<SlotJPGame> self(this);
  for (int32_t kind = 0; kind < KindCount; ++kind) {
    for (int32_t n = 0; n < oneKindCardCount; ++n) {
      engine::GameObject* made = engine::Instantiate(jpCard, &transform());
      JPGameCard* card = made ? made->GetComponent<JPGameCard>() : nullptr;
      if (!card) {
        engine::log::Error("SlotJPGame on {}: the card template has no JPGameCard", gameObject().Name());
        if (made) engine::Destroy(made);
        continue;
      }
      card->InitCard(kind, KindSprite(cardSprites, kind), false);
      engine::Handle<JPGameCard> cardHandle(card);
      if (card->cardButton)
        card->cardButton->onClick.AddListener([self, cardHandle] {
          if (self && cardHandle) self->OnCardPicked(*cardHandle.Get());
        });
      allCards.push_back(cardHandle);
      cardObjs.push_back(made);
    }
  }
  engine::Transform* board = jpCardContent ? &jpCardContent->transform() : &transform();
  // Shuffles by drawing without replacement: each card is taken from a random place in the list
  // and parented to the board, so it is placed exactly once. allCards keeps its kind order.
  while (!cardObjs.empty()) {
    const int pick = engine::Random::Range(0, static_cast<int>(cardObjs.size()));
    engine::GameObject* card = cardObjs[static_cast<size_t>(pick)];
    cardObjs.erase(cardObjs.begin() + pick);
    card->transform().SetParent(board, false);
    card->transform().localPosition = engine::Vec3{0, 0, 0};
    card->transform().localScale = engine::Vec3{1, 1, 1};
  }
  StartCoroutine(Shine());
}

// The loop has no exit of its own and keeps running while cards are picked. It draws from all
// cards, so picked ones can shine too and the same card can come up twice running.
engine::Routine SlotJPGame::Shine() {
  co_await engine::WaitForSeconds{1};
  while (true) {
    if (!allCards.empty()) {
      const int index = engine::Random::Range(0, static_cast<int>(allCards.size()));
      if (JPGameCard* card = allCards[static_cast<size_t>(index)].Get()) card->ShowShine();
      engine::log::Info("rand:{}", index);
    }
    co_await engine::WaitForSeconds{2};
  }
}

// With 4 kinds of 3 cards, at most 8 picks can pass undecided, two of each kind; the ninth must
// complete a set. The card is marked before it is counted, so the winning card also stays undimmed
// in ShowCard.
void SlotJPGame::OnCardPicked(JPGameCard& card) {
  if (picks_.Won() || card.isSelect) return;
  card.SelectCard();
  if (!picks_.Pick(card.ID())) return;
  engine::log::Info("JP Win");
  // Closes every button at once, before the half-second pause in EndPicking.
  for (const auto& c : allCards)
    if (c) c->CloseBtn();
  jPGamePrize = static_cast<JPGamePrize>(card.ID());
  StartCoroutine(EndPicking());
}

engine::Routine SlotJPGame::EndPicking() {
  co_await engine::WaitForSeconds{0.5f};
  for (const auto& c : allCards)
    if (c) c->ShowCard();
  co_await engine::WaitForSeconds{2};
  StartCoroutine(Settlement());
}

engine::Routine SlotJPGame::Settlement() {
  if (settleMent) settleMent->SetActive(true);
  const auto [amount, label] = PrizeOf(jPGamePrize);
  totalWin = amount;
  if (settleMentPrizeText) settleMentPrizeText->SetText(label);
  const auto kind = static_cast<int32_t>(jPGamePrize);
  if (settleMentIcon) settleMentIcon->SetSprite(KindSprite(cardSprites, kind));
  if (kind >= 0 && static_cast<size_t>(kind) < textStyles.size()) {
    textStyles[static_cast<size_t>(kind)].ApplyTo(prizeTextStyle.Get());
    textStyles[static_cast<size_t>(kind)].ApplyTo(jackpotTextStyle.Get());
  }
  const float target = static_cast<float>(amount.ToDouble());
  float shown = 0;
  float velocity = 1;
  // velocity starts at 1 so that the loop is entered, and the count ends when its size falls to
  // 0.05 or less. The exact target is written afterwards because the shown value may stop just
  // short of it.
  while (std::fabs(velocity) > 0.05f) {
    BigWinCountStep(shown, velocity, target, 0.2f, engine::Time::deltaTime);
    if (settleMentNumText) settleMentNumText->SetText(engine::Format(shown, "N2"));
    co_await engine::NextFrame{};
  }
  if (settleMentNumText) settleMentNumText->SetText(engine::Format(target, "N2"));
  co_await engine::WaitForSeconds{1};
  // Without a session the prize is broadcast just as in offline play.
  SlotGameManager* session = SlotGameManager::Instance();
  if (session && session->Online()) {
    // The client's own prices are for offline play; online the server's result carries the prize.
    engine::log::Info("SlotJPGame: {} won; the server's result pays it", label);
  } else {
    TriggerManager::Broadcast(TriggerIDCollection::SlotGameManager::UpdateTotalWin, TriggerType::Trigger,
                              totalWin.ToString());
  }
  engine::Destroy(&gameObject());
}

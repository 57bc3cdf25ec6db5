/*
 * Deals random bonus values onto a wheel, picks where it lands and pays out the landing slice
 * times the login day. Init makes both choices before the spin, and PlayWheel plays the landing
 * already chosen. The result event then starts a count-up that ends by showing the close button.
 * CallCoin flies the coins, and one second after they arrive _flyCoinFinish is invoked.
 * _rewardIndex and _wheelbonuslist link the steps: the first selects the paid value from the
 * second.
 */
#include "lobby/rewards/ui_lobby_login_gift.h"

#include "engine/format.h"
#include "engine/log.h"
#include "engine/random.h"
#include "framework/events/trigger_manager.h"
#include "framework/flow/scene_loading.h"

void UILobbyLoginGift::ReadFields(engine::Fields& fields) {
  StackableUIBase::ReadFields(fields);
  fields.Read("_wheel", _wheel);
  fields.Read("_playerInfo", _playerInfo);
  fields.Read("_textBaseReward", _textBaseReward);
  fields.Read("_textDay", _textDay);
  fields.Read("_textRewardTotal", _textRewardTotal);
  fields.Read("_wheelbonustextlist", _wheelbonustextlist);
  fields.Read("_floatingCoinStart", _floatingCoinStart);
  fields.Read("_floatingCoinEnd", _floatingCoinEnd);
  fields.Read("_type", _type);
  fields.Read("_flyCoinFinish", _flyCoinFinish);
  fields.Read("_loginDay", _loginDay);
  fields.Read("_eventResult", _eventResult);
  fields.Read("_animationType", _animationType);
  fields.Read("_rewardIndexList", _rewardIndexList);
  fields.Read("bonusList", bonusList);
  fields.Read("_redFrom", _redFrom);
}

void UILobbyLoginGift::Awake() {
  // The event name comes from _eventResult, so the fields must have been read before Awake.
  _result = TriggerManager::Connect(_eventResult, TriggerCallBack::Bind(this, &UILobbyLoginGift::ShowReward), {});
  Init();
}

void UILobbyLoginGift::OnDestroy() {
  // Disconnected before the base cleans up, so the event no longer reaches a panel being
  // destroyed.
  _result.Reset();
  StackableUIBase::OnDestroy();
}

std::string UILobbyLoginGift::BonusToSymbol(double d) {
  const double thousands = d > 1000 ? d / 1000.0 : 0;
  // Example: 250000 becomes "250K" and 2500 becomes "2.5K".
  return engine::Format(thousands, "G") + "K";
}

void UILobbyLoginGift::Init() {
  if (engine::GameObject* o = _playerInfo.Get()) o->SetActive(false);
  // Hidden until the count-up in IShowReward has finished.
  if (engine::ui::Button* close = _buttonClose.Get()) close->gameObject().SetActive(false);
  // The fallback: slice 0 stays chosen when one of the checks below fails.
  _rewardIndex = 0;
  if (_animationType.empty()) {
    engine::log::Error("[UILobbyLoginGift] no landing animation is set; the first slice wins");
  } else {
    // The pick is a position in _animationType, its entry is the animation, and that animation
    // indexes _rewardIndexList. If the entry is 2 and _rewardIndexList[2] is 5, animation 2 plays
    // and slice 5 pays.
    const int32_t t =
        _animationType[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(_animationType.size())))];
    _wheelType = t;
    if (engine::Animator* wheel = _wheel.Get()) wheel->SetInteger("Type", t);
    if (t < 0 || t >= static_cast<int32_t>(_rewardIndexList.size())) {
      engine::log::Error("[UILobbyLoginGift] the landing animation {} has no landing slice; the first slice wins", t);
    } else if (const int32_t slice = _rewardIndexList[static_cast<size_t>(t)];
               slice < 0 || slice >= static_cast<int32_t>(_wheelbonustextlist.size())) {
      engine::log::Error("[UILobbyLoginGift] the landing slice {} is not one of the {} slices; the first slice wins",
                         slice, _wheelbonustextlist.size());
    } else {
      _rewardIndex = slice;
    }
  }
  // Emptied so that a repeated Init does not append to the old values and shift the paid slice.
  _wheelbonuslist.clear();
  // Drawn from a copy, so bonusList stays whole for the next Init.
  std::vector<double> pool = bonusList;
  for (engine::Handle<engine::ui::Text>& label : _wheelbonustextlist) {
    if (pool.empty()) {
      engine::log::Error("[UILobbyLoginGift] more slices than values in the pool; the rest stay empty");
      break;
    }
    const auto pick = static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(pool.size())));
    const double value = pool[pick];
    // Removing the entry keeps it from being dealt twice; a value listed twice in the pool can
    // still fill two slices.
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
    // Stored even when the label is gone, so positions here match those in _wheelbonustextlist.
    _wheelbonuslist.push_back(value);
    if (engine::ui::Text* t = label.Get()) {
      t->SetText(BonusToSymbol(value));
      t->color = value >= _redFrom ? engine::Color{1, 0, 0, 1} : engine::Color{1, 1, 1, 1};
    }
  }
}

double UILobbyLoginGift::RewardValue() const {
  // The list is shorter than the wheel when the pool ran out; a landing beyond its end is worth 0.
  return _rewardIndex >= 0 && _rewardIndex < static_cast<int32_t>(_wheelbonuslist.size())
             ? _wheelbonuslist[static_cast<size_t>(_rewardIndex)]
             : 0;
}

void UILobbyLoginGift::ShowReward(const std::string&, const engine::Boxed&) {
  // Each event starts its own count-up (a second one runs beside the first).
  _counting = StartCoroutine(IShowReward());
}

engine::Routine UILobbyLoginGift::IShowReward() {
  // Read once, so an Init during the waits does not change the running count-up.
  const double value = RewardValue();
  if (engine::ui::Text* t = _textBaseReward.Get()) t->SetText(engine::Format(value, "N0"));
  co_await engine::WaitForSeconds{0.5f};
  if (engine::ui::Text* t = _textDay.Get()) t->SetText(std::to_string(_loginDay));
  co_await engine::WaitForSeconds{0.5f};
  const double total = value * _loginDay;
  // One hundredth per step: 5000 on login day 3 totals 15000 and rises by 150 a step, for at least
  // about a second.
  const double step = total * 0.01;
  double shown = 0;
  for (int i = 0; i < 100; ++i) {
    shown += step;
    if (engine::ui::Text* t = _textRewardTotal.Get()) t->SetText(engine::Format(shown, "N0"));
    co_await engine::WaitForSeconds{0.01f};
  }
  // Writes the exact total, since a hundred floating-point additions may end slightly off.
  if (engine::ui::Text* t = _textRewardTotal.Get()) t->SetText(engine::Format(total, "N0"));
  co_await engine::WaitForSeconds{0.5f};
  if (engine::ui::Button* close = _buttonClose.Get()) close->gameObject().SetActive(true);
}

void UILobbyLoginGift::CallCoin() {
  if (engine::GameObject* o = _playerInfo.Get()) o->SetActive(true);
  engine::Vec3 from{}, to{};
  if (engine::GameObject* o = _floatingCoinStart.Get()) from = o->transform().Position();
  if (engine::GameObject* o = _floatingCoinEnd.Get()) to = o->transform().Position();
  // The coins may arrive after the panel is gone; the handle then gives null and nothing more
  // happens.
  engine::Handle<UILobbyLoginGift> self(this);
  FloatingCoinSystem::ShowOrSkip(
      false, 200, {from.x, from.y}, {to.x, to.y}, 1.f,
      [self] {
        if (UILobbyLoginGift* panel = self.Get()) panel->OnFlyCoinFinish();
      },
      false, _type);
}

// Without a live coin service this runs during CallCoin itself, and the delay below still applies.
void UILobbyLoginGift::OnFlyCoinFinish() { StartCoroutine(FinishLater()); }

engine::Routine UILobbyLoginGift::FinishLater() {
  co_await engine::WaitForSeconds{1.f};
  _flyCoinFinish.Invoke();
}

void UILobbyLoginGift::PlayWheel() {
  // The animator forgets its parameters while the panel is hidden: the landing is set again.
  if (engine::Animator* wheel = _wheel.Get()) {
    // Type goes in before the trigger, so the spin starts with the landing that matches
    // _rewardIndex.
    wheel->SetInteger("Type", _wheelType);
    wheel->SetTrigger("Spin");
  }
}

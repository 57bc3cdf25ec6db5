/*
 * Queues VIP level-up records, plays them as a popup and lets the player collect the bonus.
 * AddLvlUpNotify only stores a record and sets a deadline; Update polls that deadline, GetAllData
 * sums one currency and OpenPanel starts the animation, after which the ShowBonus coroutine
 * reveals the button. A click leads through the coin flight to CloseLater and CloseAllItems, which
 * either rests or starts the next wait. The state decides which of these steps may run, and the
 * static instance, set by Awake or the switcher, names the popup that receives records.
 */
#include "lobby/vip/vip_level_up.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/clock.h"
#include "engine/fields.h"
#include "engine/log.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "framework/account/player_account_data.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/dialogs.h"
#include "lobby/lobby_events.h"
#include "lobby/rewards/floating_coin.h"
#include "net/helpers/player_socket_helper.h"
#include "net/socket_helper_collector.h"

namespace {

// Deadline that no clock reading reaches in practice; it stands for "nothing scheduled".
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// Local wall time: an offset of 480 minutes adds 28,800,000 ms. Deadlines are both set and tested
// with this function, so the offset cancels out unless it changes in between.
int64_t NowMillis() {
  engine::ClockSource& clock = engine::Clock();
  return clock.WallMillis() + static_cast<int64_t>(clock.LocalOffsetMinutes()) * 60000;
}

}  // namespace

// ---- VIPLevelUp ----------------------------------------------------------------------------

void VIPLevelUp::ReadFields(engine::Fields& fields) {
  // The strings are the keys of the stored scene data, so renaming one here cuts the member off
  // from values saved under the old key.
  fields.Read("_delayOnReceiveMilliseconds", _delayOnReceiveMilliseconds);
  fields.Read("_objGold", _objGold);
  fields.Read("_objSilver", _objSilver);
  fields.Read("_animGold", _animGold);
  fields.Read("_animSilver", _animSilver);
  fields.Read("_coinIcon", _coinIcon);
  fields.Read("_g1", _g1);
  fields.Read("_g2", _g2);
  fields.Read("_s1", _s1);
  fields.Read("_s2", _s2);
  fields.Read("_iconGold", _iconGold);
  fields.Read("_iconSilver", _iconSilver);
  fields.Read("_textMoney", _textMoney);
  fields.Read("_openAnimDuration", _openAnimDuration);
  fields.Read("_closeDelaySeconds", _closeDelaySeconds);
  fields.Read("_button", _button);
  fields.Read("_goldText", _goldText);
  fields.Read("_silverText", _silverText);
  fields.Read("_textLv", _textLv);
  fields.Read("_textLvValue", _textLvValue);
  fields.Read("_moneyFrame", _moneyFrame);
}

void VIPLevelUp::Awake() {
  // Has no effect on opening by itself, since Update also demands the Waiting state.
  _showTime = kNever;
  // With several popups, the one that wakes last receives the records until the switcher picks
  // another.
  SetInstance(this);
}

void VIPLevelUp::Start() {
  if (engine::ui::Button* button = _button.Get())
    button->onClick.AddListener(engine::Callback<>::Bind(this, &VIPLevelUp::OnClickButton));
}

void VIPLevelUp::OnDestroy() {
  if (engine::ui::Button* button = _button.Get())
    button->onClick.RemoveListener(engine::Callback<>::Bind(this, &VIPLevelUp::OnClickButton));
  // Another popup may have become the receiver by now, and it must keep that role.
  if (_instance.Get() == this) _instance.Reset();
}

void VIPLevelUp::AddLvlUpNotify(const lbyproto::VipLvlUp& lvlUp) {
  switch (_state) {
    case LayoutType::Off:
    case LayoutType::Waiting:
      // Each arrival restarts the delay. With 1000 ms, records at 0 and 600 open one popup at
      // 1600, not at 1000.
      _showTime = NowMillis() + static_cast<int64_t>(std::llround(_delayOnReceiveMilliseconds));
      _cacheLvlUpDatas.push_back(lvlUp);
      _state = LayoutType::Waiting;
      return;
    case LayoutType::Playing:
    case LayoutType::PlayingAndWaiting:
      // No deadline is set while a popup shows; CloseAllItems sets it, so the delay counts from
      // the close.
      _cacheLvlUpDatas.push_back(lvlUp);
      _state = LayoutType::PlayingAndWaiting;
      return;
  }
}

void VIPLevelUp::Update() {
  if (_state != LayoutType::Waiting || NowMillis() < _showTime) return;
  // Cleared before opening, so ShowTime() no longer reports a deadline that has passed.
  _showTime = kNever;
  GetAllData();
}

void VIPLevelUp::GetAllData() {
  _maxLvl = 0;
  _totalGold = 0;
  // Waiting implies a queued record; this guards the front() call below.
  if (_cacheLvlUpDatas.empty()) return;
  // One popup shows one currency, that of the oldest waiting record; records of the other
  // currency stay queued for the next popup, so a gold and a silver bonus are never summed.
  _isGold = _cacheLvlUpDatas.front().level_type() == "gold";
  std::vector<lbyproto::VipLvlUp> rest;
  for (auto it = _cacheLvlUpDatas.rbegin(); it != _cacheLvlUpDatas.rend(); ++it) {
    // Any type other than "gold" counts as silver. For gold 10, silver 5, gold 20 the popup shows
    // 30 and the silver 5 stays queued.
    if ((it->level_type() == "gold") != _isGold) {
      // The walk goes from newest to oldest, so inserting at the front keeps the remainder oldest
      // first, as the choice of currency by front() requires.
      rest.insert(rest.begin(), *it);
      continue;
    }
    // The highest level wins whatever the order of arrival, and 0 is the floor.
    _maxLvl = std::max(_maxLvl, Zolv::Varemo::DataStructure::PlayerAccountData::FormatVIPToInt(it->viplvl()));
    engine::log::Info("升等獎金:{}", it->getcoin());
    _totalGold += it->getcoin();
  }
  _cacheLvlUpDatas = std::move(rest);
  OpenPanel(_isGold, _totalGold, std::to_string(_maxLvl));
}

// Hides the parts that appear in stages, but not the gold and silver roots, which OpenPanel and
// CloseAllItems switch themselves.
void VIPLevelUp::HideItems() {
  auto hide = [](engine::Component* c) {
    if (c != nullptr) c->gameObject().SetActive(false);
  };
  hide(_textLv.Get());
  hide(_textLvValue.Get());
  if (engine::GameObject* o = _moneyFrame.Get()) o->SetActive(false);
  if (engine::GameObject* o = _coinIcon.Get()) o->SetActive(false);
  hide(_button.Get());
}

void VIPLevelUp::OpenPanel(bool isGold, double money, const std::string& lv) {
  // Set first, so that records arriving from here on are queued behind this popup instead of
  // moving a deadline.
  _state = LayoutType::Playing;
  _isGold = isGold;
  _totalGold = money;
  engine::log::Info("[VIPLevelUp] {} level {} with a bonus of {}", isGold ? "gold" : "silver", lv, money);
  HideItems();
  for (engine::ui::Text* t : {_textLv.Get(), _textLvValue.Get()})
    if (t != nullptr) t->color = isGold ? _goldText : _silverText;
  // Stays up during the opening animation; ShowBonus takes it down once the button can be used.
  UIMaskController::OpenMask();
  if (engine::GameObject* o = _objGold.Get()) o->SetActive(isGold);
  if (engine::GameObject* o = _objSilver.Get()) o->SetActive(!isGold);
  if (engine::ui::Text* t = _textLvValue.Get()) {
    t->SetText(lv);
    t->gameObject().SetActive(true);
  }
  if (engine::ui::Text* t = _textLv.Get()) t->gameObject().SetActive(true);
  // Resets the number while its frame is still hidden, so the previous bonus does not show before
  // the scroll starts.
  if (TextScrollNumber* n = _textMoney.Get()) n->SetText(0);
  for (engine::effects::SkeletonGraphic* g :
       isGold ? std::initializer_list<engine::effects::SkeletonGraphic*>{_g1.Get(), _g2.Get()}
              : std::initializer_list<engine::effects::SkeletonGraphic*>{_s1.Get(), _s2.Get()})
    if (g != nullptr) g->Initialize(/*overwrite=*/true);
  if (engine::Animator* anim = (isGold ? _animGold : _animSilver).Get()) anim->SetTrigger("Start");
  TriggerManager::Broadcast(framework_events::kPauseBGM, TriggerType::Trigger);
  TriggerManager::Broadcast(lobby_events::kLobby_009, TriggerType::Trigger);
  // An earlier opening still in its delay would otherwise wake later and scroll its own, outdated
  // sum.
  if (_opening.Running()) StopCoroutine(_opening);
  _opening = StartCoroutine(ShowBonus(money));
}

// The amount is passed by value because the coroutine continues after the caller has returned.
engine::Routine VIPLevelUp::ShowBonus(double money) {
  co_await engine::WaitForSeconds{_openAnimDuration};
  UIMaskController::CloseMask();
  if (engine::ui::Button* b = _button.Get()) {
    // The click on the previous popup left the button disabled, so each opening must enable it
    // again.
    b->SetInteractable(true);
    b->gameObject().SetActive(true);
  }
  if (engine::GameObject* o = _coinIcon.Get()) {
    const std::string& picture = _isGold ? _iconGold : _iconSilver;
    // An empty path keeps the sprite already set. The picture is changed before the coin is
    // activated, so the other currency's coin is not seen.
    if (engine::ui::Image* image = o->GetComponent<engine::ui::Image>(); image != nullptr && !picture.empty())
      image->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(picture));
    o->SetActive(true);
  }
  if (engine::GameObject* o = _moneyFrame.Get()) o->SetActive(true);
  if (TextScrollNumber* n = _textMoney.Get())
    n->ScrollNumber(engine::Decimal::FromDouble(money), engine::Decimal::FromDouble(0.64), /*isFloat=*/false,
                    /*isFormat=*/true,
                    /*canPlayAudio=*/true);
}

void VIPLevelUp::OnClickButton() {
  engine::ui::Button* button = _button.Get();
  if (button != nullptr && !button->interactable()) return;  // one collect per popup
  // Covers calls that do not come through the button, and a popup without one: there is nothing to
  // collect unless a popup is showing.
  if (_state != LayoutType::Playing && _state != LayoutType::PlayingAndWaiting) return;
  UIMaskController::OpenMask();
  if (button != nullptr) button->SetInteractable(false);
  TriggerManager::Broadcast(lobby_events::kLobby_006, TriggerType::Trigger);
  // Without a coin icon the flight starts from the zero position.
  engine::Vec3 from{};
  if (engine::GameObject* icon = _coinIcon.Get()) from = icon->transform().Position();
  // The callback runs later, when the popup may be gone; the handle then yields null where a raw
  // pointer would dangle.
  engine::Handle<VIPLevelUp> self(this);
  FloatingCoinSystem::RetrieveMoneyOrSkip(
      _isGold, 1100, {from.x, from.y}, 0.5f,
      [self] {
        // The player record is requested and the mask closed even if the popup no longer exists;
        // only the delayed close depends on it.
        net::SocketHelperCollector* helpers = net::SocketHelperCollector::Instance.Get();
        if (net::PlayerSocketHelper* player = helpers ? helpers->PlayerInfoHelper.Get() : nullptr)
          player->Send_GetPlayerInfo();
        UIMaskController::CloseMask();
        // The close runs on the popup itself (it outlives scene loads), so it always comes.
        if (VIPLevelUp* popup = self.Get()) popup->_closing = popup->StartCoroutine(popup->CloseLater());
      },
      /*maskable=*/false);
}

engine::Routine VIPLevelUp::CloseLater() {
  co_await engine::WaitForSeconds{_closeDelaySeconds};
  CloseAllItems();
}

void VIPLevelUp::CloseAllItems() {
  // A call when no popup is showing does nothing, so the music is not restarted and a running
  // deadline is not moved.
  if (_state != LayoutType::Playing && _state != LayoutType::PlayingAndWaiting) return;
  TriggerManager::Broadcast(framework_events::kReplayBGM, TriggerType::Trigger);
  if (_opening.Running()) StopCoroutine(_opening);
  if (engine::GameObject* o = _objGold.Get()) o->SetActive(false);
  if (engine::GameObject* o = _objSilver.Get()) o->SetActive(false);
  HideItems();
  // The queue decides, not PlayingAndWaiting: records of the other currency left by GetAllData are
  // pending although the state is plain Playing.
  if (_cacheLvlUpDatas.empty()) {
    _state = LayoutType::Off;
  } else {
    // Level-ups that came in meanwhile (or of the other currency) open the next popup.
    _showTime = NowMillis() + static_cast<int64_t>(std::llround(_delayOnReceiveMilliseconds));
    _state = LayoutType::Waiting;
  }
}

// ---- UILevelUp -----------------------------------------------------------------------------

void UILevelUp::ReadFields(engine::Fields& fields) { fields.Read("_levelUpObj", _levelUpObj); }

void UILevelUp::Awake() { _instance = this; }

void UILevelUp::OnDestroy() {
  // A newer view may already have registered itself and must stay reachable.
  if (_instance.Get() == this) _instance.Reset();
}

void UILevelUp::ShowLevelUp(const std::string&, int32_t, int64_t) {
  if (engine::GameObject* o = _levelUpObj.Get()) o->SetActive(true);
}

// ---- LevelUpSwitcher -----------------------------------------------------------------------

void LevelUpSwitcher::ReadFields(engine::Fields& fields) {
  fields.Read("_overlay", _overlay);
  fields.Read("_camera", _camera);
}

void LevelUpSwitcher::Awake() { _instance = this; }

void LevelUpSwitcher::OnDestroy() {
  if (_instance.Get() == this) _instance.Reset();
}

void LevelUpSwitcher::SwitchToOverlay() {
  if (_overlay.Get() == nullptr) engine::log::Warning("[LevelUpSwitcher] no overlay popup is set");
  // With no popup set, the receiver becomes null, so users of Instance() must allow for that.
  // Records already queued stay with the popup that took them and are not handed over.
  VIPLevelUp::SetInstance(_overlay.Get());
}

void LevelUpSwitcher::SwitchToCamera() {
  if (_camera.Get() == nullptr) engine::log::Warning("[LevelUpSwitcher] no camera popup is set");
  // The previous receiver is replaced, not closed: a popup already showing there runs on to its
  // own end.
  VIPLevelUp::SetInstance(_camera.Get());
}

/*
 * Claims free coins from the server and keeps the corner's faces in step with the server state.
 * Start asks for that state; the reply goes through SetFreeCoinInfo to SetData, which turns it
 * into a deadline in local milliseconds that Refresh compares with the clock on each Update. A
 * press sends a claim, and SetGetFreeCoinRes starts the coin flight when it is granted. When the
 * coins arrive the state is asked for again, and that reply also triggers the request for the
 * player record. _claimPending covers the wait for the claim reply and _coinFlying the flight
 * after it.
 */
#include "lobby/rewards/free_coin_ui.h"

#include <cmath>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "lobby/rewards/countdown_text.h"
#include "net/helpers/free_coin_socket_helper.h"
#include "net/helpers/player_socket_helper.h"
#include "net/socket_helper_collector.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

namespace {

// May be null, so callers test the result before they use a helper.
net::SocketHelperCollector* Helpers() { return net::SocketHelperCollector::Instance.Get(); }

// A handle with no live object is skipped, so a scene may leave out faces or markers.
void Show(engine::Handle<engine::GameObject>& h, bool on) {
  if (engine::GameObject* o = h.Get()) o->SetActive(on);
}

}  // namespace

void FreeCoinInitData::ReadFields(engine::Fields& fields) {
  fields.Read("RestTimeToNextAvailable", RestTimeToNextAvailable);
  fields.Read("GotCount", GotCount);
  fields.Read("CoolDownTime", CoolDownTime);
}

void FreeCoinUI::ReadFields(engine::Fields& fields) {
  fields.Read("_type", _type);
  fields.Read("_countDownObj", _countDownObj);
  fields.Read("_coinObj", _coinObj);
  fields.Read("_wheelObj", _wheelObj);
  fields.Read("_wheelPanel", _wheelPanel);
  fields.Read("_wheelAnimator", _wheelAnimator);
  fields.Read("_receivedCountObjs", _receivedCountObjs);
  fields.Read("_textCountDown", _textCountDown);
  fields.Read("_rewardButton", _rewardButton);
  fields.Read("_wheelButton", _wheelButton);
  fields.Read("_wheelCollectButton", _wheelCollectButton);
  fields.Read("_floatingCoinStart", _floatingCoinStart);
  fields.Read("_floatingCoinEndSilver", _floatingCoinEndSilver);
  fields.Read("_floatingCoinEnd", _floatingCoinEnd);
  fields.Read("_flightSortingOrder", _flightSortingOrder);
  fields.Read("_askOnStart", _askOnStart);
  fields.Read("_serverData", _serverData);
}

void FreeCoinUI::Awake() {
  auto wire = [this](engine::Handle<engine::ui::Button>& h, void (FreeCoinUI::*op)()) {
    if (engine::ui::Button* b = h.Get()) b->onClick.AddListener(engine::Callback<>::Bind(this, op));
  };
  // Both collect buttons share OnClick, so one pending claim blocks the two of them.
  wire(_rewardButton, &FreeCoinUI::OnClick);
  wire(_wheelCollectButton, &FreeCoinUI::OnClick);
  wire(_wheelButton, &FreeCoinUI::OnClickByWheel);
}

void FreeCoinUI::OnDestroy() {
  // Builds the same object and method pairs that Awake added; a button wired there needs its line
  // here too.
  auto unwire = [this](engine::Handle<engine::ui::Button>& h, void (FreeCoinUI::*op)()) {
    if (engine::ui::Button* b = h.Get()) b->onClick.RemoveListener(engine::Callback<>::Bind(this, op));
  };
  unwire(_rewardButton, &FreeCoinUI::OnClick);
  unwire(_wheelCollectButton, &FreeCoinUI::OnClick);
  unwire(_wheelButton, &FreeCoinUI::OnClickByWheel);
}

void FreeCoinUI::Start() {
  if (_askOnStart) GetServer_FreeCoinInfo();
}

void FreeCoinUI::GetServer_FreeCoinInfo() {
  net::SocketHelperCollector* helpers = Helpers();
  // Without the helper nothing is sent and the corner keeps the state it has.
  if (net::FreeCoinSocketHelper* free = helpers ? helpers->FreeCointHelper.Get() : nullptr)
    free->Send_DataRequest(lbyproto::FREE_INFO,
                           net::FreeCoinSocketHelper::InfoCallback::Bind(this, &FreeCoinUI::SetFreeCoinInfo));
}

bool FreeCoinUI::ClaimPending() const {
  // A claim sent at 100.0 s blocks presses until 110.0 s, when the difference is no longer below
  // kClaimStaleSeconds.
  return _claimPending && engine::Time::realtimeSinceStartup - _claimSince < kClaimStaleSeconds;
}

void FreeCoinUI::OnClick() {
  // One claim waits at a time; a claim whose reply was lost frees the corner again.
  if (ClaimPending() || _coinFlying) return;
  net::SocketHelperCollector* helpers = Helpers();
  net::FreeCoinSocketHelper* free = helpers ? helpers->FreeCointHelper.Get() : nullptr;
  if (free == nullptr) return;
  // Set after the helper check, so a press that sends nothing does not block the next one, and
  // before the send, so the reply handler has a flag to clear.
  _claimPending = true;
  _claimSince = engine::Time::realtimeSinceStartup;
  free->Send_DataRequest(lbyproto::GET_COIN,
                         net::FreeCoinSocketHelper::GetCoinCallback::Bind(this, &FreeCoinUI::SetGetFreeCoinRes));
}

void FreeCoinUI::OnClickByWheel() { Show(_wheelPanel, true); }

void FreeCoinUI::Spin() {
  if (engine::Animator* wheel = _wheelAnimator.Get()) {
    wheel->SetTrigger("Next");
    // The upper bound is exclusive: the type is 0, 1 or 2.
    wheel->SetInteger("Type", engine::Random::Range(0, 3));
  }
}

void FreeCoinUI::SetFreeCoinInfo(const lbyproto::FreeCoinInfo& info) {
  _unGetCount = info.ungetcnt();
  // CoolDownTime is not part of this update and keeps the value already in _serverData.
  _serverData.GotCount = info.gotcnt();
  _serverData.RestTimeToNextAvailable = static_cast<float>(info.endseconds());
  SetData(_serverData);
  // After a claim the balance changed on the server: the account store gets the fresh record.
  if (!_recordDue) return;
  // Cleared before the request, so one granted claim leads to one record request and ordinary
  // state replies to none.
  _recordDue = false;
  net::SocketHelperCollector* helpers = Helpers();
  if (net::PlayerSocketHelper* player = helpers ? helpers->PlayerInfoHelper.Get() : nullptr)
    player->Send_GetPlayerInfo();
}

int64_t FreeCoinUI::DailyResetLocalMillis(int64_t utcNowMillis, int offsetMinutes) {
  // The offset moves UTC midnight onto the local clock: 120 minutes add 7,200,000 ms, so the reset
  // reads 02:00; -300 minutes make it 19:00 on the evening before.
  return NextUtcMidnightMillis(utcNowMillis) + static_cast<int64_t>(offsetMinutes) * 60000;
}

void FreeCoinUI::SetData(const FreeCoinInitData& data) {
  _currentInitData = data;
  _hasData = true;
  _gotCount = data.GotCount;
  _coolDownTime = data.CoolDownTime;
  const int64_t now = LocalNowMillis();
  if (data.GotCount < kDailyClaims) {
    _isReceived = false;
    // The remaining seconds become a fixed end time, so 12.5 s gives now + 12500 ms and the
    // countdown needs no further replies.
    _nextAvaliableTime =
        now + static_cast<int64_t>(std::llround(static_cast<double>(data.RestTimeToNextAvailable) * 1000.0));
    Refresh();
    return;
  }
  for (auto& marker : _receivedCountObjs) Show(marker, true);
  Show(_countDownObj, true);
  Show(_coinObj, false);
  Show(_wheelObj, false);
  // Lets Refresh ask the server again once the reset time has passed.
  _isReceived = true;
  engine::ClockSource& clock = engine::Clock();
  _nextAvaliableTime = DailyResetLocalMillis(clock.WallMillis(), clock.LocalOffsetMinutes());
  if (engine::ui::Text* t = _textCountDown.Get()) t->SetText(CountdownText(_nextAvaliableTime - now));
}

void FreeCoinUI::Update() {
  // Until a first state has arrived the faces stay as the scene set them.
  if (_hasData) Refresh();
}

void FreeCoinUI::Refresh() {
  const int32_t got = _currentInitData.GotCount;
  // With two claims made, markers 0 and 1 are on and the rest are off.
  for (size_t i = 0; i < _receivedCountObjs.size(); ++i) Show(_receivedCountObjs[i], static_cast<int32_t>(i) < got);
  const int64_t now = LocalNowMillis();
  // During a flight the countdown is hidden and the steps below, the reset check among them, wait
  // until it ends.
  if (_coinFlying) {
    Show(_countDownObj, false);
    Show(_coinObj, true);
    return;
  }
  const std::string& vip = PlayerAccountData::VipLv();
  // _vipKnown forces the first parse; without it an empty first text would equal the initial
  // _vipOrigin and be skipped.
  if (!_vipKnown || vip != _vipOrigin) {
    _vipOrigin = vip;
    _vipLevel = PlayerAccountData::FormatVIPToInt(vip);
    _vipKnown = true;
  }
  const int32_t level = _vipLevel;
  const bool waiting = now < _nextAvaliableTime;
  if (got < kDailyClaims) {
    // With no wait running, level 49 shows the coin and level 50 the wheel; during a wait both
    // give way to the countdown.
    Show(_coinObj, level < kWheelLevel && !waiting);
    Show(_wheelObj, level >= kWheelLevel && !waiting);
    Show(_countDownObj, waiting);
  } else {
    // The countdown face is left alone here because SetData has already shown it.
    Show(_coinObj, false);
    Show(_wheelObj, false);
  }
  if (engine::ui::Text* t = _textCountDown.Get()) t->SetText(CountdownText(_nextAvaliableTime - now));
  if (_isReceived && now >= _nextAvaliableTime) {
    // Cleared first, so the reset sends one request instead of one per frame; a reply that still
    // counts five claims sets it again with a new deadline.
    _isReceived = false;
    GetServer_FreeCoinInfo();
  }
}

void FreeCoinUI::SetGetFreeCoinRes(const lbyproto::GetFreeCoinRes& res) {
  // Any reply ends the wait, granted or not.
  _claimPending = false;
  if (!(res.getcoin() > 0)) {
    // The server granted nothing: no flight, and its state shows why.
    engine::log::Warning("[FreeCoinUI] the free-coin claim was not granted");
    GetServer_FreeCoinInfo();
    return;
  }
  // Set before the flight, whose finish asks for the state; the reply to that request uses this
  // flag.
  _recordDue = true;
  const int32_t got = _currentInitData.GotCount;
  if (got < kDailyClaims) {
    _nextAvaliableTime = LocalNowMillis();
    // Must come before ShowOrSkip: without a live coin service the finish callback runs at once,
    // and a later start would leave _coinFlying set and the corner blocked.
    OnFlyCoinStart();
    engine::Vec3 from{}, to{};
    if (engine::GameObject* o = _floatingCoinStart.Get()) from = o->transform().Position();
    if (engine::GameObject* o = _floatingCoinEndSilver.Get()) to = o->transform().Position();
    // The flight may outlast this corner; the callback then gets null from the handle and does
    // nothing.
    engine::Handle<FreeCoinUI> self(this);
    FloatingCoinSystem::ShowOrSkip(
        false, _flightSortingOrder, {from.x, from.y}, {to.x, to.y}, 1.f,
        [self] {
          if (FreeCoinUI* ui = self.Get()) ui->OnFlyCoinFinish();
        },
        false, _type);
  } else if (got == kDailyClaims) {
    // The drawn state already counts five claims, so no flight starts and _recordDue waits for the
    // next state reply.
    TriggerManager::Broadcast(TriggerIDCollection::LobbyUI::WheelStart, TriggerType::Trigger);
  }
}

void FreeCoinUI::OnFlyCoinStart() {
  _coinFlying = true;
  // The wheel's collect button stays interactable, but OnClick ignores it while _coinFlying is
  // set.
  if (engine::ui::Button* b = _rewardButton.Get()) b->SetInteractable(false);
}

void FreeCoinUI::OnFlyCoinFinish() {
  GetServer_FreeCoinInfo();
  _coinFlying = false;
  // Closes the wheel panel whichever button made the claim; hiding a hidden panel changes nothing.
  Show(_wheelPanel, false);
  if (engine::ui::Button* b = _rewardButton.Get()) b->SetInteractable(true);
}

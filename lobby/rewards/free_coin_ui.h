#pragma once
// The lobby's free-coin corner: free silver coins claimed up to five times a day with a
// server-given wait between claims. Below gold VIP level 50 the corner shows a coin to press,
// from level 50 a wheel that opens a wheel panel with its own collect button. While a wait runs
// it shows a countdown; after the day's last claim it counts down to the daily reset, which is
// at the next UTC midnight (shown on the device's local clock, in any time zone). A claim the
// server does not grant flies no coins, and a press while a claim is pending sends nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "freecoin.pb.h"
#include "lobby/rewards/floating_coin.h"

/// The server state the corner draws from.
struct FreeCoinInitData {
  /// Seconds until the next claim.
  float RestTimeToNextAvailable = 0;
  /// Claims made today.
  int32_t GotCount = 0;
  float CoolDownTime = 0;
  void ReadFields(engine::Fields& fields);
};

/// The free-coin corner (a component of the lobby scene).
class FreeCoinUI : public engine::Component {
 public:
  /// Claims a day.
  static constexpr int32_t kDailyClaims = 5;
  /// Gold VIP level from which the wheel replaces the coin.
  static constexpr int32_t kWheelLevel = 50;

  CoinMoveType _type = CoinMoveType::S;
  /// The three faces.
  engine::Handle<engine::GameObject> _countDownObj, _coinObj, _wheelObj;
  engine::Handle<engine::GameObject> _wheelPanel;
  engine::Handle<engine::Animator> _wheelAnimator;
  /// One marker per claim of the day.
  std::vector<engine::Handle<engine::GameObject>> _receivedCountObjs;
  engine::Handle<engine::ui::Text> _textCountDown;
  engine::Handle<engine::ui::Button> _rewardButton, _wheelButton, _wheelCollectButton;
  /// Flight start and end.
  engine::Handle<engine::GameObject> _floatingCoinStart, _floatingCoinEndSilver, _floatingCoinEnd;
  /// Sorting order of the claim flight's canvas.
  int32_t _flightSortingOrder = 200;
  /// Asks for the state when the corner starts.
  bool _askOnStart = true;
  FreeCoinInitData _serverData;

  /// Asks the server for the state.
  void GetServer_FreeCoinInfo();
  /// Claims (the coin and the wheel panel's collect button).
  void OnClick();
  /// Opens the wheel panel.
  void OnClickByWheel();
  /// The wheel's spin: a random animation type.
  void Spin();
  void SetCoinFlying(bool flying) { _coinFlying = flying; }

  /// Draws from a state reply; after a granted claim also asks for the player record.
  void SetFreeCoinInfo(const lbyproto::FreeCoinInfo& info);
  /// Draws from a state.
  void SetData(const FreeCoinInitData& data);
  /// Redraws the faces, markers and countdown.
  void Refresh();
  /// The claim reply.
  void SetGetFreeCoinRes(const lbyproto::GetFreeCoinRes& res);
  void OnFlyCoinStart();
  void OnFlyCoinFinish();

  /// Local clock time (milliseconds) of the daily reset after `utcNowMillis` with the local zone
  /// `offsetMinutes`: the next UTC midnight in local time.
  static int64_t DailyResetLocalMillis(int64_t utcNowMillis, int offsetMinutes);

  /// The countdown's end (local milliseconds), whether the reset countdown runs, whether a claim
  /// or its flight is under way.
  int64_t NextAvailableTime() const { return _nextAvaliableTime; }
  bool IsReceived() const { return _isReceived; }
  /// True while a claim waits for its reply (a reply lost for kClaimStaleSeconds of real time
  /// no longer counts: the next press claims again).
  bool ClaimPending() const;
  static constexpr double kClaimStaleSeconds = 10;
  bool CoinFlying() const { return _coinFlying; }
  bool HasData() const { return _hasData; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool _hasData = false;
  FreeCoinInitData _currentInitData;
  int32_t _gotCount = 0;
  float _coolDownTime = 0;
  int32_t _unGetCount = 6;
  int64_t _nextAvaliableTime = 0;
  bool _coinFlying = false;
  bool _isReceived = false;
  bool _claimPending = false;
  double _claimSince = 0;  // real time the waiting claim was sent
  bool _recordDue = false;
  // The VIP text last read and its level: the level is worked out again only when the text
  // changes (reading it logs a line, and the corner redraws every frame).
  std::string _vipOrigin;
  int32_t _vipLevel = 0;
  bool _vipKnown = false;
};

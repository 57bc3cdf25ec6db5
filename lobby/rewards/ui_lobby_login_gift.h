#pragma once
// The daily login-gift wheel (the stacked panel of the scene "Lobby_LoginGift"): the wheel's
// slices are labelled with values dealt at random from a fixed pool, an animation lands on one
// slice, and the reward (that slice's value times the login day) is counted up on screen and
// followed by a coin flight. The presentation is local: nothing is sent and no balance changes.
// The scene's landing slices are checked against its labels, and one reward count-up runs at a
// time.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/event_list.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/text.h"
#include "framework/ui/stackable_ui.h"
#include "lobby/lobby_events.h"
#include "lobby/rewards/floating_coin.h"

/// The login-gift panel.
class UILobbyLoginGift : public StackableUIBase {
 public:
  /// The wheel (integer "Type": the landing animation).
  engine::Handle<engine::Animator> _wheel;
  /// The player strip shown during the coin flight.
  engine::Handle<engine::GameObject> _playerInfo;
  engine::Handle<engine::ui::Text> _textBaseReward, _textDay, _textRewardTotal;
  /// The slice labels, in slice order.
  std::vector<engine::Handle<engine::ui::Text>> _wheelbonustextlist;
  engine::Handle<engine::GameObject> _floatingCoinStart, _floatingCoinEnd;
  CoinMoveType _type = CoinMoveType::S;
  /// Run a second after the coin flight.
  engine::EventList _flyCoinFinish;
  /// The login day (scene data).
  int32_t _loginDay = 1;
  /// The bus event that starts the count-up.
  std::string _eventResult = lobby_events::kShowReward;
  /// The landing animations to choose from.
  std::vector<int32_t> _animationType = {0, 1, 2};
  /// For animation type t, entry t is the slice it lands on.
  std::vector<int32_t> _rewardIndexList = {0, 5, 10};
  /// The pool of slice values.
  std::vector<double> bonusList = {30000,  30000,  30000,  40000,  40000,  50000,  50000,  50000,
                                   200000, 300000, 300000, 300000, 600000, 600000, 900000, 900000};
  /// Values from this one up are labelled red.
  double _redFrom = 900000;
  /// The values dealt to the slices, in slice order.
  std::vector<double> _wheelbonuslist;
  /// The winning slice.
  int32_t _rewardIndex = 0;

  std::string UIName() const override { return "Lobby_LoginGift"; }
  void UpdateUI() override {}
  /// Deals the wheel and chooses the landing slice (repeatable: the pool is not used up).
  void Init();
  /// A slice label: thousands with "K" (30000 gives "30K").
  static std::string BonusToSymbol(double d);
  /// Starts a reward count-up (the bus event).
  void ShowReward(const std::string& s, const engine::Boxed& o);
  /// The coin flight.
  void CallCoin();
  /// The spin button: the wheel's animation turns it onto the chosen slice; its events then
  /// start the count-up and the coin flight.
  void PlayWheel();
  /// After the coin flight: the scene's finish list a second later.
  void OnFlyCoinFinish();
  /// The winning value.
  double RewardValue() const;
  /// True while the latest count-up runs.
  bool Counting() const { return _counting.Running(); }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine IShowReward();
  engine::Routine FinishLater();

  engine::ScopedConnection _result;
  engine::RoutineHandle _counting;
  int32_t _wheelType = 0;  // the landing animation Init chose
};

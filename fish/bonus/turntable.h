#pragma once
// Turntable: the golden-wheel bonus game of the local player. The prize is the grant's Reward,
// decided before the game opens; the wheel only shows it. The player picks one of three pointer
// positions within a 10 s countdown (position 1 when the time runs out), the wheel is labelled with
// the prize and decoy amounts of the hall, spins, and stops with the prize under the pointer; 4 s
// after the spin ends it tells the bonus queue ("ExtraBonusClose") and shows the win at the seat.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/ui/text.h"
#include "fish/effects/extra_bonus_msg.h"

class PlayerSeat;

/// The golden-wheel bonus game (spawned with its ExtraBonusMsg as spawn data).
class Turntable : public engine::Component {
 public:
  /// The phases of the wheel.
  enum TurnType : int32_t { None = 0, Select = 1, Spin = 2 };

  /// The grant being shown.
  std::shared_ptr<ExtraBonusMsg> SpwanData;
  /// The owning seat.
  engine::Handle<PlayerSeat> seat;
  /// Decoy amounts before scaling by the hall's coin value.
  std::vector<double> lowShowBetValue = {50, 60, 70, 80, 90, 100, 120, 140, 160, 200};
  /// Labels on the wheel.
  int32_t showleng = 0;
  /// Label texts: 0 the prize, then the decoys.
  std::vector<std::string> showtext;
  /// Chosen pointer position 1, 2 or 3.
  int32_t selectpos = 1;
  /// The phase.
  int32_t Type = None;
  /// Decoy draws and the start offset.
  engine::Rng random;
  /// The closing message (only SeatId is set).
  std::shared_ptr<ExtraBonusMsg> extrabonumsg = std::make_shared<ExtraBonusMsg>();
  /// The wheel's animation; receives "Next" at the pick and at the spin.
  engine::Handle<engine::Animator> turn;
  engine::Handle<engine::GameObject> select, RedSelect;
  std::vector<engine::Handle<engine::ui::Text>> BetValue;
  engine::Handle<engine::ui::Text> Title, CountDown;
  /// Seconds from the spin to "OnTurnEnd" when the wheel has no animation of its own to end it (0: the scene ends it).
  float SpinTime = 0;

  /// The amount text: "M" from 1,000,000, "K" from 1,000, else the amount (general decimal form).
  static std::string getshow(double amount);
  /// "OnTurnStart": the pick of a pointer position ("1", "2" or "3").
  void OnTurnStart(const std::string& s, const engine::Boxed& o);
  /// "OnTurnRun": the spin.
  void OnTurnRun(const std::string& s, const engine::Boxed& o);
  /// "OnTurnEnd": the spin has ended.
  void OnTurnEnd(const std::string& s, const engine::Boxed& o);
  /// Builds the label texts around the prize and lays them out from a random offset.
  void SettempBetValue(double prize);
  /// Relabels the wheel so that the prize stands under the chosen pointer.
  void SetShowBetValue();
  /// The label currently showing each text index, for checks: label i shows text LabelText(i).
  std::string LabelText(std::size_t label) const;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine CountDownNumber();
  void StartCountDown();
  void SetLabel(std::size_t label, const std::string& text);
  void SetInitNumber(int32_t offset);
  std::string count_ = "10";
  std::vector<std::string> labels_;
  std::vector<engine::ScopedConnection> events_;
  engine::RoutineHandle countdown_;
  bool ended_ = false;
};

#pragma once
// Lottery: the pick-a-box bonus game of the local player (Mermaid, bonus type 2, and
// PirateCaptain, type 3). The prize is the first BonusWin value of the grant, decided before the
// game opens; the other values are decoys. The player picks a box within a 10 s countdown (a box
// is picked at random when it runs out); the prize goes into the picked box and flies to the
// seat, the decoys fill the other boxes, and 4.5 s later the bonus queue is told
// ("ExtraBonusClose").
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "fish/effects/extra_bonus_msg.h"

/// The pick-a-box bonus game (spawned with its ExtraBonusMsg as spawn data).
class Lottery : public engine::Component {
 public:
  /// The grant being shown.
  std::shared_ptr<ExtraBonusMsg> extrabonumsg;
  /// One animator, button and amount label per box, in box order.
  std::vector<engine::Handle<engine::Animator>> Grid;
  std::vector<engine::Handle<engine::ui::Button>> GridBtn;
  std::vector<engine::Handle<engine::ui::Text>> GridText;
  /// The countdown digits.
  engine::Handle<engine::ui::Text> timer;
  /// Countdown length + 1 in seconds (the countdown shows timeOut - 1 down to 1).
  float timeOut = 11;
  /// Delay of the coin flight after the pick.
  float FlyDelayTime = 0;
  /// Seconds after which the lottery starts its own countdown (negative: the scene fires "StartCount").
  float StartCountDelay = -1;
  /// A box has been picked.
  bool isGetWin = false;
  /// The picked box, 0-based.
  int32_t selectIndex = 0;

  /// "StartCount": the countdown and the idle shakes begin.
  void StartCount(const std::string& s, const engine::Boxed& o);
  /// "ShowResult": the pick of a box (its index as decimal text).
  void ShowResult(const std::string& s, const engine::Boxed& o);
  /// "EndLottery": the decoys are revealed; the lottery closes 4.5 s later.
  void EndLottery(const std::string& s, const engine::Boxed& o);
  /// The number of boxes.
  std::size_t BoxCount() const;
  /// The amount text of box i as shown.
  std::string BoxText(std::size_t i) const;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine CountTime();
  engine::Routine MoneyIdle();
  void SetBoxText(std::size_t i, const std::string& text);
  double Prize() const;
  std::vector<std::string> texts_;
  std::vector<engine::ScopedConnection> events_;
  engine::RoutineHandle count_, idle_;
};

#pragma once
// ExtraBonusGame: the local player's queue of skill and bonus grants. Grants arrive as
// "AddExtraBonus"; skills open first, one grant at a time, each opened at the seat ("OpenFreeShot"
// + seat id) or as its bonus game ("ShowLottery_2/3", "ShowTurntable"); "ExtraBonusClose" ends the
// open grant and the next one opens a second later. The seat is told the prize still waiting in
// the queue with "UpgradeBonusGameValue".
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "fish/effects/extra_bonus_msg.h"

/// The local player's grant queue (one per table scene).
class ExtraBonusGame : public engine::Component {
 public:
  /// Pending skills of the local seat.
  std::deque<std::shared_ptr<ExtraBonusMsg>> SkillList;
  /// Pending bonus games of the local seat.
  std::deque<std::shared_ptr<ExtraBonusMsg>> ExtrabounusList;
  /// A grant is open; nothing else opens.
  bool IsPlay = false;
  /// The local player has taken the seat.
  bool InSeat = false;
  /// Prize of the bonus game now open, rounded to 2 decimals; 0 when none.
  double tempvalue = 0;
  /// Wall-clock milliseconds of the component's creation; nothing opens before it.
  int64_t starttime = 0;

  /// "AddExtraBonus": queues a grant of the local seat.
  void _AddExtraBonus(const std::string& s, const engine::Boxed& o);
  /// "ExtraBonusClose": the open grant of the local seat ended.
  void _ExtraBonusClose(const std::string& s, const engine::Boxed& o);
  /// "PlayerInSeat": the local player sat down.
  void _PlayerInSeat(const std::string& s, const engine::Boxed& o);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  /// Tells the seat the prize still waiting: queued rewards plus the open one.
  void DoUpgardBonusGold(int32_t seatId);
  static int32_t LocalSeatId();
  std::vector<engine::ScopedConnection> events_;
  engine::RoutineHandle reopen_;
};

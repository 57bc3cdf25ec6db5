#pragma once
// The slot scene's big-win counter and jackpot meters. SlotBigWin is an effect object spawned
// with a SlotBigWinData: it picks the big, super or mega presentation by the win's size against
// the bet, counts the amount up with critically damped smoothing and removes itself after its
// life time. SlotJackPotUI shows the four jackpot meters, which follow the bet carried by
// "UpdaetJpInfo"; where the scene wires the session's "UpdateJpScore" to it, the Grand and Major
// meters roll to the grown jackpot of each main-game stop.
#include <string>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/text.h"
#include "framework/ui/number_widgets.h"

/// The spawn data of a big-win counter.
struct SlotBigWinData {
  /// The amount counted up to.
  float Win = 0;
  /// The win's size measured against the bet.
  float Range = 0;
  /// The thresholds of the super and mega presentations.
  float SuperRange = 0;
  float MegaRange = 0;
};

/// The presentation a big win gets.
enum class BigWinClass { Big, Super, Mega };

/// The presentation of a win of `data`: mega from MegaRange up, super from SuperRange below it.
BigWinClass ClassifyBigWin(const SlotBigWinData& data);

/// One counting step: moves `current` and `velocity` towards `target` by critically damped
/// smoothing over `smoothTime` for a step of `dt` seconds, never passing the target (then the
/// velocity is 0).
void BigWinCountStep(float& current, float& velocity, float target, float smoothTime, float dt);

/// The big-win counter of a spawned effect object.
class SlotBigWin : public engine::Component {
 public:
  /// The presentation's animator (triggers "SuperWin" and "MegaWin").
  engine::Handle<engine::Animator> animator;
  /// The counted amount.
  engine::Handle<engine::ui::Text> winNumText;
  /// The amount's container, pulsed when the count ends.
  engine::Handle<engine::GameObject> TextParent;
  /// Life time in seconds of a big win (doubled for super, tripled for mega).
  float DestoryTime = 5;
  /// The spawn data it started with.
  SlotBigWinData data;
  /// Counting time parameter: 1 big, 4 super, 5 mega.
  float scrollTime = 1;

  /// The presentation chosen when it started.
  BigWinClass Class() const { return class_; }
  /// True once the count has reached the amount.
  bool Counted() const { return counted_; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  engine::Routine Count();
  BigWinClass class_ = BigWinClass::Big;
  bool counted_ = false;
};

/// The four jackpot meters of a slot scene.
class SlotJackPotUI : public engine::Component {
 public:
  /// The meters.
  engine::Handle<TextScrollNumber> TextMini, TextMinor, TextMajor, TextGrand;
  /// Kept for data compatibility; the meters are driven by the bet.
  float mini = 10000, minor = 10000, major = 5000, grand = 50000;

  /// Sets the four meters at once.
  void InitUI(float minor, float grand, float major, float mini);
  /// "UpdaetJpInfo": the meters of bet b (Mini b × 10, Minor b × 25, Major b × 100, Grand b × 500).
  void UpdaetJpInfo(const std::string& s, const engine::Boxed& o);
  /// Rolls the Grand and Major meters to a boxed JPScore's values over one second.
  void UpdateJpScore(const std::string& s, const engine::Boxed& o);
  /// The bus event wired to UpdateJpScore by the scene ("UpdateJpScore"); empty: not wired.
  std::string jpScoreEvent;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;

 private:
  engine::ScopedConnection jpInfo_, jpScore_;
};

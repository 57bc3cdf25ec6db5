#pragma once
// The Fafafa theme's win presentations: the big-win counter (three grades by the win-to-bet
// ratio, a count-up the player may skip until 80 %, a final pop, and for the settlement display of
// a finished feature the coin collection), and the low-pay and bonus one-shots that only pause the
// result chain.
#include <functional>
#include <memory>

#include "engine/animator.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/text.h"
#include "slot/engine/components/process_components.h"

/// The Fafafa big-win counter ("FaHighPayProcessLayout" in templates).
class FaHighPayProcessLayout : public ProcessLayoutComponent {
 public:
  /// The panel's animations: trigger "Reset", flags "SuperWin" and "MegaWin", trigger "Skip".
  engine::Handle<engine::Animator> animator;
  /// The counted amount.
  engine::Handle<engine::ui::Text> winNumText;
  /// Scaled for the final pop.
  engine::Handle<engine::GameObject> TextParent;
  /// Seconds the final amount stays before the end.
  float DisableTime = 2;
  /// Thresholds of the win-to-bet ratio (inclusive).
  float _bigWinRange = 10;
  float _superRange = 25;
  float _megaRange = 50;

  /// The count's duration (8, 15 or 23 s).
  float scrollTime = 8;
  /// No skip is accepted any more.
  bool skipStatus = false;
  /// A skipped count has ended.
  bool isResultEnd = false;

  /// The ratio of a win to its bet; 0 when the bet is 0 or the ratio is not a finite number.
  static float WinRatio(const engine::Decimal& win, double bet);

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
  /// The panel's skip control.
  void skipScroll();
  /// Continues the chain and destroys the layout.
  void coinFinish();
  /// Broadcasts "ReCallFreeSpin" and destroys the layout's object.
  void DestroySelf();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  /// Leaves the game-mode stack as it is (a big win inside a feature keeps the feature's mode).
  void OnDestroy() override;

 private:
  engine::Routine NumberStep(engine::Decimal current, engine::Decimal target, float time, float finishDuration,
                             std::function<void()> end);
  engine::Routine finishScroll(engine::Decimal target, float finishDuration, std::function<void()> end);
  void ShowAmount(const engine::Decimal& amount);
  void EndOfCount();

  std::shared_ptr<const BetResultData> _betResultData;
  std::function<void()> _onFinish;
};

/// The Fafafa low-pay pause ("FaLowPayProcessLayout"): 3 s, or none for a settlement display.
class FaLowPayProcessLayout : public ProcessLayoutComponent {
 public:
  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
};

/// The Fafafa bonus one-shot ("FaBonusGameProcessLayout"): continues at once.
class FaBonusGameProcessLayout : public ProcessLayoutComponent {
 public:
  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
};

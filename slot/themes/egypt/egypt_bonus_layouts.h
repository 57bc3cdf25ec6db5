#pragma once
// The Egypt machine's bonus and jackpot presentations. The bonus flies each bonus cell's prize to
// the win field, one after another; the jackpot shows each jackpot cell's tier on a board and
// flies the tier's amount. The prizes come from the reel controller's prize cells when the
// machine has a reel set (their label read as an amount, "K"/"M" suffixes included), else from
// the result's cells; the result itself is never changed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "slot/engine/components/process_components.h"
#include "slot/session/slot_jp_game.h"

/// One prize to present: its cell object (none for a result cell without a reel set) and amount.
struct EgyptPrize {
  engine::Handle<engine::GameObject> object;
  engine::Decimal amount;
  /// The jackpot tier (jackpot prizes only).
  JPGamePrize tier = JPGamePrize::Mini;
};

/// Reads a prize label as an amount: plain numbers and "K", "M", "B" suffixes; nullopt otherwise.
std::optional<engine::Decimal> ReadPrizeText(const std::string& text);
/// An amount as the win figure takes it: plain text without trailing zeros ("1.5", "3").
std::string PrizeAmountText(const engine::Decimal& amount);

/// The Egypt bonus ("EgyptBonusGameProcessLayout" in templates).
class EgyptBonusGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The sum of the result's positive cell awards.
  engine::Decimal bounsTotalMoney;
  /// The result's win without the bonus prizes (the result record itself is left as it is).
  engine::Decimal remainingWin;
  /// The prizes still to present, first one next.
  std::vector<EgyptPrize> bounsObj;
  /// The glow on the prize, the flying glow, the burst at the win field.
  engine::TemplateRef get_LightObj, emission_LightObj, emission_LightObj2;
  /// Parent of the flying glow; the win field.
  engine::Handle<engine::GameObject> flyObjContent, scoreTrans;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
  /// The next prize, or the end.
  void CheckIfBouns();
  /// Presents the first prize (a prize of 0 or less ends the presentation).
  void ShowBounsEffect();
  /// Calls the chain on and goes.
  void Finish();

  void ReadFields(engine::Fields& fields) override;

 private:
  std::function<void()> _onFinish;
  engine::Handle<engine::GameObject> glow_;
  bool finished_ = false;
};

/// The Egypt jackpot ("EgyptJacketPotProcessLayout" in templates).
class EgyptJacketPotProcessLayout : public ProcessLayoutComponent {
 public:
  /// The jackpot prizes still to present.
  std::vector<EgyptPrize> jacketpotObj;
  /// The amount of the tier in hand.
  engine::Decimal WinMoney;
  JPGamePrize jPGamePrize = JPGamePrize::Mini;
  /// The tier board.
  engine::Handle<engine::ui::Image> FrameLight, TitleImage;
  engine::Handle<engine::ui::Text> WinMoneyText;
  engine::Handle<engine::Animator> JP_Board;
  /// The tier titles ("Atlas/Sprite").
  std::string GrandSprite, MajorSprite, MinorSprite, MiniSprte;
  engine::TemplateRef get_LightObj, emission_LightObj, emission_LightObj2;
  engine::Handle<engine::GameObject> flyObjContent, scoreTrans;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
  void CheckJPCount();
  /// The board's colour and title for `tier`, then the board shows.
  void SetJPView(JPGamePrize tier);
  void ShowJPEffect();
  void Finish();

  void ReadFields(engine::Fields& fields) override;

 private:
  std::function<void()> _onFinish;
  std::shared_ptr<const BetResultData> result_;
  /// The burst of the flight in hand, cleared with the board.
  engine::Handle<engine::GameObject> burst_;
  bool finished_ = false;
};

#pragma once
// The Xmas machine's bonus: a pyramid of balls in levels (6, 5, 4, 3 and 1 from the bottom up).
// The player opens balls on the level in play; each pick is a feature step to the slot game
// server carrying the ball's number, and the reply decides what the ball holds: money (added at
// once), "up" (the level is revealed and play moves one level higher), "game over" (the level is
// revealed and the bonus ends) or, on the top ball, a multiplier of the bonus win so far. A reply
// with opened balls restores the pyramid (a resumed bonus). While a pick's reply is awaited no
// other ball takes a pick.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "slot/engine/components/process_components.h"

class XmasBonusGameProcessLayout;

/// One clickable ball ("XmasBounsGameBall" in templates).
class XmasBounsGameBall : public engine::Component {
 public:
  engine::Handle<engine::ui::Text> text_Money;
  engine::Handle<engine::ui::Image> image_Result, image_Crack;
  std::string sprite_GameOver, sprite_UpStair, sprite_StarMask;
  engine::TemplateRef winEffect, loseEffect;
  engine::Handle<engine::ui::Button> button_Ball;
  engine::Handle<engine::ui::Image> image_Ball;
  /// The ball number, its value and its level's number.
  int32_t index = 0;
  int32_t ballMoney = 0;
  engine::Color ballOpenColor{1, 1, 1, 0.9f};
  engine::Color ballNoClickColor{0.35f, 0.35f, 0.35f, 0.9f};
  int32_t curLevel = 0;
  std::shared_ptr<const BetResultData> betResult;

  /// The ball's amount for value `money` at the current bet (money / 50 x bet, cut to two decimals).
  static engine::Decimal Amount(int32_t money);
  /// True for a money value (4, or above 5).
  static bool IsMoney(int32_t value) { return value == 4 || value > 5; }

  void Init(int32_t money, int32_t index, int32_t curLevel, std::shared_ptr<const BetResultData> result);
  void SetButtonInteractable(bool currentBool);
  /// Reveals the ball without a pick.
  void OpenBall();
  /// The ball's button: the feature step, unless already opened or a reply is awaited.
  void ClickBall();
  /// Shows the picked ball's value and tells the layout.
  void UpdateBall();
  void SetBallState();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  XmasBonusGameProcessLayout* Layout() const;
};

/// One level of the pyramid (designer data).
struct XmasBounsGameLevel {
  int32_t Level = 0;
  engine::Vec2 LevelPos{};
  std::vector<engine::Handle<XmasBounsGameBall>> Balls;
  void ReadFields(engine::Fields& f);
};

/// The values of every ball, one row per level from the bottom.
struct XmasBounsGameData {
  std::vector<std::vector<int32_t>> BallMoney;
};

/// The Xmas ball-pyramid bonus ("XmasBonusGameProcessLayout" in templates).
class XmasBonusGameProcessLayout : public ProcessLayoutComponent {
 public:
  engine::Handle<engine::GameObject> gameInfo;
  /// The pyramid, scrolled by its anchored position.
  engine::Handle<engine::GameObject> scene;
  std::vector<XmasBounsGameLevel> ballLevelSetting;
  engine::Handle<engine::Animator> animator_Panel;
  int32_t currentLevel = 0;
  engine::Decimal totalMoney;
  engine::Vec2 targetPos{};
  XmasBounsGameData xmasBounsGameData;
  bool hasData = false;
  std::shared_ptr<const BetResultData> curResult;
  bool isInit = false;
  std::map<int32_t, engine::Handle<XmasBounsGameBall>> allBalls;
  /// True while a pick's reply is awaited.
  bool pickPending = false;
  /// Offline, the values the picks on each level give in turn (a pick past a list: game over).
  std::vector<std::vector<int32_t>> offlineLevelValues;

  /// The reply of a pick of ball `number` played offline from `offlineLevelValues`.
  std::shared_ptr<const BetResultData> OfflinePick(int32_t number);
  /// The default ball table.
  static XmasBounsGameData GetBallData();

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override { bindings_.clear(); }
  void InitBalls();
  /// "UpdatePanlType": a pick's reply becomes the result in hand.
  void UpdatePanelType(const std::string& s, const engine::Boxed& o);
  void SetAllBallState();
  void SetBallButtonInteractable(bool currentBool, int32_t level);
  void BounsGameOver(const std::string& s, const engine::Boxed& o);
  void BounsGameUpStair(const std::string& s, const engine::Boxed& o);
  void BounsGameGetMoney(const std::string& s, const engine::Boxed& o);
  void BonusGetAllBall(const std::string& s, const engine::Boxed& o);
  /// The entry of the level in play.
  int32_t LevelEntry() const { return static_cast<int32_t>(ballLevelSetting.size()) - 1 - currentLevel; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void GameFinish();
  void OpenLevel(int32_t level);
  std::function<void()> _onFinish;
  std::vector<engine::ScopedConnection> bindings_;
  engine::ScopedConnection panelBinding_;
  bool finishing_ = false;
};

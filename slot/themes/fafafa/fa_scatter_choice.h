#pragma once
// The Fafafa scatter choice: the player picks the any game or the high free game; the choice is
// one feature bet (conditions [0, 0, 1] or [0, 0, 2]); 1.3 s after the reply the chosen
// feature's panel is created and the choice goes. Only the pressed option goes dead; the other
// stays live until the layout goes.
#include <functional>
#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "slot/engine/components/process_components.h"

/// The scatter choice ("FaScatterGameProcessLayout" in templates).
class FaScatterGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// The choice panel's animator ("AnyGame", "HiFG").
  engine::Handle<engine::Animator> animator;
  /// The two options.
  engine::Handle<engine::ui::Button> buttonAnyGame;
  engine::Handle<engine::ui::Button> buttonHiFG;
  /// The feature panels' templates (the high free game carries FaFreeGameProcessLayout).
  std::string panelAnyGame;
  std::string panelFreeGame;

  /// The offline reply of a choice (1 any game, 2 high free game).
  static std::shared_ptr<BetResultData> TestResult(int32_t choice);

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override;
  /// The any-game option.
  void OnClickAnyGame();
  /// The high-free-game option.
  void OnClickHiFG();
  /// Creates the any-game panel and goes.
  void SpawnAnyGame(std::shared_ptr<const BetResultData> result, bool isFirst);
  /// Creates the high-free-game panel and goes.
  void SpawnHightGame(std::shared_ptr<const BetResultData> result, bool isFirst);
  /// Destroys the layout's object.
  void DestroySelf();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  void Choose(int32_t choice);
  engine::GameObject* Spawn(const std::string& layoutTemplate);
  std::function<void()> _onFinish;
};

/// A bare choice panel ("ScatterFGSelect" in templates): a press on either option plays that side
/// on its animator ("AnyGame" or "HiFG") and does nothing else.
class ScatterFGSelect : public engine::Component {
 public:
  engine::Handle<engine::Animator> animator;
  engine::Handle<engine::ui::Button> buttonAnyGame;
  engine::Handle<engine::ui::Button> buttonHiFG;

  void OnClickAnyGame();
  void OnClickHiFG();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
};

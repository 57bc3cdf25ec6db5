#pragma once
// The JTW machine's bonus: one spin of the option wheel for every VS icon (with a logo) on the
// triggering panel. The card the wheel stops on decides: money flown into the win field (with or
// without the result panel's background), money and a free game, or a free game. A panel without
// a VS icon ends the bonus at once and the round goes on.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/ui/number_widgets.h"
#include "slot/engine/components/process_components.h"
#include "slot/themes/jtw/stack_option.h"

/// What a wheel card wins.
enum class JTWBonusGameResultType : int32_t { JPMoney = 0, CustomMoney = 1, JPMoneyAndFG = 2, FG = 3 };

/// The JTW option-wheel bonus ("JTWBonusGameProcessLayout" in templates).
class JTWBonusGameProcessLayout : public ProcessLayoutComponent {
 public:
  engine::Handle<StackOptionManager> _optManager;
  std::vector<OptionLayoutData> _demoDatas;
  std::vector<JTWBonusGameResultType> _resultTypes;
  bool _useInspectorTargetIndex = false;
  std::vector<int32_t> _demoTargets;
  std::deque<int32_t> _demoTargetIndex;
  int32_t _targetIndex = 0;
  engine::Handle<engine::GameObject> _endPanel;
  engine::Handle<TextScrollNumber> _scrollText;
  engine::Handle<engine::ui::Text> _endTitle;
  engine::Handle<engine::ui::Image> _endTitleSprite;
  engine::Handle<engine::GameObject> _h2, _h3, _h4, _h5;
  engine::TemplateRef _frameParticle, _explodeParticle, _flyParticle;
  engine::Handle<engine::GameObject> _frameParticleRoot, _particleRoot, _particleEnd;
  engine::Handle<engine::GameObject> _frameObject;
  engine::Handle<engine::GameObject> _endBackgroundObject, _endMaskObject;
  std::deque<int32_t> _resultIcons;
  std::vector<int32_t> _triggerVsIcons{2, 3, 4, 5};
  JTWBonusGameResultType _currentResultType = JTWBonusGameResultType::JPMoney;
  std::shared_ptr<const BetResultData> _cacheResult;
  engine::Handle<engine::ui::Text> _bgCount;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
  /// The next wheel spin.
  void StartBonusGame();
  /// The wheel stopped on `_targetIndex`.
  void OnEndScroll();
  /// The result panel's control: the next spin or the end.
  void OnResultShowed();
  /// Hands over to the machine's free game.
  void GoToFG();
  void OpenEndPanel(bool isActive, bool backgroundActive);
  /// The prize flight of `winMoney` into the win field.
  void CollectGoldMoney(float winMoney);

  void ReadFields(engine::Fields& fields) override;

 private:
  void ShowBanner(int32_t icon);
  void Finish(float delay);
  std::function<void()> _onFinish;
  bool spinning_ = false;
  bool finished_ = false;
};

ENGINE_UI_ENUM_NAMES(JTWBonusGameResultType, {"JPMoney", JPMoney}, {"CustomMoney", CustomMoney},
                     {"JPMoneyAndFG", JPMoneyAndFG}, {"FG", FG})

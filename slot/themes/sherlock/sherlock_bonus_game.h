#pragma once
// The Sherlock machine's bonus: a hidden-object search. The player picks a scene from the menu;
// its picture and hidden items show, and a bar shows five wanted items. Finding a wanted item
// removes it from the bar, the bar closes up and the next wanted item slides in at the end. The
// search runs 30 s on the engine's real-time clock once the intro mask closes, and ends when time
// is up or nothing is left to find; the end panel counts up the prize and 5 s later the session
// settles the bonus.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/ui/number_widgets.h"
#include "slot/engine/components/process_components.h"

class SherlockBonusGameProcessLayout;

/// One scene of the menu: its picture and the template holding its hidden items.
struct SherlockBGScene {
  std::string Background;
  engine::TemplateRef Items;
  void ReadFields(engine::Fields& f);
};

/// A clickable hidden item ("SherlockBGItem" in templates).
class SherlockBGItem : public engine::Component {
 public:
  /// The item's identity (several items may share one).
  int32_t _id = 0;
  /// Triggers "Trigger" (found) and "Wrong".
  engine::Handle<engine::Animator> _anim;
  /// The looks the item can take ("Atlas/Sprite"), and the images that show it.
  std::vector<std::string> _sprites;
  std::vector<engine::Handle<engine::ui::Image>> _images;
  /// The look chosen.
  std::string _currentSprite;
  /// Seconds of the "Trigger" animation, after which the item goes.
  float _triggerSeconds = 0.5f;

  int32_t ID() const { return _id; }
  const std::string& CurrentSprite() const { return _currentSprite; }
  /// The item's button: a wanted item is found, another plays "Wrong".
  void OnClick();
  /// The end of "Trigger": the item goes.
  void ANIM_Destroy();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;

 private:
  SherlockBonusGameProcessLayout* _handler = nullptr;  // the layout above (it outlives its items and pictures)
  bool found_ = false;
};

/// A wanted-item picture in the bottom bar ("SherlockBGBottomIcon" in templates).
class SherlockBGBottomIcon : public engine::Component {
 public:
  /// Triggers "Create" and "Trigger".
  engine::Handle<engine::Animator> _anim;
  engine::Handle<engine::ui::Image> _img;
  /// The bar slots, left to right, and where a found picture is parked.
  std::vector<engine::Handle<engine::GameObject>> _positions;
  engine::Handle<engine::GameObject> _hidePosition;
  /// The wanted item's ID and the picture's bar slot.
  int32_t _itemIndex = -1;
  int32_t _orderIndex = -1;
  /// Fraction of the remaining way covered per frame when sliding.
  float _lerpValue = 0.5f;
  /// Seconds of the "Trigger" animation.
  float _triggerSeconds = 0.5f;

  SherlockBGBottomIcon* Next() const { return _next.Get(); }
  /// Set up for `item` in slot `orderIndex`.
  void Init(SherlockBonusGameProcessLayout* handler, int32_t orderIndex, const SherlockBGItem& item);
  void SetNext(SherlockBGBottomIcon* next) { _next = next; }
  /// An item with `itemIndex` was found: this picture plays "Trigger" when it is that item.
  void OnItemClick(int32_t itemIndex);
  void TriggerCreateAnim();
  /// The end of "Trigger": parks, leaves the bar, closes it up and refills the last slot.
  void ANIM_OnTriggerOver();
  /// One slot left.
  void MoveLeft();
  /// Slides to `rect`.
  engine::Routine IMoveTo(engine::Handle<engine::GameObject> rect);
  /// True while "Trigger" plays.
  bool Leaving() const { return leaving_; }

  void ReadFields(engine::Fields& fields) override;

 private:
  SherlockBonusGameProcessLayout* _handler = nullptr;  // the layout above (it outlives its items and pictures)
  engine::Handle<SherlockBGBottomIcon> _next;
  engine::RoutineHandle move_;
  bool leaving_ = false;
};

/// The Sherlock hidden-object bonus ("SherlockBonusGameProcessLayout" in templates).
class SherlockBonusGameProcessLayout : public ProcessLayoutComponent {
 public:
  /// Seconds of the search.
  static constexpr double kSearchSeconds = 30;

  engine::Handle<engine::GameObject> _menu, _findingBGObjectRoot, _mask;
  engine::Handle<engine::ui::Image> _bgImg;
  std::vector<SherlockBGScene> _sceneObjs;
  /// Gets "Trigger" on a menu choice.
  engine::Handle<engine::Animator> _anim;
  /// Seconds from the menu choice to the scene, and of the intro before the countdown.
  float _openDelay = 1, _introSeconds = 1.5f;
  int32_t _questionCount = 5;
  std::vector<engine::Handle<engine::GameObject>> _bottomPos;
  engine::TemplateRef _iconPrefab;
  engine::Handle<engine::GameObject> _bottomGroup, _iconRoot;
  engine::Handle<engine::ui::Text> _timeCountDown;
  int32_t _targetIndex = 0;
  std::vector<engine::Handle<SherlockBGItem>> _items, _usedItems;
  std::vector<engine::Handle<SherlockBGBottomIcon>> _iconPool, _bottomIcon;
  std::vector<int32_t> _correctItemIDs;
  /// Real-time second at which the search ends; negative while no countdown runs.
  double _targetTime = -1;
  bool _isEndGame = false;
  int32_t _resultMoney = 0;
  engine::Handle<TextScrollNumber> _scrollNum;
  engine::Handle<engine::GameObject> _endGamePanel;

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
  /// Menu choice `index`.
  void SetImage(int32_t index);
  /// Shows the chosen scene, its items and the bar.
  void OpenBG();
  /// The intro is over: the countdown starts.
  void CloseMask();
  void AddItem(SherlockBGItem* item);
  /// True when `ID` is wanted; then every bar picture hears of the find.
  bool ClickCheck(int32_t ID);
  /// Deals the next wanted item into slot `bottomOrderIndex`; the game ends when the bar is empty.
  void GetSingleQuestion(int32_t bottomOrderIndex);
  SherlockBGBottomIcon* GetIcon(engine::GameObject* targetPosRect);
  void ReturnIconToPool(SherlockBGBottomIcon* icon);
  void InitQuestion();
  void EndGame();
  void UpdateTimeUI();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  bool opened_ = false;
};

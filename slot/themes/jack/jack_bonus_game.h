#pragma once
// The Jack theme's path bonus board: areas stacked vertically, each offering up to four paths
// lined with bonus objects. The player picks one of four paths; the pick is sent as a feature step
// whose reply holds the prizes; the route through every area is assembled from the pick and the
// designer tables (a -1 ends it), exactly as many route objects as the reply has prizes are shown
// and valued, and the walker goes from waypoint to waypoint. Touching an object collects its value;
// at the end of an area the board scrolls to the next; at the last waypoint the bonus settles.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/decimal.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/selectable.h"
#include "framework/ui/number_widgets.h"
#include "slot/engine/components/process_components.h"
#include "slot/themes/mine/feature_steps.h"

class SlotMineBounsDiamond;
class JackBonusGameProcessLayout;

/// A waypoint.
struct SlotJackBGPointData {
  engine::Handle<engine::GameObject> SwitchObj;
  void ReadFields(engine::Fields& f);
};

/// The waypoints of one path in one area.
struct SlotJackBGPathData {
  std::vector<SlotJackBGPointData> Point;
  void ReadFields(engine::Fields& f);
};

/// The bonus objects of one path in one area.
struct SlotJackBGBonusData {
  std::vector<float> BonusScoreList;
  std::vector<engine::Handle<SlotMineBounsDiamond>> BonusObjList;
  void ReadFields(engine::Fields& f);
};

/// One area of the board ("SlotJackBGPathConotroller" in templates): its paths by number.
class SlotJackBGPathConotroller : public engine::Component {
 public:
  std::vector<SlotJackBGPathData> PathData;
  std::vector<SlotJackBGBonusData> BonusDataList;
  std::vector<int32_t> PathEndIndex;
  /// The sum of path `pathIndex`'s designer scores.
  float GetPathTotalBonusScore(int32_t pathIndex) const;
  void ReadFields(engine::Fields& fields) override;
};

/// The walker ("SlotJackBonusPlayer" in templates): its trigger collider meets objects by tag.
class SlotJackBonusPlayer : public engine::Component {
 public:
  /// The board the walker walks on (the layout above it).
  JackBonusGameProcessLayout* Game();
  void OnTriggerEnter2D(engine::Collider2D& other) override;

 private:
  JackBonusGameProcessLayout* game_ = nullptr;
};

/// The path bonus board ("JackBonusGameProcessLayout" in templates).
class JackBonusGameProcessLayout : public ProcessLayoutComponent {
 public:
  engine::Handle<engine::GameObject> _mainGame;
  engine::Handle<engine::Animator> _panel;
  engine::Handle<engine::GameObject> _player;
  std::vector<engine::Handle<engine::ui::Button>> _buttons;
  std::vector<engine::Handle<engine::GameObject>> _moveLayouts;
  std::vector<engine::Handle<SlotJackBGPathConotroller>> _pathController;
  /// For a first pick of path 0 … 3: the path number taken in each later area (-1 ends the route).
  std::vector<int32_t> lastIndexs_1, lastIndexs_2, lastIndexs_3, lastIndexs_4;
  engine::TemplateRef _flyMoney;
  engine::Handle<engine::GameObject> _uiLayout;
  engine::Handle<engine::GameObject> _boardObj;
  /// Shapes the amount's arc: its centre is the midpoint of the flight less this offset.
  engine::Vec3 _centerOffset{};
  engine::Handle<TextScrollNumber> _scoreText;
  float _speed_Player = 1;
  float _speed_Scenes = 10;
  float _speed_FlyObj = 1;
  float _moveLayoutDistance = -890;
  std::vector<mine::OfflineStep> offlineSteps;

  int32_t _pathID = -1;
  int32_t _playerPointIndex = 0;
  int32_t _playerStep = 0;
  bool _isMoveing = false;
  /// The route's waypoints and bonus objects, in order.
  std::vector<SlotJackBGPointData> _pointCollection;
  std::vector<engine::Handle<SlotMineBounsDiamond>> _bounsObjCollection;
  engine::Decimal _totalScore;
  engine::Decimal initNum;
  std::shared_ptr<const BetResultData> betResult;
  /// A pick waits for its reply.
  bool pending = false;

  /// The path numbers of the route for a first pick of `pathID`: entry i for area i (-1: none).
  static std::vector<int32_t> RoutePaths(int32_t pathID, const std::vector<int32_t>& lastIndexs, size_t areas);
  /// How many of `n` route objects to hide for `a` prizes: n - a, kept within 0 … n - 1 (the
  /// first route object always shows).
  static int32_t HiddenCount(int32_t n, int32_t a);

  void Init() override;
  void Execute(std::shared_ptr<const BetResultData> result, std::function<void()> onFinish) override;
  void OnProcessDestroy() override {}
  /// The path buttons' handler: one feature step for the one pick of the bonus.
  void OnSelectPath(int32_t pathID);
  /// Contacts of the walker.
  void OnBonusObj(engine::Decimal score, engine::GameObject& obj);
  void OnPathSwitch();
  void OnPathEnd();
  /// The positive award entries of the result in hand.
  int32_t GetAllPathDiam() const;
  void ShwoChangeScenePanel();
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void PlayerMoving(float delayTime);
  engine::Routine IMoveAllLayout();
  engine::Routine flyObject(engine::Handle<engine::GameObject> text);
  engine::Routine GameFinish();
  void AssembleRoute(const BetResultData& reply);
  std::function<void()> _onFinish;
  uint64_t moveStart_ = 0;  // bumped to stop a pending move start
  size_t offlineNext_ = 0;
  bool finishing_ = false;
};

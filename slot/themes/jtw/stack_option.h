#pragma once
// The option wheel: a column of option cards travelling through designer points, each point with
// its own scale and drawing order, so that the card on the centre point is the large one in
// front. A scroll moves the cards point by point until the minimum spin time has passed and the
// wanted card stands on the centre point (continuous mode), or one point per request (step mode);
// a mask then opens over the wheel and the finish callback runs once after a pause.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_enums.h"

/// One option card's designer data.
struct OptionLayoutData {
  std::string Image;
  std::string Text;
  std::string Title;
  std::string TitleSprite;
  int32_t Money = 0;
  int32_t CurrentPositionIndex = 0;
  void ReadFields(engine::Fields& f);
};

/// The kind of a wheel point.
enum class OptionPositionType : int32_t { Center = 0, Other = 1, OutEnter = 2, OutExit = 3 };

/// One wheel point's designer data.
struct OptionPositionData {
  engine::Handle<engine::GameObject> PointTransform;
  engine::Vec3 Scale{1, 1, 1};
  OptionPositionType PointType = OptionPositionType::Other;
  int32_t UILayerIndex = 0;
  void ReadFields(engine::Fields& f);
};

/// One card on the wheel ("StackOption" in templates).
class StackOption : public engine::Component {
 public:
  int32_t DataIndex = 0;
  int32_t PointIndex = 0;
  engine::Vec3 Speed{};
  float TotalDistanceToNextPoint = 0;
  float CurrentMoveDistance = 0;
  engine::Vec3 ScaleSpeed{};
  engine::Handle<engine::ui::Image> _img;
  engine::Handle<engine::ui::Text> _text;

  /// Clears the travel state.
  void Init();
  /// Shows `layoutData`'s picture and caption (the caption hidden when empty).
  void UpdateLayout(const OptionLayoutData& layoutData);

  void ReadFields(engine::Fields& fields) override;
};

/// The option wheel ("StackOptionManager" in templates).
class StackOptionManager : public engine::Component {
 public:
  engine::Handle<engine::GameObject> _root, _poolRoot;
  engine::TemplateRef _optionPrefab;
  std::vector<OptionPositionData> _points;
  float _switchDuration = 0.2f;
  bool _continous = true;
  float _spinLimit = 3;
  float _delayAfterScroll = 1;
  engine::Handle<engine::GameObject> _mask, _maskRoot;
  float _maskOpenDelay = 0;
  bool _allowMoving = false;
  std::vector<engine::Handle<StackOption>> _pool, _optionInUse;
  std::map<int32_t, engine::Vec3> _speedFromPoint, _scaleSpeedFromPoint;
  int32_t _centerIndex = 0, _centerPositionIndex = 0;
  float _spinTime = 0;
  int32_t _resultDataIndex = 0;
  std::vector<OptionLayoutData> _datas;

  /// Lays the cards out for `datas`, a random card on the centre point.
  void Init(std::vector<OptionLayoutData> datas);
  /// Spins to data index `targetIndex`; `onFinish` runs once, `_delayAfterScroll` after the stop.
  /// Refused (false) while a spin or its finish is still under way.
  bool ScrollToIndex(int32_t targetIndex, std::function<void()> onFinish);
  /// The data index shown on point `positionIndex`.
  int32_t GetDataIndexOnPosition(int32_t positionIndex) const;
  /// True from a scroll's start until its finish callback has run.
  bool Busy() const { return busy_; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Update() override;

 private:
  void InitPosition();
  void InitLayout();
  void InitSpeedFromPoint();
  StackOption* GetOptionObject();
  void SetOption(StackOption& opt, int32_t dataIndex, int32_t pointIndex);
  void ReorderLayer();
  void OpenMask();
  void CloseMask();
  void InitMoveCycle();
  void EndScroll();
  void Move();
  void AddCenterIndex();
  void BackToPool(StackOption* option);
  engine::Vec3 PointPosition(int32_t index) const;

  std::function<void()> _onScrollFinish;
  bool busy_ = false;
};

ENGINE_UI_ENUM_NAMES(OptionPositionType, {"Center", Center}, {"Other", Other}, {"OutEnter", OutEnter},
                     {"OutExit", OutExit})

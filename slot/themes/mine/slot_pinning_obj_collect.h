#pragma once
// The end of a hold-and-spin feature: the cells the reels pinned glow, then one at a time in cell
// order a light flies from the cell's amount to the total-win display and the amount is added to
// the shown total; when the last cell is done the caller's action runs. One shared instance per
// slot scene.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/decimal.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"

/// The pinned-cell collector ("SlotPinningObjCollect" in scene data).
class SlotPinningObjCollect : public engine::Component {
 public:
  /// The first live collector of the loaded scenes (none once it is destroyed).
  static SlotPinningObjCollect* Instance();

  /// Where the lights fly to (the total-win display) and the parent of the flying lights.
  engine::Handle<engine::GameObject> targetTrans;
  engine::Handle<engine::GameObject> flyObjContent;
  /// The flying light and the burst shown at the target on arrival.
  engine::TemplateRef emission_LightObj;
  engine::TemplateRef emission_LightObj2;
  /// Seconds one flight takes.
  float speed = 0.4f;

  /// One queued cell: the pinned object and the amount it adds.
  struct Queued {
    engine::Handle<engine::GameObject> cell;
    std::string amount;
  };
  /// The cells still to collect, in cell order.
  std::vector<Queued> pinningObjList;

  /// Queues the cells of `pinned` with an index below `maxReelIndex` in ascending index order
  /// (each cell's animator gets "LoopWin") and collects them; `action` runs when the queue is
  /// empty. A cell listed in `values` adds that exact amount; any other adds its shown text.
  void CollectPinningObj(const std::map<int32_t, engine::Handle<engine::GameObject>>& pinned, int32_t maxReelIndex,
                         engine::TemplateRef getLightObj, std::function<void()> action,
                         const std::map<int32_t, engine::Decimal>& values = {});
  /// Collects the first queued cell, or runs the action when none is left.
  void CheckPinningObj();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine CollectGoldMoney();
  engine::TemplateRef getLightObj_;
  std::function<void()> action_;
};

#pragma once
// Paylines: the configured line shapes, the grid of cell rectangles over the reels, and the drawing
// of a winning line (frames around the winning stretch, a polyline through the rest) with pooled
// line objects.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/ui/poly_line.h"
#include "slot/engine/slot_game_config.h"

class SlotReel;

/// A drawn polyline (a line renderer's data): points, closed loop, colours; drawn over the reels.
class PaylineRenderer : public engine::ui::PolyLine {
 public:
  engine::Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};
};

/// The payline drawer of a reel set (reached through `instance`).
class SlotLineManager : public engine::Component {
 public:
  /// The live manager.
  static SlotLineManager* instance;

  /// The current configuration's paylines (their number is their position), taken when the grid
  /// is built.
  std::vector<LineShapeData> _lines;
  /// Parent of the grid cells and of the drawn lines.
  engine::Handle<engine::GameObject> _lineManager, _lineParent;
  /// The line template; its root's name is the pool key.
  engine::TemplateRef _line;
  /// World positions of the resting reels' cells, reel-major.
  std::vector<engine::Vec3> _reelPos;
  /// The grid cells, reel-major.
  std::vector<engine::Handle<engine::GameObject>> _reelRect;
  /// Corners of the frames of the line being drawn.
  std::vector<engine::Vec3> _tempPos;

  /// Fills `_reelPos` from each reel's landing group.
  void InitReelPos(const std::vector<engine::Handle<SlotReel>>& reels);
  /// Draws line `lineID` with its first `rectCount` reels framed.
  void SetLine(int32_t lineID, int32_t rectCount);
  /// Returns every drawn line to the pool.
  void CloseLine();
  /// Draws one polyline (opaque) from the pool.
  void DrawLine(const std::vector<engine::Vec3>& posList, engine::Color color, bool ifloop);
  /// The start point of the polyline after the frames.
  engine::Vec3 GetLineStartPos(engine::Vec3 fisrtLinePoint) const;
  /// The lines on show (active pooled line objects).
  std::vector<PaylineRenderer*> ShownLines() const;
  /// Builds the grid (also run when the manager starts).
  void BuildGrid();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Handle<PaylineRenderer>> drawn_;
  bool built_ = false;
};

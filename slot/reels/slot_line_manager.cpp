/*
 * Shows a payline as closed frames around the cells of its first reels and one open polyline
 * through the cells of the others. BuildGrid lays out inactive cell objects that serve as
 * rectangles to measure, InitReelPos stores the world positions of the reels' own images, and
 * SetLine picks from either by the same reel-major index. DrawLine takes line objects from a
 * shared pool and keeps them in drawn_ until CloseLine. InitReelPos has to run before SetLine, or
 * the stretch after the frames has no points.
 */
#include "slot/reels/slot_line_manager.h"

#include <cmath>

#include "engine/log.h"
#include "framework/assets/pool.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"
#include "slot/engine/slot_utility.h"
#include "slot/reels/slot_reel.h"
#include "slot/reels/slot_reel_manager.h"

SlotLineManager* SlotLineManager::instance = nullptr;

void SlotLineManager::ReadFields(engine::Fields& fields) {
  fields.Read("_lineManager", _lineManager);
  fields.Read("_lineParent", _lineParent);
  fields.Read("_line", _line);
}

void SlotLineManager::Awake() { instance = this; }

void SlotLineManager::OnDestroy() {
  // A newer manager may already have taken over the pointer in its Awake; destroying this one must
  // not clear it.
  if (instance == this) instance = nullptr;
}

void SlotLineManager::Start() { BuildGrid(); }

void SlotLineManager::BuildGrid() {
  if (built_) return;
  const SlotGameConfig* config = SlotUtility::CurrentSlotConfig();
  if (!config) return;
  // Set only once a configuration exists, so a call made too early leaves the grid to a later one.
  built_ = true;
  _lines = config->Lines.LineDatas;
  SlotReelManager* reels = SlotReelManager::instance;
  const SlotGameLayoutData layout = reels ? reels->_layout : SlotGameLayoutData{};
  engine::GameObject* area = _lineManager ? _lineManager.Get() : &gameObject();
  area->transform().localPosition = {0, layout.ViewportOffset.y - 0.5f * layout.ViewportSize.y, 0};
  area->transform().Rect().sizeDelta = layout.ViewportSize;
  const int R = config->Reels(), X = config->Rows();
  const float w = layout.IconWidth + layout.SpacingHorizontal, h = layout.IconHeight + layout.SpacingVerticle;
  // Cells are laid out the way the reels are: reel r's column from the left, rows from the top,
  // the grid centred horizontally and standing on the area's bottom.
  for (int r = 0; r < R; ++r) {
    for (int j = 0; j < X; ++j) {
      auto* cell =
          engine::GameObject::Create("Cell_" + std::to_string(r) + "_" + std::to_string(j), &area->transform());
      cell->transform().Rect().sizeDelta = {layout.IconWidth, layout.IconHeight};
      // With 5 reels and w = 180, x runs from -360 for reel 0 to 360 for reel 4; with 3 rows and h
      // = 170, y is 425 for row 0 and 85 for row 2.
      cell->transform().localPosition = {(static_cast<float>(r) - 0.5f * static_cast<float>(R - 1)) * w,
                                         (static_cast<float>(X - 1 - j) + 0.5f) * h, 0};
      cell->SetActive(false);
      _reelRect.emplace_back(cell);
    }
  }
}

void SlotLineManager::InitReelPos(const std::vector<engine::Handle<SlotReel>>& reels) {
  _reelPos.clear();
  for (const auto& reel : reels) {
    if (!reel) continue;
    // This call also restacks the reel's columns into index order, so it belongs to reels at rest.
    const ImageGroup* group = reel->GetTargetImageGroup();
    if (!group) continue;
    // An empty image slot still takes a position, since leaving it out would shift the index of
    // the cells after it.
    for (const auto& image : group->_group) _reelPos.push_back(image ? image->transform().Position() : engine::Vec3{});
  }
}

void SlotLineManager::CloseLine() {
  for (auto& line : drawn_)
    if (line) line->gameObject().SetActive(false);
  drawn_.clear();
  if (SharedObjectPool* pool = SharedObjectPool::Instance(); pool && _line) pool->CollectAllObject(_line.Name());
}

std::vector<PaylineRenderer*> SlotLineManager::ShownLines() const {
  std::vector<PaylineRenderer*> out;
  for (const auto& line : drawn_)
    if (line && line->gameObject().ActiveSelf()) out.push_back(line.Get());
  return out;
}

void SlotLineManager::DrawLine(const std::vector<engine::Vec3>& posList, engine::Color color, bool ifloop) {
  PaylineRenderer* renderer = nullptr;
  if (_line) {
    SharedObjectPool* pool = SharedObjectPool::GetInstance();
    engine::GameObject* obj = pool ? pool->CreateObject(_line.Name(), PoolTemplate(_line), true) : nullptr;
    if (obj) {
      obj->transform().SetParent(_lineParent ? &_lineParent->transform() : &transform(), false);
      renderer = obj->GetComponent<PaylineRenderer>();
      if (!renderer) renderer = obj->AddComponent<PaylineRenderer>();
    }
  }
  if (!renderer) {
    engine::log::Error("SlotLineManager on {}: no line template to draw with", gameObject().Name());
    return;
  }
  color.a = 1;
  renderer->points = posList;
  renderer->loop = ifloop;
  renderer->startColor = renderer->endColor = color;
  renderer->color = color;
  renderer->SetEnabled(true);
  drawn_.emplace_back(renderer);
}

engine::Vec3 SlotLineManager::GetLineStartPos(engine::Vec3 first) const {
  if (_tempPos.size() < 2) return first;
  // Corners are appended bottom-left, top-left, top-right, bottom-right, so A is the last frame's
  // bottom-right and B its top-right.
  const engine::Vec3 A = _tempPos[_tempPos.size() - 1], B = _tempPos[_tempPos.size() - 2];
  auto dist = [](engine::Vec3 p, engine::Vec3 q) {
    return static_cast<int>(
        std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z)));
  };
  const int a = dist(A, first), b = dist(B, first);
  // The line leaves the frame's right edge at the nearer corner, or at mid-height when the
  // truncated distances differ by 2 or less. For corners at (85, -85) and (85, 85), a next point
  // (180, 0) gives 127 and 127, hence y = 0; (180, 170) gives 272 and 127, hence y = 85.
  const float y = std::abs(a - b) > 2 ? (b < a ? B.y : A.y) : 0.5f * (A.y + B.y);
  return {A.x, y, first.z};
}

void SlotLineManager::SetLine(int32_t lineID, int32_t rectCount) {
  TriggerManager::Broadcast(TriggerIDCollection::SlotGameSoundID::AwardLineSFX, TriggerType::Trigger);
  CloseLine();
  if (lineID < 0 || static_cast<size_t>(lineID) >= _lines.size()) {
    engine::log::Warning("SlotLineManager: no line {}", lineID);
    return;
  }
  const LineShapeData& line = _lines[static_cast<size_t>(lineID)];
  const SlotGameConfig* config = SlotUtility::CurrentSlotConfig();
  const int rows = config ? config->Rows() : 3;
  std::vector<engine::Handle<engine::GameObject>> rects;
  std::vector<engine::Vec3> poly;
  for (size_t i = 0; i < line.Reels.size(); ++i) {
    for (size_t j = 0; j < line.Reels[i].Cells.size(); ++j) {
      if (!line.Reels[i].Cells[j]) continue;
      // With 3 rows, reel 2 row 1 is index 7. With rectCount 3, reels 0 to 2 yield frames and
      // later ones polyline points.
      const size_t k = i * static_cast<size_t>(rows) + j;
      if (static_cast<int32_t>(i) < rectCount) {
        if (k < _reelRect.size()) rects.push_back(_reelRect[k]);
      } else if (k < _reelPos.size()) {
        poly.push_back(_reelPos[k]);
      }
    }
  }
  for (auto& rect : rects) {
    if (!rect) continue;
    engine::Transform& t = rect->transform();
    t.localScale = {1, 1, 1};
    const engine::Vec3 c = t.Position();
    const engine::Vec2 size = t.Rect().sizeDelta;
    const engine::Vec3 s = t.LossyScale();
    const float hw = 0.5f * size.x * s.x, hh = 0.5f * size.y * s.y;
    std::vector<engine::Vec3> corners = {
        {c.x - hw, c.y - hh, c.z}, {c.x - hw, c.y + hh, c.z}, {c.x + hw, c.y + hh, c.z}, {c.x + hw, c.y - hh, c.z}};
    _tempPos.insert(_tempPos.end(), corners.begin(), corners.end());
    DrawLine(corners, line.LineColor, true);
  }
  if (!poly.empty()) {
    if (_tempPos.empty()) {
      engine::log::Warning("SlotLineManager: line {} has no framed cell to start from", lineID);
    } else {
      // Joins the polyline to the last frame, and gives a single remaining cell a second point to
      // draw from.
      poly.insert(poly.begin(), GetLineStartPos(poly.front()));
    }
    DrawLine(poly, line.LineColor, false);
  }
  // Leftover corners would make the next line start from this line's frame.
  _tempPos.clear();
}

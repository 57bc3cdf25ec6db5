// Interface layout under a root canvas: five reel columns of 200 symbols each (1,000 symbols),
// every symbol moved every frame, then one frame of the loop (the canvas syncs its tree in its
// late update). Target: at most 0.1 ms per frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/application.h"
#include "engine/object.h"
#include "engine/system_info.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace {

using engine::ui::RectTransformUtility;

// Times a frame under three ways of writing a symbol's position, picked by this enum: the rect's
// anchoredPosition field, the utility's setter, or the transform's localPosition. ReelScene builds
// the tree and ticks once, so the first frame is spent before timing starts. Run then times one
// Tick per iteration, during which Reels::Update moves the symbols. The corner benchmark builds
// the same scene but does not tick inside its loop, so it reads a tree that stands still.
enum class Move { AnchoredField, SetAnchoredPosition, LocalPosition };

// Moves every symbol down its column once per frame, as spinning reels do.
class Reels : public engine::Component {
 public:
  Move move = Move::AnchoredField;
  std::vector<engine::Transform*> symbols;
  float offset = 0;
  void Update() override {
    // The test looks at the previous value, so offset climbs 7, 14, up to 98, then 105, and only
    // then returns to 0. Successive frames therefore always differ, and the cycle takes 16 frames.
    offset = offset > 100.f ? 0.f : offset + 7.f;
    for (size_t i = 0; i < symbols.size(); ++i) {
      engine::Transform& t = *symbols[i];
      // The constructor appends one whole column after another, so i % 200 is the row: with offset
      // 7, index 201 gets 1 * 100 - 7 = 93.
      const float y = static_cast<float>(i % 200) * 100.f - offset;
      switch (move) {
        case Move::AnchoredField: t.Rect().anchoredPosition.y = y; break;
        case Move::SetAnchoredPosition: RectTransformUtility::SetAnchoredPosition(t, {0, y}); break;
        case Move::LocalPosition: t.localPosition.y = y; break;
      }
    }
  }
};

struct ReelScene {
  engine::ManualClock clock;
  // Keeps the clock's address, so clock must stay declared above it to be built first and
  // destroyed last.
  engine::Application app{&clock};
  Reels* reels = nullptr;

  explicit ReelScene(Move move) {
    engine::SystemInfo::SetScreenSize(1280, 720);
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->transform().EnsureRect();
    auto* scaler = canvas->AddComponent<engine::ui::CanvasScaler>();
    scaler->uiScaleMode = engine::ui::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    canvas->AddComponent<engine::ui::Canvas>();
    engine::GameObject* machine = engine::GameObject::Create("Machine", &canvas->transform());
    engine::RectData& m = machine->transform().Rect();
    m.anchorMin = {0, 0};
    m.anchorMax = {1, 1};
    m.sizeDelta = {};
    reels = machine->AddComponent<Reels>();
    reels->move = move;
    for (int c = 0; c < 5; ++c) {
      engine::GameObject* column = engine::GameObject::Create("Reel", &machine->transform());
      engine::RectData& r = column->transform().Rect();
      r.anchorMin = {0.2f * c, 0};
      r.anchorMax = {0.2f * (c + 1), 1};
      r.sizeDelta = {};
      for (int s = 0; s < 200; ++s) {
        engine::GameObject* symbol = engine::GameObject::Create("Symbol", &column->transform());
        engine::RectData& sr = symbol->transform().Rect();
        // Both anchors meet in one point, so sizeDelta alone gives the size; its height of 100
        // equals the row step in Reels::Update.
        sr.anchorMin = sr.anchorMax = {0.5f, 1};
        sr.pivot = {0.5f, 1};
        sr.sizeDelta = {200, 100};
        reels->symbols.push_back(&symbol->transform());
      }
    }
    app.Tick();
  }
  // The screen size is static state that outlives the scene.
  ~ReelScene() { engine::SystemInfo::Reset(); }
};

void Run(benchmark::State& state, Move move) {
  ReelScene scene(move);
  for (auto _ : state) scene.app.Tick(1.0 / 60.0);
  state.counters["symbols"] = static_cast<double>(scene.reels->symbols.size());
}

void BM_CanvasLayout1kSymbolsAnchoredField(benchmark::State& state) { Run(state, Move::AnchoredField); }
void BM_CanvasLayout1kSymbolsSetAnchoredPosition(benchmark::State& state) { Run(state, Move::SetAnchoredPosition); }
void BM_CanvasLayout1kSymbolsLocalPosition(benchmark::State& state) { Run(state, Move::LocalPosition); }
BENCHMARK(BM_CanvasLayout1kSymbolsAnchoredField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasLayout1kSymbolsSetAnchoredPosition)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasLayout1kSymbolsLocalPosition)->Unit(benchmark::kMicrosecond);

// Reading every symbol's world corners once per frame (what culling and hit tests ask for).
void BM_CanvasRead1kSymbolCorners(benchmark::State& state) {
  ReelScene scene(Move::AnchoredField);
  engine::Vec3 corners[4];
  for (auto _ : state)
    for (engine::Transform* t : scene.reels->symbols) {
      RectTransformUtility::GetWorldCorners(*t, corners);
      // Nothing else uses the corners, so this keeps the compiler from dropping the work.
      benchmark::DoNotOptimize(corners);
    }
}
BENCHMARK(BM_CanvasRead1kSymbolCorners)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

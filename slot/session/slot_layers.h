#pragma once
// The drawing layers of a slot scene. Every machine is drawn as a stack of canvases whose sorting
// orders interleave the machine's art with the reels; LayerOrder gives the order of one layer of
// one machine block (game order index) and reel. LayerHandler gives its canvas that order and
// registers its object as the layer's root; LayerManager keeps the roots and re-parents objects
// under them at the end of the frame (LayerHelper does it for objects placed in data); the skin
// loader SlotUIManager instantiates a machine's background, frame, foreground and dress objects
// onto their layers and skins the spin-area buttons.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite.h"

/// The sixteen drawing layers of a slot scene.
enum class SlotLayerType : int32_t {
  L01_Background = 0,
  L02_InnerIcon = 1,
  L03_Spacing = 2,
  L04_InnerFrame = 3,
  L05_Spacing = 4,
  L06_Center = 5,
  L07_Spacing = 6,
  L08_OutterMotion = 7,
  L09_Spacing = 8,
  L10_OutterFrame = 9,
  L11_Spacing = 10,
  L12_Foreground = 11,
  Top250 = 12,
  Top275 = 13,
  Top300 = 14,
  Mask500 = 15,
};

namespace engine {
/// Data names a layer by its enumerator's name ("L06_Center") or number.
template <>
struct EnumNames<SlotLayerType> {
  static std::optional<SlotLayerType> Parse(std::string_view name);
};
}  // namespace engine

/// The layer settings shared by every machine.
struct SlotLayerConfig {
  /// Orders left free between neighbouring layer groups.
  int32_t SpacingValue = 0;
  /// Orders per reel in one machine block.
  int32_t LayerCountPerReel = 10;

  /// The settings in force (the defaults until SetInstance).
  static const SlotLayerConfig& Instance();
  /// Sets the settings in force.
  static void SetInstance(const SlotLayerConfig& config);
};

/// The sorting order of `type` for machine block `gameOrderIndex` (G), reel `reelIndex` (r), a
/// machine of `reelCount` reels as configured (R is its whole part), with the settings `config`.
/// A value outside the enumeration gets 0 with a log line.
int32_t LayerOrder(SlotLayerType type, int32_t gameOrderIndex, int32_t reelIndex, float reelCount,
                   const SlotLayerConfig& config);

/// True for the four fixed top layers, which have one root each and need no registration.
bool IsTopLayer(SlotLayerType type);

/// Gives a canvas the sorting order of its layer and registers its object as that layer's root.
class LayerHandler : public engine::Component {
 public:
  /// The machine block (the main machine is 1).
  int32_t GameOrderIndex = 1;
  /// The reel the canvas belongs to (layers that grow per reel).
  int32_t _reelIndex = 0;
  /// The layer of the canvas.
  SlotLayerType LayerType = SlotLayerType::L01_Background;
  /// The canvas whose sorting order is set (this object's own when unset).
  engine::Handle<engine::ui::Canvas> _canvas;
  /// Computed when it starts: the centre of the block (B) and the reel count (R).
  int32_t _baseCenter = 0;
  int32_t _reelCount = 0;

  /// Sets the machine block and reel and recomputes the order.
  void SetGameLayerValues(int32_t layerIndex, int32_t reelIndex);
  /// Sets the canvas's sorting order by the layer table.
  void SetOrder();
  /// The order last set (also without a canvas).
  int32_t Order() const { return order_; }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  /// The tester's key O recomputes the order (offline only).
  void Update() override;

 private:
  int32_t order_ = 0;
};

/// The registry of a slot scene's layer roots.
class LayerManager : public engine::Component {
 public:
  /// The live manager, or null.
  static LayerManager* Instance();

  /// The fixed roots of the top layers (set in the scene).
  engine::Handle<engine::GameObject> _top250, _top275, _top300, _mask500;
  /// Kept for the feature layouts.
  engine::Handle<engine::GameObject> _premakeLayer, _iconRoot;

  /// Re-parents `obj` under the root of `type` for machine block `gameOrderIndex` at the end of
  /// this frame (roots whose handlers start in this frame are found). An attachment with no root
  /// logs an error and leaves the object where it is. `reelIndex` is not used.
  void AttachToRoot(SlotLayerType type, int32_t gameOrderIndex, engine::Transform& obj, bool worldPositionStays,
                    int32_t reelIndex = 0);
  /// Registers `layerRoot` as the root of `type` for machine block `rootOrder`; the first one
  /// registered stays. Top layers are ignored.
  void RegisitOrderLayer(int32_t rootOrder, SlotLayerType type, engine::Transform& layerRoot, int32_t reelIndex = 0);
  /// The root of a layer for a machine block, or null.
  engine::GameObject* Root(SlotLayerType type, int32_t gameOrderIndex) const;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Attach(SlotLayerType type, int32_t gameOrderIndex, engine::Handle<engine::GameObject> obj,
              bool worldPositionStays);
  // _l1 .. _l12: per layer, machine block to root.
  std::array<std::map<int32_t, engine::Handle<engine::GameObject>>, 12> layers_;
};

/// Attaches its own object to a layer (for objects placed in data).
class LayerHelper : public engine::Component {
 public:
  bool _moveAtStart = false;
  SlotLayerType _layerType = SlotLayerType::L01_Background;
  int32_t _gameOrderIndex = 1;
  bool _worldPositionStay = false;

  /// Attaches this object to its layer through the scene's LayerManager.
  void AttachToLayer();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
};

/// The art of one spin-area button.
struct SpinButtonLayoutData {
  std::string Name;
  /// The button's picture, or none.
  std::shared_ptr<const engine::ui::Sprite> Sprite, SpritePressed;
  /// An animated art object placed on the button when it has no picture.
  engine::TemplateRef ButtonObj, ButtonPressedObj;
  /// Reads the record from scene data.
  void ReadFields(engine::Fields& f);
};

struct SlotGameConfig;

/// The skin loader of a slot scene: the machine's skin objects on their layers and the spin-area
/// buttons' art, both from the machine configuration.
class SlotUIManager : public engine::Component {
 public:
  /// One spin-area button to skin, matched by name with the skin's button art.
  struct SpinButtonData {
    std::string Name;
    engine::Handle<engine::GameObject> Target;
    /// A target in another template of the scene (the interface's spin button), found by this
    /// name when the skin is built; used when Target is not set.
    std::string TargetName;
    void ReadFields(engine::Fields& f);
  };

  /// The live skin loader, or null.
  static SlotUIManager* Instance();

  /// The current machine configuration, taken when the loader starts.
  std::shared_ptr<const SlotGameConfig> _config;
  /// The spin-area buttons to skin with the configuration's SpinButtonSetting.
  std::vector<SpinButtonData> ButtonList;
  /// Parents kept for the layouts (a free game puts its background under the first).
  engine::Handle<engine::GameObject> BackGroundObjectRoot, SlotFrameObjectRoot, ForeGroundRoot, DressObjectRoot;
  /// The info button, found while the skin is built.
  engine::Handle<engine::GameObject> ButtonInfo;

  /// Instantiates the skin objects and attaches them to their layers.
  virtual void CreateUI();
  /// Puts each button's art on its target.
  virtual void CreateButton();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

#pragma once
// Images: a sprite drawn over the rectangle, tinted by the colour; filled images show a part of
// it (fillAmount 0..1) along a fill method. In data the sprite is "Atlas/Sprite" or
// {"atlas": "Lobby", "sprite": "Area_Icon"}; an atlas that is not loaded yet is requested
// through the atlas manager and the sprite is set when it arrives.
#include <memory>

#include "engine/fields.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_enums.h"

namespace engine::ui {

/// How an image draws its sprite.
enum class ImageType : int32_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
/// Along what a filled image fills.
enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
/// Where a 360-degree fill starts.
enum class Origin360 : int32_t { Bottom = 0, Right = 1, Top = 2, Left = 3 };

/// A sprite on a rectangle.
class Image : public Graphic {
 public:
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  /// Where the fill starts (meaning depends on the method; see Origin360 for radial 360).
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool fillCenter = true;
  bool preserveAspect = false;

  /// The sprite drawn (may be none).
  const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
  /// Sets the sprite (none clears it).
  void SetSprite(std::shared_ptr<const Sprite> sprite);
  /// The portion shown by a filled image, 0..1.
  float fillAmount() const { return fill_amount_; }
  /// Sets the portion shown, clamped to 0..1.
  void SetFillAmount(float amount);
  /// Sizes the rectangle to the sprite's pixel size (nothing without a sprite).
  void SetNativeSize() override;

  void ReadFields(Fields& fields) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  std::shared_ptr<const Sprite> sprite_;
  float fill_amount_ = 1.f;
};

}  // namespace engine::ui

ENGINE_UI_ENUM_NAMES(engine::ui::ImageType, {"Simple", Simple}, {"Sliced", Sliced}, {"Tiled", Tiled},
                     {"Filled", Filled})
ENGINE_UI_ENUM_NAMES(engine::ui::FillMethod, {"Horizontal", Horizontal}, {"Vertical", Vertical}, {"Radial90", Radial90},
                     {"Radial180", Radial180}, {"Radial360", Radial360})
ENGINE_UI_ENUM_NAMES(engine::ui::Origin360, {"Bottom", Bottom}, {"Right", Right}, {"Top", Top}, {"Left", Left})

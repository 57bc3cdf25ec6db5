#pragma once
// The HP-bar table variant: every fish of `FishManagerF3` carries a `FishHPBar` on the table
// canvas that drains as the fish is hit, and a normal fish worth no more than the local
// player's bet turns see-through and cannot be hit (`FishF3`). A fish's look is its material's
// render state (`FishMaterial`): the blend, depth and queue settings of its surface; the desktop
// view shows a transparent surface by tinting the fish's picture with the material's base colour.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_manager.h"

namespace engine::ui {
class Image;
class Slider;
}  // namespace engine::ui

/// A fish material's render state: its shader, properties, keywords, tags, queue and passes.
struct FishMaterial {
  std::string shader;
  std::map<std::string, float> floats;
  std::map<std::string, int32_t> ints;
  std::map<std::string, engine::Color> colors;
  std::set<std::string> keywords;
  std::map<std::string, std::string> tags;
  /// -1: the shader's own queue.
  int32_t renderQueue = -1;
  bool shadowCaster = true;

  float GetFloat(const std::string& name) const;
  /// The colour property, white when unset.
  engine::Color GetColor(const std::string& name) const;
  void ReadFields(engine::Fields& fields);
};

/// A fish's health bar on the canvas.
class FishHPBar : public engine::Component {
 public:
  engine::Handle<engine::ui::Slider> BGSlider;
  engine::Handle<engine::ui::Slider> HPSlider;
  /// The fish's value; a hit with bet b removes b / HP of the bar.
  float HP = 0;
  engine::Handle<Fish> fish;
  engine::Vec3 FollowV2{};
  engine::Vec3 Pivot{0, 50, 0};
  /// The images whose transparency the bar sets.
  std::vector<engine::Handle<engine::ui::Image>> AlphaObj;
  /// The bar's frame.
  engine::Handle<engine::ui::Image> HpImage;
  /// The shown bar (scaled, shown or hidden).
  engine::Handle<engine::GameObject> HpObj;
  engine::Handle<engine::GameObject> HPBar;
  engine::Handle<engine::GameObject> BGBar;
  /// Frames ("Atlas/Sprite"): 0 odds 700 and above, 1 below 700, 2 free-spin fish, 3 low health.
  std::vector<std::string> FrameSprite;
  bool CheckRed = false;
  int64_t HitTimestamp = 0;
  bool lowHp = false;
  engine::Vec3 KingFishScale{3.5f, 1, 1}, BigFishScale{3, 1, 1}, SpecialFishScale_Turntable{2, 1, 1},
      SpecialFishScale{1.5f, 1, 1}, NormalFishScale{1, 1, 1};

  /// The health (1 full) and the trailing red line, as the sliders show them.
  float HPValue() const;
  float BGValue() const;
  /// The frame entry shown.
  int32_t Frame() const { return frame_; }
  /// The alpha of the bar's images.
  float Alpha() const { return alpha_; }

  /// Fills the bar for a fish of value `hp`.
  void init(float hp, Fish* f);
  /// Drains the bar by one hit at `bet` (never below 0.03).
  void hit(double bet);
  /// Sets the transparency of every image of the bar.
  void SetAlpha(float a, bool isSpecial);
  /// The red line catches up with the health.
  void UpgradeRedLine();
  /// The fixed damage of a free-spin fish type.
  float SpecilDamage() const;
  /// "SetFixHight": the bar's offset from the fish.
  void SetFixHight(const std::string& text, const engine::Boxed& obj);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void SetFrame(int32_t entry);
  int32_t frame_ = 1;
  float alpha_ = 1;
  engine::ScopedConnection fix_;
};

/// A fish with a health bar and the bet rule.
class FishF3 : public Fish {
 public:
  /// Surface kinds and blend modes of the fish materials.
  enum class SurfaceType : int32_t { Opaque = 0, Transparent = 1 };
  enum class BlendMode : int32_t { Alpha = 0, Premultiply = 1, Additive = 2, Multiply = 3 };
  /// The shader whose see-through form is its own dissolve value.
  static constexpr const char* kDissolveShader = "Shader Graphs/Dissolve&Lantern_3";

  engine::Handle<FishHPBar> HPBar;
  bool ShowPrice = false;
  engine::Vec3 PriceOffset{-93, 0, 0};
  /// The materials of the fish's renderers (taken on the first life of a fish that is not special).
  std::vector<FishMaterial> SkinMeshArray;

  using Fish::init;
  void init(const std::string& uid, int32_t typeId, std::vector<int32_t> odd, FishGroup* group, int32_t index,
            FishHPBar* hpBar, bool showHpBar) override;
  void Hit(double bet, bool islocal) override;
  void OnDie() override;
  void SetHitStatus_Special(bool status) override;
  /// "SetBonusGameStatus" / "CheckHitStatus": applies the bonus rule (special fish) or the bet rule.
  void CheckHitStatus(const std::string& text, const engine::Boxed& obj);
  /// The bet rule: hittable only while the fish is worth more than the bet (the boxed double).
  void SetHitStatus_Normal(const std::string& text, const engine::Boxed& obj);
  /// Makes a material see-through or solid, then sets up its render state.
  static void ChangeTransparency(FishMaterial* material, bool transparent);
  /// Sets up the render state of a material from its surface settings; a missing material is an
  /// argument error naming "material".
  static void SetMaterial(FishMaterial* material);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  /// Shows the render state on the fish's picture: a transparent surface tints it with its base colour.
  void ApplyRenderState();
  std::vector<FishMaterial> authored_;
  bool collected_ = false;
  engine::Color pictureColor_{1, 1, 1, 1};
  bool pictureColorKept_ = false;
  std::vector<engine::ScopedConnection> status_;
};

/// The proxy of the HP-bar table: placed by the camera's view (looking down or from the side).
class Posto2DF3 : public Posto2D {
 public:
  /// Collider base sizes: side view, view from above, and the one in use.
  engine::Vec2 originSize{1, 1}, topOriginSize{1, 1}, curSize{1, 1};

  void ReadFields(engine::Fields& fields) override;

 protected:
  void LateUpdate() override;

 private:
  // The model's own collider as last looked up, kept while the object's components stay.
  engine::Handle<engine::BoxCollider2D> modelBox_;
  uint64_t modelBoxVersion_ = ~uint64_t{0};
};

/// The registry of the HP-bar variant: each spawned fish gets a bar under `HPRoot`.
class FishManagerF3 : public FishManager {
 public:
  engine::TemplateRef FishHPBarTemplate;
  engine::Handle<engine::GameObject> HPRoot;

  using FishManager::createFish;
  void createFish(Fish* cfish, engine::Transform* parent, const std::string& fishid, int32_t typeId,
                  const std::vector<int32_t>& odds, FishGroup* group, int32_t index, FishHPBar* hpBar,
                  bool ShowHpBar) override;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void PlaceFish(Fish* fish, engine::Transform* slot, const FishModelData& d, const std::vector<int32_t>& odds,
                 FishGroup* group, int32_t index, const std::string& poolName) override;
};

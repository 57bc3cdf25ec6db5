#pragma once
// The HP-bar table variant: every fish of `FishManagerF3` carries a `FishHPBar` on the table
// canvas that drains as the fish is hit, and a normal fish worth no more than the local
// player's bet turns see-through and cannot be hit (`FishF3`).
#include <cstdint>
#include <string>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "fish/fishes/fish.h"
#include "fish/fishes/fish_manager.h"

/// A fish's health bar on the canvas.
class FishHPBar : public engine::Component {
 public:
  /// Health (1 full) and the trailing red line.
  float HPValue = 1, BGValue = 1;
  /// The fish's value; a hit with bet b removes b / HP of the bar.
  float HP = 0;
  engine::Handle<Fish> fish;
  engine::Vec3 Pivot{0, 50, 0};
  /// The shown bar (scaled, shown or hidden).
  engine::Handle<engine::GameObject> HpObj;
  /// Frame in use: 0 odds 700 and above, 1 below 700, 2 free-spin fish, 3 low health.
  int32_t Frame = 1;
  float Alpha = 1;
  bool CheckRed = false;
  int64_t HitTimestamp = 0;
  bool lowHp = false;
  engine::Vec3 KingFishScale{3.5f, 1, 1}, BigFishScale{3, 1, 1}, SpecialFishScale_Turntable{2, 1, 1},
      SpecialFishScale{1.5f, 1, 1}, NormalFishScale{1, 1, 1};

  /// Fills the bar for a fish of value `hp`.
  void init(float hp, Fish* f);
  /// Drains the bar by one hit at `bet` (never below 0.03).
  void hit(double bet);
  /// Sets the bar's transparency.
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
  void LateUpdate() override;

 private:
  engine::ScopedConnection fix_;
};

/// A fish with a health bar and the bet rule.
class FishF3 : public Fish {
 public:
  engine::Handle<FishHPBar> HPBar;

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

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<engine::ScopedConnection> status_;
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

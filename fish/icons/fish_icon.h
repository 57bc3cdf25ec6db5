#pragma once
// Fish icons of the interface: one component, FishIcon, shows a fish's sprite, name, frame by
// kind and odds, and behaves by its type: a selectable auto-play target (AFKSelect), one of the
// six chosen-target slots (AFKShow), a pay-table entry (Paytable) or the price tag that follows a
// fish the local player has just hit (MarkPrice). Payout builds the pay table from the theme's
// fish, grouped by kind.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/delegate.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "fish/config/game_setting.h"

class LanguageToText;

/// The use of a fish icon.
enum class FishIconType : int32_t { AFKSelect = 0, AFKShow = 1, Paytable = 2, MarkPrice = 3, None = 4 };

/// A fish icon.
class FishIcon : public engine::Component {
 public:
  FishIconType type = FishIconType::AFKSelect;
  /// Content key of the atlas of fish sprites.
  std::string AssetsKey = "FishIcon_Atlas";
  engine::Handle<engine::ui::Image> Icon, Frame;
  /// Frame sprites ("Atlas/Sprite"): 0 empty slot, 1 normal, 2 elite, 3 king, 4 special.
  std::vector<std::string> FrameLv;
  engine::Handle<LanguageToText> Name;
  engine::Handle<engine::ui::Text> Odd, TextRight;
  /// The fish shown; none for an empty AFKShow slot.
  std::optional<FishModel> fishModel;
  engine::Handle<engine::ui::Toggle> toggle;
  /// Selection look: triggers "Selected" and "Normal".
  engine::Handle<engine::Animator> status;
  /// Slot number 1 to 6 of an AFKShow icon.
  int32_t showIndex = 0;
  engine::Handle<engine::GameObject> TextGroup;
  /// The sign put before odds (built at start).
  std::string symbol;
  /// Font size of the sign.
  std::string symbolSize = "20";
  /// The fish node a MarkPrice tag follows.
  engine::Handle<engine::GameObject> markPriceTarget;
  engine::Color gold{1, 0.84f, 0.2f, 1};
  /// Fish type shown by a MarkPrice tag; -1 for none.
  int32_t typeID = -1;
  engine::Vec3 PriceOffset{-125, 50, 0};
  /// The frame entry shown (-1: unchanged since creation).
  int32_t frameLevel = -1;

  /// The odds text of a model: the sign and the first value, or "first-second" for a range.
  static std::string OddsText(const FishModel& model, const std::string& symbol);
  void InitAFKSelect();
  void InitAFKFrame();
  void InitAFKShow();
  void UpdateAFKShow();
  void InitPaytable();
  /// Shows the price tag of a fish type next to `target` for 1.5 seconds.
  void SetMarkPriceImage(int32_t typeID, engine::GameObject* target);
  void OnAFKSelect();
  void OnAFKShowSelect();
  /// "RemoveAFKTarget": switches the toggle off when the event names this icon's fish.
  void RemoveAFKTarget(const std::string& s, const engine::Boxed& o);
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine CloseMarkPrice();
  void LoadIcon();
  void WriteName();
  engine::ScopedConnection remove_;
  bool select_listening_ = false;
};

/// The pay table: one Paytable icon per theme fish of each listed kind.
class Payout : public engine::Component {
 public:
  static constexpr const char* TriggerCurrentLanguage = "CurrentLanguage";
  /// Fish kinds in display order.
  std::vector<std::string> SpawnType;
  engine::TemplateRef FishIconPrefab;
  engine::Handle<engine::GameObject> SpawnRoot;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
};

/// Registers FishIcon, Payout and the fish announcement types.
void RegisterFishIconTypes();

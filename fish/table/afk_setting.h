#pragma once
// AFKSetting: the auto-play target picker. When it is created it shows one selection icon per
// fish type of the theme and the six slot icons of the local seat's target list; it redraws the
// slots on "ReflashAFKUI"; when it closes it enters auto-play (and fires "Trigger_AFK") if any
// target is chosen, and stores the list under "AfkTarget" in every case.
#include <cstdint>
#include <map>
#include <string>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "fish/config/game_setting.h"

class AfkTargetMap;

/// The auto-play target picker panel.
class AFKSetting : public engine::Component {
 public:
  engine::Handle<engine::GameObject> SelectAreaContentRoot, ShowAreaContentRoot;
  /// One fish icon (its first text shows the fish).
  engine::TemplateRef FishIconPrefab;
  /// Selection icons by fish type id; slot icons by slot number 1 to 6.
  std::map<int32_t, engine::Handle<engine::GameObject>> select_icon_map, show_icon_map;
  std::map<int32_t, FishModel> fish_model;
  /// The fish type each slot icon shows (0: none).
  std::map<int32_t, int32_t> shown;

  /// Points each slot icon at the model of the local seat's slot.
  void UpdateShowIcons();
  /// "ReflashAFKUI": the slot icons redraw.
  void ReflashAFKUI(const std::string& parameter, const engine::Boxed& parameterEx);
  /// Stores a target list.
  static void SaveAFKTarget(const AfkTargetMap& afk_target);
  /// Closes the panel.
  void Close();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::ScopedConnection reflash_;
};

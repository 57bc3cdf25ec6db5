#pragma once
// A component of the lobby scene that publishes the lobby's settings assets for the rest of the
// process when the scene is created: the tab colours of the lobby's tab widgets and the slot
// machines' canvas layer settings. The slot module sits above the lobby, so the layer settings go
// out through a seam (SlotLayerTaker) that the client's composition root fills.
#include <cstdint>
#include <string_view>

#include "engine/fields.h"
#include "engine/object.h"
#include "framework/flow/boot_settings.h"

/// The slot machines' canvas layer settings as the lobby scene holds them.
struct SlotLayerSettings {
  int32_t SpacingValue = 0;
  int32_t LayerCountPerReel = 10;
  void ReadFields(engine::Fields& fields);
};

/// Takes the layer settings when the lobby's loader is created (the slot module; optional: without
/// it the machines keep the layer settings they had).
class SlotLayerTaker {
 public:
  static constexpr std::string_view kSeamName = "SlotLayerTaker";
  virtual ~SlotLayerTaker() = default;
  virtual void TakeSlotLayers(const SlotLayerSettings& settings) = 0;
};

/// Publishes the lobby's settings assets.
class LobbyConfigLoader : public engine::Component {
 public:
  /// The slot layer settings, as set in the scene.
  SlotLayerSettings _slotLayerConfig;
  /// The tab colour asset, as set in the scene.
  Zolv::Varemo::Utility::UITabColorConfig _tabColorConfig;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
};

#pragma once
// A component of the lobby scene that publishes the lobby's settings assets for the rest of the
// process when the scene is created: the tab colours of the lobby's tab widgets.
#include "engine/fields.h"
#include "engine/object.h"
#include "framework/flow/boot_settings.h"

/// Publishes the lobby's settings assets.
class LobbyConfigLoader : public engine::Component {
 public:
  /// The tab colour asset, as set in the scene.
  Zolv::Varemo::Utility::UITabColorConfig _tabColorConfig;

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
};

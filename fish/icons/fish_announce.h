#pragma once
// The announcement of a special fish: FishAnnounceSpawner shows FishAnnounceUI when the registry
// announces a fish ("ShowFishAnnounce_" + type id), handing it the fish's model data; the
// announcement loads the fish's per-language picture ("Text_" + type id), tells it the odds
// ("SpawnAnnounce") and goes after 2 seconds. FishAnnounceContent writes the odds in the hall's
// money.
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/ui/text.h"
#include "fish/fishes/spawn_records.h"

class TriggerToSpawnLanguagePrefab;

/// The language code the table's per-language pictures and listeners use. The table brings its
/// own interface services, whose language service starts without a current language: the first
/// reader takes the stored one (or the system's) as current, once.
std::string TableLanguage();

/// Spawns the announcement of each announced fish type of the theme.
class FishAnnounceSpawner : public engine::Component {
 public:
  engine::TemplateRef Prefab;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  std::vector<engine::ScopedConnection> events_;
};

/// One announcement (spawned with the fish's FishModelData).
class FishAnnounceUI : public engine::Component {
 public:
  FishModelData fishinfo;
  /// The spawner of the per-language picture.
  engine::Handle<TriggerToSpawnLanguagePrefab> Trigger;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
};

/// The odds of the announced fish in the hall's money (spawned with the odds text).
class FishAnnounceContent : public engine::Component {
 public:
  engine::Handle<engine::ui::Text> oddtext;
  double odds = 0;
  void ReadFields(engine::Fields& fields) override;

 protected:
  void Start() override;
};

/*
 * Keeps one process-wide set of known event IDs, seeded from the two framework lists on first use
 * and widened by Register. Scene IDs are compared with it exactly, including case, and misses are
 * remembered so that each is logged once.
 */
#include "framework/events/event_catalogue.h"

#include <set>
#include <string>
#include <unordered_set>

#include "engine/log.h"
#include "framework/events/framework_events.h"
#include "framework/events/trigger_id_collection.h"

namespace event_catalogue {

namespace {

struct Catalogue {
  std::unordered_set<std::string_view> ids;
  // Owns its strings, unlike ids, because a scene's text may not outlive the check.
  std::set<std::string, std::less<>> reported;
  bool modules = false;  // set once a module above the framework has registered
};

Catalogue& Instance() {
  static Catalogue c = [] {
    Catalogue made;
    for (std::string_view id : framework_events::kAll) made.ids.insert(id);
    for (std::string_view id : TriggerIDCollection::kAll) made.ids.insert(id);
    return made;
  }();
  return c;
}

}  // namespace

void Register(std::span<const std::string_view> ids) {
  Catalogue& c = Instance();
  c.ids.insert(ids.begin(), ids.end());
  // Set even for an empty span, which is enough to switch scene checks on.
  c.modules = true;
}

bool Known(std::string_view id) { return Instance().ids.contains(id); }

void CheckSceneId(std::string_view id) {
  Catalogue& c = Instance();
  if (id.empty() || !c.modules || c.ids.contains(id)) return;
  // The insert fails for an ID already reported, which ends the repeat here.
  if (!c.reported.emplace(id).second) return;
  engine::log::Warning("[Trigger] scene data names event \"{}\", which no event catalogue holds", id);
}

}  // namespace event_catalogue

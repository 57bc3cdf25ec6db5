/*
 * Turns the announcement event of a fish type into a short-lived object on screen and hands data
 * down in two steps. The spawner attaches a FishModelData to each announcement it makes; the
 * announcement picks its picture by type id and broadcasts the first odds as text; the content
 * component parses that text and multiplies it by the hall's value. Each step reads its
 * TriggerSpawnData in Start.
 */
#include "fish/icons/fish_announce.h"

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "fish/config/game_setting.h"
#include "fish/fish_events.h"
#include "fish/table/game_logic.h"
#include "framework/events/trigger_manager.h"
#include "framework/localisation/language.h"
#include "framework/localisation/localised_components.h"
#include "framework/ui/spawners.h"

std::string TableLanguage() {
  Language* language = Language::Instance();
  if (language == nullptr) return {};
  // GetCurrentLang is called for its effect on current_lang, which is read afterwards; its result
  // is not used.
  if (language->current_lang.empty()) language->GetCurrentLang();
  return language->current_lang;
}

void FishAnnounceSpawner::ReadFields(engine::Fields& f) { f.Read("Prefab", Prefab); }

void FishAnnounceSpawner::Start() {
  const GameSetting* setting = GameSetting::GetInstance();
  // Listeners are connected only here, so the theme data has to be loaded before this component
  // starts; otherwise it announces nothing.
  if (setting == nullptr || !setting->Themedata) return;
  engine::Handle<FishAnnounceSpawner> self(this);
  for (const auto& [id, model] : setting->Themedata->fish_model_dic) {
    if (!model.is_announce) continue;
    FishModelData data;
    data.TypeID = model.type_id;
    data.IsAnnounce = true;
    for (int32_t o : model.odds) data.Odds.push_back(std::to_string(o));
    // The callback owns a copy of the theme's record and holds the spawner through a handle, since
    // the event may come long after this loop and after the spawner has gone.
    events_.push_back(TriggerManager::Connect(
        fish_events::kShowFishAnnounce + std::to_string(id),
        TriggerCallBack::From([self, data](const std::string&, const engine::Boxed& o) {
          FishAnnounceSpawner* spawner = self.Get();
          if (spawner == nullptr) return;
          TableLanguage();  // the picture is picked by it
          engine::GameObject* made = engine::Instantiate(spawner->Prefab, &spawner->transform());
          if (made == nullptr) return;
          // The registry's own record when the event carries one, else the theme's.
          const FishModelData* given = o.As<FishModelData>();
          made->AddComponent<TriggerSpawnData>()->data = engine::Boxed(given != nullptr ? *given : data);
        }),
        {}));
  }
}

void FishAnnounceSpawner::OnDestroy() { events_.clear(); }

void FishAnnounceUI::ReadFields(engine::Fields& f) { f.Read("Trigger", Trigger); }

void FishAnnounceUI::Start() {
  if (const TriggerSpawnData* spawn = gameObject().GetComponent<TriggerSpawnData>())
    if (const FishModelData* d = spawn->data.As<FishModelData>()) fishinfo = *d;
  // The picture's name has to be in place before the broadcast below: type 12 gives "Text_12".
  if (Trigger.Get()) Trigger->PrefabID = "Text_" + std::to_string(fishinfo.TypeID);
  if (fishinfo.Odds.empty())
    engine::log::Warning("[FishAnnounceUI] fish type {} is announced without odds", fishinfo.TypeID);
  // Missing odds are sent as "0", which FishAnnounceContent can still parse.
  TriggerManager::Broadcast(fish_events::kSpawnAnnounce, TriggerType::Trigger, "",
                            engine::Boxed(fishinfo.Odds.empty() ? std::string("0") : fishinfo.Odds.front()));
  engine::Destroy(&gameObject(), 2.f);
}

void FishAnnounceContent::ReadFields(engine::Fields& f) { f.Read("oddtext", oddtext); }

void FishAnnounceContent::Start() {
  std::string text;
  if (const TriggerSpawnData* spawn = gameObject().GetComponent<TriggerSpawnData>())
    if (const std::string* s = spawn->data.As<std::string>()) text = *s;
  const std::optional<int64_t> n = engine::ParseInt64(text);
  if (!n) engine::log::Warning("[FishAnnounceContent] odds \"{}\" are not a whole number; shown as 0", text);
  GameLogic* table = GameLogic::GetInstance();
  // Without a table the value of hall 1 is used. A value of 10 with odds "150" gives 1500.
  const float coin = GameSetting::GetSenceValue(table != nullptr ? table->pavilion_id : 1);
  odds = static_cast<double>(coin * static_cast<float>(n.value_or(0)));
  if (oddtext.Get()) oddtext->SetText(engine::Format(odds, "N0"));
}

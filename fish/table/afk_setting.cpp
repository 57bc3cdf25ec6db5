/*
 * Builds the icons of the target picker and keeps the six slot icons in step with the local seat's
 * target map. Awake creates the icons from the theme and draws them once; Start then listens for
 * the redraw event, which leads back to UpdateShowIcons. The seat's map is the source of what is
 * shown, and the panel holds just a copy of the types. The choice takes effect when the panel is
 * destroyed.
 */
#include "fish/table/afk_setting.h"

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/ui/text.h"
#include "fish/fish_events.h"
#include "fish/icons/fish_icon.h"
#include "fish/table/game_logic.h"
#include "fish/table/platform_data.h"
#include "fish/table/player_seat.h"
#include "framework/events/trigger_manager.h"

namespace {

void Label(engine::GameObject* icon, const std::string& text) {
  if (icon == nullptr) return;
  if (auto* t = icon->GetComponentInChildren<engine::ui::Text>()) t->SetText(text);
}

}  // namespace

void AFKSetting::ReadFields(engine::Fields& fields) {
  fields.Read("SelectAreaContentRoot", SelectAreaContentRoot);
  fields.Read("ShowAreaContentRoot", ShowAreaContentRoot);
  fields.Read("FishIconPrefab", FishIconPrefab);
}

void AFKSetting::Awake() {
  // Without settings or a theme fish_model stays empty: no selection icons are made, but the six
  // slot icons still are.
  if (GameSetting* setting = GameSetting::GetInstance(); setting != nullptr && setting->Themedata)
    fish_model = setting->Themedata->fish_model_dic;
  engine::GameObject* select = SelectAreaContentRoot.Get();
  engine::GameObject* show = ShowAreaContentRoot.Get();
  for (const auto& [id, model] : fish_model) {
    engine::GameObject* icon = select ? engine::Instantiate(FishIconPrefab, &select->transform()) : nullptr;
    if (icon == nullptr) continue;
    icon->transform().localPosition = {0, 0, 0};
    Label(icon, model.name);
    if (FishIcon* fi = icon->GetComponent<FishIcon>()) {
      fi->type = FishIconType::AFKSelect;
      fi->fishModel = model;
    }
    select_icon_map[model.type_id] = engine::Handle<engine::GameObject>(icon);
  }
  for (int32_t slot = 1; slot <= 6; ++slot) {
    engine::GameObject* icon = show ? engine::Instantiate(FishIconPrefab, &show->transform()) : nullptr;
    if (icon == nullptr) continue;
    show_icon_map[slot] = engine::Handle<engine::GameObject>(icon);
    if (FishIcon* fi = icon->GetComponent<FishIcon>()) {
      fi->type = FishIconType::AFKShow;
      fi->showIndex = slot;
    }
  }
  UpdateShowIcons();
}

void AFKSetting::Start() {
  reflash_ =
      TriggerManager::Connect(fish_events::kReflashAFKUI, TriggerCallBack::Bind(this, &AFKSetting::ReflashAFKUI), {});
}

void AFKSetting::UpdateShowIcons() {
  GameLogic* table = GameLogic::GetInstance();
  const PlayerSeat* seat = table != nullptr ? table->getLocalPlayerSeat() : nullptr;
  // With entries (1, 20003) and (2, 20005), slot 2 gets type 20005, while slot 3 finds no entry
  // and keeps 0; unless the theme has a model under 0, its label is emptied and its model cleared.
  for (int32_t slot = 1; slot <= 6; ++slot) {
    int32_t type = 0;
    if (seat != nullptr)
      for (const auto& [s, t] : seat->AfkTargetFishTypeMap.Entries())
        if (s == slot) type = t;
    shown[slot] = type;
    auto model = fish_model.find(type);
    // A stored type this theme does not know shows as an empty slot.
    Label(show_icon_map.count(slot) ? show_icon_map[slot].Get() : nullptr,
          model != fish_model.end() ? model->second.name : std::string());
    engine::GameObject* icon = show_icon_map.count(slot) ? show_icon_map[slot].Get() : nullptr;
    if (FishIcon* fi = icon != nullptr ? icon->GetComponent<FishIcon>() : nullptr) {
      fi->fishModel = model != fish_model.end() ? std::optional<FishModel>(model->second) : std::nullopt;
      fi->InitAFKShow();
    }
  }
}

void AFKSetting::ReflashAFKUI(const std::string&, const engine::Boxed&) { UpdateShowIcons(); }

void AFKSetting::SaveAFKTarget(const AfkTargetMap& afk_target) { PlatformData::SetAFKSettingData(afk_target.ToJson()); }

// Destroying the object leads to OnDestroy, where auto-play starts and the list is stored.
void AFKSetting::Close() { engine::Destroy(&gameObject()); }

void AFKSetting::OnDestroy() {
  // The connection goes first, so no redraw reaches a panel being torn down. Without a local seat
  // the method then ends and nothing is stored; with one, an empty list is stored as {} and
  // replaces the earlier targets.
  reflash_ = {};
  GameLogic* table = GameLogic::GetInstance();
  PlayerSeat* seat = table != nullptr ? table->getLocalPlayerSeat() : nullptr;
  if (seat == nullptr) return;
  if (seat->AfkTargetFishTypeMap.size() > 0) {
    seat->StartAFK();
    TriggerManager::Broadcast(fish_events::kTrigger_AFK, TriggerType::Trigger);
  }
  SaveAFKTarget(seat->AfkTargetFishTypeMap);
}

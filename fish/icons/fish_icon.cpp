/*
 * Draws one fish as sprite, name, odds and frame, and lets the player choose it, remove it, look
 * it up or see its price. Start builds the odds sign first and then sets the icon up by its type,
 * so type and fishModel have to be in place before Start runs. Choices travel as bus events
 * carrying the fish's type id: a selectable icon broadcasts add and remove, a slot icon broadcasts
 * remove, and the selectable icon of the same fish answers a removal by switching itself off. The
 * pay table fills itself by instantiating one icon per matching theme fish.
 */
#include "fish/icons/fish_icon.h"

#include "fish/icons/fish_announce.h"

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui/sprite.h"
#include "fish/fish_events.h"
#include "fish/table/game_logic.h"
#include "fish/table/player_seat.h"
#include "framework/assets/asset_types.h"
#include "framework/assets/assets_manager.h"
#include "framework/events/trigger_manager.h"
#include "framework/localisation/language.h"
#include "framework/localisation/localised_components.h"

namespace {

// Null while no table exists, so callers have to test the result.
PlayerSeat* LocalSeat() {
  GameLogic* table = GameLogic::GetInstance();
  return table != nullptr ? table->getLocalPlayerSeat() : nullptr;
}

void Show(engine::Component* c, bool shown) {
  if (c != nullptr) c->gameObject().SetActive(shown);
}

}  // namespace

void FishIcon::ReadFields(engine::Fields& f) {
  f.Read("type", type);
  f.Read("AssetsKey", AssetsKey);
  f.Read("Icon", Icon);
  f.Read("Frame", Frame);
  f.Read("FrameLv", FrameLv);
  f.Read("Name", Name);
  f.Read("Odd", Odd);
  f.Read("TextRight", TextRight);
  f.Read("toggle", toggle);
  f.Read("status", status);
  f.Read("showIndex", showIndex);
  f.Read("TextGroup", TextGroup);
  f.Read("symbolSize", symbolSize);
  f.Read("gold", gold);
  f.Read("PriceOffset", PriceOffset);
}

// The first value alone picks the number form for both: 2 and 5 give "2-5", while 2.5 and 10 give
// "2.50-10.00". Values after the second are ignored, and a model without odds shows the bare sign.
std::string FishIcon::OddsText(const FishModel& model, const std::string& symbol) {
  if (model.odds.empty()) return symbol;
  const double first = model.odds[0];
  const char* form = engine::ToString(first).find('.') == std::string::npos ? "N0" : "N2";
  if (model.odds.size() == 1) return symbol + engine::Format(first, form);
  return symbol + engine::Format(first, form) + "-" +
         engine::Format(engine::RoundToEven(static_cast<double>(model.odds[1]), 1), form);
}

// The sign comes first because the Init methods put it into the odds text; with size "20" it is
// "<size=20>X</size>". A MarkPrice tag only gets its colour here, as its text is written by
// SetMarkPriceImage.
void FishIcon::Start() {
  symbol = "<size=" + symbolSize + ">X</size>";
  switch (type) {
    case FishIconType::AFKSelect:
      InitAFKSelect();
      InitAFKFrame();
      break;
    case FishIconType::AFKShow: InitAFKShow(); break;
    case FishIconType::Paytable: InitPaytable(); break;
    case FishIconType::MarkPrice:
      if (Odd.Get()) Odd->color = gold;
      break;
    case FishIconType::None: break;
  }
}

void FishIcon::OnDestroy() { remove_ = {}; }

// The sprite name is read when the load ends, not when it begins, so a slow atlas still gives the
// sprite of the fish held by then.
void FishIcon::LoadIcon() {
  if (!fishModel) return;
  engine::Handle<FishIcon> self(this);
  AssetsManager::LoadAsset<engine::ui::SpriteAtlas>(
      this, AssetsKey, [self](engine::packages::LoadOperation<engine::ui::SpriteAtlas>& op) {
        // The icon may have gone (or shown another fish) while the atlas loaded.
        FishIcon* icon = self.Get();
        if (icon == nullptr || !icon->fishModel || !op.Succeeded() || !op.Result()) return;
        if (engine::ui::Image* image = icon->Icon.Get())
          image->SetSprite(op.Result()->GetSprite(icon->fishModel->sprite_name));
      });
}

void FishIcon::WriteName() {
  if (!fishModel || Name.Get() == nullptr) return;
  Name->TextID = std::to_string(fishModel->type_id);
  Name->SetText();
}

// Kinds are compared exactly, including the lower-case "king". An unknown kind returns early and
// keeps both the frame and frameLevel as they were; a known kind sets frameLevel even when FrameLv
// has no entry for it.
void FishIcon::InitAFKFrame() {
  if (!fishModel) return;
  const std::string& kind = fishModel->fish_kind;
  int32_t level = kind == "Normal" ? 1 : kind == "Elite" ? 2 : kind == "king" ? 3 : kind == "Special" ? 4 : -1;
  if (level < 0) return;
  frameLevel = level;
  if (Frame.Get() && static_cast<std::size_t>(level) < FrameLv.size())
    Frame->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(FrameLv[static_cast<std::size_t>(level)]));
}

void FishIcon::InitAFKSelect() {
  if (!fishModel) {
    engine::log::Warning("[FishIcon] an auto-play icon without its fish");
    return;
  }
  LoadIcon();
  WriteName();
  Show(Icon.Get(), true);
  if (Name.Get()) Show(Name.Get(), true);
  if (Odd.Get()) Odd->SetText(OddsText(*fishModel, symbol));
  // A fish that is already a target opens as selected. The silent setter is used because a
  // notified change would run OnAFKSelect and broadcast the add a second time.
  if (const PlayerSeat* seat = LocalSeat(); seat != nullptr && seat->isAFKTarget(fishModel->type_id)) {
    if (status.Get()) status->SetTrigger("Selected");
    if (toggle.Get()) toggle->SetIsOnWithoutNotify(true);
  }
  // The flag keeps the listener single if this method runs again; two listeners would broadcast
  // each click twice.
  if (toggle.Get() && !select_listening_) {
    select_listening_ = true;
    toggle->onValueChanged.AddListener(engine::Callback<>::Bind(this, &FishIcon::OnAFKSelect));
  }
  remove_ = TriggerManager::Connect(fish_events::kRemoveAFKTarget,
                                    TriggerCallBack::Bind(this, &FishIcon::RemoveAFKTarget), {});
}

// Runs after the toggle has changed, so isOn() is the player's new choice. The add is broadcast
// whether or not the seat still has room.
void FishIcon::OnAFKSelect() {
  if (!fishModel) return;
  auto data = std::make_shared<AFKSetData>();
  data->type_id = fishModel->type_id;
  // The callback holds a handle rather than this icon, so whoever receives the data can call it
  // after the icon is gone.
  engine::Handle<engine::ui::Toggle> t = toggle;
  data->toggleOff = [t] {
    if (engine::ui::Toggle* tg = t.Get()) tg->SetIsOn(false);
  };
  const bool on = toggle.Get() != nullptr && toggle->isOn();
  if (on) {
    const PlayerSeat* seat = LocalSeat();
    // Counted before the broadcast below: with 5 targets there is room for a sixth and the look
    // changes, with 6 it stays as it is.
    if (status.Get() && seat != nullptr && seat->AfkTargetFishTypeMap.size() <= 5) status->SetTrigger("Selected");
    TriggerManager::Broadcast(fish_events::kAddAFKTarget, TriggerType::Trigger, "", engine::Boxed(data));
    TriggerManager::Broadcast(fish_events::kPlay_SE_Confirm, TriggerType::Trigger);
  } else {
    if (status.Get()) status->SetTrigger("Normal");
    TriggerManager::Broadcast(fish_events::kRemoveAFKTarget, TriggerType::Trigger, "", engine::Boxed(data));
    TriggerManager::Broadcast(fish_events::kPlay_SE_Cancel, TriggerType::Trigger);
  }
}

// Uses the notifying setter on purpose: a toggle that was on then runs OnAFKSelect, which sets the
// look back to "Normal". The silent one would leave the icon looking selected.
void FishIcon::RemoveAFKTarget(const std::string&, const engine::Boxed& o) {
  const AFKSetData* d = o.As<AFKSetData>();
  if (d == nullptr || !fishModel || d->type_id != fishModel->type_id) return;
  if (toggle.Get()) toggle->SetIsOn(false);
}

void FishIcon::InitAFKShow() {
  if (TextGroup.Get()) TextGroup->SetActive(true);
  UpdateAFKShow();
  if (toggle.Get()) {
    // A refresh of the target panel runs this again: the listener is kept once.
    const engine::Callback<> listener = engine::Callback<>::Bind(this, &FishIcon::OnAFKShowSelect);
    toggle->onValueChanged.RemoveListener(listener);
    toggle->onValueChanged.AddListener(listener);
    // Without a graphic the toggle shows no check mark; it serves as a plain button, and
    // OnAFKShowSelect never reads its state.
    toggle->graphic = {};
  }
  if (TextRight.Get()) TextRight->SetText(std::to_string(showIndex));
}

// Draws the slot from fishModel alone, so set or clear that first. An empty slot hides sprite,
// name and odds but keeps its frame visible, with entry 0.
void FishIcon::UpdateAFKShow() {
  if (fishModel) {
    LoadIcon();
    WriteName();
    if (Odd.Get()) Odd->SetText(OddsText(*fishModel, symbol));
    Show(Icon.Get(), true);
    if (Name.Get()) Show(Name.Get(), true);
    Show(Odd.Get(), true);
    InitAFKFrame();
  } else {
    Show(Icon.Get(), false);
    if (Name.Get()) Show(Name.Get(), false);
    Show(Odd.Get(), false);
    frameLevel = 0;
    if (Frame.Get() && !FrameLv.empty()) Frame->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(FrameLv[0]));
  }
  Show(Frame.Get(), true);
}

// Only announces the removal; the slot's own fishModel is not touched here.
void FishIcon::OnAFKShowSelect() {
  if (!fishModel) return;
  auto data = std::make_shared<AFKSetData>();
  data->type_id = fishModel->type_id;
  TriggerManager::Broadcast(fish_events::kRemoveAFKTarget, TriggerType::Trigger, "", engine::Boxed(data));
}

void FishIcon::InitPaytable() {
  if (!fishModel) return;
  WriteName();
  if (Odd.Get()) Odd->SetText(OddsText(*fishModel, symbol));
  LoadIcon();
  InitAFKFrame();
}

void FishIcon::SetMarkPriceImage(int32_t id, engine::GameObject* target) {
  if (id == typeID) return;
  const FishModel* model = GameSetting::GetFishModel(id);
  if (model == nullptr || model->odds.empty()) {
    engine::log::Warning("[FishIcon] no price to mark for fish type {}", id);
    return;
  }
  // The tag may be marked in the frame it is first shown, before its own start.
  if (symbol.empty()) symbol = "<size=" + symbolSize + ">X</size>";
  // Ends the earlier timer before a new one starts. A tag marked at 0 s and moved to another fish
  // at 1 s would otherwise vanish at 1.5 s instead of 2.5 s.
  StopAllCoroutines();
  markPriceTarget = engine::Handle<engine::GameObject>(target);
  StartCoroutine(CloseMarkPrice());
  typeID = id;
  fishModel = *model;
  // Plain number text of the first value only, so 2.5 reads "2.5" here and not "2.50" as in
  // OddsText.
  if (Odd.Get()) Odd->SetText(symbol + engine::ToString(static_cast<double>(model->odds[0])));
  InitAFKFrame();
}

// The target is cleared before the move, otherwise the next Update would put the tag back beside
// the fish. The tag is moved aside, not deactivated.
engine::Routine FishIcon::CloseMarkPrice() {
  co_await engine::WaitForSeconds{1.5f};
  markPriceTarget = {};
  transform().localPosition = {-1000, 0, 0};
}

// Adds local positions, so tag and target need parents with matching coordinates: a target at
// (300, 100, 0) puts the tag at (175, 150, 0) with the default offset. If the target disappears,
// the tag rests at its last place until CloseMarkPrice moves it.
void FishIcon::Update() {
  if (type != FishIconType::MarkPrice) return;
  if (engine::GameObject* target = markPriceTarget.Get())
    transform().localPosition = target->transform().localPosition + PriceOffset;
}

// ---- pay table ----

void Payout::ReadFields(engine::Fields& f) {
  f.Read("SpawnType", SpawnType);
  f.Read("FishIconPrefab", FishIconPrefab);
  f.Read("SpawnRoot", SpawnRoot);
}

// SpawnType is the outer loop, so icons are grouped in its order; a kind listed twice would appear
// twice, and a kind not listed is left out.
void Payout::Awake() {
  const GameSetting* setting = GameSetting::GetInstance();
  if (setting == nullptr || !setting->Themedata) {
    engine::log::Warning("[Payout] no theme; the pay table stays empty");
    return;
  }
  engine::GameObject* root = SpawnRoot.Get() ? SpawnRoot.Get() : &gameObject();
  for (const std::string& kind : SpawnType)
    for (const auto& [id, model] : setting->Themedata->fish_model_dic) {
      if (model.fish_kind != kind) continue;
      engine::GameObject* made = engine::Instantiate(FishIconPrefab, &root->transform());
      FishIcon* icon = made != nullptr ? made->GetComponent<FishIcon>() : nullptr;
      // A template without the component would fail for every fish, so building stops at the first
      // one.
      if (icon == nullptr) {
        engine::log::Error("[Payout] the icon template has no FishIcon");
        return;
      }
      made->transform().localPosition = {0, 0, 0};
      made->transform().localScale = {1, 1, 1};
      // Both values must be set before the icon's Start, which picks InitPaytable by the type and
      // draws from the model.
      icon->type = FishIconType::Paytable;
      icon->fishModel = model;
    }
}

void Payout::OnEnable() { TriggerManager::Broadcast(TriggerCurrentLanguage, TriggerType::Trigger, TableLanguage()); }

void RegisterFishIconTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<FishIcon>("FishIcon");
  components.Register<Payout>("Payout");
  components.Register<FishAnnounceSpawner>("FishAnnounceSpawner");
  components.Register<FishAnnounceUI>("FishAnnounceUI");
  components.Register<FishAnnounceContent>("FishAnnounceContent");
}

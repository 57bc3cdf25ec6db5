/*
 * Computes canvas sorting orders for the layers of a slot scene and moves objects under the right
 * layer roots. Handlers register their objects with the live LayerManager in Start, while
 * AttachToRoot waits until the end of the frame before it looks a root up, so the order in which
 * objects start within a frame does not matter. SlotUIManager uses that path for the skin objects
 * it instantiates, then dresses the buttons. The layer settings and the two live instances are
 * kept in function-local statics, which the components reach through Instance().
 */
#include "slot/session/slot_layers.h"

#include <cmath>
#include <utility>

#include "engine/log.h"
#include "engine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/input.h"
#include "engine/world.h"
#include "framework/ui/ui_fields.h"
#include "slot/engine/components/slot_game_manager.h"
#include "slot/engine/slot_utility.h"

namespace {

// clang-format off
constexpr std::array<std::string_view, 16> kLayerNames{
    "L01_Background", "L02_InnerIcon", "L03_Spacing", "L04_InnerFrame", "L05_Spacing", "L06_Center",
    "L07_Spacing", "L08_OutterMotion", "L09_Spacing", "L10_OutterFrame", "L11_Spacing", "L12_Foreground",
    "Top250", "Top275", "Top300", "Mask500"};
// clang-format on

SlotLayerConfig& ConfigInForce() {
  // Built on first use, so it is ready however early a caller asks. It is returned by reference
  // because SetInstance assigns through it.
  static SlotLayerConfig config;
  return config;
}

// Returns a reference to the pointer itself, so Awake and OnDestroy can set and clear it through
// the call.
LayerManager*& LiveManager() {
  static LayerManager* manager = nullptr;
  return manager;
}

SlotUIManager*& LiveSkinLoader() {
  static SlotUIManager* loader = nullptr;
  return loader;
}

// The first object named `name` in the loaded scenes, inactive ones included.
engine::GameObject* FindAnyByName(std::string_view name) {
  engine::GameObject* found = nullptr;
  for (engine::Scene* scene : engine::World::Current().LoadedScenes()) {
    for (engine::GameObject* root : scene->RootObjects()) {
      // The visitor has no way to stop the walk, so the test on found keeps the first match while
      // the rest of the tree is still visited. The search ends after the first root that holds a
      // match.
      root->ForEachInTree([&](engine::GameObject& o) {
        if (!found && o.Name() == name) found = &o;
      });
      if (found) return found;
    }
  }
  return found;
}

}  // namespace

std::optional<SlotLayerType> engine::EnumNames<SlotLayerType>::Parse(std::string_view name) {
  // The position in kLayerNames is the enumerator's value, so the table must stay in enum order:
  // "L06_Center" is found at index 5, which is SlotLayerType::L06_Center. The match is exact,
  // including case.
  for (size_t i = 0; i < kLayerNames.size(); ++i) {
    if (kLayerNames[i] == name) return static_cast<SlotLayerType>(i);
  }
  return std::nullopt;
}

const SlotLayerConfig& SlotLayerConfig::Instance() { return ConfigInForce(); }
void SlotLayerConfig::SetInstance(const SlotLayerConfig& config) { ConfigInForce() = config; }

// LayerOrder, LayerHandler::Start and LayerManager::Root list the same four layers in switches of
// their own, so a new fixed layer has to be added in all of them.
bool IsTopLayer(SlotLayerType type) {
  return type == SlotLayerType::Top250 || type == SlotLayerType::Top275 || type == SlotLayerType::Top300 ||
         type == SlotLayerType::Mask500;
}

// Each machine block G takes R * K orders, starting after block = G * R * K. Most layers are
// placed around the block's middle, B + block, with S widening the gaps between groups, and the
// terms with r give each reel its own order. With G = 1, 5 reels, K = 10 and S = 0, block is 50
// and B is 25: the background gets 51, the centre 75 and the foreground 99. Block 2 then starts at
// 101, above all of block 1.
int32_t LayerOrder(SlotLayerType type, int32_t G, int32_t r, float reelCount, const SlotLayerConfig& config) {
  const int32_t K = config.LayerCountPerReel;
  const int32_t S = config.SpacingValue;
  const int32_t R = static_cast<int32_t>(reelCount);
  // The reel count is multiplied by K before the fraction is cut, while R drops it at once. For
  // 4.5 reels and K = 10, R is 4 but B is 45 / 2 = 22.
  const int32_t B = static_cast<int32_t>(reelCount * static_cast<float>(K)) / 2;
  const int32_t block = G * R * K;
  switch (type) {
    case SlotLayerType::L01_Background: return block + 1;
    // Equals the block's middle minus 2 * R and 2 * S, plus the reel. In the five-reel example the
    // reels get 65 to 69, just below L03 at 70.
    case SlotLayerType::L02_InnerIcon: return B + r + R * (G * K - 2) - 2 * S;
    case SlotLayerType::L03_Spacing: return B - 2 * S + R * (G * K - 1);
    case SlotLayerType::L04_InnerFrame: return B + block + r - S - R;
    case SlotLayerType::L05_Spacing: return B + block - S;
    case SlotLayerType::L06_Center: return B + block;
    case SlotLayerType::L07_Spacing: return B + block + S;
    // The extra 1 lifts reel 0 above L07 even when S is 0: 76 against 75 in the five-reel example.
    case SlotLayerType::L08_OutterMotion: return B + block + S + r + 1;
    case SlotLayerType::L09_Spacing: return B + 2 * S + R * (G * K + 1);
    case SlotLayerType::L10_OutterFrame: return B + block + 2 * S + R + r + 2;
    case SlotLayerType::L11_Spacing: return B + 3 * S + R * (G * K + 2);
    // The last order before the next block's range, so a block's foreground stays below the next
    // block's background.
    case SlotLayerType::L12_Foreground: return R * (G + 1) * K - 1;
    // The top layers ignore block, reel and settings. With 5 reels and K = 10, block 4 ends at
    // 249, so Top250 still lies above it, whereas block 5 starts at 251.
    case SlotLayerType::Top250: return 250;
    case SlotLayerType::Top275: return 275;
    case SlotLayerType::Top300: return 300;
    case SlotLayerType::Mask500: return 500;
  }
  // Reached when a number cast to SlotLayerType matches no enumerator.
  engine::log::Info("未定義Layer>>> Order = 0");
  return 0;
}

// ---- LayerHandler ----

void LayerHandler::ReadFields(engine::Fields& fields) {
  fields.Read("GameOrderIndex", GameOrderIndex);
  fields.Read("_reelIndex", _reelIndex);
  fields.Read("LayerType", LayerType);
  fields.Read("_canvas", _canvas);
}

// Registration has to happen here, in the handler's first frame, so that attachments waiting for
// the end of that frame find this root. The fixed layers skip it because LayerManager::Root takes
// them from its own fields.
void LayerHandler::Start() {
  switch (LayerType) {
    case SlotLayerType::Top250: engine::log::Info("Top Layer250不需註冊層數"); break;
    case SlotLayerType::Top275: engine::log::Info("Top Layer275不需註冊層數"); break;
    case SlotLayerType::Top300: engine::log::Info("Top Layer300不需註冊層數"); break;
    case SlotLayerType::Mask500: engine::log::Info("Top Layer 500不需註冊層數"); break;
    default:
      if (LayerManager* manager = LayerManager::Instance()) {
        manager->RegisitOrderLayer(GameOrderIndex, LayerType, transform(), _reelIndex);
      } else {
        engine::log::Warning("LayerHandler on {}: no LayerManager in the scene", gameObject().Name());
      }
  }
  const SlotGameConfig* config = SlotUtility::HasCurrentSlotConfig() ? SlotUtility::CurrentSlotConfig() : nullptr;
  const float reels = config ? config->Cell_Reel.y : 5.f;  // no machine current: the common 5 reels
  // The same B as in LayerOrder, for example 5 * 10 / 2 = 25. SetOrder does not read these two
  // fields; it works from the configuration again.
  _baseCenter = static_cast<int32_t>(reels * static_cast<float>(SlotLayerConfig::Instance().LayerCountPerReel)) / 2;
  _reelCount = static_cast<int32_t>(reels);
  SetOrder();
}

void LayerHandler::Update() {
  if (!engine::ui::Input::GetKeyDown(engine::ui::KeyCode::O)) return;
  SlotGameManager* session = SlotGameManager::Instance();
  if (session && session->Online()) return;
  SetOrder();
}

// Only the sorting order follows the new values. Called after Start, it leaves the root registered
// under the block index it had then; called before, Start registers the new one.
void LayerHandler::SetGameLayerValues(int32_t layerIndex, int32_t reelIndex) {
  GameOrderIndex = layerIndex;
  _reelIndex = reelIndex;
  SetOrder();
}

// The configuration is looked up on every call, so a repeated call picks up a machine or layer
// settings that changed since the last one. The result is stored even when there is no canvas to
// take it.
void LayerHandler::SetOrder() {
  const SlotGameConfig* config = SlotUtility::HasCurrentSlotConfig() ? SlotUtility::CurrentSlotConfig() : nullptr;
  order_ = LayerOrder(LayerType, GameOrderIndex, _reelIndex, config ? config->Cell_Reel.y : 5.f,
                      SlotLayerConfig::Instance());
  engine::ui::Canvas* canvas = _canvas ? _canvas.Get() : gameObject().GetComponent<engine::ui::Canvas>();
  if (canvas) canvas->sortingOrder = order_;
}

// ---- LayerManager ----

LayerManager* LayerManager::Instance() { return LiveManager(); }

void LayerManager::ReadFields(engine::Fields& fields) {
  fields.Read("_top250", _top250);
  fields.Read("_top275", _top275);
  fields.Read("_top300", _top300);
  fields.Read("_mask500", _mask500);
  fields.Read("_premakeLayer", _premakeLayer);
  fields.Read("_iconRoot", _iconRoot);
}

void LayerManager::Awake() { LiveManager() = this; }

// Clears the pointer only if it still names this manager. If another manager has woken up in the
// meantime, its entry must survive this one's destruction.
void LayerManager::OnDestroy() {
  if (LiveManager() == this) LiveManager() = nullptr;
}

void LayerManager::RegisitOrderLayer(int32_t rootOrder, SlotLayerType type, engine::Transform& layerRoot,
                                     int32_t /*reelIndex*/) {
  const auto index = static_cast<size_t>(type);
  // The fixed layers have values 12 to 15 and the array holds 12 maps, so this test is what turns
  // them away.
  if (index >= layers_.size()) return;
  // operator[] creates an empty handle for a new block index, and only an empty handle is filled.
  // A second handler for the same layer and block, such as one for another reel, therefore does
  // not replace the first root.
  engine::Handle<engine::GameObject>& slot = layers_[index][rootOrder];
  if (!slot) slot = engine::Handle<engine::GameObject>(&layerRoot.gameObject());
}

// Looks up with find so that asking for an unknown block adds no entry. A null result can mean an
// unset fixed root, an unregistered block or a root that no longer exists.
engine::GameObject* LayerManager::Root(SlotLayerType type, int32_t gameOrderIndex) const {
  switch (type) {
    case SlotLayerType::Top250: return _top250.Get();
    case SlotLayerType::Top275: return _top275.Get();
    case SlotLayerType::Top300: return _top300.Get();
    case SlotLayerType::Mask500: return _mask500.Get();
    default: break;
  }
  const auto index = static_cast<size_t>(type);
  if (index >= layers_.size()) return nullptr;
  auto it = layers_[index].find(gameOrderIndex);
  return it == layers_[index].end() ? nullptr : it->second.Get();
}

void LayerManager::AttachToRoot(SlotLayerType type, int32_t gameOrderIndex, engine::Transform& obj,
                                bool worldPositionStays, int32_t /*reelIndex*/) {
  // A handle instead of the reference, because the object may be destroyed before the end of the
  // frame; Attach tests it then.
  engine::Handle<engine::GameObject> target(&obj.gameObject());
  // A coroutine lambda invoked at once: clang 14's fuzzing instrumentation refuses a free
  // coroutine function in an anonymous namespace.
  StartCoroutine([](LayerManager* self, SlotLayerType layer, int32_t order, engine::Handle<engine::GameObject> object,
                    bool stays) -> engine::Routine {
    // Everything the coroutine needs after this wait comes in as a parameter, which is kept in its
    // frame. Captures would belong to the temporary lambda object, which is gone by the time the
    // coroutine resumes.
    co_await engine::EndOfFrame{};
    self->Attach(layer, order, object, stays);
  }(this, type, gameOrderIndex, target, worldPositionStays));
}

void LayerManager::Attach(SlotLayerType type, int32_t gameOrderIndex, engine::Handle<engine::GameObject> obj,
                          bool worldPositionStays) {
  if (!obj) return;
  engine::GameObject* root = Root(type, gameOrderIndex);
  // A layer with no root for the index: the object stays where it is, quietly (a machine without
  // that layer simply does not draw it there).
  if (!root) return;
  obj->transform().SetParent(&root->transform(), worldPositionStays);
}

// ---- LayerHelper ----

void LayerHelper::ReadFields(engine::Fields& fields) {
  fields.Read("_moveAtStart", _moveAtStart);
  fields.Read("_layerType", _layerType);
  fields.Read("_gameOrderIndex", _gameOrderIndex);
  fields.Read("_worldPositionStay", _worldPositionStay);
}

// With _moveAtStart off, the object stays put until something calls AttachToLayer.
void LayerHelper::Start() {
  if (_moveAtStart) AttachToLayer();
}

void LayerHelper::AttachToLayer() {
  LayerManager* manager = LayerManager::Instance();
  if (!manager) {
    engine::log::Error("LayerHelper on {}: no LayerManager in the scene", gameObject().Name());
    return;
  }
  manager->AttachToRoot(_layerType, _gameOrderIndex, transform(), _worldPositionStay);
}

// ---- SlotUIManager ----

void SpinButtonLayoutData::ReadFields(engine::Fields& f) {
  f.Read("Name", Name);
  ReadSpriteField(f, "Sprite", Sprite);
  ReadSpriteField(f, "SpritePressed", SpritePressed);
  f.Read("ButtonObj", ButtonObj);
  f.Read("ButtonPressedObj", ButtonPressedObj);
}

void SlotUIManager::SpinButtonData::ReadFields(engine::Fields& f) {
  f.Read("Name", Name);
  f.Read("Target", Target);
  f.Read("TargetName", TargetName);
}

SlotUIManager* SlotUIManager::Instance() { return LiveSkinLoader(); }

void SlotUIManager::ReadFields(engine::Fields& fields) {
  fields.Read("ButtonList", ButtonList);
  fields.Read("BackGroundObjectRoot", BackGroundObjectRoot);
  fields.Read("SlotFrameObjectRoot", SlotFrameObjectRoot);
  fields.Read("ForeGroundRoot", ForeGroundRoot);
  fields.Read("DressObjectRoot", DressObjectRoot);
}

void SlotUIManager::Awake() { LiveSkinLoader() = this; }

// Like LayerManager, gives up the live pointer only while it is still its own.
void SlotUIManager::OnDestroy() {
  if (LiveSkinLoader() == this) LiveSkinLoader() = nullptr;
}

// The configuration comes first because both later steps read it, and the shared pointer keeps it
// alive as long as the loader holds it. Without one, CreateUI warns and CreateButton returns
// quietly.
void SlotUIManager::Start() {
  _config = SlotUtility::CurrentSlotConfigShared();
  CreateUI();
  CreateButton();
}

void SlotUIManager::CreateUI() {
  if (!_config) {
    engine::log::Warning("SlotUIManager: no machine configuration is current; the machine has no skin");
    return;
  }
  const SlotGameLayoutData& layout = _config->LayoutData;
  LayerManager* layers = LayerManager::Instance();
  // Each skin object is created under this loader and moves to its layer root, for machine block
  // 1, at the end of the frame. Passing false for worldPositionStays keeps its local placement,
  // now relative to the new root.
  auto place = [&](const engine::TemplateRef& ref, SlotLayerType layer, bool unitScale) -> engine::GameObject* {
    engine::GameObject* made = engine::Instantiate(ref, &transform());
    if (!made) return nullptr;
    if (unitScale) made->transform().localScale = engine::Vec3{1, 1, 1};
    if (layers) layers->AttachToRoot(layer, 1, made->transform(), false);
    else engine::log::Error("SlotUIManager: no LayerManager in the scene; {} stays under the skin", made->Name());
    return made;
  };
  if (layout.BackgroundObject.Empty()) {
    engine::log::Info(">>>找不到_config.LayoutData.BackgroundObject");
  } else {
    place(layout.BackgroundObject, SlotLayerType::L01_Background, false);
  }
  if (layout.SlotFrameObject.Empty()) {
    engine::log::Info(">>>找不到_config.LayoutData.SlotFrameObject");
  } else {
    // Machine 118 draws its frame on the centre layer instead of the background layer: order 75
    // instead of 51 with 5 reels and the default settings.
    const bool centre = SlotUtility::CurrentMachine() == 118;
    place(layout.SlotFrameObject, centre ? SlotLayerType::L06_Center : SlotLayerType::L01_Background, true);
  }
  if (layout.ForegroundObject.Empty()) {
    engine::log::Info(">>>找不到_config.LayoutData.ForegroundObject");
  } else {
    place(layout.ForegroundObject, SlotLayerType::L12_Foreground, false);
    const bool reconnecting = SlotUtility::isDisconnect;
    engine::log::Info("是否是断线重连：  {}", reconnecting ? "True" : "False");
    // Looked up after the foreground has been created. The search includes inactive objects, so a
    // bet-level object that is already hidden can be found and shown again. On a reconnect both it
    // and the back button are hidden.
    engine::GameObject* betLevel = FindAnyByName("UISlotBetLevel");
    ButtonInfo = engine::Handle<engine::GameObject>(FindAnyByName("ButtonInfo"));
    if (betLevel) betLevel->SetActive(!reconnecting);
    if (SlotUtility::Hud) SlotUtility::Hud->SetBackButtonActive(!reconnecting);
  }
  if (layout.DressObject.Empty()) {
    engine::log::Info(">>>找不到_config.LayoutDataDressObject");
  } else {
    place(layout.DressObject, SlotLayerType::L11_Spacing, false);
  }
}

void SlotUIManager::CreateButton() {
  // The button art is the machine configuration's.
  const SlotGameConfig* config = _config.get();
  if (!config) return;
  for (const SpinButtonData& entry : ButtonList) {
    const SpinButtonLayoutData* art = nullptr;
    // The first setting with the entry's name wins, and an entry without one is skipped without a
    // log line.
    for (const SpinButtonLayoutData& s : config->SpinButtonSetting) {
      if (s.Name == entry.Name) {
        art = &s;
        break;
      }
    }
    if (!art) continue;
    // A target set in the data takes precedence; the scene-wide search by name runs only without
    // it.
    engine::GameObject* target = entry.Target ? entry.Target.Get() : nullptr;
    if (!target && !entry.TargetName.empty()) target = FindAnyByName(entry.TargetName);
    if (!target) {
      engine::log::Warning("SlotUIManager: no button \"{}\" for the art \"{}\"",
                           entry.TargetName.empty() ? "(unset)" : entry.TargetName, entry.Name);
      continue;
    }
    // A picture takes precedence over an art object, so ButtonObj is used only when Sprite is
    // null.
    if (art->Sprite) {
      auto* image = engine::GameObject::Create("Image", &target->transform());
      engine::RectData& rect = image->transform().Rect();
      // Anchors from corner to corner with a zero sizeDelta make the picture exactly as large as
      // its button, and it follows when the button is resized: a 200 by 100 button gets a 200 by
      // 100 picture.
      rect.anchorMin = {0, 0};
      rect.anchorMax = {1, 1};
      rect.anchoredPosition = {0, 0};
      rect.sizeDelta = {0, 0};
      image->transform().localPosition = {0, 0, 0};
      image->transform().localScale = {1, 1, 1};
      image->AddComponent<engine::ui::Image>()->SetSprite(art->Sprite);
      // Being the first sibling, the picture is drawn before the button's other children and stays
      // behind them, for example behind a label.
      image->transform().SetAsFirstSibling();
    } else if (!art->ButtonObj.Empty()) {
      if (engine::GameObject* made = engine::Instantiate(art->ButtonObj, &target->transform())) {
        made->transform().localPosition = {0, 0, 0};
        made->transform().localRotation = engine::Quat{};
      }
    } else {
      engine::log::Info(">>> {}找不到樣式資源", entry.Name);
    }
  }
}

/*
 * Runs the fish variant that carries an HP bar and can be barred from being shot. FishManagerF3
 * makes a bar for each placed fish and passes it through createFish to FishF3::init, which ties
 * the two together and settles at once whether the fish can be hit. Later hits go from FishF3::Hit
 * to the bar, while bonus and hit-status events go through CheckHitStatus, which sets CanHit and
 * dims bar and picture together. Material state is only recorded in FishMaterial; ApplyRenderState
 * turns it into a tint on the flat proxy's image. Each frame the bar and Posto2DF3 place
 * themselves on the canvas from the fish's world position.
 */
#include "fish/fishes/fish_f3.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/physics2d.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/world.h"
#include "fish/config/zolv_game.h"
#include "fish/fish_events.h"
#include "fish/fishes/fish_table_port.h"
#include "framework/events/trigger_manager.h"

namespace {

// Bar fraction a hit removes from a free-spin fish.
float FreeSpinDamage(int32_t type) {
  // The bar starts at 1 and stops at 0.03, so type 20002 reaches the floor after about 65 hits
  // (0.97 / 0.015) and type 20005 after about 191, whatever the bet.
  switch (type) {
    case 20002: return 0.015f;
    case 20003: return 0.01f;
    case 20004: return 0.0083f;
    case 20005: return 0.0051f;
    default: return 0.01f;
  }
}

// Without a table the clock reads 0, so callers need no check of their own.
int64_t Now() {
  FishTablePort* t = GetFishTablePort();
  return t ? t->Timestamp() : 0;
}

}  // namespace

// ---- FishMaterial ----

float FishMaterial::GetFloat(const std::string& name) const {
  auto it = floats.find(name);
  return it == floats.end() ? 0.f : it->second;
}

engine::Color FishMaterial::GetColor(const std::string& name) const {
  // White is the neutral default: ApplyRenderState multiplies by this colour, so a material
  // without an entry leaves the tint unchanged.
  auto it = colors.find(name);
  return it == colors.end() ? engine::Color{1, 1, 1, 1} : it->second;
}

// Only the shader name and floats come from data; colours, ints, tags and keywords are filled in
// by ChangeTransparency and SetMaterial.
void FishMaterial::ReadFields(engine::Fields& f) {
  f.Read("shader", shader);
  f.Read("floats", floats);
}

// ---- FishHPBar ----

void FishHPBar::ReadFields(engine::Fields& f) {
  f.Read("BGSlider", BGSlider);
  f.Read("HPSlider", HPSlider);
  f.Read("Pivot", Pivot);
  f.Read("AlphaObj", AlphaObj);
  f.Read("HpImage", HpImage);
  f.Read("HpObj", HpObj);
  f.Read("HPBar", HPBar);
  f.Read("BGBar", BGBar);
  f.Read("FrameSprite", FrameSprite);
  f.Read("KingFishScale", KingFishScale);
  f.Read("BigFishScale", BigFishScale);
  f.Read("SpecialFishScale_Turntable", SpecialFishScale_Turntable);
  f.Read("SpecialFishScale", SpecialFishScale);
  f.Read("NormalFishScale", NormalFishScale);
}

void FishHPBar::Awake() {
  fix_ = TriggerManager::Connect(fish_events::kSetFixHight, TriggerCallBack::Bind(this, &FishHPBar::SetFixHight), {});
}

float FishHPBar::HPValue() const { return HPSlider ? HPSlider->value() : 0.f; }
float FishHPBar::BGValue() const { return BGSlider ? BGSlider->value() : 0.f; }

void FishHPBar::SetFrame(int32_t entry) {
  // The entry is remembered even when no sprite can be shown for it; an index outside FrameSprite
  // leaves the current picture in place.
  frame_ = entry;
  if (!HpImage || entry < 0 || entry >= static_cast<int32_t>(FrameSprite.size())) return;
  HpImage->SetSprite(engine::ui::SpriteAtlasLibrary::FindSprite(FrameSprite[static_cast<std::size_t>(entry)]));
}

void FishHPBar::init(float hp, Fish* f) {
  // Sliders that were not set directly are looked up on their bar objects. If one is still
  // missing, its value reads as 0 and its updates are skipped.
  if (!BGSlider && BGBar) BGSlider = engine::Handle<engine::ui::Slider>(BGBar->GetComponent<engine::ui::Slider>());
  if (!HPSlider && HPBar) HPSlider = engine::Handle<engine::ui::Slider>(HPBar->GetComponent<engine::ui::Slider>());
  if (BGSlider) BGSlider->SetValueWithoutNotify(1);
  if (HPSlider) HPSlider->SetValueWithoutNotify(1);
  HP = hp;
  fish = engine::Handle<Fish>(f);
  const int32_t type = f ? f->TypeID : 0;
  const int32_t odds = f && !f->Odds.empty() ? f->Odds[0] : 0;
  const bool freeSpin = ZolvGame::IsFreeSpinFish(type);
  // Frame and size use different odds limits: a normal fish with odds 600 gets frame 1 but the
  // KingFishScale size. Missing odds count as 0, giving frame 1 and NormalFishScale.
  SetFrame(freeSpin ? 2 : (odds < 700 ? 1 : 0));
  engine::Vec3& scale = freeSpin ? (type == 20005 ? SpecialFishScale_Turntable : SpecialFishScale)
                                 : (odds >= 500   ? KingFishScale
                                    : odds >= 100 ? BigFishScale
                                                  : NormalFishScale);
  // The bar grows with the table canvas; each bar object is set up once, so the factor applies once.
  FishTablePort* table = GetFishTablePort();
  // scale refers to the field itself, so the product is stored. Calling init twice on one bar
  // would scale it twice: a factor of 1.5 would become 2.25.
  scale = scale * (table ? table->CanvasScaleX() : 1.f);
  if (HpObj) HpObj->transform().localScale = scale;
  SetAlpha(1, false);
  lowHp = false;
  CheckRed = false;
  HitTimestamp = Now();
}

float FishHPBar::SpecilDamage() const { return FreeSpinDamage(fish ? fish->TypeID : 0); }

void FishHPBar::hit(double bet) {
  // An inactive bar takes no damage, and its timestamp does not move either.
  if (!gameObject().ActiveInHierarchy()) return;
  const int32_t type = fish ? fish->TypeID : 0;
  // A normal fish loses the bet's share of its value: bet 50 against HP 1000 takes 0.05, so a full
  // bar drops to 0.95. Free-spin fish ignore the bet.
  const float damage = ZolvGame::IsFreeSpinFish(type) ? FreeSpinDamage(type) : static_cast<float>(bet) / HP;
  // The bar never empties by hits: anything not above 0.03 (a fish without value too) stops there.
  const float left = HPValue() - damage;
  // Written as "left > 0.03" so that a NaN from 0 / 0 also fails the test and lands on the floor.
  const float value = left > 0.03f ? left : 0.03f;
  if (HPSlider) HPSlider->SetValueWithoutNotify(value);
  // lowHp makes the switch to frame 3 happen once per life; init clears it.
  if (!lowHp && value < 0.15f) {
    SetFrame(3);
    lowHp = true;
  }
  const int64_t now = Now();
  // In rapid fire the back bar stays behind to show the recent loss, and Update brings it down
  // later. With hits at 1000, 1200 and 1400 it waits until the clock passes 2000. A hit 300 or
  // more after the last one moves both bars together. init also sets the timestamp, so a hit right
  // after spawning counts as rapid.
  if (now - HitTimestamp < 300) {
    CheckRed = true;
  } else {
    if (BGSlider) BGSlider->SetValueWithoutNotify(value);
    CheckRed = false;
  }
  HitTimestamp = now;
}

void FishHPBar::SetAlpha(float a, bool) {
  alpha_ = a;
  for (const auto& h : AlphaObj) {
    if (engine::ui::Image* image = h.Get()) {
      image->color.a = a;
      image->SetVerticesDirty();
    }
  }
}

void FishHPBar::UpgradeRedLine() {
  if (BGSlider) BGSlider->SetValueWithoutNotify(HPValue());
}

void FishHPBar::SetFixHight(const std::string&, const engine::Boxed& obj) {
  // A payload that is not a Vec2 is ignored. The new Pivot takes effect at the next LateUpdate,
  // which adds it to the canvas position.
  if (const auto* v = obj.As<engine::Vec2>()) Pivot = {v->x, v->y, 0};
}

void FishHPBar::Update() {
  if (CheckRed && Now() - HitTimestamp > 600) {
    UpgradeRedLine();
    CheckRed = false;
  }
}

void FishHPBar::LateUpdate() {
  FishTablePort* table = GetFishTablePort();
  Fish* f = fish.Get();
  if (f == nullptr || table == nullptr) return;
  // The bar follows the Center object when the fish has one, otherwise the fish's own origin.
  const engine::Transform& center = f->Center ? f->Center->transform() : f->transform();
  transform().localPosition = table->WorldToCanvasPoint(center.Position()) + Pivot;
}

// ---- FishF3 ----

void FishF3::ReadFields(engine::Fields& f) {
  Fish::ReadFields(f);
  f.Read("ShowPrice", ShowPrice);
  f.Read("PriceOffset", PriceOffset);
  f.Read("Materials", authored_);
}

void FishF3::OnEnable() {
  // Both events share one handler, so the text must mean the same in each. The connections last
  // only while the fish is enabled.
  const auto cb = TriggerCallBack::Bind(this, &FishF3::CheckHitStatus);
  status_.push_back(TriggerManager::Connect(fish_events::kSetBonusGameStatus, cb, cb));
  status_.push_back(TriggerManager::Connect(fish_events::kCheckHitStatus, cb, cb));
}

void FishF3::OnDisable() { status_.clear(); }

void FishF3::init(const std::string& uid, int32_t typeId, std::vector<int32_t> odd, FishGroup* group, int32_t index,
                  FishHPBar* hpBar, bool showHpBar) {
  // The base set-up must come first: the bar's init reads TypeID and Odds from this fish, and the
  // special check below reads TypeID.
  Fish::init(uid, typeId, std::move(odd), group, index);
  HPBar = engine::Handle<FishHPBar>(hpBar);
  if (hpBar && hpBar->HpObj) hpBar->HpObj->SetActive(showHpBar);
  if (hpBar) hpBar->init(betvalue, this);
  isSpecial = ZolvGame::IsFreeSpinFish(TypeID);
  // A pooled fish passes here on each new life, but its materials are taken only once. A special
  // fish keeps an empty list, so it is never tinted through materials.
  if (!collected_) {
    collected_ = true;
    if (!isSpecial) SkinMeshArray = authored_;
  }
  FishTablePort* table = GetFishTablePort();
  // A new fish missed earlier status events, so it applies the current state itself. The text
  // matters only for special fish; normal ones look up the seat's bet.
  CheckHitStatus(table && table->IsBonusGameOpen() ? "True" : "False", {});
}

void FishF3::CheckHitStatus(const std::string& text, const engine::Boxed&) {
  FishTablePort* table = GetFishTablePort();
  if (!table) return;
  if (isSpecial) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower != "true" && lower != "false") {
      engine::log::Warning("[FishF3] \"CheckHitStatus\" with '{}' is neither true nor false; ignored", text);
      return;
    }
    SetHitStatus_Special(lower == "true");
    return;
  }
  // The bet stays 0 without a local seat, with auto cannons, or with fire type 5 or 6. Any fish
  // with a positive betvalue then remains hittable.
  double bet = 0;
  FishSeatPort* seat = table->GetLocalSeat();
  if (seat && !seat->IsAutoCannons() && seat->FireType() != 5 && seat->FireType() != 6) {
    bet = table->GetBetNum(seat->BetID()).value_or(0.0);
  }
  SetHitStatus_Normal({}, engine::Boxed(bet));
}

void FishF3::SetHitStatus_Normal(const std::string&, const engine::Boxed& obj) {
  if (isSpecial) return;
  double bet = 0;
  try {
    bet = engine::ToDouble(obj);
  } catch (const std::exception&) {
    // A payload that cannot be converted to a number leaves the fish's state untouched.
    return;
  }
  // Equality counts as too cheap: at betvalue 100, a bet of 100 dims the fish and blocks hits,
  // while 99 does not.
  const bool tooCheap = bet >= betvalue;
  for (FishMaterial& m : SkinMeshArray) ChangeTransparency(&m, tooCheap);
  // Must follow the loop, because it reads the tags and colours the loop has just written.
  ApplyRenderState();
  if (HPBar) HPBar->SetAlpha(tooCheap ? 0.25f : 1.f, false);
  CanHit = !tooCheap;
}

void FishF3::SetHitStatus_Special(bool status) {
  // This type stays hittable in both states and its bar is not dimmed.
  if (TypeID == 20005) {
    CanHit = true;
    return;
  }
  if (HPBar) HPBar->SetAlpha(status ? 0.25f : 1.f, true);
  CanHit = !status;
}

void FishF3::ChangeTransparency(FishMaterial* material, bool transparent) {
  if (material != nullptr) {
    if (material->shader == kDissolveShader) {
      material->floats["Vector1_CFA9D249"] = transparent ? 0.5f : 1.f;
    } else {
      // SetMaterial below reads _Surface to choose between opaque and transparent, so it has to be
      // written first.
      material->floats["_Surface"] = transparent ? 1.f : 0.f;
      material->colors["_BaseColor"] = transparent ? engine::Color{0.8f, 0.8f, 0.8f, 0.2f} : engine::Color{1, 1, 1, 1};
    }
  }
  SetMaterial(material);
}

void FishF3::SetMaterial(FishMaterial* material) {
  // ChangeTransparency passes a null on, so a null material ends in this exception.
  if (material == nullptr) throw std::invalid_argument("material");
  // Dissolve materials carry their transparency in one float and need no blend state.
  if (material->shader == kDissolveShader) return;
  if (material->GetFloat("_AlphaClip") == 1.f) material->keywords.insert("_ALPHATEST_ON");
  else material->keywords.erase("_ALPHATEST_ON");
  const auto surface = static_cast<int32_t>(material->GetFloat("_Surface"));
  if (surface == static_cast<int32_t>(SurfaceType::Opaque)) {
    material->tags["RenderType"] = "";
    material->ints["_SrcBlend"] = 1;
    material->ints["_DstBlend"] = 0;
    material->ints["_ZWrite"] = 1;
    material->keywords.erase("_ALPHAPREMULTIPLY_ON");
    material->renderQueue = -1;
    material->shadowCaster = true;
    return;
  }
  int32_t src = 0, dst = 0;
  bool premultiply = false;
  // A material without _Blend reads 0 here. On an unknown mode the early return also leaves
  // RenderType alone, so a material that was opaque until now adds no tint in ApplyRenderState.
  switch (static_cast<BlendMode>(static_cast<int32_t>(material->GetFloat("_Blend")))) {
    case BlendMode::Alpha: src = 5, dst = 10; break;
    case BlendMode::Premultiply: src = 1, dst = 10, premultiply = true; break;
    case BlendMode::Additive: src = 1, dst = 1; break;
    case BlendMode::Multiply: src = 2, dst = 0; break;
    default: return;  // an unknown blend leaves the rest as it is
  }
  material->ints["_SrcBlend"] = src;
  material->ints["_DstBlend"] = dst;
  if (premultiply) material->keywords.insert("_ALPHAPREMULTIPLY_ON");
  else material->keywords.erase("_ALPHAPREMULTIPLY_ON");
  material->tags["RenderType"] = "Transparent";
  material->ints["_ZWrite"] = 0;
  material->renderQueue = 3000;
  material->shadowCaster = false;
}

void FishF3::ApplyRenderState() {
  engine::ui::Image* picture = Fish2D ? Fish2D->GetComponent<engine::ui::Image>() : nullptr;
  if (picture == nullptr) return;
  // The picture's own colour is saved once and each tint starts from it; tinting the current
  // colour would darken the fish further with every status change.
  if (!pictureColorKept_) {
    pictureColor_ = picture->color;
    pictureColorKept_ = true;
  }
  engine::Color tint{1, 1, 1, 1};
  for (const FishMaterial& m : SkinMeshArray) {
    if (m.shader == kDissolveShader) {
      // A missing or zero value counts as 1, so it cannot make the picture vanish. Factors
      // multiply: two dissolve materials at 0.5 give alpha 0.25.
      tint.a *= m.GetFloat("Vector1_CFA9D249") > 0 ? m.GetFloat("Vector1_CFA9D249") : 1.f;
    } else if (auto it = m.tags.find("RenderType"); it != m.tags.end() && it->second == "Transparent") {
      const engine::Color c = m.GetColor("_BaseColor");
      tint = {tint.r * c.r, tint.g * c.g, tint.b * c.b, tint.a * c.a};
    }
  }
  picture->color = {pictureColor_.r * tint.r, pictureColor_.g * tint.g, pictureColor_.b * tint.b,
                    pictureColor_.a * tint.a};
  picture->SetVerticesDirty();
}

void FishF3::Hit(double bet, bool islocal) {
  Fish::Hit(bet, islocal);
  if (HPBar) HPBar->hit(bet);
}

void FishF3::OnDie() {
  engine::GameObject* bar = HPBar ? &HPBar->gameObject() : nullptr;
  // The handle is dropped before the base sends the fish back to the pool, so the next life cannot
  // find the old bar. Bars are not pooled; PlaceFish makes a new one.
  HPBar = {};
  Fish::OnDie();
  if (bar) {
    bar->SetActive(false);
    engine::World::Current().MarkDestroy(bar);
  }
}

// ---- Posto2DF3 ----

void Posto2DF3::ReadFields(engine::Fields& f) {
  Posto2D::ReadFields(f);
  // Must follow the base read, which supplies bodySize as the starting value for both view sizes.
  originSize = topOriginSize = curSize = bodySize;
  f.Read("originSize", originSize);
  f.Read("topOriginSize", topOriginSize);
}

void Posto2DF3::LateUpdate() {
  if (!fish2d || !fish2d->ActiveSelf() || !IsActiveAndEnabled()) return;
  FishTablePort* table = GetFishTablePort();
  if (!table) return;
  const engine::Transform& pos3D = transform();
  engine::Transform& p = fish2d->transform();
  engine::Vec3 world;
  engine::Quat rotation;
  pos3D.GetPositionAndRotation(world, rotation);
  if (IsLookDown == 0 || IsLookDown == 1) {
    // Our fish head along their right axis in the table plane (the model's forward axis of a 3D
    // table): the proxy turns with that heading in both views, a turn about z by the heading's
    // angle, made from its half angle and made again only when the heading changed.
    const engine::Vec3 heading = rotation * engine::Vec3{1, 0, 0};
    // lastRight_ starts as the zero vector, which no rotated unit axis equals, so the first frame
    // always computes a rotation.
    if (!(heading == lastRight_)) {
      lastRight_ = heading;
      const float len = std::sqrt(heading.x * heading.x + heading.y * heading.y);
      if (len > 0) {
        // c is the cosine of the heading's angle, and the half-angle formulas avoid trigonometric
        // calls. Heading (0, 1) gives c = 0 and both parts 0.707, a quarter turn; the sign of y
        // picks the direction. A heading straight along z has no angle and gets the identity.
        const float c = heading.x / len;
        const float half = std::sqrt(std::max(0.f, (1 + c) * 0.5f));
        const float sine = std::copysign(std::sqrt(std::max(0.f, (1 - c) * 0.5f)), heading.y);
        rotation_ = engine::Quat{0, 0, sine, half};
      } else {
        rotation_ = engine::Quat::Identity();
      }
    }
    engine::Vec3 center = world;
    if (IsLookDown == 0) {
      // Side view: the centre of the model's own collider, when it has one.
      const uint64_t version = gameObject().ComponentsVersion();
      // The collider is looked up again only when the object's set of components has changed, not
      // every frame.
      if (modelBoxVersion_ != version) {
        modelBoxVersion_ = version;
        modelBox_ = engine::Handle<engine::BoxCollider2D>(gameObject().GetComponent<engine::BoxCollider2D>());
      }
      if (const engine::BoxCollider2D* box = modelBox_.Get()) {
        const engine::Vec2 offset = box->Offset();
        // The offset is added in world axes, without the fish's rotation or scale.
        center = center + engine::Vec3{offset.x, offset.y, 0};
      }
    }
    const engine::Vec3 canvas = table->WorldToCanvasPoint(center);
    vector2 = {canvas.x, canvas.y};
    p.SetRotation(rotation_);
    p.localPosition = {vector2.x, vector2.y, 0};
    curSize = IsLookDown == 1 ? topOriginSize : originSize;
  }
  // Nearer fish get larger proxies: depth 20 gives 2 and depth 80 gives 0.5. At or below 0.001 the
  // last proportion is kept, avoiding a division by zero.
  if (world.z > 1e-3f) proportion = 40.f / world.z;
  // The cached box is fetched again when the proxy object has been replaced.
  if (!box_ || &box_->gameObject() != fish2d.Get())
    box_ = engine::Handle<engine::BoxCollider2D>(fish2d->GetComponent<engine::BoxCollider2D>());
  const engine::Vec2 size{curSize.x * proportion * zoom, curSize.y * proportion * zoom};
  if (engine::BoxCollider2D* box = box_.Get()) {
    // Sizes are written only when they differ, so a fish at constant depth does not touch its
    // collider each frame.
    if (!(box->Size() == size)) box->SetSize(size);
  }
  if (fish2d->transform().IsRect() && !(fish2d->transform().Rect().sizeDelta == size))
    fish2d->transform().Rect().sizeDelta = size;
}

// ---- FishManagerF3 ----

void FishManagerF3::ReadFields(engine::Fields& f) {
  FishManager::ReadFields(f);
  f.Read("FishHPBar", FishHPBarTemplate);
  f.Read("HPRoot", HPRoot);
}

void FishManagerF3::PlaceFish(Fish* fish, engine::Transform* slot, const FishModelData& d,
                              const std::vector<int32_t>& odds, FishGroup* group, int32_t index,
                              const std::string& poolName) {
  FishHPBar* bar = nullptr;
  if (!FishHPBarTemplate.Path().empty()) {
    if (engine::GameObject* o = engine::Instantiate(FishHPBarTemplate, HPRoot ? &HPRoot->transform() : nullptr)) {
      bar = o->GetComponent<FishHPBar>();
    }
  }
  // The bar may be null here, and createFish accepts that. Fish from the "fish_wave" pool get a
  // bar whose HpObj is hidden.
  createFish(fish, slot, d.FishID, d.TypeID, odds, group, index, bar, poolName != "fish_wave");
}

void FishManagerF3::createFish(Fish* cfish, engine::Transform* parent, const std::string& fishid, int32_t typeId,
                               const std::vector<int32_t>& odds, FishGroup* group, int32_t index, FishHPBar* hpBar,
                               bool ShowHpBar) {
  if (auto* f3 = dynamic_cast<FishF3*>(cfish)) {
    // The plain registration places and registers the fish; then it takes its bar and rules.
    FishManager::createFish(cfish, parent, fishid, typeId, odds, group, index);
    f3->init(fishid, typeId, odds, group, index, hpBar, ShowHpBar);
    return;
  }
  // A fish of another class has no place for a bar, so the one just made is destroyed rather than
  // left on the canvas.
  if (hpBar) engine::World::Current().MarkDestroy(&hpBar->gameObject());
  FishManager::createFish(cfish, parent, fishid, typeId, odds, group, index);
}

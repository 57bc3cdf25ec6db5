#include "fish/fishes/fish_f3.h"

#include <algorithm>
#include <cctype>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/world.h"
#include "fish/config/zolv_game.h"
#include "fish/fishes/fish_table_port.h"
#include "framework/events/trigger_manager.h"

namespace {

// Bar fraction a hit removes from a free-spin fish.
float FreeSpinDamage(int32_t type) {
  switch (type) {
    case 20002: return 0.015f;
    case 20003: return 0.01f;
    case 20004: return 0.0083f;
    case 20005: return 0.0051f;
    default: return 0.01f;
  }
}

int64_t Now() {
  FishTablePort* t = GetFishTablePort();
  return t ? t->Timestamp() : 0;
}

}  // namespace

// ---- FishHPBar ----

void FishHPBar::ReadFields(engine::Fields& f) {
  f.Read("Pivot", Pivot);
  f.Read("HpObj", HpObj);
  f.Read("KingFishScale", KingFishScale);
  f.Read("BigFishScale", BigFishScale);
  f.Read("SpecialFishScale_Turntable", SpecialFishScale_Turntable);
  f.Read("SpecialFishScale", SpecialFishScale);
  f.Read("NormalFishScale", NormalFishScale);
}

void FishHPBar::Awake() {
  fix_ = TriggerManager::Connect("SetFixHight", TriggerCallBack::Bind(this, &FishHPBar::SetFixHight), {});
}

void FishHPBar::init(float hp, Fish* f) {
  HPValue = BGValue = 1;
  HP = hp;
  fish = engine::Handle<Fish>(f);
  const int32_t type = f ? f->TypeID : 0;
  const int32_t odds = f && !f->Odds.empty() ? f->Odds[0] : 0;
  const bool freeSpin = ZolvGame::IsFreeSpinFish(type);
  Frame = freeSpin ? 2 : (odds < 700 ? 1 : 0);
  const engine::Vec3 scale = freeSpin ? (type == 20005 ? SpecialFishScale_Turntable : SpecialFishScale)
                                      : (odds >= 500   ? KingFishScale
                                         : odds >= 100 ? BigFishScale
                                                       : NormalFishScale);
  if (HpObj) HpObj->transform().localScale = scale;
  SetAlpha(1, false);
  lowHp = false;
  CheckRed = false;
  HitTimestamp = Now();
}

float FishHPBar::SpecilDamage() const { return FreeSpinDamage(fish ? fish->TypeID : 0); }

void FishHPBar::hit(double bet) {
  if (!gameObject().ActiveInHierarchy()) return;
  const int32_t type = fish ? fish->TypeID : 0;
  float damage = 0;
  if (ZolvGame::IsFreeSpinFish(type)) {
    damage = FreeSpinDamage(type);
  } else if (HP > 0) {
    damage = static_cast<float>(bet) / HP;  // a fish without value loses nothing (no division by 0)
  }
  HPValue = std::max(HPValue - damage, 0.03f);
  if (!lowHp && HPValue < 0.15f) {
    Frame = 3;
    lowHp = true;
  }
  const int64_t now = Now();
  if (now - HitTimestamp < 300) {
    CheckRed = true;
  } else {
    BGValue = HPValue;
    CheckRed = false;
  }
  HitTimestamp = now;
}

void FishHPBar::SetAlpha(float a, bool) { Alpha = a; }

void FishHPBar::UpgradeRedLine() { BGValue = HPValue; }

void FishHPBar::SetFixHight(const std::string&, const engine::Boxed& obj) {
  if (const auto* v = obj.As<engine::Vec2>()) Pivot = {v->x, v->y, 0};
}

void FishHPBar::LateUpdate() {
  if (CheckRed && Now() - HitTimestamp > 600) {
    UpgradeRedLine();
    CheckRed = false;
  }
  FishTablePort* table = GetFishTablePort();
  if (fish && table) transform().localPosition = table->WorldToCanvasPoint(fish->transform().Position()) + Pivot;
}

// ---- FishF3 ----

void FishF3::OnEnable() {
  const auto cb = TriggerCallBack::Bind(this, &FishF3::CheckHitStatus);
  status_.push_back(TriggerManager::Connect("SetBonusGameStatus", cb, cb));
  status_.push_back(TriggerManager::Connect("CheckHitStatus", cb, cb));
}

void FishF3::OnDisable() { status_.clear(); }

void FishF3::init(const std::string& uid, int32_t typeId, std::vector<int32_t> odd, FishGroup* group, int32_t index,
                  FishHPBar* hpBar, bool showHpBar) {
  Fish::init(uid, typeId, std::move(odd), group, index);
  HPBar = engine::Handle<FishHPBar>(hpBar);
  if (hpBar && hpBar->HpObj) hpBar->HpObj->SetActive(showHpBar);
  if (hpBar) hpBar->init(betvalue, this);
  isSpecial = ZolvGame::IsFreeSpinFish(TypeID);
  FishTablePort* table = GetFishTablePort();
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
  double bet = 0;
  FishSeatPort* seat = table->GetLocalSeat();
  if (seat && !seat->IsAutoCannons() && seat->FireType() != 5 && seat->FireType() != 6) {
    bet = table->GetBetNum(seat->BetIndex()).value_or(0.0);
  }
  SetHitStatus_Normal({}, engine::Boxed(bet));
}

void FishF3::SetHitStatus_Normal(const std::string&, const engine::Boxed& obj) {
  if (isSpecial) return;
  double bet = 0;
  try {
    bet = engine::ToDouble(obj);
  } catch (const std::exception&) {
    return;
  }
  const bool tooCheap = bet >= betvalue;
  if (HPBar) HPBar->SetAlpha(tooCheap ? 0.25f : 1.f, false);
  CanHit = !tooCheap;
}

void FishF3::SetHitStatus_Special(bool status) {
  if (TypeID == 20005) {
    CanHit = true;
    return;
  }
  if (HPBar) HPBar->SetAlpha(status ? 0.25f : 1.f, true);
  CanHit = !status;
}

void FishF3::Hit(double bet, bool islocal) {
  Fish::Hit(bet, islocal);
  if (HPBar) HPBar->hit(bet);
}

void FishF3::OnDie() {
  engine::GameObject* bar = HPBar ? &HPBar->gameObject() : nullptr;
  HPBar = {};
  Fish::OnDie();
  if (bar) {
    bar->SetActive(false);
    engine::World::Current().MarkDestroy(bar);
  }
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
  if (hpBar) engine::World::Current().MarkDestroy(&hpBar->gameObject());
  FishManager::createFish(cfish, parent, fishid, typeId, odds, group, index);
}

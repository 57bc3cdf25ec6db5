/*
 * Shows won coins and amounts: particle flights that wait, then draw their coins to a target, and
 * two texts that show a win. A flight takes its record when enabled, a delayed coroutine raises
 * bStartMove, Pull moves the particles, and a second coroutine ends the flight. The recurring
 * variant shares all of this but has its own delay and snaps coins onto the target. The texts work
 * apart from the flights, one fed by its spawn record and the other by an event.
 */
#include "fish/flights/flights.h"

#include <algorithm>

#include "engine/fields.h"
#include "engine/format.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "fish/fish_events.h"
#include "fish/table/game_logic.h"
#include "framework/events/trigger_manager.h"
#include "framework/ui/spawners.h"

// ---- FlyCoin ----

void FlyCoin::ReadFields(engine::Fields& f) {
  FlyObject::ReadFields(f);
  f.Read("LifeSeconds", LifeSeconds);
}

void FlyCoin::TakeFlight() {
  data = TakeSpawnData();
  if (!ps) {
    // The first enable takes the system and its limit; a reused flight keeps that limit.
    if (auto* system = GetComponent<engine::effects::ParticleSystem>()) {
      ps = engine::Handle<engine::effects::ParticleSystem>(system);
      system->maxParticles = data->CoinCount;
    }
  }
  transform().SetPosition(data->Pos);
  targetPos = data->TargetPos;
}

// With a delayTime of 0 or below, Fly does not run: neither win sound is sent and bStartMove is
// not raised here.
void FlyCoin::OnEnable() {
  TakeFlight();
  if (delayTime > 0) StartCoroutine(Fly());
  StartCoroutine(EndWhenDone());
}

engine::Routine FlyCoin::Fly() {
  TriggerManager::Broadcast(fish_events::kSfx_win, TriggerType::Trigger);
  co_await engine::WaitForSeconds{delayTime};
  TriggerManager::Broadcast(fish_events::kSfx_win_collect, TriggerType::Trigger);
  // The particle system may have gone or stopped during the wait, so the handle is resolved again
  // before the pull is allowed.
  if (const engine::effects::ParticleSystem* system = ps.Get(); system != nullptr && system->isPlaying())
    bStartMove = true;
}

// The system must have been seen alive once before its silence ends the flight; otherwise a system
// that has not emitted yet would end it on the first frame. LifeSeconds above 0 caps the wait in
// any case: at 3, with frames of 0.5 seconds, the sixth frame ends it.
engine::Routine FlyCoin::EndWhenDone() {
  float lived = 0;
  bool alive = false;
  for (;;) {
    co_await engine::NextFrame{};
    lived += engine::Time::deltaTime;
    const engine::effects::ParticleSystem* system = ps.Get();
    const bool now = system != nullptr && system->IsAlive();
    if ((alive && !now) || (LifeSeconds > 0 && lived >= LifeSeconds)) break;
    alive = alive || now;
  }
  Done();
}

// Works on a copy of the particles, so the final SetParticles is what makes the moves take effect.
void FlyCoin::Pull(bool snap) {
  engine::effects::ParticleSystem* system = ps.Get();
  if (system == nullptr) return;
  const int n = system->GetParticles(particles);
  const float dt = engine::Time::deltaTime;
  // Positions of a locally simulated system are relative to its transform, so the target must be
  // brought into the same space.
  const engine::Vec3 local = system->simulationSpace == engine::effects::SimulationSpace::Local
                                 ? system->transform().InverseTransformPoint(targetPos)
                                 : targetPos;
  for (int i = 0; i < n; ++i) {
    engine::effects::Particle& p = particles[static_cast<std::size_t>(i)];
    // Clears the particle's own motion, which would otherwise compete with the pull.
    p.velocity = {};
    p.SetAngularVelocity(0);
    const float d = (local - p.position).Length();
    if (d >= triggerDis) {
      // Covers a share of the remaining way per frame: 10 percent at 0.02 seconds. The clamp stops
      // a frame longer than 0.2 seconds from overshooting the target.
      p.position = p.position + (local - p.position) * std::clamp(dt * 5.f, 0.f, 1.f);
      continue;
    }
    if (snap) p.position = local;
    // Only the local player's flight reports arrival, and only when the last particle in the array
    // is within triggerDis.
    if (data && data->IsLocal && i == n - 1) {
      bStartMove = false;
      AnnounceArrival();
    }
  }
  system->SetParticles(particles, n);
}

void FlyCoin::Move() { Pull(false); }

// ---- FlyCoinRec ----

void FlyCoinRec::OnEnable() {
  TakeFlight();
  StartCoroutine(Fly(2.f));
  StartCoroutine(EndWhenDone());
}

engine::Routine FlyCoinRec::Fly(float time) {
  co_await engine::WaitForSeconds{time};
  if (const engine::effects::ParticleSystem* system = ps.Get(); system != nullptr && system->isPlaying())
    bStartMove = true;
}

void FlyCoinRec::Move() { Pull(true); }

// Clears the flag and the timers so that a reused object does not start its next flight with the
// pull already on.
void FlyCoinRec::OnDisable() {
  bStartMove = false;
  StopAllCoroutines();
}

// ---- CoinFX ----

void CoinFX::ReadFields(engine::Fields& f) {
  f.Read("textCom", textCom);
  f.Read("LifeSeconds", LifeSeconds);
}

void CoinFX::OnEnable() {
  const TriggerSpawnData* spawn = GetComponent<TriggerSpawnData>();
  data = spawn != nullptr ? spawn->data.Shared<FlyCoinMsg>() : nullptr;
  if (!data) {
    engine::log::Warning("[CoinFX] '{}' was spawned without a flight record; it shows nothing", name());
    data = std::make_shared<FlyCoinMsg>();
  }
  const engine::Vec3 p = transform().Position();
  // Takes x and y from the record but keeps its own z, and with it its depth in the scene.
  transform().SetPosition({data->Pos.x, data->Pos.y, p.z});
  if (engine::ui::Text* t = textCom.Get())
    t->SetText(GameLogic::CoverToPavilionWinValue(engine::RoundToEven(data->Win, 2), true));
  if (LifeSeconds > 0) engine::Destroy(&gameObject(), LifeSeconds);
}

// ---- CoinSimple ----

void CoinSimple::ReadFields(engine::Fields& f) {
  f.Read("text", text);
  f.Read("EffectTime", EffectTime);
}

void CoinSimple::Awake() {
  event_ = TriggerManager::Connect(fish_events::kCoinSampleData,
                                   TriggerCallBack::Bind(this, &CoinSimple::CoinSampleData), {});
  if (engine::ui::Text* t = text.Get()) t->SetText("");
}

void CoinSimple::OnDestroy() { event_ = {}; }

void CoinSimple::CoinSampleData(const std::string&, const engine::Boxed& o) {
  const double* reward = o.As<double>();
  if (reward == nullptr) {
    engine::log::Warning("[CoinSimple] \"CoinSampleData\" without a reward; ignored");
    return;
  }
  // Stored even while the object is inactive; only the roll needs an active object.
  Reward = *reward;
  if (!gameObject().ActiveInHierarchy()) return;
  // A roll under way stops first, so one roll shows the newest reward from zero.
  if (roll_.Running()) StopCoroutine(roll_);
  roll_ = StartCoroutine(RollNumber());
}

// EffectTime counts steps of 0.1 seconds, not seconds: a reward of 50 with EffectTime 10 climbs by
// 5 ten times in about one second. At 0 the loop is skipped and the full reward shows at once. The
// last assignment sets the exact reward, whatever the sum of steps came to.
engine::Routine CoinSimple::RollNumber() {
  const double step = EffectTime > 0 ? Reward / EffectTime : Reward;
  result = 0;
  for (int i = 0; static_cast<float>(i) < EffectTime; ++i) {
    result += step;
    if (engine::ui::Text* t = text.Get()) t->SetText(GameLogic::CoverToPavilionWinValue(result, true));
    co_await engine::WaitForSeconds{0.1f};
  }
  result = Reward;
  if (engine::ui::Text* t = text.Get()) t->SetText(GameLogic::CoverToPavilionWinValue(Reward, true));
}

void RegisterFlightTypes() {
  engine::ComponentRegistry& components = engine::ComponentRegistry::Instance();
  components.Register<FlyCoin>("FlyCoin", "FlyObject");
  components.Register<FlyCoinRec>("FlyCoinRec", "FlyCoin");
  components.Register<CoinFX>("CoinFX");
  components.Register<CoinSimple>("CoinSimple");
}

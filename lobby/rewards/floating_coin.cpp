/*
 * Flies coin particles along a cubic Bezier curve and runs the service that lends out the flights.
 * A request takes a pooled or new FloatingCoin and gives it gold or silver materials; Launch then
 * sets its finish step, places it, activates it and plays it. While it plays, LateUpdate moves the
 * live particles onto the curve, and once no system is playing it calls OnFinish. That step puts
 * the flight back in the pool, hides the mask and runs the caller's callback last.
 */
#include "lobby/rewards/floating_coin.h"

#include <algorithm>
#include <utility>

#include "engine/format.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "framework/account/player_account_data.h"
#include "framework/events/trigger_id_collection.h"
#include "framework/events/trigger_manager.h"

using Zolv::Varemo::DataStructure::PlayerAccountData;

// ---- the curve ------------------------------------------------------------------------------

CoinCurve CoinCurve::Make(engine::Vec2 from, engine::Vec2 to, float scale, CoinMoveType type,
                          const CoinCurve& previous) {
  // Starts from the previous curve, so a type outside the three cases keeps the earlier control
  // points with the new ends.
  CoinCurve c = previous;
  c.from = from;
  c.to = to;
  // m is the midpoint, h half the chord and n that half turned by 90 degrees. From (0,0) to (10,0)
  // with scale 0.5, m is (5,0) and n is (0,-5), so p is (5,-2.5) and q is (5,2.5). Scale 0 gives a
  // straight path and a negative scale swaps the sides.
  const engine::Vec2 m{(from.x + to.x) / 2, (from.y + to.y) / 2};
  const engine::Vec2 h = to - m;
  const engine::Vec2 n{h.y, -h.x};
  const engine::Vec2 p{m.x + scale * n.x, m.y + scale * n.y};
  const engine::Vec2 q{m.x - scale * n.x, m.y - scale * n.y};
  switch (type) {
    // Control points on opposite sides bend the path one way and then the other, crossing the
    // chord at its midpoint.
    case CoinMoveType::S:
      c.ctrl1 = p;
      c.ctrl2 = q;
      break;
    // With both control points on one side the path is a single arc whose middle reaches three
    // quarters of their offset: 1.875 for an offset of 2.5.
    case CoinMoveType::Left: c.ctrl1 = c.ctrl2 = q; break;
    case CoinMoveType::Right: c.ctrl1 = c.ctrl2 = p; break;
  }
  return c;
}

// The four weights sum to 1, so t = 0 gives exactly `from` and t = 1 exactly `to`; the clamp keeps
// a t out of range from running past the ends.
engine::Vec2 CoinCurve::At(float t) const {
  t = std::clamp(t, 0.f, 1.f);
  const float u = 1 - t;
  const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * from.x + b * ctrl1.x + c * ctrl2.x + d * to.x, a * from.y + b * ctrl1.y + c * ctrl2.y + d * to.y};
}

float CoinCurve::ParticleTime(float startLifetime, float remainingLifetime, float frameSeconds) {
  // Written as a negated test so that NaN is caught along with zero and negative lifetimes; such a
  // particle is put at the end of the curve.
  if (!(startLifetime > 0)) return 1.f;
  return std::clamp((startLifetime - remainingLifetime) + frameSeconds / startLifetime, 0.f, 1.f);
}

// ---- one flight ------------------------------------------------------------------------------

void FloatingCoin::ReadFields(engine::Fields& fields) {
  fields.Read("_particleSets", _particleSets);
  fields.Read("_particleStarts", _particleStarts);
  fields.Read("_particleEnds", _particleEnds);
  fields.Read("_anim", _anim);
  fields.Read("_follower", _follower);
  fields.Read("_particles", _particles);
  fields.Read("_lights01", _lights01);
  fields.Read("_lights02", _lights02);
  fields.Read("_lights03", _lights03);
  fields.Read("_goldMaterial", _goldMaterial);
  fields.Read("_silverMaterial", _silverMaterial);
  fields.Read("_goldLight01Material", _goldLight01Material);
  fields.Read("_silverLight01Material", _silverLight01Material);
  fields.Read("_goldLight02Material", _goldLight02Material);
  fields.Read("_silverLight02Material", _silverLight02Material);
  fields.Read("_goldLight03Material", _goldLight03Material);
  fields.Read("_silverLight03Material", _silverLight03Material);
  fields.Read("_colorG1", _colorG1);
  fields.Read("_colorG2", _colorG2);
  fields.Read("_colorG1_1", _colorG1_1);
  fields.Read("_colorG2_1", _colorG2_1);
  fields.Read("_colorS1", _colorS1);
  fields.Read("_colorS2", _colorS2);
  fields.Read("_changeColor1Particles", _changeColor1Particles);
  fields.Read("_changeColor2Particles", _changeColor2Particles);
}

void FloatingCoin::Awake() {
  for (ParticleSet& set : _particleSets) set.Init();
}

void FloatingCoin::InitData(engine::GameObject* rect, engine::Vec2 from, engine::Vec2 to, float scale,
                            CoinMoveType type) {
  if (UICanvasDeepFollower* follower = _follower.Get()) follower->SetCanvasRect(rect);
  auto place = [](std::vector<engine::Handle<engine::effects::ParticleSystem>>& systems, engine::Vec2 at) {
    for (auto& h : systems) {
      if (engine::effects::ParticleSystem* s = h.Get()) {
        // Only x and y come from the flight; the system keeps its own depth.
        const engine::Vec3 p = s->transform().Position();
        s->transform().SetPosition({at.x, at.y, p.z});
      }
    }
  };
  place(_particleStarts, from);
  place(_particleEnds, to);
  _curveScale = scale;
  _curve = CoinCurve::Make(from, to, scale, type, _curve);
}

// Runs for pooled flights as well as new ones, because a flight last used for gold may now be
// needed for silver.
void FloatingCoin::ChangeMateria(bool isGold) {
  _isGold = isGold;
  // Both the world renderer and the canvas graphic of each object draw with the material.
  auto material = [](std::vector<engine::Handle<engine::GameObject>>& objects, const std::string& name) {
    for (auto& h : objects) {
      engine::GameObject* o = h.Get();
      if (o == nullptr) continue;
      if (auto* r = o->GetComponent<engine::effects::ParticleSystemRenderer>()) r->material = name;
      if (auto* g = o->GetComponent<engine::effects::UIParticle>()) g->material = name;
    }
  };
  material(_particles, isGold ? _goldMaterial : _silverMaterial);
  material(_lights01, isGold ? _goldLight01Material : _silverLight01Material);
  material(_lights02, isGold ? _goldLight02Material : _silverLight02Material);
  material(_lights03, isGold ? _goldLight03Material : _silverLight03Material);
  auto colour = [](std::vector<engine::Handle<engine::effects::ParticleSystem>>& systems, engine::Color a,
                   engine::Color b) {
    for (auto& h : systems) {
      if (engine::effects::ParticleSystem* s = h.Get()) {
        // One random pick serves as both minimum and maximum, so a system starts its particles in
        // a single colour while the systems differ from each other.
        const engine::Color pick = engine::Color::Lerp(a, b, engine::Random::Value());
        s->startColorMin = pick;
        s->startColorMax = pick;
      }
    }
  };
  // Gold has its own colour pair for each of the two groups; silver uses one pair for both.
  if (isGold) {
    colour(_changeColor1Particles, _colorG1, _colorG2);
    colour(_changeColor2Particles, _colorG1_1, _colorG2_1);
  } else {
    colour(_changeColor1Particles, _colorS1, _colorS2);
    colour(_changeColor2Particles, _colorS1, _colorS2);
  }
}

// Needs InitData first: the particles follow whatever curve is stored, which on a reused flight is
// the last one. LateUpdate does nothing until the flag is set here.
void FloatingCoin::Play() {
  _isPlaying = true;
  _anyPlayed = false;
  if (engine::Animator* anim = _anim.Get()) anim->SetTrigger("Play");
  for (ParticleSet& set : _particleSets)
    if (engine::effects::ParticleSystem* s = set.ParticleSys.Get()) s->Play();
}

void FloatingCoin::MoveParticles(ParticleSet& set, float frameSeconds) {
  engine::effects::ParticleSystem* system = set.ParticleSys.Get();
  if (system == nullptr) return;
  // Sizes the buffer again when the system's particle limit has outgrown it. The max with 0
  // matters because a negative limit cast to size_t would become a huge number.
  if (set.Particles.size() < static_cast<size_t>(std::max(system->maxParticles, 0))) set.Init();
  const int count = system->GetParticles(set.Particles);
  const bool world = system->simulationSpace == engine::effects::SimulationSpace::World;
  for (int i = 0; i < count; ++i) {
    engine::effects::Particle& p = set.Particles[static_cast<size_t>(i)];
    // Velocity and spin are cleared so that the curve alone decides where the particle goes.
    p.velocity = {};
    p.SetAngularVelocity(0);
    const engine::Vec2 at = _curve.At(CoinCurve::ParticleTime(p.startLifetime, p.remainingLifetime, frameSeconds));
    // The curve is in world coordinates, while a system that does not simulate in world space
    // holds positions relative to its transform, so the point is converted first.
    const engine::Vec3 point =
        world ? engine::Vec3{at.x, at.y, 0} : system->transform().InverseTransformPoint({at.x, at.y, 0});
    p.position.x = point.x;
    p.position.y = point.y;
  }
  system->SetParticles(set.Particles, count);
}

void FloatingCoin::LateUpdate() {
  if (!_isPlaying) return;
  const float frame = engine::Time::deltaTime;
  bool anyPlaying = false;
  for (ParticleSet& set : _particleSets) {
    engine::effects::ParticleSystem* system = set.ParticleSys.Get();
    if (system == nullptr || !system->isPlaying()) continue;
    anyPlaying = true;
    _anyPlayed = true;
    MoveParticles(set, frame);
  }
  // The flight ends once, when its last system has finished (a flight with no system ends at
  // once): a system that finishes earlier than another does not end it.
  if (anyPlaying) return;
  // Cleared before the callback, so that a callback which plays this flight again is not undone
  // afterwards.
  _isPlaying = false;
  if (OnFinish) {
    // Calls a copy because the finish step set by Launch clears OnFinish while it runs; called
    // directly, it would destroy the function being executed, with its captures.
    std::function<void()> finish = OnFinish;
    finish();
  }
}

// ---- the service -----------------------------------------------------------------------------

void FloatingCoinSystem::ReadFields(engine::Fields& fields) {
  fields.Read("_rootRect", _rootRect);
  fields.Read("_rootCanvas", _rootCanvas);
  fields.Read("_floatinCoinPrefab", _floatinCoinPrefab);
  fields.Read("_coinIcon", _coinIcon);
  fields.Read("_coinSilverIcon", _coinSilverIcon);
  fields.Read("_moneyBar", _moneyBar);
  fields.Read("_moneyBarSilver", _moneyBarSilver);
  fields.Read("_vipLvText", _vipLvText);
  fields.Read("_vipSilverLvText", _vipSilverLvText);
  fields.Read("_moneyGoldText", _moneyGoldText);
  fields.Read("_moneySilverText", _moneySilverText);
  fields.Read("_mask", _mask);
}

void FloatingCoinSystem::Awake() {
  // The first service to wake stays the instance while it lives; a later one does not replace it,
  // and OnDestroy clears the entry only for its owner.
  if (_instance.Get() == nullptr) _instance = this;
  _localData = TriggerManager::Connect(TriggerIDCollection::LobbyUI::UpdateUIPlayerInfoByLocalData,
                                       TriggerCallBack::Bind(this, &FloatingCoinSystem::OnLocalData), {});
}

void FloatingCoinSystem::OnDestroy() {
  _localData.Reset();
  if (_instance.Get() == this) _instance.Reset();
}

// Uses the event purely as a signal and reads the amounts from the account data. Without account
// data the old texts stay.
void FloatingCoinSystem::OnLocalData(const std::string&, const engine::Boxed&) {
  std::shared_ptr<lbyproto::PlayerMeRes> info = PlayerAccountData::PlayerInfo();
  if (!info) return;
  if (auto* t = _moneyGoldText.Get()) t->SetText(engine::Format(info->goldcoin(), "N2"));
  if (auto* t = _moneySilverText.Get()) t->SetText(engine::Format(info->silvercoin(), "N2"));
}

void FloatingCoinSystem::RefreshTexts() {
  std::shared_ptr<lbyproto::PlayerMeRes> info = PlayerAccountData::PlayerInfo();
  if (!info) return;
  if (auto* t = _vipLvText.Get()) t->SetText(info->viplvl());
  if (auto* t = _vipSilverLvText.Get()) t->SetText(info->vipsilver());
  if (auto* t = _moneyGoldText.Get()) t->SetText(engine::Format(info->goldcoin(), "N2"));
  if (auto* t = _moneySilverText.Get()) t->SetText(engine::Format(info->silvercoin(), "N2"));
}

// Switches both bars, so showing one currency hides the other.
void FloatingCoinSystem::ShowBar(bool isGold) {
  if (auto* bar = _moneyBar.Get()) bar->SetActive(isGold);
  if (auto* bar = _moneyBarSilver.Get()) bar->SetActive(!isGold);
}

void FloatingCoinSystem::HideBars() {
  if (auto* bar = _moneyBar.Get()) bar->SetActive(false);
  if (auto* bar = _moneyBarSilver.Get()) bar->SetActive(false);
}

void FloatingCoinSystem::ShowMask(bool on) {
  if (auto* mask = _mask.Get()) mask->SetActive(on);
}

FloatingCoin* FloatingCoinSystem::Take(bool isGold, int32_t sortingOrder) {
  FloatingCoin* coin = nullptr;
  // Takes the flight that has waited longest and drops handles whose flight has been destroyed in
  // the meantime.
  while (!_coinSets.empty() && coin == nullptr) {
    coin = _coinSets.front().Get();
    _coinSets.erase(_coinSets.begin());
  }
  if (coin == nullptr) {
    engine::GameObject* root = _rootRect.Get();
    engine::GameObject* made = engine::Instantiate(_floatinCoinPrefab, root ? &root->transform() : nullptr);
    if (made == nullptr) {
      engine::log::Error("[FloatingCoinSystem] the flight template could not be made");
      return nullptr;
    }
    made->transform().localPosition = {0, 0, 0};
    coin = made->GetComponent<FloatingCoin>();
    if (coin == nullptr) {
      engine::log::Error("[FloatingCoinSystem] the flight template has no FloatingCoin");
      // Removes the unusable copy, which would otherwise stay under the root after each failed
      // request.
      engine::Destroy(made);
      return nullptr;
    }
    ++_made;
  }
  coin->ChangeMateria(isGold);
  // The order is set on the shared root canvas, so the latest request also decides it for flights
  // still in the air.
  if (auto* canvas = _rootCanvas.Get()) canvas->sortingOrder = sortingOrder;
  return coin;
}

void FloatingCoinSystem::Launch(FloatingCoin& coin, engine::Vec2 from, engine::Vec2 to, float scale, CoinMoveType type,
                                bool bars, bool isGold, std::function<void()> onShowFinish, bool maskable) {
  ++_flying;
  if (bars) ShowBar(isGold);
  // The finish step holds handles, not pointers, since the service or the flight may be destroyed
  // before it runs.
  engine::Handle<FloatingCoinSystem> self(this);
  engine::Handle<FloatingCoin> flight(&coin);
  // Flights may overlap; whichever ends first hides the bars and the mask (they follow the
  // latest call, not a count of flights).
  coin.OnFinish = [self, flight, bars, done = std::move(onShowFinish)] {
    FloatingCoin* c = flight.Get();
    if (c != nullptr) c->OnFinish = nullptr;  // the finish step runs once per flight
    if (FloatingCoinSystem* s = self.Get()) {
      --s->_flying;
      // A destroyed flight is not pooled again, though the count of running flights still goes
      // down.
      if (c != nullptr) {
        c->gameObject().SetActive(false);
        s->_coinSets.push_back(flight);
      }
      if (bars) s->HideBars();
      s->ShowMask(false);
    }
    // Comes last, so a callback that starts another flight can reuse this one, and the bar and
    // mask it shows are not hidden by this finish step. It runs even when the service is gone.
    if (done) done();
  };
  // The curve and the end effects are placed before the object becomes active and plays, so a
  // reused flight does not start at its former place.
  coin.InitData(_rootRect.Get(), from, to, scale, type);
  coin.gameObject().SetActive(true);
  coin.Play();
  // Passes false on as well, so a launch without a mask also removes the mask of a flight still
  // running.
  ShowMask(maskable);
}

void FloatingCoinSystem::RetrieveMoney(bool isGold, int32_t sortingOrder, engine::Vec2 from, float scale,
                                       std::function<void()> onShowFinish, bool maskable) {
  // Brings the texts up to date before Launch shows the bar, and does so even when no flight can
  // be made.
  RefreshTexts();
  FloatingCoin* coin = Take(isGold, sortingOrder);
  if (coin == nullptr) {
    // Without a flight the callback runs at once, so a caller waiting for the coins still goes on.
    if (onShowFinish) onShowFinish();
    return;
  }
  engine::GameObject* icon = (isGold ? _coinIcon : _coinSilverIcon).Get();
  // Aims at the icon's current position, read once at launch; with no icon the target is the
  // origin.
  const engine::Vec3 target = icon ? icon->transform().Position() : engine::Vec3{};
  Launch(*coin, from, {target.x, target.y}, scale, CoinMoveType::S, /*bars=*/true, isGold, std::move(onShowFinish),
         maskable);
}

// Unlike RetrieveMoney, takes the target from the caller, shows no money bar and leaves the texts
// alone.
void FloatingCoinSystem::Show(bool isGold, int32_t sortingOrder, engine::Vec2 from, engine::Vec2 to, float scale,
                              std::function<void()> onShowFinish, bool maskable, CoinMoveType type) {
  FloatingCoin* coin = Take(isGold, sortingOrder);
  if (coin == nullptr) {
    if (onShowFinish) onShowFinish();
    return;
  }
  Launch(*coin, from, to, scale, type, /*bars=*/false, isGold, std::move(onShowFinish), maskable);
}

// For callers that may run where no service exists: the callback is then run immediately in place
// of the flight, with a warning in the log.
void FloatingCoinSystem::RetrieveMoneyOrSkip(bool isGold, int32_t sortingOrder, engine::Vec2 from, float scale,
                                             std::function<void()> onDone, bool maskable) {
  if (FloatingCoinSystem* s = Instance()) {
    s->RetrieveMoney(isGold, sortingOrder, from, scale, std::move(onDone), maskable);
    return;
  }
  engine::log::Warning("[FloatingCoinSystem] no coin-flight service here: the coins arrive at once");
  if (onDone) onDone();
}

void FloatingCoinSystem::ShowOrSkip(bool isGold, int32_t sortingOrder, engine::Vec2 from, engine::Vec2 to, float scale,
                                    std::function<void()> onDone, bool maskable, CoinMoveType type) {
  // The callback is moved into Show, so returning here keeps the fallback below from using the
  // emptied function.
  if (FloatingCoinSystem* s = Instance()) {
    s->Show(isGold, sortingOrder, from, to, scale, std::move(onDone), maskable, type);
    return;
  }
  engine::log::Warning("[FloatingCoinSystem] no coin-flight service here: the coins arrive at once");
  if (onDone) onDone();
}

// Matching is exact and case-sensitive: "Left" is accepted, "left" gives nullopt and leaves the
// choice of a default to the caller.
std::optional<CoinMoveType> engine::EnumNames<CoinMoveType>::Parse(std::string_view name) {
  if (name == "S") return CoinMoveType::S;
  if (name == "Left") return CoinMoveType::Left;
  if (name == "Right") return CoinMoveType::Right;
  return std::nullopt;
}

#pragma once
// Coin flights. When the player collects coins, a burst of gold or silver coin particles flies
// along a cubic Bezier curve from the collect button to a money bar's coin icon (or between two
// given points). FloatingCoin is one flight: particle systems whose particles are placed on the
// curve by their age instead of moving by their own physics. FloatingCoinSystem is the
// lobby-wide service: a pool of flights, their colouring, the money bar of the flight's currency
// and the caller's callback once the coins have arrived.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/effects/particle_system.h"
#include "engine/fields.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "framework/flow/screen_adapt.h"
#include "framework/ui/gauges.h"

/// The shape of a flight's curve.
enum class CoinMoveType : int32_t { S = 0, Left = 1, Right = 2 };

/// A flight's cubic Bezier curve.
struct CoinCurve {
  engine::Vec2 from, ctrl1, ctrl2, to;
  /// The curve from `from` to `to` bulging by `scale` of half the distance, shaped by `type`
  /// (an unknown type keeps `previous`'s control points).
  static CoinCurve Make(engine::Vec2 from, engine::Vec2 to, float scale, CoinMoveType type,
                        const CoinCurve& previous = {});
  /// The point at curve time t (clamped to 0..1).
  engine::Vec2 At(float t) const;
  /// A particle's curve time: the seconds it has lived plus the frame's share of its lifetime
  /// (the lived seconds are not divided by the lifetime, so a particle arrives after at most
  /// one second and stays at the end while it lives on).
  static float ParticleTime(float startLifetime, float remainingLifetime, float frameSeconds);
};

/// One coin flight (the component of the flight template).
class FloatingCoin : public engine::Component {
 public:
  /// Run once when the coins have arrived.
  std::function<void()> OnFinish;
  /// The systems whose particles fly.
  std::vector<ParticleSet> _particleSets;
  /// Effects placed at the start and at the end point.
  std::vector<engine::Handle<engine::effects::ParticleSystem>> _particleStarts, _particleEnds;
  /// Trigger "Play".
  engine::Handle<engine::Animator> _anim;
  /// Keeps the flight at its canvas's depth (given the canvas rect by InitData).
  engine::Handle<UICanvasDeepFollower> _follower;
  /// Start-colour ranges of the recoloured systems.
  engine::Color _colorG1{1, 0.85f, 0.2f, 1}, _colorG2{1, 0.7f, 0.1f, 1}, _colorG1_1{1, 0.95f, 0.5f, 1},
      _colorG2_1{1, 0.8f, 0.3f, 1}, _colorS1{0.85f, 0.85f, 0.9f, 1}, _colorS2{0.7f, 0.72f, 0.8f, 1};
  /// Systems recoloured per currency.
  std::vector<engine::Handle<engine::effects::ParticleSystem>> _changeColor1Particles, _changeColor2Particles;
  /// Objects with a particle renderer and a UI particle whose material follows the currency:
  /// the coins, and three kinds of light.
  std::vector<engine::Handle<engine::GameObject>> _particles, _lights01, _lights02, _lights03;
  /// The materials (by name) of the coins and of each kind of light, gold and silver.
  std::string _goldMaterial, _silverMaterial, _goldLight01Material, _silverLight01Material, _goldLight02Material,
      _silverLight02Material, _goldLight03Material, _silverLight03Material;

  /// The flight's curve.
  const CoinCurve& Curve() const { return _curve; }
  /// True while the flight runs.
  bool IsPlaying() const { return _isPlaying; }
  /// Whether the last colouring was gold.
  bool IsGold() const { return _isGold; }

  /// Places the flight on the canvas rect `rect`: start and end effects and the curve from
  /// `from` to `to`.
  void InitData(engine::GameObject* rect, engine::Vec2 from, engine::Vec2 to, float scale, CoinMoveType type);
  /// Colours the flight gold or silver.
  void ChangeMateria(bool isGold);
  /// Starts the flight.
  void Play();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void MoveParticles(ParticleSet& set, float frameSeconds);

  CoinCurve _curve;
  float _curveScale = 0;
  bool _isPlaying = false;
  bool _anyPlayed = false;
  bool _isGold = true;
};

/// The lobby's coin-flight service (a component of the lobby scene).
class FloatingCoinSystem : public engine::Component {
 public:
  /// The live service, or null.
  static FloatingCoinSystem* Instance() { return _instance.Get(); }

  /// Parent of the flights.
  engine::Handle<engine::GameObject> _rootRect;
  /// Canvas of the flights and bars; its sorting order follows the latest flight.
  engine::Handle<engine::ui::Canvas> _rootCanvas;
  /// The flight template (carries a FloatingCoin).
  engine::TemplateRef _floatinCoinPrefab;
  /// Gold and silver targets on the money bars.
  engine::Handle<engine::GameObject> _coinIcon, _coinSilverIcon;
  /// Gold and silver money bars.
  engine::Handle<engine::GameObject> _moneyBar, _moneyBarSilver;
  /// VIP levels and balances on the bars.
  engine::Handle<engine::ui::Text> _vipLvText, _vipSilverLvText, _moneyGoldText, _moneySilverText;
  /// Input mask during a maskable flight.
  engine::Handle<engine::GameObject> _mask;

  /// A flight from `from` (world) to the gold or silver coin icon, with that money bar shown
  /// until the last bar flight has arrived; `onShowFinish` runs when the coins have arrived.
  void RetrieveMoney(bool isGold, int32_t sortingOrder, engine::Vec2 from, float scale,
                     std::function<void()> onShowFinish, bool maskable);
  /// A flight between two world points, without money bars.
  void Show(bool isGold, int32_t sortingOrder, engine::Vec2 from, engine::Vec2 to, float scale,
            std::function<void()> onShowFinish, bool maskable, CoinMoveType type);

  /// Flights running now.
  int FlyingCount() const { return _flying; }
  /// Idle flights kept for reuse.
  int IdleCount() const { return static_cast<int>(_coinSets.size()); }
  /// Every flight object made so far (idle or flying).
  int MadeCount() const { return _made; }

  /// Flies coins for a caller that may run without the service (a game scene): without a live
  /// service `onDone` runs at once.
  static void RetrieveMoneyOrSkip(bool isGold, int32_t sortingOrder, engine::Vec2 from, float scale,
                                  std::function<void()> onDone, bool maskable);
  /// As RetrieveMoneyOrSkip, between two points.
  static void ShowOrSkip(bool isGold, int32_t sortingOrder, engine::Vec2 from, engine::Vec2 to, float scale,
                         std::function<void()> onDone, bool maskable, CoinMoveType type);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  FloatingCoin* Take(bool isGold, int32_t sortingOrder);
  void Launch(FloatingCoin& coin, engine::Vec2 from, engine::Vec2 to, float scale, CoinMoveType type, bool bars,
              bool isGold, std::function<void()> onShowFinish, bool maskable);
  void RefreshTexts();
  void ShowBar(bool isGold);
  void HideBars();
  void ShowMask(bool on);
  void OnLocalData(const std::string&, const engine::Boxed&);

  static inline engine::Handle<FloatingCoinSystem> _instance;

  std::vector<engine::Handle<FloatingCoin>> _coinSets;
  engine::ScopedConnection _localData;
  int _flying = 0;
  int _made = 0;
};

/// Lets data name the curve shapes.
template <>
struct engine::EnumNames<CoinMoveType> {
  static std::optional<CoinMoveType> Parse(std::string_view name);
};

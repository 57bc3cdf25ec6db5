#pragma once
// Collect controllers: scene components that watch each spin's final panel ("CollectData", sent
// by the reel controller before the reels stop) and, when enough collect icons land on the first
// two reels, start the machine's cash-reel presentation: after 2.5 s of real time the idle reels
// are re-skinned and "CashReelSpin" tells the scene to play it. A reset ("ResetReel", and the
// start of every scan) withdraws the presentation; a cash-reel start still waiting runs on.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/effects/particle_system.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/text.h"

class SlotReel;

/// One collect rule: icon `SpriteIndex` is collected, `CollectCount` of them start the cash reels.
struct listCollectObjData {
  int32_t SpriteIndex = 0;
  int32_t CollectCount = 0;
  void ReadFields(engine::Fields& f);
};

/// Base of the collect controllers: the "CollectData" binding, the panel in hand, the rules.
class SlotCollectBase : public engine::Component {
 public:
  /// The designer's collect rules.
  std::vector<listCollectObjData> listCollectObjDatas;
  /// Icon to required count (the first rule of an icon wins).
  std::map<int32_t, int32_t> listCollectObj;
  /// Icon to the count met in the current scan.
  std::map<int32_t, int32_t> aleardyCollectObjs;
  /// World positions of the visible cells, reel by reel (three per reel).
  std::vector<engine::Vec3> _reelPos;
  /// The reel controller's reels.
  std::vector<engine::Handle<SlotReel>> _reelList;
  /// The panel of the spin in hand (row-major).
  std::vector<int32_t> reelData;

  /// Builds the rule table and the cell positions.
  virtual void Init();
  /// "CollectData": keeps the panel, logs it and scans it.
  virtual void SetCollectData(const std::string& s, const engine::Boxed& o);
  /// Reacts to the panel in hand (nothing in the base).
  virtual void CheckCollectState() {}
  /// Binds / unbinds the controller's own bus events (nothing in the base).
  virtual void BindEvent() {}
  virtual void UnBindEvent() {}
  /// True while the controller listens to the bus events of BindEvent.
  bool Bound() const { return !bindings_.empty(); }

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// The bindings of BindEvent, dropped by UnBindEvent.
  std::vector<engine::ScopedConnection> bindings_;

 private:
  engine::ScopedConnection collectBinding_;
};

/// The scan shared by the cash-reel controllers: the first distinct collect icon met on reels 0
/// and 1 is counted; every occurrence from the required one on starts the cash-reel routine.
class SlotCashReelCollect : public SlotCollectBase {
 public:
  /// Scan positions (3 x reel + row) at which the tracked icon was met.
  std::vector<int32_t> godIndex;

  void CheckCollectState() override;
  void BindEvent() override;
  void UnBindEvent() override { bindings_.clear(); }
  /// "ResetReel": withdraws the presentation and clears the scan (a waiting cash-reel start
  /// still runs).
  virtual void ResetReels(const std::string& s, const engine::Boxed& o);
  /// The cash-reel routine for collect icon `SpriteIndex`.
  virtual engine::Routine CashReelSpin(int32_t SpriteIndex);
  /// True while a cash-reel routine is running.
  bool CashReelPending() const { return pendingCashReels_ > 0; }

 protected:
  /// The first collect icon of a scan was recorded.
  virtual void OnFirstCollect(int32_t /*icon*/) {}
  /// The icon reached its count (before the routine starts).
  virtual void OnCollectReached(int32_t /*icon*/) {}

  /// Cash-reel starts still waiting their 2.5 s (a reset does not withdraw them); each routine
  /// counts itself off when its wait is over.
  int pendingCashReels_ = 0;
};

/// The Dragon machine's controller: the scan, a win-multiplier label and rising stop sounds.
class SlotDragonCollectController : public SlotCashReelCollect {
 public:
  /// The multiplier label.
  engine::Handle<engine::ui::Text> MultiWild;
  /// Played before the multiplier shows.
  engine::Handle<engine::effects::ParticleSystem> MultiWildEffect;
  /// Position in the stop-sound sequence.
  int32_t SFCount = 0;
  /// The stop-sound suffixes.
  std::vector<int32_t> SFXID{6, 7, 8};

  void Init() override;
  void BindEvent() override;
  void ResetReels(const std::string& s, const engine::Boxed& o) override;
  /// "ShowMultiWild": the multiplier as text ("-1" clears the label).
  void ShowMultiWild(const std::string& s, const engine::Boxed& o);
  /// "ListenSingleReel": a landing reel with icon 12 plays the next stop sound.
  void ListenSingleReel(const std::string& s, const engine::Boxed& o);

  void ReadFields(engine::Fields& fields) override;

 private:
  engine::RoutineHandle multiWild_;
};

/// The JTW machine's controller: the scan and the cash reels only.
class JTWCollectController : public SlotCashReelCollect {};

/// The Mine machine's controller: exactly as the JTW one.
class SlotMineCollectController : public SlotCashReelCollect {};

/// The Egypt machine's controller: colour cash reels (icons 0 to 3), the cash-reel stop schedule,
/// the colour's skin for icon 12 and trails over the collected cells.
class EgyptCollectController : public SlotCashReelCollect {
 public:
  /// One cash-reel skin per colour, by icon ID.
  std::vector<engine::Handle<engine::GameObject>> cashReel;
  /// One trail per collected cell, and the big trail.
  std::vector<engine::Handle<engine::Animator>> smallTrail;
  engine::Handle<engine::Animator> bigTrail;
  /// Icon 12's picture ("Atlas/Sprite") and animated object (template path) per colour.
  std::vector<std::string> iconSprite;
  std::vector<std::string> iconObj;

  void ResetReels(const std::string& s, const engine::Boxed& o) override;
  engine::Routine CashReelSpin(int32_t SpriteIndex) override;
  /// Shows the cash-reel skin of `icon` only.
  void ChangeColor(int32_t icon);
  /// The trail trigger of a colour icon ("" for others).
  static const char* ColorName(int32_t icon);

  void ReadFields(engine::Fields& fields) override;

 protected:
  void OnFirstCollect(int32_t icon) override { ChangeColor(icon); }
  void OnCollectReached(int32_t icon) override;
};

/// The Jack machine's controller: collects nothing; "SlotJackSceneEffect" plays its scene effect.
class SlotJackCollectController : public SlotCollectBase {
 public:
  /// Gets the trigger "Win".
  engine::Handle<engine::Animator> animator;

  void SetCollectData(const std::string&, const engine::Boxed&) override {}
  void BindEvent() override;
  void UnBindEvent() override { bindings_.clear(); }
  /// "SlotJackSceneEffect": the scene effect.
  void SceneEffect(const std::string& s, const engine::Boxed& o);

  void ReadFields(engine::Fields& fields) override;
};

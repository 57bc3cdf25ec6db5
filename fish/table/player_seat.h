#pragma once
// PlayerSeat: one of the four places at a fish table. It shows its player, bet and credit, runs
// the shot modes (normal, auto, auto-play, lock, and the free-shot modes of the seat's skills),
// fires "RequestFire" / "RequestFreeFire" with a `BetData` when the 0.25 s fire period has passed
// and its credit covers the bet, keeps its live bullets (at most 20), aims its cannon and picks
// its targets; robots play in auto-play mode and change their bet from time to time. The table
// controller (GameLogic) builds the seats, seats the players and routes their shots.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/effects/particle_system.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "fish/config/game_setting.h"
#include "fish/effects/extra_bonus_msg.h"
#include "fish/net/fish_records.h"
#include "fish/table/afk_target_map.h"
#include "framework/events/trigger_listener.h"

/// The seat's shot mode.
enum class SeatShotType : int32_t {
  NormalShot = 1,
  AutoShot = 2,
  AFKShot = 3,
  LockShot = 4,
  FreeShotOpen = 5,
  FreeShotFire = 6,
  LotteryOpen = 7,
  Autocannons = 8,
  AutoShot_Autocannons = 9,
};

/// The seat's look.
enum class SeatUIEnum : int32_t { WaitPlayer = 1, LocalPlayer = 2, RemotePlayer = 3, RobotPlayer = 4 };

/// The object of "AddAFKTarget" / "RemoveAFKTarget": a fish type and the toggle that sent it.
struct AFKSetData {
  int32_t type_id = 0;
  /// Switches the sending toggle off (the icon then sends "RemoveAFKTarget"); may be empty.
  std::function<void()> toggleOff;
};

/// A fired bullet as the seat keeps it until it strikes.
struct SeatBullet {
  std::string BulletID;
  bool freespin = false;
  int32_t FreeBulletID = 0;
  std::string TargetFishID, NonTargetFishID;
};

class PlayerSeat;

/// One seat of the fish table.
class PlayerSeat : public engine::Component {
 public:
  // ---- scene references (the seat template) ----
  engine::Handle<engine::ui::Text> PlayName, GoldFlag, BetNum, GoldNum;
  engine::Handle<engine::GameObject> AutoFireFx, FreeShotTimeCount, Cannon2D, Arrow, WaitFire, UI, WaitPlayerObj,
      CannonRoot, AutoCannonsUI, Bottom;
  std::vector<engine::Handle<engine::GameObject>> LocalNodeList, RemoteNodeList, HFlipNodeList, VFlipNodeList;
  /// The seat's cannons by cannon index (children of Cannon2D).
  std::vector<engine::Handle<engine::GameObject>> CannonList;
  engine::Handle<engine::GameObject> MarkLock, Seat3D, SkillCollider;
  /// The skill button's effect: triggered when a skill cannon opens (the button shows), untriggered
  /// when it fires or the free shot closes.
  engine::Handle<TriggerListener> SkillButton;
  /// The seat's coin icon: where win texts and lottery coins land (the seat itself when unset).
  engine::Handle<engine::GameObject> GoldIcon;
  /// World point where the seat's last bullet hit a fish: a skill sign starts its flight there.
  engine::Vec3 FGSignPos{};
  engine::Handle<engine::ui::Text> AutocannonsText;
  std::vector<engine::Handle<engine::GameObject>> FreeShotDisableObjList;
  /// The skill cannons by index (their behaviour comes with the skill cannons themselves).
  std::vector<engine::TemplateRef> CannonSkillPrefab;
  /// The open skill cannon's object, or none.
  engine::Handle<engine::GameObject> CannonSkill;

  bool IsHFlip = false, IsVFlip = false;
  bool IsLocal = false, IsBot = false;
  float MaxAngle = 5;
  int32_t SeatID = 0;
  int32_t BetIndex = 0;
  double BetValue = 0;
  int32_t BetID = 0;
  std::vector<int32_t> BetIDList;
  std::vector<double> BetOneShootLog;
  bool TouchStart = false;
  SeatShotType FireTypeOld = SeatShotType::NormalShot;
  SeatShotType FireType = SeatShotType::NormalShot;
  double RunTurnBonus = 0;
  std::string TargetFishID, NonTargerFishID, PreLockFishID;
  int32_t CannonIndex = 0, CannonIndexOld = 0;
  bool NeedFire = false;
  /// A press in the normal shot mode waits for the fire period: its release does not take it back.
  bool PressShotPending = false;
  float FireRate = 0.25f;
  float NextFire = 0;
  bool IsAutoCannons = false;
  bool AutoCannonsCheckStop = false;
  /// Wall-clock seconds of the last shot or refused shot.
  double StopFireTime = 0;
  /// Wall-clock seconds at which the auto-cannons' idle countdown began.
  double Time = 0;
  int32_t BoomShotCount = 0;
  std::string FreeGameFishID;
  engine::Rng RobotChangeBetRan;
  int64_t RobotCheckBetTime = 0;
  std::map<std::string, SeatBullet> BulletMap;
  AfkTargetMap AfkTargetFishTypeMap;
  std::map<int32_t, FishModel> fish_model;
  bool IsOneShootOpening = false;
  int32_t temptime = -1;
  bool can_show_max_bullet = true;

  /// The live bullets a seat may have.
  static constexpr std::size_t kMaxBullets = 20;
  /// The preference key of the stored auto-play targets.
  static constexpr const char* kAfkTargetKey = "AfkTarget";

  /// The credit (a negative value is stored as 0; the display is not refreshed).
  double Credit() const { return credit_; }
  void SetCredit(double value) { credit_ = value < 0 ? 0 : value; }
  int32_t FreeBuletCount() const { return free_bullets_; }
  void SetFreeBuletCount(int32_t n);

  /// A player sits down (the local player, or a robot with a masked name).
  void sitInSeat(bool isLocal, double credit, const std::string& playername);
  /// Marks the seat as a robot's: auto-play mode.
  void setSeatbot();
  /// The player leaves; the seat waits for a player again.
  void playerLeave();
  /// Building steps of the table controller.
  void init(engine::GameObject* bulletroot, engine::GameObject* seat3d);
  void initFlip();
  /// Shows the credit.
  void updateCredit();
  /// Takes the credit of a fire answer.
  void updateCreditByFire(const fish::RevBetData& answer);
  /// Takes the credit of a kill: online for the local seat the answer's credit, else credit + win.
  void updateCreditByKill(double credit, double win);
  /// Offline: adds a credit change without refreshing the display.
  void updateOfflineCredit(double delta);
  /// Keeps the bullet of an accepted shot; returns it.
  SeatBullet* SpawnBullet(const fish::RevBetData& answer, bool freespin);
  /// A bullet struck or left: its entry goes.
  void RemoveBullet(const std::string& bulletId) { BulletMap.erase(bulletId); }
  /// Reports a bullet's strike on a fish: online for the local seat to the fish server ("3Hit", or
  /// "7FreeHit" for a free bullet), otherwise to the local result simulation, by the route every
  /// bullet reports on (weapons::ReportHit / ReportFreeHit). A free bullet passes special fish
  /// without a report.
  void ReportHit(const SeatBullet& bullet, const std::string& fishId, int32_t typeId);
  /// Seconds a bullet of the seats' own strike flies before it strikes.
  static constexpr float kStrikeSeconds = 0.3f;
  /// Seconds such a bullet that found no fish flies on (looking again each step) before it leaves.
  static constexpr float kMissSeconds = 3.f;
  /// Switches the shown cannon (indices outside the cannon list are refused with a log line).
  void ChangeCannon(int32_t oldIndex, int32_t newIndex);
  /// The cannon of the current hall: 0, 1, 2, 2, 2 for halls 1 to 5.
  static int32_t GetCannonIndex();
  void UpdateBet();
  void UpdateCannon();
  /// Turns the cannon towards a world point, within the aim limits.
  void RotationTo(engine::Vec3 pos);
  /// The current aim in degrees (the cannon holder's rotation about z plus 90).
  float AimAngle() const { return aim_; }
  /// A press (isStart) or release of the local player's pointer.
  void Touch(bool isStart, engine::Vec3 pos);
  /// Enters auto-play mode.
  void StartAFK();
  void BetPlus();
  void BetMinus();
  /// Robots: a random bet for the next 5 to 29 seconds.
  void RobotChangeBet();

  // ---- skills and bonus openings ----
  /// "OpenFreeShot" + seat id: a skill or bonus opens at the seat (one at a time).
  void OpenFreeShot(const std::string& parameter, const engine::Boxed& parameterEx);
  /// The free shot ends: the mode before it comes back.
  void CloseFreeShot();
  /// The skill button: the open skill cannon fires.
  void PressSkillButton();
  /// "BoomSkillEvent" + seat id: the bomb hits up to GameCount fish, each once.
  void BoomSkillEvent(const std::string& s, const engine::Boxed& o);
  /// Killing-shot energy of the current bet from a hit answer (local seat).
  void UpdateOneShoot(double JpPercent, int32_t JackpotType, const engine::Boxed& answer);
  void UpdateHissatsuUI();
  void UpgradeBonusGameValue(const std::string& s, const engine::Boxed& o);
  void SpawnGrandPrize(const std::string& s, const engine::Boxed& o);
  /// "PlayGoldEffect" (local seat): coins arrived; plays `GoldEffect` unless it is playing.
  void PlayGoldEffect(const std::string& s, const engine::Boxed& o);
  /// The coin icons of the seat's credit (local and remote layouts), by the chosen currency.
  engine::Handle<engine::ui::Image> CoinIcon, CoinIconOther;
  /// Shows the chosen currency's coin on `CoinIcon` and `CoinIconOther` once the lobby atlas is loaded.
  void SetIconType();
  /// The grand-prize effects of the seat, by cannon index.
  std::vector<engine::Handle<TriggerListener>> GrandPrizeList;
  /// Played when coins reach the local seat.
  engine::Handle<engine::effects::ParticleSystem> GoldEffect;
  /// Sets the bet to the first bet id of that value (unchanged when none has it).
  void FreeLoginChangBetIndex(double betvalue);
  /// The auto-cannons' countdown step.
  void Reciprocal();
  /// The auto-cannons have no free bullets left: they come off.
  void EndAutoCannons();

  // ---- auto-play targets ----
  bool isAFKTarget(int32_t type_id) const { return AfkTargetFishTypeMap.HasType(type_id); }
  void AddAFKTarget(const std::string& s, const engine::Boxed& o);
  void RemoveAFKTarget(const std::string& s, const engine::Boxed& o);

  // ---- mode events and clicks (local seat) ----
  void OnAutoFire();
  void UnAutoFire();
  void OnAFKFire();
  void UnAFKFire();
  void OnLockFire();
  void UnLockFire();
  /// A click on a fish (its UID and its 2D world position).
  void ClickFish(const std::string& uid, engine::Vec3 pos);
  void DoubleClickFish(const std::string& uid);
  void StopSkill();

  // ---- per-frame steps (public for the table's tests of single steps) ----
  void UpdateFireType();
  void UpdateNormalShot();
  void UpdateRequestFire();
  void UpdateLockShot();
  void UpdateAFKShot();
  void TakeAFKTargetFish();
  void TakeBotAFKTargetFish();
  void TakeBotNonTargetFish();
  void UpdateNonLockShot();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void InitUI(SeatUIEnum type);
  void BindLocalEvents();
  void CheckStopTime();
  void CheckAutoCannonsIdle();
  void OpeningStep();
  void FreeLoginResume();
  /// One pass of the bomb over the registry's fish; returns whether the count was reached.
  bool BombPass(const ExtraBonusMsg& msg, int32_t count);
  static void Show(const engine::Handle<engine::GameObject>& o, bool shown);
  /// The seats' own bullet flight: strikes the target, the untargeted fish or the fish on the aim.
  engine::Routine StrikeLater(std::string bulletId, float aim);
  /// The fish the bullet strikes now, or empty.
  std::string StrikeTarget(const SeatBullet& bullet, float aim, int32_t& typeId) const;
  static void ShowAll(const std::vector<engine::Handle<engine::GameObject>>& list, bool shown);

  double credit_ = 0;
  int32_t free_bullets_ = 0;
  float aim_ = 90;
  bool started_ = false;
  std::vector<engine::ScopedConnection> local_events_;
  engine::ScopedConnection gold_effect_;
  std::vector<engine::ScopedConnection> seat_events_;  // the numbered events, bound on the first sitting
  engine::RoutineHandle bullet_notice_, one_shoot_, resume_;
};

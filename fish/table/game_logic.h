#pragma once
// GameLogic: the controller of one fish table scene. When the scene starts it asks for the hall's
// scenery, builds the four seats around the local player and seats the player; then it keeps the
// table clock, lets robots fill free seats (offline, or online with the `SLotGame` setting; at
// most two at a time), routes every fire request to the fish server ("3Bet" / "7FreeBet") or to
// the local result simulation, applies the fire, credit, clock and logout answers, polls the
// credit every 10 seconds online, turns bullets at the canvas edges, and handles leaving the table
// and loss of focus (60 seconds away online drops the fish connection; coming back then tells the
// player and reconnects from the room lobby).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/boxed.h"
#include "engine/connection.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/random.h"
#include "engine/routine.h"
#include "engine/scene_data.h"
#include "engine/ui/camera.h"
#include "fish/fishes/fish_table_port.h"
#include "fish/table/player_seat.h"

/// Robot timing of one seat id (both 0: the seat is free for a robot).
struct RobotMan {
  /// Unix seconds at which the robot sits down (0: none pending).
  int64_t LoginTime = 0;
  /// Unix seconds after which the robot may leave (0: no robot).
  int64_t PlayTime = 0;
};

/// The fish table's controller (one per table scene). While it is awake it is the table its fish
/// layer swims at (`FishTablePort`, handed in with SetFishTablePort).
class GameLogic : public engine::Component {
 public:
  /// The current table's controller, or nullptr.
  static GameLogic* GetInstance() { return instance_; }

  /// The scene to change to when the player leaves the table.
  std::string _sceneName = "Fish_Lobby";
  /// Content key of each hall's scenery (index = hall - 1).
  std::vector<std::string> _sceneAssetName;
  engine::Handle<engine::ui::Camera> Camera3D, CameraUI;
  /// The table canvas (the fish layer lies on it; without Camera3D its space is the fish space).
  engine::Handle<engine::GameObject> CanvasUI;
  /// One seat.
  engine::TemplateRef PlayerPrefab;
  /// The auto-play target picker, opened over the table.
  engine::TemplateRef AFKSettingPrefab;
  engine::Handle<PlayerSeat> PlayerLocal;
  /// The four seat anchors in table order.
  std::vector<engine::Handle<engine::GameObject>> Seats;
  std::vector<engine::Handle<PlayerSeat>> SeatsCom;
  engine::Handle<engine::GameObject> LockBtn, BulletRoot, MarkPrice, MarkLock, ExplosionObj;
  std::map<int32_t, engine::Handle<PlayerSeat>> SeatComp;
  /// The table's current time: Unix seconds, refreshed every frame.
  int64_t Timestamp = 0;
  bool isReverse = false;
  bool stop_fire = false;
  int32_t pavilion_id = 1;
  std::array<RobotMan, 5> robotarray{};
  std::array<int32_t, 5> robotseatdata = {0, 1, 2, 3, 4};
  int32_t MaxRobot = 4;
  bool IsBonusGameOpen = false;
  engine::Rng rand;
  bool inBackGround = false;
  /// Seconds of focus loss after which the fish connection is dropped online.
  static constexpr float kDisconnectSeconds = 60.f;
  /// Seconds between two credit requests online.
  static constexpr float kCreditPollSeconds = 10.f;

  /// The seat with that id, or nullptr.
  static PlayerSeat* getSeat(int32_t seatid);
  /// The local player's seat.
  PlayerSeat* getLocalPlayerSeat();
  /// The current Unix time in whole seconds on the engine's wall clock.
  static int64_t Now();
  /// Robots play at this table (offline, or with the `SLotGame` setting).
  static bool RobotsPlay();

  void SetLoginRobot(int32_t maxplayer);
  void SetRobotTime(int32_t index);
  void checkRobot();

  /// A world position in table canvas coordinates (origin at the centre, 1280 by 720).
  engine::Vec3 WorldToCanvasPoint(engine::Vec3 pos) const;
  /// Turns a bullet back at the canvas edges (with Shake, each frame beyond an edge shakes).
  static void BulletScreenSide(engine::Transform& bullet, bool Shake);
  /// A win as text for the current hall: two decimals in hall 1, none elsewhere, "+" with symbol.
  static std::string CoverToPavilionWinValue(double win, bool symbol);
  /// Drops the fish connection when the application is still in the background.
  void Disconnect();
  /// Leaves the table for the room lobby.
  void ExitGame();
  /// Opens the auto-play target picker (one at a time).
  void OpenAFKSetting();
  /// Shows the price tag of a fish type over the fish's 2D node (the MarkPrice object and its icon).
  void SetMarkPriceIcon(int32_t typeId, engine::GameObject* target);
  /// The table as its fish layer sees it.
  FishTablePort& Port() { return *port_; }
  /// Half width and height of the table canvas (640 by 360 at the design size).
  engine::Vec2 CanvasHalfSize() const;

  // ---- bus handlers ----
  void RequestFire(const std::string& s, const engine::Boxed& o);
  void RequestFreeFire(const std::string& s, const engine::Boxed& o);
  void _3Bet(const std::string& s, const engine::Boxed& o);
  void _3FreeBet(const std::string& s, const engine::Boxed& o);
  void _9GetCredit(const std::string& s, const engine::Boxed& o);
  void _timeCheck(const std::string& s, const engine::Boxed& o);
  void _6logout(const std::string& s, const engine::Boxed& o);
  void SetBonusGameStatus(const std::string& s, const engine::Boxed& o);
  void ShowExplosion(const std::string& s, const engine::Boxed& o);
  void PressFireBullet();
  void ReleaseFireBullet();

  void ReadFields(engine::Fields& fields) override;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;

 private:
  void InitScene();
  void InitSeatComp();
  void bindEvent();
  engine::Routine GetCredit();
  engine::Routine DisconnectLater();
  /// Back in front after the connection was dropped: tell the player, reconnect, room lobby.
  void RecoverDroppedConnection();
  void LogSeats() const;

  static inline GameLogic* instance_ = nullptr;
  std::unique_ptr<FishTablePort> port_;
  std::vector<engine::ScopedConnection> events_;
  engine::RoutineHandle credit_poll_, disconnect_;
  bool dropped_ = false;
  bool unanswered_logged_ = false;
  bool closed_logged_ = false;
  // Shots of the local seat sent since the server last answered one, and whether the server's
  // silence has been told (once until it answers again).
  std::size_t shots_unanswered_ = 0;
  bool silence_logged_ = false;
  // The canvas half size as measured in one frame at one screen size: every fish reads it every
  // frame, and the canvas takes its size from the screen.
  struct HalfSizeMemo {
    int frame = -1;
    int screenWidth = 0, screenHeight = 0;
    const engine::GameObject* canvas = nullptr;
    engine::Vec2 half{};
  };
  mutable HalfSizeMemo half_size_;
};

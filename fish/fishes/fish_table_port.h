#pragma once
// The one seam between a fish table and its fish layer, both ways.
// - `FishTablePort` is what the fish on paths, the registry, the spawner and the local result
//   simulation need of the table they swim at: its clock and hall, its seats, its theme, paths and
//   templates, and its canvas projection. The table controller (GameLogic) implements it and
//   hands it in with SetFishTablePort; while none is set the fish layer's parts do nothing.
// - `FishLayerPort` is what the table and its seats need of the fish layer: the live fish they aim
//   at and strike with skills, the spawner's state, and the local result simulation that answers
//   every shot and hit the fish server does not take. The fish layer (`FishLayer`, on the layer
//   template's root) implements it and hands it in with SetFishLayerPort while it is awake.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "fish/fishes/fish_theme.h"
#include "fish/net/fish_records.h"

namespace engine {
class Path;
class GameObject;
}  // namespace engine

/// One seat at the table as the fish game sees it.
class FishSeatPort {
 public:
  virtual ~FishSeatPort() = default;
  /// The seat's id.
  virtual int32_t SeatID() const = 0;
  /// True for the local player's seat.
  virtual bool IsLocal() const = 0;
  /// True for a robot seat.
  virtual bool IsBot() const = 0;
  /// True while the seat plays with its auto-cannons.
  virtual bool IsAutoCannons() const = 0;
  /// The seat's shot mode (5 to 8 are the free-shot and lottery modes).
  virtual int32_t FireType() const = 0;
  /// The seat's credit.
  virtual double Credit() const = 0;
  /// Sets the seat's credit (never below 0).
  virtual void SetCredit(double credit) = 0;
  /// The seat's bet position.
  virtual int32_t BetIndex() const = 0;
  /// The id of the seat's current bet (the key of the theme's bet values).
  virtual int32_t BetID() const = 0;
  /// Applies the credit of a kill (online local seat: the answer's credit; else adds the win).
  virtual void updateCreditByKill(const fish::HitDataResponse& kill) = 0;
  /// Adds an offline bonus win.
  virtual void updateOfflineCredit(double win) = 0;
  /// Killing-shot energy of a normal hit.
  virtual void UpdateOneShoot(const fish::HitDataResponse& hit) = 0;
  /// World position of the seat's coin icon.
  virtual engine::Vec3 GoldIconPosition() const = 0;
  /// Name of the seat's object.
  virtual std::string SeatName() const = 0;
};

/// The table the fish swim at.
class FishTablePort {
 public:
  virtual ~FishTablePort() = default;
  /// The table clock: whole Unix seconds, refreshed every frame.
  virtual int64_t Timestamp() const = 0;
  /// The table's UTC time in milliseconds (the spawner's waits).
  virtual int64_t CurrentTimeMillis() const = 0;
  /// True when the table plays against the fish server.
  virtual bool Online() const = 0;
  /// Server time minus client time in seconds (online only).
  virtual int64_t TimeOffset() const = 0;
  /// The table's reverse flag (the view turned for the seats across).
  virtual bool IsReverse() const = 0;
  /// The 1-based hall.
  virtual int32_t PavilionId() const = 0;
  /// The player's hall mode (index of the mode group lists).
  virtual int32_t PavilionMode() const = 0;
  /// True while a bonus game is open at the table.
  virtual bool IsBonusGameOpen() const = 0;
  /// The seat with that id, or nullptr.
  virtual FishSeatPort* GetSeat(int32_t seatId) = 0;
  /// The local player's seat, or nullptr.
  virtual FishSeatPort* GetLocalSeat() = 0;
  /// The theme records (owned by the configuration).
  virtual fishes::ThemeRecords& Theme() = 0;
  /// Money value of a bet id; nullopt (after a log line) when there is none.
  virtual std::optional<double> GetBetNum(int32_t betId) = 0;
  /// Coin value of a hall (0 outside 1..5).
  virtual float GetSenceValue(int32_t hall) = 0;
  /// The path of a path id, or nullptr (after ">>> Not find Id : <id>").
  virtual const engine::Path* GetPath(int32_t pathId) = 0;
  /// Template resource of a fish type, or empty (after ">>> Not find Id : <id>").
  virtual std::string FishTemplate(int32_t typeId) = 0;
  /// Template resource of a group formation, or empty.
  virtual std::string GroupTemplate(int32_t formationId) = 0;
  /// Maps a 3D point to the centred table canvas (1280 x 720).
  virtual engine::Vec3 WorldToCanvasPoint(engine::Vec3 world) const = 0;
  /// Half width and height of the visible canvas.
  virtual engine::Vec2 CanvasHalfSize() const = 0;
  /// The x component of the table canvas's local scale (the health bars grow with it).
  virtual float CanvasScaleX() const = 0;
  /// Shows the price mark of a fish type beside its proxy.
  virtual void SetMarkPriceIcon(int32_t /*typeId*/, engine::GameObject* /*proxy*/) {}
};

/// The table port in use, or nullptr.
FishTablePort* GetFishTablePort();
/// Hands in the table port (not owned; nullptr to clear).
void SetFishTablePort(FishTablePort* port);

/// One live fish as the table's seats judge it for aiming and skills.
struct FishView {
  std::string UID;
  int32_t TypeID = 0;
  /// World position of the fish's flat proxy (the aim point).
  engine::Vec3 Position;
  bool IsDead = false;
  bool NotInScreen = false;
  /// The fish may be chosen as a target now (on screen, alive, hittable).
  bool IsTarget = true;
  /// The fish object still exists.
  bool HasObject = true;
};

/// The fish layer of a table as the table and its seats see it.
class FishLayerPort {
 public:
  virtual ~FishLayerPort() = default;
  /// Every registered fish, in the registry's order.
  virtual std::vector<FishView> Registered() const = 0;
  /// The fish of the current game, in list order.
  virtual std::vector<FishView> CurrentGame() const = 0;
  /// The registered fish with that id, if it is alive in the registry.
  virtual std::optional<FishView> FindFish(const std::string& uid) const = 0;
  /// How many fish Registered() would list, and the one at `index` in its order; a layer that
  /// can answer without building every fish's view overrides them (seats ask every frame).
  virtual std::size_t RegisteredCount() const { return Registered().size(); }
  virtual std::optional<FishView> RegisteredAt(std::size_t index) const {
    std::vector<FishView> all = Registered();
    if (index >= all.size()) return std::nullopt;
    return std::move(all[index]);
  }
  /// The local spawner is in its pool state.
  virtual bool SpawnerInPoolState() const = 0;
  /// A fish's hit reaction to a shot or skill of a seat (a local hit shows the price mark).
  virtual void HitFish(const std::string& uid, double bet, bool islocal) = 0;
  /// The local result simulation: a paid shot, answered as "3Bet" (no answer without the credit).
  virtual void Bet(const fish::BetData& request) = 0;
  /// The local result simulation: an auto-cannon free shot, answered as "7FreeBet".
  virtual void FreeSpinBet(const fish::BetData& request) = 0;
  /// The local result simulation: a normal bullet's hit, answered as "3Hit".
  virtual void Hit(const fish::HitDataRequest& request) = 0;
  /// The local result simulation: a free-shot bullet's hit, answered as "7FreeHit".
  virtual void FreeHit(const fish::FreeSpinData& request) = 0;
  /// The local result simulation: a bomb, drill or laser hit, answered as "8FreeSpin".
  virtual void FreeSpinHit(const fish::FreeSpinData& request) = 0;
  /// The local result simulation: a thunder strike or its final report, answered as "8BonusHit".
  virtual void FreeBonusHit(const fish::BonusHitRequest& request) = 0;
  /// The local result simulation: a killing-shot strike or its final report, answered as "8MustKill".
  virtual void FreeMustKillHit(const fish::MustKillRequest& request) = 0;
};

/// The fish layer port in use, or nullptr (a table without fish).
FishLayerPort* GetFishLayerPort();
/// Hands in the fish layer port (not owned; nullptr to clear).
void SetFishLayerPort(FishLayerPort* port);

namespace fishes {
/// The shipped fish template of a type: "FishGame/Fish/<id>", or empty after ">>> Not find Id : <id>".
std::string DefaultFishTemplate(int32_t typeId);
/// The shipped group template of a formation: "FishGame/FishGroup/<id>", or empty after the same line.
std::string DefaultGroupTemplate(int32_t formationId);
/// The shipped path of a path id ("FishGame/FishPath/<id>"), read once; nullptr after the same line.
const engine::Path* DefaultPath(int32_t pathId);
}  // namespace fishes

namespace fishes {
/// The shipped fish template of a type on the HP-bar table: "FishGame/FishF3/<id>", or empty.
std::string DefaultFishF3Template(int32_t typeId);
}  // namespace fishes

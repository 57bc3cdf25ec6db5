#pragma once
// What the table's weapons share: where a hit report goes (the fish server for the local seat
// online, else the local result simulation behind the table's fish layer port; the seats' own
// stand-in strike reports through the same route), the table canvas and its scale factor, the bullet
// root, pooled weapon objects, headings in the table plane, and the seat's free-bet value.
#include <cstdint>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_data.h"
#include "fish/net/fish_records.h"

class PlayerSeat;
class Fish;
struct ExtraBonusMsg;

namespace weapons {

/// True when a report of this seat goes to the fish server: online and the local seat.
bool SendsToServer(const PlayerSeat* seat);

/// A normal bullet's strike: "3Hit", or the local simulation.
void ReportHit(const PlayerSeat* seat, const fish::HitDataRequest& request);
/// A free bullet's strike: "7FreeHit", or the local simulation.
void ReportFreeHit(const PlayerSeat* seat, const fish::FreeSpinData& request);
/// A drill or laser strike: "8FreeSpin", or the local simulation.
void ReportFreeSpin(const PlayerSeat* seat, const fish::FreeSpinData& request);
/// A thunder strike or its final report: "8BonusHit", or the local simulation.
void ReportBonusHit(const PlayerSeat* seat, const fish::BonusHitRequest& request);
/// A killing-shot strike or its final report: "8MustKill", or the local simulation.
void ReportMustKill(const PlayerSeat* seat, const fish::MustKillRequest& request);

/// The table canvas (the table controller's object), or nullptr.
engine::GameObject* TableCanvas();
/// Canvas width divided by the design width (`defaultScreenWidth`); 1 without a table.
float CanvasScale();
/// The table's bullet root, or nullptr.
engine::Transform* BulletRoot();
/// A pooled object of a template (keyed by the template's name), active, under the bullet root
/// with its world pose kept and its local scale multiplied by the canvas's x scale; nullptr
/// when the template is missing.
engine::GameObject* TakeWeaponObject(const engine::TemplateRef& prefab);
/// Gives a pooled object back (deactivated).
void ReturnToPool(engine::GameObject& obj);

/// Turns an object about z so that its up axis points along `dir` (x, y) in world space.
void SetUpDirection(engine::Transform& t, engine::Vec2 dir);
/// The unit vector from `from` to `to` in x and y (zero when they meet).
engine::Vec2 Direction2D(engine::Vec3 from, engine::Vec2 to);

/// The value of the seat's first bet id (what free strikes are worth); 0 without one.
double FirstBetValue(const PlayerSeat& seat);
/// The seat's first bet id; 0 without one.
int32_t FirstBetId(const PlayerSeat& seat);
/// The first odds value of a fish (0 without odds).
int32_t FirstOdds(const Fish& fish);

/// The seat's cannon fires the bullet of an accepted shot (the seat calls it for each new entry
/// of its bullet map); false when the seat shows no cannon with a bullet.
bool SpawnSeatBullet(PlayerSeat& seat, const std::string& bulletId, const std::string& targetId,
                     const std::string& nonTargetId);
/// Hands a freshly made skill cannon its seat, place and message (the seat calls it when it
/// opens a skill); nothing when the object carries no skill cannon.
void InitSkillCannon(engine::GameObject& cannon, PlayerSeat& seat, engine::Vec3 localPosition,
                     const ExtraBonusMsg& message);
/// The seat's skill button was pressed: the skill cannon fires while it counts down (a cannon
/// that has fired already, such as the thunder whose button stays, does not fire again).
void PressSkillCannon(engine::GameObject& cannon);

}  // namespace weapons

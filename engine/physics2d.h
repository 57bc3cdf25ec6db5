#pragma once
// 2D shapes and contacts: circle, box and polygon colliders on objects, reporting when they
// start, keep and stop touching, and overlap queries by point and by shape. Sensors only: no
// rigid bodies, no forces, nothing is pushed apart. Box2D provides the broad phase (its dynamic
// AABB tree) and the shape tests; the world owns one ContactWorld2D.
//
// Contacts step (World::RunFrame, the Contacts phase after LateUpdate, once per frame; none
// while the game is paused with a time scale of 0):
//   1. every enabled collider on an active object reads its object's world pose once (position,
//      rotation and scale through the parent chain, projected on the x/y plane); a collider
//      whose pose, shape and layer did not change keeps its world shape and tree entry;
//   2. moved colliders that left their enlarged tree box are re-inserted and paired with what
//      their box now overlaps;
//   3. each candidate pair whose sides may touch is tested with the exact shapes;
//   4. handlers are called, pairs in a stable order (by the order in which the colliders were
//      enabled, older first; within a pair the older side first): Enter on the step a pair
//      starts touching, Stay on every later step while it touches, Exit on the step it stops.
// A pair with at least one trigger collider reports OnTrigger*2D, a pair of two solid colliders
// OnCollision*2D (a touch report only). Handlers go to every enabled component of the
// collider's object (engine::Component has them as virtuals, empty by default).
//
// Pairs are filtered: two colliders of the same object never pair; the layers of their objects
// must collide in the world's collision matrix (ContactWorld2D::IgnoreLayerCollision) and each
// collider's contactMask must include the other's layer.
//
// Disabling or destroying a collider (or deactivating or destroying its object) ends its pairs
// at once: the other side gets Exit there and then (if it was told Enter), the collider's own
// side gets nothing more. A side whose object is being destroyed or whose scene is unloading is
// never called. Adding, enabling, disabling, moving or destroying colliders inside a handler is
// safe: a collider enabled (or changed) in a handler takes part from the next step on.
//
// Queries (Physics2D::Overlap*) see the poses of the last contacts step; colliders enabled or
// reshaped since then are brought in first, and SyncTransforms() re-reads every pose.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class ComponentRegistry;
class Fields;

/// Every layer (for masks).
inline constexpr uint32_t kAllLayers2D = 0xFFFFFFFFu;

/// The bit of a layer 0..31 in a mask (0 for a layer outside that range).
constexpr uint32_t LayerBit2D(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

/// An axis-aligned box in world units.
struct Bounds2D {
  Vec2 min{}, max{};
  /// Centre, full size and half size of the box.
  Vec2 Center() const { return (min + max) * 0.5f; }
  Vec2 Size() const { return max - min; }
  Vec2 Extents() const { return (max - min) * 0.5f; }
  /// True when `p` lies inside or on the box.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// Base of the 2D colliders: a shape placed at `Offset()` in its object's local space, moved,
/// rotated and scaled with the object.
class Collider2D : public Component {
 public:
  ~Collider2D() override;

  /// Trigger colliders report OnTrigger*2D; two solid colliders report OnCollision*2D. A pair
  /// keeps the kind it had at Enter until it ends.
  bool IsTrigger() const { return trigger_; }
  void SetTrigger(bool value) { trigger_ = value; }
  /// The shape's centre in the object's local space.
  Vec2 Offset() const { return offset_; }
  void SetOffset(Vec2 value);
  /// Layers (bits, LayerBit2D) whose colliders this collider pairs with; all by default.
  uint32_t ContactMask() const { return contact_mask_; }
  void SetContactMask(uint32_t mask);

  /// World bounds of the shape at the object's current pose (empty box at the object's
  /// position for an empty shape).
  Bounds2D Bounds() const;
  /// True when the world point lies inside (or on) the shape at the object's current pose.
  bool OverlapPoint(Vec2 world) const;
  /// True when this collider and `other` touched at the last contacts step.
  bool IsTouching(const Collider2D& other) const;

  void ReadFields(Fields& fields) override;

 protected:
  /// Shape kinds, for the contact world.
  enum class Kind { Circle, Box, Polygon };
  explicit Collider2D(Kind kind) : kind_(kind) {}
  void OnEnable() override;
  void OnDisable() override;
  /// Tells the contact world that the shape changed (re-read at the next step).
  void ShapeChanged();

 private:
  friend class ContactWorld2D;
  Kind kind_;
  bool trigger_ = false;
  Vec2 offset_{};
  uint32_t contact_mask_ = kAllLayers2D;
  ContactWorld2D* world_ = nullptr;  // set while enabled
  int slot_ = -1;
};

/// A circle of `Radius()` (scaled by the larger of the object's x/y scales).
class CircleCollider2D final : public Collider2D {
 public:
  CircleCollider2D() : Collider2D(Kind::Circle) {}
  /// The radius in local units (a negative radius is an empty shape).
  float Radius() const { return radius_; }
  void SetRadius(float value);
  void ReadFields(Fields& fields) override;

 private:
  float radius_ = 0.5f;
};

/// A box of `Size()` (width, height in local units).
class BoxCollider2D final : public Collider2D {
 public:
  BoxCollider2D() : Collider2D(Kind::Box) {}
  /// Width and height in local units (a size without area is an empty shape).
  Vec2 Size() const { return size_; }
  void SetSize(Vec2 value);
  void ReadFields(Fields& fields) override;

 private:
  Vec2 size_{1, 1};
};

/// A simple polygon through `Points()` (local units, either winding; concave allowed). Fewer
/// than three points, or no area, is an empty shape that touches nothing.
class PolygonCollider2D final : public Collider2D {
 public:
  PolygonCollider2D() : Collider2D(Kind::Polygon) {}
  /// The outline in local units, relative to the offset.
  const std::vector<Vec2>& Points() const { return points_; }
  void SetPoints(std::vector<Vec2> points);
  void ReadFields(Fields& fields) override;
  /// The convex pieces the polygon is split into (counter-clockwise; each at most 8 points).
  const std::vector<std::vector<Vec2>>& ConvexPieces() const { return pieces_; }

 private:
  void Decompose();
  std::vector<Vec2> points_;
  std::vector<std::vector<Vec2>> pieces_;
};

/// The world's colliders, their pairs and the collision matrix; stepped once per frame by the
/// world (World::Contacts2D()).
class ContactWorld2D {
 public:
  ContactWorld2D();
  ~ContactWorld2D();
  ContactWorld2D(const ContactWorld2D&) = delete;
  ContactWorld2D& operator=(const ContactWorld2D&) = delete;

  /// Runs one contacts step (the world calls it in the Contacts phase); nothing while
  /// Time::timeScale is 0.
  void Step();
  /// Re-reads the pose of every enabled collider now (queries then see current positions).
  void SyncTransforms();

  /// Makes layers `a` and `b` (0..31) ignore each other, or collide again.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  /// The layers `layer` collides with (a row of the matrix).
  uint32_t LayerCollisionMask(int layer) const;

  /// Colliders containing `point` whose object's layer is in `layerMask`, in enable order.
  std::vector<Collider2D*> OverlapPoint(Vec2 point, uint32_t layerMask = kAllLayers2D);
  /// Colliders overlapping the circle.
  std::vector<Collider2D*> OverlapCircle(Vec2 center, float radius, uint32_t layerMask = kAllLayers2D);
  /// Colliders overlapping the box (centre, full size, rotation in degrees).
  std::vector<Collider2D*> OverlapBox(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask = kAllLayers2D);
  /// Colliders overlapping `collider`'s shape at its object's current pose, itself and its
  /// object's other colliders excluded.
  std::vector<Collider2D*> OverlapCollider(const Collider2D& collider, uint32_t layerMask = kAllLayers2D);

  /// Enabled colliders, and pairs currently tracked (diagnostics and tests).
  int ColliderCount() const;
  int TouchingCount() const;

  /// Internal state (defined in physics2d.cpp).
  struct Impl;
  struct Shape;
  struct Proxy;
  struct Pair;

 private:
  friend class Collider2D;
  // Calls one contact handler (kind 0 enter, 1 stay, 2 exit) on a component.
  static void Call(Component& target, int kind, bool trigger, Collider2D& other);

  std::unique_ptr<Impl> impl_;
};

/// Short calls on the current world's contact world.
namespace Physics2D {
/// First collider containing `point` (in enable order), or nullptr.
Collider2D* OverlapPoint(Vec2 point, uint32_t layerMask = kAllLayers2D);
/// ContactWorld2D::OverlapPoint, OverlapCircle and OverlapBox on the current world.
std::vector<Collider2D*> OverlapPointAll(Vec2 point, uint32_t layerMask = kAllLayers2D);
std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask = kAllLayers2D);
std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask = kAllLayers2D);
/// The current world's collision matrix (ContactWorld2D::IgnoreLayerCollision).
void IgnoreLayerCollision(int a, int b, bool ignore = true);
bool GetIgnoreLayerCollision(int a, int b);
/// ContactWorld2D::SyncTransforms on the current world.
void SyncTransforms();
}  // namespace Physics2D

/// Registers "CircleCollider2D", "BoxCollider2D" and "PolygonCollider2D" (base "Collider2D").
void RegisterPhysics2DComponents(ComponentRegistry& registry);

}  // namespace engine

/*
 * Finds which 2D colliders touch and calls enter, stay and exit handlers on their objects; Box2D
 * supplies only its dynamic tree and shape tests, no simulation. Enabling a collider gives it a
 * proxy slot and a serial. A step syncs poses into world shapes and per-layer trees, finds
 * candidate pairs, tests them, and then calls handlers, which may disable or destroy colliders.
 * Slot numbers are reused, so pairs and buffers carry the serial too and check it before touching
 * a collider. Overlap queries share the trees and shapes but leave pairs alone.
 */
#include "engine/physics2d.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/fields.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/time.h"
#include "engine/world.h"

namespace engine {

// ---- world shapes ------------------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979f;

/// The x/y part of an object's world mapping: world = o + ex * x + ey * y.
struct Affine2 {
  // Example: an object at (5, 0) turned 90 degrees has ex (0, 1) and ey (-1, 0), so its local
  // point (2, 0) maps to (5, 0) + (0, 1) * 2 = (5, 2).
  Vec2 o{}, ex{1, 0}, ey{0, 1};
  Vec2 Apply(Vec2 p) const { return o + ex * p.x + ey * p.y; }
  // Exact float comparison, with no tolerance: SyncProxy skips an object only when its mapping has
  // not changed by a single bit.
  bool operator==(const Affine2&) const = default;
  bool Finite() const {
    return std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(ex.x) && std::isfinite(ex.y) &&
           std::isfinite(ey.x) && std::isfinite(ey.y);
  }
};

/// The object's world mapping, read from the transform's cached world pose (only the levels of
/// the parent chain that changed are composed again).
Affine2 WorldAffine(const Transform& t) {
  // Dropping z projects the object onto the x/y plane, so a tilt around x or y shortens the axes
  // and shrinks the collider with them.
  Vec3 o, ex, ey;
  t.GetWorldAxes(o, ex, ey);
  return {o.xy(), ex.xy(), ey.xy()};
}

b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

/// Fills a Box2D polygon from convex counter-clockwise points (no skin radius, so shapes touch
/// exactly when they meet). False when the points enclose no area.
bool FillPolygon(b2PolygonShape& s, const Vec2* v, int n) {
  // The Box2D shape holds its vertices in a fixed array, so larger outlines must be cut up first,
  // which Decompose does for polygon colliders.
  if (n < 3 || n > b2_maxPolygonVertices) return false;
  // Twice the signed area: the square (0,0), (1,0), (1,1), (0,1) gives 2, and the same points
  // clockwise give -2 and are refused. The negated test below also refuses NaN.
  float area2 = 0;
  for (int i = 0; i < n; ++i) area2 += Cross(v[i], v[(i + 1) % n]);
  if (!(area2 > 1e-12f)) return false;
  s.m_count = n;
  s.m_radius = 0.f;
  b2Vec2 c(0, 0);
  for (int i = 0; i < n; ++i) {
    s.m_vertices[i] = B2(v[i]);
    c += s.m_vertices[i];
  }
  // The mean of the vertices, which equals the area centroid for triangles and parallelograms.
  s.m_centroid = (1.f / static_cast<float>(n)) * c;
  for (int i = 0; i < n; ++i) {
    b2Vec2 e = s.m_vertices[(i + 1) % n] - s.m_vertices[i];
    // Turns the edge clockwise, which points outward for counter-clockwise vertices: the bottom
    // edge (1, 0) gives (0, -1). ContainsPoint and the Box2D tests rely on this direction.
    b2Vec2 nrm(e.y, -e.x);
    nrm.Normalize();
    s.m_normals[i] = nrm;
  }
  return true;
}

}  // namespace

/// A collider's shape in world space: a circle or up to several convex polygons.
struct ContactWorld2D::Shape {
  enum Type { Empty, Circle, Polygons } type = Empty;
  b2CircleShape circle;
  std::vector<b2PolygonShape> polys;
  b2AABB aabb{};

  // An Empty shape keeps whatever box it had, so callers look at the type before using the box.
  // Polygons requires at least one piece, because polys[0] is read.
  void ComputeAabb() {
    if (type == Circle) {
      b2Vec2 r(circle.m_radius, circle.m_radius);
      aabb.lowerBound = circle.m_p - r;
      aabb.upperBound = circle.m_p + r;
    } else if (type == Polygons) {
      aabb.lowerBound = aabb.upperBound = polys[0].m_vertices[0];
      for (const auto& p : polys)
        for (int i = 0; i < p.m_count; ++i) {
          aabb.lowerBound = b2Min(aabb.lowerBound, p.m_vertices[i]);
          aabb.upperBound = b2Max(aabb.upperBound, p.m_vertices[i]);
        }
    }
  }

  void SetCircle(Vec2 c, float r) {
    // A radius of zero is kept and acts as a point; a negative, infinite or NaN radius makes the
    // shape Empty, which touches nothing.
    type = r >= 0 && std::isfinite(r) ? Circle : Empty;
    circle.m_p = B2(c);
    circle.m_radius = r;
    ComputeAabb();
  }

  /// Adds one convex piece given by points in either winding.
  void AddPiece(std::vector<Vec2>& pts) {
    // A mirrored object (negative scale on one axis) turns a counter-clockwise outline clockwise.
    // The sign of the area shows this and the points are reversed in place, so the normals still
    // face outward.
    float area2 = 0;
    for (size_t i = 0; i < pts.size(); ++i) area2 += Cross(pts[i], pts[(i + 1) % pts.size()]);
    if (area2 < 0) std::reverse(pts.begin(), pts.end());
    b2PolygonShape s;
    if (FillPolygon(s, pts.data(), static_cast<int>(pts.size()))) polys.push_back(s);
  }

  // Used for box queries. A size with a zero side encloses no area, so AddPiece adds nothing and
  // the shape ends up Empty.
  void SetBox(Vec2 c, float angleDeg, Vec2 size) {
    polys.clear();
    float a = angleDeg * kPi / 180.f;
    Vec2 ux{std::cos(a), std::sin(a)}, uy{-std::sin(a), std::cos(a)};
    Vec2 hx = ux * (size.x * 0.5f), hy = uy * (size.y * 0.5f);
    std::vector<Vec2> pts{c - hx - hy, c + hx - hy, c + hx + hy, c - hx + hy};
    AddPiece(pts);
    type = polys.empty() ? Empty : Polygons;
    ComputeAabb();
  }
};

// ---- the contact world -------------------------------------------------------------------

namespace {
enum EventKind { kEnter = 0, kStay = 1, kExit = 2 };
}

// One slot per enabled collider. The collider is not owned; Unregister clears the slot before the
// collider goes away. Slots are addressed by index because the vector may reallocate when a
// handler enables another collider.
struct ContactWorld2D::Proxy {
  Collider2D* collider = nullptr;  // null: a free slot
  uint32_t serial = 0;             // unique per enable; orders pairs and checks liveness
  int tree = -1;                   // the tree entry, -1 while the shape is empty
  int bucket = 0;                  // the tree of its layer that holds the entry
  bool moved = false;              // changed at this step
  bool changed = true;             // shape, offset or mask changed since the last sync
  bool queued = false;             // in the pending list
  int layer = 0;
  Affine2 pose{};
  Shape shape;
};

// Two colliders whose enlarged boxes met. Side a is the one with the lower serial, so it was
// enabled first and hears events first. The told flags are kept per side, so that a side hears
// Stay or Exit only after its own Enter.
struct ContactWorld2D::Pair {
  uint64_t key = 0;  // lower serial in the high half: the sort order
  int a = -1, b = -1;
  uint32_t serialA = 0, serialB = 0;
  bool touching = false;
  bool trigger = false;  // kind reported since Enter
  bool toldA = false;    // side A was told Enter and not yet Exit
  bool toldB = false;
  bool dead = false;
  bool fresh = true;      // made at this step: test it even if nothing moved
  bool dropping = false;  // the broad phase lost it: ends after this step's Exit
};

struct ContactWorld2D::Impl {
  ContactWorld2D* self = nullptr;
  // One tree per layer (and one for layers outside 0..31, which pair with nothing): a moved
  // shape queries only the trees of the layers it may pair with, so shapes of a layer that never
  // meets itself do not walk each other.
  static constexpr int kBuckets = 33;
  b2DynamicTree trees[kBuckets];
  int bucketCount[kBuckets] = {};
  static int BucketOf(int layer) { return layer >= 0 && layer < 32 ? layer : 32; }
  // Does nothing without an entry, so it can be called freely. The count must follow the tree
  // exactly, since searches skip a layer whose count is zero.
  void DropEntry(Proxy& p) {
    if (p.tree < 0) return;
    trees[p.bucket].DestroyProxy(p.tree);
    --bucketCount[p.bucket];
    p.tree = -1;
  }
  std::vector<Proxy> proxies;
  std::vector<int> freeSlots;
  // Starts at 1 because 0 marks a freed slot.
  uint32_t nextSerial = 1;
  int live = 0;
  std::vector<Pair> pairs;                           // sorted by key; dead ones removed after each step
  std::vector<std::pair<int, uint32_t>> moveBuffer;  // (slot, serial) to pair anew
  std::vector<std::pair<int, uint32_t>> pending;     // enabled or changed since the last sync
  std::vector<Pair> fresh;
  struct Event {
    int pair;
    EventKind kind;
  };
  std::vector<Event> events;
  // Bit b of row a is set when layers a and b may meet. IgnoreLayerCollision writes both
  // directions, so the matrix stays symmetric and reading one row is enough.
  uint32_t matrix[32];
  bool stepping = false;

  Impl() { std::fill(std::begin(matrix), std::end(matrix), kAllLayers2D); }

  // The order of the arguments does not matter: serials 7 and 3 give 3 * 2^32 + 7 = 12884901895
  // either way. Sorting by this key orders events by when the colliders were enabled.
  static uint64_t Key(uint32_t s1, uint32_t s2) {
    if (s1 > s2) std::swap(s1, s2);
    return (static_cast<uint64_t>(s1) << 32) | s2;
  }

  // The serial is what tells a reused slot from the old one: after a collider leaves and another
  // takes its slot, entries recorded for the first no longer match.
  bool Alive(int slot, uint32_t serial) const {
    return slot >= 0 && slot < static_cast<int>(proxies.size()) && proxies[slot].serial == serial &&
           proxies[slot].collider;
  }

  /// A side may be called: its collider is enabled on an active object that is neither being
  /// destroyed nor in a scene being unloaded.
  bool SideValid(int slot, uint32_t serial) const {
    if (!Alive(slot, serial)) return false;
    const GameObject& o = proxies[slot].collider->gameObject();
    if (!o.ActiveInHierarchy() || o.IsPendingDestroy()) return false;
    const Scene* s = o.scene();
    return s && s->IsLoaded();
  }

  // Colliders of one object never pair. Otherwise the layer matrix and both contact masks must
  // agree; one side accepting the other is not enough.
  bool ShouldPair(const Proxy& a, const Proxy& b) const {
    if (&a.collider->gameObject() == &b.collider->gameObject()) return false;
    const uint32_t ba = LayerBit2D(a.layer), bb = LayerBit2D(b.layer);
    if (a.layer < 0 || a.layer >= 32 || !(matrix[a.layer] & bb)) return false;
    return (a.collider->contact_mask_ & bb) && (b.collider->contact_mask_ & ba);
  }

  // -- shapes --

  static void BuildShape(const Collider2D& c, const Affine2& m, Shape& out) {
    out.polys.clear();
    out.type = Shape::Empty;
    if (!m.Finite()) return;
    switch (c.kind_) {
      case Collider2D::Kind::Circle: {
        const auto& cc = static_cast<const CircleCollider2D&>(c);
        // A circle cannot become an ellipse, so the longer axis sets the radius: radius 0.5 under
        // scale (2, 3) becomes 1.5. The offset goes through the full mapping.
        float s = std::max(m.ex.Length(), m.ey.Length());
        out.SetCircle(m.Apply(c.offset_), cc.Radius() * s);
        return;
      }
      case Collider2D::Kind::Box: {
        const auto& bc = static_cast<const BoxCollider2D&>(c);
        Vec2 h = bc.Size() * 0.5f;
        if (!(h.x > 0 && h.y > 0)) return;
        Vec2 o = c.offset_;
        // The four corners are mapped one by one, so a rotated, stretched or skewed box becomes
        // the right parallelogram.
        std::vector<Vec2> pts{m.Apply(o + Vec2{-h.x, -h.y}), m.Apply(o + Vec2{h.x, -h.y}), m.Apply(o + Vec2{h.x, h.y}),
                              m.Apply(o + Vec2{-h.x, h.y})};
        out.AddPiece(pts);
        break;
      }
      case Collider2D::Kind::Polygon: {
        const auto& pc = static_cast<const PolygonCollider2D&>(c);
        std::vector<Vec2> pts;
        for (const auto& piece : pc.ConvexPieces()) {
          pts.clear();
          // The pieces were cut in local space and stay convex under the mapping, so moving an
          // object never needs a new decomposition.
          for (Vec2 p : piece) pts.push_back(m.Apply(p + c.offset_));
          out.AddPiece(pts);
        }
        break;
      }
    }
    if (!out.polys.empty()) out.type = Shape::Polygons;
    out.ComputeAabb();
  }

  static bool Touch(const Shape& a, const Shape& b) {
    if (a.type == Shape::Empty || b.type == Shape::Empty) return false;
    // Cheap rejection before the exact tests. Boxes that just share an edge still pass, so shapes
    // in exact contact reach the tests below.
    if (!b2TestOverlap(a.aabb, b.aabb)) return false;
    // Shapes already hold world coordinates, hence the identity transform on both sides. The
    // manifold can be reused in the loops because each Box2D call resets its point count.
    b2Transform id;
    id.SetIdentity();
    b2Manifold m;
    if (a.type == Shape::Circle && b.type == Shape::Circle) {
      b2CollideCircles(&m, &a.circle, id, &b.circle, id);
      return m.pointCount > 0;
    }
    if (a.type == Shape::Circle || b.type == Shape::Circle) {
      const Shape& poly = a.type == Shape::Circle ? b : a;
      const Shape& circ = a.type == Shape::Circle ? a : b;
      for (const auto& p : poly.polys) {
        b2CollidePolygonAndCircle(&m, &p, id, &circ.circle, id);
        if (m.pointCount > 0) return true;
      }
      return false;
    }
    for (const auto& pa : a.polys)
      for (const auto& pb : b.polys) {
        b2CollidePolygons(&m, &pa, id, &pb, id);
        if (m.pointCount > 0) return true;
      }
    return false;
  }

  static bool ContainsPoint(const Shape& s, Vec2 p) {
    b2Transform id;
    id.SetIdentity();
    if (s.type == Shape::Circle) {
      b2Vec2 d = B2(p) - s.circle.m_p;
      return b2Dot(d, d) <= s.circle.m_radius * s.circle.m_radius;
    }
    if (s.type == Shape::Polygons)
      for (const auto& poly : s.polys) {
        bool inside = true;
        // The point is inside a convex piece when it lies behind every edge normal; a point
        // exactly on an edge counts as inside.
        for (int i = 0; i < poly.m_count && inside; ++i)
          inside = b2Dot(poly.m_normals[i], B2(p) - poly.m_vertices[i]) <= 0.f;
        if (inside) return true;
      }
    return false;
  }

  // -- colliders --

  void Register(Collider2D& c) {
    int slot;
    if (!freeSlots.empty()) {
      slot = freeSlots.back();
      freeSlots.pop_back();
    } else {
      slot = static_cast<int>(proxies.size());
      proxies.emplace_back();
    }
    Proxy& p = proxies[slot];
    // Resets what an earlier user of the slot left behind. A new proxy starts as changed, so the
    // first sync builds its shape even when the pose equals the default one.
    p = Proxy{};
    p.collider = &c;
    p.serial = nextSerial++;
    p.changed = true;
    p.queued = true;
    // Queued so that an overlap query made before the next step already finds this collider.
    pending.emplace_back(slot, p.serial);
    c.slot_ = slot;
    ++live;
  }

  void Unregister(Collider2D& c) {
    const int slot = c.slot_;
    // Makes a second call harmless, and protects a slot that belongs to another collider by now.
    if (slot < 0 || slot >= static_cast<int>(proxies.size()) || proxies[slot].collider != &c) return;
    const uint32_t serial = proxies[slot].serial;
    // Free the slot first: handlers called below see this collider as gone.
    DropEntry(proxies[slot]);
    proxies[slot] = Proxy{};
    proxies[slot].collider = nullptr;
    proxies[slot].serial = 0;
    freeSlots.push_back(slot);
    c.slot_ = -1;
    --live;
    // End its pairs; the other side hears Exit now if it heard Enter. The vector is not
    // resized while handlers run (new pairs are only made by the step's broad phase).
    for (size_t i = 0; i < pairs.size(); ++i) {
      Pair& p = pairs[i];
      if (p.dead) continue;
      const bool isA = p.a == slot && p.serialA == serial;
      const bool isB = p.b == slot && p.serialB == serial;
      if (!isA && !isB) continue;
      // Set before the handler runs: if that handler disables the other collider too, the nested
      // call skips this pair and no second Exit is sent.
      p.dead = true;
      bool& toldOther = isA ? p.toldB : p.toldA;
      bool& toldSelf = isA ? p.toldA : p.toldB;
      // The leaving side is not called; only the side that stays behind hears Exit.
      toldSelf = false;
      if (!toldOther) continue;
      toldOther = false;
      const int os = isA ? p.b : p.a;
      const uint32_t oser = isA ? p.serialB : p.serialA;
      const bool trigger = p.trigger;
      if (SideValid(os, oser)) DeliverTo(os, oser, c, kExit, trigger);
    }
  }

  /// Calls the handler on every enabled component of the side's object while the side stays
  /// valid and the other collider alive. Every collider leaves through Unregister before its
  /// memory goes, so the slot serials tell liveness without touching a freed object.
  void DeliverTo(int slot, uint32_t serial, Collider2D& other, EventKind kind, bool trigger) {
    GameObject& obj = proxies[slot].collider->gameObject();
    // A collider that is just being unregistered already has slot -1, so no serial can vouch for
    // it and the loop asks the collider itself.
    const int os = other.slot_;
    const uint32_t oser = os >= 0 ? proxies[os].serial : 0;
    // The count is taken once, so components added by a handler are not called for this event. The
    // list is fetched again each round because a handler may make it reallocate or shrink.
    const size_t n = obj.Components().size();
    for (size_t i = 0; i < n; ++i) {
      if (!SideValid(slot, serial)) return;
      if (os >= 0 ? !Alive(os, oser) : !other.IsAlive()) return;
      const auto& list = obj.Components();
      if (i >= list.size()) return;
      Component* target = list[i].get();
      if (!target->IsAlive() || target->destroyed_ || !target->Enabled()) continue;
      ContactWorld2D::Call(*target, kind, trigger, other);
    }
  }

  void Deliver(Pair& pr, bool sideA, EventKind kind) {
    // The pair's fields are read again after each call: handlers may end it.
    const int slot = sideA ? pr.a : pr.b;
    const uint32_t serial = sideA ? pr.serialA : pr.serialB;
    const int os = sideA ? pr.b : pr.a;
    const uint32_t oser = sideA ? pr.serialB : pr.serialA;
    if (!SideValid(slot, serial) || !Alive(os, oser)) return;
    DeliverTo(slot, serial, *proxies[os].collider, kind, pr.trigger);
  }

  // -- the step --

  /// Reads one collider's pose; rebuilds its shape and tree entry when anything changed.
  void SyncProxy(int slot, bool force) {
    Proxy& p = proxies[slot];
    Collider2D& c = *p.collider;
    const Affine2 pose = WorldAffine(c.transform());
    const int layer = c.gameObject().Layer();
    if (!force && !p.changed && pose == p.pose && layer == p.layer) return;
    // Read before the flag is reset. A new layer or mask can allow new pairs although the box has
    // not moved, so this must get past the containment shortcut below.
    const bool relayer = layer != p.layer || p.changed;
    p.pose = pose;
    p.layer = layer;
    p.changed = false;
    // Set even when the tree entry is left alone, so UpdatePairs tests this proxy's existing pairs
    // again with the new shape.
    p.moved = true;
    const b2Vec2 before = p.shape.aabb.GetCenter();
    BuildShape(c, pose, p.shape);
    if (p.shape.type == Shape::Empty) {
      DropEntry(p);
      return;
    }
    if (p.tree >= 0 && p.bucket != BucketOf(layer)) DropEntry(p);
    p.bucket = BucketOf(layer);
    b2DynamicTree& tree = trees[p.bucket];
    const b2AABB& box = p.shape.aabb;
    // Still inside the enlarged box: the stored box is unchanged, so this move can bring no new
    // candidates and the pair search is skipped.
    if (p.tree >= 0 && !relayer && tree.GetFatAABB(p.tree).Contains(box)) return;
    // The tree stores the box enlarged by a tenth of its size and stretched along the last move,
    // so steady motion stays inside for several frames while a query meets few boxes that do not
    // touch it (a wider margin costs more in the queries of many moving shapes than it saves).
    b2Vec2 ext = box.upperBound - box.lowerBound;
    // A box of 1 by 2 gets a margin of 0.2 and is stored as 1.4 by 2.4.
    float margin = 0.1f * std::max(ext.x, ext.y);
    b2AABB fat;
    fat.lowerBound = box.lowerBound - b2Vec2(margin, margin);
    fat.upperBound = box.upperBound + b2Vec2(margin, margin);
    if (p.tree >= 0) {
      // Looks three moves ahead: a 1 by 1 box that moved 0.5 to the right has its right side
      // pushed out by 1.5. The limit for that box is 8 * 3 = 24, so a jump of 8 units or more is
      // not stretched and leaves no huge box in the tree.
      b2Vec2 d = 3.f * (box.GetCenter() - before);
      if (std::isfinite(d.x) && std::isfinite(d.y) && d.Length() < 8.f * (ext.x + ext.y + 1.f)) {
        (d.x < 0 ? fat.lowerBound.x : fat.upperBound.x) += d.x;
        (d.y < 0 ? fat.lowerBound.y : fat.upperBound.y) += d.y;
      }
    }
    // The tree carries the slot number in its user pointer, not an address, so entries stay valid
    // when the proxy vector reallocates.
    void* user = reinterpret_cast<void*>(static_cast<intptr_t>(slot));
    if (p.tree < 0) {
      p.tree = tree.CreateProxy(fat, user);
      ++bucketCount[p.bucket];
    } else {
      // The stretch is already part of the box, so a zero displacement keeps Box2D from adding its
      // own prediction.
      tree.MoveProxy(p.tree, fat, b2Vec2(0, 0));
    }
    // Queries sync proxies too, so entries can gather here between steps, even several for one
    // slot. They wait for the next FindNewPairs, which removes duplicate pairs.
    moveBuffer.emplace_back(slot, p.serial);
  }

  void SyncPending() {
    // The list is moved out first, so the loop does not walk the member while it is reset for new
    // entries.
    auto list = std::move(pending);
    pending.clear();
    for (auto [slot, serial] : list)
      if (Alive(slot, serial)) {
        proxies[slot].queued = false;
        SyncProxy(slot, false);
      }
  }

  struct PairQuery {
    Impl* impl;
    int slot;
    const b2DynamicTree* tree;
    bool QueryCallback(int32 id) {
      int other = static_cast<int>(reinterpret_cast<intptr_t>(tree->GetUserData(id)));
      // A layer that meets itself has the searching proxy in the searched tree as well.
      if (other == slot) return true;
      const Proxy& a = impl->proxies[slot];
      const Proxy& b = impl->proxies[other];
      if (!impl->ShouldPair(a, b)) return true;
      Pair pr;
      pr.key = Key(a.serial, b.serial);
      const bool aFirst = a.serial < b.serial;
      pr.a = aFirst ? slot : other;
      pr.b = aFirst ? other : slot;
      pr.serialA = aFirst ? a.serial : b.serial;
      pr.serialB = aFirst ? b.serial : a.serial;
      impl->fresh.push_back(pr);
      return true;
    }
  };

  void FindNewPairs() {
    fresh.clear();
    for (auto [slot, serial] : moveBuffer) {
      const Proxy& p = proxies[slot];
      // The collider may have been disabled, or its shape emptied, after the entry was made.
      if (!Alive(slot, serial) || p.tree < 0 || p.layer < 0 || p.layer >= 32) continue;
      // Narrows the search to layers this side accepts; the other side's mask is checked for each
      // hit in ShouldPair.
      const uint32_t meets = matrix[p.layer] & p.collider->contact_mask_;
      const b2AABB fat = trees[p.bucket].GetFatAABB(p.tree);
      for (int layer = 0; layer < 32; ++layer) {
        if (!(meets & LayerBit2D(layer)) || bucketCount[layer] == 0) continue;
        PairQuery q{this, slot, &trees[layer]};
        trees[layer].Query(&q, fat);
      }
    }
    moveBuffer.clear();
    if (fresh.empty()) return;
    // Two moved shapes find each other, so the same pair can come in twice. Sorting puts equal
    // keys side by side for removal and also prepares the merge below.
    std::sort(fresh.begin(), fresh.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    fresh.erase(std::unique(fresh.begin(), fresh.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                fresh.end());
    const size_t old = pairs.size();
    for (const Pair& f : fresh) {
      // Only the first `old` entries are sorted while new ones are being appended, so the search
      // must stop there.
      auto it = std::lower_bound(pairs.begin(), pairs.begin() + old, f.key,
                                 [](const Pair& p, uint64_t k) { return p.key < k; });
      if (it != pairs.begin() + old && it->key == f.key && !it->dead) continue;
      pairs.push_back(f);
    }
    if (pairs.size() != old) {
      // Joins two sorted runs. The list must stay sorted by key, because IsTouching and the search
      // above use binary search.
      std::inplace_merge(pairs.begin(), pairs.begin() + old, pairs.end(),
                         [](const Pair& x, const Pair& y) { return x.key < y.key; });
    }
  }

  void UpdatePairs() {
    events.clear();
    for (size_t i = 0; i < pairs.size(); ++i) {
      Pair& p = pairs[i];
      if (p.dead) continue;
      Proxy& a = proxies[p.a];
      Proxy& b = proxies[p.b];
      // When neither side moved, the last result still holds and no shape test is run.
      bool now = p.touching;
      if (p.fresh || a.moved || b.moved) {
        p.fresh = false;
        // The pair lives as long as the enlarged boxes overlap, not the exact ones, so shapes
        // hovering around contact keep their pair and do not have to be found anew.
        if (a.tree < 0 || b.tree < 0 ||
            !b2TestOverlap(trees[a.bucket].GetFatAABB(a.tree), trees[b.bucket].GetFatAABB(b.tree)) ||
            !ShouldPair(a, b)) {
          p.dropping = true;
          now = false;
        } else {
          now = Touch(a.shape, b.shape);
        }
      }
      if (now && !p.touching) {
        // Decided at Enter and kept, so a trigger flag switched during contact does not give a
        // trigger Enter followed by a collision Exit.
        p.trigger = a.collider->trigger_ || b.collider->trigger_;
        // Events are collected first and sent later. They refer to pairs by index, which stays
        // valid because pairs are not removed until Dispatch is done.
        events.push_back({static_cast<int>(i), kEnter});
      } else if (now) {
        events.push_back({static_cast<int>(i), kStay});
      } else if (p.touching) {
        events.push_back({static_cast<int>(i), kExit});
      }
      p.touching = now;
      // If a side still has to hear Exit, the pair lives on until Dispatch has delivered it.
      if (p.dropping && !now && !p.toldA && !p.toldB) p.dead = true;
    }
  }

  void Dispatch() {
    for (const Event& e : events) {
      Pair& p = pairs[e.pair];
      switch (e.kind) {
        case kEnter:
          if (p.dead || !SideValid(p.a, p.serialA) || !SideValid(p.b, p.serialB)) break;
          // Marked before the call: if the handler disables the other collider, Unregister sees
          // the flag and sends this side its Exit at once.
          p.toldA = true;
          Deliver(p, true, kEnter);
          if (p.dead) break;
          if (SideValid(p.b, p.serialB)) {
            p.toldB = true;
            Deliver(p, false, kEnter);
          }
          break;
        case kStay:
          if (!p.dead && p.toldA) Deliver(p, true, kStay);
          if (!p.dead && p.toldB) Deliver(p, false, kStay);
          break;
        case kExit:
          if (p.dead) break;
          if (p.toldA) {
            // Cleared before the call, so a handler that disables a collider cannot cause a second
            // Exit through Unregister.
            p.toldA = false;
            Deliver(p, true, kExit);
          }
          if (!p.dead && p.toldB) {
            p.toldB = false;
            Deliver(p, false, kExit);
          }
          if (p.dropping) p.dead = true;
          break;
      }
    }
    events.clear();
  }

  void Compact() {
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.dead; }), pairs.end());
  }

  void Step() {
    // A handler that asks for a step gets none: a nested one would clear the events and resize the
    // pairs that Dispatch is walking.
    if (stepping) return;
    stepping = true;
    Compact();
    // Every live proxy is synced below, so the queue holds nothing more to do.
    pending.clear();
    for (size_t i = 0; i < proxies.size(); ++i) {
      if (!proxies[i].collider) continue;
      proxies[i].queued = false;
      SyncProxy(static_cast<int>(i), false);
    }
    FindNewPairs();
    UpdatePairs();
    // Cleared before the handlers run. A proxy synced by a query inside a handler is marked again,
    // and that mark has to last until the next step.
    for (auto& p : proxies) p.moved = false;
    Dispatch();
    Compact();
    stepping = false;
  }

  template <class Test>
  std::vector<Collider2D*> Query(const b2AABB& box, uint32_t layerMask, const Collider2D* exclude, Test&& test) {
    // Brings in colliders that were enabled or edited, but not objects that merely moved; those
    // are found where the last Step or SyncTransforms saw them.
    SyncPending();
    struct Q {
      const b2DynamicTree* tree;
      std::vector<int>* hits;
      bool QueryCallback(int32 id) {
        hits->push_back(static_cast<int>(reinterpret_cast<intptr_t>(tree->GetUserData(id))));
        return true;
      }
    };
    std::vector<int> hits;
    // Colliders on layers outside 0..31 sit in the extra tree and are never returned.
    for (int layer = 0; layer < 32; ++layer) {
      if (!(LayerBit2D(layer) & layerMask) || bucketCount[layer] == 0) continue;
      Q q{&trees[layer], &hits};
      trees[layer].Query(&q, box);
    }
    std::vector<std::pair<uint32_t, Collider2D*>> found;
    for (int slot : hits) {
      const Proxy& p = proxies[slot];
      if (!p.collider || !(LayerBit2D(p.layer) & layerMask)) continue;
      // Leaves out every collider of the excluded one's object, not just that collider.
      if (exclude && &p.collider->gameObject() == &exclude->gameObject()) continue;
      // The tree answers with enlarged boxes, so each hit still needs the exact test.
      if (test(p.shape)) found.emplace_back(p.serial, p.collider);
    }
    // Results come in the order the colliders were enabled, whatever the layout of the trees.
    std::sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.first < y.first; });
    std::vector<Collider2D*> out;
    out.reserve(found.size());
    for (auto& f : found) out.push_back(f.second);
    return out;
  }

  std::vector<Collider2D*> QueryShape(const Shape& s, uint32_t layerMask, const Collider2D* exclude) {
    if (s.type == Shape::Empty) return {};
    return Query(s.aabb, layerMask, exclude, [&](const Shape& other) { return Touch(s, other); });
  }
};

// ---- ContactWorld2D ----------------------------------------------------------------------

ContactWorld2D::ContactWorld2D() : impl_(std::make_unique<Impl>()) { impl_->self = this; }

ContactWorld2D::~ContactWorld2D() {
  // Colliders can outlive the world; with the pointer cleared, their later disable or destructor
  // does not reach into freed memory.
  for (auto& p : impl_->proxies)
    if (p.collider) {
      p.collider->world_ = nullptr;
      p.collider->slot_ = -1;
    }
}

void ContactWorld2D::Step() {
  // Contacts follow game time: with the game paused (time scale 0) no step runs.
  if (Time::timeScale <= 0.f) return;
  impl_->Step();
}

void ContactWorld2D::SyncTransforms() {
  impl_->pending.clear();
  for (size_t i = 0; i < impl_->proxies.size(); ++i)
    if (impl_->proxies[i].collider) impl_->SyncProxy(static_cast<int>(i), false);
}

void ContactWorld2D::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    log::Error("[Physics2D] layer out of range: {} / {}", a, b);
    return;
  }
  auto set = [&](int row, int col) {
    if (ignore) impl_->matrix[row] &= ~LayerBit2D(col);
    else impl_->matrix[row] |= LayerBit2D(col);
  };
  set(a, b);
  set(b, a);
  // Pairs across those layers are dropped (or found) at the next step.
  for (auto& p : impl_->proxies)
    if (p.collider && (p.layer == a || p.layer == b)) p.changed = true;
}

bool ContactWorld2D::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return !(impl_->matrix[a] & LayerBit2D(b));
}

uint32_t ContactWorld2D::LayerCollisionMask(int layer) const {
  return layer >= 0 && layer < 32 ? impl_->matrix[layer] : 0u;
}

std::vector<Collider2D*> ContactWorld2D::OverlapPoint(Vec2 point, uint32_t layerMask) {
  b2AABB box;
  box.lowerBound = box.upperBound = B2(point);
  return impl_->Query(box, layerMask, nullptr, [&](const Shape& s) { return Impl::ContainsPoint(s, point); });
}

std::vector<Collider2D*> ContactWorld2D::OverlapCircle(Vec2 center, float radius, uint32_t layerMask) {
  Shape s;
  s.SetCircle(center, radius);
  return impl_->QueryShape(s, layerMask, nullptr);
}

std::vector<Collider2D*> ContactWorld2D::OverlapBox(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask) {
  Shape s;
  s.SetBox(center, angleDegrees, size);
  return impl_->QueryShape(s, layerMask, nullptr);
}

std::vector<Collider2D*> ContactWorld2D::OverlapCollider(const Collider2D& collider, uint32_t layerMask) {
  // The shape is built from the transform as it is now, so the asking collider may be disabled or
  // freshly moved. The others are taken from their last sync.
  Shape s;
  impl_->BuildShape(collider, WorldAffine(collider.transform()), s);
  return impl_->QueryShape(s, layerMask, &collider);
}

int ContactWorld2D::ColliderCount() const { return impl_->live; }

// Counts pairs, not colliders, as the last step left them: three shapes that all touch each other
// count as 3.
int ContactWorld2D::TouchingCount() const {
  int n = 0;
  for (const auto& p : impl_->pairs) n += (!p.dead && p.touching) ? 1 : 0;
  return n;
}

void ContactWorld2D::Call(Component& target, int kind, bool trigger, Collider2D& other) {
  if (trigger) {
    if (kind == kEnter) target.OnTriggerEnter2D(other);
    else if (kind == kStay) target.OnTriggerStay2D(other);
    else target.OnTriggerExit2D(other);
  } else {
    if (kind == kEnter) target.OnCollisionEnter2D(other);
    else if (kind == kStay) target.OnCollisionStay2D(other);
    else target.OnCollisionExit2D(other);
  }
}

// ---- colliders ---------------------------------------------------------------------------

Collider2D::~Collider2D() {
  if (world_) world_->impl_->Unregister(*this);
}

void Collider2D::OnEnable() {
  // Without a world the collider stays unregistered, and ShapeChanged and IsTouching then simply
  // return.
  if (!World::Exists()) return;
  world_ = &World::Current().Contacts2D();
  world_->impl_->Register(*this);
}

void Collider2D::OnDisable() {
  if (!world_) return;
  ContactWorld2D* w = world_;
  // Cleared before Unregister, whose Exit handlers may reach this collider: they already find it
  // outside the world, and the destructor will not unregister it again.
  world_ = nullptr;
  w->impl_->Unregister(*this);
}

void Collider2D::ShapeChanged() {
  if (!world_ || slot_ < 0) return;
  auto& impl = *world_->impl_;
  auto& p = impl.proxies[slot_];
  // Marks only; the shape is rebuilt at the next step or query. Several edits in a row therefore
  // cost one rebuild and one queue entry.
  p.changed = true;
  if (!p.queued) {
    p.queued = true;
    impl.pending.emplace_back(slot_, p.serial);
  }
}

void Collider2D::SetOffset(Vec2 value) {
  offset_ = value;
  ShapeChanged();
}

void Collider2D::SetContactMask(uint32_t mask) {
  contact_mask_ = mask;
  ShapeChanged();
}

Bounds2D Collider2D::Bounds() const {
  // Built fresh from the current transform, so it is right after a move without a step and also
  // for a disabled collider. An empty shape gives a box of zero size at the object's position.
  ContactWorld2D::Shape s;
  ContactWorld2D::Impl::BuildShape(*this, WorldAffine(transform()), s);
  if (s.type == ContactWorld2D::Shape::Empty) {
    Vec2 p = transform().Position().xy();
    return {p, p};
  }
  return {{s.aabb.lowerBound.x, s.aabb.lowerBound.y}, {s.aabb.upperBound.x, s.aabb.upperBound.y}};
}

bool Collider2D::OverlapPoint(Vec2 world) const {
  ContactWorld2D::Shape s;
  ContactWorld2D::Impl::BuildShape(*this, WorldAffine(transform()), s);
  return ContactWorld2D::Impl::ContainsPoint(s, world);
}

bool Collider2D::IsTouching(const Collider2D& other) const {
  if (!world_ || world_ != other.world_ || slot_ < 0 || other.slot_ < 0) return false;
  auto& impl = *world_->impl_;
  // Looks up the pair as the last step left it; moving either object changes the answer at the
  // next step, not at once.
  const uint64_t key = ContactWorld2D::Impl::Key(impl.proxies[slot_].serial, impl.proxies[other.slot_].serial);
  auto it = std::lower_bound(impl.pairs.begin(), impl.pairs.end(), key,
                             [](const ContactWorld2D::Pair& p, uint64_t k) { return p.key < k; });
  return it != impl.pairs.end() && it->key == key && !it->dead && it->touching;
}

void Collider2D::ReadFields(Fields& f) {
  f.Read("isTrigger", trigger_);
  f.Read("offset", offset_);
  // Read through 64 bits so that a full mask such as 4294967295 fits; the cast keeps the low 32
  // bits, so -1 also means all layers.
  int64_t mask = 0;
  if (f.Read("contactMask", mask)) contact_mask_ = static_cast<uint32_t>(mask);
}

void CircleCollider2D::SetRadius(float value) {
  radius_ = value;
  ShapeChanged();
}

void CircleCollider2D::ReadFields(Fields& f) {
  Collider2D::ReadFields(f);
  f.Read("radius", radius_);
  // Also covers the offset and mask read by the base, which does not mark the change itself.
  ShapeChanged();
}

void BoxCollider2D::SetSize(Vec2 value) {
  size_ = value;
  ShapeChanged();
}

void BoxCollider2D::ReadFields(Fields& f) {
  Collider2D::ReadFields(f);
  f.Read("size", size_);
  ShapeChanged();
}

void PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  Decompose();
  ShapeChanged();
}

void PolygonCollider2D::ReadFields(Fields& f) {
  Collider2D::ReadFields(f);
  // The pieces depend on the points alone, so they are cut again only when points were read.
  if (f.Read("points", points_)) Decompose();
  ShapeChanged();
}

void PolygonCollider2D::Decompose() {
  pieces_.clear();
  std::vector<Vec2> v;
  // Drops points that are not finite or lie within 1e-6 of the last one kept. The loop after it
  // does the same across the seam, for outlines that repeat their first point at the end.
  for (Vec2 p : points_)
    if (std::isfinite(p.x) && std::isfinite(p.y) && (v.empty() || Vec2::Distance(v.back(), p) > 1e-6f)) v.push_back(p);
  while (v.size() > 1 && Vec2::Distance(v.front(), v.back()) <= 1e-6f) v.pop_back();
  if (v.size() < 3) return;
  float area2 = 0;
  for (size_t i = 0; i < v.size(); ++i) area2 += Cross(v[i], v[(i + 1) % v.size()]);
  if (std::abs(area2) <= 1e-12f) return;
  if (area2 < 0) std::reverse(v.begin(), v.end());
  const size_t n = v.size();
  bool convex = true;
  // Each corner must turn left or run straight on; one right turn makes the outline concave.
  for (size_t i = 0; i < n && convex; ++i) convex = Cross(v[(i + 1) % n] - v[i], v[(i + 2) % n] - v[(i + 1) % n]) >= 0;
  // Kept whole when it fits into one Box2D polygon. A convex outline with too many corners goes on
  // to the ear clipping like a concave one.
  if (convex && n <= static_cast<size_t>(b2_maxPolygonVertices)) {
    pieces_.push_back(v);
    return;
  }
  // Ear clipping into triangles (counter-clockwise input).
  std::vector<Vec2> ring = v;
  // Points on an edge count as inside, so a corner that merely touches the candidate triangle also
  // blocks it.
  auto inside = [](Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(b - a, p - a) >= 0 && Cross(c - b, p - b) >= 0 && Cross(a - c, p - c) >= 0;
  };
  size_t guard = 0;
  // Each pass removes one point or leaves the loop, so the guard is only a backstop.
  while (ring.size() > 3 && guard++ < 4 * n * n) {
    const size_t m = ring.size();
    bool clipped = false;
    for (size_t i = 0; i < m; ++i) {
      // Example: the L shape (0,0), (2,0), (2,1), (1,1), (1,2), (0,2). Corner (0,0) is refused
      // because (1,1) lies on the line from (0,2) to (2,0). Corner (2,0) is free and is cut off
      // with area 1; further cuts give 0.5 and 1, and the last three points 0.5, together the full
      // area of 3.
      Vec2 a = ring[(i + m - 1) % m], b = ring[i], c = ring[(i + 1) % m];
      if (Cross(b - a, c - b) <= 0) continue;  // reflex or flat corner
      bool ear = true;
      for (size_t j = 0; j < m && ear; ++j) {
        if (j == i || j == (i + m - 1) % m || j == (i + 1) % m) continue;
        if (inside(ring[j], a, b, c)) ear = false;
      }
      if (!ear) continue;
      pieces_.push_back({a, b, c});
      ring.erase(ring.begin() + static_cast<long>(i));
      clipped = true;
      break;
    }
    if (!clipped) {
      // Flat corners or a self-crossing outline: drop one flat corner, or give up on the rest.
      bool dropped = false;
      // Taking out a flat corner leaves the outline's area as it was and may free an ear for the
      // next pass.
      for (size_t i = 0; i < m; ++i)
        if (std::abs(Cross(ring[i] - ring[(i + m - 1) % m], ring[(i + 1) % m] - ring[i])) <= 1e-9f) {
          ring.erase(ring.begin() + static_cast<long>(i));
          dropped = true;
          break;
        }
      if (!dropped) {
        log::Warning("[Physics2D] a polygon collider's outline crosses itself; part of it is left out");
        break;
      }
    }
  }
  // The last three points are added only if they still turn left; a flat remainder has no area to
  // add. After giving up above, more than three points are left and nothing is added.
  if (ring.size() == 3 && Cross(ring[1] - ring[0], ring[2] - ring[1]) > 0) pieces_.push_back(ring);
}

// ---- short calls and registration ------------------------------------------------------

namespace Physics2D {
Collider2D* OverlapPoint(Vec2 point, uint32_t layerMask) {
  auto all = World::Current().Contacts2D().OverlapPoint(point, layerMask);
  // Results are sorted by serial, so with several hits this is the collider that has been enabled
  // the longest, not the nearest or the topmost.
  return all.empty() ? nullptr : all.front();
}
std::vector<Collider2D*> OverlapPointAll(Vec2 point, uint32_t layerMask) {
  return World::Current().Contacts2D().OverlapPoint(point, layerMask);
}
std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask) {
  return World::Current().Contacts2D().OverlapCircle(center, radius, layerMask);
}
std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angleDegrees, uint32_t layerMask) {
  return World::Current().Contacts2D().OverlapBox(center, size, angleDegrees, layerMask);
}
void IgnoreLayerCollision(int a, int b, bool ignore) {
  World::Current().Contacts2D().IgnoreLayerCollision(a, b, ignore);
}
bool GetIgnoreLayerCollision(int a, int b) { return World::Current().Contacts2D().GetIgnoreLayerCollision(a, b); }
void SyncTransforms() { World::Current().Contacts2D().SyncTransforms(); }
}  // namespace Physics2D

void RegisterPhysics2DComponents(ComponentRegistry& registry) {
  registry.RegisterBase<Collider2D>("Collider2D").Op("SetTrigger", &Collider2D::SetTrigger);
  registry.Register<CircleCollider2D>("CircleCollider2D", "Collider2D").Op("SetRadius", &CircleCollider2D::SetRadius);
  registry.Register<BoxCollider2D>("BoxCollider2D", "Collider2D");
  registry.Register<PolygonCollider2D>("PolygonCollider2D", "Collider2D");
}

}  // namespace engine

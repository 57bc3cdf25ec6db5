#pragma once
// How the desktop view draws a kind of world object (an object outside every canvas: a fish, a
// bullet, a reel symbol on a world sprite) that it does not know. A module registers one drawer
// per component type; for every active world object the view asks the drawers of its enabled
// components for shapes placed in world space (circles, boxes, sprites, each with an optional
// label) and draws them through the main camera, sprites by the same picture rule as images.
//
// This header is the only part of engine/view/ that headless modules may include: it needs
// neither SDL nor the view library, so a module registers its drawers from its own registration
// function (RegisterFishTypes, ...) and the view, when there is one, uses them:
//
//   engine::view::WorldShapes::Register<Fish>([](Fish& fish, std::vector<engine::view::WorldShape>& out) {
//     out.push_back(engine::view::WorldShape::Circle(fish.transform().Position(), 1.2f, {1, .6f, .2f, 1},
//                                                    std::to_string(fish.typeId)));
//   });
//
// Registering again for the same component type replaces the drawer. Objects with no drawer
// still show their generic parts (an image on a world object is drawn at its world position).
#include <algorithm>
#include <functional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine::view {

/// One shape to draw for a world object, in world space.
struct WorldShape {
  /// What is drawn.
  enum class Kind { Circle, Box, Sprite };
  Kind kind = Kind::Box;
  /// Centre in world space.
  Vec3 center{};
  /// World size: the diameter of a circle (x), the width and height of a box or sprite.
  Vec2 size{1.f, 1.f};
  Color color{1, 1, 1, 1};
  /// Filled (true) or outlined.
  bool filled = true;
  /// Small text drawn in the middle (empty: none).
  std::string label;
  /// Sprite shapes: "Atlas/Sprite", drawn by the image rule (its picture, else a box in `color`
  /// with the sprite's name).
  std::string sprite;

  /// A circle of `diameter` world units.
  static WorldShape Circle(Vec3 center, float diameter, Color color, std::string label = {}) {
    WorldShape s;
    s.kind = Kind::Circle;
    s.center = center;
    s.size = {diameter, diameter};
    s.color = color;
    s.label = std::move(label);
    return s;
  }
  /// A box of `size` world units.
  static WorldShape Box(Vec3 center, Vec2 size, Color color, std::string label = {}) {
    WorldShape s;
    s.center = center;
    s.size = size;
    s.color = color;
    s.label = std::move(label);
    return s;
  }
  /// A sprite ("Atlas/Sprite") over `size` world units.
  static WorldShape Sprite(Vec3 center, Vec2 size, std::string sprite, Color color = {1, 1, 1, 1}) {
    WorldShape s;
    s.kind = Kind::Sprite;
    s.center = center;
    s.size = size;
    s.color = color;
    s.sprite = std::move(sprite);
    return s;
  }
};

/// The per-kind drawers of world objects (static only).
class WorldShapes {
 public:
  WorldShapes() = delete;
  /// A drawer: appends the shapes of one component.
  template <class T>
  using Drawer = std::function<void(T&, std::vector<WorldShape>&)>;

  /// Sets the drawer of components of type T (replacing an earlier one).
  template <class T>
  static void Register(Drawer<T> drawer) {
    Entry entry{std::type_index(typeid(T)), [drawer = std::move(drawer)](Component& c, std::vector<WorldShape>& out) {
                  auto* typed = dynamic_cast<T*>(&c);
                  if (!typed) return false;
                  drawer(*typed, out);
                  return true;
                }};
    auto& list = Entries();
    auto at = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.type == entry.type; });
    if (at != list.end()) *at = std::move(entry);
    else list.push_back(std::move(entry));
  }
  /// Forgets the drawer of T.
  template <class T>
  static void Unregister() {
    std::erase_if(Entries(), [](const Entry& e) { return e.type == std::type_index(typeid(T)); });
  }
  /// True when no drawer is registered.
  static bool Empty() { return Entries().empty(); }
  /// Appends the shapes of every enabled component of `object` that has a drawer; returns
  /// whether any drawer took part.
  static bool Collect(const GameObject& object, std::vector<WorldShape>& out) {
    bool any = false;
    for (const auto& c : object.Components()) {
      if (!c->Enabled()) continue;
      for (const Entry& e : Entries())
        if (e.draw(*c, out)) {
          any = true;
          break;
        }
    }
    return any;
  }

 private:
  struct Entry {
    std::type_index type;
    std::function<bool(Component&, std::vector<WorldShape>&)> draw;
  };
  static std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
  }
};

}  // namespace engine::view

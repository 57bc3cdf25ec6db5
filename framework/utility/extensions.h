#pragma once
// Small shared helpers: rich-text markup for log lines, setters that replace one coordinate of
// a position, a uniform random reordering of a list, lookup by ID in a tagged list, and value
// exchanges.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/random.h"

namespace Extension::String {

/// "<color=" + colorHex + ">" + str + "</color>".
std::string SetColor(const std::string& str, const std::string& colorHex);
/// "<size=" + size + ">" + str + "</size>".
std::string SetSize(const std::string& str, int size);
/// "<b>" + str + "</b>".
std::string SetBold(const std::string& str);

}  // namespace Extension::String

/// Setters that replace one coordinate of an object's world or local position.
struct TransformExtension {
  /// World position with x replaced.
  static void SetPositionX(engine::Transform& transform, float x);
  /// World position with y replaced.
  static void SetPositionY(engine::Transform& transform, float y);
  /// World position with z replaced.
  static void SetPositionZ(engine::Transform& transform, float z);
  /// Local position with x replaced.
  static void SetLocalPositionX(engine::Transform& transform, float x);
  /// Local position with y replaced.
  static void SetLocalPositionY(engine::Transform& transform, float y);
  /// Local position with z replaced.
  static void SetLocalPositionZ(engine::Transform& transform, float z);
};

/// Setters that replace one coordinate of an interface element's anchored or local position.
struct RectTransformExtension {
  /// Anchored position with x replaced.
  static void SetPositionX(engine::Transform& rect, float x);
  /// Anchored position with y replaced.
  static void SetPositionY(engine::Transform& rect, float y);
  /// Local position with x replaced (z kept).
  static void SetLocalPositionX(engine::Transform& rect, float x);
  /// Local position with y replaced (z kept).
  static void SetLocalPositionY(engine::Transform& rect, float y);
};

namespace Extension {

/// A new list with the elements of `ListT` in a uniformly random order (`ListT` is unchanged).
/// The fish game's `ZolvGame::GetRandomList` and the slot themes' picture shuffles use it.
template <class T>
std::vector<T> GetRandomList(const std::vector<T>& ListT) {
  engine::Rng random;  // a fresh generator seeded from the machine
  std::vector<T> result = ListT;
  // Fisher-Yates: every arrangement is equally likely.
  for (size_t i = result.size(); i > 1; --i) {
    const auto j = static_cast<size_t>(random.Next(0, static_cast<int32_t>(i)));
    if (j != i - 1) std::swap(result[i - 1], result[j]);
  }
  return result;
}

}  // namespace Extension

/// A value tagged with an integer ID.
template <class T>
struct IDobjectBase {
  /// The tag.
  int32_t ID = 0;
  /// The value.
  T obj{};

  /// `obj` of the first element whose ID is `id`; logs and returns T's default when none matches.
  static T GetObjectById(int id, const std::vector<IDobjectBase<T>>& iDobj) {
    for (const IDobjectBase<T>& item : iDobj)
      if (item.ID == id) return item.obj;
    engine::log::Info(">>> Not find Id : " + std::to_string(id));
    return T{};
  }
};

/// In-house utilities; only the nested Math does anything.
struct RuskelUtility {
  /// Value exchanges.
  struct Math {
    /// Exchanges two integers with exclusive-or steps (the same variable twice stays unchanged).
    static void ExchangeXOR(int32_t& a, int32_t& b);
    /// Exchanges two integers.
    static void Exchange(int32_t& a, int32_t& b);
    /// Exchanges two floats.
    static void Exchange(float& a, float& b);
  };
};

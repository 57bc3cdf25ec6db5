/*
 * Builds rich-text tags around strings, replaces single coordinates of a transform, and swaps
 * values. The functions hold no state: the string helpers return new text, while the setters and
 * swaps change the caller's object in place. World positions go through a getter and setter pair,
 * whereas local and anchored ones are written straight into their fields.
 */
#include "framework/utility/extensions.h"

#include <utility>

namespace Extension::String {

std::string SetColor(const std::string& str, const std::string& colorHex) {
  return "<color=" + colorHex + ">" + str + "</color>";
}

std::string SetSize(const std::string& str, int size) {
  return "<size=" + std::to_string(size) + ">" + str + "</size>";
}

std::string SetBold(const std::string& str) { return "<b>" + str + "</b>"; }

}  // namespace Extension::String

// The whole vector is read, changed and written back through SetPosition, so y and z keep their
// current world values.
void TransformExtension::SetPositionX(engine::Transform& transform, float x) {
  engine::Vec3 p = transform.Position();
  p.x = x;
  transform.SetPosition(p);
}

void TransformExtension::SetPositionY(engine::Transform& transform, float y) {
  engine::Vec3 p = transform.Position();
  p.y = y;
  transform.SetPosition(p);
}

void TransformExtension::SetPositionZ(engine::Transform& transform, float z) {
  engine::Vec3 p = transform.Position();
  p.z = z;
  transform.SetPosition(p);
}

void TransformExtension::SetLocalPositionX(engine::Transform& transform, float x) { transform.localPosition.x = x; }
void TransformExtension::SetLocalPositionY(engine::Transform& transform, float y) { transform.localPosition.y = y; }
void TransformExtension::SetLocalPositionZ(engine::Transform& transform, float z) { transform.localPosition.z = z; }

// Writes the anchored position held in Rect(), not the world position that the TransformExtension
// setter of the same name changes.
void RectTransformExtension::SetPositionX(engine::Transform& rect, float x) { rect.Rect().anchoredPosition.x = x; }
void RectTransformExtension::SetPositionY(engine::Transform& rect, float y) { rect.Rect().anchoredPosition.y = y; }
void RectTransformExtension::SetLocalPositionX(engine::Transform& rect, float x) { rect.localPosition.x = x; }
void RectTransformExtension::SetLocalPositionY(engine::Transform& rect, float y) { rect.localPosition.y = y; }

void RuskelUtility::Math::ExchangeXOR(int32_t& a, int32_t& b) {
  // The exclusive-or swap zeroes a variable exchanged with itself; there is nothing to do then.
  if (&a == &b) return;
  // With a = 5 and b = 3 the steps give a = 6, then b = 5, then a = 3.
  a ^= b;
  b ^= a;
  a ^= b;
}

void RuskelUtility::Math::Exchange(int32_t& a, int32_t& b) { std::swap(a, b); }
void RuskelUtility::Math::Exchange(float& a, float& b) { std::swap(a, b); }

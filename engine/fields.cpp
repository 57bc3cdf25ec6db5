/*
 * Converts JSON values to numbers, strings, vectors, colours, rotations and object references for
 * the Fields templates, and logs a located error line when a value does not fit. A read starts at
 * Raw, which finds the key; ReadValue then picks a converter by target type. The vector, colour
 * and rotation converters work on a local copy and assign the caller's variable last, so a failure
 * leaves it as it was. Failures end in Error, where the context supplies the location and an
 * optional shared set suppresses repeats. ReadInteger and ReadNumber stay silent and leave the
 * report to their caller.
 */
#include "engine/fields.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace engine {
namespace {

// Reads one coordinate of an object form ({"x": 1}); a missing key keeps `out`.
bool Coordinate(const nlohmann::json& obj, const char* key, float& out) {
  auto it = obj.find(key);
  if (it == obj.end()) return true;
  // A key that is present but not a number, null included, fails the whole form instead of
  // counting as missing.
  if (!it->is_number()) return false;
  out = it->get<float>();
  return true;
}

// Reads n numbers of an array form into out[0..n).
bool Numbers(const nlohmann::json& arr, float* out, size_t n) {
  // The caller must have checked that arr has at least n elements. After a failure out may be
  // partly filled, so it is to be used only when this returns true.
  for (size_t i = 0; i < n; ++i) {
    if (!arr[i].is_number()) return false;
    const double d = arr[i].get<double>();
    if (!std::isfinite(d)) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Prefers the name the type is registered under, then the demangled C++ name, then the raw
// type_info name, so an error line has a type to show in each case.
std::string Demangle(const std::type_info& type) {
  if (const std::string* n = ComponentRegistry::Instance().NameOf(type)) return *n;
  int status = 0;
  char* dem = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && dem) ? dem : type.name();
  // __cxa_demangle allocates its result with malloc, so it is freed here once copied; free also
  // accepts the null of a failed call.
  std::free(dem);
  return out;
}

}  // namespace

Fields::Fields(const nlohmann::json& data, FieldContext context) : data_(&data), ctx_(std::move(context)) {}

// The pointer leads into the JSON document itself, so it is valid only while that document lives
// and is not modified.
const nlohmann::json* Fields::Raw(std::string_view key) const {
  if (!data_->is_object()) return nullptr;
  auto it = data_->find(std::string(key));
  return it == data_->end() ? nullptr : &*it;
}

// With file "a.json", path "Canvas/Button", type "Spinner" and key "speed" the line begins
// "a.json: Canvas/Button Spinner.speed: ". Empty parts drop out together with their separators.
void Fields::Error(std::string_view key, std::string_view message) {
  std::string line;
  if (!ctx_.file.empty()) line += ctx_.file + ": ";
  if (!ctx_.objectPath.empty()) line += ctx_.objectPath + " ";
  if (!ctx_.typeName.empty()) {
    line += ctx_.typeName;
    if (!key.empty()) line += ".";
  }
  line += key;
  line += ": ";
  line += message;
  // The complete text is the key for duplicates, so two different messages about one field are
  // both logged.
  if (ctx_.reported && !ctx_.reported->insert(line).second) return;
  log::Error(line);
}

std::string Fields::Show(const nlohmann::json& value) {
  // The replace handler substitutes invalid UTF-8; the default handler would throw while an error
  // is being reported.
  std::string s = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (s.size() > 60) s = s.substr(0, 57) + "...";
  return s;
}

bool Fields::Fail(const std::string& where, std::string_view expected, const nlohmann::json& got) {
  Error(where, "expected " + std::string(expected) + ", got " + Show(got));
  return false;
}

// Accepts integral values within [lo, hi] and leaves out untouched otherwise. Values above
// INT64_MAX come back as their int64 bit pattern, which the caller casts to its unsigned type.
bool Fields::ReadInteger(const nlohmann::json& value, int64_t& out, int64_t lo, uint64_t hi) {
  // This test must come first, because is_number_integer is true for unsigned numbers as well and
  // would read large ones as negative.
  if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > hi) return false;
    out = static_cast<int64_t>(u);
    return true;
  }
  if (value.is_number_integer()) {
    const auto i = value.get<int64_t>();
    // The sign is tested before the cast, since a negative value cast to uint64_t would look huge
    // and fail the upper bound.
    if (i < lo || (i > 0 && static_cast<uint64_t>(i) > hi)) return false;
    out = i;
    return true;
  }
  if (value.is_number_float()) {
    // Integral values written as 3.0 are accepted; 3.5 is not an integer.
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::floor(d) != d) return false;
    // INT64_MAX rounds up to 2^63 as a double, so comparing with hi alone would let 2^63 through,
    // and casting that to int64_t is undefined.
    if (d < static_cast<double>(lo) || d > static_cast<double>(hi) || d >= 9.2233720368547758e18) return false;
    out = static_cast<int64_t>(d);
    return true;
  }
  return false;
}

bool Fields::ReadString(const nlohmann::json& value, std::string& out, const std::string& where) {
  if (!value.is_string()) return Fail(where, "a string", value);
  out = value.get<std::string>();
  return true;
}

bool Fields::ReadNumber(const nlohmann::json& value, double& out, bool toFloat) {
  if (!value.is_number()) return false;
  const double d = value.get<double>();
  if (!std::isfinite(d)) return false;
  // Checked before the caller narrows to float: 1e39 is a fine double but lies beyond the float
  // range.
  if (toFloat && std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = d;
  return true;
}

bool Fields::ReadVec2(const nlohmann::json& value, Vec2& out, const std::string& where) {
  // Starting from the current value is what lets the object form omit a coordinate.
  Vec2 v = out;
  bool ok = false;
  if (value.is_array() && value.size() == 2) {
    float f[2];
    ok = Numbers(value, f, 2);
    if (ok) v = {f[0], f[1]};
  } else if (value.is_object()) {
    ok = Coordinate(value, "x", v.x) && Coordinate(value, "y", v.y);
  }
  if (!ok) return Fail(where, "[x, y] or {\"x\", \"y\"}", value);
  out = v;
  return true;
}

bool Fields::ReadVec3(const nlohmann::json& value, Vec3& out, const std::string& where) {
  Vec3 v = out;
  bool ok = false;
  if (value.is_array() && (value.size() == 2 || value.size() == 3)) {
    // A two-element array sets z to 0, whereas an object without "z" keeps the current z.
    float f[3] = {0, 0, 0};
    ok = Numbers(value, f, value.size());
    if (ok) v = {f[0], f[1], f[2]};
  } else if (value.is_object()) {
    ok = Coordinate(value, "x", v.x) && Coordinate(value, "y", v.y) && Coordinate(value, "z", v.z);
  }
  if (!ok) return Fail(where, "[x, y, z] or {\"x\", \"y\", \"z\"}", value);
  out = v;
  return true;
}

bool Fields::ReadColor(const nlohmann::json& value, Color& out, const std::string& where) {
  Color c = out;
  bool ok = false;
  if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    // Alpha defaults to 1 when the array has three elements.
    float f[4] = {1, 1, 1, 1};
    ok = Numbers(value, f, value.size());
    if (ok) c = {f[0], f[1], f[2], f[3]};
  } else if (value.is_object()) {
    ok = Coordinate(value, "r", c.r) && Coordinate(value, "g", c.g) && Coordinate(value, "b", c.b) &&
         Coordinate(value, "a", c.a);
  } else if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s.size() == 7 || s.size() == 9) {
      ok = s[0] == '#';
      float parts[4] = {1, 1, 1, 1};
      // Walks the hex pairs after '#': i = 1, 3, 5 (and 7) fill parts 0, 1, 2 (and 3). "#FF8000"
      // gives 1, 128/255, 0 and alpha 1.
      for (size_t i = 1; ok && i < s.size(); i += 2) {
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) ok = false;
        else parts[(i - 1) / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
      }
      if (ok) c = {parts[0], parts[1], parts[2], parts[3]};
    }
  }
  if (!ok) return Fail(where, "[r, g, b(, a)], {\"r\", \"g\", \"b\", \"a\"} or \"#RRGGBB(AA)\"", value);
  out = c;
  return true;
}

bool Fields::ReadQuat(const nlohmann::json& value, Quat& out, const std::string& where) {
  Quat q = out;
  bool ok = false;
  // The array length alone selects the meaning: three numbers are Euler angles, four are
  // quaternion components.
  if (value.is_array() && value.size() == 3) {
    float f[3];
    ok = Numbers(value, f, 3);
    if (ok) q = Quat::Euler({f[0], f[1], f[2]});
  } else if (value.is_array() && value.size() == 4) {
    float f[4];
    ok = Numbers(value, f, 4);
    if (ok) q = {f[0], f[1], f[2], f[3]};
  } else if (value.is_object()) {
    if (auto it = value.find("euler"); it != value.end()) {
      ok = it->is_array() && it->size() == 3;
      float f[3];
      if (ok) ok = Numbers(*it, f, 3);
      if (ok) q = Quat::Euler({f[0], f[1], f[2]});
    } else {
      ok = Coordinate(value, "x", q.x) && Coordinate(value, "y", q.y) && Coordinate(value, "z", q.z) &&
           Coordinate(value, "w", q.w);
    }
  }
  // Whichever form was used, the result is scaled to unit length. A quaternion of nearly zero
  // length has no direction and is rejected, which also avoids dividing by zero.
  if (ok) {
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    ok = len > 1e-6f;
    if (ok) q = {q.x / len, q.y / len, q.z / len, q.w / len};
  }
  if (!ok) return Fail(where, "Euler degrees [x, y, z], a quaternion [x, y, z, w] or {\"euler\": [x, y, z]}", value);
  out = q;
  return true;
}

bool Fields::ResolveObject(const nlohmann::json& value, const std::string& where, GameObject*& out,
                           std::string* component) {
  // Null is a valid "no object". The component string is not touched on this path, so callers test
  // the object first.
  if (value.is_null()) {
    out = nullptr;
    return true;
  }
  if (!value.is_object()) return Fail(where, "an object reference {\"ref\": id} or null", value);
  auto ref = value.find("ref");
  if (ref == value.end() || !(ref->is_string() || ref->is_number_integer() || ref->is_number_unsigned()))
    return Fail(where, "an object reference {\"ref\": id} or null", value);
  // A numeric id is turned into its text, so 12 and "12" name the same object.
  const std::string id = ref->is_string() ? ref->get<std::string>() : ref->dump();
  if (component) {
    component->clear();
    if (auto c = value.find("component"); c != value.end()) {
      if (!c->is_string()) return Fail(where, "a component type name in \"component\"", value);
      *component = c->get<std::string>();
    }
  }
  if (!ctx_.refs || !*ctx_.refs) {
    Error(where, "object reference \"" + id + "\" cannot be resolved here (no document ids)");
    return false;
  }
  GameObject* found = (*ctx_.refs)(id);
  if (!found) {
    Error(where, "no object with id \"" + id + "\" in this document");
    return false;
  }
  out = found;
  return true;
}

bool Fields::ReadComponentRef(const nlohmann::json& value, const std::string& where, GameObject*& object,
                              std::string& component) {
  return ResolveObject(value, where, object, &component);
}

Component* Fields::NamedComponent(GameObject& object, const std::string& name, const std::string& where,
                                  const nlohmann::json& value) {
  const ComponentRegistry& registry = ComponentRegistry::Instance();
  // Checking the registry first separates a misspelt type name from a known type that this object
  // lacks.
  if (!registry.Find(name)) {
    Error(where, "unknown component type \"" + name + "\" in " + Show(value));
    return nullptr;
  }
  Component* c = registry.FindComponent(object, name);
  if (!c) Error(where, "object \"" + object.Name() + "\" has no " + name);
  return c;
}

bool Fields::NoComponent(const std::string& where, const GameObject& object, const std::type_info& type) {
  Error(where, "object \"" + object.Name() + "\" has no " + Demangle(type));
  return false;
}

// Extends the type name with the position, so key "x" in element 2 of "Triggers" is reported as
// "Spinner.Triggers[2].x". The resolver and the set of reported lines stay shared because the
// context holds pointers to them.
Fields Fields::Nested(const nlohmann::json& data, const std::string& where) const {
  FieldContext ctx = ctx_;
  ctx.typeName = ctx_.typeName.empty() ? where : ctx_.typeName + "." + where;
  return Fields(data, std::move(ctx));
}

// GameObject is only forward-declared in the header, so the ReadValue template gets the component
// list through this function.
const std::vector<std::unique_ptr<Component>>& Fields::ComponentsOf(const GameObject& object) {
  return object.Components();
}

}  // namespace engine

#pragma once
// Reader of one component's (or one nested record's) serialised fields in scene and template
// data. A component reads its fields in ReadFields:
//
//   void Spinner::ReadFields(engine::Fields& f) {
//     f.Read("speed", speed_);        // missing: stays at its default
//     f.Read("target", target_);      // Handle<GameObject> from {"ref": "id"}
//     f.Read("Triggers", triggers_);  // std::vector of records with ReadFields(Fields&)
//   }
//
// Read never throws and never half-writes: a missing key returns false and leaves the value
// alone; a value of the wrong kind logs ONE error line naming the file, the object's path in
// the document, the type and the key, e.g.
//   Scenes/Lobby.json: Canvas/Panel/Button Spinner.speed: expected a number, got "fast"
// returns false and leaves the value alone, and the rest of the load goes on.
//
// Value forms in data:
//   bool                 true / false (or 0 / 1)
//   integers             integral numbers, range-checked for the target type
//   float, double        any number
//   std::string          a string
//   enums                the enumerator's integer (a number, or a string holding it), or a name
//                        when EnumNames<E> is specialised
//   Vec2, Vec3           [x, y] / [x, y, z] (a Vec3 may omit z), or {"x":.., "y":.., "z":..}
//   Color                [r, g, b] / [r, g, b, a], {"r":.., "g":.., "b":.., "a":..}, "#RRGGBB[AA]"
//   Quat                 [x, y, z] Euler degrees, [x, y, z, w] quaternion, {"euler": [x, y, z]}
//                        or {"x":.., "y":.., "z":.., "w":..}
//   std::vector<T>       an array of T (one bad element fails the whole read)
//   std::map<string, T>  an object of T
//   Handle<GameObject>   {"ref": "<id>"} (an object's document-local id), or null for none
//   Handle<C>            {"ref": "<id>", "component": "TypeName"}, or {"ref": "<id>"} for the
//                        first C on that object, or null
//   EventList            an array of calls (see engine/event_list.h)
//   TemplateRef          "<resource path>" or {"template": "<resource path>"}, or null
//   records R            an object read by R::ReadFields(Fields&) (nested Fields)
// In object forms of vectors and colours, a missing coordinate keeps the value's current one.
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/handle.h"
#include "engine/math.h"

namespace engine {

class Component;
class EventList;
class GameObject;
class TemplateRef;

/// Specialise with `static std::optional<E> Parse(std::string_view name)` to let data name an
/// enumerator by text as well as by number.
template <class E>
struct EnumNames;

/// Looks up a document-local object id ("ref") while a document's fields are read.
using RefResolver = std::function<GameObject*(std::string_view id)>;

/// Where a Fields reader is reading, for error lines and object references.
struct FieldContext {
  /// The data file ("Scenes/Lobby.json"); may be empty for data made in code.
  std::string file;
  /// The object's path in the document ("Canvas/Panel/Button").
  std::string objectPath;
  /// The component type (or "Type.key[i]" for a nested record).
  std::string typeName;
  /// The object whose component is being read (event calls without target use it); may be null.
  GameObject* object = nullptr;
  /// Resolves {"ref": id}; null when the data has no ids (references then fail with an error).
  const RefResolver* refs = nullptr;
  /// Error lines already written for this document: a line is written once even when the data
  /// is read again (a template instantiated many times). May be null.
  std::set<std::string>* reported = nullptr;
};

/// Reads the serialised fields of one component or nested record from a JSON object.
class Fields {
 public:
  /// A reader over `data` (an object; anything else reads as having no keys). `data` must
  /// outlive the reader.
  Fields(const nlohmann::json& data, FieldContext context);
  /// A temporary would dangle.
  Fields(const nlohmann::json&& data, FieldContext context) = delete;

  /// Reads `key` into `out`: false (out unchanged) when missing or of the wrong kind; the
  /// latter also logs one error line.
  template <class T>
  bool Read(std::string_view key, T& out) {
    const nlohmann::json* value = Raw(key);
    if (!value) return false;
    return ReadValue(*value, out, std::string(key));
  }

  /// True when the data has `key`.
  bool Has(std::string_view key) const { return Raw(key) != nullptr; }
  /// The raw value of `key`, or nullptr when missing.
  const nlohmann::json* Raw(std::string_view key) const;
  /// Logs one error line for `key` with this reader's context (once per document).
  void Error(std::string_view key, std::string_view message);
  /// Where this reader reads.
  const FieldContext& Context() const { return ctx_; }
  /// The whole data object this reader reads.
  const nlohmann::json& Data() const { return *data_; }

  /// Converts one value found at `where` (a key, "key[2]", "key.name") into `out`; false (out
  /// unchanged, one error line) when it does not convert. Read uses it; custom readers may too.
  template <class T>
  bool ReadValue(const nlohmann::json& value, T& out, const std::string& where);

  /// The object named by a {"ref": id} value (null value: nullptr with true). `component`
  /// receives the "component" member when present.
  bool ResolveObject(const nlohmann::json& value, const std::string& where, GameObject*& out,
                     std::string* component = nullptr);

  /// A short printable form of a data value for error lines.
  static std::string Show(const nlohmann::json& value);

 private:
  template <class T>
  struct IsVector : std::false_type {};
  template <class T, class A>
  struct IsVector<std::vector<T, A>> : std::true_type {};
  template <class T>
  struct IsStringMap : std::false_type {};
  template <class T, class C, class A>
  struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
  template <class T>
  struct IsHandle : std::false_type {};
  template <class T>
  struct IsHandle<Handle<T>> : std::true_type {};
  template <class T>
  struct HandleTarget;
  template <class T>
  struct HandleTarget<Handle<T>> {
    using type = T;
  };

  bool Fail(const std::string& where, std::string_view expected, const nlohmann::json& got);
  bool ReadInteger(const nlohmann::json& value, int64_t& out, int64_t lo, uint64_t hi);
  bool ReadString(const nlohmann::json& value, std::string& out, const std::string& where);
  bool ReadNumber(const nlohmann::json& value, double& out, bool toFloat);
  bool ReadVec2(const nlohmann::json& value, Vec2& out, const std::string& where);
  bool ReadVec3(const nlohmann::json& value, Vec3& out, const std::string& where);
  bool ReadColor(const nlohmann::json& value, Color& out, const std::string& where);
  bool ReadQuat(const nlohmann::json& value, Quat& out, const std::string& where);
  bool ReadComponentRef(const nlohmann::json& value, const std::string& where, GameObject*& object,
                        std::string& component);
  bool NoComponent(const std::string& where, const GameObject& object, const std::type_info& type);
  Component* NamedComponent(GameObject& object, const std::string& name, const std::string& where,
                            const nlohmann::json& value);
  bool ReadEventList(const nlohmann::json& value, EventList& out, const std::string& where);
  bool ReadTemplate(const nlohmann::json& value, TemplateRef& out, const std::string& where);
  Fields Nested(const nlohmann::json& data, const std::string& where) const;
  static const std::vector<std::unique_ptr<Component>>& ComponentsOf(const GameObject& object);

  const nlohmann::json* data_;
  FieldContext ctx_;
};

// ---- templates -------------------------------------------------------------------------

template <class T>
bool Fields::ReadValue(const nlohmann::json& value, T& out, const std::string& where) {
  if constexpr (std::is_same_v<T, bool>) {
    if (value.is_boolean()) {
      out = value.get<bool>();
      return true;
    }
    if ((value.is_number_integer() || value.is_number_unsigned()) && (value == 0 || value == 1)) {
      out = value == 1;
      return true;
    }
    return Fail(where, "a boolean", value);
  } else if constexpr (std::is_integral_v<T>) {
    int64_t v = 0;
    constexpr int64_t lo = static_cast<int64_t>(std::numeric_limits<T>::min());
    constexpr uint64_t hi = static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (!ReadInteger(value, v, lo, hi)) {
      return Fail(where,
                  "an integer in [" + std::to_string(std::numeric_limits<T>::min()) + ", " +
                      std::to_string(std::numeric_limits<T>::max()) + "]",
                  value);
    }
    // Unsigned values above INT64_MAX travel through the int64 bit pattern.
    out = static_cast<T>(v);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    double d = 0;
    if (!ReadNumber(value, d, std::is_same_v<T, float>)) return Fail(where, "a number", value);
    out = static_cast<T>(d);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ReadString(value, out, where);
  } else if constexpr (std::is_enum_v<T>) {
    using U = std::underlying_type_t<T>;
    if constexpr (requires(std::string_view s) {
                    { EnumNames<T>::Parse(s) } -> std::same_as<std::optional<T>>;
                  }) {
      if (value.is_string()) {
        if (auto named = EnumNames<T>::Parse(value.get_ref<const std::string&>())) {
          out = *named;
          return true;
        }
      }
    }
    int64_t v = 0;
    constexpr int64_t lo = static_cast<int64_t>(std::numeric_limits<U>::min());
    constexpr uint64_t hi = static_cast<uint64_t>(std::numeric_limits<U>::max());
    nlohmann::json number = value;
    if (value.is_string()) {
      // A string holding the enumerator's integer ("2").
      const std::string& s = value.get_ref<const std::string&>();
      try {
        size_t used = 0;
        long long parsed = std::stoll(s, &used);
        if (used == s.size()) number = parsed;
      } catch (...) {
      }
    }
    if (!ReadInteger(number, v, lo, hi)) return Fail(where, "an enumerator (integer)", value);
    out = static_cast<T>(static_cast<U>(v));
    return true;
  } else if constexpr (std::is_same_v<T, Vec2>) {
    return ReadVec2(value, out, where);
  } else if constexpr (std::is_same_v<T, Vec3>) {
    return ReadVec3(value, out, where);
  } else if constexpr (std::is_same_v<T, Color>) {
    return ReadColor(value, out, where);
  } else if constexpr (std::is_same_v<T, Quat>) {
    return ReadQuat(value, out, where);
  } else if constexpr (IsVector<T>::value) {
    if (!value.is_array()) return Fail(where, "an array", value);
    T result;
    result.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
      typename T::value_type item{};
      if (!ReadValue(value[i], item, where + "[" + std::to_string(i) + "]")) return false;
      result.push_back(std::move(item));
    }
    out = std::move(result);
    return true;
  } else if constexpr (IsStringMap<T>::value) {
    if (!value.is_object()) return Fail(where, "an object", value);
    T result;
    for (auto it = value.begin(); it != value.end(); ++it) {
      typename T::mapped_type item{};
      if (!ReadValue(it.value(), item, where + "." + it.key())) return false;
      result.emplace(it.key(), std::move(item));
    }
    out = std::move(result);
    return true;
  } else if constexpr (std::is_same_v<T, Handle<GameObject>>) {
    GameObject* object = nullptr;
    if (!ResolveObject(value, where, object)) return false;
    out = Handle<GameObject>(object);
    return true;
  } else if constexpr (IsHandle<T>::value) {
    using C = typename HandleTarget<T>::type;
    static_assert(std::is_base_of_v<Component, C>, "a Handle field names a GameObject or a component type");
    GameObject* object = nullptr;
    std::string component;
    if (!ReadComponentRef(value, where, object, component)) return false;
    if (!object) {
      out = T();
      return true;
    }
    C* found = nullptr;
    if (!component.empty()) {
      Component* named = NamedComponent(*object, component, where, value);
      if (!named) return false;
      found = dynamic_cast<C*>(named);
    } else {
      for (const auto& c : ComponentsOf(*object))
        if (auto* t = dynamic_cast<C*>(c.get())) {
          found = t;
          break;
        }
    }
    if (!found) return NoComponent(where, *object, typeid(C));
    out = T(found);
    return true;
  } else if constexpr (std::is_same_v<T, EventList>) {
    return ReadEventList(value, out, where);
  } else if constexpr (std::is_same_v<T, TemplateRef>) {
    return ReadTemplate(value, out, where);
  } else if constexpr (requires(T & r, Fields & f) { r.ReadFields(f); }) {
    if (!value.is_object()) return Fail(where, "an object", value);
    Fields nested = Nested(value, where);
    out.ReadFields(nested);
    return true;
  } else {
    static_assert(sizeof(T) == 0, "Fields cannot read this type (add ReadFields(Fields&) to it)");
    return false;
  }
}

}  // namespace engine

#pragma once
// The "object" argument of the event buses: nothing, a copied value of any type, or a shared
// record held by reference. Numbers, flags and text convert to the usual numeric types with the
// standard conversion rules (ToInt32, ToFloat, ...).
#include <any>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace engine {

namespace detail {
template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
}  // namespace detail

class Boxed;
int32_t ToInt32(const Boxed& value);
int64_t ToInt64(const Boxed& value);
float ToFloat(const Boxed& value);
double ToDouble(const Boxed& value);
bool ToBool(const Boxed& value);

/// Raised when a boxed argument cannot be converted to the requested type.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A boxed argument: empty, a value (copied with the box), or a shared record (by reference).
class Boxed {
 public:
  /// An empty box (a missing object).
  Boxed() = default;
  /// An empty box.
  Boxed(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)

  /// A shared record by reference: copies of the box refer to the same record. A null pointer
  /// gives an empty box.
  template <class T>
  Boxed(std::shared_ptr<T> record) {  // NOLINT(google-explicit-constructor)
    if (!record) return;
    kind_ = Kind::Other;
    record_type_ = &typeid(T);
    record_ = std::const_pointer_cast<std::remove_const_t<T>>(std::move(record));
  }

  /// Any other value, copied into the box. Text (char pointers, string views) is stored as
  /// std::string; a null char pointer gives an empty box.
  template <class T>
    requires(!std::is_same_v<std::decay_t<T>, Boxed> && !std::is_same_v<std::decay_t<T>, std::nullptr_t> &&
             !detail::IsSharedPtr<std::decay_t<T>>::value)
  Boxed(T&& value) {  // NOLINT(google-explicit-constructor)
    using V = std::decay_t<T>;
    if constexpr (std::is_array_v<std::remove_cvref_t<T>>) {
      static_assert(std::is_same_v<V, const char*> || std::is_same_v<V, char*>, "box arrays as a vector");
      Store(std::string(value));
    } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
      const char* text = value;
      if (text == nullptr) return;
      Store(std::string(text));
    } else if constexpr (std::is_same_v<V, std::string_view>) {
      Store(std::string(value));
    } else {
      Store(V(std::forward<T>(value)));
    }
  }

  /// True unless the box is empty.
  bool HasValue() const { return value_.has_value() || record_ != nullptr; }

  /// True when the box holds a T, as a value or as a shared record of exactly that type.
  template <class T>
  bool Is() const {
    static_assert(!detail::IsSharedPtr<T>::value,
                  "ask for the record type: Is<Record>(), not Is<shared_ptr<Record>>()");
    if (record_) return *record_type_ == typeid(T);
    return value_.type() == typeid(T) && value_.has_value();
  }

  /// The held T (value or shared record), or nullptr when the box holds something else.
  template <class T>
  T* As() {
    static_assert(!detail::IsSharedPtr<T>::value, "ask for the record type: As<Record>() or Shared<Record>()");
    if (record_) return *record_type_ == typeid(T) ? static_cast<T*>(record_.get()) : nullptr;
    return std::any_cast<T>(&value_);
  }

  /// The held T (value or shared record), or nullptr when the box holds something else.
  template <class T>
  const T* As() const {
    return const_cast<Boxed*>(this)->As<T>();
  }

  /// The shared record of type T, or null when the box holds no such record (values are not
  /// shared; use As for them).
  template <class T>
  std::shared_ptr<T> Shared() const {
    if (!record_ || *record_type_ != typeid(T)) return nullptr;
    return std::static_pointer_cast<T>(record_);
  }

  /// True when the box holds a shared record rather than a value.
  bool IsShared() const { return record_ != nullptr; }

  /// The type of what is held (of the record for shared ones); typeid(void) when empty.
  const std::type_info& Type() const { return record_ ? *record_type_ : value_.type(); }

  /// A readable name of the held type ("empty" when empty), for log lines and errors.
  std::string TypeName() const;

  /// How a held value takes part in numeric conversion.
  enum class Kind : uint8_t { None, Bool, Signed, Unsigned, Floating, Text, Other };
  /// The conversion kind of the held value.
  Kind NumericKind() const { return kind_; }

 private:
  template <class V>
  void Store(V&& v) {
    using T = std::decay_t<V>;
    if constexpr (std::is_same_v<T, bool>) {
      kind_ = Kind::Bool;
      int_ = v ? 1 : 0;
    } else if constexpr (std::is_enum_v<T>) {
      StoreInteger(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_integral_v<T>) {
      StoreInteger(v);
    } else if constexpr (std::is_floating_point_v<T>) {
      kind_ = Kind::Floating;
      float_ = static_cast<double>(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
      kind_ = Kind::Text;
    } else {
      kind_ = Kind::Other;
    }
    value_ = std::forward<V>(v);
  }

  template <class I>
  void StoreInteger(I v) {
    if constexpr (std::is_signed_v<I>) {
      kind_ = Kind::Signed;
      int_ = static_cast<int64_t>(v);
    } else {
      kind_ = Kind::Unsigned;
      uint_ = static_cast<uint64_t>(v);
    }
  }

  friend int32_t ToInt32(const Boxed& value);
  friend int64_t ToInt64(const Boxed& value);
  friend float ToFloat(const Boxed& value);
  friend double ToDouble(const Boxed& value);
  friend bool ToBool(const Boxed& value);

  std::any value_;
  std::shared_ptr<void> record_;
  const std::type_info* record_type_ = nullptr;
  Kind kind_ = Kind::None;
  // The numeric view of arithmetic, enumeration and flag values, taken when boxed.
  union {
    int64_t int_ = 0;
    uint64_t uint_;
    double float_;
  };
};

/// Standard conversion to a 32-bit integer: empty gives 0, flags 1/0, numbers convert (floating
/// values round half to even), decimal text parses; out of range or anything else throws
/// ConversionError.
int32_t ToInt32(const Boxed& value);
/// Standard conversion to a 64-bit integer (same rules as ToInt32).
int64_t ToInt64(const Boxed& value);
/// Standard conversion to a 32-bit float: empty gives 0, flags 1/0, numbers convert, decimal
/// text parses ("1.5", "-3", "1e3", "Infinity", "NaN"); anything else throws ConversionError.
float ToFloat(const Boxed& value);
/// Standard conversion to a 64-bit float (same rules as ToFloat).
double ToDouble(const Boxed& value);
/// Standard conversion to a flag: empty gives false, numbers are true when not zero, text must
/// be "true" or "false" (any letter case); anything else throws ConversionError.
bool ToBool(const Boxed& value);

}  // namespace engine

#pragma once
// The JSON form of the fish text protocol's records.
//
// A record lists its fields once, in wire order, in a member template `Visit(V& v)` that calls
// `v("Key", field)` for each; the writer and the reader below walk that list.
//
// Written form: compact, keys in the listed order, every field present (an unset text, array or
// record as null, an empty text as ""), integers as integers, floating-point values with the
// shortest digits that read back to the same value and always with a decimal point or exponent
// (2.0, 0.1, 1e+21), and texts with only the quotation mark, the backslash, the control
// characters and U+0085, U+2028, U+2029 escaped.
//
// Read form: a key fills the field of the same name, matched exactly first and otherwise
// ignoring letter case; unknown keys are ignored; absent keys keep the field's initial value;
// a text field also takes a number (its decimal text); a numeric field also takes a text holding
// a number; an integer field takes a fractional number rounded to the nearest integer (ties to
// even). Anything else (null or a non-numeric text for a number or flag, an object for a text,
// an integer out of the field's range) makes the whole record unreadable.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace fish {

/// A text field: std::nullopt is JSON null (never set), "" is an empty text.
using Text = std::optional<std::string>;
/// An array field: std::nullopt is JSON null (never set).
template <class T>
using Array = std::optional<std::vector<T>>;
/// A nested record field: std::nullopt is JSON null (never set).
template <class T>
using Nested = std::optional<T>;
/// A field whose record shape this module does not read yet: kept as JSON, null when unset.
using RawJson = std::optional<nlohmann::json>;

/// Appends `v` in the wire's floating-point form (shortest round trip, always a point or exponent).
void AppendDouble(std::string& out, double v);
/// The same for a 32-bit floating-point value (shortest digits that read back as that float).
void AppendFloat(std::string& out, float v);
/// Appends `s` as a JSON string in the wire's escape rules (invalid UTF-8 becomes U+FFFD).
void AppendQuoted(std::string& out, std::string_view s);

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

/// Writes fields into a compact JSON object.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  template <class T>
  void operator()(std::string_view key, const T& value) {
    out_ += first_ ? '{' : ',';
    first_ = false;
    AppendQuoted(out_, key);
    out_ += ':';
    Value(value);
  }
  void Close() { out_ += first_ ? "{}" : "}"; }

  template <class T>
  void Value(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      out_ += v ? "true" : "false";
    } else if constexpr (std::is_same_v<T, double>) {
      AppendDouble(out_, v);
    } else if constexpr (std::is_same_v<T, float>) {
      AppendFloat(out_, v);
    } else if constexpr (std::is_integral_v<T>) {
      out_ += std::to_string(v);
    } else if constexpr (std::is_same_v<T, std::string>) {
      AppendQuoted(out_, v);
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
      out_ += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else if constexpr (IsOptional<T>::value) {
      if (v) Value(*v);
      else out_ += "null";
    } else if constexpr (IsVector<T>::value) {
      out_ += '[';
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out_ += ',';
        Value(v[i]);
      }
      out_ += ']';
    } else {
      Writer nested(out_);
      const_cast<T&>(v).Visit(nested);
      nested.Close();
    }
  }

 private:
  std::string& out_;
  bool first_ = true;
};

/// The key of `object` that names `key`: the exact key, else the first one equal ignoring case.
const nlohmann::json* FindKey(const nlohmann::json& object, std::string_view key);

bool ReadInt64(const nlohmann::json& j, int64_t& out, std::string& why);
bool ReadDouble(const nlohmann::json& j, double& out, std::string& why);
bool ReadBool(const nlohmann::json& j, bool& out, std::string& why);
bool ReadString(const nlohmann::json& j, std::string& out, std::string& why);

/// Reads fields from a JSON object; the first failure makes the record unreadable.
class Reader {
 public:
  explicit Reader(const nlohmann::json& object) : object_(object) {}
  template <class T>
  void operator()(std::string_view key, T& field) {
    if (!ok()) return;
    const nlohmann::json* j = FindKey(object_, key);
    if (j == nullptr) return;
    if (!Value(*j, field)) why_ = std::string(key) + ": " + why_;
  }
  bool ok() const { return why_.empty(); }
  const std::string& why() const { return why_; }

  template <class T>
  bool Value(const nlohmann::json& j, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
      return ReadBool(j, out, why_);
    } else if constexpr (std::is_floating_point_v<T>) {
      double d = 0;
      if (!ReadDouble(j, d, why_)) return false;
      if (d > std::numeric_limits<T>::max() || d < std::numeric_limits<T>::lowest()) {
        why_ = "number out of range";
        return false;
      }
      out = static_cast<T>(d);
      return true;
    } else if constexpr (std::is_integral_v<T>) {
      int64_t n = 0;
      if (!ReadInt64(j, n, why_)) return false;
      if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) {
        why_ = "integer out of range";
        return false;
      }
      out = static_cast<T>(n);
      return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
      return ReadString(j, out, why_);
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
      out = j;
      return true;
    } else if constexpr (IsOptional<T>::value) {
      if (j.is_null()) {
        out.reset();
        return true;
      }
      typename T::value_type v{};
      if (!Value(j, v)) return false;
      out = std::move(v);
      return true;
    } else if constexpr (IsVector<T>::value) {
      if (!j.is_array()) {
        why_ = "not an array";
        return false;
      }
      T list;
      list.reserve(j.size());
      for (const auto& e : j) {
        typename T::value_type v{};
        if (!Value(e, v)) return false;
        list.push_back(std::move(v));
      }
      out = std::move(list);
      return true;
    } else {
      if (!j.is_object()) {
        why_ = "not an object";
        return false;
      }
      T rec{};
      Reader nested(j);
      rec.Visit(nested);
      if (!nested.ok()) {
        why_ = nested.why();
        return false;
      }
      out = std::move(rec);
      return true;
    }
  }

 private:
  const nlohmann::json& object_;
  std::string why_;
};

}  // namespace detail

/// The record's wire JSON (compact, keys in order).
template <class R>
std::string ToJson(const R& record) {
  std::string out;
  out.reserve(256);  // most records fit: one allocation
  detail::Writer w(out);
  const_cast<R&>(record).Visit(w);
  w.Close();
  return out;
}

/// Reads a parsed JSON object into a fresh record; std::nullopt (and `why` set) when unreadable.
template <class R>
std::optional<R> ReadRecord(const nlohmann::json& j, std::string* why = nullptr) {
  R rec{};
  detail::Reader r(j);
  if (!j.is_object()) {
    if (why) *why = "not a JSON object";
    return std::nullopt;
  }
  rec.Visit(r);
  if (!r.ok()) {
    if (why) *why = r.why();
    return std::nullopt;
  }
  return rec;
}

/// Parses JSON text and reads it into a record; std::nullopt (and `why` set) when unreadable.
template <class R>
std::optional<R> FromJson(std::string_view text, std::string* why = nullptr) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    if (why) *why = "not JSON";
    return std::nullopt;
  }
  return ReadRecord<R>(j, why);
}

}  // namespace fish

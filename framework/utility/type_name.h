#pragma once
// Readable C++ type names for log lines and error messages: short names of common argument
// types ("int", "float", "string", "vector<int>") and the unqualified name of other classes.
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

namespace framework_detail {

/// The demangled name of a type as the compiler spells it.
std::string Demangle(const std::type_info& type);
/// The demangled name with every namespace and enclosing-class prefix removed ("a::b::C" -> "C").
std::string UnqualifiedName(const std::type_info& type);

/// A short readable name of T.
template <class T>
struct ShortName {
  static std::string Get() { return UnqualifiedName(typeid(T)); }
};
template <>
struct ShortName<bool> {
  static std::string Get() { return "bool"; }
};
template <>
struct ShortName<int32_t> {
  static std::string Get() { return "int"; }
};
template <>
struct ShortName<int64_t> {
  static std::string Get() { return "long"; }
};
template <>
struct ShortName<uint32_t> {
  static std::string Get() { return "uint"; }
};
template <>
struct ShortName<float> {
  static std::string Get() { return "float"; }
};
template <>
struct ShortName<double> {
  static std::string Get() { return "double"; }
};
template <>
struct ShortName<std::string> {
  static std::string Get() { return "string"; }
};
template <class T>
struct ShortName<std::vector<T>> {
  static std::string Get() { return "vector<" + ShortName<T>::Get() + ">"; }
};

}  // namespace framework_detail

/// The short readable name of T (for messages; not a stable identifier).
template <class T>
std::string ShortTypeName() {
  return framework_detail::ShortName<T>::Get();
}

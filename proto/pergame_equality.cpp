/*
 * Compares and hashes protobuf messages through reflection, so one pair of functions serves
 * whatever message type is passed in. PergameEquals walks the descriptor's fields, sending single
 * fields to SingleEqual and list entries to ElementEqual, and finishes with the unknown fields;
 * PergameHash makes the same walk through ValueHash. Both recurse into nested messages by calling
 * themselves. The two walks must stay in step: whatever equality ignores, such as the arrival
 * order of unknown fields with different numbers, the hash must ignore too, or equal messages
 * would get different hashes.
 */
#include "proto/pergame_equality.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/unknown_field_set.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace proto {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using google::protobuf::UnknownField;
using google::protobuf::UnknownFieldSet;

std::uint64_t Bits(double d) { return std::bit_cast<std::uint64_t>(d); }
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Even a zero value changes the seed: from seed 0, mixing in 0 leaves the constant itself. A zero
// list entry therefore still counts.
void Mix(std::size_t& seed, std::size_t value) {
  // The 64-bit golden-ratio mix: order-sensitive, cheap, spreads small integers.
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

std::size_t HashText(std::string_view text) { return std::hash<std::string_view>{}(text); }

// Declared ahead because a group holds another unknown-field set, so the set functions and the
// per-field code call each other.
bool UnknownSetsEqual(const UnknownFieldSet& a, const UnknownFieldSet& b);
std::size_t UnknownSetHash(const UnknownFieldSet& set);

// The entries of an unknown-field set grouped by (number, wire type), each group in input
// order: the order in which entries of different numbers arrived does not make two sets differ.
std::vector<const UnknownField*> Grouped(const UnknownFieldSet& set) {
  // The pointers refer into `set`, so the result is usable only while the set lives and is not
  // modified.
  std::vector<const UnknownField*> fields;
  fields.reserve(static_cast<std::size_t>(set.field_count()));
  for (int i = 0; i < set.field_count(); ++i) fields.push_back(&set.field(i));
  // The sort must be stable, since repeated entries of one number and type carry meaning in their
  // order. Entries 9:1, 7:2, 9:3 become 7:2, 9:1, 9:3, which matches a set that arrived as 7:2,
  // 9:1, 9:3 but not one that arrived as 9:3, 9:1, 7:2.
  std::stable_sort(fields.begin(), fields.end(), [](const UnknownField* x, const UnknownField* y) {
    return x->number() != y->number() ? x->number() < y->number() : x->type() < y->type();
  });
  return fields;
}

bool UnknownFieldsEqual(const UnknownField& a, const UnknownField& b) {
  if (a.number() != b.number() || a.type() != b.type()) return false;
  // Each accessor is valid only for its own wire type, which the check above has established for
  // both sides. Length-delimited data is compared as raw bytes, so an embedded message encoded
  // with its fields in another order counts as different.
  switch (a.type()) {
    case UnknownField::TYPE_VARINT: return a.varint() == b.varint();
    case UnknownField::TYPE_FIXED32: return a.fixed32() == b.fixed32();
    case UnknownField::TYPE_FIXED64: return a.fixed64() == b.fixed64();
    case UnknownField::TYPE_LENGTH_DELIMITED: return a.length_delimited() == b.length_delimited();
    case UnknownField::TYPE_GROUP: return UnknownSetsEqual(a.group(), b.group());
  }
  return false;
}

bool UnknownSetsEqual(const UnknownFieldSet& a, const UnknownFieldSet& b) {
  // Equal counts also keep y[i] in range in the loop below, which is bounded by x alone.
  if (a.field_count() != b.field_count()) return false;
  const std::vector<const UnknownField*> x = Grouped(a);
  const std::vector<const UnknownField*> y = Grouped(b);
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (!UnknownFieldsEqual(*x[i], *y[i])) return false;
  }
  return true;
}

std::size_t UnknownSetHash(const UnknownFieldSet& set) {
  std::size_t seed = 0;
  // Hashing in grouped order, not input order, gives sets that UnknownSetsEqual accepts the same
  // hash.
  for (const UnknownField* f : Grouped(set)) {
    Mix(seed, static_cast<std::size_t>(f->number()));
    Mix(seed, static_cast<std::size_t>(f->type()));
    switch (f->type()) {
      case UnknownField::TYPE_VARINT: Mix(seed, static_cast<std::size_t>(f->varint())); break;
      case UnknownField::TYPE_FIXED32: Mix(seed, f->fixed32()); break;
      case UnknownField::TYPE_FIXED64: Mix(seed, static_cast<std::size_t>(f->fixed64())); break;
      case UnknownField::TYPE_LENGTH_DELIMITED: Mix(seed, HashText(f->length_delimited())); break;
      case UnknownField::TYPE_GROUP: Mix(seed, UnknownSetHash(f->group())); break;
    }
  }
  return seed;
}

// One single field of a and b (both of the descriptor's class) compared by the per-game rules.
bool SingleEqual(const Message& a, const Message& b, const FieldDescriptor* f) {
  const Reflection* ra = a.GetReflection();
  const Reflection* rb = b.GetReflection();
  // Scalars, enums and strings are compared by the value the getter returns, without asking for
  // presence: an unset field reads as its default and equals one explicitly set to that default.
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: return ra->GetInt32(a, f) == rb->GetInt32(b, f);
    case FieldDescriptor::CPPTYPE_INT64: return ra->GetInt64(a, f) == rb->GetInt64(b, f);
    case FieldDescriptor::CPPTYPE_UINT32: return ra->GetUInt32(a, f) == rb->GetUInt32(b, f);
    case FieldDescriptor::CPPTYPE_UINT64: return ra->GetUInt64(a, f) == rb->GetUInt64(b, f);
    case FieldDescriptor::CPPTYPE_DOUBLE: return Bits(ra->GetDouble(a, f)) == Bits(rb->GetDouble(b, f));
    case FieldDescriptor::CPPTYPE_FLOAT: return Bits(ra->GetFloat(a, f)) == Bits(rb->GetFloat(b, f));
    case FieldDescriptor::CPPTYPE_BOOL: return ra->GetBool(a, f) == rb->GetBool(b, f);
    case FieldDescriptor::CPPTYPE_ENUM: return ra->GetEnumValue(a, f) == rb->GetEnumValue(b, f);
    case FieldDescriptor::CPPTYPE_STRING: return ra->GetString(a, f) == rb->GetString(b, f);
    case FieldDescriptor::CPPTYPE_MESSAGE:
      // A nested message has presence: an empty one differs from none.
      if (ra->HasField(a, f) != rb->HasField(b, f)) return false;
      // Presence is the same on both sides here, so testing `a` alone is enough: both absent is
      // equal, both present recurses.
      return !ra->HasField(a, f) || PergameEquals(ra->GetMessage(a, f), rb->GetMessage(b, f));
  }
  return false;
}

// Compares entry `i` of a list field. The index must be valid in both messages; PergameEquals
// ensures this by comparing the list sizes first.
bool ElementEqual(const Message& a, const Message& b, const FieldDescriptor* f, int i) {
  const Reflection* ra = a.GetReflection();
  const Reflection* rb = b.GetReflection();
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: return ra->GetRepeatedInt32(a, f, i) == rb->GetRepeatedInt32(b, f, i);
    case FieldDescriptor::CPPTYPE_INT64: return ra->GetRepeatedInt64(a, f, i) == rb->GetRepeatedInt64(b, f, i);
    case FieldDescriptor::CPPTYPE_UINT32: return ra->GetRepeatedUInt32(a, f, i) == rb->GetRepeatedUInt32(b, f, i);
    case FieldDescriptor::CPPTYPE_UINT64: return ra->GetRepeatedUInt64(a, f, i) == rb->GetRepeatedUInt64(b, f, i);
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return Bits(ra->GetRepeatedDouble(a, f, i)) == Bits(rb->GetRepeatedDouble(b, f, i));
    case FieldDescriptor::CPPTYPE_FLOAT:
      return Bits(ra->GetRepeatedFloat(a, f, i)) == Bits(rb->GetRepeatedFloat(b, f, i));
    case FieldDescriptor::CPPTYPE_BOOL: return ra->GetRepeatedBool(a, f, i) == rb->GetRepeatedBool(b, f, i);
    case FieldDescriptor::CPPTYPE_ENUM: return ra->GetRepeatedEnumValue(a, f, i) == rb->GetRepeatedEnumValue(b, f, i);
    case FieldDescriptor::CPPTYPE_STRING: return ra->GetRepeatedString(a, f, i) == rb->GetRepeatedString(b, f, i);
    case FieldDescriptor::CPPTYPE_MESSAGE:
      return PergameEquals(ra->GetRepeatedMessage(a, f, i), rb->GetRepeatedMessage(b, f, i));
  }
  return false;
}

// The hash of one single field's value, or of one list element (index >= 0); 0 marks a single
// field at its default (bit pattern zero, empty text, no nested message), which adds nothing.
std::size_t ValueHash(const Message& m, const FieldDescriptor* f, int index) {
  const Reflection* r = m.GetReflection();
  const bool list = index >= 0;
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: {
      // Widening to a signed 64-bit value first sign-extends negatives, so -1 gives all one bits
      // when size_t has 64 bits. Enum numbers below take the same path.
      const std::int64_t value = list ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f);
      return static_cast<std::size_t>(value);
    }
    case FieldDescriptor::CPPTYPE_INT64:
      return static_cast<std::size_t>(list ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f));
    case FieldDescriptor::CPPTYPE_UINT32: return list ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f);
    case FieldDescriptor::CPPTYPE_UINT64:
      return static_cast<std::size_t>(list ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f));
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return static_cast<std::size_t>(Bits(list ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f)));
    case FieldDescriptor::CPPTYPE_FLOAT: return Bits(list ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f));
    case FieldDescriptor::CPPTYPE_BOOL: return (list ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f)) ? 1u : 0u;
    case FieldDescriptor::CPPTYPE_ENUM:
      return static_cast<std::size_t>(
          static_cast<std::int64_t>(list ? r->GetRepeatedEnumValue(m, f, index) : r->GetEnumValue(m, f)));
    case FieldDescriptor::CPPTYPE_STRING: {
      const std::string text = list ? r->GetRepeatedString(m, f, index) : r->GetString(m, f);
      // Only a single empty string returns the 0 marker; an empty list entry is hashed like other
      // text, because its position in the list matters.
      return text.empty() && !list ? 0u : HashText(text);
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
      // A list entry needs no presence marker, as the list's size is mixed in by PergameHash.
      if (list) return PergameHash(r->GetRepeatedMessage(m, f, index));
      // A present nested message counts even when empty (it differs from none).
      return r->HasField(m, f) ? PergameHash(r->GetMessage(m, f)) + 1 : 0u;
  }
  return 0;
}

}  // namespace

// Descriptors are compared by address, so two messages of different types are unequal even when
// their contents would match. List entries are compared by position, which makes their order
// significant.
bool PergameEquals(const Message& a, const Message& b) {
  if (&a == &b) return true;
  const google::protobuf::Descriptor* type = a.GetDescriptor();
  if (type != b.GetDescriptor()) return false;
  const Reflection* ra = a.GetReflection();
  const Reflection* rb = b.GetReflection();
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* f = type->field(i);
    if (f->is_repeated()) {
      const int size = ra->FieldSize(a, f);
      if (size != rb->FieldSize(b, f)) return false;
      for (int e = 0; e < size; ++e) {
        if (!ElementEqual(a, b, f, e)) return false;
      }
    } else if (!SingleEqual(a, b, f)) {
      return false;
    }
  }
  // Unknown fields take part as well, so two messages whose known fields all match still differ if
  // just one of them kept an unrecognised entry.
  return UnknownSetsEqual(ra->GetUnknownFields(a), rb->GetUnknownFields(b));
}

// Starts from the type's full name, so messages of different types with the same contents begin
// from different text. Fields at their default and empty lists are skipped, which fits
// PergameEquals: an unset scalar and one set to zero compare equal and both add nothing here.
std::size_t PergameHash(const Message& m) {
  const google::protobuf::Descriptor* type = m.GetDescriptor();
  const Reflection* r = m.GetReflection();
  std::size_t seed = HashText(type->full_name());
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* f = type->field(i);
    if (f->is_repeated()) {
      const int size = r->FieldSize(m, f);
      if (size == 0) continue;
      // Number and size go in before the entries, marking which list they belong to and where it
      // ends. A list in field 3 holding 0 and 5 mixes 3, 2, 0, 5; the zero is kept, unlike a
      // single field's.
      Mix(seed, static_cast<std::size_t>(f->number()));
      Mix(seed, static_cast<std::size_t>(size));
      for (int e = 0; e < size; ++e) Mix(seed, ValueHash(m, f, e));
    } else if (const std::size_t value = ValueHash(m, f, -1); value != 0) {
      // The field number separates equal values in different fields: 7 in field 1 mixes 1 then 7,
      // while 7 in field 2 mixes 2 then 7.
      Mix(seed, static_cast<std::size_t>(f->number()));
      Mix(seed, value);
    }
  }
  const UnknownFieldSet& unknown = r->GetUnknownFields(m);
  if (!unknown.empty()) Mix(seed, UnknownSetHash(unknown));
  return seed;
}

}  // namespace proto

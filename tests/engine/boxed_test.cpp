/*
 * Checks a box that holds one value of any type, or nothing, and the functions that convert its
 * content to integers, floating numbers and flags. The first test settles what counts as empty and
 * when copies share their content. The others pass boxes or plain values to the converters and
 * compare results at the edges of rounding, range and text syntax. Content that cannot be
 * converted must raise ConversionError, while an empty box converts to zero or false. The tests
 * share no state and can run in any order.
 */
#include "engine/boxed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Boxed;
using engine::ConversionError;

// A type with no conversion to a number or flag; it also shows the difference between copied and
// shared content.
struct Record {
  int coins = 0;
};

enum class Seat : int { A = 3 };

TEST(Boxed, HoldsNothingValuesAndSharedRecords) {
  // A null shared pointer boxes as nothing, not as an empty Record, so HasValue alone tells
  // whether there is content to read.
  Boxed empty, null = nullptr, null_record = std::shared_ptr<Record>();
  for (const Boxed* b : {&empty, &null, &null_record}) {
    EXPECT_FALSE(b->HasValue());
    EXPECT_EQ(b->Type(), typeid(void));
    EXPECT_EQ(b->As<int>(), nullptr);
  }
  // Building a std::string from a null pointer is undefined, so the null has to be caught before
  // the text is stored.
  EXPECT_FALSE(Boxed(static_cast<const char*>(nullptr)).HasValue());

  // A literal is stored as std::string, so it must be asked for by that type.
  Boxed text = "abc";
  ASSERT_TRUE(text.Is<std::string>());
  EXPECT_EQ(*text.As<std::string>(), "abc");
  EXPECT_EQ(text.As<int>(), nullptr);
  EXPECT_EQ(text.TypeName(), "string");

  // A value is copied with the box; a shared record is the same record in every copy.
  Boxed value = Record{5};
  Boxed value_copy = value;
  value_copy.As<Record>()->coins = 6;
  EXPECT_EQ(value.As<Record>()->coins, 5);
  EXPECT_FALSE(value.IsShared());

  auto record = std::make_shared<Record>();
  Boxed shared = record;
  Boxed shared_copy = shared;
  shared_copy.As<Record>()->coins = 9;
  EXPECT_EQ(record->coins, 9);
  // A shared box reports the type of the record, not of the pointer, so As and Is work the same
  // for both kinds of box. Only IsShared and Shared tell them apart.
  EXPECT_TRUE(shared.Is<Record>());
  EXPECT_TRUE(shared.IsShared());
  EXPECT_EQ(shared.Shared<Record>(), record);
  EXPECT_EQ(shared.Shared<int>(), nullptr);
  // Right type, but the box owns a plain copy, so there is no shared pointer to hand out.
  EXPECT_EQ(value.Shared<Record>(), nullptr);
  EXPECT_EQ(shared.Type(), typeid(Record));
  const Boxed& view = shared;
  EXPECT_EQ(view.As<Record>(), record.get());

  Boxed list = std::vector<int>{1, 2};
  EXPECT_EQ(list.As<std::vector<int>>()->size(), 2u);
  // Types must match exactly: vector<long> differs from vector<int> even where long and int have
  // the same size.
  EXPECT_FALSE(list.Is<std::vector<long>>());
}

TEST(BoxedConversion, NumbersFlagsAndEmpty) {
  EXPECT_EQ(engine::ToInt32(Boxed()), 0);
  EXPECT_EQ(engine::ToFloat(Boxed()), 0.0f);
  EXPECT_FALSE(engine::ToBool(Boxed()));
  EXPECT_EQ(engine::ToInt32(true), 1);
  EXPECT_EQ(engine::ToFloat(false), 0.0f);
  EXPECT_EQ(engine::ToInt32(int8_t{-5}), -5);
  EXPECT_EQ(engine::ToInt32(uint16_t{65535}), 65535);
  // The value is above the int32 maximum, so an unsigned source must not pass through a signed
  // 32-bit step on its way to 64 bits.
  EXPECT_EQ(engine::ToInt64(uint32_t{4000000000u}), 4000000000LL);
  EXPECT_EQ(engine::ToInt32(Seat::A), 3);
  EXPECT_EQ(engine::ToDouble(7LL), 7.0);
  EXPECT_EQ(engine::ToFloat(2.5), 2.5f);
  // Too large for a float gives infinity, not an error; only the integer conversions refuse by
  // range.
  EXPECT_TRUE(std::isinf(engine::ToFloat(1e300)));
  // Any conversion to an integer first would turn 0.25 into 0 and the answer into false.
  EXPECT_TRUE(engine::ToBool(0.25));
  EXPECT_FALSE(engine::ToBool(0u));
}

TEST(BoxedConversion, FloatingToIntegerRoundsHalfToEven) {
  struct Case {
    double in;
    int32_t out;
  };
  // A tie goes to the even neighbour: 1.5 and 2.5 both give 2, and 3.5 gives 4. The last two rows
  // lie just outside the int32 limits but round back onto them, so the range has to be judged
  // after rounding.
  for (const Case& c : std::vector<Case>{{0.5, 0},
                                         {1.5, 2},
                                         {2.5, 2},
                                         {3.5, 4},
                                         {-0.5, 0},
                                         {-1.5, -2},
                                         {-2.5, -2},
                                         {2.4999, 2},
                                         {2.5001, 3},
                                         {-7.6, -8},
                                         {2147483647.4, 2147483647},
                                         {-2147483648.5, -2147483648}}) {
    EXPECT_EQ(engine::ToInt32(c.in), c.out) << c.in;
  }
  EXPECT_EQ(engine::ToInt32(2.5f), 2);
  EXPECT_EQ(engine::ToInt64(-9.5), -10);
}

TEST(BoxedConversion, OutOfRangeIsAnError) {
  // 2147483647.5 is a tie whose even neighbour is 2147483648, one too many, although 2147483647.4
  // is accepted. The last text does not fit 64 bits either, so the parser itself must notice
  // overflow.
  for (const Boxed& b :
       std::vector<Boxed>{2147483647.5, -2147483649.0, std::nan(""), INFINITY, 2147483648LL, uint32_t{2147483648u},
                          std::string("2147483648"), std::string("-2147483649"), std::string("99999999999999999999")}) {
    EXPECT_THROW(engine::ToInt32(b), ConversionError) << b.TypeName();
  }
  // The minimum has no positive counterpart, so parsing the digits as a signed number and negating
  // afterwards would overflow.
  EXPECT_EQ(engine::ToInt32(std::string("-2147483648")), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(engine::ToInt64(std::string("-9223372036854775808")), std::numeric_limits<int64_t>::min());
  // This is 2^63, one past the maximum. The int64 maximum itself rounds up to 2^63 as a double, so
  // a test for "greater than the maximum" would let it through.
  EXPECT_THROW(engine::ToInt64(9223372036854775808.0), ConversionError);
  EXPECT_THROW(engine::ToInt64(uint64_t{1} << 63), ConversionError);
  EXPECT_THROW(engine::ToInt64(std::string("9223372036854775808")), ConversionError);
}

TEST(BoxedConversion, DecimalText) {
  struct IntCase {
    const char* text;
    int32_t out;
  };
  for (const IntCase& c :
       std::vector<IntCase>{{"12", 12}, {"-3", -3}, {"+7", 7}, {" 42\t", 42}, {"007", 7}, {"-0", 0}}) {
    EXPECT_EQ(engine::ToInt32(c.text), c.out) << c.text;
  }
  // Integer text allows outer blanks, one sign and digits. Fractions, exponents and thousands
  // commas are errors here, though the floating parser below accepts them.
  for (const char* bad : {"", " ", "1.5", "1e3", "12a", "- 3", "0x10", "1,000", "--1", "+"}) {
    EXPECT_THROW(engine::ToInt32(bad), ConversionError) << bad;
  }

  struct FloatCase {
    const char* text;
    double out;
  };
  // Commas between digits are skipped, so "1,000.5" is 1000.5. Magnitudes out of range become
  // infinity or zero instead of errors.
  for (const FloatCase& c : std::vector<FloatCase>{{"1.5", 1.5},
                                                   {"-3", -3},
                                                   {"  0.25 ", 0.25},
                                                   {".5", 0.5},
                                                   {"5.", 5},
                                                   {"1e3", 1000},
                                                   {"-2.5E-1", -0.25},
                                                   {"1,000.5", 1000.5},
                                                   {"1e400", INFINITY},
                                                   {"-1e400", -INFINITY},
                                                   {"1e-400", 0},
                                                   {"Infinity", INFINITY},
                                                   {"-infinity", -INFINITY}}) {
    EXPECT_EQ(engine::ToDouble(c.text), c.out) << c.text;
    EXPECT_EQ(engine::ToFloat(c.text), static_cast<float>(c.out)) << c.text;
  }
  EXPECT_EQ(engine::ToFloat("0.1"), 0.1f);  // parsed straight to float, not through double
  // 1e39 fits a double but is above the float maximum of about 3.4e38.
  EXPECT_EQ(engine::ToFloat("1e39"), INFINITY);
  EXPECT_TRUE(std::isnan(engine::ToDouble("NaN")));
  // strtod would accept "inf" and "0x1p3", so it cannot serve here without a syntax check of its
  // own.
  for (const char* bad : {"", "abc", "1.2.3", ",5", "1e", "1e+", ".", "1,5x", "0x1p3", "inf"}) {
    EXPECT_THROW(engine::ToFloat(bad), ConversionError) << bad;
  }

  EXPECT_TRUE(engine::ToBool(" True "));
  EXPECT_FALSE(engine::ToBool("FALSE"));
  // Text must spell true or false, in any case; "1" is an error even though a non-zero number
  // converts to true.
  EXPECT_THROW(engine::ToBool("1"), ConversionError);
}

TEST(BoxedConversion, OtherTypesFailWithAClearMessage) {
  try {
    engine::ToInt32(Record{});
    // Reached only when nothing was thrown; without it a conversion that wrongly succeeded would
    // pass unnoticed.
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    // The message must name both the source type and the target type.
    EXPECT_NE(std::string(e.what()).find("Record"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Int32"), std::string::npos) << e.what();
  }
  EXPECT_THROW(engine::ToFloat(std::make_shared<Record>()), ConversionError);
  // An empty container is not an empty box, so it is an error and not false.
  EXPECT_THROW(engine::ToBool(std::vector<int>{}), ConversionError);
  try {
    engine::ToInt32("12x");
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_NE(std::string(e.what()).find("\"12x\""), std::string::npos) << e.what();
  }
}

}  // namespace

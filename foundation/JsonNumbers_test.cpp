#include "foundation/JsonNumbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorin {
namespace {

using json = nlohmann::json;

// Each case: JSON text, then what int, uint32_t and int64_t / uint64_t reads give (nullopt:
// refused). Numbers past 64 bits are parsed as doubles; those must be refused, not converted.
struct Case {
  const char* text;
  std::optional<int> i32;
  std::optional<uint32_t> u32;
  std::optional<int64_t> i64;
  std::optional<uint64_t> u64;
};

TEST(JsonNumbers, ReadsWhatFitsAndRefusesDoublesOutOfRange) {
  const Case cases[] = {
      {"42", 42, 42u, 42, 42u},
      {"3.0", 3, 3u, 3, 3u},     // a whole double from a server reads as the integer
      {"-2.7", -2, std::nullopt, -2, std::nullopt},
      {"-0.5", 0, 0u, 0, 0u},    // truncates to zero, which every type holds
      {"-1.0", -1, std::nullopt, -1, std::nullopt},
      {"2147483647.0", 2147483647, 2147483647u, 2147483647, 2147483647u},
      {"2147483648.0", std::nullopt, 2147483648u, 2147483648, 2147483648u},
      {"-2147483648.0", INT32_MIN, std::nullopt, INT32_MIN, std::nullopt},
      {"-2147483649.0", std::nullopt, std::nullopt, -2147483649LL, std::nullopt},
      {"9223372036854775808.0", std::nullopt, std::nullopt, std::nullopt, 1ULL << 63},  // 2^63
      {"-9223372036854775808.0", std::nullopt, std::nullopt, INT64_MIN, std::nullopt},
      {"18446744073709551616", std::nullopt, std::nullopt, std::nullopt, std::nullopt},  // 2^64
      {"9111111111111111111111", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"-9111111111111111111111", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"1e300", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const json v = json::parse(c.text);
    EXPECT_EQ(JsonInteger<int>(v), c.i32);
    EXPECT_EQ(JsonInteger<uint32_t>(v), c.u32);
    EXPECT_EQ(JsonInteger<int64_t>(v), c.i64);
    EXPECT_EQ(JsonInteger<uint64_t>(v), c.u64);
    // The throwing form agrees: the same value, or json's out_of_range.
    if (c.i32) EXPECT_EQ(JsonGet<int>(v), *c.i32);
    else EXPECT_THROW(JsonGet<int>(v), json::out_of_range);
    if (c.u64) EXPECT_EQ(JsonGet<uint64_t>(v), *c.u64);
    else EXPECT_THROW(JsonGet<uint64_t>(v), json::out_of_range);
  }
}

TEST(JsonNumbers, KeepsWhatPlainReadsGiveForEverythingElse) {
  // Integers are cut to the type exactly as get<T>() cuts them; booleans read as 0/1.
  const json big = json::parse("4294967297");
  EXPECT_EQ(JsonGet<uint32_t>(big), big.get<uint32_t>());
  EXPECT_EQ(JsonGet<int>(json(-1)), -1);
  EXPECT_EQ(JsonGet<int>(json(true)), 1);
  EXPECT_EQ(JsonGet<std::string>(json("x")), "x");
  // Not a number stays nlohmann's type error, and the optional form gives nothing.
  EXPECT_THROW(JsonGet<int>(json("7")), json::type_error);
  EXPECT_THROW(JsonGet<int>(json()), json::type_error);
  EXPECT_EQ(JsonInteger<int>(json("7")), std::nullopt);
  EXPECT_EQ(JsonInteger<int>(json(true)), std::nullopt);
}

TEST(JsonNumbers, ValueAndListsCheckEachNumber) {
  const json o = json::parse(R"({"n": 5, "big": 1e20, "ids": [1, 2.0, 3], "bad": [1, 1e30]})");
  EXPECT_EQ(JsonValue(o, "n", 0), 5);
  EXPECT_EQ(JsonValue(o, "missing", 9), 9);
  EXPECT_THROW(JsonValue(o, "big", 0), json::out_of_range);
  EXPECT_EQ(JsonValue(o, "big", 0.0), 1e20);  // a double read as a double is untouched
  EXPECT_THROW(JsonValue(json::array(), "n", 0), json::type_error);
  EXPECT_EQ(JsonGet<std::vector<int>>(o["ids"]), (std::vector<int>{1, 2, 3}));
  EXPECT_THROW(JsonGet<std::vector<int>>(o["bad"]), json::out_of_range);
  EXPECT_THROW(JsonGet<std::vector<int>>(o["n"]), json::type_error);
  std::vector<uint32_t> into;
  JsonGetTo(o["ids"], into);
  EXPECT_EQ(into, (std::vector<uint32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace quorin

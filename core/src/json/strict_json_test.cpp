/*
 * Tests parse_strict_json against the refusals its header promises: key order kept, a repeated key
 * caught in small and large objects, depth counted over arrays and objects alike, and a reason
 * given with every refusal. Each case feeds literal text and checks either the dumped value or a
 * part of the error text.
 */
#include "json/strict_json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tav {
namespace {

// Gives `levels` opening characters followed by as many closing ones. For example, nest(3, '[',
// ']') is "[[[]]]", which is three levels deep.
std::string nest(int levels, char open, char close) {
  return std::string(static_cast<std::size_t>(levels), open) +
         std::string(static_cast<std::size_t>(levels), close);
}

TEST(StrictJson, KeepsKeyOrderAndAllowsTrailingWhiteSpace) {
  const StrictJson parsed = parse_strict_json("{\"b\": 1, \"a\": {\"b\": 2}}\r\n\t ", 8);
  ASSERT_TRUE(parsed.value) << parsed.error;
  EXPECT_TRUE(parsed.error.empty());
  EXPECT_EQ(parsed.value->dump(), R"({"b":1,"a":{"b":2}})");
}

TEST(StrictJson, SameKeyInDifferentObjectsIsFine) {
  EXPECT_TRUE(parse_strict_json(R"({"k": {"k": 1}, "x": [{"k": 1}, {"k": 2}]})", 8).value);
}

// The sizes straddle kScannedMembers (16). When the repeat arrives after 15 members, the builder
// finds it by scanning. From 16 members on, it uses the key set, which is filled from the members
// already stored the first time it is needed.
TEST(StrictJson, RepeatedKeyFoundInObjectsOfAnySize) {
  for (int members : {2, 15, 16, 17, 40}) {
    std::string object = "{";
    for (int i = 0; i < members; ++i)
      object += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    const StrictJson distinct = parse_strict_json(object + "\"last\": 0}", 8);
    ASSERT_TRUE(distinct.value) << members << ": " << distinct.error;
    EXPECT_EQ(distinct.value->size(), static_cast<std::size_t>(members) + 1);
    EXPECT_EQ(distinct.value->begin().key(), "k0");
    // Both the first key and the last numbered key are repeated. This shows that a set filled late
    // still holds the earliest names as well as the latest.
    for (int repeated : {0, members - 1}) {
      const std::string text = object + "\"k" + std::to_string(repeated) + "\": 0}";
      EXPECT_FALSE(parse_strict_json(text, 8).value) << members << " members, k" << repeated;
    }
  }
}

// The outermost container is level 1, so three nested arrays pass a limit of 3 and a fourth is
// refused. Object, array, object counts as three levels, and an empty array inside them makes
// four.
TEST(StrictJson, NestingLimitCountsArraysAndObjects) {
  EXPECT_TRUE(parse_strict_json(nest(3, '[', ']'), 3).value);
  EXPECT_FALSE(parse_strict_json(nest(4, '[', ']'), 3).value);
  EXPECT_TRUE(parse_strict_json(R"({"a": [{"b": 1}]})", 3).value);
  EXPECT_FALSE(parse_strict_json(R"({"a": [{"b": []}]})", 3).value);
  // Far past the limit: refused at the limit, not built first.
  const StrictJson deep = parse_strict_json(nest(200000, '[', ']'), 64);
  EXPECT_FALSE(deep.value);
  // The message names the limit, not the depth of the text, because the builder stops at the first
  // container past it.
  EXPECT_EQ(deep.error, "nested deeper than 64");
}

// Only a substring is matched. A syntax fault leaves the library's exception text as the error,
// and "parse error" is the fallback when nothing was recorded.
TEST(StrictJson, RefusalsSayWhy) {
  struct Case {
    std::string text;
    std::string error_part;
  };
  const Case cases[] = {
      {R"({"a": 1, "a": 1})", "duplicate key \"a\""},
      {R"({"x": {"a": 1, "b": 2, "a": 3}})", "duplicate key \"a\""},
      // Escapes are decoded before keys are compared.
      {R"({"a": 1, "\u0061": 2})", "duplicate key \"a\""},
      {"\xEF\xBB\xBF{}", "byte-order mark"},
      {"{\"a\": \"\xC3\x28\"}", "invalid UTF-8"},
      {"{\"a\": \"\xED\xA0\x80\"}", "invalid UTF-8"},
      {"{} x", "parse error"},
      {"{}{}", "parse error"},
      {"{} // note", "parse error"},
      {"{}\f", "parse error"},
      {"", "parse error"},
      {R"({"a": "\ud800"})", "parse error"},
  };
  for (const Case& c : cases) {
    const StrictJson parsed = parse_strict_json(c.text, 8);
    EXPECT_FALSE(parsed.value) << c.text;
    EXPECT_NE(parsed.error.find(c.error_part), std::string::npos) << c.text << ": " << parsed.error;
  }
}

}  // namespace
}  // namespace tav

/*
 * Tests for message lookup, plural choice and template filling. tr_in picks a plural form from the
 * "n" argument by the language's plural category, and lookup_text returns a key's raw text or
 * empty. tr uses the current language, or English when none is set. fill_template replaces only
 * exact {name} placeholders, once. TrCurrentLanguage clears the current-language cell after each
 * of its tests.
 */
#include "i18n/messages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tav {
namespace {

const Language& arabic() { return language_by_code("ar"); }

class TrCurrentLanguage : public ::testing::Test {
 protected:
  // Without this reset, a language set by set_current_language would still be current for tests
  // that run later and expect English.
  void TearDown() override { current_language_cell() = nullptr; }
};

TEST(TrIn, EnglishPluralFormsFollowN) {
  const Language& en = english_language();
  EXPECT_EQ(tr_in(en, "copy.toast", {{"n", "1"}}), "Copied for 1 city");
  EXPECT_EQ(tr_in(en, "copy.toast", {{"n", "0"}}), "Copied for 0 cities");
  EXPECT_EQ(tr_in(en, "copy.toast", {{"n", "2"}}), "Copied for 2 cities");
  // "-1" takes the "one" form because plural_category treats -1 like 1; "+5" is read as the number
  // 5.
  EXPECT_EQ(tr_in(en, "copy.toast", {{"n", "-1"}}), "Copied for -1 city");
  EXPECT_EQ(tr_in(en, "copy.toast", {{"n", "+5"}}), "Copied for +5 cities");
  // English has no "one" form for hours, so 1 takes "other".
  EXPECT_EQ(tr_in(en, "duration.hours", {{"n", "1"}}), "1 h");
}

TEST(TrIn, ArabicPluralFormsFollowN) {
  struct Case {
    const char* n;
    const char* expected;
  };
  const Case cases[] = {
      {"0", "نُسخ لـ0 مدينة"},  // zero has no form of its own: other
      {"1", "نُسخ لمدينة واحدة"},  {"2", "نُسخ لمدينتين"},
      {"3", "نُسخ لـ3 مدن"},       {"5", "نُسخ لـ5 مدن"},
      {"103", "نُسخ لـ103 مدن"},   {"11", "نُسخ لـ11 مدينة"},    // many: other
      {"100", "نُسخ لـ100 مدينة"}, {"abc", "نُسخ لـabc مدينة"},  // not a number counts as 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(tr_in(arabic(), "copy.toast", {{"n", c.n}}), c.expected) << "n = " << c.n;
}

TEST(PluralCategory, ArabicAndEnglishRules) {
  struct Case {
    std::int64_t n;
    const char* arabic;
    const char* english;
  };
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // By these cases, Arabic's "few" covers n mod 100 from 3 to 10 and "many" covers 11 to 99: 110
  // gives 10, which is few; 199 gives 99, which is many; 100 and 102 are other. The extremes give
  // 07 or 08, which is few, and this needs no overflowing negation of kMin.
  const Case cases[] = {
      {0, "zero", "other"},
      {1, "one", "one"},
      {-1, "one", "one"},
      {2, "two", "other"},
      {3, "few", "other"},
      {10, "few", "other"},
      {110, "few", "other"},
      {11, "many", "other"},
      {99, "many", "other"},
      {199, "many", "other"},
      {100, "other", "other"},
      {102, "other", "other"},
      // Magnitudes of the extreme values: 9223372036854775807 and ...808.
      {kMax, "few", "other"},
      {kMin, "few", "other"},
      {kMin + 1, "few", "other"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plural_category(c.n, arabic()), c.arabic) << c.n;
    EXPECT_EQ(plural_category(c.n, english_language()), c.english) << c.n;
  }
}

TEST(TrIn, NumberArgumentOutsideRangeCountsAsZero) {
  EXPECT_EQ(tr_in(arabic(), "duration.hours", {{"n", "9223372036854775808"}}),
            "9223372036854775808 ساعة");  // 0: zero, which uses "other"
  // Neither "+-2" nor "-" parses as a number, so both count as 0 and keep the argument text as
  // written. "-2" does parse and picks the dual form, which has no {n} in it.
  EXPECT_EQ(tr_in(arabic(), "duration.hours", {{"n", "+-2"}}), "+-2 ساعة");
  EXPECT_EQ(tr_in(arabic(), "duration.hours", {{"n", "-"}}), "- ساعة");
  EXPECT_EQ(tr_in(arabic(), "duration.hours", {{"n", "-2"}}), "ساعتان");
  // With no arguments at all, the count is 0 and {n} stays unfilled.
  EXPECT_EQ(tr_in(arabic(), "duration.hours"), "{n} ساعة");
}

TEST(TrIn, MissingKeysFallBackToEnglishThenTheKey) {
  // The fallback to the key is in tr_in: lookup_text gives an empty string for the same missing
  // key.
  EXPECT_EQ(tr_in(arabic(), "no.such.key", {{"n", "1"}}), "no.such.key");
  EXPECT_EQ(lookup_text(arabic(), "no.such.key"), "");
  EXPECT_EQ(lookup_text(english_language(), "copy.toast"), "Copied for {n} cities");
  EXPECT_EQ(lookup_text(arabic(), "settings.visitUrl"), "https://tavimoren.app/ar/");
}

TEST_F(TrCurrentLanguage, UsesTheThreadsLanguageAndEnglishWhenNone) {
  EXPECT_EQ(tr("nav.now", {{"time", "9:00 AM"}}), "Now 9:00 AM");
  set_current_language(arabic());
  EXPECT_EQ(tr("nav.now", {{"time", "9:00 ص"}}), "الآن 9:00 ص");
  // The current language also falls back to the key for an unknown key.
  EXPECT_EQ(tr("no.such.key"), "no.such.key");
}

TEST(FillTemplate, PlaceholdersAndStrayBraces) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"{a} and {b}", "1 and {b}"},
      {"{{n}}", "{7}"},
      {"{ n}", "{ n}"},
      {"{n", "{n"},
      {"{n-1}", "{n-1}"},
      {"ends with {", "ends with {"},
      {"{}", "{}"},
      {"{names}", "{names}"},
      {"{a}{a}", "11"},
      {"{v}", "{a}"},  // a value is never filled again
  };
  // "a" is passed twice and "{a}{a}" gives "11", so the first value for a name is used. "{{n}}"
  // gives "{7}" because only the inner braces form a placeholder.
  for (const Case& c : cases)
    EXPECT_EQ(fill_template(c.text, {{"a", "1"}, {"n", "7"}, {"v", "{a}"}, {"a", "2"}}), c.expected)
        << c.text;
}

}  // namespace
}  // namespace tav

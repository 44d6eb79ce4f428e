/*
 * Tests the built-in language list, the records make_language derives from an edited English file,
 * locale-name normalization, the walk over locale values, detection from the real environment and
 * the per-thread current language. The list test expects exactly two built-in languages, English
 * then Arabic. LocaleEnvironment clears the four locale variables before each of its tests and
 * restores their earlier values after, so detection sees only what a test sets.
 */
#include "i18n/language.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "embed.hpp"

TAV_EMBEDDED(en_json)

namespace tav {
namespace {

// Arabic lands second because the sort puts "en" first whatever the English names are; each index
// must equal its position.
TEST(LanguageList, EnglishFirstThenArabic) {
  const auto& list = languages();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->code(), "en");
  EXPECT_EQ(list[1]->code(), "ar");
  EXPECT_EQ(&english_language(), list[0]);
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->index, i);
  EXPECT_EQ(list[0]->shortLabel, "EN");
  EXPECT_FALSE(list[0]->rtl);
  EXPECT_EQ(list[1]->shortLabel, "ع");
  EXPECT_TRUE(list[1]->rtl);
}

// A language made from the English file with its identity changed.
std::optional<Language> english_variant(const nlohmann::ordered_json& identity) {
  // Only the identity differs, so the rest of the English file keeps the document valid and any
  // failure comes from the identity.
  auto doc = nlohmann::ordered_json::parse(embedded::en_json());
  doc["language"] = identity;
  std::string error;
  std::optional<Language> language = make_language(doc.dump(), &error);
  EXPECT_TRUE(language) << error;
  return language;
}

TEST(MakeLanguage, ShortLabelAndDirection) {
  // No short key is given, so the label is derived from the code.
  auto without_short =
      english_variant({{"code", "xé"}, {"name", "X"}, {"englishName", "X"}, {"dir", "RTL"}});
  ASSERT_TRUE(without_short);
  EXPECT_EQ(without_short->shortLabel, "XÉ");  // Unicode upper case of the code
  EXPECT_FALSE(without_short->rtl);            // only exactly "rtl" is right-to-left

  // An empty short name counts as absent, so the label again comes from the code.
  auto empty_short = english_variant(
      {{"code", "en"}, {"name", "E"}, {"short", ""}, {"englishName", "E"}, {"dir", "rtl"}});
  ASSERT_TRUE(empty_short);
  EXPECT_EQ(empty_short->shortLabel, "EN");
  EXPECT_TRUE(empty_short->rtl);
}

TEST(MakeLanguage, ShortLabelIgnoresTheUserLocale) {
  // Turkish upper-cases "i" to a dotted capital; a code's label must not change with it.
  const icu::Locale saved = icu::Locale::getDefault();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
  ASSERT_TRUE(U_SUCCESS(status));
  auto italian =
      english_variant({{"code", "it"}, {"name", "I"}, {"englishName", "I"}, {"dir", "ltr"}});
  icu::Locale::setDefault(saved, status);
  ASSERT_TRUE(italian);
  EXPECT_EQ(italian->shortLabel, "IT");
}

TEST(Locale, Normalize) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Underscore, hyphen and '@' cut the name, surrounding white space (ASCII or not) is trimmed,
  // and an empty name stays empty.
  const Case cases[] = {
      {"ar_EG.UTF-8", "ar"},
      {"en-US", "en"},
      {"C", "c"},
      {"  AR ", "ar"},
      {"sr@latin", "sr"},
      {"\u00a0Ar\u2003\u000b", "ar"},
      {"", ""},
      {"ÄR", "Är"},  // only ASCII letters are lowered
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_locale(c.in), c.out) << c.in;
}

TEST(Locale, WalksVariablesAndPartsInOrder) {
  using Values = std::vector<std::optional<std::string>>;
  struct Case {
    Values values;
    const char* expected;  // nullptr: nothing matches
  };
  // Variables are tried in order and, within one, its parts in order; the first known code wins.
  // "fr:ar:en" gives "ar" because "fr" is unknown; "C", "POSIX" and "C.UTF-8" name nothing; "EN"
  // is lowered before matching.
  const Case cases[] = {
      {{std::nullopt, std::nullopt, std::nullopt, "ar_EG.UTF-8"}, "ar"},
      {{"fr:ar:en", std::nullopt, std::nullopt, std::nullopt}, "ar"},
      {{"ar", "en_US.UTF-8", std::nullopt, std::nullopt}, "ar"},
      {{"C", "POSIX", std::nullopt, "C.UTF-8"}, nullptr},
      {{"::fr:", std::nullopt, "de_DE", "en_GB"}, "en"},
      {{"EN", std::nullopt, std::nullopt, std::nullopt}, "en"},
  };
  for (const Case& c : cases) {
    const Language* found = next_locale_language(c.values);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->code(), c.expected);
    }
  }
}

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnvironment : public ::testing::Test {
 protected:
  static constexpr const char* kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  // Each variable's earlier value, or its absence, is kept in kVars order so TearDown can restore
  // it by index; then all four are unset.
  void SetUp() override {
    for (const char* name : kVars) {
      const char* value = std::getenv(name);
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        setenv(kVars[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kVars[i]);
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironment, AutoFollowsTheEnvironment) {
  // Only LANG is set here; SetUp has unset the other three.
  setenv("LANG", "ar_EG.UTF-8", 1);
  EXPECT_EQ(language_by_code("auto").code(), "ar");
  EXPECT_EQ(language_by_code("de").code(), "ar");  // not built in: like "auto"
  EXPECT_EQ(language_by_code("en").code(), "en");

  setenv("LANG", "C.UTF-8", 1);
  EXPECT_EQ(detect_language().code(), "en");
  EXPECT_EQ(language_by_code("ar").code(), "ar");

  // A value that is not UTF-8 is skipped, not cut down to a match.
  setenv("LANGUAGE", "ar\xff", 1);
  // Only two variables are read, so the result has two entries in that order.
  const char* names[] = {"LANGUAGE", "LANG"};
  const auto values = read_locale_vars(names);
  EXPECT_EQ(values[0], std::nullopt);
  EXPECT_EQ(values[1], "C.UTF-8");
}

TEST(CurrentLanguage, PerThreadAndEnglishByDefault) {
  EXPECT_EQ(current_language().code(), "en");
  set_current_language(language_by_code("ar"));
  EXPECT_EQ(current_language().code(), "ar");
  // Clearing the cell through current_language_cell() brings English back.
  current_language_cell() = nullptr;
  EXPECT_EQ(current_language().code(), "en");
}

}  // namespace
}  // namespace tav

#include "cities/fold.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace tav {
namespace {

struct FoldCase {
  const char* input;
  const char* expected;
};

TEST(FoldKey, Examples) {
  const FoldCase cases[] = {
      {"S\xC3\xA3o Paulo", "sao paulo"},
      {"St. John's", "st john s"},
      {"Tel Aviv-Yafo", "tel aviv yafo"},
      {"  Z\xC3\xBCrich!! ", "zurich"},
      {"New   York", "new york"},
      {"Ho Chi Minh City (HCMC)", "ho chi minh city hcmc"},
      {"\xC3\x85LAND", "aland"},
      {"\xC4\xB0stanbul", "istanbul"},
      {"ISTANBUL", "istanbul"},
      {"3pm", "3pm"},
      {"Stra\xC3\x9F"
       "e",
       "stra e"},              // sharp s has no decomposition: a separator
      {"\xC3\x98slo", "slo"},  // a leading separator leaves no space
      {"a\xCC\x81"
       "b",
       "ab"},                            // a dropped mark leaves no trace
      {"\xE4\xB8\x8A\xE6\xB5\xB7", ""},  // Chinese only
      {"\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9", ""},  // Arabic only
      {"\xE2\x84\xAA"
       "elvin",
       "kelvin"},  // Kelvin sign decomposes to K
      {"abc\xFF\xFE"
       "def",
       "abc def"},  // malformed bytes are separators
      {"", ""},
  };
  for (const FoldCase& c : cases) EXPECT_EQ(fold_key(c.input), c.expected) << c.input;
}

TEST(FoldLocalized, EvensOutArabicSpellingAndKeepsTheRest) {
  const FoldCase cases[] = {
      {"Paris", "paris"},
      // alef with hamza below at the start becomes a plain alef
      {"\xD8\xA5\xD8\xB3\xD8\xB7\xD9\x86\xD8\xA8\xD9\x88\xD9\x84",
       "\xD8\xA7\xD8\xB3\xD8\xB7\xD9\x86\xD8\xA8\xD9\x88\xD9\x84"},
      // a final teh marbuta becomes heh
      {"\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9",
       "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD9\x87"},
      // vowel marks (fatha, kasra) and superscript alef vanish; alef maksura becomes yeh
      {"\xD9\x85\xD9\x8E\xD8\xB5\xD9\x90\xD8\xB1 \xD9\x85\xD9\x88\xD8\xB3\xD9\x89\xD9\xB0",
       "\xD9\x85\xD8\xB5\xD8\xB1 \xD9\x85\xD9\x88\xD8\xB3\xD9\x8A"},
      // waw and yeh with hamza stay; spaces and Latin punctuation pass through
      {" \xD8\xA4\xD8\xA6-X. ", " \xD8\xA4\xD8\xA6-x. "},
      {"\xC4\xB0", "i\xCC\x87"},  // full lower case of dotted capital I is two characters
  };
  for (const FoldCase& c : cases) EXPECT_EQ(fold_localized(c.input), c.expected) << c.input;
}

TEST(TrimWhiteSpace, UsesUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space("\xE3\x80\x80 tokyo\xC2\xA0\t\n"), "tokyo");
  EXPECT_EQ(trim_white_space("\xC2\x85"), "");  // next line
  EXPECT_EQ(trim_white_space(" a b "), "a b");
  EXPECT_EQ(trim_white_space("\xFF "), "\xFF");
}

// A Turkish locale maps I to dotless i in locale-aware lower-casing; search keys
// must not follow it.
TEST(Folding, IgnoresTheProcessLocale) {
  std::string dir = ::testing::TempDir() + "tav_locale";
  std::string command = "localedef -i tr_TR -f UTF-8 " + dir + "/tr_TR.UTF-8 >/dev/null 2>&1";
  std::system(("mkdir -p " + dir).c_str());
  if (std::system(command.c_str()) != 0 &&
      std::system(("test -d " + dir + "/tr_TR.UTF-8").c_str()) != 0)
    GTEST_SKIP() << "cannot build a Turkish locale here";
  setenv("LOCPATH", dir.c_str(), 1);
  const char* set = std::setlocale(LC_ALL, "tr_TR.UTF-8");
  if (!set) GTEST_SKIP() << "Turkish locale not loadable";
  EXPECT_EQ(fold_key("ISTANBUL"), "istanbul");
  EXPECT_EQ(fold_key("\xC4\xB0ZM\xC4\xB0R"), "izmir");
  EXPECT_EQ(fold_localized("ISTANBUL"), "istanbul");
  EXPECT_EQ(lower_full("DIYARBAKIR"), "diyarbakir");
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}

}  // namespace
}  // namespace tav

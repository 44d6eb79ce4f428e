#include "cities/fold.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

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

// A fresh folder of the test's own, removed with everything in it however
// the test ends.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "tav_locale_XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty when no folder could be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The process's locale, from a folder of compiled locales, put back to the
// default however the test ends.
class ProcessLocale {
 public:
  ProcessLocale(const std::filesystem::path& locales, const char* name) {
    setenv("LOCPATH", locales.c_str(), 1);
    set_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ProcessLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  ProcessLocale(const ProcessLocale&) = delete;
  ProcessLocale& operator=(const ProcessLocale&) = delete;

  bool set() const { return set_; }

 private:
  bool set_ = false;
};

// Compiles a locale into `locales`; true when it is there after.
bool compile_locale(const std::filesystem::path& locales, const char* source, const char* name) {
  const std::string target = (locales / name).string();
  const char* argv[] = {"localedef", "-i", source, "-f", "UTF-8", target.c_str(), nullptr};
  // localedef may end with a warning status and still have written the locale.
  g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr,
               GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                           G_SPAWN_STDERR_TO_DEV_NULL),
               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  return std::filesystem::is_directory(target);
}

// A Turkish locale maps I to dotless i in locale-aware lower-casing; search keys
// must not follow it.
TEST(Folding, IgnoresTheProcessLocale) {
  const TempFolder locales;
  ASSERT_FALSE(locales.path().empty()) << "no temporary folder";
  if (!compile_locale(locales.path(), "tr_TR", "tr_TR.UTF-8")) {
    GTEST_SKIP() << "cannot build a Turkish locale here";
  }
  const ProcessLocale turkish(locales.path(), "tr_TR.UTF-8");
  if (!turkish.set()) GTEST_SKIP() << "Turkish locale not loadable";
  EXPECT_EQ(fold_key("ISTANBUL"), "istanbul");
  EXPECT_EQ(fold_key("\xC4\xB0ZM\xC4\xB0R"), "izmir");
  EXPECT_EQ(fold_localized("ISTANBUL"), "istanbul");
  EXPECT_EQ(lower_full("DIYARBAKIR"), "diyarbakir");
}

}  // namespace
}  // namespace tav

/*
 * Tests the scrubber in two ways. A table of inputs passes home folders and names directly to
 * scrub_private_text, and fixture tests set environment variables and call the functions that read
 * them. The fixture unsets the four variables in SetUp and restores the saved values in TearDown,
 * so each environment test sees only what it sets and later tests see the process's own values
 * again.
 */
#include "scrub.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace tav {
namespace {

// Sets the scrubber's variables for one test and restores them afterwards.
class ScrubEnvironment : public ::testing::Test {
 protected:
  // The saved values are kept in this array's order, which TearDown relies on to pair each value
  // with its name.
  static constexpr const char* kVariables[] = {"HOME", "SNAP_REAL_HOME", "USER", "LOGNAME"};

  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        ::setenv(kVariables[i], saved_[i]->c_str(), 1);
      else
        ::unsetenv(kVariables[i]);
    }
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

struct ScrubCase {
  const char* input;
  std::vector<std::string> homes;
  std::vector<std::string> names;
  const char* expected;
};

TEST(ScrubPrivateText, ReplacesHomesPathSegmentsAndWholeWordNames) {
  const std::vector<ScrubCase> cases = {
      // Trimmed, and the home replaced before the "/home/" rule could see it.
      {"  open /home/dev/notes.txt failed  ", {"/home/dev"}, {}, "open ~/notes.txt failed"},
      {"/home/dev/notes.txt", {}, {}, "/home/<user>/notes.txt"},
      {"/home/dev/snap/x/a", {"/home/dev/snap/x", "/home/dev"}, {}, "~/a"},
      {"/run/user/1000/bus", {}, {}, "/run/user/<id>/bus"},
      {"'/home/dev'", {}, {}, "'/home/<user>'"},
      {"(see /home/dev)", {}, {}, "(see /home/<user>)"},
      {"at /home/", {}, {}, "at /home/"},
      {"/home/ x", {}, {}, "/home/ x"},
      {"/home//x", {}, {}, "/home//x"},
      {"/home/:x", {}, {}, "/home/:x"},
      {"/home/dev\u00a0x", {}, {}, "/home/<user>\u00a0x"},  // Unicode space ends a segment
      {"dev: access denied", {}, {"dev"}, "<user>: access denied"},
      {"devices", {}, {"dev"}, "devices"},
      {"dev-box", {}, {"dev"}, "dev-box"},
      {"dev_1", {}, {"dev"}, "dev_1"},
      {"mydev", {}, {"dev"}, "mydev"},
      {"\u00e9dev", {}, {"dev"}, "\u00e9dev"},  // a letter outside ASCII is still a word character
      // Vowel signs and other numbers are part of the word as well.
      {"\u0905\u092e\u093f\u0924\u093e\u092d",
       {},
       {"\u0905\u092e\u093f\u0924"},
       "\u0905\u092e\u093f\u0924\u093e\u092d"},
      {"\u0905\u092e\u093f\u0924 \u0915\u0940",
       {},
       {"\u0905\u092e\u093f\u0924"},
       "<user> \u0915\u0940"},
      {"dev\u00b2", {}, {"dev"}, "dev\u00b2"},
      {"user dev, host box.", {}, {"dev", "box"}, "user <user>, host <user>."},
      {"connecting to box.", {}, {"box"}, "connecting to <user>."},
      {"abab", {}, {"ab"}, "ab<user>"},
      {"\t plain text \u3000", {"/home/dev"}, {"dev"}, "plain text"},
      {"\xff/home/dev \xfe", {}, {}, "\xff/home/<user> \xfe"},  // bytes that are not UTF-8 survive
  };
  // The input is streamed so that a failing case can be told apart.
  for (const auto& c : cases) {
    EXPECT_EQ(scrub_private_text(c.input, c.homes, c.names), c.expected) << "input: " << c.input;
  }
}

TEST_F(ScrubEnvironment, ReadsHomesAndNamesFromTheEnvironment) {
  ::setenv("HOME", "/home/dev", 1);
  ::setenv("SNAP_REAL_HOME", "/home/dev/snap/x", 1);
  ::setenv("USER", "dev", 1);
  EXPECT_EQ(collect_home_dirs(), (std::vector<std::string>{"/home/dev/snap/x", "/home/dev"}));
  // The snap home is replaced first, then HOME, then the user name as a whole word; the outer
  // spaces are trimmed.
  EXPECT_EQ(scrub_private(" /home/dev/snap/x/a and /home/dev/b by dev "), "~/a and ~/b by <user>");
}

TEST_F(ScrubEnvironment, SkipsOneByteEmptyAndNonUnicodeValues) {
  ::setenv("HOME", "/", 1);
  ::setenv("SNAP_REAL_HOME", "/home/\xff", 1);
  ::setenv("USER", "", 1);
  // HOME "/" is one byte long, SNAP_REAL_HOME is not UTF-8 and USER is empty, so none of them
  // takes part.
  EXPECT_TRUE(collect_home_dirs().empty());
  EXPECT_EQ(scrub_private("/a/b/c"), "/a/b/c");
}

TEST_F(ScrubEnvironment, EqualLengthHomesKeepTheirOrder) {
  ::setenv("HOME", "/home/aa", 1);
  ::setenv("SNAP_REAL_HOME", "/home/bb", 1);
  // With equal lengths, the stable sort keeps HOME first.
  EXPECT_EQ(collect_home_dirs(), (std::vector<std::string>{"/home/aa", "/home/bb"}));
}

TEST_F(ScrubEnvironment, LoginNameIsReplacedAfterUserName) {
  ::setenv("USER", "dev", 1);
  ::setenv("LOGNAME", "ops", 1);
  auto names = collect_private_names();
  // At least two, because the host name is appended after USER and LOGNAME when it can be read.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "dev");
  EXPECT_EQ(names[1], "ops");
  EXPECT_EQ(scrub_private("dev and ops"), "<user> and <user>");
}

}  // namespace
}  // namespace tav

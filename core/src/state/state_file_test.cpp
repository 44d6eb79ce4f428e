/*
 * Tests the state file from end to end. It checks the exact bytes serialize_state writes, what
 * parse_state accepts and refuses, and where state_path points. It also checks how save_state and
 * load_state behave on disk with links, backups, failed writes, permissions, leftovers and
 * concurrent writers. The disk tests use StateDir, built on TempFolderTest, which supplies a
 * scratch dir_ and the write, read and entries helpers. StateDir adds age to backdate entries and
 * mode_of to read permission bits. berlin_and_new_york and kBerlinAndNewYorkFile form a pair, so
 * changing one means changing the other.
 */
#include "state/state.hpp"

#include "state/atomic_file.hpp"
#include "state/temp_folder_test_support.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tav {
namespace {

namespace fs = std::filesystem;

// The two-city state whose file layout is fixed byte for byte.
AppState berlin_and_new_york() {
  // Every field except home and copyLang is set away from its default, so the known file shows the
  // optional keys copyFormat and lang and leaves copyLang out.
  AppState state;
  state.hour12 = false;
  state.theme = Theme::dark;
  state.home = 0;
  state.cities = {{"Berlin", "Europe/Berlin", {}},
                  {"New York", "America/New_York", {{TagKind::Team, "Sales"}}}};
  state.copyFormat = CopyFormat::oneLine;
  state.lang = "ar";
  return state;
}

// The raw string ends at the closing brace with no newline, just as serialize_state's output does.
constexpr const char* kBerlinAndNewYorkFile = R"({
  "hour12": false,
  "theme": "dark",
  "home": 0,
  "cities": [
    {
      "name": "Berlin",
      "zone": "Europe/Berlin",
      "tags": []
    },
    {
      "name": "New York",
      "zone": "America/New_York",
      "tags": [
        {
          "kind": "team",
          "label": "Sales"
        }
      ]
    }
  ],
  "copyFormat": "oneLine",
  "lang": "ar"
})";

// Gives each test an empty folder, dir_, and the write, read and entries helpers used below.
class StateDir : public test_folder::TempFolderTest {
 protected:
  // Sets a file's (or a link's own) change time to `seconds` ago.
  static void age(const fs::path& path, int seconds) {
    // times[0] is the access time and times[1] the modification time; both are set to now minus
    // `seconds`. AT_SYMLINK_NOFOLLOW changes a link itself, not its target.
    struct timespec times[2] = {};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  // Masking with 07777 keeps the permission bits plus setuid, setgid and sticky, and drops the
  // file-type bits.
  static unsigned mode_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
  }
  using Names = std::vector<std::string>;
};

TEST(StateFileLayout, WritesTheKnownStateByteForByte) {
  // Compares whole strings, so any change in spacing, key order or escaping fails here.
  EXPECT_EQ(serialize_state(berlin_and_new_york()), kBerlinAndNewYorkFile);
}

// A default AppState writes only the four fixed keys; theme appears as null instead of being left
// out.
TEST(StateFileLayout, DefaultsAreLeftOutAndEmptyListsAreBrackets) {
  AppState state;
  EXPECT_EQ(serialize_state(state),
            "{\n  \"hour12\": true,\n  \"theme\": null,\n  \"home\": 0,\n  \"cities\": []\n}");
  state.cities.push_back({"A", "UTC", {}});
  state.copyLang = "en";
  state.copyFormat = CopyFormat::calendar;
  EXPECT_EQ(serialize_state(state),
            "{\n  \"hour12\": true,\n  \"theme\": null,\n  \"home\": 0,\n  \"cities\": [\n"
            "    {\n      \"name\": \"A\",\n      \"zone\": \"UTC\",\n      \"tags\": []\n    }\n"
            "  ],\n  \"copyFormat\": \"calendar\",\n  \"copyLang\": \"en\"\n}");
}

TEST(StateFileLayout, EscapesOnlyQuotesBackslashesAndControls) {
  AppState state;
  state.cities.push_back({"Qu\"o\\te\n\x01 \xC3\xA9\xE2\x80\xA8/", "UTC", {}});
  const std::string text = serialize_state(state);
  EXPECT_NE(text.find(R"("Qu\"o\\te\n\u0001 )"
                      "\xC3\xA9\xE2\x80\xA8/\""),
            std::string::npos)
      << text;
  // Escaped output must read back as the identical state.
  EXPECT_EQ(parse_state(text), state);
}

TEST(StateFileRead, ReadsTheKnownFile) {
  EXPECT_EQ(parse_state(kBerlinAndNewYorkFile), berlin_and_new_york());
}

TEST(StateFileRead, OnlyCitiesGivesTheDefaults) {
  // A file holding only cities must equal AppState{}, which shows that the read defaults match the
  // constructor's defaults.
  auto state = parse_state(R"({"cities": []})");
  ASSERT_TRUE(state);
  EXPECT_EQ(*state, AppState{});
}

// Only copyFormat is lenient: wrong case, wrong type, null, objects and arrays all fall back to
// full instead of failing.
TEST(StateFileRead, LenientWhereTheRecordsSayNothing) {
  struct Case {
    const char* text;
    CopyFormat format;
  };
  const Case cases[] = {
      {R"({"cities": [], "copyFormat": "calendar"})", CopyFormat::calendar},
      {R"({"cities": [], "copyFormat": "oneLine"})", CopyFormat::oneLine},
      {R"({"cities": [], "copyFormat": "oneline"})", CopyFormat::full},
      {R"({"cities": [], "copyFormat": 1})", CopyFormat::full},
      {R"({"cities": [], "copyFormat": null})", CopyFormat::full},
      {R"({"cities": [], "copyFormat": {"oneLine": true}})", CopyFormat::full},
      {R"({"cities": [], "copyFormat": ["calendar"]})", CopyFormat::full},
      // Unknown keys, also nested ones, are skipped whatever they hold.
      {R"({"future": {"a": [1, {"b": null}]}, "cities": [{"name": "X", "zone": "UTC",
          "extra": 1, "tags": [{"kind": "team", "label": "T", "colour": "red"}]}],
          "copyFormat": "calendar"})",
       CopyFormat::calendar},
  };
  for (const Case& c : cases) {
    auto state = parse_state(c.text);
    ASSERT_TRUE(state) << c.text;
    EXPECT_EQ(state->copyFormat, c.format) << c.text;
  }
  // Forty levels of brackets inside the top object stay under the nesting cap of 64, so this
  // parses; the 200-level version among the rejected cases goes over the cap.
  const std::string nested_unknown =
      R"({"cities": [], "x": )" + std::string(40, '[') + std::string(40, ']') + "}";
  EXPECT_TRUE(parse_state(nested_unknown));
}

// home is clamped against the number of cities after parsing: 1 with one city becomes 0, and 1
// with two cities stays 1.
TEST(StateFileRead, HomeOutOfRangeBecomesZero) {
  auto one = parse_state(R"({"home": 1, "cities": [{"name": "X", "zone": "UTC"}]})");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->home, 0u);
  EXPECT_TRUE(one->cities[0].tags.empty());
  // The largest uint64 takes the unsigned branch and is then clamped to 0, since there are no
  // cities; one more than that is among the rejected cases.
  auto none = parse_state(R"({"home": 18446744073709551615, "cities": []})");
  ASSERT_TRUE(none);
  EXPECT_EQ(none->home, 0u);
  auto second = parse_state(
      R"({"home": 1, "cities": [{"name": "X", "zone": "UTC"}, {"name": "Y", "zone": "UTC"}]})");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->home, 1u);
}

// Each text must give nullopt. They include duplicate keys at any depth, text after the object, a
// wrong-case theme, non-integer or negative home, a missing required key and invalid byte
// sequences.
TEST(StateFileRead, RejectsEveryOtherDeviation) {
  // 100000 levels, far past the cap, with no object around them.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string deep_unknown =
      R"({"cities": [], "x": )" + std::string(200, '[') + std::string(200, ']') + "}";
  const std::string cases[] = {
      "",
      "   ",
      "[]",
      R"({})",
      R"({"cities": {}})",
      R"({"cities": [], "cities": []})",
      R"({"cities": [{"name": "X", "zone": "UTC", "zone": "UTC"}]})",
      R"({"cities": [{"name": "X", "zone": "UTC", "tags": [{"kind": "team", "label": "a", "label": "b"}]}]})",
      R"({"cities": [], "x": {"k": 1, "k": 2}})",
      R"({"cities": [], "theme": "Dark"})",
      R"({"cities": [], "theme": "system"})",
      R"({"cities": [], "theme": 1})",
      R"({"cities": [], "home": -1})",
      R"({"cities": [], "home": 0.5})",
      R"({"cities": [], "home": 1.0})",
      R"({"cities": [], "home": 1e2})",
      R"({"cities": [], "home": 18446744073709551616})",
      R"({"cities": [], "home": "0"})",
      R"({"cities": [], "hour12": 1})",
      R"({"cities": [], "lang": null})",
      R"({"cities": [], "copyLang": 5})",
      R"({"cities": [{"zone": "UTC"}]})",
      R"({"cities": [{"name": "X"}]})",
      R"({"cities": [{"name": "X", "zone": "UTC", "tags": null}]})",
      R"({"cities": [{"name": "X", "zone": "UTC", "tags": [{"kind": "Team", "label": "a"}]}]})",
      R"({"cities": [{"name": "X", "zone": "UTC", "tags": [{"label": "a"}]}]})",
      R"({"cities": [{"name": "X", "zone": "UTC", "tags": [{"kind": "team"}]}]})",
      // One unusable zone discards every city.
      R"({"cities": [{"name": "X", "zone": "UTC"}, {"name": "Y", "zone": ""}]})",
      R"({"cities": [{"name": "X", "zone": "UTC"}, {"name": "Y", "zone": "Mars/Olympus"}]})",
      R"({"cities": [{"name": "Y", "zone": "../../etc/passwd"}]})",
      R"({"cities": []} x)",
      R"({"cities": []}{})",
      R"({"cities": []} // note)",
      "{\"cities\": []}\f",
      "\xEF\xBB\xBF{\"cities\": []}",
      "{\"cities\": [{\"name\": \"\xC3\x28\", \"zone\": \"UTC\"}]}",
      "{\"cities\": [], \"lang\": \"\xFF\"}",
      "{\"cities\": [], \"x\": \"\xED\xA0\x80\"}",  // an encoded surrogate
      R"({"cities": [], "x": "\ud800"})",
      "{\"cities\": [{\"name\": \"a\x01\", \"zone\": \"UTC\"}]}",
      deep,
      deep_unknown,
  };
  // substr keeps the failure message short for the very long deep cases.
  for (const std::string& text : cases) {
    EXPECT_FALSE(parse_state(text)) << text.substr(0, 120);
  }
}

TEST(StatePath, FollowsTheConfigurationVariables) {
  const char* saved_config = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  // Copied because later setenv and unsetenv calls may invalidate the pointers getenv returned.
  std::string config_copy = saved_config ? saved_config : "";
  std::string home_copy = saved_home ? saved_home : "";

  struct Case {
    const char* config;  // nullptr: unset
    const char* home;
    const char* expected;
  };
  // A relative or empty XDG_CONFIG_HOME falls through to HOME. An empty HOME gives a relative
  // path, and raw non-UTF-8 bytes pass through unchanged.
  const Case cases[] = {
      {"/xdg", "/home/u", "/xdg/tavimoren/state.json"},
      {"relative", "/home/u", "/home/u/.config/tavimoren/state.json"},
      {"", "/home/u", "/home/u/.config/tavimoren/state.json"},
      {nullptr, "/home/u", "/home/u/.config/tavimoren/state.json"},
      {nullptr, "", ".config/tavimoren/state.json"},
      {nullptr, nullptr, "./tavimoren/state.json"},
      {"/raw\xFF", nullptr, "/raw\xFF/tavimoren/state.json"},
  };
  for (const Case& c : cases) {
    if (c.config)
      ::setenv("XDG_CONFIG_HOME", c.config, 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    if (c.home)
      ::setenv("HOME", c.home, 1);
    else
      ::unsetenv("HOME");
    // native() compares the exact bytes of the path, including the raw byte in the last case.
    EXPECT_EQ(state_path().native(), c.expected);
  }

  // Restores both variables, so later tests see the environment they started with.
  if (saved_config)
    ::setenv("XDG_CONFIG_HOME", config_copy.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  if (saved_home)
    ::setenv("HOME", home_copy.c_str(), 1);
  else
    ::unsetenv("HOME");
}

TEST_F(StateDir, SaveCreatesDirectoriesAndRoundTrips) {
  // The two missing folders, a and b, must be created by save_state itself.
  const fs::path path = dir_ / "a" / "b" / "state.json";
  AppState state = berlin_and_new_york();
  state.home = 1;
  state.theme = Theme::light;
  state.copyLang = "ar";
  // A label with non-ASCII letters, quotes, a tab and surrounding spaces must round-trip exactly;
  // labels are not trimmed when saved.
  state.cities[0].tags.push_back({TagKind::Person, "  Ünïcode \"quoted\"\t"});
  ASSERT_FALSE(save_state(state, path));
  EXPECT_EQ(load_state(path), state);
  // Only state.json is left in the folder: no temporary file remains.
  EXPECT_EQ(entries(dir_ / "a" / "b"), Names{"state.json"});

  state.cities.pop_back();
  state.home = 0;
  ASSERT_FALSE(save_state(state, path));
  // A second save over a valid file writes exactly serialize_state's text, with no backup.
  EXPECT_EQ(read(path), serialize_state(state));
}

TEST_F(StateDir, LoadOfMissingOrUnreadableFileIsAbsent) {
  EXPECT_FALSE(load_state(dir_ / "none.json"));
  // A folder at the path is not a regular file, so it loads as absent.
  EXPECT_FALSE(load_state(dir_));  // a directory
}

TEST_F(StateDir, FailedSaveLeavesThePreviousState) {
  const fs::path path = dir_ / "state.json";
  const AppState before = berlin_and_new_york();
  ASSERT_FALSE(save_state(before, path));
  AppState after = before;
  after.cities.clear();

  // The path itself is a folder: the rename fails and the written temporary
  // file goes again.
  const fs::path folder = dir_ / "folder.json";
  // The folder holds a file so that it is not empty and cannot be replaced by the saved file.
  fs::create_directory(folder);
  write(folder / "keep", "x");
  // An error_code tests true on failure.
  EXPECT_TRUE(save_state(after, folder));
  EXPECT_EQ(read(folder / "keep"), "x");
  // No temporary file is left beside the folder, and the earlier state.json is untouched.
  EXPECT_EQ(entries(dir_), (Names{"folder.json", "state.json"}));
  EXPECT_EQ(load_state(path), before);

  // The parent is a file.
  const fs::path under_file = dir_ / "plain" / "state.json";
  // The save is expected to fail, with the plain file left as it was.
  write(dir_ / "plain", "not a folder");
  EXPECT_TRUE(save_state(after, under_file));
  EXPECT_EQ(read(dir_ / "plain"), "not a folder");
}

TEST_F(StateDir, RejectedFileIsBackedUpOnceBeforeItIsReplaced) {
  const fs::path path = dir_ / "state.json";
  const std::string rejected = R"({"cities": [{"name": "Olympus", "zone": "Mars/Olympus"}]})";
  write(path, rejected);
  // The unknown zone makes parsing fail, so the file counts as rejected.
  ASSERT_FALSE(load_state(path));

  const AppState fresh = berlin_and_new_york();
  ASSERT_FALSE(save_state(fresh, path));
  // The backup holds the rejected bytes unchanged.
  EXPECT_EQ(read(state_backup_path(path)), rejected);
  EXPECT_EQ(load_state(path), fresh);

  // Later saves replace a file that loads, so the backup stays as it was.
  AppState changed = fresh;
  // The file at the path now loads, so this save makes no new backup and the earlier one stays.
  changed.hour12 = true;
  ASSERT_FALSE(save_state(changed, path));
  EXPECT_EQ(read(state_backup_path(path)), rejected);
}

TEST_F(StateDir, ValidOrEmptyFileIsNotBackedUp) {
  const fs::path path = dir_ / "state.json";
  // An empty file is replaced without a backup; so is a file that parses despite an unknown key.
  write(path, "");
  ASSERT_FALSE(save_state(AppState{}, path));
  write(path, R"({"cities": [], "unknown": 1})");
  ASSERT_FALSE(save_state(AppState{}, path));
  EXPECT_FALSE(fs::exists(state_backup_path(path)));
}

TEST_F(StateDir, UnreadableFileIsNeverReplaced) {
  // root could read the file anyway, which would defeat the test.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const fs::path path = dir_ / "state.json";
  write(path, "secret");
  fs::permissions(path, fs::perms::none);
  // The file cannot be read, so its backup cannot be made; the save fails and leaves the file as
  // it was.
  EXPECT_TRUE(save_state(AppState{}, path));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(read(path), "secret");
}

TEST_F(StateDir, AtomicWriteReplacesOnlyOnSuccess) {
  const fs::path path = dir_ / "record.json";
  write(path, "old");
  // Calls write_file_atomically directly with no hooks or access, outside save_state.
  ASSERT_FALSE(write_file_atomically(path, "new"));
  EXPECT_EQ(read(path), "new");
  EXPECT_EQ(entries(dir_), Names{"record.json"});

  // No folder to put the temporary file in.
  EXPECT_TRUE(write_file_atomically(dir_ / "missing" / "record.json", "lost"));
  EXPECT_EQ(entries(dir_), Names{"record.json"});
}

// Dotfile managers keep the real file elsewhere and link to it.
TEST_F(StateDir, SaveThroughSymbolicLinksUpdatesTheTargetAndKeepsTheLinks) {
  // Two folders: dotfiles holds the real file, and config holds the link that save_state is given.
  fs::create_directories(dir_ / "dotfiles" / "tavimoren");
  fs::create_directories(dir_ / "config" / "tavimoren");
  const fs::path real = dir_ / "dotfiles" / "tavimoren" / "state.json";
  const fs::path hop = dir_ / "dotfiles" / "current.json";
  const fs::path path = dir_ / "config" / "tavimoren" / "state.json";
  write(real, "{\"cities\": []}");
  // A relative link target is resolved from the link's own folder, not from the working directory.
  fs::create_symlink("tavimoren/state.json", hop);          // relative to its folder
  fs::create_symlink("../../dotfiles/current.json", path);  // a chain of two links

  const AppState state = berlin_and_new_york();
  ASSERT_FALSE(save_state(state, path));
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_TRUE(fs::is_symlink(hop));
  EXPECT_EQ(read(real), serialize_state(state));
  EXPECT_EQ(load_state(path), state);
  // Each folder holds only its original entry, so no temporary file is left beside the target or
  // beside the link.
  EXPECT_EQ(entries(dir_ / "dotfiles" / "tavimoren"), Names{"state.json"});
  EXPECT_EQ(entries(dir_ / "config" / "tavimoren"), Names{"state.json"});

  // A link whose target does not exist yet: the target is created.
  const fs::path dangling = dir_ / "dangling.json";
  fs::create_symlink(dir_ / "dotfiles" / "new.json", dangling);
  ASSERT_FALSE(save_state(state, dangling));
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(read(dir_ / "dotfiles" / "new.json"), serialize_state(state));

  // Links in a loop: nothing is written and the loop stays.
  fs::create_symlink("loop-b.json", dir_ / "loop-a.json");
  fs::create_symlink("loop-a.json", dir_ / "loop-b.json");
  // Two links pointing at each other: the save fails with this error and both links remain.
  EXPECT_EQ(save_state(state, dir_ / "loop-a.json"),
            std::make_error_code(std::errc::too_many_symbolic_link_levels));
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop-a.json"));
}

TEST_F(StateDir, LinkPlantedAtTheOldTemporaryNameIsNotWrittenThrough) {
  const fs::path path = dir_ / "state.json";
  const fs::path victim = dir_ / "victim";
  write(victim, "precious");
  // Links at the two fixed names next to the state file both point at victim.
  for (const char* name : {"state.json.tmp", "state.tmp"}) fs::create_symlink(victim, dir_ / name);

  const AppState state = berlin_and_new_york();
  ASSERT_FALSE(save_state(state, path));
  // Neither link is followed, so victim keeps its bytes.
  EXPECT_EQ(read(victim), "precious");
  EXPECT_EQ(load_state(path), state);
  // The planted links are still there: the save neither used nor removed those names.
  EXPECT_EQ(entries(dir_), (Names{"state.json", "state.json.tmp", "state.tmp", "victim"}));
}

// Two running copies (possible under Snap) saving at the same moment.
TEST_F(StateDir, ConcurrentSavesAllSucceedAndLeaveOneWholeFile) {
  const fs::path path = dir_ / "state.json";
  AppState first = berlin_and_new_york();
  AppState second = first;
  second.cities.pop_back();
  // Each writer saves 40 times in a row; any nonzero error code counts as a failure.
  auto save_many = [&path](const AppState& state, int* failures) {
    for (int i = 0; i < 40; ++i)
      if (save_state(state, path)) ++*failures;
  };
  int first_failures = 0;
  int second_failures = 0;
  std::thread other(save_many, std::cref(second), &second_failures);
  save_many(first, &first_failures);
  other.join();
  EXPECT_EQ(first_failures, 0);
  EXPECT_EQ(second_failures, 0);
  const std::optional<AppState> loaded = load_state(path);
  ASSERT_TRUE(loaded);
  // The file must equal one of the two whole states, never a mix of both, and no temporary file
  // may remain.
  EXPECT_TRUE(*loaded == first || *loaded == second);
  EXPECT_EQ(entries(dir_), Names{"state.json"});
}

// A full disk (here a file size limit) while the backup of a rejected file is
// written: the older backup stays whole, and so does the rejected file.
TEST_F(StateDir, BackupThatCannotBeWrittenKeepsTheOlderOne) {
  const fs::path path = dir_ / "state.json";
  // The text does not parse, and it is far larger than the 4096-byte limit set below, so writing
  // its backup copy must fail.
  const std::string rejected = "{\"cities\": " + std::string(64 * 1024, ' ') + "]";
  write(path, rejected);
  write(state_backup_path(path), "older backup");

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
  // process.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing us
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit is lifted right after the save, before any ASSERT could leave the test with the
  // limit still in place.
  const std::error_code error = save_state(berlin_and_new_york(), path);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(error, std::make_error_code(std::errc::file_too_large));
  EXPECT_EQ(read(state_backup_path(path)), "older backup");
  EXPECT_EQ(read(path), rejected);
  // Only the rejected file and the older backup remain; no partial temporary file is left.
  EXPECT_EQ(entries(dir_), (Names{"state.json", "state.json.bak"}));
}

// A save killed between its write and its rename leaves its temporary file.
TEST_F(StateDir, StartUpRemovesOnlyOldTemporaryFilesOfTheStateFile) {
  constexpr int kHourAgo = 3600;
  const fs::path path = dir_ / "state.json";
  write(path, "{\"cities\": []}");
  // A stale name is the state file's or the backup's name plus ".tmp-" and six letters or digits.
  const Names stale = {"state.json.tmp-Ab3dE9", "state.json.tmp-000000",
                       "state.json.bak.tmp-zzZZ99"};
  for (const std::string& name : stale) write(dir_ / name, "{\"cit");
  // Being written by another running copy right now.
  write(dir_ / "state.json.tmp-Fresh1", "{\"cit");
  // Near misses of the name, each as old as the stale ones.
  const Names others = {
      "state.json.tmp",        "state.json.tmp-Ab3dE", "state.json.tmp-Ab3dE9x",
      "state.json.tmp-Ab3_E9", "state.json.tmp-Ab3dé", "xstate.json.tmp-Ab3dE9",
      "other.json.tmp-Ab3dE9", "state.json.Ab3dE9",    "state.json.tmp-Ab3dE9.tmp-Ab3dE9"};
  for (const std::string& name : others) write(dir_ / name, "keep");
  // A link and a folder of the very pattern: never followed, never removed.
  const fs::path victim = dir_ / "victim";
  write(victim, "precious");
  fs::create_symlink(victim, dir_ / "state.json.tmp-Link12");
  fs::create_directory(dir_ / "state.json.tmp-Dir123");
  write(dir_ / "state.json.tmp-Dir123" / "inside", "keep");
  // Every entry except Fresh1 is backdated by an hour, so only age decides which matching files
  // count as stale.
  for (const auto& entry : fs::directory_iterator(dir_)) {
    if (entry.path().filename() != "state.json.tmp-Fresh1") age(entry.path(), kHourAgo);
  }
  age(victim, kHourAgo);

  // Exactly the three stale files are removed; links, folders, near-miss names and the fresh file
  // are skipped.
  EXPECT_EQ(remove_state_leftovers(path), stale.size());

  Names expected = others;
  for (const char* kept : {"state.json", "state.json.tmp-Fresh1", "victim", "state.json.tmp-Link12",
                           "state.json.tmp-Dir123"})
    expected.emplace_back(kept);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries(dir_), expected);
  EXPECT_EQ(read(victim), "precious");
  EXPECT_EQ(read(dir_ / "state.json.tmp-Dir123" / "inside"), "keep");
  // A second run finds nothing and returns 0.
  EXPECT_EQ(remove_state_leftovers(path), 0U);
}

// A state file that is a link is saved beside its target, so its leftovers
// are there.
TEST_F(StateDir, LeftoversBesideTheLinkTargetAreRemovedToo) {
  fs::create_directories(dir_ / "dotfiles");
  fs::create_directories(dir_ / "config");
  write(dir_ / "dotfiles" / "mine.json", "{\"cities\": []}");
  const fs::path path = dir_ / "config" / "state.json";
  fs::create_symlink("../dotfiles/mine.json", path);
  write(dir_ / "dotfiles" / "mine.json.tmp-Old123", "{");
  write(dir_ / "dotfiles" / "other.json.tmp-Old123", "keep");
  write(dir_ / "config" / "state.json.tmp-Old456", "{");
  for (const char* name : {"dotfiles/mine.json.tmp-Old123", "dotfiles/other.json.tmp-Old123",
                           "config/state.json.tmp-Old456"})
    age(dir_ / name, 3600);

  // Two files match and are old: mine.json's leftover beside the target and state.json's beside
  // the link. The leftover of other.json is kept.
  EXPECT_EQ(remove_state_leftovers(path), 2U);
  EXPECT_EQ(entries(dir_ / "dotfiles"), (Names{"mine.json", "other.json.tmp-Old123"}));
  EXPECT_EQ(entries(dir_ / "config"), Names{"state.json"});
  EXPECT_TRUE(fs::is_symlink(path));

  // No folder at all is no error.
  EXPECT_EQ(remove_state_leftovers(dir_ / "missing" / "state.json"), 0U);
}

TEST_F(StateDir, SaveKeepsThePermissionsOfTheFileItReplaces) {
  // 0400 shows that a read-only file is still replaced and stays read-only.
  for (const unsigned mode : {0600U, 0640U, 0664U, 0400U}) {
    SCOPED_TRACE(mode);
    const fs::path path = dir_ / "state.json";
    write(path, "{\"cities\": []}");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_FALSE(save_state(berlin_and_new_york(), path));
    EXPECT_EQ(mode_of(path), mode);
    EXPECT_EQ(load_state(path), berlin_and_new_york());
    fs::remove(path);
  }

  // Through a link: the target keeps its bits, the link stays a link.
  write(dir_ / "real.json", "{\"cities\": []}");
  ASSERT_EQ(::chmod((dir_ / "real.json").c_str(), 0600), 0);
  fs::create_symlink("real.json", dir_ / "linked.json");
  ASSERT_FALSE(save_state(berlin_and_new_york(), dir_ / "linked.json"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "linked.json"));
  // The link's target keeps 0600, and the link itself remains a link.
  EXPECT_EQ(mode_of(dir_ / "real.json"), 0600U);
}

TEST_F(StateDir, NewFileGetsTheDefaultModeAndABackupThatOfTheRejectedFile) {
  // The previous umask is saved here and put back at the end.
  const mode_t umask = ::umask(022);
  ASSERT_FALSE(save_state(AppState{}, dir_ / "new.json"));
  // A new file gets 0666 less the umask: 022 gives 0644, 077 gives 0600 and 027 gives 0640.
  EXPECT_EQ(mode_of(dir_ / "new.json"), 0644U);
  ::umask(077);
  ASSERT_FALSE(save_state(AppState{}, dir_ / "private.json"));
  EXPECT_EQ(mode_of(dir_ / "private.json"), 0600U);
  ::umask(027);
  ASSERT_FALSE(save_state(AppState{}, dir_ / "group.json"));
  EXPECT_EQ(mode_of(dir_ / "group.json"), 0640U);
  ::umask(022);

  // The copy of a private file that did not load must not be readable by others.
  const fs::path path = dir_ / "state.json";
  // cities is a number, so the file is rejected and backed up.
  write(path, "{\"cities\": 1}");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_FALSE(save_state(AppState{}, path));
  EXPECT_EQ(read(state_backup_path(path)), "{\"cities\": 1}");
  // The backup carries the rejected file's 0600, not the 0644 the umask would give.
  EXPECT_EQ(mode_of(state_backup_path(path)), 0600U);
  EXPECT_EQ(mode_of(path), 0600U);
  ::umask(umask);
}

// Another local user must never find a private file's contents in its
// temporary file: each is created owner-only and widened, if at all, only
// once written. Seen through the descriptor right after creation.
TEST_F(StateDir, TemporaryFilesAreCreatedOwnerOnlyWhateverTheFinalMode) {
  // Each case lists the temporary files in the order they are created; a rejected file adds its
  // backup's temporary first.
  struct Case {
    const char* name;
    const char* existing;  // null: no file yet
    unsigned existing_mode;
    std::vector<std::string> temporaries_of;  // in the order they are created
    unsigned final_mode;
  };
  const std::vector<Case> cases = {
      {"private.json", "{\"cities\": []}", 0600, {"private.json"}, 0600},
      {"shared.json", "{\"cities\": []}", 0644, {"shared.json"}, 0644},
      {"new.json", nullptr, 0, {"new.json"}, 0644},
      // A rejected private file: its backup's temporary file too.
      {"rejected.json", "{\"cities\": 1}", 0600, {"rejected.json.bak", "rejected.json"}, 0600},
  };
  const mode_t umask = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / c.name;
    if (c.existing) {
      write(path, c.existing);
      ASSERT_EQ(::chmod(path.c_str(), c.existing_mode), 0);
    }
    std::vector<std::string> seen;
    // The hook receives each temporary file and its descriptor right after creation. It checks for
    // mode 0600 and zero size, then records the name up to ".tmp-".
    auto created = [&seen](const fs::path& temporary, int fd) {
      struct stat status {};
      ASSERT_EQ(::fstat(fd, &status), 0);
      EXPECT_EQ(status.st_mode & 07777, 0600U) << temporary;
      EXPECT_EQ(status.st_size, 0) << temporary;
      const std::string name = temporary.filename();
      seen.push_back(name.substr(0, name.find(".tmp-")));
    };
    // Designated initializers must follow WriteHooks' field order, so all three hooks are named.
    ASSERT_FALSE(save_state(berlin_and_new_york(), path,
                            WriteHooks{.created = created, .change_group = {}, .write = {}}));
    EXPECT_EQ(seen, c.temporaries_of);
    EXPECT_EQ(mode_of(path), c.final_mode);
    // Only the rejected case writes a backup, and that backup takes the old file's mode.
    if (c.temporaries_of.size() > 1) {
      EXPECT_EQ(mode_of(state_backup_path(path)), c.existing_mode);
    }
  }

  ::umask(umask);
}

TEST(TagDebugText, NamesKindAndLabel) {
  // Labels are quoted and escaped just as in the saved file, and the kind is written capitalised.
  EXPECT_EQ(debug_text(Tag{TagKind::Team, "Sales \"EU\""}),
            R"(Tag { kind: Team, label: "Sales \"EU\"" })");
  EXPECT_EQ(debug_text(Tag{TagKind::Person, "A"}), R"(Tag { kind: Person, label: "A" })");
}

}  // namespace
}  // namespace tav

// What stands at the state file's name, and who may read what a save writes.
#include "state/state.hpp"

#include "state/odd_files_test_support.hpp"
#include "state/other_group_test_support.hpp"
#include "state/temp_folder_test_support.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace tav {
namespace {

namespace fs = std::filesystem;
using odd_files::ends_in_time;
using odd_files::Odd;

AppState two_cities() {
  AppState state;
  state.cities = {{"Berlin", "Europe/Berlin", {}}, {"Tokyo", "Asia/Tokyo", {}}};
  return state;
}

constexpr std::string_view kOneCityFile =
    R"({"cities": [{"name": "Lima", "zone": "America/Lima"}]})";
constexpr std::string_view kRejectedFile = R"({"cities": 1})";

class StateFileAccess : public test_folder::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    saved_umask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(saved_umask_);
    TempFolderTest::TearDown();
  }
  static struct stat status_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
  }
  // A file of `bytes`, its group and bits set as another user's tool would.
  static void write_shared(const fs::path& path, std::string_view bytes, gid_t group, mode_t mode) {
    write(path, bytes);
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }
  mode_t saved_umask_ = 0;
};

// A pipe at the name once kept the window from ever opening, and a device
// was read until memory ran out: each now loads as absent at once.
TEST_F(StateFileAccess, AnythingButARegularFileLoadsAsAbsentWithoutBlocking) {
  odd_files::OddFiles odd;
  for (const Odd kind : odd_files::kEveryOdd) {
    SCOPED_TRACE(odd_files::odd_name(kind));
    const fs::path path = dir_ / odd_files::odd_name(kind) / "state.json";
    fs::create_directory(path.parent_path());
    const auto release = odd.make(kind, path, kOneCityFile);
    if (!release) {
      EXPECT_NE(::geteuid(), 0U) << "only a device needs root";
      continue;
    }
    std::optional<AppState> loaded = AppState{};
    EXPECT_TRUE(ends_in_time([&] { loaded = load_state(path); }, *release));
    EXPECT_FALSE(loaded);
  }
}

TEST_F(StateFileAccess, FilePastTheSizeCapLoadsAsAbsentAndIsNotReplaced) {
  // Valid text padded with white space: only its size is wrong.
  std::string at_cap(kOneCityFile);
  at_cap.resize(kMaxStateFileBytes, ' ');
  const fs::path path = dir_ / "state.json";
  write(path, at_cap);
  ASSERT_TRUE(load_state(path));

  const std::string past_cap = at_cap + " ";
  write(path, past_cap);
  EXPECT_FALSE(load_state(path));
  // Not a file a save wrote, and too large to back up: it is kept.
  EXPECT_EQ(save_state(two_cities(), path), std::errc::file_too_large);
  EXPECT_EQ(fs::file_size(path), past_cap.size());
  EXPECT_FALSE(fs::exists(state_backup_path(path)));
}

// The next save puts a regular file at the name. Nothing is written into a
// pipe or a device, and what a link pointed to stays as it was.
TEST_F(StateFileAccess, SaveOverAnythingButARegularFileWritesARegularFile) {
  odd_files::OddFiles odd;
  for (const Odd kind : odd_files::kEveryOdd) {
    if (kind == Odd::folder) continue;  // a folder cannot be replaced by a file
    SCOPED_TRACE(odd_files::odd_name(kind));
    const fs::path folder = dir_ / odd_files::odd_name(kind);
    const fs::path path = folder / "state.json";
    fs::create_directory(folder);
    const auto release = odd.make(kind, path, kOneCityFile);
    if (!release) {
      EXPECT_NE(::geteuid(), 0U) << "only a device needs root";
      continue;
    }
    std::error_code error = std::make_error_code(std::errc::interrupted);
    EXPECT_TRUE(ends_in_time([&] { error = save_state(two_cities(), path); }, *release));
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(odd_files::is_regular_not_link(path));
    EXPECT_EQ(load_state(path), two_cities());
    EXPECT_FALSE(fs::exists(state_backup_path(path)));

    const fs::path destination = odd_files::link_destination(path);
    const std::size_t entries_left =
        std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    switch (kind) {
      case Odd::link_to_device:
        EXPECT_TRUE(odd_files::is_character_device(destination));
        EXPECT_EQ(entries_left, 2U);
        break;
      case Odd::link_to_pipe:
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(destination)));
        EXPECT_EQ(entries_left, 2U);
        break;
      case Odd::link_to_folder:
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(destination)));
        EXPECT_TRUE(fs::is_empty(destination));
        EXPECT_EQ(entries_left, 2U);
        break;
      default:
        EXPECT_EQ(entries_left, 1U);
    }
  }
}

TEST_F(StateFileAccess, SaveKeepsTheGroupOfTheFilesItReplaces) {
  const std::optional<gid_t> other_group = test_groups::other_group();
  if (!other_group) GTEST_SKIP() << test_groups::kNoOtherGroup;
  struct Case {
    const char* name;
    std::string_view existing;
    bool through_link;
  };
  const Case cases[] = {
      {"loading", kOneCityFile, false},
      {"linked", kOneCityFile, true},
      {"rejected", kRejectedFile, false},  // its backup too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / (std::string(c.name) + ".json");
    fs::path real = path;
    if (c.through_link) {
      real = dir_ / "real.json";
      fs::create_symlink(real.filename(), path);
    }
    write_shared(real, c.existing, *other_group, 0640);
    ASSERT_FALSE(save_state(two_cities(), path));
    EXPECT_EQ(load_state(path), two_cities());
    EXPECT_EQ(status_of(real).st_gid, *other_group);
    EXPECT_EQ(status_of(real).st_mode & 07777, 0640U);
    if (c.existing == kRejectedFile) {
      EXPECT_EQ(read(state_backup_path(path)), kRejectedFile);
      EXPECT_EQ(status_of(state_backup_path(path)).st_gid, *other_group);
      EXPECT_EQ(status_of(state_backup_path(path)).st_mode & 07777, 0640U);
    }
  }
}

// The file a save writes after a file past the cap was moved aside is the
// same person's: it is exactly as readable by others as the moved one was,
// whatever the umask would give a new file, and its owner can always read
// and write it, or every later save and start would fail on it.
TEST_F(StateFileAccess, AFileMovedAsideForItsSizeHandsItsBitsAndGroupToTheNextSave) {
  struct Case {
    const char* name;
    mode_t mode;
    mode_t fresh_mode;  // of the file the save writes
    bool other_group;
    bool through_link;
  };
  const Case cases[] = {
      {"private", 0600, 0600, false, false},
      {"shared with a group", 0640, 0640, true, false},
      {"private behind a link", 0600, 0600, false, true},
      {"closed to everyone", 0000, 0600, false, false},
      {"write-only", 0200, 0600, false, false},
      {"read-only", 0400, 0600, false, false},
      {"read-only shared with a group", 0440, 0640, true, false},
  };
  const std::optional<gid_t> other_group = test_groups::other_group();
  std::string big(kOneCityFile);
  big.resize(kMaxStateFileBytes + 1, ' ');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.other_group && !other_group) continue;
    const gid_t group = c.other_group ? *other_group : ::getegid();
    const fs::path folder = dir_ / c.name;
    fs::create_directory(folder);
    const fs::path path = folder / "state.json";
    const fs::path real = c.through_link ? folder / "real.json" : path;
    if (c.through_link) fs::create_symlink(real.filename(), path);
    write_shared(real, big, group, c.mode);

    const SetAside aside = set_aside_oversized_state(path);
    ASSERT_TRUE(aside.moved_to) << aside.error.message();
    ASSERT_FALSE(save_state(two_cities(), path, {}, aside.access));
    EXPECT_EQ(status_of(path).st_mode & 07777, c.fresh_mode);
    EXPECT_EQ(status_of(path).st_gid, group);
    EXPECT_EQ(load_state(path), two_cities());
    // And it takes the next save too.
    ASSERT_FALSE(save_state(AppState{}, path));
    EXPECT_EQ(load_state(path), AppState{});
    // The moved file itself is as it was.
    EXPECT_EQ(status_of(*aside.moved_to).st_mode & 07777, c.mode);
    EXPECT_EQ(fs::file_size(*aside.moved_to), big.size());

    // A file standing at the name by the time of the save keeps its own.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_FALSE(save_state(two_cities(), path, {}, aside.access));
    EXPECT_EQ(status_of(path).st_mode & 07777, 0644U);
  }
  if (!other_group) GTEST_SKIP() << "the cases with another group: " << test_groups::kNoOtherGroup;
}

// Where the system will not hand the new file to the old file's group, it
// stays in the saver's group, whose members must not read it through the
// group bits meant for the other group.
TEST_F(StateFileAccess, RefusedGroupClearsTheGroupBits) {
  const std::optional<gid_t> other_group = test_groups::other_group();
  if (!other_group) GTEST_SKIP() << test_groups::kNoOtherGroup;
  int refusals = 0;
  WriteHooks hooks;
  hooks.change_group = [&refusals, &other_group](int, gid_t group) {
    EXPECT_EQ(group, *other_group);
    ++refusals;
    errno = EPERM;
    return -1;
  };
  struct Case {
    mode_t before;
    mode_t after;
    std::string_view existing;
    int refusals;  // a rejected file's backup is written too
  };
  const Case cases[] = {
      {0640, 0600, kOneCityFile, 1},
      {0664, 0604, kOneCityFile, 1},
      {0600, 0600, kOneCityFile, 1},
      {0660, 0600, kRejectedFile, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << c.before);
    const fs::path path = dir_ / "state.json";
    write_shared(path, c.existing, *other_group, c.before);
    refusals = 0;
    ASSERT_FALSE(save_state(two_cities(), path, hooks));
    EXPECT_EQ(refusals, c.refusals);
    EXPECT_EQ(status_of(path).st_mode & 07777, c.after);
    EXPECT_EQ(load_state(path), two_cities());
    if (c.existing == kRejectedFile) {
      EXPECT_EQ(status_of(state_backup_path(path)).st_mode & 07777, c.after);
    }
    fs::remove(path);
    fs::remove(state_backup_path(path));
  }

  // A file already in the saver's group needs no change of group.
  const fs::path own = dir_ / "own.json";
  write(own, kOneCityFile);
  ASSERT_EQ(::chmod(own.c_str(), 0640), 0);
  refusals = 0;
  ASSERT_FALSE(save_state(two_cities(), own, hooks));
  EXPECT_EQ(refusals, 0);
  EXPECT_EQ(status_of(own).st_mode & 07777, 0640U);
}

}  // namespace
}  // namespace tav

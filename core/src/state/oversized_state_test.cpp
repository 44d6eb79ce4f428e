// A state file too large to load is moved aside whole, so that saving works
// again, and nothing at the names it could go to is ever overwritten.
#include "state/state.hpp"

#include "state/odd_files_test_support.hpp"
#include "state/rename_no_replace.hpp"
#include "state/temp_folder_test_support.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tav {
namespace {

namespace fs = std::filesystem;
using odd_files::Odd;

constexpr std::string_view kOneCityFile =
    R"({"cities": [{"name": "Lima", "zone": "America/Lima"}]})";

// Valid text padded with white space to `size` bytes: only its size can be
// wrong. The last byte differs from the padding, so a copy cut short or a
// file that was merely truncated never compares equal.
std::string state_text_of_size(std::size_t size) {
  std::string text(kOneCityFile);
  text.resize(size - 1, ' ');
  text += '\n';
  return text;
}

AppState two_cities() {
  AppState state;
  state.cities = {{"Berlin", "Europe/Berlin", {}}, {"Tokyo", "Asia/Tokyo", {}}};
  return state;
}

// While alive, the calling thread is held to permission bits as any user
// is: root otherwise writes into a folder whose bits forbid it. Only this
// thread's effective set changes, and it is put back.
class PermissionBitsHold {
 public:
  PermissionBitsHold() {
    if (::geteuid() != 0) {
      holds_ = true;
      return;
    }
    if (::syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~(1U << CAP_DAC_OVERRIDE);
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    holds_ = lowered_;
  }
  ~PermissionBitsHold() {
    if (lowered_) ::syscall(SYS_capset, &header_, saved_);
  }
  PermissionBitsHold(const PermissionBitsHold&) = delete;
  PermissionBitsHold& operator=(const PermissionBitsHold&) = delete;

  bool holds() const { return holds_; }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
  bool lowered_ = false;
  bool holds_ = false;
};

class OversizedState : public test_folder::TempFolderTest {
 protected:
  // Compares without printing 32 MiB when they differ.
  static ::testing::AssertionResult holds_exactly(const fs::path& path, const std::string& bytes) {
    const std::string found = read(path);
    if (found == bytes) return ::testing::AssertionSuccess();
    const auto first_difference =
        std::mismatch(found.begin(), found.end(), bytes.begin(), bytes.end()).first - found.begin();
    return ::testing::AssertionFailure()
           << path << " holds " << found.size() << " bytes, expected " << bytes.size()
           << "; the first difference is at byte " << first_difference;
  }
  static bool exists_as_anything(const fs::path& path) {
    return fs::exists(fs::symlink_status(path));
  }
  fs::path state() const { return dir_ / "state.json"; }
  fs::path aside(int attempt = 1) const { return oversized_state_path(state(), attempt); }

};

TEST(OversizedStateNames, FirstTheSuffixThenNumberedFromTwo) {
  const fs::path path = "/home/u/.config/tavimoren/state.json";
  EXPECT_EQ(oversized_state_path(path, 1), "/home/u/.config/tavimoren/state.json.too-large");
  EXPECT_EQ(oversized_state_path(path, 2), "/home/u/.config/tavimoren/state.json.too-large-2");
  EXPECT_EQ(oversized_state_path(path, 10), "/home/u/.config/tavimoren/state.json.too-large-10");
}

TEST_F(OversizedState, OnlyARegularFilePastTheCapIsMoved) {
  struct Case {
    const char* name;
    std::size_t size;  // 0: no file at all
    bool moved;
  };
  const Case cases[] = {
      {"one byte past the cap", kMaxStateFileBytes + 1, true},
      {"exactly at the cap", kMaxStateFileBytes, false},
      {"small", kOneCityFile.size() + 1, false},
      {"missing", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.size > 0 ? state_text_of_size(c.size) : "";
    if (c.size > 0) write(state(), bytes);

    const SetAside result = set_aside_oversized_state(state());
    EXPECT_FALSE(result.error) << result.error.message();
    if (c.moved) {
      EXPECT_EQ(result.moved_to, aside());
      EXPECT_FALSE(exists_as_anything(state()));
      EXPECT_TRUE(holds_exactly(aside(), bytes));
    } else {
      EXPECT_EQ(result.moved_to, std::nullopt);
      EXPECT_EQ(exists_as_anything(state()), c.size > 0);
      if (c.size > 0) {
        EXPECT_TRUE(holds_exactly(state(), bytes));
      }
      EXPECT_FALSE(exists_as_anything(aside()));
    }
    fs::remove(state());
    fs::remove(aside());
  }
}

// Pipes, devices and folders are no file of ours to keep; save_state puts a
// regular file in their place.
TEST_F(OversizedState, AnythingButARegularFileIsLeftAlone) {
  odd_files::OddFiles odd;
  for (const Odd kind : odd_files::kEveryOdd) {
    SCOPED_TRACE(odd_files::odd_name(kind));
    const fs::path folder = dir_ / odd_files::odd_name(kind);
    fs::create_directory(folder);
    const fs::path path = folder / "state.json";
    if (!odd.make(kind, path, kOneCityFile)) {
      EXPECT_NE(::geteuid(), 0U) << "only a device needs root";
      continue;
    }
    const std::vector<std::string> before = entries(folder);
    const SetAside result = set_aside_oversized_state(path);
    EXPECT_FALSE(result.error) << result.error.message();
    EXPECT_EQ(result.moved_to, std::nullopt);
    EXPECT_EQ(entries(folder), before);
  }
}

// Whatever already has a name the file could go to stays as it was: an
// earlier oversized file, a link to nothing, a folder.
TEST_F(OversizedState, TakenNamesAreSkippedAndKept) {
  write(aside(1), "an earlier one");
  fs::create_symlink("nowhere", aside(2));
  fs::create_directory(aside(3));
  const std::string bytes = state_text_of_size(kMaxStateFileBytes + 1);
  write(state(), bytes);

  const SetAside result = set_aside_oversized_state(state());
  EXPECT_FALSE(result.error) << result.error.message();
  EXPECT_EQ(result.moved_to, aside(4));
  EXPECT_TRUE(holds_exactly(aside(4), bytes));
  EXPECT_FALSE(exists_as_anything(state()));
  EXPECT_TRUE(holds_exactly(aside(1), "an earlier one"));
  EXPECT_EQ(fs::read_symlink(aside(2)), "nowhere");
  EXPECT_TRUE(fs::is_empty(aside(3)));
}

TEST_F(OversizedState, WithEveryNameTakenNothingMoves) {
  for (int attempt = 1; attempt <= kMaxOversizedStateNames; ++attempt) write(aside(attempt), "");
  const std::string bytes = state_text_of_size(kMaxStateFileBytes + 1);
  write(state(), bytes);

  const SetAside result = set_aside_oversized_state(state());
  EXPECT_EQ(result.error, std::errc::file_exists);
  EXPECT_EQ(result.moved_to, std::nullopt);
  EXPECT_TRUE(holds_exactly(state(), bytes));
  EXPECT_EQ(fs::file_size(aside(kMaxOversizedStateNames)), 0U);
  EXPECT_FALSE(exists_as_anything(aside(kMaxOversizedStateNames + 1)));
}

// A dotfile manager's link: the link moves, the file it leads to stays
// where it is, unchanged and still reached through the moved link.
TEST_F(OversizedState, ALinkToABigFileIsMovedItself) {
  fs::create_directory(dir_ / "dotfiles");
  const fs::path target = dir_ / "dotfiles" / "state.json";
  const std::string bytes = state_text_of_size(kMaxStateFileBytes + 1);
  write(target, bytes);
  fs::create_symlink("dotfiles/state.json", state());

  const SetAside result = set_aside_oversized_state(state());
  EXPECT_FALSE(result.error) << result.error.message();
  ASSERT_EQ(result.moved_to, aside());
  EXPECT_FALSE(exists_as_anything(state()));
  ASSERT_TRUE(fs::is_symlink(aside()));
  EXPECT_EQ(fs::read_symlink(aside()), "dotfiles/state.json");
  EXPECT_TRUE(holds_exactly(aside(), bytes));

  ASSERT_FALSE(save_state(two_cities(), state()));
  EXPECT_TRUE(odd_files::is_regular_not_link(state()));
  EXPECT_TRUE(holds_exactly(target, bytes));
}

// Saving works again at once, and stays quick: the fresh file is within the cap.
TEST_F(OversizedState, AfterTheMoveTheNextSaveWritesAFreshFile) {
  const std::string bytes = state_text_of_size(kMaxStateFileBytes + 1);
  write(state(), bytes);
  ASSERT_EQ(save_state(two_cities(), state()), std::errc::file_too_large);

  ASSERT_EQ(set_aside_oversized_state(state()).moved_to, aside());
  ASSERT_FALSE(save_state(two_cities(), state()));
  EXPECT_EQ(load_state(state()), two_cities());
  EXPECT_TRUE(holds_exactly(aside(), bytes));
  // Nothing rejected was backed up: the big file is kept whole already.
  EXPECT_FALSE(exists_as_anything(state_backup_path(state())));
  // The fresh file is within the cap: later saves move nothing.
  const SetAside again = set_aside_oversized_state(state());
  EXPECT_FALSE(again.error);
  EXPECT_EQ(again.moved_to, std::nullopt);
  EXPECT_EQ(entries(dir_), (std::vector<std::string>{"state.json", "state.json.too-large"}));
}

TEST_F(OversizedState, InAFolderThatCannotBeWrittenTheFileStaysAndTheSaveStillRefuses) {
  const std::string bytes = state_text_of_size(kMaxStateFileBytes + 1);
  write(state(), bytes);
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  {
    const PermissionBitsHold hold;
    if (!hold.holds()) GTEST_SKIP() << "this process writes wherever it likes";
    const SetAside result = set_aside_oversized_state(state());
    EXPECT_EQ(result.error, std::errc::permission_denied) << result.error.message();
    EXPECT_EQ(result.moved_to, std::nullopt);
    EXPECT_EQ(save_state(two_cities(), state()), std::errc::file_too_large);
  }
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  EXPECT_TRUE(holds_exactly(state(), bytes));
  EXPECT_EQ(entries(dir_), std::vector<std::string>{"state.json"});
}

// Start-up removes what interrupted saves left; a file moved aside is the
// user's, however old.
TEST_F(OversizedState, CleaningUpLeftoversKeepsTheMovedFile) {
  fs::create_directory(dir_ / "dotfiles");
  write(dir_ / "dotfiles" / "linked.json", state_text_of_size(kMaxStateFileBytes + 1));
  const fs::path linked = dir_ / "linked" / "state.json";
  fs::create_directory(linked.parent_path());
  fs::create_symlink("../dotfiles/linked.json", linked);
  write(state(), state_text_of_size(kMaxStateFileBytes + 1));
  write(aside(1), "an earlier one");
  for (const fs::path& path : {state(), linked}) {
    ASSERT_TRUE(set_aside_oversized_state(path).moved_to);
    ASSERT_FALSE(save_state(two_cities(), path));
  }
  for (const fs::path& folder : {dir_, linked.parent_path(), dir_ / "dotfiles"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      struct timespec times[2] = {};
      ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
      times[0].tv_sec -= 24 * 3600;
      times[1] = times[0];
      ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
  }

  EXPECT_EQ(remove_state_leftovers(state()), 0U);
  EXPECT_EQ(remove_state_leftovers(linked), 0U);
  EXPECT_EQ(entries(dir_),
            (std::vector<std::string>{"dotfiles", "linked", "state.json", "state.json.too-large",
                                      "state.json.too-large-2"}));
  EXPECT_EQ(entries(linked.parent_path()),
            (std::vector<std::string>{"state.json", "state.json.too-large"}));
  EXPECT_EQ(entries(dir_ / "dotfiles"), std::vector<std::string>{"linked.json"});
  EXPECT_EQ(fs::file_size(dir_ / "dotfiles" / "linked.json"), kMaxStateFileBytes + 1);
}

// Each way of renaming, as used where the file system lacks the ones before.
TEST_F(OversizedState, EveryWayOfRenamingMovesWithoutReplacing) {
  const struct {
    const char* name;
    NoReplaceWay way;
  } ways[] = {{"rename flag", NoReplaceWay::rename_flag},
              {"hard link", NoReplaceWay::hard_link},
              {"checked rename", NoReplaceWay::checked_rename}};
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    const fs::path folder = dir_ / w.name;
    fs::create_directory(folder);
    const fs::path from = folder / "from";
    const fs::path to = folder / "to";

    write(from, "moved");
    EXPECT_FALSE(rename_without_replacing(from, to, w.way));
    EXPECT_FALSE(exists_as_anything(from));
    EXPECT_EQ(read(to), "moved");

    // A link moves itself, not what it leads to.
    fs::create_symlink("to", from);
    const fs::path link_to = folder / "link";
    EXPECT_FALSE(rename_without_replacing(from, link_to, w.way));
    EXPECT_FALSE(exists_as_anything(from));
    EXPECT_TRUE(fs::is_symlink(link_to));
    EXPECT_EQ(read(to), "moved");

    // A taken name, even by a link to nothing, refuses; both stay.
    write(from, "second");
    EXPECT_EQ(rename_without_replacing(from, to, w.way), std::errc::file_exists);
    fs::create_symlink("nowhere", folder / "dangling");
    EXPECT_EQ(rename_without_replacing(from, folder / "dangling", w.way), std::errc::file_exists);
    EXPECT_EQ(read(from), "second");
    EXPECT_EQ(read(to), "moved");
    EXPECT_EQ(fs::read_symlink(folder / "dangling"), "nowhere");

    EXPECT_EQ(rename_without_replacing(folder / "missing", folder / "any", w.way),
              std::errc::no_such_file_or_directory);
  }
}

}  // namespace
}  // namespace tav

/*
 * Tests read_regular_file in a fresh temporary folder against files below, at and past the cap,
 * links, missing and unreachable paths, devices, and every odd file kind the support code can
 * make, checking both the outcome and that refused files yield no bytes.
 */
#include "state/regular_file.hpp"

#include "state/odd_files_test_support.hpp"
#include "state/temp_folder_test_support.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace tav {
namespace {

namespace fs = std::filesystem;
using odd_files::ends_in_time;
using odd_files::Odd;

class RegularFileRead : public test_folder::TempFolderTest {};

TEST_F(RegularFileRead, ReadsAWholeFileUpToTheCap) {
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t cap;
    ReadOutcome outcome;
  };
  // Each size sits at, one under or one over its cap. The 200000-byte pair exceeds the 65536-byte
  // buffer, so the cap check runs after a partial read.
  const Case cases[] = {
      {"empty.txt", 0, 8, ReadOutcome::read},
      {"under.txt", 7, 8, ReadOutcome::read},
      {"at.txt", 8, 8, ReadOutcome::read},
      {"past.txt", 9, 8, ReadOutcome::too_large},
      // Larger than one read, so the file is taken in several pieces.
      {"long.txt", 200000, 200000, ReadOutcome::read},
      {"long-past.txt", 200001, 200000, ReadOutcome::too_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(c.size, 'x');
    // A distinct last byte shows that the end of the file was read and nothing was dropped.
    if (!bytes.empty()) bytes.back() = 'y';
    write(dir_ / c.name, bytes);
    const RegularFile file = read_regular_file(dir_ / c.name, c.cap);
    EXPECT_EQ(file.outcome, c.outcome);
    // Outcomes other than read must leave bytes empty, including a file that is too large.
    EXPECT_EQ(file.bytes, c.outcome == ReadOutcome::read ? bytes : "");
  }

  // Through a link, as a dotfile manager keeps it.
  fs::create_symlink("under.txt", dir_ / "link.txt");
  // The link's relative target resolves beside the link, so this reads the 7-byte under.txt.
  EXPECT_EQ(read_regular_file(dir_ / "link.txt", 8).bytes, "xxxxxxy");
}

TEST_F(RegularFileRead, MissingAndUnreadableAreTold) {
  EXPECT_EQ(read_regular_file(dir_ / "none", 8).outcome, ReadOutcome::missing);
  fs::create_symlink("none", dir_ / "dangling");
  EXPECT_EQ(read_regular_file(dir_ / "dangling", 8).outcome, ReadOutcome::missing);
  write(dir_ / "file", "x");
  // A path below a regular file fails with ENOTDIR, which is failed, not missing.
  const RegularFile under_file = read_regular_file(dir_ / "file" / "x", 8);
  EXPECT_EQ(under_file.outcome, ReadOutcome::failed);
  EXPECT_EQ(under_file.error, std::errc::not_a_directory);
}

// A link to /dev/zero once made the reader take memory until none was left.
// The small cap bounds this test even should the type check go.
TEST_F(RegularFileRead, DeviceIsRefusedUnread) {
  fs::create_symlink("/dev/zero", dir_ / "zero");
  // stat follows the link to the character device, which is refused before any open.
  EXPECT_EQ(read_regular_file(dir_ / "zero", 16).outcome, ReadOutcome::not_regular);
  EXPECT_EQ(read_regular_file("/dev/null", 16).outcome, ReadOutcome::not_regular);
}

TEST_F(RegularFileRead, EveryOddFileIsRefusedWithoutBlocking) {
  odd_files::OddFiles odd;
  for (const Odd kind : odd_files::kEveryOdd) {
    SCOPED_TRACE(odd_files::odd_name(kind));
    const fs::path path = dir_ / odd_files::odd_name(kind);
    const auto release = odd.make(kind, path, "contents");
    // An odd file that could not be made is skipped. The check says only a non-root run may lack
    // one.
    if (!release) {
      EXPECT_NE(::geteuid(), 0U) << "only a device needs root";
      continue;
    }
    RegularFile file;
    // The read must end in time, given what make handed back for this kind. A cap larger than the
    // written contents means only the type check can refuse it.
    EXPECT_TRUE(ends_in_time([&] { file = read_regular_file(path, 1024); }, *release));
    EXPECT_EQ(file.outcome, ReadOutcome::not_regular);
    EXPECT_EQ(file.bytes, "");
  }
}

}  // namespace
}  // namespace tav

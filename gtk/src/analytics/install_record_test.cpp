/*
 * Tests the install record from file to identifier. They check which stored identifier forms are
 * kept byte for byte, and which records count as foreign and yield a fresh identifier with no
 * previous version. They also check how writing handles missing folders, stale temporary files,
 * unwritable places, odd file kinds, the size cap, permissions and group ownership.
 * InstallRecordFiles gives each test a fresh folder and removes it afterwards; write_record puts
 * raw bytes at install.json in that folder. Some tests pass WriteHooks to watch the temporary file
 * or to make the group change fail.
 */
#include "install_record.hpp"

#include "state/odd_files_test_support.hpp"
#include "state/other_group_test_support.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace tav {
namespace {

namespace fs = std::filesystem;

class InstallRecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tav-install-XXXXXX";
    ASSERT_NE(g_mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write_record(const std::string& content) {
    fs::path path = dir_ / "install.json";
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  static std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

// A fresh identifier has 36 characters, is valid to GLib, has the version digit '4' at index 14
// (the first character of the third group) and holds no upper-case hex.
bool looks_like_new_id(const std::string& id) {
  return id.size() == 36 && g_uuid_string_is_valid(id.c_str()) && id[14] == '4' &&
         id.find_first_of("ABCDEF") == std::string::npos;
}

// Each form comes back byte for byte, case and braces included, together with its version; nothing
// is normalized.
TEST_F(InstallRecordFiles, AcceptsEveryWrittenUuidFormUnchanged) {
  const char* accepted[] = {
      "0f8fad5b-d9cb-469f-a165-70867728950e",   "0F8FAD5B-D9CB-469F-A165-70867728950E",
      "{0f8fad5b-d9cb-469f-a165-70867728950e}", "urn:uuid:0f8fad5b-d9cb-469f-a165-70867728950e",
      "0f8fad5bd9cb469fa16570867728950e",       "00000000-0000-0000-0000-000000000000",
  };
  for (const char* id : accepted) {
    auto path = write_record(std::string(R"({"id":")") + id + R"(","version":"0.1.1"})");
    InstallRecord record = read_install_state(path);
    EXPECT_EQ(record.distinct_id, id);
    EXPECT_EQ(record.previous_version, "0.1.1") << id;
  }
}

// Each entry fails a different check: a short id, a wrong separator, braces around the 32-digit
// form, a non-hex letter, an id that is a number or missing, a top-level array, cut-off JSON, the
// id key given twice, empty input, damaged bytes before the object or inside the version, and 200
// nested brackets under an unknown key, past the nesting limit of 128.
TEST_F(InstallRecordFiles, RefusedRecordsGiveANewIdAndNoPreviousVersion) {
  const std::string refused[] = {
      R"({"id":"not-a-uuid","version":"0.1.2"})",
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950","version":"0.1.2"})",
      R"({"id":"0f8fad5b_d9cb_469f_a165_70867728950e","version":"0.1.2"})",
      R"({"id":"{0f8fad5bd9cb469fa16570867728950e}","version":"0.1.2"})",
      R"({"id":"0f8fad5g-d9cb-469f-a165-70867728950e","version":"0.1.2"})",
      R"({"id":42,"version":"0.1.2"})",
      R"({"version":"0.1.2"})",
      R"(["0f8fad5b-d9cb-469f-a165-70867728950e"])",
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","version":"0.1.2")",
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","id":"0f8fad5b-d9cb-469f-a165-70867728950e"})",
      "",
      "\xEF\xBB\xBF{\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"version\":\"0.1.2\"}",
      "{\"id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"version\":\"0.1.\xFF\"}",
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","x":)" + std::string(200, '[') +
          std::string(200, ']') + "}",
  };
  for (const std::string& content : refused) {
    InstallRecord record = read_install_state(write_record(content));
    EXPECT_TRUE(looks_like_new_id(record.distinct_id)) << content << " -> " << record.distinct_id;
    EXPECT_FALSE(record.previous_version) << content;
  }
  // A missing file takes the same path as a foreign one.
  InstallRecord missing = read_install_state(dir_ / "absent.json");
  EXPECT_TRUE(looks_like_new_id(missing.distinct_id));
}

// With no version, or with a numeric one, the id is kept but there is no previous version. Unknown
// keys placed before id do not matter.
TEST_F(InstallRecordFiles, VersionIsOnlyTakenWhenItIsText) {
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  EXPECT_FALSE(read_install_state(write_record(R"({"id":")" + id + R"("})")).previous_version);
  EXPECT_FALSE(
      read_install_state(write_record(R"({"id":")" + id + R"(","version":12})")).previous_version);
  auto extra = read_install_state(
      write_record(R"({"extra":{"a":1},"id":")" + id + R"(","version":"0.1.2"})"));
  EXPECT_EQ(extra.distinct_id, id);
  EXPECT_EQ(extra.previous_version, "0.1.2");
}

// The folders a and b are created on the way. The braced form is written unchanged and is accepted
// again when read back, so a rewrite at each start keeps it stable.
TEST_F(InstallRecordFiles, WritesCompactRecordThroughMissingFolders) {
  fs::path path = dir_ / "a" / "b" / "install.json";
  write_install_state(path, "{0f8fad5b-d9cb-469f-a165-70867728950e}");
  EXPECT_EQ(read_file(path),
            R"({"id":"{0f8fad5b-d9cb-469f-a165-70867728950e}","version":"0.1.2"})");
  EXPECT_FALSE(fs::exists(path.string() + ".tmp"));

  // Rewritten in place at the next start, the identifier read back unchanged.
  write_install_state(path, read_install_state(path).distinct_id);
  EXPECT_EQ(read_install_state(path).distinct_id, "{0f8fad5b-d9cb-469f-a165-70867728950e}");
}

// A start killed while writing the record leaves its temporary file; the
// next start clears old ones and leaves a fresh one (another copy starting).
TEST_F(InstallRecordFiles, WritingClearsOldTemporaryFilesOfTheRecord) {
  const fs::path path = dir_ / "install.json";
  std::ofstream(dir_ / "install.json.tmp-Old123") << "{";
  std::ofstream(dir_ / "install.json.tmp-New123") << "{";
  std::ofstream(dir_ / "other.tmp-Old123") << "keep";
  // Only the record's old temporary file and an unrelated file are aged by an hour. The test
  // expects the aged temporary file to go, the fresh one (another start's write in progress) to
  // stay, and a file of another name to stay whatever its age.
  for (const char* name : {"install.json.tmp-Old123", "other.tmp-Old123"})
    fs::last_write_time(dir_ / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  write_install_state(path, "0f8fad5b-d9cb-469f-a165-70867728950e");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"install.json", "install.json.tmp-New123",
                                             "other.tmp-Old123"}));
}

TEST_F(InstallRecordFiles, UnwritablePlaceIsIgnored) {
  std::ofstream(dir_ / "file") << "x";
  // The parent is a regular file, so making the folder and writing both fail; nothing escapes
  // write_install_state.
  write_install_state(dir_ / "file" / "install.json", "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_FALSE(fs::exists(dir_ / "file" / "install.json"));

  // The rename fails (a folder with contents holds the name): the written
  // temporary file does not linger.
  fs::create_directories(dir_ / "install.json" / "x");
  write_install_state(dir_ / "install.json", "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_TRUE(fs::is_directory(dir_ / "install.json"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"file", "install.json"}));
}

// The record identifies the installation; a private one must not be readable
// by another user while it is rewritten.
TEST_F(InstallRecordFiles, TemporaryFileIsCreatedOwnerOnly) {
  // With a 022 umask a new record ends up 0644, which the final check expects when no record
  // existed before.
  const mode_t umask = ::umask(022);
  const fs::path path = dir_ / "install.json";
  // The first round writes with no record present. Later rounds reuse the record just written,
  // with its mode set to 0600 and then 0640, and the rewrite must keep that mode.
  for (const unsigned existing_mode : {0U, 0600U, 0640U}) {  // 0: no record yet
    SCOPED_TRACE(existing_mode);
    if (existing_mode != 0) fs::permissions(path, static_cast<fs::perms>(existing_mode));
    int created = 0;
    WriteHooks hooks;
    // An ASSERT inside the lambda only leaves the lambda. created counts hook calls, and each
    // write must make exactly one.
    hooks.created = [&created](const fs::path&, int fd) {
      struct stat status {};
      ASSERT_EQ(::fstat(fd, &status), 0);
      EXPECT_EQ(status.st_mode & 07777, 0600U);
      ++created;
    };
    write_install_state(path, "0f8fad5b-d9cb-469f-a165-70867728950e", hooks);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(static_cast<unsigned>(fs::status(path).permissions()),
              existing_mode != 0 ? existing_mode : 0644U);
  }
  ::umask(umask);
}

constexpr const char* kKnownRecord =
    R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","version":"0.1.1"})";

// A pipe at the name once kept the program waiting in open at every start.
TEST_F(InstallRecordFiles, AnythingButARegularFileCountsAsNoRecordWithoutBlocking) {
  odd_files::OddFiles odd;
  for (const odd_files::Odd kind : odd_files::kEveryOdd) {
    SCOPED_TRACE(odd_files::odd_name(kind));
    const fs::path path = dir_ / odd_files::odd_name(kind) / "install.json";
    fs::create_directory(path.parent_path());
    const auto release = odd.make(kind, path, kKnownRecord);
    // make gives no release when that kind cannot be made; only the device kind, without root, is
    // expected to hit this.
    if (!release) {
      EXPECT_NE(::geteuid(), 0U) << "only a device needs root";
      continue;
    }
    InstallRecord record;
    EXPECT_TRUE(odd_files::ends_in_time([&] { record = read_install_state(path); }, *release));
    EXPECT_TRUE(looks_like_new_id(record.distinct_id)) << record.distinct_id;
    EXPECT_FALSE(record.previous_version);

    if (kind == odd_files::Odd::folder) continue;  // cannot give way to a file
    EXPECT_TRUE(odd_files::ends_in_time(
        [&] { write_install_state(path, "0f8fad5b-d9cb-469f-a165-70867728950e"); }, *release));
    // After the write, the odd entry has given way to a regular file that is not a link, and that
    // file reads back.
    EXPECT_TRUE(odd_files::is_regular_not_link(path));
    EXPECT_EQ(read_install_state(path).distinct_id, "0f8fad5b-d9cb-469f-a165-70867728950e");
  }
}

TEST_F(InstallRecordFiles, RecordPastTheSizeCapCountsAsNoRecord) {
  // Spaces keep the JSON valid. Exactly 65536 bytes (64 * 1024) is still read; 65537 bytes counts
  // as no record.
  std::string at_cap = kKnownRecord;
  at_cap.resize(kMaxInstallRecordBytes, ' ');
  EXPECT_EQ(read_install_state(write_record(at_cap)).previous_version, "0.1.1");
  const InstallRecord past = read_install_state(write_record(at_cap + " "));
  EXPECT_TRUE(looks_like_new_id(past.distinct_id)) << past.distinct_id;
  EXPECT_FALSE(past.previous_version);
}

// The record identifies the installation: it stays readable by the group it
// was given and no other, and where that group is refused by none.
TEST_F(InstallRecordFiles, RewriteKeepsTheGroupOrClearsTheGroupBits) {
  // The test is skipped when there is no other group the file can be given to.
  const std::optional<gid_t> other_group = test_groups::other_group();
  if (!other_group) GTEST_SKIP() << test_groups::kNoOtherGroup;
  const fs::path path = dir_ / "install.json";
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  auto shared_record = [&] {
    write_record(kKnownRecord);
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), *other_group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  };
  auto status = [&path] {
    struct stat result {};
    EXPECT_EQ(::stat(path.c_str(), &result), 0);
    return result;
  };

  shared_record();
  write_install_state(path, id);
  EXPECT_EQ(status().st_gid, *other_group);
  EXPECT_EQ(status().st_mode & 07777, 0640U);

  // Here the group change fails with EPERM. The group bits are cleared, leaving 0600 instead of
  // 0640, and the record is still written.
  shared_record();
  WriteHooks refusing;
  refusing.change_group = [](int, gid_t) {
    errno = EPERM;
    return -1;
  };
  write_install_state(path, id, refusing);
  EXPECT_EQ(status().st_mode & 07777, 0600U);
  EXPECT_EQ(read_install_state(path).distinct_id, id);
}

TEST(InstallRecordPath, SitsBesideTheStateFile) {
  EXPECT_EQ(install_record_path("/x/tavimoren/state.json"), fs::path("/x/tavimoren/install.json"));
}

// Two calls give different ids, and a fresh id passes is_accepted_uuid, so it is kept when read
// back at the next start.
TEST(NewInstallId, IsRandomVersionFourLowerCase) {
  std::string a = new_install_id();
  std::string b = new_install_id();
  EXPECT_TRUE(looks_like_new_id(a)) << a;
  EXPECT_NE(a, b);
  EXPECT_TRUE(is_accepted_uuid(a));
}

}  // namespace
}  // namespace tav

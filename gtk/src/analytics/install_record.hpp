#pragma once
// The install record "install.json": a random identifier of the installation
// and the version of the last start, kept beside the state file.
#include "state/atomic_file.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tav {

struct InstallRecord {
  std::string distinct_id;  // as stored when it was accepted
  std::optional<std::string> previous_version;
};

// The largest record that is read: the one written is about 70 bytes.
inline constexpr std::size_t kMaxInstallRecordBytes = 64 * 1024;

// A missing, unreadable or foreign record gives a new identifier and no
// previous version; so does anything but a regular file (a pipe or a device
// is never read from) and a file past kMaxInstallRecordBytes.
InstallRecord read_install_state(const std::filesystem::path& path);

// The record held in a text: the stored identifier and version when the id
// is accepted, else a new identifier and no previous version.
InstallRecord parse_install_record(std::string_view text);

// The compact text written for an identifier: {"id":…,"version":"<program version>"}.
std::string install_record_text(const std::string& distinct_id);

// Writes {"id":…,"version":"<program version>"} through a temporary file and
// a rename (write_file_atomically: the old record's bits and group are kept),
// so a crash mid-write leaves the old record whole. Errors are ignored.
// `hooks` see the temporary file.
void write_install_state(const std::filesystem::path& path, const std::string& distinct_id,
                         const WriteHooks& hooks = {});

// "install.json" beside the state file.
std::filesystem::path install_record_path(const std::filesystem::path& state_file);

// The written forms of a UUID: hyphenated, 32 plain digits, braced, or
// "urn:uuid:" followed by the hyphenated form; digits in either case.
bool is_accepted_uuid(std::string_view text);

// A random version-4 UUID, hyphenated, lower case.
std::string new_install_id();

}  // namespace tav

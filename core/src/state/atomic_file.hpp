#pragma once
// Writing a file so that a crash or a full disk never leaves it half written:
// the bytes go to a new temporary file beside it, are flushed to the disk, and
// only then take the file's place by a rename.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

namespace tav {

// Who may read a written file: its permission bits and, when known, its group.
struct FileAccess {
  mode_t mode = 0;
  std::optional<gid_t> group;
};

// Seams for tests; each empty member does the usual thing.
struct WriteHooks {
  // Called with the temporary file's name and open descriptor right after it
  // is created, before anything is written to it.
  std::function<void(const std::filesystem::path& temporary, int fd)> created;
  // Gives the open temporary file a group (fchown by default); returns 0, or
  // -1 with errno set.
  std::function<int(int fd, gid_t group)> change_group;
  // Writes to the open temporary file (write(2) by default) and answers as
  // write(2) does; a test makes the disk full here without touching a device.
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
};

// Replaces the file at `path` with `bytes`. When `path` is a symbolic link
// (a dotfile manager's, say) to a regular file, or to nothing yet, the link's
// final target is replaced and the link stays a link; a link to anything else
// (a pipe, a device, a folder) is itself replaced by a regular file, and so
// is a pipe or device standing at `path`: nothing is ever written into them.
// The temporary file gets a fresh unique name beside the file it replaces
// and is created exclusively, so a link planted there or a second process
// saving at the same moment never meets it; it is removed again on any
// failure. On failure the file is untouched. Folders are not created. An
// empty error code is success.
//
// The new file keeps the permission bits and the group of the regular file
// it replaces, so a file its owner made private stays private and one shared
// with a group stays shared with that group alone; where the system refuses
// the group, the group bits are cleared, never wider than before. A file that
// did not exist gets the usual default (0666 less the umask) and group.
// `access`, when given, is used instead in both cases. The temporary file is
// created readable by its owner alone and gets those bits only once it is
// written, so another user never reads a private file's contents through it;
// when the umask cannot be learned a new file stays owner-only.
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                      const std::optional<FileAccess>& access = std::nullopt,
                                      const WriteHooks& hooks = {});

// True when `entry` is a name write_file_atomically gives its temporary file
// for a file named `file_name`: the name, ".tmp-" and six letters or digits.
bool is_temporary_name_of(std::string_view entry, std::string_view file_name);

// A save writes its temporary file in well under a second; one this old
// belongs to a save that was killed before its rename.
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// Removes the temporary files that interrupted writes of `path` left behind:
// regular files named as is_temporary_name_of says, beside `path` and, when
// `path` is a symbolic link, beside the file a write replaces, last changed at least
// `min_age` ago. A younger one may belong to another running copy saving
// now and stays. Links and every other name are left alone, and nothing is
// followed: entries are examined and removed relative to the open folder.
// Returns how many were removed; failures are silent.
std::size_t remove_stale_temporaries(const std::filesystem::path& path,
                                     std::chrono::seconds min_age = kStaleTemporaryAge);

// The file that write_file_atomically replaces for `path`: where its chain
// of symbolic links ends when that is a regular file or nothing yet, else
// the path itself.
std::filesystem::path file_to_replace(const std::filesystem::path& path, std::error_code& error);

}  // namespace tav

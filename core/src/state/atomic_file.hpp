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

// Replaces the file at `path` with `bytes`. When `path` is a symbolic link
// (a dotfile manager's, say) the link's final target is replaced and the link
// stays a link. The temporary file gets a fresh unique name in the target's
// folder and is created exclusively, so a link planted there or a second
// process saving at the same moment never meets it; it is removed again on
// any failure. On failure the file is untouched. Folders are not created. An
// empty error code is success.
//
// The new file keeps the permission bits of the file it replaces, so a file
// its owner made private stays private; a file that did not exist gets the
// usual default (0666 less the umask). `mode`, when given, sets the bits
// instead in both cases. The temporary file is created readable by its owner
// alone and gets those bits only once it is written, so another user never
// reads a private file's contents through it; when the umask cannot be
// learned a new file stays owner-only.
//
// `created`, when given, is called with the temporary file's name and open
// descriptor right after it is created, before anything is written to it.
using TemporaryCreated = std::function<void(const std::filesystem::path& temporary, int fd)>;
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                      std::optional<mode_t> mode = std::nullopt,
                                      const TemporaryCreated& created = {});

// True when `entry` is a name write_file_atomically gives its temporary file
// for a file named `file_name`: the name, ".tmp-" and six letters or digits.
bool is_temporary_name_of(std::string_view entry, std::string_view file_name);

// A save writes its temporary file in well under a second; one this old
// belongs to a save that was killed before its rename.
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// Removes the temporary files that interrupted writes of `path` left behind:
// regular files named as is_temporary_name_of says, beside `path` and, when
// `path` is a symbolic link, beside its target, last changed at least
// `min_age` ago. A younger one may belong to another running copy saving
// now and stays. Links and every other name are left alone, and nothing is
// followed: entries are examined and removed relative to the open folder.
// Returns how many were removed; failures are silent.
std::size_t remove_stale_temporaries(const std::filesystem::path& path,
                                     std::chrono::seconds min_age = kStaleTemporaryAge);

// The file that write_file_atomically replaces for `path`: the path itself,
// or where its chain of symbolic links ends (which need not exist yet).
std::filesystem::path link_target(const std::filesystem::path& path, std::error_code& error);

}  // namespace tav

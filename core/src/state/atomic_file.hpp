#pragma once
// Writing a file so that a crash or a full disk never leaves it half written:
// the bytes go to a new temporary file beside it, are flushed to the disk, and
// only then take the file's place by a rename.
#include <filesystem>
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
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// The file that write_file_atomically replaces for `path`: the path itself,
// or where its chain of symbolic links ends (which need not exist yet).
std::filesystem::path link_target(const std::filesystem::path& path, std::error_code& error);

}  // namespace tav

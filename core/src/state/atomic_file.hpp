#pragma once
// Writing a file so that a crash or a full disk never leaves it half written:
// the bytes go to a temporary file beside it, are flushed to the disk, and
// only then take the file's place by a rename.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tav {

// Creates or truncates `path`, writes all of `bytes` and flushes them to the
// disk before returning. An empty error code is success.
std::error_code write_file_synced(const std::filesystem::path& path, std::string_view bytes);

// Writes `bytes` to `temporary` (removed again when that fails), renames it
// over `path` and flushes the folder. On failure `path` is untouched; a
// temporary file that could not be renamed is left in place. Folders are not
// created. An empty error code is success.
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                      const std::filesystem::path& temporary);

}  // namespace tav

#pragma once
// Giving a file a new name in its folder without ever overwriting what may
// already have that name. rename(2) replaces silently; the kernel's
// RENAME_NOREPLACE refuses instead, but some file systems do not offer it
// (several network and FUSE ones), so two slower ways stand behind it.
#include <filesystem>
#include <system_error>

namespace tav {

// The ways, in the order they are tried; each later one is used only where
// the file system refuses the one before.
enum class NoReplaceWay {
  rename_flag,     // renameat2 with RENAME_NOREPLACE: one atomic step
  hard_link,       // link() to the new name, then unlink() of the old one
  checked_rename,  // rename() once nothing is seen at the new name
};

// Moves whatever is at `from` (a symbolic link itself, never its target) to
// `to`. An error equal to std::errc::file_exists means `to` was taken and
// both are as they were. `first` lets tests start further down the list.
std::error_code rename_without_replacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to,
                                         NoReplaceWay first = NoReplaceWay::rename_flag);

}  // namespace tav

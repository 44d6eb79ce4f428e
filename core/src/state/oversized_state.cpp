#include "state/state.hpp"

#include "state/rename_no_replace.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace tav {

std::filesystem::path oversized_state_path(const std::filesystem::path& path, int attempt) {
  std::filesystem::path aside = path;
  aside += ".too-large";
  // Appended in two steps: GCC 12 at -O2 takes `"-" + std::to_string(...)`
  // for an overlapping copy and warns.
  if (attempt > 1) {
    aside += "-";
    aside += std::to_string(attempt);
  }
  return aside;
}

namespace {

// The moved file's readers, for its replacement. Its owner always reads and
// writes the new file: bits that shut the owner out (a past `chmod 000`)
// would make every later save and start fail on the program's own file.
FileAccess fresh_file_access(const struct stat& moved) {
  return FileAccess{(moved.st_mode & 0777) | S_IRUSR | S_IWUSR, moved.st_gid};
}

}  // namespace

SetAside set_aside_oversized_state(const std::filesystem::path& path) {
  // stat follows links, so a link is judged by the file it leads to; the
  // rename below moves the link itself. The target is left where it is:
  // it may be shared with other machines (a dotfile manager's) and the
  // moved link, in the same folder, still reaches it.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uintmax_t>(status.st_size) <= kMaxStateFileBytes) {
    // Missing, or not to be looked at: nothing to move. Whatever keeps it
    // from being looked at stops the save too, which reports it.
    return {};
  }
  for (int attempt = 1; attempt <= kMaxOversizedStateNames; ++attempt) {
    const std::filesystem::path aside = oversized_state_path(path, attempt);
    const std::error_code error = rename_without_replacing(path, aside);
    if (error == std::errc::file_exists) continue;
    // Gone since it was looked at: nothing is left to move.
    if (error == std::errc::no_such_file_or_directory) return {};
    if (error) return {std::nullopt, std::nullopt, error};
    return {aside, fresh_file_access(status), {}};
  }
  return {std::nullopt, std::nullopt, std::make_error_code(std::errc::file_exists)};
}

}  // namespace tav

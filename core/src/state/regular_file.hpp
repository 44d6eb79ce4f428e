#pragma once
// Reading a small file that the program keeps for itself, such that whatever
// stands at its name cannot hang the program or exhaust its memory: a named
// pipe, a device, a socket or a folder is refused without being read (a
// device is not even opened, since opening some has effects of its own), and
// so is a regular file larger than the caller's cap.
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace tav {

enum class ReadOutcome {
  read,         // `bytes` holds the whole file
  missing,      // nothing at the path, or a link to nothing
  not_regular,  // a pipe, device, socket or folder, or a link to one
  too_large,    // a regular file past the cap
  failed,       // it could not be opened or read: `error` says why
};

struct RegularFile {
  ReadOutcome outcome = ReadOutcome::failed;
  std::string bytes;
  struct stat status {};  // of the opened file, with `read` and `too_large`
  std::error_code error;
};

// Reads the whole file at `path` (links followed) when it is a regular file
// of at most `max_bytes`. Never blocks: a name swapped for a pipe between the
// check and the open still opens at once and is refused.
RegularFile read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace tav

#include "state/atomic_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <fstream>
#include <string>

namespace tav {
namespace {

// As many links as the kernel itself follows in one path.
constexpr int kMaxLinkHops = 40;

// g_mkstemp_full fills the six X with ASCII letters and digits.
constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporaryRandomChars = 6;

std::error_code last_error() { return {errno, std::generic_category()}; }

// Makes the rename itself durable. Some file systems cannot sync a
// directory; the new file is in place either way, so this is best effort.
void sync_directory(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::error_code write_all(int fd, std::string_view bytes, const WriteHooks& hooks) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const char* data = bytes.data() + done;
    const std::size_t size = bytes.size() - done;
    ssize_t n = hooks.write ? hooks.write(fd, data, size) : ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    done += static_cast<std::size_t>(n);
  }
  return {};
}

bool is_ascii_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The permission bits and group of the regular file about to be replaced;
// absent when there is none.
std::optional<FileAccess> existing_access(const std::filesystem::path& target) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileAccess{status.st_mode & 0777, status.st_gid};
}

// The process's umask, read without changing it: setting it to learn it
// would widen every file another thread creates meanwhile. Absent when
// /proc does not tell.
std::optional<mode_t> current_umask() {
  constexpr std::string_view kKey = "Umask:";
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with(kKey)) continue;
    const char* first = line.data() + kKey.size();
    const char* last = line.data() + line.size();
    while (first != last && (*first == ' ' || *first == '\t')) ++first;
    unsigned mask = 0;
    const auto [end, failure] = std::from_chars(first, last, mask, 8);
    if (failure != std::errc() || end == first || mask > 0777) return std::nullopt;
    return static_cast<mode_t>(mask);
  }
  return std::nullopt;
}

// What a file that did not exist gets: the usual default, or owner-only when
// the umask is unknown (never wider than the owner asked for).
mode_t new_file_mode() {
  const std::optional<mode_t> mask = current_umask();
  return mask ? 0666 & ~*mask : 0600;
}

// The final bits of a written temporary file, after it was given `access`'s
// group where it has another one. A refused group leaves the file in the
// creator's group, whose members must not gain what the old group had.
mode_t settle_group(int fd, const FileAccess& access, const WriteHooks& hooks) {
  struct stat status {};
  if (!access.group || (::fstat(fd, &status) == 0 && status.st_gid == *access.group))
    return access.mode;
  const int changed =
      hooks.change_group ? hooks.change_group(fd, *access.group) : ::fchown(fd, -1, *access.group);
  return changed == 0 ? access.mode : access.mode & ~static_cast<mode_t>(S_IRWXG);
}

bool older_than(const struct stat& status, std::chrono::seconds min_age) {
  struct timespec now {};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const auto changed = std::chrono::seconds(status.st_mtim.tv_sec) +
                       std::chrono::nanoseconds(status.st_mtim.tv_nsec);
  const auto current = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  // A time in the future (a clock set back) is not old.
  return current - changed >= min_age;
}

std::size_t remove_stale_in(const std::filesystem::path& folder, std::string_view file_name,
                            std::chrono::seconds min_age) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return 0;
  }
  std::size_t removed = 0;
  while (const struct dirent* entry = ::readdir(dir)) {
    if (!is_temporary_name_of(entry->d_name, file_name)) continue;
    struct stat status {};
    if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || !older_than(status, min_age)) continue;
    if (::unlinkat(fd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);  // closes fd too
  return removed;
}

// Where the chain of symbolic links from `path` ends (which need not exist).
std::filesystem::path link_target(const std::filesystem::path& path, std::error_code& error) {
  error.clear();
  std::filesystem::path current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    const std::filesystem::file_status status = std::filesystem::symlink_status(current, error);
    if (error == std::errc::no_such_file_or_directory) {
      error.clear();
      return current;
    }
    if (error || !std::filesystem::is_symlink(status)) return current;
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) return current;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return current;
}

}  // namespace

bool is_temporary_name_of(std::string_view entry, std::string_view file_name) {
  if (file_name.empty() ||
      entry.size() != file_name.size() + kTemporaryInfix.size() + kTemporaryRandomChars)
    return false;
  if (!entry.starts_with(file_name)) return false;
  entry.remove_prefix(file_name.size());
  if (!entry.starts_with(kTemporaryInfix)) return false;
  entry.remove_prefix(kTemporaryInfix.size());
  for (char c : entry)
    if (!is_ascii_alnum(c)) return false;
  return true;
}

std::size_t remove_stale_temporaries(const std::filesystem::path& path,
                                     std::chrono::seconds min_age) {
  std::size_t removed = remove_stale_in(path.parent_path(), path.filename().native(), min_age);
  std::error_code error;
  const std::filesystem::path target = file_to_replace(path, error);
  if (!error && target != path &&
      (target.parent_path() != path.parent_path() || target.filename() != path.filename()))
    removed += remove_stale_in(target.parent_path(), target.filename().native(), min_age);
  return removed;
}

std::filesystem::path file_to_replace(const std::filesystem::path& path, std::error_code& error) {
  const std::filesystem::path target = link_target(path, error);
  if (error || target == path) return target;
  // A link to a pipe or a device must not be written through, and a link
  // to a folder cannot be: the link gives way to a regular file instead.
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return path;
  return target;
}

// Created owner-only, then written, then given its final bits, then flushed:
// its contents are never open to more readers than the file it replaces.
// The flush matters too: a rename that follows must never publish a file
// whose data is not yet stored.
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                      const std::optional<FileAccess>& access,
                                      const WriteHooks& hooks) {
  std::error_code error;
  const std::filesystem::path target = file_to_replace(path, error);
  if (error) return error;
  std::optional<FileAccess> wanted = access;
  if (!wanted) wanted = existing_access(target);
  if (!wanted) wanted = FileAccess{new_file_mode(), std::nullopt};

  // "state.json" gets e.g. "state.json.tmp-Xa3k9Q" beside it; the exclusive
  // create never opens an existing file or follows a link.
  std::string temporary = target.native();
  temporary += kTemporaryInfix;
  temporary.append(kTemporaryRandomChars, 'X');
  const int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return last_error();
  if (hooks.created) hooks.created(temporary, fd);
  error = write_all(fd, bytes, hooks);
  // The group before the bits: fchmod is not narrowed by the umask, so the
  // bits come through exactly, and a change of group cannot clear them.
  if (!error && ::fchmod(fd, settle_group(fd, *wanted, hooks)) != 0) error = last_error();
  if (!error && ::fsync(fd) != 0) error = last_error();
  if (::close(fd) != 0 && !error) error = last_error();
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = last_error();
  if (error) {
    ::unlink(temporary.c_str());
    return error;
  }
  sync_directory(target.parent_path());
  return {};
}

}  // namespace tav

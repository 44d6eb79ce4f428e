#include "state/atomic_file.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tav {
namespace {

// As many links as the kernel itself follows in one path.
constexpr int kMaxLinkHops = 40;

std::error_code last_error() { return {errno, std::generic_category()}; }

// Makes the rename itself durable. Some file systems cannot sync a
// directory; the new file is in place either way, so this is best effort.
void sync_directory(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::error_code write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return last_error();
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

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

// The flush matters: a rename that follows must never publish a file whose
// data is not yet stored.
std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  std::error_code error;
  const std::filesystem::path target = link_target(path, error);
  if (error) return error;

  // "state.json" gets e.g. "state.json.tmp-Xa3k9Q" beside it; the exclusive
  // create never opens an existing file or follows a link.
  std::string temporary = target.native() + ".tmp-XXXXXX";
  const int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return last_error();
  error = write_all(fd, bytes);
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

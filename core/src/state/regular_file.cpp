/*
 * Reads a regular file into memory under a byte cap without reading from anything else that stands
 * at the name. The type is checked twice: by stat on the name before opening, and by fstat on the
 * opened descriptor, so a name swapped between the two is still refused. OwnedFd closes the
 * descriptor on every return. failure maps ENOENT to missing and any other errno to failed, and
 * outcome_only builds the results that carry no error.
 */
#include "state/regular_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace tav {
namespace {

class OwnedFd {
 public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

RegularFile failure(int error_number) {
  RegularFile result;
  result.outcome = error_number == ENOENT ? ReadOutcome::missing : ReadOutcome::failed;
  result.error = {error_number, std::generic_category()};
  return result;
}

RegularFile outcome_only(ReadOutcome outcome) {
  RegularFile result;
  result.outcome = outcome;
  return result;
}

}  // namespace

RegularFile read_regular_file(const std::filesystem::path& path, std::size_t max_bytes) {
  struct stat named {};
  // stat follows links, so a dangling link fails with ENOENT and reads as missing.
  if (::stat(path.c_str(), &named) != 0) return failure(errno);
  if (!S_ISREG(named.st_mode)) return outcome_only(ReadOutcome::not_regular);

  // O_NONBLOCK lets a pipe swapped in after the stat open at once instead of waiting for a writer,
  // and O_NOCTTY keeps a terminal from becoming the controlling one.
  const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return failure(errno);
  RegularFile result;
  if (::fstat(fd.get(), &result.status) != 0) return failure(errno);
  if (!S_ISREG(result.status.st_mode)) return outcome_only(ReadOutcome::not_regular);
  // status is already filled here, so a too_large result still carries the opened file's stat.
  if (static_cast<std::uintmax_t>(result.status.st_size) > max_bytes) {
    result.outcome = ReadOutcome::too_large;
    return result;
  }

  // The size is only a hint: the file may grow while it is read, so reading
  // stops one byte past the cap.
  result.bytes.reserve(static_cast<std::size_t>(result.status.st_size));
  char buffer[65536];
  while (result.bytes.size() <= max_bytes) {
    // Asking for at most one byte past the cap shows growth: with max_bytes 8 and nothing read
    // yet, wanted is min(65536, 9) = 9, and a ninth byte ends the loop as too large.
    const std::size_t wanted = std::min(sizeof buffer, max_bytes + 1 - result.bytes.size());
    const ssize_t n = ::read(fd.get(), buffer, wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure(errno);
    if (n == 0) break;
    result.bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (result.bytes.size() > max_bytes) {
    // A file that grew past the cap hands back no partial contents.
    result.bytes.clear();
    result.outcome = ReadOutcome::too_large;
    return result;
  }
  result.outcome = ReadOutcome::read;
  return result;
}

}  // namespace tav

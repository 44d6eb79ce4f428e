#include "state/rename_no_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tav {
namespace {

std::error_code error_of(int number) { return {number, std::generic_category()}; }

// What a file system that lacks a way answers when asked for it.
bool refused_by_file_system(int number) {
  return number == EINVAL || number == ENOSYS || number == EOPNOTSUPP;
}

std::error_code by_checked_rename(const char* from, const char* to) {
  struct stat taken {};
  if (::lstat(to, &taken) == 0) return error_of(EEXIST);
  if (errno != ENOENT) return error_of(errno);
  // Another process could still take the name between the look and the
  // rename; a file system that offers neither other way leaves no better one.
  if (::rename(from, to) != 0) return error_of(errno);
  return {};
}

std::error_code by_hard_link(const char* from, const char* to) {
  // link() does not follow a symbolic link at `from`: the link itself gets
  // the second name.
  if (::link(from, to) != 0) {
    // EPERM: the file system has no hard links, or the kernel protects a file
    // owned by someone else from them.
    if (errno == EPERM || refused_by_file_system(errno)) return by_checked_rename(from, to);
    return error_of(errno);
  }
  if (::unlink(from) != 0) {
    const int number = errno;
    ::unlink(to);
    return error_of(number);
  }
  return {};
}

}  // namespace

std::error_code rename_without_replacing(const std::filesystem::path& from,
                                         const std::filesystem::path& to, NoReplaceWay first) {
  switch (first) {
    case NoReplaceWay::rename_flag:
      if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
      if (!refused_by_file_system(errno)) return error_of(errno);
      [[fallthrough]];
    case NoReplaceWay::hard_link:
      return by_hard_link(from.c_str(), to.c_str());
    case NoReplaceWay::checked_rename:
      return by_checked_rename(from.c_str(), to.c_str());
  }
  return by_checked_rename(from.c_str(), to.c_str());
}

}  // namespace tav

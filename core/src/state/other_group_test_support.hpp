#pragma once
// A group to hand a test's files to that is not the group the test process
// creates files in, so a save that must keep a file's group is seen keeping
// it. Root may use any group; another user only one of its own other groups.
#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace tav::test_groups {

inline std::optional<gid_t> other_group() {
  if (::geteuid() == 0) return gid_t{2000};  // no group of root's
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return std::nullopt;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  if (::getgroups(count, groups.data()) != count) return std::nullopt;
  for (const gid_t group : groups) {
    if (group != ::getegid()) return group;
  }
  return std::nullopt;
}

// Why a test that needs other_group() skips.
inline constexpr const char* kNoOtherGroup = "the user running the tests is in one group alone";

}  // namespace tav::test_groups

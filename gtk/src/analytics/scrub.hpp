#pragma once
// Removes what identifies the user or the machine (home folders, user, login
// and host names) from texts before they leave the program in a crash report.
#include <string>
#include <string_view>
#include <vector>

namespace tav {

// Reads HOME, SNAP_REAL_HOME, USER, LOGNAME and the host name afresh at every
// call; safe on any thread.
std::string scrub_private(std::string_view text);

// HOME and SNAP_REAL_HOME values worth replacing, longest first.
std::vector<std::string> collect_home_dirs();

// USER, LOGNAME and then the host name, each when present and not empty.
std::vector<std::string> collect_private_names();

// The scrub itself, with the home folders and names given.
std::string scrub_private_text(std::string_view text, const std::vector<std::string>& home_dirs,
                               const std::vector<std::string>& names);

// Replaces the path segment that follows every occurrence of the prefix.
std::string replace_path_segments(std::string_view text, std::string_view prefix,
                                  std::string_view replacement);

// Unicode White_Space, trimmed from both ends.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace tav

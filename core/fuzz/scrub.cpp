// The crash-report scrubber on arbitrary text, home folders and names. The
// input is the text, then NUL-separated home folders and names: a NUL, the
// homes separated by '\1', a NUL, the names separated by '\1'.
#include <glib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scrub.hpp"
#include "targets.hpp"

namespace tav::fuzz {
namespace {

std::string_view take_part(std::string_view& input, char separator) {
  const std::size_t end = input.find(separator);
  const std::string_view part = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
  return part;
}

bool utf8(std::string_view text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// The environment only hands over valid text, longer than a byte for homes.
std::vector<std::string> valid_pieces(std::string_view part, std::size_t min_size) {
  std::vector<std::string> out;
  while (!part.empty()) {
    const std::string_view piece = take_part(part, '\1');
    if (piece.size() >= min_size && utf8(piece)) out.emplace_back(piece);
  }
  return out;
}

}  // namespace

void scrub(std::string_view input) {
  const std::string_view text = take_part(input, '\0');
  std::vector<std::string> homes = valid_pieces(take_part(input, '\0'), 2);
  std::stable_sort(homes.begin(), homes.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  const std::vector<std::string> names = valid_pieces(input, 1);

  const std::string out = scrub_private_text(text, homes, names);
  // Whole characters are replaced by whole placeholders: valid text stays valid.
  if (utf8(text)) require(utf8(out));
  // Trimmed at both ends, and nothing appended there.
  require(trim_unicode_space(out).size() == out.size() || !utf8(text));
  // No home folder survives. A placeholder holds no '/' and a home folder
  // does, so none can be spelt by or across one unless it holds '~', '<' or '>'.
  for (const std::string& home : homes) {
    if (home.find('/') == std::string::npos || home.find_first_of("~<>") != std::string::npos)
      continue;
    require(out.find(home) == std::string::npos);
  }
  (void)replace_path_segments(text, "/home/", "<user>");
}

}  // namespace tav::fuzz

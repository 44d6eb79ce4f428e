/*
 * Strips home folders, user, login and host names from text before it is reported. It works on
 * UTF-8 through decode_at and decode_before, so bytes that are not UTF-8 pass through untouched.
 * scrub_private_text runs the steps in a fixed order: it trims Unicode white space, replaces each
 * given home folder with ~, replaces the segment after /home/ with <user> and the one after
 * /run/user/ with <id>, and then replaces whole-word names with <user>. scrub_private reads the
 * environment and the host name file on every call and passes them to scrub_private_text; nothing
 * is kept between calls.
 */
#include "scrub.hpp"

#include <glib.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

namespace tav {
namespace {

constexpr std::string_view kHomePlaceholder = "~";
constexpr std::string_view kUserPlaceholder = "<user>";
constexpr std::string_view kIdPlaceholder = "<id>";

// One decoded character; bytes that are not valid UTF-8 count as a
// one-byte character that is neither a letter nor white space.
struct Decoded {
  std::optional<gunichar> ch;
  std::size_t length = 1;
};

Decoded decode_at(std::string_view text, std::size_t pos) {
  const auto* start = reinterpret_cast<const gchar*>(text.data() + pos);
  auto available = static_cast<gssize>(text.size() - pos);
  gunichar c = g_utf8_get_char_validated(start, available);
  // -1 marks an invalid sequence and -2 one cut off by the end of the text. Both become a one-byte
  // character with no value.
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return {};
  // The length comes from the lead byte, for example 2 for é (C3 A9), so callers can step past the
  // whole character.
  return {c, static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(text[pos])])};
}

// The character that ends at `end` (exclusive).
Decoded decode_before(std::string_view text, std::size_t end) {
  // Steps back over at most three continuation bytes (10xxxxxx) to reach the lead byte of a
  // character of up to four bytes. Callers always pass end > 0.
  std::size_t start = end - 1;
  std::size_t steps = 0;
  while (start > 0 && steps < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
    --start;
    ++steps;
  }
  Decoded d = decode_at(text, start);
  // The character counts only if it ends exactly at end: é before end decodes from two bytes back
  // with length 2. A stray continuation byte fails this check and comes back as one invalid byte.
  if (d.ch && start + d.length == end) return d;
  return {};
}

bool is_white_space(gunichar c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

// Alphabetic as Unicode defines it takes in the vowel signs and other marks
// that belong to a word (Devanagari, Bengali, ...), which a letter test alone
// would count as boundaries.
bool is_word_char(const Decoded& d) {
  if (!d.ch) return false;
  const auto c = static_cast<UChar32>(*d.ch);
  // Hyphen and underscore join words, so a name inside "dev-box" or "dev_1" is not replaced.
  if (u_isUAlphabetic(c) || c == '-' || c == '_') return true;
  const auto type = static_cast<UCharCategory>(u_charType(c));
  // Digits and other numbers such as ² also join a word, which keeps "dev²" whole.
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Characters that end a path segment. Bytes that are not UTF-8 do not end one, so a segment runs
// on over them.
bool is_segment_stop(const Decoded& d) {
  if (!d.ch) return false;
  switch (*d.ch) {
    case '/':
    case '\'':
    case '"':
    case '`':
    case ':':
    case ';':
    case ',':
    case ')':
      return true;
    default:
      return is_white_space(*d.ch);
  }
}

// Replaces each non-overlapping occurrence from left to right. The search resumes in the source
// text after the match, so inserted text is never searched again.
std::string replace_all(std::string_view text, std::string_view needle, std::string_view with) {
  std::string out;
  std::size_t from = 0;
  while (true) {
    std::size_t at = text.find(needle, from);
    if (at == std::string_view::npos) break;
    out.append(text.substr(from, at - from));
    out.append(with);
    from = at + needle.size();
  }
  out.append(text.substr(from));
  return out;
}

// A name is replaced only where it stands as a whole word, so "dev" leaves
// "devices" and "dev-box" alone.
std::string replace_name(std::string_view text, std::string_view name) {
  std::string out;
  std::string_view rest = text;
  while (true) {
    std::size_t at = rest.find(name);
    if (at == std::string_view::npos) {
      out.append(rest);
      return out;
    }
    std::string_view before = rest.substr(0, at);
    out.append(before);
    // Neighbours are decoded as whole characters, so a letter outside ASCII, such as é just before
    // the name, counts as a word character.
    bool boundary_before = before.empty() || !is_word_char(decode_before(before, before.size()));
    std::size_t after_pos = at + name.size();
    bool boundary_after = after_pos >= rest.size() || !is_word_char(decode_at(rest, after_pos));
    out.append(boundary_before && boundary_after ? kUserPlaceholder : name);
    // The search resumes after the match whether or not it was replaced.
    rest = rest.substr(after_pos);
  }
}

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  // Unset and non-UTF-8 values are ignored, so they never take part in scrubbing.
  if (value == nullptr || !g_utf8_validate(value, -1, nullptr)) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> read_host_name() {
  std::ifstream in("/proc/sys/kernel/hostname", std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file's trailing newline is removed by the trim below; a name that is empty after trimming
  // counts as absent.
  if (in.bad() || !g_utf8_validate(content.data(), static_cast<gssize>(content.size()), nullptr))
    return std::nullopt;
  std::string trimmed(trim_unicode_space(content));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    Decoded d = decode_at(text, begin);
    // Stops at the first character that is not white space, or at a byte that is not UTF-8, so
    // such bytes stay in the result.
    if (!d.ch || !is_white_space(*d.ch)) break;
    begin += d.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    Decoded d = decode_before(text, end);
    if (!d.ch || !is_white_space(*d.ch)) break;
    end -= d.length;
  }
  return text.substr(begin, end - begin);
}

std::string replace_path_segments(std::string_view text, std::string_view prefix,
                                  std::string_view replacement) {
  std::string out;
  std::string_view rest = text;
  while (true) {
    std::size_t at = rest.find(prefix);
    if (at == std::string_view::npos) {
      out.append(rest);
      return out;
    }
    std::size_t segment_start = at + prefix.size();
    // The prefix itself is kept; only what follows it is replaced.
    out.append(rest.substr(0, segment_start));
    std::size_t segment_end = segment_start;
    while (segment_end < rest.size()) {
      Decoded d = decode_at(rest, segment_end);
      if (is_segment_stop(d)) break;
      segment_end += d.length;
    }
    // An empty segment, as in "/home//x" or "/home/ x", is left as it was.
    if (segment_end > segment_start) out.append(replacement);
    rest = rest.substr(segment_end);
  }
}

std::vector<std::string> collect_home_dirs() {
  std::vector<std::string> dirs;
  for (const char* var : {"HOME", "SNAP_REAL_HOME"}) {
    // Values of one byte, such as "/", are skipped because replacing them would turn every slash
    // into ~.
    if (auto value = env_text(var); value && value->size() > 1) dirs.push_back(std::move(*value));
  }
  // Longest first, so /home/dev/snap/x is replaced before /home/dev can take part of it. The
  // stable sort keeps HOME ahead of SNAP_REAL_HOME when the lengths are equal.
  std::stable_sort(dirs.begin(), dirs.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return dirs;
}

std::vector<std::string> collect_private_names() {
  std::vector<std::string> names;
  for (const char* var : {"USER", "LOGNAME"}) {
    if (auto value = env_text(var); value && !value->empty()) names.push_back(std::move(*value));
  }
  if (auto host = read_host_name()) names.push_back(std::move(*host));
  return names;
}

std::string scrub_private_text(std::string_view text, const std::vector<std::string>& home_dirs,
                               const std::vector<std::string>& names) {
  std::string result(trim_unicode_space(text));
  // Home folders go before the /home/ rule, so /home/dev/notes.txt becomes ~/notes.txt rather than
  // /home/<user>/notes.txt.
  for (const std::string& home : home_dirs) {
    if (!home.empty()) result = replace_all(result, home, kHomePlaceholder);
  }
  result = replace_path_segments(result, "/home/", kUserPlaceholder);
  result = replace_path_segments(result, "/run/user/", kIdPlaceholder);
  // Names come last, after the path rules have already handled names inside /home/ paths.
  for (const std::string& name : names) {
    if (!name.empty()) result = replace_name(result, name);
  }
  return result;
}

std::string scrub_private(std::string_view text) {
  return scrub_private_text(text, collect_home_dirs(), collect_private_names());
}

}  // namespace tav

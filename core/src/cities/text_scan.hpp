#pragma once
// Small text helpers shared by the index build and the searches.
#include <string.h>  // memmem

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tav::text_scan {

// Calls f(offset) for every occurrence of needle in hay, overlapping ones
// included, in increasing order. An empty needle finds nothing.
template <class F>
void for_each_match(std::string_view hay, std::string_view needle, F&& f) {
  if (needle.empty() || needle.size() > hay.size()) return;
  std::size_t start = 0;
  while (start + needle.size() <= hay.size()) {
    const void* hit = memmem(hay.data() + start, hay.size() - start, needle.data(), needle.size());
    if (!hit) return;
    std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data());
    f(at);
    start = at + 1;
  }
}

// True when a word of text (a piece after a space) starts with prefix: as
// finding " " + prefix, without the copy. It runs once per country for every
// search, so a long pasted query must cost nothing here: a prefix as long as
// the text cannot fit after a space.
inline bool has_word_start(std::string_view text, std::string_view prefix) {
  if (prefix.empty()) return text.find(' ') != std::string_view::npos;
  if (prefix.size() >= text.size()) return false;
  for (std::size_t at = text.find(prefix, 1); at != std::string_view::npos;
       at = text.find(prefix, at + 1)) {
    if (text[at - 1] == ' ') return true;
  }
  return false;
}

// Finds the entry holding each of a rising series of offsets: the last of
// count ascending starts at or before the offset. Matches of one scan come in
// order, so each lookup gallops forward from the previous entry and then
// binary-searches the short span it overshot.
class RisingLocator {
 public:
  RisingLocator(const std::vector<std::uint32_t>& starts, std::size_t count)
      : starts_(starts), count_(count) {}

  std::size_t entry_at(std::size_t pos) {
    if (entry_ + 1 >= count_ || starts_[entry_ + 1] > pos) return entry_;
    std::size_t low = entry_ + 1;
    std::size_t step = 1;
    while (low + step < count_ && starts_[low + step] <= pos) step *= 2;
    std::size_t high = std::min(low + step, count_);
    auto first = starts_.begin() + static_cast<std::ptrdiff_t>(low);
    auto last = starts_.begin() + static_cast<std::ptrdiff_t>(high);
    entry_ = static_cast<std::size_t>(std::upper_bound(first, last, pos) - starts_.begin()) - 1;
    return entry_;
  }

 private:
  const std::vector<std::uint32_t>& starts_;
  std::size_t count_;
  std::size_t entry_ = 0;
};

// Splits at every sep; empty pieces are kept.
inline std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Splits at single spaces, dropping empty pieces.
inline std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::string_view w : split(text, ' '))
    if (!w.empty()) out.push_back(w);
  return out;
}

// Lines split at line feeds, a carriage return before one dropped with it, and
// no empty piece after a final line feed.
inline std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out = split(text, '\n');
  if (!out.empty() && out.back().empty()) out.pop_back();
  for (std::string_view& l : out)
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
  return out;
}

}  // namespace tav::text_scan

/*
 * Ranks city rows for a query by giving each visible row a one-byte score and keeping the highest.
 * search_city_index folds the query two ways: fold_key for the main search text, featured words
 * and country keys, and, when a LocalSearchIndex is given, localized_query for the localized names
 * and countries. Every pass goes through Scores::give, which keeps each row's best score and
 * records the rows touched, so ranking sorts only those. After the ranked rows, a non-empty key
 * adds extra places whose key or words start with it, then, from three bytes, bare zones whose
 * identifier holds it, each stopping at the limit.
 */
#include "cities/search.hpp"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "cities/fold.hpp"
#include "cities/lookup.hpp"
#include "cities/text_scan.hpp"
#include "zone/zone.hpp"

namespace tav {
namespace {

// Kinds of match, best first; a row keeps the highest score any pass gives it, so a whole-key
// match (100) beats a featured word (95), which beats a plain prefix (80).
constexpr std::uint8_t kWhole = 100;
constexpr std::uint8_t kCountryFirst = 98;
constexpr std::uint8_t kFeaturedWord = 95;
constexpr std::uint8_t kCountryOther = 90;
constexpr std::uint8_t kCountryPartialLong = 85;
constexpr std::uint8_t kPrefix = 80;
constexpr std::uint8_t kWord = 60;
constexpr std::uint8_t kCountryPartialShort = 50;
constexpr std::uint8_t kSubstring = 20;

// Scores of one search: one byte per visible row, and the rows touched, so
// ranking never walks the whole table.
class Scores {
 public:
  explicit Scores(const CityIndex& index)
      : index_(index), scores_(index.row_count + index.extras.size(), 0) {}

  void give(std::size_t row, std::uint8_t score) {
    if (row >= scores_.size()) return;  // a names file may name rows beyond the table
    // Rows from row_count on are extras; a hidden extra gets no score here.
    if (row >= index_.row_count && index_.extras[row - index_.row_count].hidden) return;
    std::uint8_t& slot = scores_[row];
    // Every score given is non-zero, so a zero slot means the row is untouched and touched_ holds
    // each row once.
    if (slot == 0) touched_.push_back(static_cast<std::uint32_t>(row));
    slot = std::max(slot, score);
  }

  // Rows by score, higher first, then by row; at most limit of them.
  std::vector<std::uint32_t> ranked(std::size_t limit) const {
    std::vector<std::uint32_t> rows = touched_;
    auto better = [this](std::uint32_t a, std::uint32_t b) {
      if (scores_[a] != scores_[b]) return scores_[a] > scores_[b];
      return a < b;
    };
    // Ties break by row, so the order is total: rows 7 and 3 both at 80 come out as 3 then 7, and
    // only the first keep positions are sorted.
    std::size_t keep = std::min(limit, rows.size());
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(keep), rows.end(),
                      better);
    rows.resize(keep);
    return rows;
  }

 private:
  const CityIndex& index_;
  std::vector<std::uint8_t> scores_;
  std::vector<std::uint32_t> touched_;
};

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is two bytes but counts
// one.
std::size_t count_chars(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// On an exact country match the group's first row gets 98 and the rest 90; on a partial match
// every row gets the given partial score.
void score_group(Scores& scores, const std::vector<std::uint32_t>& group, bool equal,
                 std::uint8_t partial) {
  for (std::size_t i = 0; i < group.size(); ++i)
    scores.give(group[i], equal ? (i == 0 ? kCountryFirst : kCountryOther) : partial);
}

void localized_passes(const CityIndex& index, const LocalSearchIndex& local, std::string_view lq,
                      Scores& scores) {
  std::string_view text = local.text;
  std::string needle = "\n";
  needle.append(lq);
  text_scan::RisingLocator entries(local.starts, local.starts.size());
  text_scan::for_each_match(text, needle, [&](std::size_t at) {
    std::size_t after = at + needle.size();
    // A match is whole when the newline ending the entry follows it.
    bool whole = after < text.size() && text[after] == '\n';
    if (!local.rows.empty())
      scores.give(local.rows[entries.entry_at(at)], whole ? kWhole : kPrefix);
  });
  // With a space in front, the same needle finds the query at a later word inside an entry, scored
  // as a word match.
  needle[0] = ' ';
  text_scan::RisingLocator word_entries(local.starts, local.starts.size());
  text_scan::for_each_match(text, needle, [&](std::size_t at) {
    if (!local.rows.empty()) scores.give(local.rows[word_entries.entry_at(at)], kWord);
  });

  // Exact country names always count; prefixes and word starts only from three characters, counted
  // as characters so a two-character query of multibyte letters stays short.
  bool long_enough = count_chars(lq) >= 3;
  for (const auto& [group, name] : local.countries) {
    bool equal = name == lq;
    if (!equal && !(long_enough && (std::string_view(name).starts_with(lq) ||
                                    text_scan::has_word_start(name, lq))))
      continue;
    score_group(scores, index.country_rows[group], equal, kCountryPartialShort);
  }
}

void main_passes(const CityIndex& index, std::string_view q, Scores& scores) {
  std::string_view text = index.search_text;
  // Substring matches count only for keys over three bytes; shorter ones would hit too many rows.
  bool substring = q.size() > 3;
  text_scan::RisingLocator rows(index.line_starts, index.row_count);
  // What a match of q counts as depends only on the bytes around it, so one
  // scan serves the key, word and substring passes.
  text_scan::for_each_match(text, q, [&](std::size_t at) {
    char before = at > 0 ? text[at - 1] : '\0';
    std::uint8_t score = 0;
    // A match right after a newline or tab starts a field: whole when ends_key accepts the next
    // byte, else a prefix, as "lon" in "london" scores 80.
    if (before == '\n' || before == '\t') {
      std::size_t after = at + q.size();
      score = after < text.size() && ends_key(text[after]) ? kWhole : kPrefix;
    } else if (before == ' ') {
      score = kWord;
    } else if (substring) {
      score = kSubstring;
    }
    if (score != 0) scores.give(rows.entry_at(at), score);
  });

  // A featured word equal to the key scores 95, one it merely starts scores 80, the same as a name
  // prefix.
  for (const auto& [row, words] : index.featured_words) {
    bool equal = false;
    bool prefix = false;
    for (const std::string& w : words) {
      equal = equal || w == q;
      prefix = prefix || std::string_view(w).starts_with(q);
    }
    if (equal)
      scores.give(row, kFeaturedWord);
    else if (prefix)
      scores.give(row, kPrefix);
  }

  // Partial country matches need over two bytes and score 85 from five bytes, else 50: "india"
  // exactly gives the group 98 and 90, while "indi" gives each row 50.
  std::uint8_t partial = q.size() >= 5 ? kCountryPartialLong : kCountryPartialShort;
  for (std::size_t c = 0; c < index.country_keys.size(); ++c) {
    std::string_view key = index.country_keys[c];
    bool equal = key == q;
    if (!equal && (q.size() <= 2 || !(key.starts_with(q) || text_scan::has_word_start(key, q))))
      continue;
    score_group(scores, index.country_rows[c], equal, partial);
  }
}

// The query's localized form. The localized text holds one entry per line, so
// a control character (a pasted line break) must separate words like a space
// rather than match across two entries; runs of separators become one space.
std::string localized_query(std::string_view query) {
  std::string words;
  words.reserve(query.size());
  bool separator = false;
  const std::string folded = fold_localized(query);
  const gchar* end = folded.data() + folded.size();
  for (const gchar* p = folded.data(); p < end; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    // A separator sets the flag only after a kept character, so leading separators vanish and
    // trailing ones add nothing; a space is written only before the next kept character.
    if (c == ' ' || g_unichar_iscntrl(c) || g_unichar_isspace(c)) {
      separator = !words.empty();
      continue;
    }
    if (separator) words.push_back(' ');
    separator = false;
    words.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  return words;
}

bool has_row(const std::vector<City>& list, std::size_t row) {
  return std::any_of(list.begin(), list.end(), [row](const City& c) { return c.row == row; });
}

bool has_zone(const std::vector<City>& list, std::string_view zone) {
  return std::any_of(list.begin(), list.end(), [zone](const City& c) { return c.zone == zone; });
}

void extras_pass(const CityIndex& index, std::string_view q, std::size_t limit,
                 std::vector<City>& list) {
  for (std::size_t i = 0; i < index.extras.size() && list.size() < limit; ++i) {
    const ExtraCity& e = index.extras[i];
    bool starts = std::string_view(e.city.key).starts_with(q) ||
                  std::any_of(e.words.begin(), e.words.end(),
                              [q](const std::string& w) { return w.starts_with(q); });
    if (starts && !has_row(list, e.city.row))
      list.push_back(city_at_row(index, index.row_count + i));
  }
}

void zone_only_pass(const CityIndex& index, std::string_view query, std::size_t limit,
                    std::vector<City>& list) {
  // Zone identifiers are short, and lower-casing at most quarters the bytes of
  // a character: a long pasted query cannot be in one, so it skips the
  // character-by-character lower-casing.
  const std::string_view trimmed = trim_white_space(query);
  std::size_t longest = 0;
  for (std::string_view zone : index.zone_names) longest = std::max(longest, zone.size());
  // With a longest identifier of 30 bytes, any trimmed query over 120 bytes returns here.
  if (trimmed.size() > 4 * longest) return;
  std::string needle = lower_full(trimmed);
  // Spaces become underscores and identifiers are lowered in ASCII, so "new york" finds
  // "America/New_York".
  std::replace(needle.begin(), needle.end(), ' ', '_');
  std::string lowered;
  for (std::string_view zone : index.zone_names) {
    if (list.size() >= limit) return;
    lowered.assign(zone);
    for (char& c : lowered)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lowered.find(needle) == std::string::npos || has_zone(list, zone)) continue;
    City hit;
    // A bare zone gets the identifier as country and key source, population 0 and the kZoneOnlyRow
    // marker instead of a table row.
    hit.name = zone_place_name(zone);
    hit.country = std::string(zone);
    hit.zone = std::string(zone);
    hit.key = fold_key(zone);
    hit.population = 0;
    hit.row = kZoneOnlyRow;
    list.push_back(std::move(hit));
  }
}

}  // namespace

std::vector<City> search_city_index(const CityIndex& index, const LocalSearchIndex* local,
                                    std::string_view query, std::size_t limit) {
  std::string q = fold_key(query);
  std::string lq = local ? localized_query(query) : std::string();
  std::vector<City> list;
  // A zero limit, or a query that folds to nothing both ways, such as punctuation alone, gives an
  // empty list without scoring.
  if (limit == 0 || (q.empty() && lq.empty())) return list;

  Scores scores(index);
  if (local && !lq.empty()) localized_passes(index, *local, lq, scores);
  if (!q.empty()) main_passes(index, q, scores);

  std::vector<std::uint32_t> ranked = scores.ranked(limit);
  // The reservation is capped at 16 so a large limit does not reserve a large buffer up front.
  list.reserve(limit < 16 ? limit : 16);
  for (std::uint32_t row : ranked) list.push_back(city_at_row(index, row));
  // With no key, as for a query in a script that folds to nothing, extras and bare zones are
  // skipped.
  if (q.empty()) return list;

  extras_pass(index, q, limit, list);
  if (list.size() < limit && q.size() >= 3) zone_only_pass(index, query, limit, list);
  return list;
}

QueryPlace query_place_from_city(const City& city) {
  QueryPlace place;
  place.name = city.name;
  place.zone = city.zone;
  // An empty country leaves the optional absent.
  if (!city.country.empty()) place.country = city.country;
  return place;
}

}  // namespace tav

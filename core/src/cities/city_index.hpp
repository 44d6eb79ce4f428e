#pragma once
// The process-wide index over the built-in city table.
//
// Rows are kept as offsets into the embedded table text; the only owned bulk
// is one search text holding every populated row's folded keys, one line per
// row, so that a search is a plain substring scan and a binary search in the
// line starts turns a match into its row.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cities/city.hpp"

namespace tav {

// One table line without a usable population, kept ready as a record.
struct ExtraCity {
  City city;  // population 0; key is fold_key of the name
  std::vector<std::string> words;
  bool hidden = false;  // its name is a featured line's: only the extras pass may offer it
};

struct FeaturedLine {
  std::string key;
  std::vector<std::string> words;
  std::string_view name;
  std::string_view zone;
  bool matched = false;
};

struct CityIndex {
  std::string_view table;  // the text the index was built from; row spans point into it
  std::string search_text;
  std::vector<std::uint32_t> line_starts;  // row_count + 1 entries
  std::vector<std::pair<std::uint32_t, std::uint32_t>> row_spans;
  std::vector<std::uint16_t> row_zones;
  std::vector<std::string_view> zones;
  std::vector<std::string> country_keys;
  std::vector<std::string_view> country_names;
  std::vector<std::vector<std::uint32_t>> country_rows;
  std::vector<std::pair<std::uint32_t, std::vector<std::string>>> featured_words;
  std::vector<ExtraCity> extras;
  std::vector<std::string_view> zone_names;
  std::size_t row_count = 0;

  // The row whose line holds byte offset pos of search_text.
  std::size_t row_at(std::size_t pos) const;
  // Index into zones, if some populated row has that zone.
  std::optional<std::uint16_t> zone_index(std::string_view zone) const;
};

// One featured-table line ("name|country|zone|aliases|alternative name").
FeaturedLine parse_featured_line(std::string_view line);

// The search keys of a populated table line (split at tabs, seven fields):
// its folded name and aliases, or, when the line claims a featured line, that
// line's key and what the aliases add to its words. second is set only when
// it is non-empty and differs from first.
struct RowKeys {
  std::string first;
  std::optional<std::string> second;
};
RowKeys row_keys(const std::vector<std::string_view>& fields, const FeaturedLine* claimed);

// The texts must outlive the index: zones, country names and zone_names refer
// into them.
CityIndex build_city_index(std::string_view table, std::string_view featured,
                           const std::vector<std::string>& abbreviation_zone_ids,
                           std::string_view extra_zones);

// The index of the built-in data, built on first use and kept until exit.
const CityIndex& city_index();

// Lenient population field: optional '+', then digits fitting 64 bits.
// Absent for anything else; 0 is a value here (the index treats it as unpopulated).
std::optional<std::uint64_t> parse_population(std::string_view field);

// Row of the first (most populous) table line with exactly this name and zone.
std::optional<std::size_t> city_row_of(std::string_view name, std::string_view zone);

// The byte that follows a key in search_text when the key is whole.
inline bool ends_key(char c) { return c == '\t' || c == '\n'; }

}  // namespace tav

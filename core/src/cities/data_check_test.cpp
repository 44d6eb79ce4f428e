// Invariants of the built-in city data that the index, the lookups and the
// localized names rely on. A regenerated data set must keep them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "abbr/abbr.hpp"
#include "cities/city_index.hpp"
#include "cities/fold.hpp"
#include "cities/lookup.hpp"
#include "cities/names.hpp"
#include "cities/search.hpp"
#include "cities/text_scan.hpp"
#include "embed.hpp"
#include "zone/zone.hpp"

TAV_EMBEDDED(cities_tsv)
TAV_EMBEDDED(featured_tsv)
TAV_EMBEDDED(extra_zones_txt)
TAV_EMBEDDED(names_en_json)
TAV_EMBEDDED(names_ar_json)

namespace tav {
namespace {

// Data lines of the embedded table, split at tabs: the header and the empty piece after the final
// line feed are checked, then skipped by starting at 1 and stopping one short of the end.
std::vector<std::vector<std::string_view>> table_lines() {
  std::vector<std::vector<std::string_view>> out;
  std::vector<std::string_view> lines = text_scan::split(embedded::cities_tsv(), '\n');
  EXPECT_EQ(lines.front(), "name\tcountry\tregion\tzone\tpopulation\tkey\taliases");
  EXPECT_EQ(lines.back(), "");  // the last line ends with a line feed
  for (std::size_t i = 1; i + 1 < lines.size(); ++i)
    out.push_back(text_scan::split(lines[i], '\t'));
  return out;
}

TEST(CityData, TableLinesAreWellFormed) {
  bool unpopulated_seen = false;
  std::size_t populated = 0;
  for (const auto& f : table_lines()) {
    ASSERT_EQ(f.size(), 7u) << f[0];
    // The key column must be exactly the folded name, and folding the aliases must change nothing.
    EXPECT_EQ(f[5], fold_key(f[0])) << f[0];
    EXPECT_EQ(fold_key(f[6]), f[6]) << f[0];  // aliases are stored folded
    std::optional<std::uint64_t> population = parse_population(f[4]);
    ASSERT_TRUE(population) << f[0];
    if (*population == 0) {
      unpopulated_seen = true;
    } else {
      // The index build refuses a populated line after an unpopulated one, so the data must keep
      // all populated lines first.
      EXPECT_FALSE(unpopulated_seen) << f[0] << ": populated line after an unpopulated one";
      ++populated;
    }
  }
  // Every line here has seven fields and a readable population, so each populated line is a row
  // and every other line is an extra, the last of which must be UTC.
  EXPECT_EQ(city_index().row_count, populated);
  EXPECT_EQ(city_at_row(city_index(), populated + city_index().extras.size() - 1).name, "UTC");
}

TEST(CityData, ZoneSetsAgreeAndResolve) {
  std::set<std::string> table_zones;
  for (const auto& f : table_lines()) table_zones.emplace(f[3]);
  std::set<std::string> abbreviation(abbreviation_zones().begin(), abbreviation_zones().end());
  std::set<std::string> long_names;
  for (const auto& [zone, name] : zone_long_names()) long_names.insert(zone);
  // The table's zones, the abbreviation zones and the zones with long names must form the same
  // set, and each must resolve, as must every line of the extra zones file.
  EXPECT_EQ(table_zones, abbreviation);
  EXPECT_EQ(table_zones, long_names);
  for (const std::string& zone : table_zones) EXPECT_TRUE(zone_lookup(zone)) << zone;
  std::vector<std::string_view> extra = text_scan::lines(embedded::extra_zones_txt());
  EXPECT_EQ(extra.size(), 24u);
  for (std::string_view zone : extra) EXPECT_TRUE(zone_lookup(zone)) << zone;
}

TEST(CityData, EveryFeaturedLineFindsItsCity) {
  const CityIndex& index = city_index();
  std::vector<std::string_view> lines = text_scan::lines(embedded::featured_tsv());
  ASSERT_FALSE(lines.empty());
  for (std::string_view line : lines) {
    FeaturedLine featured = parse_featured_line(line);
    // Each featured line must match a table line by exact name and zone; a populated match must be
    // claimed in featured_words, and an unpopulated one must be a hidden extra carrying the
    // featured line's words.
    std::optional<std::size_t> row = city_row_of(featured.name, featured.zone);
    ASSERT_TRUE(row) << line;
    if (*row < index.row_count) {
      bool claimed = false;
      for (const auto& [r, words] : index.featured_words) claimed = claimed || r == *row;
      EXPECT_TRUE(claimed) << line;
    } else {
      const ExtraCity& extra = index.extras.at(*row - index.row_count);
      EXPECT_TRUE(extra.hidden) << line;
      EXPECT_EQ(extra.words, featured.words) << line;
    }
    // Shown by its name, it must be found by it.
    bool found = false;
    // A search with a limit of seven must return the featured name together with its zone.
    for (const City& c : search_city_index(index, nullptr, featured.name, 7))
      found = found || (c.name == featured.name && c.zone == featured.zone);
    EXPECT_TRUE(found) << line;
  }
}

TEST(CityData, NamesFilesReadCleanly) {
  std::set<std::string_view> countries;
  for (const auto& f : table_lines()) countries.insert(f[1]);
  // Localized rows index data lines, unpopulated ones included, so the bound is the count of all
  // data lines.
  std::size_t data_lines = table_lines().size();
  for (std::string_view text : {embedded::names_en_json(), embedded::names_ar_json()}) {
    NamesFileRead read = read_names_file(text);
    ASSERT_TRUE(read.file) << read.error;
    auto rows = build_row_names(read.file->cities);
    EXPECT_EQ(rows.size(), read.file->cities.size()) << "duplicate or unreadable city rows";
    for (const auto& [row, name] : rows) {
      EXPECT_LT(row, data_lines);
      EXPECT_FALSE(fold_localized(name).empty()) << row;
    }
    for (const auto& [country, name] : read.file->countries)
      EXPECT_TRUE(countries.count(country)) << country;
    std::set<std::string> zones;
    for (const auto& [zone, name] : read.file->zones) zones.insert(zone);
    std::set<std::string> long_names;
    for (const auto& [zone, name] : zone_long_names()) long_names.insert(zone);
    EXPECT_EQ(zones, long_names);
  }
}

}  // namespace
}  // namespace tav

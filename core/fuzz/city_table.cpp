// The city table and the featured lines on arbitrary text, through the index
// build, the table lookups and a search of the built index. The input is the
// table, a NUL byte, the featured lines, a NUL byte and the further zones.
#include <algorithm>
#include <string>
#include <vector>

#include "cities/city_index.hpp"
#include "cities/lookup.hpp"
#include "cities/search.hpp"
#include "cities/text_scan.hpp"
#include "targets.hpp"
#include "zone/zone_source.hpp"

namespace tav::fuzz {
namespace {

std::string_view take_part(std::string_view& input) {
  const std::size_t end = input.find('\0');
  const std::string_view part = input.substr(0, end);
  input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
  return part;
}

// A featured line with fewer than three fields is a broken invariant of the
// built-in data, which stops the program by design; such lines are left out.
std::string usable_featured_lines(std::string_view featured) {
  std::string out;
  for (std::string_view line : text_scan::lines(featured)) {
    if (std::count(line.begin(), line.end(), '|') < 2) continue;
    out.append(line);
    out.push_back('\n');
  }
  return out;
}

// The built-in table lists its populated lines first, which the build
// checks (stopping the program otherwise); the fuzzed table is put in that
// order, keeping the order within each part.
std::string populated_lines_first(std::string_view table) {
  const std::size_t header_end = table.find('\n');
  if (header_end == std::string_view::npos) return std::string(table);
  std::string populated(table.substr(0, header_end + 1));
  std::string rest;
  std::string_view body = table.substr(header_end + 1);
  while (!body.empty()) {
    const std::size_t end = body.find('\n');
    const std::string_view line = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
    const std::vector<std::string_view> fields = text_scan::split(line, '\t');
    const bool is_populated = fields.size() >= 7 && parse_population(fields[4]).value_or(0) != 0;
    std::string& part = is_populated ? populated : rest;
    part.append(line);
    part.push_back('\n');
  }
  return populated + rest;
}

void check_index(const CityIndex& index, std::string_view table) {
  const std::size_t rows = index.row_count;
  require(index.line_starts.size() == rows + 1);
  require(index.row_spans.size() == rows && index.row_zones.size() == rows);
  const std::string& text = index.search_text;
  require(!text.empty() && text.back() == '\n');
  // One line per row: keys hold no line feed (the built-in table's keys are
  // also ASCII, which a table from elsewhere need not be).
  require(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) == rows + 1);
  for (std::size_t i = 0; i <= rows; ++i) {
    require(index.line_starts[i] < text.size() && text[index.line_starts[i]] == '\n');
    require(i == 0 || index.line_starts[i - 1] < index.line_starts[i]);
  }
  for (std::size_t r = 0; r < rows; ++r) {
    const auto [begin, end] = index.row_spans[r];
    require(begin <= end && end <= table.size());
    require(index.row_zones[r] < index.zones.size());
    require(index.row_at(index.line_starts[r]) == r);
  }
  require(index.country_keys.size() == index.country_names.size());
  require(index.country_rows.size() == index.country_names.size());
  for (const auto& group : index.country_rows) {
    require(!group.empty() && group.size() <= 6);
    for (std::uint32_t row : group) require(row < rows);
  }
  for (std::size_t i = 0; i < index.featured_words.size(); ++i) {
    require(index.featured_words[i].first < rows);
    require(i == 0 || index.featured_words[i - 1].first < index.featured_words[i].first);
  }
  for (std::string_view zone : index.zone_names) require(zone_lookup(zone).has_value());
}

}  // namespace

void city_table(std::string_view input) {
  // The index refers into its texts, so they live as long as it does.
  const std::string table = populated_lines_first(take_part(input));
  const std::string featured = usable_featured_lines(take_part(input));
  // Every zone the build asks about stays in the process-wide zone cache, so
  // the further zones are kept to names the program knows and short ones.
  std::string extra_zones;
  for (std::string_view line : text_scan::lines(take_part(input))) {
    if (line.size() > 2 && !builtin_zone_data(line)) continue;
    extra_zones.append(line);
    extra_zones.push_back('\n');
  }
  static const std::vector<std::string> abbreviation_zones{"Europe/Berlin", "UTC", "", "Mars/Base",
                                                           "Asia/Kolkata"};
  const CityIndex index = build_city_index(table, featured, abbreviation_zones, extra_zones);
  check_index(index, table);

  const std::size_t visible = index.row_count + index.extras.size();
  for (std::size_t row = 0; row < std::min<std::size_t>(visible, 64); ++row)
    require(city_at_row(index, row).row ==
            (row < index.row_count ? row : index.extras[row - index.row_count].city.row));
  for (std::string_view query : {"a", "san", "new york", "utc"}) {
    for (const City& city : search_city_index(index, nullptr, query, 7)) {
      require(city.row == kZoneOnlyRow || city.row < visible || city.population == 0);
    }
  }
  if (index.row_count > 0) {
    const City first = city_at_row(index, 0);
    (void)find_city_by_key(index, first.key);
    (void)city_for_zone(index, first.zone);
  }
  (void)city_for_zone_in_table(table, featured, "Europe/Berlin");
}

}  // namespace tav::fuzz

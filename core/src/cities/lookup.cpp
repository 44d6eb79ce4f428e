/*
 * Turns rows, keys and zones back into City values, either from the built CityIndex or, for
 * city_for_zone(zone), by scanning the embedded table texts directly. Rows below row_count are
 * rebuilt by splitting the index's table line, and rows from row_count up address the extras. Key
 * lookups scan search_text for a needle led by a line feed or a tab, then map the hit's offset to
 * a row. city_for_zone_in_table replays the index's row numbering and featured-line claims, so its
 * answer matches city_for_zone on the index.
 */
#include "cities/lookup.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "cities/fold.hpp"
#include "cities/text_scan.hpp"
#include "embed.hpp"
#include "zone/fatal.hpp"

TAV_EMBEDDED(cities_tsv)
TAV_EMBEDDED(featured_tsv)

namespace tav {

City city_at_row(const CityIndex& index, std::size_t row) {
  if (row < index.row_count) {
    auto [start, end] = index.row_spans[row];
    std::string_view line = index.table.substr(start, end - start);
    std::vector<std::string_view> f = text_scan::split(line, '\t');
    // Padding or truncating to seven fields keeps the index reads below within range even for a
    // short line.
    f.resize(7);  // the build kept only lines of seven fields
    City city;
    city.name = std::string(f[0]);
    city.country = std::string(f[1]);
    city.region = std::string(f[2]);
    city.zone = std::string(f[3]);
    // A population that does not parse becomes 0.
    city.population = parse_population(f[4]).value_or(0);
    city.key = std::string(f[5]);
    city.row = row;
    return city;
  }
  // With 1000 table rows and 3 extras, row 1002 is extras[2]. Row 1003 stops the program,
  // reporting "city row 1003 of 1003".
  std::size_t extra = row - index.row_count;
  if (extra >= index.extras.size()) {
    std::string message = "index out of range: city row " + std::to_string(row) + " of " +
                          std::to_string(index.row_count + index.extras.size());
    fatal_invariant(message);
  }
  return index.extras[extra].city;
}

std::optional<std::size_t> find_row_by_key(const CityIndex& index, std::string_view key,
                                           std::optional<std::uint16_t> zone) {
  if (key.empty()) return std::nullopt;  // would match every line start
  std::string_view text = index.search_text;
  // The full '\n' pass runs first, so a key that opens a line outranks one that follows a tab
  // anywhere in the text.
  for (char lead : {'\n', '\t'}) {
    std::string needle(1, lead);
    needle.append(key);
    std::optional<std::size_t> found;
    text_scan::for_each_match(text, needle, [&](std::size_t at) {
      // for_each_match keeps calling back after a hit; only the first accepted match is kept.
      if (found) return;
      std::size_t after = at + needle.size();
      // The byte after the needle must end a key, so "lond" is no match for "london". A hit at the
      // very end of the text is rejected as well.
      if (after >= text.size() || !ends_key(text[after])) return;
      std::size_t row = index.row_at(at);
      // A hit in another zone is passed over, and the scan goes on to later matches.
      if (zone && index.row_zones[row] != *zone) return;
      found = row;
    });
    if (found) return found;
  }
  return std::nullopt;
}

std::optional<City> find_city_by_key(const CityIndex& index, std::string_view text) {
  std::string key = fold_key(text);
  if (std::optional<std::size_t> row = find_row_by_key(index, key)) return city_at_row(index, *row);
  // find_row_by_key already refuses an empty key. Stopping here also keeps an empty key from
  // matching an extra whose key is empty.
  if (key.empty()) return std::nullopt;
  for (std::size_t i = 0; i < index.extras.size(); ++i)
    if (index.extras[i].city.key == key) return city_at_row(index, index.row_count + i);
  return std::nullopt;
}

std::optional<City> find_city_by_key(std::string_view text) {
  return find_city_by_key(city_index(), text);
}

std::optional<City> city_for_zone(const CityIndex& index, std::string_view zone) {
  std::optional<std::uint16_t> zone_pos = index.zone_index(zone);
  // No populated row uses this zone, so only an extra, such as UTC, can stand for it.
  if (!zone_pos) {
    for (std::size_t i = 0; i < index.extras.size(); ++i)
      if (index.extras[i].city.zone == zone) return city_at_row(index, index.row_count + i);
    return std::nullopt;
  }
  std::size_t slash = zone.rfind('/');
  // Only the last path part is used: "America/Argentina/Buenos_Aires" gives "Buenos_Aires", which
  // is folded before the search.
  std::string_view last = slash == std::string_view::npos ? zone : zone.substr(slash + 1);
  if (std::optional<std::size_t> row = find_row_by_key(index, fold_key(last), zone_pos))
    return city_at_row(index, *row);
  // With no key match, the zone's first row in row order is taken. The table scan below likewise
  // takes the zone's first populated line as most populous.
  for (std::size_t r = 0; r < index.row_count; ++r)
    if (index.row_zones[r] == *zone_pos) return city_at_row(index, r);
  return std::nullopt;
}

namespace {

constexpr std::size_t kTableFields = 7;

// The first fields of a table line as splitting it at every tab would give
// them; returns how many fields the whole line has, counting at most one past
// the array.
std::size_t leading_fields(std::string_view line, std::array<std::string_view, kTableFields>& out) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t end = line.find('\t', start);
    out[i] =
        line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end == std::string_view::npos) return i + 1;
    start = end + 1;
  }
  return out.size() + 1;
}

City city_from_fields(const std::vector<std::string_view>& f, std::uint64_t population,
                      std::string key, std::size_t row) {
  City city;
  city.name = std::string(f[0]);
  city.country = std::string(f[1]);
  city.region = std::string(f[2]);
  city.zone = std::string(f[3]);
  city.key = std::move(key);
  city.population = population;
  city.row = row;
  return city;
}

}  // namespace

std::optional<City> city_for_zone_in_table(std::string_view table, std::string_view featured,
                                           std::string_view zone) {
  // Featured lines can only be claimed by rows with their own zone, so the
  // claims the index build makes are replayed from this zone's lines alone.
  std::vector<FeaturedLine> zone_featured;
  // Featured lines are split at '|', with the zone in the third field. Shorter lines are ignored.
  for (std::string_view line : text_scan::lines(featured)) {
    std::vector<std::string_view> fields = text_scan::split(line, '|');
    if (fields.size() >= 3 && fields[2] == zone) zone_featured.push_back(parse_featured_line(line));
  }
  const std::size_t slash = zone.rfind('/');
  const std::string wanted =
      fold_key(slash == std::string_view::npos ? zone : zone.substr(slash + 1));

  std::optional<City> by_second_key;
  std::optional<City> most_populous;
  std::optional<City> unpopulated;
  std::size_t rows = 0;
  std::size_t data_line = 0;
  // Starts at the feed that ends the header, and the loop condition steps past it. A table with no
  // feed, or one that ends right after a feed, yields nothing more.
  std::size_t line_start = table.find('\n');  // past the header
  while (line_start != std::string_view::npos && ++line_start < table.size()) {
    const std::size_t line_end = table.find('\n', line_start);
    const std::string_view line =
        table.substr(line_start, line_end == std::string_view::npos ? std::string_view::npos
                                                                    : line_end - line_start);
    line_start = line_end;
    if (line.empty()) continue;
    // Counts every nonempty data line. This count becomes the row of an unpopulated match.
    const std::size_t this_data_line = data_line++;
    // Every line is looked at, since row numbers count the populated lines
    // of all zones; only this zone's lines go on to the keys.
    std::array<std::string_view, kTableFields> first_fields;
    // Lines with fewer than seven fields take no row number, whatever their zone.
    if (leading_fields(line, first_fields) < kTableFields) continue;
    const std::optional<std::uint64_t> population = parse_population(first_fields[4]);
    const bool populated = population && *population != 0;
    // Populated lines are numbered in order across all zones, so these numbers match the index's
    // rows.
    const std::size_t row = populated ? rows++ : 0;
    if (first_fields[3] != zone) continue;
    const std::vector<std::string_view> f(first_fields.begin(), first_fields.end());
    if (!populated) {
      // The zone's first unpopulated line is kept as the last resort, keyed by its folded name.
      if (!unpopulated) unpopulated = city_from_fields(f, 0, fold_key(f[0]), this_data_line);
      continue;
    }

    const FeaturedLine* claimed = nullptr;
    // Only the first featured line with this name is looked at. A row claims it if it is still
    // unclaimed; otherwise the row claims nothing, even if a later featured line carries the same
    // name.
    for (FeaturedLine& fl : zone_featured) {
      if (fl.name != f[0]) continue;
      if (!fl.matched) {
        fl.matched = true;
        claimed = &fl;
      }
      break;
    }
    // The zone's first populated line is taken as its most populous.
    if (!most_populous) most_populous = city_from_fields(f, *population, std::string(f[5]), row);
    const RowKeys keys = row_keys(f, claimed);
    // An empty wanted key, as from the zone "" or one ending in '/', falls through to the most
    // populous row.
    if (wanted.empty()) continue;  // an empty key would match every keyless row
    // A first-key match returns at once. A second-key match is only remembered, so a later
    // first-key match still wins.
    if (keys.first == wanted) return city_from_fields(f, *population, std::string(f[5]), row);
    if (!by_second_key && keys.second == wanted)
      by_second_key = city_from_fields(f, *population, std::string(f[5]), row);
  }
  if (by_second_key) return by_second_key;
  if (most_populous) return most_populous;
  return unpopulated;
}

std::optional<City> city_for_zone(std::string_view zone) {
  // Reads the embedded texts, so the index is never built.
  return city_for_zone_in_table(embedded::cities_tsv(), embedded::featured_tsv(), zone);
}

}  // namespace tav

#include "cities/lookup.hpp"

#include <string>

#include "cities/fold.hpp"
#include "cities/text_scan.hpp"
#include "zone/fatal.hpp"

namespace tav {

City city_at_row(const CityIndex& index, std::size_t row) {
  if (row < index.row_count) {
    auto [start, end] = index.row_spans[row];
    std::string_view line = index.table.substr(start, end - start);
    std::vector<std::string_view> f = text_scan::split(line, '\t');
    f.resize(7);  // the build kept only lines of seven fields
    City city;
    city.name = std::string(f[0]);
    city.country = std::string(f[1]);
    city.region = std::string(f[2]);
    city.zone = std::string(f[3]);
    city.population = parse_population(f[4]).value_or(0);
    city.key = std::string(f[5]);
    city.row = row;
    return city;
  }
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
  for (char lead : {'\n', '\t'}) {
    std::string needle(1, lead);
    needle.append(key);
    std::optional<std::size_t> found;
    text_scan::for_each_match(text, needle, [&](std::size_t at) {
      if (found) return;
      std::size_t after = at + needle.size();
      if (after >= text.size() || !ends_key(text[after])) return;
      std::size_t row = index.row_at(at);
      if (zone && index.row_zones[row] != *zone) return;
      found = row;
    });
    if (found) return found;
  }
  return std::nullopt;
}

std::optional<City> find_city_by_key(const CityIndex& index, std::string_view text) {
  std::string key = fold_key(text);
  if (std::optional<std::size_t> row = find_row_by_key(index, key))
    return city_at_row(index, *row);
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
  if (!zone_pos) {
    for (std::size_t i = 0; i < index.extras.size(); ++i)
      if (index.extras[i].city.zone == zone) return city_at_row(index, index.row_count + i);
    return std::nullopt;
  }
  std::size_t slash = zone.rfind('/');
  std::string_view last = slash == std::string_view::npos ? zone : zone.substr(slash + 1);
  if (std::optional<std::size_t> row = find_row_by_key(index, fold_key(last), zone_pos))
    return city_at_row(index, *row);
  for (std::size_t r = 0; r < index.row_count; ++r)
    if (index.row_zones[r] == *zone_pos) return city_at_row(index, r);
  return std::nullopt;
}

std::optional<City> city_for_zone(std::string_view zone) { return city_for_zone(city_index(), zone); }

}  // namespace tav

// A language's names file on arbitrary bytes: the reader, the localized
// names built from it, the long zone names it gives, and the localized
// search index over the real city table, searched once.
#include <glib.h>

#include <string>
#include <variant>

#include "cities/city_index.hpp"
#include "cities/local_index.hpp"
#include "cities/names.hpp"
#include "cities/search.hpp"
#include "targets.hpp"
#include "zone/zone_source.hpp"

namespace tav::fuzz {

void names_file(std::string_view input) {
  const NamesFileRead read = read_names_file(input);
  require(read.file.has_value() == read.error.empty());
  const LanguageNames names = language_names_from(input);
  if (!read.file) {
    // A file that does not read leaves the language without localized names.
    require(names.cities.empty() && names.countries.empty() && names.zones.empty());
    return;
  }
  require(names.cities.size() <= read.file->cities.size());
  require(names.countries.size() == read.file->countries.size());
  require(names.zones.size() == read.file->zones.size());

  constexpr Instant kWinter = 1'736'000'000'000;
  constexpr Instant kSummer = 1'751'000'000'000;
  for (const auto& [zone, name] : names.zones) {
    // Only zones the program knows: each lookup of another is kept for good.
    if (!builtin_zone_data(zone)) continue;
    for (Instant t : {kWinter, kSummer}) {
      const std::optional<std::string> chosen = choose_zone_name(name, zone, t);
      if (std::holds_alternative<std::string>(name)) require(chosen == std::get<std::string>(name));
    }
  }

  const CityIndex& index = city_index();
  const LocalSearchIndex local = build_local_search_index(names, index);
  require(local.starts.size() == local.rows.size());
  require(local.text.empty() || (local.text.front() == '\n' && local.text.back() == '\n'));
  for (std::size_t i = 0; i < local.starts.size(); ++i) {
    require(local.starts[i] < local.text.size() && local.text[local.starts[i]] == '\n');
    require(i == 0 || local.starts[i - 1] < local.starts[i]);
  }
  for (const auto& [group, name] : local.countries) require(group < index.country_rows.size());
  if (!names.cities.empty()) {
    const std::string& some_name = names.cities.begin()->second;
    // Rows a names file names beyond the table are passed over.
    const std::size_t visible = index.row_count + index.extras.size();
    const std::vector<City> found = search_city_index(index, &local, some_name, 7);
    require(found.size() <= 7);
    for (const City& city : found) require(city.row == kZoneOnlyRow || city.row < visible);
  }
}

}  // namespace tav::fuzz

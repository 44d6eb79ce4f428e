// City search on arbitrary text, in English and in Arabic (whose localized
// index is searched first). The first byte sets the result limit.
#include <cstdint>
#include <limits>
#include <vector>

#include "cities/city_index.hpp"
#include "cities/search.hpp"
#include "i18n/language.hpp"
#include "targets.hpp"
#include "zone/zone.hpp"

namespace tav::fuzz {
namespace {

void search_in(std::string_view input, const Language& language) {
  const std::size_t limit = input.empty() ? 7 : static_cast<std::uint8_t>(input[0]) % 16;
  const std::string_view query = input.empty() ? input : input.substr(1);
  const std::vector<City> found = search_cities_in(query, limit, language);
  require(found.size() <= limit);
  const std::size_t rows = city_index().row_count;
  for (const City& city : found) {
    require(!city.zone.empty() && zone_lookup(city.zone).has_value());
    require(city.row == std::numeric_limits<decltype(city.row)>::max() || city.row < rows ||
            city.population == 0);
  }
}

}  // namespace

void search_en(std::string_view input) { search_in(input, english_language()); }
void search_ar(std::string_view input) { search_in(input, language_by_code("ar")); }

}  // namespace tav::fuzz

/*
 * Answers name questions in a given language from that language's LanguageNames. When the language
 * lacks an entry, it falls back to the English text passed in, or to the built-in zone names. City
 * names are keyed by table row, so a (name, zone) pair is first turned into a row with
 * city_row_of. Searching hands the language's local index, or null, to the shared search over the
 * city index. The variants without the _in suffix use current_language().
 */
#include "cities/localized.hpp"

#include "cities/city_index.hpp"
#include "cities/search.hpp"
#include "i18n/language.hpp"

namespace tav {

const LanguageNames& language_names(const Language& language) {
  return language_names_for_code(language.code());
}

const LocalSearchIndex* local_search_index(const Language& language) {
  return local_search_index_for_code(language.code());
}

std::string localized_city_by_row(const Language& language, std::optional<std::uint32_t> row,
                                  std::string_view fallback) {
  // An absent row, or a row the language has no name for, gives the fallback unchanged.
  if (row) {
    const LanguageNames& names = language_names(language);
    auto it = names.cities.find(*row);
    if (it != names.cities.end()) return it->second;
  }
  return std::string(fallback);
}

std::string localized_country(const Language& language, std::string_view english_name) {
  const LanguageNames& names = language_names(language);
  auto it = names.countries.find(std::string(english_name));
  if (it != names.countries.end()) return it->second;
  return std::string(english_name);
}

std::string localized_city_name_in(const Language& language, std::string_view name,
                                   std::string_view zone) {
  // With no city names at all there is nothing to find, so the row lookup is skipped.
  if (language_names(language).cities.empty()) return std::string(name);
  std::optional<std::size_t> row = city_row_of(name, zone);
  std::optional<std::uint32_t> row32;
  // Names are keyed by 32-bit rows. A larger row cannot be a key, so it is treated as absent and
  // the English name comes back.
  if (row && *row <= UINT32_MAX) row32 = static_cast<std::uint32_t>(*row);
  return localized_city_by_row(language, row32, name);
}

std::string localized_city_name(std::string_view name, std::string_view zone) {
  return localized_city_name_in(current_language(), name, zone);
}

std::string city_subtitle_in(const City& city, const Language& language) {
  std::string country = localized_country(language, city.country);
  // A repeated region would read as the name twice. Singapore, with an empty region, gives just
  // its country. Chicago gives "Illinois", then the language's list separator, then the country.
  if (city.region.empty() || city.region == city.name) return country;
  return city.region + language.file.formats.listSep + country;
}

std::string city_subtitle(const City& city) { return city_subtitle_in(city, current_language()); }

std::optional<std::string> long_zone_name_in(const Language& language, std::string_view zone,
                                             Instant t) {
  const ZoneNames& own = language_names(language).zones;
  // A language's own zone names replace the English ones wholesale. If the language has zone names
  // but none for this zone, the answer is nullopt, not the English name.
  const ZoneNames& names = own.empty() ? zone_long_names() : own;
  auto it = names.find(std::string(zone));
  if (it == names.end()) return std::nullopt;
  return choose_zone_name(it->second, zone, t);
}

std::vector<City> search_cities_in(std::string_view query, std::size_t limit,
                                   const Language& language) {
  language_names(language);
  return search_city_index(city_index(), local_search_index(language), query, limit);
}

std::vector<City> search_cities(std::string_view query, std::size_t limit) {
  return search_cities_in(query, limit, current_language());
}

std::vector<QueryPlace> search_places(std::string_view query, std::size_t limit) {
  std::vector<QueryPlace> places;
  // Each city becomes a QueryPlace in the same order, so the limit and ranking are those of
  // search_cities.
  for (const City& city : search_cities(query, limit))
    places.push_back(query_place_from_city(city));
  return places;
}

}  // namespace tav

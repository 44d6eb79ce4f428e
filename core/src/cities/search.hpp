#pragma once
// Ranked city search for the add-city field and the time-query places.
#include <cstddef>
#include <string_view>
#include <vector>

#include "cities/city.hpp"
#include "cities/city_index.hpp"
#include "cities/local_index.hpp"
#include "cities/query_place.hpp"

namespace tav {

struct Language;

// At most limit cities for the query: scored table rows (localized names
// first searched through local when given), then unpopulated places whose
// key or words start with the query, then bare zones whose identifier holds it.
std::vector<City> search_city_index(const CityIndex& index, const LocalSearchIndex* local,
                                    std::string_view query, std::size_t limit);

std::vector<City> search_cities_in(std::string_view query, std::size_t limit,
                                   const Language& language);
// In the thread's current language.
std::vector<City> search_cities(std::string_view query, std::size_t limit);

// The place-search callback of the time-query parser.
std::vector<QueryPlace> search_places(std::string_view query, std::size_t limit);

QueryPlace query_place_from_city(const City& city);

}  // namespace tav

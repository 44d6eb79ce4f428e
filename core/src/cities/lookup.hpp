#pragma once
// Turning rows, keys, (name, zone) pairs and zones back into cities.
#include <cstddef>
#include <optional>
#include <string_view>

#include "cities/city.hpp"
#include "cities/city_index.hpp"

namespace tav {

// Rows are those the index produced: populated rows, then row_count + the
// position of an extra. Any other row stops the program.
City city_at_row(const CityIndex& index, std::size_t row);

// Row whose first key, else whose second key, is exactly key (and, when given,
// whose zone has that index in index.zones).
std::optional<std::size_t> find_row_by_key(const CityIndex& index, std::string_view key,
                                           std::optional<std::uint16_t> zone = std::nullopt);

std::optional<City> find_city_by_key(std::string_view text);
std::optional<City> find_city_by_key(const CityIndex& index, std::string_view text);

// The city that stands for a zone ("Europe/London" gives London, United Kingdom):
// the first populated row of the zone whose first key, else whose second key,
// is the folded last part of the zone, else the zone's most populous row;
// for a zone no populated row has, its first unpopulated line.
std::optional<City> city_for_zone(const CityIndex& index, std::string_view zone);
// The same answer read from the table texts directly, for callers that must
// not wait for the index (the default state of a first start).
std::optional<City> city_for_zone_in_table(std::string_view table, std::string_view featured,
                                           std::string_view zone);
// The built-in data's answer; never builds the index.
std::optional<City> city_for_zone(std::string_view zone);

}  // namespace tav

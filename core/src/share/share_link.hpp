#pragma once
// The share link: a web address that opens the web site on the same cities
// and, when hours are selected, on the same span of time.
//
// Every part of the query reads back unchanged through an ordinary
// query-string decoder: city tokens escape themselves, the rest are digits and
// an ISO time.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.hpp"

namespace tav {

// At most this many cities go into one link.
inline constexpr std::size_t kShareLinkCityLimit = 20;

// (stored name, stored zone) of one row.
using CityPair = std::pair<std::string, std::string>;

// base?c=...&h=...&t=...Z&d=...&p=...; rows are the engine's saved cities,
// then its temporary row. Any fragment or query of the base is dropped first.
std::string share_url(std::string_view base, const Engine& engine, std::size_t home,
                      const std::optional<Selection>& selection);

// The stored names and zones of the first rows, at most `limit` of them.
std::vector<CityPair> link_city_pairs(const Engine& engine, std::size_t limit);

std::vector<std::string> collect_city_tokens(const std::vector<CityPair>& pairs);

// The city's slug when that slug finds the same city back in the city table,
// else the encoded name, "~" and the zone.
std::string city_token(std::string_view name, std::string_view zone);

// Decomposed, marks U+0300-U+036F dropped, lower case, runs of white space
// made one "-". Other characters are kept.
std::string slugify(std::string_view text);

// Bytes outside A-Z a-z 0-9 and ! ' ( ) * - . _ ~ become %XX (upper-case hex).
std::string percent_encode(std::string_view text);

}  // namespace tav

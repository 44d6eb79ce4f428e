#pragma once
// Localized city, country and zone names in a built-in language, and the
// language's names and search index, built once per language on first use.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cities/city.hpp"
#include "cities/local_index.hpp"
#include "cities/names.hpp"
#include "zone/zone.hpp"

namespace tav {

struct Language;

const LanguageNames& language_names(const Language& language);

// nullptr for a language without localized city names (English).
const LocalSearchIndex* local_search_index(const Language& language);

std::string localized_city_by_row(const Language& language, std::optional<std::uint32_t> row,
                                  std::string_view fallback);

std::string localized_country(const Language& language, std::string_view english_name);

std::string localized_city_name_in(const Language& language, std::string_view name,
                                   std::string_view zone);
std::string localized_city_name(std::string_view name, std::string_view zone);

// "Illinois, United States"; the country alone when the region is empty or
// repeats the name.
std::string city_subtitle_in(const City& city, const Language& language);
std::string city_subtitle(const City& city);

// The long name of a zone at an instant for copies in this language: the
// language's own zone names when it has any, else the built-in English ones.
// Absent when neither names the zone at that instant.
std::optional<std::string> long_zone_name_in(const Language& language, std::string_view zone,
                                             Instant t);

}  // namespace tav

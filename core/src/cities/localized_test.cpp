// Localized names and search through the built-in language records.
#include "cities/localized.hpp"

#include <gtest/gtest.h>

#include "cities/city_index.hpp"
#include "cities/lookup.hpp"
#include "cities/search.hpp"
#include "i18n/language.hpp"

namespace tav {
namespace {

const Language& arabic() { return language_by_code("ar"); }
const Language& english() { return english_language(); }

const char* const kLondonAr = "\xD9\x84\xD9\x86\xD8\xAF\xD9\x86";  // لندن

// Clears the current-language cell when a test ends, so later tests start with none set, which
// reads as English.
class CurrentLanguageGuard {
 public:
  ~CurrentLanguageGuard() { current_language_cell() = nullptr; }
};

TEST(LocalizedNames, CityNamesByRowAndPair) {
  ASSERT_EQ(arabic().code(), "ar");
  std::optional<std::size_t> london = city_row_of("London", "Europe/London");
  ASSERT_TRUE(london);
  auto row = static_cast<std::uint32_t>(*london);
  EXPECT_EQ(localized_city_by_row(arabic(), row, "London"), kLondonAr);
  EXPECT_EQ(localized_city_by_row(arabic(), std::nullopt, "London"), "London");
  // A row the Arabic names do not cover falls back, just as an absent row does.
  EXPECT_EQ(localized_city_by_row(arabic(), 4'000'000'000u, "Far"), "Far");
  // English has no city names, so even a valid row gives the fallback.
  EXPECT_EQ(localized_city_by_row(english(), row, "London"), "London");

  EXPECT_EQ(localized_city_name_in(arabic(), "London", "Europe/London"), kLondonAr);
  // No row has this name with this zone, so there is no row and the name comes back.
  EXPECT_EQ(localized_city_name_in(arabic(), "London", "Asia/Tokyo"), "London");  // no such pair
  EXPECT_EQ(localized_city_name_in(english(), "London", "Europe/London"), "London");

  CurrentLanguageGuard guard;
  EXPECT_EQ(localized_city_name("London", "Europe/London"), "London");  // none set: English
  set_current_language(arabic());
  EXPECT_EQ(localized_city_name("London", "Europe/London"), kLondonAr);
}

TEST(LocalizedNames, CountriesAndSubtitles) {
  EXPECT_EQ(localized_country(english(), "India"), "India");
  // A country missing from the Arabic countries map is returned as given.
  EXPECT_EQ(localized_country(arabic(), "Coordinated Universal Time"),
            "Coordinated Universal Time");
  EXPECT_NE(localized_country(arabic(), "India"), "India");

  City chicago = *find_city_by_key("Chicago");
  EXPECT_EQ(city_subtitle_in(chicago, english()), "Illinois, United States");
  // The subtitle joins region and country with the language's own list separator, which this
  // expectation spells out as bytes.
  EXPECT_EQ(city_subtitle_in(chicago, arabic()),
            "Illinois\xD8\x8C " + localized_country(arabic(), "United States"));
  City singapore = *find_city_by_key("Singapore");  // empty region
  EXPECT_EQ(city_subtitle_in(singapore, english()), "Singapore");
  // Row 0 is Shanghai, whose region repeats its name, so only the country is shown.
  City shanghai = city_at_row(city_index(), 0);  // region repeats the name
  EXPECT_EQ(city_subtitle_in(shanghai, english()), "China");
}

TEST(LocalizedNames, LongZoneNamesInTheCopyLanguage) {
  // An instant at which London keeps summer time, as the first expectation needs.
  const Instant july = 1'720'000'000'000;
  EXPECT_EQ(long_zone_name_in(english(), "Europe/London", july), "British Summer Time");
  EXPECT_EQ(long_zone_name_in(english(), "America/Denver", july), "Mountain Time");
  // Arabic has its own zone names, so it does not fall back to the English "Mountain Time".
  std::optional<std::string> arabic_name = long_zone_name_in(arabic(), "America/Denver", july);
  ASSERT_TRUE(arabic_name);
  EXPECT_NE(*arabic_name, "Mountain Time");
  // A zone named by neither map gives nullopt rather than an empty string.
  EXPECT_FALSE(long_zone_name_in(english(), "Nowhere/Zone", july));
}

TEST(SearchInLanguage, CurrentLanguageDecidesTheLocalizedPasses) {
  CurrentLanguageGuard guard;
  // English has no local index, so a query in Arabic script finds nothing while English is
  // current.
  EXPECT_TRUE(search_cities(kLondonAr, 7).empty());  // English has no Arabic names
  EXPECT_EQ(local_search_index(english()), nullptr);
  set_current_language(arabic());
  std::vector<City> found = search_cities(kLondonAr, 7);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].name, "London");
  // A Latin query still resolves under Arabic through the main index.
  std::vector<QueryPlace> places = search_places("tokyo", 1);
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].zone, "Asia/Tokyo");
  EXPECT_EQ(places[0].country, "Japan");
  // An explicit language overrides the current one.
  EXPECT_EQ(search_cities_in("tokyo", 3, english()).at(0).name, "Tokyo");
}

}  // namespace
}  // namespace tav

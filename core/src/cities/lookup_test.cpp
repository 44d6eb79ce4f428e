// Lookups by row, key, (name, zone) and zone over the built-in data.
#include "cities/lookup.hpp"

#include <gtest/gtest.h>

#include "cities/city_index.hpp"

namespace tav {
namespace {

// All tests share the one built index.
const CityIndex& idx() { return city_index(); }

TEST(CityAtRow, RebuildsRowsAndExtras) {
  City first = city_at_row(idx(), 0);
  EXPECT_EQ(first.name, "Shanghai");
  EXPECT_EQ(first.zone, "Asia/Shanghai");
  EXPECT_EQ(first.key, "shanghai");
  EXPECT_GT(first.population, 1'000'000u);
  EXPECT_EQ(first.row, 0u);

  // The last valid row is the last extra, which is UTC.
  std::size_t last = idx().row_count + idx().extras.size() - 1;
  City utc = city_at_row(idx(), last);
  EXPECT_EQ(utc.name, "UTC");
  EXPECT_EQ(utc.country, "Coordinated Universal Time");
  EXPECT_EQ(utc.region, "");
  EXPECT_EQ(utc.population, 0u);
  EXPECT_EQ(utc.row, last);
}

TEST(CityAtRowDeathTest, RowTheIndexNeverMadeStopsTheProgram) {
  std::size_t beyond = idx().row_count + idx().extras.size();
  // One past the last extra reaches fatal_invariant, which ends the process with this message.
  EXPECT_DEATH(city_at_row(idx(), beyond), "index out of range");
}

TEST(CityForZone, PicksTheCityThatStandsForTheZone) {
  struct Case {
    const char* zone;
    const char* name;
    const char* country;
  };
  // Each case also checks that the city keeps the zone it was asked for.
  const Case cases[] = {
      {"UTC", "UTC", "Coordinated Universal Time"},  // unpopulated line, zone no row has
      {"Pacific/Chatham", "Chatham Islands", "New Zealand"},
      {"Indian/Cocos", "West Island", "Cocos Islands"},
      {"Europe/London", "London", "United Kingdom"},  // by key in the zone, not London, Canada
      {"Asia/Jerusalem", "Jerusalem", "Israel"},      // past the unpopulated Tel Aviv line
      {"America/Argentina/Buenos_Aires", "Buenos Aires", "Argentina"},
      {"Asia/Shanghai", "Shanghai", "China"},
  };
  for (const Case& c : cases) {
    std::optional<City> city = city_for_zone(c.zone);
    ASSERT_TRUE(city) << c.zone;
    EXPECT_EQ(city->name, c.name) << c.zone;
    EXPECT_EQ(city->country, c.country) << c.zone;
    EXPECT_EQ(city->zone, c.zone);
  }
  // The table uses no older alias, so the zone lookup fails just as it does for an unknown zone.
  EXPECT_FALSE(city_for_zone("Asia/Calcutta"));  // no line uses the older name
  EXPECT_FALSE(city_for_zone("Nowhere/Special"));
  EXPECT_FALSE(city_for_zone(""));
}

TEST(CityForZone, ReadsTheTableAsTheIndexWould) {
  // The default state asks before the index exists; its answer must be the
  // one a search would give once the index is built.
  std::vector<std::string_view> zones(idx().zones.begin(), idx().zones.end());
  for (const ExtraCity& extra : idx().extras) zones.push_back(extra.city.zone);
  zones.insert(zones.end(), idx().zone_names.begin(), idx().zone_names.end());
  for (std::string_view zone : zones) {
    const std::optional<City> scanned = city_for_zone(zone);
    const std::optional<City> indexed = city_for_zone(idx(), zone);
    // Both paths must agree on presence and on every field, the row included.
    ASSERT_EQ(scanned.has_value(), indexed.has_value()) << zone;
    if (!scanned) continue;
    EXPECT_EQ(scanned->name, indexed->name) << zone;
    EXPECT_EQ(scanned->country, indexed->country) << zone;
    EXPECT_EQ(scanned->region, indexed->region) << zone;
    EXPECT_EQ(scanned->key, indexed->key) << zone;
    EXPECT_EQ(scanned->population, indexed->population) << zone;
    EXPECT_EQ(scanned->row, indexed->row) << zone;
  }
}

TEST(FindCityByKey, WholeKeysOnly) {
  ASSERT_TRUE(find_city_by_key("Washington"));
  EXPECT_EQ(find_city_by_key("Washington")->name, "Washington DC");
  ASSERT_TRUE(find_city_by_key("Washington DC"));  // the shown name works too
  EXPECT_EQ(find_city_by_key("Washington DC")->name, "Washington DC");
  // "New York" is not a whole key, so only the full keyed form finds the city.
  EXPECT_FALSE(find_city_by_key("New York"));  // keyed as "new york city"
  EXPECT_EQ(find_city_by_key("New York City")->name, "New York");
  EXPECT_EQ(find_city_by_key("Zuerich")->name, "Zurich");
  EXPECT_EQ(find_city_by_key("st. john's")->name, "St. John's");
  EXPECT_EQ(find_city_by_key("Chatham Islands")->zone, "Pacific/Chatham");
  EXPECT_FALSE(find_city_by_key(""));
  EXPECT_FALSE(find_city_by_key("--"));
  // A prefix of a key fails, because the key must end where the needle ends.
  EXPECT_FALSE(find_city_by_key("lond"));
}

TEST(CityRowOf, FirstLineOfARepeatedPairWins) {
  std::optional<std::size_t> suzhou = city_row_of("Suzhou", "Asia/Shanghai");
  ASSERT_TRUE(suzhou);
  // When a (name, zone) pair repeats, its first line gives the row, hence the Jiangsu region.
  EXPECT_EQ(city_at_row(idx(), *suzhou).region, "Jiangsu");
  ASSERT_TRUE(city_row_of("UTC", "UTC"));
  // The UTC pair resolves to the last extra's row.
  EXPECT_EQ(*city_row_of("UTC", "UTC"), idx().row_count + idx().extras.size() - 1);
  EXPECT_FALSE(city_row_of("Suzhou", "Europe/London"));
  // A lower-case name does not match, so names are compared as given.
  EXPECT_FALSE(city_row_of("suzhou", "Asia/Shanghai"));
}

}  // namespace
}  // namespace tav

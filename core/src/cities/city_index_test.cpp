// Index build rules on a small table that holds each case once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cities/city_index.hpp"
#include "cities/lookup.hpp"
#include "cities/search.hpp"

namespace tav {
namespace {

// Prepends the seven-column header and ends every given line with a line feed, so an empty string
// becomes a blank table line.
std::string table_of(const std::vector<std::string>& lines) {
  std::string text = "name\tcountry\tregion\tzone\tpopulation\tkey\taliases\n";
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Nine lines have a usable population and become rows 0 to 8 in table order; the four-field line
// and the blank line yield nothing; the six lines from Empty onward become extras.
const std::string kTable = table_of({
    "Washington DC\tUnited States\tDistrict of Columbia\tAmerica/New_York\t5000000\twashington dc\twashington dc est edt",
    "New York\tUnited States\tNew York\tAmerica/New_York\t4000000\tnew york\tnew york nyc ny est edt eastern",
    "Zurich\tSwitzerland\tZurich\tEurope/Zurich\t400000\tzurich\tzuerich cet cest",
    "Los Angeles\tUnited States\tCalifornia\tAmerica/Los_Angeles\t3000000\tlos angeles\t",
    "Short line\tNowhere\t\tUTC",
    "",
    "Tel Aviv\tIsrael\tTel Aviv\tAsia/Jerusalem\t433000\ttel aviv\t",
    "Alpha\tTestland\t\tEurope/Paris\t+5000\talpha\t",
    "Beta\tTestland\t\tEurope/Paris\t4000\tbeta\t",
    "Gamma\tTestland\t\tEurope/Paris\t3000\tgamma\t",
    "Delta\tTestland\t\tEurope/Paris\t2000\tdelta\t",
    "Empty\tNowhere\t\tEurope/Paris\t\tempty\t",
    "Sign\tNowhere\t\tEurope/Paris\t+\tsign\t",
    "Negative\tNowhere\t\tEurope/Paris\t-5\tnegative\t",
    "Kilo\tNowhere\t\tEurope/Paris\t5k\tkilo\tthousand k",
    "Tel Aviv\tIsrael\t\tAsia/Jerusalem\t0\ttel aviv\ttel aviv tlv",
    "UTC\tCoordinated Universal Time\t\tUTC\t0\tutc\tutc gmt zulu z",
});

// Four of these lines are claimed by populated rows and UTC by an unpopulated line; the Zurich
// line ends in a carriage return and line feed, and the last line has no line feed.
const std::string kFeatured =
    "New York|United States|America/New_York|nyc ny est edt eastern|New York City\n"
    "Washington DC|United States|America/New_York|dc est edt|Washington\n"
    "Zurich|Switzerland|Europe/Zurich|cet cest|Z\xC3\xBCrich\r\n"
    "Tel Aviv|Israel|Asia/Jerusalem|tlv|Tel Aviv-Yafo\n"
    "UTC|Coordinated Universal Time|UTC|gmt zulu z";

// A repeated identifier, an empty one and an unresolvable one; of these only Europe/London reaches
// zone_names, ahead of the extra zones.
const std::vector<std::string> kAbbreviationZones = {"Europe/London", "", "Europe/London",
                                                     "Not/A_Zone"};

class CityIndexTest : public ::testing::Test {
 protected:
  CityIndex index =
      build_city_index(kTable, kFeatured, kAbbreviationZones, "Asia/Calcutta\nEurope/London\n");
  // line_starts[row] is the line feed before the row's keys and line_starts[row + 1] the one after
  // them: for row 0, start 1 and end 25 give washington, a tab, washington dc.
  std::string line_of(std::size_t row) const {
    std::size_t start = index.line_starts[row] + 1;
    return index.search_text.substr(start, index.line_starts[row + 1] - start);
  }
};

TEST_F(CityIndexTest, FeaturedRowsTakeTheirKeysAndWords) {
  ASSERT_EQ(index.row_count, 9u);
  EXPECT_EQ(line_of(0), "washington\twashington dc");  // the shown name stays findable
  EXPECT_EQ(line_of(1), "new york city");
  EXPECT_EQ(line_of(2), "zurich\tzuerich");
  EXPECT_EQ(line_of(3), "los angeles");
  EXPECT_EQ(line_of(4), "tel aviv yafo");
  ASSERT_EQ(index.featured_words.size(), 4u);
  EXPECT_EQ(index.featured_words[0].first, 0u);
  EXPECT_EQ(index.featured_words[0].second,
            (std::vector<std::string>{"washington", "dc", "dc", "est", "edt"}));
  // The final line feed means every key in search_text is followed by a tab or a line feed, as
  // whole-key matches need.
  EXPECT_EQ(index.search_text.back(), '\n');
  EXPECT_EQ(index.line_starts.size(), index.row_count + 1);
}

TEST_F(CityIndexTest, PopulationDecidesRowOrExtra) {
  // "+5000" is a population; empty, a lone sign, a minus, a unit and zero are not.
  EXPECT_EQ(city_at_row(index, 5).name, "Alpha");
  EXPECT_EQ(city_at_row(index, 5).population, 5000u);
  std::vector<std::string> extras;
  for (const ExtraCity& e : index.extras) extras.push_back(e.city.name);
  EXPECT_EQ(extras,
            (std::vector<std::string>{"Empty", "Sign", "Negative", "Kilo", "Tel Aviv", "UTC"}));
  const ExtraCity& utc = index.extras.back();
  // UTC takes its featured line's words and is hidden; Kilo, extras[3], has no featured line and
  // keeps its own alias words.
  EXPECT_TRUE(utc.hidden);
  EXPECT_EQ(utc.words, (std::vector<std::string>{"utc", "gmt", "zulu", "z"}));
  EXPECT_FALSE(index.extras[3].hidden);
  EXPECT_EQ(index.extras[3].words, (std::vector<std::string>{"thousand", "k"}));
  // Data lines are counted past the short line but not past the empty one.
  EXPECT_EQ(index.extras[0].city.row, 10u);
  // Rows past row_count index into extras: row_count + 5 is the sixth.
  EXPECT_EQ(city_at_row(index, index.row_count + 5).name, "UTC");
}

TEST_F(CityIndexTest, CountryGroups) {
  auto group_of = [this](std::string_view country) {
    for (std::size_t c = 0; c < index.country_names.size(); ++c)
      if (index.country_names[c] == country) return index.country_rows[c];
    return std::vector<std::uint32_t>{};
  };
  // One row per zone, in population order; a one-zone country keeps its first three rows.
  EXPECT_EQ(group_of("United States"), (std::vector<std::uint32_t>{0, 3}));
  EXPECT_EQ(group_of("Testland"), (std::vector<std::uint32_t>{5, 6, 7}));
  EXPECT_EQ(group_of("Switzerland"), (std::vector<std::uint32_t>{2}));
  EXPECT_EQ(index.country_keys[0], "united states");
}

TEST_F(CityIndexTest, ZoneNamesKeepResolvableIdentifiersOnce) {
  // Europe/London, in both lists, appears once; the empty id and Not/A_Zone are dropped;
  // abbreviation zones come first.
  std::vector<std::string_view> expected = {"Europe/London", "Asia/Calcutta"};
  EXPECT_EQ(index.zone_names, expected);
}

TEST_F(CityIndexTest, KeysFindRows) {
  // Whole first or second keys match: washington is row 0's first key, zuerich row 2's second.
  EXPECT_EQ(find_row_by_key(index, "washington"), 0u);
  EXPECT_EQ(find_row_by_key(index, "zuerich"), 2u);
  EXPECT_EQ(find_row_by_key(index, "new york"), std::nullopt);  // only a prefix of "new york city"
  // With a zone index the row must also have that zone; Alpha is only in Europe/Paris.
  EXPECT_EQ(find_row_by_key(index, "alpha", index.zone_index("Europe/Paris")), 5u);
  EXPECT_EQ(find_row_by_key(index, "alpha", index.zone_index("Europe/Zurich")), std::nullopt);
  EXPECT_EQ(find_row_by_key(index, ""), std::nullopt);
  // Washington DC is found through row 0's second key, washington dc, which is its folded form.
  ASSERT_TRUE(find_city_by_key(index, "Washington DC"));
  EXPECT_EQ(find_city_by_key(index, "Washington DC")->name, "Washington DC");
  ASSERT_TRUE(find_city_by_key(index, "kilo"));
  // Extras are found too; their row field is the data line number, 13 for Kilo.
  EXPECT_EQ(find_city_by_key(index, "kilo")->row, 13u);
  EXPECT_FALSE(find_city_by_key(index, "!!"));
}

TEST_F(CityIndexTest, SearchFindsEveryFeaturedCityByItsShownName) {
  // New York's row key is new york city and Tel Aviv's is tel aviv yafo, yet the table name must
  // still come first.
  for (const char* name : {"Washington DC", "New York", "Zurich", "Tel Aviv"}) {
    std::vector<City> found = search_city_index(index, nullptr, name, 3);
    ASSERT_FALSE(found.empty()) << name;
    EXPECT_EQ(found.front().name, name);
  }
}

TEST_F(CityIndexTest, TextsThatFoldToNothingFindNothing) {
  // Each query folds to an empty key: blank, punctuation only, or Chinese only.
  for (const char* query : {"", "   ", "?!", "\xE4\xB8\x8A\xE6\xB5\xB7"})
    EXPECT_TRUE(search_city_index(index, nullptr, query, 7).empty()) << query;
  EXPECT_TRUE(search_city_index(index, nullptr, "alpha", 0).empty());
}

TEST(CityIndexBuildDeathTest, RefusesAPopulatedLineAfterAnUnpopulatedOne) {
  const std::string table = table_of({
      "Alpha\tTestland\t\tEurope/Paris\t5000\talpha\t",
      "Nowhere\tTestland\t\tEurope/Paris\t0\tnowhere\t",
      "Beta\tTestland\t\tEurope/Paris\t4000\tbeta\t",
  });
  EXPECT_DEATH(build_city_index(table, "", {}, ""),
               "city table: populated line 2 after the unpopulated line 1");
}

// Every field, so a scan that found the right name on the wrong row fails.
std::string describe(const std::optional<City>& city) {
  if (!city) return "none";
  return city->name + "|" + city->country + "|" + city->region + "|" + city->zone + "|" +
         city->key + "|" + std::to_string(city->population) + "|" + std::to_string(city->row);
}

TEST(CityForZoneInTable, AnswersAsTheIndexDoes) {
  // Rows before the zone's own lines, a first key that beats an earlier
  // second key, a second key alone, and a zone only unpopulated lines have.
  const std::string table = table_of({
      "Big	Land		Europe/Kiev	900	big	kiev",
      "Short	Land		Europe/Kiev",
      "Kiev	Land		Europe/Kiev	800	kiev	",
      "Other	Land		Europe/Second	700	other	second",
      "Plain	Land	Region	Europe/Plain	600	plain	",
      "Lone	Land		Pacific/Lone	0	lone	",
      "Later	Land		Pacific/Lone		later	",
  });
  struct Fixture {
    const std::string* table;
    const std::string* featured;
  };
  const std::string no_featured;
  const std::vector<std::string> no_zones;
  // The index lookup and the raw-text scan must give the same city for each zone, with featured
  // lines and without, and must agree on absence for unknown zones, the empty zone and a zone with
  // an empty last segment.
  for (const Fixture& fixture : {Fixture{&kTable, &kFeatured}, Fixture{&table, &no_featured}}) {
    const CityIndex index = build_city_index(*fixture.table, *fixture.featured, no_zones, "");
    for (const char* zone : {"America/New_York", "Europe/Zurich", "Asia/Jerusalem", "Europe/Paris",
                             "America/Los_Angeles", "UTC", "Europe/Kiev", "Europe/Second",
                             "Europe/Plain", "Pacific/Lone", "Nowhere/At_All", "", "Europe/"}) {
      EXPECT_EQ(describe(city_for_zone_in_table(*fixture.table, *fixture.featured, zone)),
                describe(city_for_zone(index, zone)))
          << zone;
    }
  }
  EXPECT_EQ(city_for_zone_in_table(table, "", "Europe/Kiev")->name, "Kiev");
  EXPECT_EQ(city_for_zone_in_table(table, "", "Europe/Second")->name, "Other");
  EXPECT_EQ(city_for_zone_in_table(table, "", "Pacific/Lone")->row, 5u);
}

TEST(CityIndexBuild, EmptyTableGivesAnEmptyIndex) {
  // A header-only table gives no rows and a search_text of just the leading line feed.
  CityIndex index =
      build_city_index("name\tcountry\tregion\tzone\tpopulation\tkey\taliases\n", "", {}, "");
  EXPECT_EQ(index.row_count, 0u);
  EXPECT_EQ(index.search_text, "\n");
  EXPECT_TRUE(search_city_index(index, nullptr, "london", 7).empty());
  EXPECT_FALSE(find_city_by_key(index, "london"));
}

}  // namespace
}  // namespace tav

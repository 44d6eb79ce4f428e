// Search and ranking over the built-in data, in English and Arabic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cities/city_index.hpp"
#include "cities/local_index.hpp"
#include "cities/search.hpp"
#include "cities/text_scan.hpp"

namespace tav {
namespace {

std::vector<City> search_en(std::string_view query, std::size_t limit = 7) {
  return search_city_index(city_index(), nullptr, query, limit);
}

std::vector<City> search_ar(std::string_view query, std::size_t limit = 7) {
  return search_city_index(city_index(), local_search_index_for_code("ar"), query, limit);
}

std::vector<std::string> names_of(const std::vector<City>& cities) {
  std::vector<std::string> out;
  for (const City& c : cities) out.push_back(c.name + " (" + c.country + ")");
  return out;
}

TEST(SearchCities, WholeKeysRankAboveLongerNames) {
  std::vector<City> found = search_en("london");
  ASSERT_GE(found.size(), 5u) << ::testing::PrintToString(names_of(found));
  EXPECT_EQ(found[0].name, "London");
  EXPECT_EQ(found[0].country, "United Kingdom");
  EXPECT_EQ(found[1].name, "London");
  EXPECT_EQ(found[1].country, "Canada");
  EXPECT_LT(found[0].row, found[1].row);
  // Then names that start with the query, then names with it as a later word.
  EXPECT_TRUE(found[2].key.starts_with("london")) << found[2].name;
  bool later_word = false;
  for (const City& c : found) later_word = later_word || c.key.find(" london") != std::string::npos;
  EXPECT_TRUE(later_word) << ::testing::PrintToString(names_of(found));
}

TEST(SearchCities, CountryNameGivesItsLargestCities) {
  std::vector<City> found = search_en("india");
  ASSERT_GE(found.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(found[i].country, "India") << found[i].name;
  EXPECT_EQ(found[0].name, "Mumbai");
  EXPECT_LT(found[1].row, found[2].row);
  EXPECT_TRUE(found[3].key.starts_with("india")) << found[3].name;  // "Indianapolis"
}

TEST(SearchCities, FeaturedWordsRankAboveNamePrefixes) {
  std::vector<std::string> expected = {"Mumbai (India)",   "Delhi (India)",   "Bengaluru (India)",
                                       "Chennai (India)",  "Kolkata (India)", "Dublin (Ireland)",
                                       "Istanbul (Turkey)"};
  EXPECT_EQ(names_of(search_en("ist")), expected);
}

TEST(SearchCities, UnpopulatedPlacesFollowRankedRows) {
  std::vector<City> gmt = search_en("gmt");
  ASSERT_EQ(gmt.size(), 2u) << ::testing::PrintToString(names_of(gmt));
  EXPECT_EQ(gmt[0].name, "London");
  EXPECT_EQ(gmt[1].name, "UTC");

  // The UTC line already covers the zone, so no bare-zone entry joins it.
  std::vector<City> utc = search_en("utc");
  ASSERT_EQ(utc.size(), 1u) << ::testing::PrintToString(names_of(utc));
  EXPECT_EQ(utc[0].zone, "UTC");
  EXPECT_EQ(utc[0].row, city_index().row_count + city_index().extras.size() - 1);

  std::vector<City> tel_aviv = search_en("tel aviv");
  ASSERT_GE(tel_aviv.size(), 2u);
  EXPECT_EQ(tel_aviv[0].name, "Tel Aviv");
  EXPECT_LT(tel_aviv[0].row, city_index().row_count);
  EXPECT_EQ(tel_aviv.back().name, "Tel Aviv");
  EXPECT_GE(tel_aviv.back().row, city_index().row_count);
}

TEST(SearchCities, ZoneIdentifiersGiveBareZones) {
  std::vector<City> found = search_en("Asia/Calcutta");
  ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(names_of(found));
  EXPECT_EQ(found[0].name, "Calcutta");
  EXPECT_EQ(found[0].zone, "Asia/Calcutta");
  EXPECT_EQ(found[0].country, "Asia/Calcutta");
  EXPECT_EQ(found[0].key, "asia calcutta");
  EXPECT_EQ(found[0].row, kZoneOnlyRow);
}

TEST(SearchCities, ShortQueriesStayOutOfCountriesAndZones) {
  // "us" is no country key, and two bytes are too few for partial country or zone matches.
  for (const City& c : search_en("us", 50)) {
    EXPECT_NE(c.row, kZoneOnlyRow) << c.name;
    EXPECT_NE(c.name, "New York");
  }
}

TEST(SearchCities, RespectsTheLimit) {
  EXPECT_TRUE(search_en("london", 0).empty());
  EXPECT_EQ(search_en("a", 3).size(), 3u);
  EXPECT_EQ(search_en("san", 20).size(), 20u);
}

TEST(SearchCities, FindsFeaturedCitiesByTheirShownNames) {
  EXPECT_EQ(search_en("Washington DC").at(0).name, "Washington DC");
  EXPECT_EQ(search_en("New York").at(0).name, "New York");
  EXPECT_EQ(search_en("sao paulo").at(0).name, "S\xC3\xA3o Paulo");
  EXPECT_EQ(search_en("bombay").at(0).name, "Mumbai");
}

// Arabic: "لندن" (London), "الهند" (India), "القاهرة" typed as "القاهره" (Cairo).
TEST(SearchCitiesArabic, LocalizedNamesCountriesAndSpellingVariants) {
  std::vector<City> london = search_ar("\xD9\x84\xD9\x86\xD8\xAF\xD9\x86");
  ASSERT_FALSE(london.empty());
  EXPECT_EQ(london[0].name, "London");
  EXPECT_EQ(london[0].country, "United Kingdom");

  std::vector<City> india = search_ar("\xD8\xA7\xD9\x84\xD9\x87\xD9\x86\xD8\xAF");
  ASSERT_GE(india.size(), 3u);
  EXPECT_EQ(india[0].name, "Mumbai");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(india[i].country, "India");

  std::vector<City> cairo = search_ar("\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD9\x87");
  ASSERT_FALSE(cairo.empty());
  EXPECT_EQ(cairo[0].name, "Cairo");

  // Latin queries still reach the main passes in a language with local names.
  EXPECT_EQ(search_ar("tokyo").at(0).name, "Tokyo");
  EXPECT_TRUE(search_ar(" ?! ").empty());
}

// The localized text keeps one name per line: a line break pasted into a
// query must not match the end of one name and the start of the next.
TEST(SearchCitiesArabic, ControlCharactersSeparateWordsInsteadOfJoiningEntries) {
  const LocalSearchIndex& local = *local_search_index_for_code("ar");
  auto entry = [&local](std::size_t i) {
    const std::size_t begin = local.starts[i] + 1;
    const std::size_t end =
        i + 1 < local.starts.size() ? local.starts[i + 1] : local.text.size() - 1;
    return local.text.substr(begin, end - begin);
  };
  for (std::size_t i : {std::size_t{0}, local.starts.size() / 2}) {
    for (const char* separator : {"\n", "\r\n", "\t", "\x01"}) {
      const std::string query = entry(i) + separator + entry(i + 1);
      for (const City& c : search_ar(query, 50)) {
        EXPECT_NE(c.row, local.rows[i]) << i << ": " << c.name;
        EXPECT_NE(c.row, local.rows[i + 1]) << i << ": " << c.name;
      }
    }
  }

  // Between the words of one name a control character works as a space:
  // "دار السلام" (Dar es Salaam).
  const std::string dar = "\xD8\xAF\xD8\xA7\xD8\xB1";
  const std::string salaam = "\xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
  const std::vector<City> spaced = search_ar(dar + " " + salaam);
  ASSERT_FALSE(spaced.empty());
  for (const char* separator : {"\n", " \r\n ", "\t\t"})
    EXPECT_EQ(names_of(search_ar(dar + separator + salaam)), names_of(spaced)) << separator;
}

TEST(SearchCitiesArabic, TwoLetterQueriesUseOnlyTheLocalizedPasses) {
  // "لن" folds to nothing as a key: no bare zones or unpopulated places can follow.
  std::vector<City> found = search_ar("\xD9\x84\xD9\x86", 50);
  ASSERT_FALSE(found.empty());
  for (const City& c : found) EXPECT_LT(c.row, city_index().row_count) << c.name;
}

TEST(WordStart, FindsTheSameAsSpaceAndPrefix) {
  struct Case {
    std::string_view text, prefix;
  };
  const Case cases[] = {
      {"united states", "states"},
      {"united states", "sta"},
      {"united states", "united"},
      {"united states", "nited"},
      {"united states", "tates"},
      {"united states", " states"},
      {"united states", "states x"},
      {"a b", "b"},
      {"a b", "a b"},
      {"ab", "b"},
      {"a  b", " b"},
      {"x", ""},
      {"x y", ""},
      {"", "x"},
      {"bosnia and herzegovina", "and"},
      {"aa aa", "aa aa"},
      {" aa", "aa"},
      {"aa ", "aa"},
  };
  for (const Case& c : cases) {
    std::string naive = " ";
    naive += c.prefix;
    EXPECT_EQ(text_scan::has_word_start(c.text, c.prefix),
              c.text.find(naive) != std::string_view::npos)
        << '"' << c.text << "\" \"" << c.prefix << '"';
  }
}

// A block of text pasted into the field: long, but found as what it folds to.
TEST(SearchCities, LongPastedQueriesFindWhatTheyFoldTo) {
  constexpr std::size_t kMiB = 1 << 20;
  std::string noise;
  while (noise.size() < kMiB) noise += " ?!\t\n-,.";
  EXPECT_EQ(names_of(search_en(noise + "London" + noise)), names_of(search_en("london")));
  EXPECT_EQ(names_of(search_en(noise + "united states" + noise, 20)),
            names_of(search_en("united states", 20)));
  const std::string london_ar = "\xD9\x84\xD9\x86\xD8\xAF\xD9\x86";
  // Localized names keep their punctuation; white space and controls separate.
  std::string blank;
  while (blank.size() < kMiB) blank += " \t\r\n";
  EXPECT_EQ(names_of(search_ar(blank + london_ar + blank)), names_of(search_ar(london_ar)));
  EXPECT_TRUE(search_en(noise).empty());

  // Words that no key, country or zone holds in a row.
  std::string words;
  while (words.size() < kMiB) words += "new york ";
  EXPECT_TRUE(search_en(words).empty());
  std::string words_ar;
  while (words_ar.size() < kMiB) words_ar += london_ar + " ";
  EXPECT_TRUE(search_ar(words_ar).empty());
  // Longer than the whole search text, and a single word.
  EXPECT_TRUE(search_en(std::string(kMiB, 'a')).empty());
}

TEST(QueryPlaceFromCity, CopiesNameZoneAndCountry) {
  City city;
  city.name = "Calcutta";
  city.zone = "Asia/Calcutta";
  QueryPlace bare = query_place_from_city(city);
  EXPECT_EQ(bare.name, "Calcutta");
  EXPECT_EQ(bare.zone, "Asia/Calcutta");
  EXPECT_FALSE(bare.country);
  city.country = "India";
  EXPECT_EQ(query_place_from_city(city).country, "India");
}

}  // namespace
}  // namespace tav

// Names files, long zone names and the localized search index.
#include "cities/names.hpp"

#include <gtest/gtest.h>

#include "cities/city_index.hpp"
#include "cities/local_index.hpp"

namespace tav {
namespace {

// Each text breaks the names file in one way: an array or non-string where a city map or name
// belongs, a country name that is an object, a repeated "cities" key, text after the object, a top
// level that is not an object, an unclosed object, or no text at all. Each must fail the read with
// a message and leave language_names_from with nothing, not a partial result.
TEST(ReadNamesFile, BrokenFilesLeaveNoNames) {
  const char* broken[] = {
      R"({"cities": ["Paris"]})",
      R"({"cities": {"1": 5}})",
      R"({"cities": null})",
      R"({"countries": {"France": {"x": "y"}}})",
      R"({"cities": {}, "cities": {}})",
      R"({"cities": {}} trailing)",
      R"(["cities"])",
      R"({"cities": {"1": "a"})",
      "",
  };
  for (const char* text : broken) {
    NamesFileRead read = read_names_file(text);
    EXPECT_FALSE(read.file) << text;
    EXPECT_FALSE(read.error.empty()) << text;
    LanguageNames names = language_names_from(text);
    EXPECT_TRUE(names.cities.empty() && names.countries.empty() && names.zones.empty()) << text;
  }
}

TEST(ReadNamesFile, ZonesAreReadLeniently) {
  LanguageNames names = language_names_from(R"({
    "extra": {"nested": [1, {"cities": 2}]},
    "extra": "a key the file does not define may repeat",
    "cities": {"+12": "Twelve", "3": "Three", "-1": "Minus", "1.5": "Fraction", " 4": "Space",
               "": "Empty", "4294967295": "Max", "4294967296": "Over"},
    "countries": {"France": "Frankreich"},
    "zones": {
      "Europe/London": {"0": "GMT", "+60": "BST", "1.5": "Fraction", "x": "Letters",
                        "2147483648": "Over", "-2147483648": "Min", "30": 7, "45": {"a": "b"}},
      "Asia/Tokyo": "Japan Time",
      "Bad/Number": 5,
      "Empty/Offsets": {"x": "y"},
      "Asia/Tokyo": "Later wins"
    }
  })");
  // Of the eight city keys only "+12", "3" and "4294967295" are unsigned 32-bit decimals; "-1",
  // "1.5", " 4", the empty key and "4294967296", one past the 32-bit maximum, are dropped without
  // failing the file.
  EXPECT_EQ(names.cities.size(), 3u);
  EXPECT_EQ(names.cities.at(12), "Twelve");
  EXPECT_EQ(names.cities.at(3), "Three");
  EXPECT_EQ(names.cities.at(4294967295u), "Max");
  EXPECT_EQ(names.countries.at("France"), "Frankreich");
  // Three zones remain: Bad/Number is dropped because its value is a number, Empty/Offsets stays
  // as an empty offset list after its only key fails, and the repeated Asia/Tokyo takes the later
  // value.
  ASSERT_EQ(names.zones.size(), 3u);
  EXPECT_EQ(std::get<std::string>(names.zones.at("Asia/Tokyo")), "Later wins");
  // Offset keys keep file order and must fit a signed 32-bit value, so "+60" reads as 60 and
  // -2147483648 stays while 2147483648 goes; fractional and lettered keys and non-string names are
  // dropped.
  ZoneNameByOffset london = {{0, "GMT"}, {60, "BST"}, {-2147483647 - 1, "Min"}};
  EXPECT_EQ(std::get<ZoneNameByOffset>(names.zones.at("Europe/London")), london);
  EXPECT_TRUE(std::get<ZoneNameByOffset>(names.zones.at("Empty/Offsets")).empty());

  // Leading zeros are accepted in a city key, and a "zones" value that is an array gives no zones
  // rather than failing the file.
  LanguageNames zones_as_list =
      language_names_from(R"({"cities": {"0012": "Twelve"}, "zones": []})");
  EXPECT_EQ(zones_as_list.cities.at(12), "Twelve");
  EXPECT_TRUE(zones_as_list.zones.empty());

  // A zone-name table that is not an object names no zones; it is no reading error.
  for (const char* table : {R"("names")", "[1, 2]", "7", "null"}) {
    std::optional<ZoneNames> zones = read_zone_names(table);
    ASSERT_TRUE(zones) << table;
    EXPECT_TRUE(zones->empty()) << table;
  }
}

TEST(ZoneLongNames, ChoosesByOffsetAtTheInstant) {
  const ZoneNames& names = zone_long_names();
  EXPECT_EQ(std::get<std::string>(names.at("UTC")), "Coordinated Universal Time");
  EXPECT_EQ(std::get<std::string>(names.at("America/Denver")), "Mountain Time");
  const Instant july = 1'720'000'000'000;     // 2024-07-03
  const Instant january = 1'705'000'000'000;  // 2024-01-11
  // Jersey follows London's clock.
  EXPECT_EQ(choose_zone_name(names.at("Europe/Jersey"), "Europe/Jersey", july),
            "British Summer Time");
  EXPECT_EQ(choose_zone_name(names.at("Europe/Jersey"), "Europe/Jersey", january),
            "Greenwich Mean Time");
  // An empty offset list has no entry to fit, so no name comes back.
  EXPECT_EQ(choose_zone_name(ZoneNameByOffset{}, "Europe/London", july), std::nullopt);
  // A plain name is returned as it is, whatever the zone and instant.
  EXPECT_EQ(choose_zone_name(ZoneName("Japan Standard Time"), "Asia/Tokyo", july),
            "Japan Standard Time");
}

TEST(LanguageNamesForCode, BuiltInFiles) {
  const LanguageNames& en = language_names_for_code("en");
  // English has no built-in city or country names, only the long zone names, and so no local
  // search index either.
  EXPECT_TRUE(en.cities.empty());
  EXPECT_TRUE(en.countries.empty());
  EXPECT_EQ(en.zones.size(), zone_long_names().size());
  const LanguageNames& ar = language_names_for_code("ar");
  EXPECT_FALSE(ar.cities.empty());
  EXPECT_FALSE(ar.countries.empty());
  EXPECT_EQ(&ar, &language_names_for_code("ar"));  // built once
  // A code without a built-in file gets empty names instead of failing.
  EXPECT_TRUE(language_names_for_code("xx").cities.empty());
  EXPECT_EQ(local_search_index_for_code("en"), nullptr);
}

TEST(LocalSearchIndex, EntriesInRowOrderWithFoldedNames) {
  const std::string table =
      "name\tcountry\tregion\tzone\tpopulation\tkey\taliases\n"
      "Cairo\tEgypt\t\tAfrica/Cairo\t9000000\tcairo\t\n"
      "Giza\tEgypt\t\tAfrica/Cairo\t8000000\tgiza\t\n"
      "Paris\tFrance\t\tEurope/Paris\t2000000\tparis\t\n";
  CityIndex index = build_city_index(table, "", {}, "");
  LanguageNames names;
  names.cities = {{2, "\xD8\xA8\xD8\xA7\xD8\xB1\xD9\x8A\xD8\xB3"},                  // باريس
                  {0, "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9"},  // القاهرة
                  {90000, "X"}};
  names.countries = {{"Egypt", "\xD9\x85\xD8\xB5\xD8\xB1"}, {"France", "\xD9\x8E"}};
  LocalSearchIndex local = build_local_search_index(names, index);
  // Entries follow row order, not the order of names.cities, a row beyond the three-row table such
  // as 90000 still gets one, and "X" is folded to "x".
  EXPECT_EQ(local.rows, (std::vector<std::uint32_t>{0, 2, 90000}));
  EXPECT_EQ(local.text,
            "\n\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD9\x87"  // teh marbuta folded
            "\n\xD8\xA8\xD8\xA7\xD8\xB1\xD9\x8A\xD8\xB3\nx\n");
  // Each start is the offset of the newline before an entry: 0, then 0 + 1 + 14 = 15 after the
  // 14-byte first name, then 15 + 1 + 10 = 26.
  EXPECT_EQ(local.starts, (std::vector<std::uint32_t>{0, 15, 26}));
  ASSERT_EQ(local.countries.size(), 1u);  // France's name folds to nothing
  EXPECT_EQ(local.countries[0].first, 0u);
  // row_at maps a text offset to the entry it falls in: 15, the newline opening the second entry,
  // and 16, its first byte, both give row 2, while 14 is still inside the first entry.
  EXPECT_EQ(local.row_at(16), 2u);
  EXPECT_EQ(local.row_at(15), 2u);
  EXPECT_EQ(local.row_at(14), 0u);
}

}  // namespace
}  // namespace tav

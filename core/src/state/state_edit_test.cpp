/*
 * Tests the functions that build and edit an AppState in memory. default_state and
 * home_city_for_zone turn a system zone into a starting city list, and reset_cities swaps in
 * untagged defaults. remove_city, add_city, add_tag, set_lang and set_copy_lang change a state in
 * place. abc builds a fixture of three UTC cities A, B and C with a chosen home index. names and
 * zones turn a city list into plain strings so gmock matchers can compare it. Most tests run a
 * table of cases in a loop and print each case's input when it fails.
 */
#include "state/state.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tav {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Keeps the order of the cities, so the result can be compared position by position with
// ElementsAre of plain names.
std::vector<std::string> names(const std::vector<CityEntry>& cities) {
  std::vector<std::string> out;
  for (const CityEntry& city : cities) out.push_back(city.name);
  return out;
}

// Keeps the order of the cities; DefaultState compares this list, minus its first entry (the home
// city), with the expected sample zones.
std::vector<std::string> zones(const std::vector<CityEntry>& cities) {
  std::vector<std::string> out;
  for (const CityEntry& city : cities) out.push_back(city.zone);
  return out;
}

// Builds a City, the type add_city takes, with only name and zone set; it is a different type from
// the CityEntry stored in the state.
City table_city(const char* name, const char* zone) {
  City city;
  city.name = name;
  city.zone = zone;
  return city;
}

// The home index is stored exactly as passed, with no range check here, so each caller picks an
// index from 0 to 2.
AppState abc(std::size_t home) {
  AppState state;
  state.cities = {{"A", "UTC", {}}, {"B", "UTC", {}}, {"C", "UTC", {}}};
  state.home = home;
  return state;
}

// The home city comes first, then the five samples minus any sample whose zone equals the home
// zone. For example, Asia/Tokyo as home drops the Tokyo sample and leaves 4 others, 5 cities in
// all. Empty, unknown and path-like zones fall back to UTC, which matches no sample, so all five
// samples stay.
TEST(DefaultState, HomeCityThenTheSamplesOfOtherZones) {
  struct Case {
    const char* system_zone;
    const char* home_zone;
    std::vector<std::string> other_zones;
  };
  const std::vector<std::string> all = {"America/Los_Angeles", "America/New_York", "Europe/London",
                                        "Asia/Kolkata", "Asia/Tokyo"};
  const Case cases[] = {
      {"Europe/Berlin", "Europe/Berlin", all},
      {"Asia/Tokyo",
       "Asia/Tokyo",
       {"America/Los_Angeles", "America/New_York", "Europe/London", "Asia/Kolkata"}},
      {"America/New_York",
       "America/New_York",
       {"America/Los_Angeles", "Europe/London", "Asia/Kolkata", "Asia/Tokyo"}},
      // Legacy names are not mapped, so Bengaluru stays.
      {"Asia/Calcutta", "Asia/Calcutta", all},
      {"", "UTC", all},
      {"Mars/Olympus", "UTC", all},
      {"../../etc/localtime", "UTC", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system_zone);
    const AppState state = default_state(c.system_zone);
    // This is an ASSERT, so a list of the wrong length ends the case before cities[0] and the
    // slice below are used.
    ASSERT_EQ(state.cities.size(), c.other_zones.size() + 1);
    EXPECT_EQ(state.cities[0].zone, c.home_zone);
    EXPECT_TRUE(state.cities[0].tags.empty());
    const std::vector<std::string> all_zones = zones(state.cities);
    // Skips the first zone, the home city, so only the samples are compared, in order.
    EXPECT_EQ(std::vector<std::string>(all_zones.begin() + 1, all_zones.end()), c.other_zones);
    // Every field other than cities must hold its default: home 0, a 12-hour clock, no theme set,
    // the full copy format, lang "auto" and copyLang "app".
    EXPECT_EQ(state.home, 0u);
    EXPECT_TRUE(state.hour12);
    EXPECT_FALSE(state.theme);
    EXPECT_EQ(state.copyFormat, CopyFormat::full);
    EXPECT_EQ(state.lang, "auto");
    EXPECT_EQ(state.copyLang, "app");
  }
}

// With Berlin as home no sample is dropped. That makes index 2 New York and index 5 Tokyo, whose
// preset tags must survive while the home city gets none.
TEST(DefaultState, SampleCitiesKeepTheirTags) {
  const AppState state = default_state("Europe/Berlin");
  EXPECT_EQ(state.cities[0].name, "Berlin");
  EXPECT_THAT(names(state.cities),
              ElementsAre("Berlin", "San Francisco", "New York", "London", "Bengaluru", "Tokyo"));
  EXPECT_THAT(state.cities[2].tags,
              ElementsAre(Tag{TagKind::Person, "Ebrel"}, Tag{TagKind::Team, "Sales"}));
  EXPECT_THAT(state.cities[5].tags, ElementsAre(Tag{TagKind::Person, "Yorvi"}));
}

// A zone found in the city table gives that table's name. Any other valid identifier gives its
// last path part with underscores read as spaces, e.g. America/Port_of_Spain gives "Port of
// Spain". An unknown zone gives a UTC city.
TEST(HomeCityForZone, TheZonesCityElseItsLastPart) {
  struct Case {
    const char* zone;
    CityEntry home;
  };
  const Case cases[] = {
      {"Europe/London", {"London", "Europe/London", {}}},
      {"America/Argentina/Buenos_Aires", {"Buenos Aires", "America/Argentina/Buenos_Aires", {}}},
      {"UTC", {"UTC", "UTC", {}}},
      {"no such zone", {"UTC", "UTC", {}}},
      // No table line uses the older identifier, so its name comes from the identifier.
      {"Asia/Calcutta", {"Calcutta", "Asia/Calcutta", {}}},
      {"America/Port_of_Spain", {"Port of Spain", "America/Port_of_Spain", {}}},
  };
  for (const Case& c : cases) EXPECT_EQ(home_city_for_zone(c.zone), c.home) << c.zone;
}

// Only cities and home are replaced. The old list and home index come back in SavedCities, so a
// caller still holds them after the reset, and settings such as hour12 and lang are kept.
TEST(ResetCities, GivesUntaggedDefaultsAndHandsBackTheOldCities) {
  AppState state = abc(2);
  state.hour12 = false;
  state.lang = "ar";
  state.cities[1].tags.push_back({TagKind::Team, "Ops"});
  // Copied before the reset, so the returned cities can be compared with the exact old list,
  // including the tag added to B.
  const AppState before = state;

  const SavedCities saved = reset_cities(state, "Europe/Berlin");
  EXPECT_EQ(saved.cities, before.cities);
  EXPECT_EQ(saved.home, 2u);
  EXPECT_EQ(state.home, 0u);
  // A Berlin home plus the five samples gives six cities.
  EXPECT_EQ(state.cities.size(), 6u);
  for (const CityEntry& city : state.cities) EXPECT_TRUE(city.tags.empty()) << city.name;
  EXPECT_FALSE(state.hour12);
  EXPECT_EQ(state.lang, "ar");
}

TEST(RemoveCity, KeepsTheSameHomeWherePossible) {
  struct Case {
    std::size_t home;
    std::size_t removed;
    std::vector<std::string> left;
    std::size_t new_home;
  };
  const Case cases[] = {
      {2, 0, {"B", "C"}, 1},  // the home city moves up with its index
      {0, 2, {"A", "B"}, 0},
      {2, 2, {"A", "B"}, 0},       // the last city was home: the first takes over
      {1, 1, {"A", "C"}, 1},       // the home city's successor takes its place
      {1, 3, {"A", "B", "C"}, 1},  // out of range: nothing changes
  };
  for (const Case& c : cases) {
    AppState state = abc(c.home);
    remove_city(state, c.removed);
    EXPECT_THAT(names(state.cities), ElementsAreArray(c.left)) << c.home << " " << c.removed;
    EXPECT_EQ(state.home, c.new_home) << c.home << " " << c.removed;
  }
  // Removing the only city leaves an empty list, and home stays 0 even though it now points at
  // nothing.
  AppState one;
  one.cities = {{"A", "UTC", {}}};
  remove_city(one, 0);
  EXPECT_TRUE(one.cities.empty());
  EXPECT_EQ(one.home, 0u);
}

// add_city matches on name and zone together and returns (found, index). Home is not moved,
// whether the city was found or appended.
TEST(AddCity, FindsTheSameNameAndZoneOrAppends) {
  AppState state = abc(1);
  state.cities[1].zone = "Europe/Paris";
  // B now lies in Europe/Paris, so the call finds index 1, reports true and does not grow the
  // list.
  EXPECT_EQ(add_city(state, table_city("B", "Europe/Paris")), std::make_pair(true, std::size_t{1}));
  EXPECT_EQ(state.cities.size(), 3u);
  // Same name in another zone: a new untagged entry is appended at index 3 and the result is
  // false.
  EXPECT_EQ(add_city(state, table_city("B", "Europe/Rome")), std::make_pair(false, std::size_t{3}));
  EXPECT_EQ(state.cities[3], (CityEntry{"B", "Europe/Rome", {}}));
  EXPECT_EQ(state.home, 1u);
}

// A label is trimmed of Unicode white space at both ends, then cut to 24 characters, counted as
// code points. An empty result is refused and nothing is added. For example, "ab  " plus 21 c's is
// 25 characters, so the cut keeps "ab  " plus 20 c's.
TEST(AddTag, TrimsCutsAndRefuses) {
  struct Case {
    std::string label;
    std::string kept;  // empty: refused
  };
  const Case cases[] = {
      {"  Sales ", "Sales"},
      {"   ", ""},
      {"", ""},
      {"\t\u00A0\u3000\u2028", ""},  // Unicode white space only
      {"\u3000Ops\u00A0", "Ops"},
      {std::string(30, 'a'), std::string(24, 'a')},
      {"ab  " + std::string(21, 'c'), "ab  " + std::string(20, 'c')},
      // Characters, not bytes: 25 two-byte letters keep 24 of them.
      {[] {
         std::string s;
         for (int i = 0; i < 25; ++i) s += "\u00E9";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 24; ++i) s += "\u00E9";
         return s;
       }()},
      // The cut is not trimmed again.
      {std::string(23, 'x') + " y", std::string(23, 'x') + " "},
  };
  // Each case starts from a fresh abc(0) and tags city 1 as a team, so the tags of any earlier
  // case cannot leak in.
  for (const Case& c : cases) {
    AppState state = abc(0);
    const bool added = add_tag(state, 1, TagKind::Team, c.label);
    EXPECT_EQ(added, !c.kept.empty()) << c.label;
    if (added) {
      EXPECT_THAT(state.cities[1].tags, ElementsAre(Tag{TagKind::Team, c.kept}));
    } else {
      EXPECT_TRUE(state.cities[1].tags.empty());
    }
  }
  AppState state = abc(0);
  // Index 3 is one past the last city: the call is refused and no city is created.
  EXPECT_FALSE(add_tag(state, 3, TagKind::Person, "Ann"));
  EXPECT_TRUE(add_tag(state, 0, TagKind::Person, "Ann"));
  EXPECT_TRUE(add_tag(state, 0, TagKind::Person, "Ann"));  // duplicates are allowed
  EXPECT_EQ(state.cities[0].tags.size(), 2u);
}

// set_lang keeps only codes it knows and stores "auto" otherwise; the match is case-sensitive, so
// "EN" is refused. set_copy_lang falls back to "app" instead, and "auto" is not among the values
// it keeps.
TEST(SetLanguage, KeepsBuiltInCodesOnly) {
  AppState state;
  set_lang(state, "ar");
  EXPECT_EQ(state.lang, "ar");
  set_lang(state, "de");
  EXPECT_EQ(state.lang, "auto");
  set_lang(state, "EN");
  EXPECT_EQ(state.lang, "auto");
  set_copy_lang(state, "ar");
  EXPECT_EQ(state.copyLang, "ar");
  set_copy_lang(state, "auto");
  EXPECT_EQ(state.copyLang, "app");
  set_copy_lang(state, "en");
  EXPECT_EQ(state.copyLang, "en");
}

}  // namespace
}  // namespace tav

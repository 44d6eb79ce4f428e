/*
 * Drives parse_time_query through a fixture whose home is London and whose clock stands at 09:00
 * UTC on 3 June 2024, with a fake search that serves a few cities by name prefix and logs every
 * text it is asked. Most tests feed one text and check the start instant in UTC, often only to the
 * minute, along with the headline, home line or gap line. Table tests list the accepted time and
 * day forms, texts that must get no answer, and hostile inputs, and helper tests check single
 * tokens. The last two tests replace the fake with the real city search and localized names.
 */
#include "time_query/time_query.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cities/localized.hpp"
#include "cities/search.hpp"
#include "i18n/language.hpp"

namespace tav {
namespace {

// A small gazetteer standing in for the city search: enough places to show
// how the parser picks them, and a record of what it asked.
struct FakeSearch {
  // Every search text in call order; tests read back() to see the place text the parser sent after
  // it removed the time and day words.
  std::vector<std::string> asked;
  // Seattle and Los Angeles share a zone, so ZoneAbbreviations can show a saved city being chosen
  // over the search result.
  std::vector<QueryPlace> places{
      {"Tokyo", "Asia/Tokyo", "Japan"},
      {"London", "Europe/London", "United Kingdom"},
      {"Paris", "Europe/Paris", "France"},
      {"New York", "America/New_York", "United States"},
      {"Los Angeles", "America/Los_Angeles", "United States"},
      {"Seattle", "America/Los_Angeles", "United States"},
      {"Mumbai", "Asia/Kolkata", "India"},
  };
  // The lambda captures this, so the fixture must outlive the context that holds it. Only the city
  // name is lowercased, so a search text with capitals never matches, and at most limit places
  // come back in list order.
  PlaceSearch callable() {
    return [this](std::string_view text, std::size_t limit) {
      asked.emplace_back(text);
      std::vector<QueryPlace> out;
      for (const auto& p : places) {
        std::string lower;
        for (char c : p.name)
          lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (lower.rfind(std::string(text), 0) == 0 && out.size() < limit) out.push_back(p);
      }
      return out;
    };
  }
};

// Builds a UTC instant from civil fields: at(2024, 6, 3, 9, 0) is 09:00 UTC, which is 10:00 in
// London on summer time and 18:00 in Tokyo.
Instant at(int y, int mo, int d, int h, int mi) {
  return days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * kMsPerDay +
         h * kMsPerHour + mi * kMsPerMinute;
}

struct Fixture : ::testing::Test {
  FakeSearch search;
  QueryContext context;
  // Returns the stored name unchanged, so headlines here show names as stored, even with the
  // Arabic language.
  PlaceLabel label = [](std::string_view name, std::string_view) { return std::string(name); };
  void SetUp() override {
    context.home = {"London", "Europe/London", "United Kingdom"};
    context.search = search.callable();
    context.now = at(2024, 6, 3, 9, 0);  // Monday 3 June 2024, 10:00 in London
    context.hour12 = true;
  }
  std::optional<QueryResult> ask(std::string_view text, const Language& lang = english_language()) {
    return parse_time_query(text, context, lang, label);
  }
};

// It is 18:00 in Tokyo, so tomorrow is 4 June there; 15:00 at UTC+9 is 06:00 UTC, which is 07:00
// in London. There is no gap line because 15:00 exists that day.
TEST_F(Fixture, ThreePmTomorrowTokyo) {
  auto r = ask("3pm tomorrow tokyo");
  ASSERT_TRUE(r);
  EXPECT_EQ(iso_timestamp(r->start), "2024-06-04T06:00:00.000Z");
  EXPECT_EQ(r->end - r->start, kMsPerHour);
  EXPECT_EQ(r->headline, "Tue 4 Jun \u00b7 3:00 PM in Tokyo");
  ASSERT_TRUE(r->home_line);
  EXPECT_EQ(*r->home_line, "Tue 7:00 AM in London");
  EXPECT_FALSE(r->gap_line);
  EXPECT_EQ(r->place.zone, "Asia/Tokyo");
}

// With no place, the time is read at home, so 15:00 BST is 14:00 UTC; there is no home line
// because the answer is the home.
TEST_F(Fixture, TimeAloneAnswersAtHomeWithoutHomeLine) {
  auto r = ask("3pm");
  ASSERT_TRUE(r);
  EXPECT_EQ(iso_timestamp(r->start), "2024-06-03T14:00:00.000Z");
  EXPECT_EQ(r->place.name, "London");
  EXPECT_FALSE(r->home_line);
}

// Local time in Tokyo (UTC+9) for each accepted form on 3 June 2024.
TEST_F(Fixture, TimeForms) {
  struct Case {
    const char* text;
    const char* utc;
  } cases[] = {
      {"3pm tokyo", "2024-06-03T06:00"},       {"3:30pm tokyo", "2024-06-03T06:30"},
      {"3.30p.m. tokyo", "2024-06-03T06:30"},  {"3 pm tokyo", "2024-06-03T06:00"},
      {"3:30 a.m. tokyo", "2024-06-02T18:30"}, {"3:30 tokyo", "2024-06-02T18:30"},
      {"15:30 tokyo", "2024-06-03T06:30"},     {"00:30 tokyo", "2024-06-02T15:30"},
      {"12am tokyo", "2024-06-02T15:00"},      {"12pm tokyo", "2024-06-03T03:00"},
      {"7h tokyo", "2024-06-02T22:00"},        {"7h30 tokyo", "2024-06-02T22:30"},
      {"noon tokyo", "2024-06-03T03:00"},      {"midday tokyo", "2024-06-03T03:00"},
      {"midnight tokyo", "2024-06-02T15:00"},  {"midnight tonight tokyo", "2024-06-03T15:00"},
      {"3PM TOKYO", "2024-06-03T06:00"},       {"3pm, tokyo!", "2024-06-03T06:00"},
      {"3pm\u3000tokyo", "2024-06-03T06:00"},
  };
  // Only the first 16 characters are compared. A bare 3:30 reads as 03:30 Tokyo, which is 18:30
  // UTC the day before; midnight is the start of today (15:00 UTC on 2 June), and midnight tonight
  // is the start of tomorrow.
  for (const auto& c : cases) {
    auto r = ask(c.text);
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(iso_timestamp(r->start).substr(0, 16), c.utc) << c.text;
  }
}

TEST_F(Fixture, TextsWithoutAnAnswer) {
  // Each must get no answer: a bare number, pm after an hour over 12, 24:00, minute 75, am after
  // hour 0, 15.30 with a dot and no suffix, two times or two day words, dates the calendar lacks,
  // an unknown place, a full-width digit, and a long run of words before the time.
  for (const char* text : {
           "",
           "   ",
           "3",
           "3 tokyo",
           "tokyo",
           "13pm tokyo",
           "24:00 tokyo",
           "9:75 tokyo",
           "0:30am",
           "15.30 tokyo",
           "3pm 4pm",
           "3pm today tomorrow",
           "3pm friday monday",
           "9am feb 30 paris",
           "9am feb 30 2025 paris",
           "3pm nowhere",
           "a p",
           "\uff13pm tokyo",  // full-width digit is no time
           "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 3pm",
       }) {
    EXPECT_FALSE(ask(text)) << text;
  }
}

// Days are counted in the place's zone: at 00:00 UTC on 7 June it is already Friday in Tokyo, so
// friday means today, and a day later it means 14 June. Without a year, jan 5 asked on 20 Dec 2025
// goes to 2026, yet dec 15 stays in 2025 although it has passed. Paris at 9am in winter is 08:00
// UTC.
TEST_F(Fixture, Days) {
  struct Case {
    const char* text;
    Instant now;
    const char* utc;
  } cases[] = {
      // Monday 3 June 2024
      {"3pm tmrw tokyo", at(2024, 6, 3, 9, 0), "2024-06-04T06:00"},
      {"3pm tommorow tokyo", at(2024, 6, 3, 9, 0), "2024-06-04T06:00"},
      {"3pm yesterday tokyo", at(2024, 6, 3, 9, 0), "2024-06-02T06:00"},
      {"3pm mon. tokyo", at(2024, 6, 3, 9, 0), "2024-06-03T06:00"},
      // Friday 7 June 2024 in Tokyo: the same weekday is today; Saturday waits six days.
      {"3pm friday tokyo", at(2024, 6, 7, 0, 0), "2024-06-07T06:00"},
      {"3pm friday tokyo", at(2024, 6, 8, 0, 0), "2024-06-14T06:00"},
      // Month and day, with and without a year.
      {"9am jan 5 2027 paris", at(2024, 6, 3, 9, 0), "2027-01-05T08:00"},
      {"9am 5 jan 2027 paris", at(2024, 6, 3, 9, 0), "2027-01-05T08:00"},
      {"9am 5th jan, 2027 paris", at(2024, 6, 3, 9, 0), "2027-01-05T08:00"},
      {"9am jan 5 paris", at(2025, 12, 20, 12, 0), "2026-01-05T08:00"},
      {"9am dec 15 paris", at(2025, 12, 20, 12, 0), "2025-12-15T08:00"},
      // 29 February: the next year that has one.
      {"9am feb 29 paris", at(2026, 6, 1, 12, 0), "2028-02-29T08:00"},
  };
  for (const auto& c : cases) {
    context.now = c.now;
    auto r = ask(c.text);
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(iso_timestamp(r->start).substr(0, 16), c.utc) << c.text;
  }
}

TEST_F(Fixture, DateShowsTheYearOnlyWhenItDiffers) {
  context.now = at(2025, 12, 20, 12, 0);
  auto r = ask("9am jan 5 paris");
  ASSERT_TRUE(r);
  EXPECT_NE(r->headline.find("2026"), std::string::npos) << r->headline;
  r = ask("9am dec 24 paris");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->headline.find("2025"), std::string::npos) << r->headline;
}

// After in and time are dropped, only new york is searched; may has no day number, so it stays in
// the place text, and may paris finds nothing.
TEST_F(Fixture, PlaceText) {
  ASSERT_TRUE(ask("3pm in new york"));
  EXPECT_EQ(search.asked.back(), "new york");
  ASSERT_TRUE(ask("3pm new york time"));
  EXPECT_EQ(search.asked.back(), "new york");
  EXPECT_FALSE(ask("9am may paris"));  // "may" has no day number: it stays in the place
  EXPECT_EQ(search.asked.back(), "may paris");
}

TEST_F(Fixture, ZoneAbbreviations) {
  // No saved city in the zone: the search for the word, then for the zone's city.
  auto r = ask("3pm pst");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->place.zone, "America/Los_Angeles");
  EXPECT_EQ(r->place.name, "Los Angeles");
  // A saved city in that zone wins.
  context.cities = {{"Seattle", "America/Los_Angeles", "United States"}};
  r = ask("3pm p.s.t.");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->place.name, "Seattle");
  // The home wins over saved cities, legacy identifiers compared by their current name.
  context.home = {"Calcutta", "Asia/Calcutta", std::nullopt};
  r = ask("3pm ist");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->place.name, "Calcutta");
  // The home is matched through Asia/Calcutta, and there is no home line because the answer is the
  // home.
  EXPECT_FALSE(r->home_line);
  // Nothing found at all: a place made from the zone.
  search.places.clear();
  r = ask("noon jst");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->place.name, "Tokyo");
  EXPECT_EQ(r->place.zone, "Asia/Tokyo");
  EXPECT_FALSE(r->place.country);
}

// The home is New York at 10:00 EST on 9 March. Tomorrow clocks jump from 2:00 to 3:00, so 2:30
// moves to 3:30 EDT (07:30 UTC). On 3 November 1:30 happens twice, and the earlier one at UTC-4 is
// not counted as a shift.
TEST_F(Fixture, DaylightSavingGapAndFold) {
  context.home = {"New York", "America/New_York", "United States"};
  context.now = at(2024, 3, 9, 15, 0);
  auto r = ask("2:30am tomorrow");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->shifted);
  EXPECT_EQ(iso_timestamp(r->start), "2024-03-10T07:30:00.000Z");
  ASSERT_TRUE(r->gap_line);
  EXPECT_EQ(*r->gap_line, "2:30 AM doesn't exist that day \u2014 showing 3:30 AM");

  context.now = at(2024, 11, 2, 15, 0);
  r = ask("1:30am tomorrow");
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->shifted);
  EXPECT_EQ(iso_timestamp(r->start), "2024-11-03T05:30:00.000Z");  // the first 1:30, still EDT
}

// Only the texts change: the instant is the same, the fixture label keeps the Latin Tokyo, and the
// time has no PM.
TEST_F(Fixture, ArabicTexts) {
  const Language& arabic = language_by_code("ar");
  auto r = ask("3pm tomorrow tokyo", arabic);
  ASSERT_TRUE(r);
  EXPECT_EQ(iso_timestamp(r->start), "2024-06-04T06:00:00.000Z");
  EXPECT_NE(r->headline.find("Tokyo"), std::string::npos);
  EXPECT_EQ(r->headline.find("PM"), std::string::npos) << r->headline;
  ASSERT_TRUE(r->home_line);
}

// The suffix may have a single dot after either letter, but a lone letter, extra letters or
// doubled dots are rejected; day numbers may have an ordinal ending; a year of 2127 or a
// three-digit year fails.
TEST(TimeQueryHelpers, TokenShapes) {
  EXPECT_EQ(am_pm_suffix("am"), AmPm::am);
  EXPECT_EQ(am_pm_suffix("p.m."), AmPm::pm);
  EXPECT_EQ(am_pm_suffix("a.m"), AmPm::am);
  EXPECT_EQ(am_pm_suffix("pm."), AmPm::pm);
  for (const char* bad : {"a", "p", "", "amm", "a..m", "pmx", "m"})
    EXPECT_FALSE(am_pm_suffix(bad)) << bad;
  EXPECT_FALSE(leading_number("123"));
  EXPECT_FALSE(leading_number("x1"));
  EXPECT_EQ(leading_number("12pm")->value, 12);
  EXPECT_EQ(parse_day_number("5th"), 5);
  EXPECT_EQ(parse_day_number("31"), 31);
  EXPECT_FALSE(parse_day_number("5x"));
  EXPECT_EQ(parse_query_year("2027"), 2027);
  EXPECT_FALSE(parse_query_year("2127"));
  EXPECT_FALSE(parse_query_year("207"));
  EXPECT_FALSE(days_from_civil_checked(2025, 2, 29).exists);
  EXPECT_FALSE(days_from_civil_checked(2025, 4, 31).exists);
  EXPECT_TRUE(days_from_civil_checked(2024, 2, 29).exists);
}

// The 200000-letter text is asked alone and then after 3pm, and the log shows at most one search
// across both calls; invalid UTF-8 bytes (given with an explicit length of 11) and 100000 repeats
// of 3pm also get no answer.
TEST_F(Fixture, HostileInputsEndWithoutAnswerOrCrash) {
  std::string long_text(200000, 'a');
  EXPECT_FALSE(ask(long_text));                        // no time
  EXPECT_FALSE(ask(std::string("3pm ") + long_text));  // one bounded search, nothing found
  EXPECT_LE(search.asked.size(), 1u);
  EXPECT_FALSE(ask(std::string("\xff\xfe\xc3 3pm \xe2\x82", 11)));
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "3pm ";
  EXPECT_FALSE(ask(many));
}

// The same questions answered through the real city search and names.
TEST(TimeQueryWithCitySearch, RealPlaces) {
  QueryContext context;
  context.home = {"London", "Europe/London", "United Kingdom"};
  context.search = search_places;
  context.now = at(2024, 6, 3, 9, 0);
  context.hour12 = true;
  const Language& english = english_language();
  auto english_label = [&](std::string_view name, std::string_view zone) {
    return localized_city_name_in(english, name, zone);
  };
  auto r = parse_time_query("3pm tomorrow tokyo", context, english, english_label);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->place.zone, "Asia/Tokyo");
  EXPECT_EQ(r->headline, "Tue 4 Jun \u00b7 3:00 PM in Tokyo");
  EXPECT_EQ(*r->home_line, "Tue 7:00 AM in London");

  r = parse_time_query("9:30 am tomorrow in new york", context, english, english_label);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->place.name, "New York");
  EXPECT_EQ(iso_timestamp(r->start), "2024-06-04T13:30:00.000Z");

  // On Monday 3 June, fri is 7 June, and noon in Los Angeles on summer time (UTC-7) is 19:00 UTC.
  r = parse_time_query("noon fri pst", context, english, english_label);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->place.zone, "America/Los_Angeles");
  EXPECT_EQ(iso_timestamp(r->start), "2024-06-07T19:00:00.000Z");

  EXPECT_FALSE(parse_time_query("3pm zzzzqqq", context, english, english_label));

  // Arabic texts name the place in Arabic.
  const Language& arabic = language_by_code("ar");
  auto arabic_label = [&](std::string_view name, std::string_view zone) {
    return localized_city_name_in(arabic, name, zone);
  };
  r = parse_time_query("3pm tomorrow tokyo", context, arabic, arabic_label);
  ASSERT_TRUE(r);
  // With the Arabic label, the headline has the Arabic name of the city and not the Latin one.
  EXPECT_EQ(r->headline.find("Tokyo"), std::string::npos) << r->headline;
  EXPECT_NE(r->headline.find(arabic_label("Tokyo", "Asia/Tokyo")), std::string::npos)
      << r->headline;
}

// The home keeps its stored name, so an answer for it finds the saved row;
// only the texts show it translated.
TEST(TimeQueryWithCitySearch, TheHomeIsNamedThroughThePlaceLabel) {
  QueryContext context;
  context.home = {"London", "Europe/London", std::nullopt};
  context.search = search_places;
  context.now = at(2024, 6, 3, 9, 0);
  const Language& arabic = language_by_code("ar");
  auto arabic_label = [&](std::string_view name, std::string_view zone) {
    return localized_city_name_in(arabic, name, zone);
  };
  const std::string london = arabic_label("London", "Europe/London");
  ASSERT_NE(london, "London");

  auto r = parse_time_query("3pm", context, arabic, arabic_label);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->place.name, "London");
  EXPECT_NE(r->headline.find(london), std::string::npos) << r->headline;

  r = parse_time_query("3pm tokyo", context, arabic, arabic_label);
  ASSERT_TRUE(r && r->home_line);
  EXPECT_NE(r->home_line->find(london), std::string::npos) << *r->home_line;
  EXPECT_EQ(r->home_line->find("London"), std::string::npos) << *r->home_line;
}

}  // namespace
}  // namespace tav

/*
 * Tests the time_text functions in English and Arabic. They cover clock times on both clocks,
 * hour-tile numbers, dates and day labels across zones and before 1970, and the "now" label. They
 * also cover shared and full ranges, day context around midnight, duration rounding and extremes,
 * zone differences, and the selection summary. Each test builds its instants with at, from a
 * wall-clock time in a zone.
 */
#include "i18n/time_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace tav {
namespace {

const Language& en() { return english_language(); }
const Language& ar() { return language_by_code("ar"); }

Instant at(const char* zone, int year, int month, int day, int hour, int minute) {
  // Keeps only the instant field of resolve_local_time's result.
  return resolve_local_time(zone, year, month, day, hour, minute).instant;
}

// Arabic differences are wrapped so the sign stays with its number in
// right-to-left text: RLM, LRE, sign and number, PDF, unit.
std::string ar_diff(const std::string& signed_number, const std::string& rest) {
  return "\u200F\u202A" + signed_number + "\u202C " + rest;
}

TEST(TimeText, ClockTimesOnBothClocks) {
  struct Case {
    int hour, minute;
    const char* en12;
    const char* en24;
    const char* ar12;
  };
  const Case cases[] = {
      {15, 5, "3:05 PM", "15:05", "3:05 م"},    {0, 30, "12:30 AM", "00:30", "12:30 ص"},
      {12, 0, "12:00 PM", "12:00", "12:00 م"},  {7, 9, "7:09 AM", "07:09", "7:09 ص"},
      {23, 59, "11:59 PM", "23:59", "11:59 م"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_time(c.hour, c.minute, true, en()), c.en12);
    EXPECT_EQ(format_time(c.hour, c.minute, false, en()), c.en24);
    EXPECT_EQ(format_time(c.hour, c.minute, true, ar()), c.ar12);
    // Arabic 24-hour times match the English ones, so the en24 column serves both.
    EXPECT_EQ(format_time(c.hour, c.minute, false, ar()), c.en24);
  }
}

TEST(TimeText, HourNumbers) {
  EXPECT_EQ(format_hour_number(0, true), "12");
  EXPECT_EQ(format_hour_number(0, false), "0");
  EXPECT_EQ(format_hour_number(12, true), "12");
  EXPECT_EQ(format_hour_number(13, true), "1");
  EXPECT_EQ(format_hour_number(13, false), "13");
}

TEST(TimeText, DatesAndDayLabels) {
  // 2026-03-01 is a Sunday, which is weekday 0.
  const LocalParts sunday = local_parts("UTC", at("UTC", 2026, 3, 1, 10, 0));
  EXPECT_EQ(sunday.weekday, 0);
  EXPECT_EQ(format_date(sunday, false, en()), "Sun 1 Mar");
  EXPECT_EQ(format_date(sunday, true, en()), "Sun 1 Mar 2026");
  EXPECT_EQ(format_date(sunday, true, ar()), "الأحد 1 مارس 2026");

  const Instant monday = at("Europe/London", 2024, 6, 3, 9, 0);
  EXPECT_EQ(format_day_nav("Europe/London", monday, en()), "Mon, 3 Jun");
  EXPECT_EQ(format_day_nav("Europe/London", monday, ar()), "الاثنين، 3 يونيو");

  // 23:30 UTC is already the next morning in Tokyo.
  const Instant late = at("UTC", 2024, 6, 3, 23, 30);
  // Tokyo is UTC+9 here: 23:30 + 9 h gives 08:30 on 4 Jun.
  EXPECT_EQ(format_day_nav("Asia/Tokyo", late, en()), "Tue, 4 Jun");
  EXPECT_EQ(format_day_nav("UTC", late, en()), "Mon, 3 Jun");

  // Before 1970 the day still floors to the right weekday: 31 Dec 1969 was a Wednesday.
  EXPECT_EQ(format_day_nav("UTC", -1, en()), "Wed, 31 Dec");
}

TEST(TimeText, NowLabel) {
  const Instant t = at("America/New_York", 2024, 1, 15, 15, 5);
  EXPECT_EQ(format_now_label("America/New_York", t, true, en()), "Now 3:05 PM");
  EXPECT_EQ(format_now_label("America/New_York", t, false, ar()), "الآن 15:05");
}

TEST(RangeText, SharedAmPmOnlyWhereTheLanguageHasIt) {
  const char* zone = "Europe/London";
  const Instant nine = at(zone, 2024, 6, 3, 9, 0);
  const Instant half_eleven = at(zone, 2024, 6, 3, 11, 30);
  const Instant eleven = at(zone, 2024, 6, 3, 11, 0);
  const Instant noon = at(zone, 2024, 6, 3, 12, 0);
  const Instant one_pm = at(zone, 2024, 6, 3, 13, 0);
  const Instant three_pm = at(zone, 2024, 6, 3, 15, 0);
  EXPECT_EQ(format_range(zone, nine, half_eleven, true, en()), "9:00 – 11:30 AM");
  EXPECT_EQ(format_range(zone, one_pm, three_pm, true, en()), "1:00 – 3:00 PM");
  EXPECT_EQ(format_range(zone, nine, half_eleven, false, en()), "09:00 – 11:30");
  // 11:00 and 12:00 lie on different sides of noon, so each end keeps its own AM or PM.
  EXPECT_EQ(format_range(zone, eleven, noon, true, en()), "11:00 AM – 12:00 PM");
  EXPECT_EQ(format_range(zone, nine, half_eleven, true, ar()), "9:00 ص – 11:30 ص");
  // Arabic has no shared 12-hour form, so each end keeps its own word even on the same side of
  // noon.
  EXPECT_FALSE(format_shared_range(9, 0, 11, 30, true, ar()));
}

TEST(RangeText, DayContextAndMidnight) {
  const char* zone = "Europe/London";
  const Instant mon_23 = at(zone, 2024, 6, 3, 23, 0);
  const Instant tue_01 = at(zone, 2024, 6, 4, 1, 0);
  const Instant mon_22 = at(zone, 2024, 6, 3, 22, 0);
  const Instant midnight = at(zone, 2024, 6, 4, 0, 0);
  // The span crosses local midnight, so both ends are named with their weekdays whatever the
  // reference is.
  EXPECT_EQ(format_range_label(zone, mon_23, tue_01, true, mon_22, en()),
            "11:00 PM Mon – 1:00 AM Tue");
  EXPECT_EQ(format_range_label(zone, mon_23, tue_01, false, mon_22, ar()),
            "23:00 الاثنين – 01:00 الثلاثاء");
  // Ending exactly at midnight stays on the start's day.
  EXPECT_EQ(format_range_label(zone, mon_22, midnight, true, mon_22, en()), "10:00 PM – 12:00 AM");
  // The last millisecond is Monday 23:59:59.999, so the span counts as Monday. A Tuesday reference
  // then adds "· Mon".
  EXPECT_EQ(format_range_label(zone, mon_22, midnight, true, tue_01, en()),
            "10:00 PM – 12:00 AM · Mon");
}

TEST(DurationText, RoundsToMinutesAndJoinsParts) {
  struct Case {
    std::int64_t ms;
    const char* en;
    const char* ar;
  };
  // 29,999 ms is below half a minute and gives an empty text; 30,000 ms rounds up to 1 min.
  // Negative spans keep the sign on each part.
  const Case cases[] = {
      {0, "", ""},
      {29'999, "", ""},
      {30'000, "1 min", "دقيقة"},
      {45 * kMsPerMinute, "45 min", "45 دقيقة"},
      {60 * kMsPerMinute, "1 h", "ساعة"},
      {90 * kMsPerMinute, "1 h 30 min", "ساعة و30 دقيقة"},
      {120 * kMsPerMinute, "2 h", "ساعتان"},
      {(3 * 60 + 2) * kMsPerMinute, "3 h 2 min", "3 ساعات ودقيقتان"},
      {-90 * kMsPerMinute, "-1 h -30 min", "ساعة و-30 دقيقة"},
      {-30'000, "-1 min", "دقيقة"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_duration(c.ms, en()), c.en) << c.ms;
    EXPECT_EQ(format_duration(c.ms, ar()), c.ar) << c.ms;
  }
}

TEST(DurationText, ExtremeSpansStayInRange) {
  // Worked through: INT64_MIN / 60,000 is -153722867280912 with rest -55,808, which rounds down to
  // -153722867280913 minutes. That splits into -2562047788015 h and -13 min, with no ms ± 30,000
  // ever formed.
  EXPECT_EQ(format_duration(std::numeric_limits<std::int64_t>::min(), en()),
            "-2562047788015 h -13 min");
  const Instant start = at("UTC", 2024, 6, 3, 9, 0);
  // With an end at the largest instant, only the start of the text is checked.
  EXPECT_THAT(format_selection_summary("UTC", start, std::numeric_limits<Instant>::max(), false,
                                       start, en()),
              ::testing::StartsWith("09:00 – "));
  // A 1 ms span rounds to zero minutes, so the duration is empty and the summary ends with the
  // separator.
  EXPECT_THAT(format_selection_summary("UTC", std::numeric_limits<Instant>::max() - 1,
                                       std::numeric_limits<Instant>::max(), false, start, en()),
              ::testing::EndsWith(" · "));
}

TEST(DiffText, OffsetsBetweenZones) {
  const Instant january = at("UTC", 2024, 1, 15, 10, 0);
  struct Case {
    const char* reference;
    const char* zone;
    const char* en;
    std::string ar;
  };
  // A negative sign is U+2212, not a hyphen. In January, Kolkata is 330 minutes ahead of London,
  // giving hours and minutes. Kathmandu and Kolkata differ by 15 minutes, giving the minutes-only
  // form.
  const Case cases[] = {
      {"Europe/London", "Asia/Tokyo", "+9h", ar_diff("+9", "س")},
      {"Europe/London", "America/New_York", "\u22125h", ar_diff("\u22125", "س")},
      {"Europe/London", "Asia/Kolkata", "+5h 30m", ar_diff("+5", "س 30 د")},
      {"UTC", "Asia/Kathmandu", "+5h 45m", ar_diff("+5", "س 45 د")},
      {"Asia/Kolkata", "Asia/Kathmandu", "+15m", ar_diff("+15", "د")},
      {"Asia/Kathmandu", "Asia/Kolkata", "\u221215m", ar_diff("\u221215", "د")},
      {"Asia/Tokyo", "Asia/Tokyo", "Same time", "نفس الوقت"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_diff(c.reference, c.zone, january, en()), c.en) << c.zone;
    EXPECT_EQ(format_diff(c.reference, c.zone, january, ar()), c.ar) << c.zone;
  }
}

TEST(DiffText, NamesTheWeekdayWhenTheLocalDateDiffers) {
  // Monday 20:00 in London is Tuesday 04:00 in Tokyo (British summer time).
  const Instant t = at("Europe/London", 2024, 6, 3, 20, 0);
  EXPECT_EQ(format_diff("Europe/London", "Asia/Tokyo", t, en()), "+8h · Tue");
  // Swapping the zones flips the sign and names London's Monday instead.
  EXPECT_EQ(format_diff("Asia/Tokyo", "Europe/London", t, en()), "\u22128h · Mon");
  EXPECT_EQ(format_diff("Europe/London", "Asia/Tokyo", t, ar()),
            ar_diff("+8", "س") + " · الثلاثاء");
}

TEST(SummaryText, RangeDateAndDuration) {
  const char* zone = "Europe/London";
  const Instant start = at(zone, 2024, 6, 3, 9, 0);
  const Instant end = at(zone, 2024, 6, 3, 11, 30);
  EXPECT_EQ(format_selection_summary(zone, start, end, true, start, en()),
            "9:00 – 11:30 AM · Mon 3 Jun · 2 h 30 min");
  const Instant next_year = at(zone, 2025, 1, 2, 9, 0);
  // A current time in 2025 differs from the span's 2024, so the date shows the year.
  EXPECT_EQ(format_selection_summary(zone, start, end, false, next_year, en()),
            "09:00 – 11:30 · Mon 3 Jun 2024 · 2 h 30 min");
  EXPECT_EQ(format_selection_summary(zone, start, end, true, start, ar()),
            "9:00 ص – 11:30 ص · الاثنين 3 يونيو · ساعتان و30 دقيقة");
}

}  // namespace
}  // namespace tav

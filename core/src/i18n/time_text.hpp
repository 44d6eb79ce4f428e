#pragma once
// Clock times, hour numbers, dates, day labels, ranges, durations and zone
// differences, written from a language's date words and templates.
//
// Local readings of an instant use the zone's offset at that same instant;
// a span's start and end each use their own.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zone/zone.hpp"
#include "i18n/language.hpp"

namespace tav {

// The placeholder values of one clock time.
struct TimeParts {
  std::string h;   // 12-hour clock, "1" to "12"
  std::string HH;  // "00" to "23"
  std::string mm;  // "00" to "59"
  std::string ap;  // the language's am or pm word
};

// A local date and time read from an instant in a zone.
struct LocalParts {
  std::int32_t year = 1970;
  OffsetMinutes offset = 0;
  std::uint8_t month = 1;  // 1 to 12
  std::uint8_t day = 1;    // 1 to 31
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t weekday = 4;  // 0 = Sunday
};

// The local date and time of the instant in the zone (offset at the instant).
LocalParts local_parts(std::string_view zone, Instant t);
// The local date and time of a wall-clock reading in ms.
LocalParts local_parts_of_reading(Instant local_ms, OffsetMinutes offset);

TimeParts time_parts(int hour, int minute, const Language& language);
// A clock-time template with its {h}, {HH}, {mm} and {ap} filled.
std::string fill_time_template(std::string_view text, TimeParts parts);
std::string format_time(int hour, int minute, bool hour12, const Language& language);
std::string format_time_current(int hour, int minute, bool hour12);
// The number on an hour tile: "12", "1" to "11" on the 12-hour clock, "0" to "23" otherwise.
std::string format_hour_number(int hour, bool hour12);
std::string format_date(const LocalParts& parts, bool show_year, const Language& language);
std::string format_day_nav(std::string_view zone, Instant t, const Language& language);
std::string format_day_nav_current(std::string_view zone, Instant t);
std::string format_now_label(std::string_view zone, Instant t, bool hour12,
                             const Language& language);

// "9:00 – 11:30 AM": only on the 12-hour clock, when the language has the
// form and both ends lie on the same side of noon.
std::optional<std::string> format_shared_range(int start_hour, int start_minute, int end_hour,
                                               int end_minute, bool hour12,
                                               const Language& language);
std::string format_range(std::string_view zone, Instant start, Instant end, bool hour12,
                         const Language& language);
// The range with the day context: the weekday when the span lies on another
// local day than the reference instant, both weekdays when it crosses midnight.
std::string format_range_label(std::string_view zone, Instant start, Instant end, bool hour12,
                               Instant reference, const Language& language);
// Hours and minutes, rounded to the nearest minute; empty below half a minute.
std::string format_duration(std::int64_t ms, const Language& language);
// The zone's difference from the reference zone at the instant, with the
// zone's weekday when its local date differs.
std::string format_diff(std::string_view reference_zone, std::string_view zone, Instant t,
                        const Language& language);
// "9:00 – 11:30 AM · Mon 3 Jun · 2 h 30 min"
std::string format_selection_summary(std::string_view zone, Instant start, Instant end, bool hour12,
                                     Instant now, const Language& language);

}  // namespace tav

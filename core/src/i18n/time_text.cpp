/*
 * Turns instants and hour/minute pairs into display text from a language's date words and format
 * templates. An instant is read by adding the zone's offset at that instant, then splitting the
 * result into a floored day number and a millisecond of that day; hour, minute, weekday and civil
 * date all come from that reading. Clock times are built through time_parts and
 * fill_time_template. Ranges, range labels, durations, zone differences and the selection summary
 * build on format_time and fill_template, and the *_current variants use current_language().
 */
#include "i18n/time_text.hpp"

#include <cstdint>
#include <cstdio>

#include "i18n/messages.hpp"

namespace tav {
namespace {

std::string two_digits(int value) {
  char buffer[16];
  // "%02d" pads 0 to 9 to two digits, so 7 becomes "07"; the buffer has room for any int with its
  // sign.
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

// The local day number (days since 1970-01-01) and millisecond of that day.
struct LocalReading {
  std::int64_t day;
  std::int64_t ms_of_day;
  // The offset used for this reading, in minutes; it is copied into LocalParts.
  OffsetMinutes offset;
};

LocalReading reading_of(Instant local_ms, OffsetMinutes offset) {
  // Floored division keeps ms_of_day in [0, kMsPerDay) for negative times. For example, local_ms =
  // -1 gives day -1 and the last millisecond of that day, which reads as 31 Dec 1969 at 23:59.
  return {floor_div(local_ms, kMsPerDay), floor_mod(local_ms, kMsPerDay), offset};
}

LocalReading read_local(std::string_view zone, Instant t) {
  const OffsetMinutes offset = offset_minutes(zone, t);
  // The offset is widened to 64 bits before it is multiplied into milliseconds.
  return reading_of(add_ms(t, static_cast<std::int64_t>(offset) * kMsPerMinute), offset);
}

int hour_of(const LocalReading& r) { return static_cast<int>(r.ms_of_day / kMsPerHour); }
int minute_of(const LocalReading& r) {
  return static_cast<int>(r.ms_of_day % kMsPerHour / kMsPerMinute);
}

std::size_t weekday_of_day(std::int64_t day) {
  // Day 0 (1970-01-01) was a Thursday, which is index 4 with 0 = Sunday, hence the +4. Flooring
  // keeps earlier days in 0 to 6: day -1 gives 3, Wednesday.
  return static_cast<std::size_t>(floor_mod(day + 4, 7));
}

// The reader guarantees 7 weekday words, so the index is always in range.
const std::string& weekday_word(const Language& language, std::int64_t day) {
  return language.file.date.weekdays[weekday_of_day(day)];
}

LocalParts parts_of(const LocalReading& r) {
  const CivilDate date = civil_from_days(r.day);
  LocalParts parts;
  // year is narrowed to 32 bits, and the other fields to 8 bits.
  parts.year = static_cast<std::int32_t>(date.year);
  parts.offset = r.offset;
  parts.month = static_cast<std::uint8_t>(date.month);
  parts.day = static_cast<std::uint8_t>(date.day);
  parts.hour = static_cast<std::uint8_t>(hour_of(r));
  parts.minute = static_cast<std::uint8_t>(minute_of(r));
  parts.weekday = static_cast<std::uint8_t>(weekday_of_day(r.day));
  return parts;
}

}  // namespace

LocalParts local_parts(std::string_view zone, Instant t) { return parts_of(read_local(zone, t)); }

// local_ms is already the wall-clock reading, so the offset is only stored and is never added
// again.
LocalParts local_parts_of_reading(Instant local_ms, OffsetMinutes offset) {
  return parts_of(reading_of(local_ms, offset));
}

TimeParts time_parts(int hour, int minute, const Language& language) {
  // 0 maps to 12, 12 stays 12 and 13 becomes 1; hours below 12 take the am word.
  const int h12 = hour % 12 == 0 ? 12 : hour % 12;
  const DateWords& words = language.file.date;
  return {std::to_string(h12), two_digits(hour), two_digits(minute),
          hour < 12 ? words.am : words.pm};
}

// parts is taken by value so that its strings can be moved into the arguments.
std::string fill_time_template(std::string_view text, TimeParts parts) {
  return fill_template(text, {{"h", std::move(parts.h)},
                              {"HH", std::move(parts.HH)},
                              {"mm", std::move(parts.mm)},
                              {"ap", std::move(parts.ap)}});
}

std::string format_time(int hour, int minute, bool hour12, const Language& language) {
  const Formats& formats = language.file.formats;
  return fill_time_template(hour12 ? formats.time12 : formats.time24,
                            time_parts(hour, minute, language));
}

std::string format_time_current(int hour, int minute, bool hour12) {
  return format_time(hour, minute, hour12, current_language());
}

std::string format_hour_number(int hour, bool hour12) {
  // On the 24-hour clock there is no padding, so 0 gives "0".
  if (!hour12) return std::to_string(hour);
  return std::to_string(hour % 12 == 0 ? 12 : hour % 12);
}

std::string format_date(const LocalParts& parts, bool show_year, const Language& language) {
  const DateWords& words = language.file.date;
  // An out-of-range month is clamped: 0 gives index 0 and 13 gives index 11. The weekday is taken
  // mod 7, so hand-built LocalParts still pick one of the 12 month and 7 weekday words.
  const std::size_t month = parts.month < 1 ? 0 : parts.month > 12 ? 11 : parts.month - 1u;
  const Formats& formats = language.file.formats;
  return fill_template(show_year ? formats.dateYear : formats.date,
                       {{"wd", words.weekdays[parts.weekday % 7]},
                        {"d", std::to_string(parts.day)},
                        {"mon", words.months[month]},
                        {"yyyy", std::to_string(parts.year)}});
}

std::string format_day_nav(std::string_view zone, Instant t, const Language& language) {
  const LocalParts parts = local_parts(zone, t);
  const DateWords& words = language.file.date;
  // Unlike format_date, the words are indexed without clamping; this relies on local_parts giving
  // a month from 1 to 12 and a weekday from 0 to 6.
  return fill_template(language.file.formats.dayNav, {{"wd", words.weekdays[parts.weekday]},
                                                      {"d", std::to_string(parts.day)},
                                                      {"mon", words.months[parts.month - 1u]}});
}

std::string format_day_nav_current(std::string_view zone, Instant t) {
  return format_day_nav(zone, t, current_language());
}

std::string format_now_label(std::string_view zone, Instant t, bool hour12,
                             const Language& language) {
  const LocalReading r = read_local(zone, t);
  return tr_in(language, "nav.now",
               {{"time", format_time(hour_of(r), minute_of(r), hour12, language)}});
}

std::optional<std::string> format_shared_range(int start_hour, int start_minute, int end_hour,
                                               int end_minute, bool hour12,
                                               const Language& language) {
  const Formats& formats = language.file.formats;
  // The shared form needs the 12-hour clock, a range12Shared template in the language, and both
  // hours on the same side of noon. For example, 11:00 and 12:00 straddle noon, so they get the
  // full range.
  if (!hour12 || !formats.range12Shared || (start_hour < 12) != (end_hour < 12))
    return std::nullopt;
  auto bare = [&](int hour, int minute) {
    return fill_time_template(formats.time12Bare, time_parts(hour, minute, language));
  };
  // The single ap word comes from the end hour; it matches the start's, since both lie on the same
  // side of noon.
  return fill_template(*formats.range12Shared,
                       {{"a", bare(start_hour, start_minute)},
                        {"b", bare(end_hour, end_minute)},
                        {"ap", time_parts(end_hour, end_minute, language).ap}});
}

std::string format_range(std::string_view zone, Instant start, Instant end, bool hour12,
                         const Language& language) {
  const LocalReading s = read_local(zone, start);
  const LocalReading e = read_local(zone, end);
  if (std::optional<std::string> shared =
          format_shared_range(hour_of(s), minute_of(s), hour_of(e), minute_of(e), hour12, language))
    return std::move(*shared);
  // Otherwise each end is written as a full clock time, with its own am/pm word if it has one.
  return fill_template(language.file.formats.range,
                       {{"a", format_time(hour_of(s), minute_of(s), hour12, language)},
                        {"b", format_time(hour_of(e), minute_of(e), hour12, language)}});
}

std::string format_range_label(std::string_view zone, Instant start, Instant end, bool hour12,
                               Instant reference, const Language& language) {
  const LocalReading s = read_local(zone, start);
  // The last millisecond of the span decides its day, so a span ending at
  // local midnight stays on one day.
  const LocalReading last = read_local(zone, add_ms(end, -1));
  const Formats& formats = language.file.formats;
  // A span on one local day gets a weekday only when the reference instant falls on another local
  // day.
  if (s.day == last.day) {
    std::string range = format_range(zone, start, end, hour12, language);
    if (read_local(zone, reference).day == s.day) return range;
    return fill_template(formats.rangeOnDay,
                         {{"range", std::move(range)}, {"wd", weekday_word(language, s.day)}});
  }
  // The end is read at end itself, not end - 1, so a span ending at 01:00 Tuesday shows 1:00 and
  // Tuesday.
  const LocalReading e = read_local(zone, end);
  return fill_template(formats.rangeCrossing,
                       {{"a", format_time(hour_of(s), minute_of(s), hour12, language)},
                        {"wdA", weekday_word(language, s.day)},
                        {"b", format_time(hour_of(e), minute_of(e), hour12, language)},
                        {"wdB", weekday_word(language, e.day)}});
}

std::string format_duration(std::int64_t ms, const Language& language) {
  // Nearest minute, halves away from zero, without forming ms ± 30,000.
  std::int64_t m = ms / kMsPerMinute;
  const std::int64_t rest = ms % kMsPerMinute;
  // Integer division truncates toward zero, and rest keeps the sign of ms. So 90,000 ms gives m =
  // 1 and rest 30,000, rounding up to 2; -30,000 ms gives m = 0 and rest -30,000, rounding down to
  // -1.
  if (rest >= kMsPerMinute / 2) ++m;
  if (rest <= -kMsPerMinute / 2) --m;
  std::string hours;
  if (m >= 60 || m <= -60)
    hours = tr_in(language, "duration.hours", {{"n", std::to_string(m / 60)}});
  std::string minutes;
  if (m % 60 != 0) minutes = tr_in(language, "duration.minutes", {{"n", std::to_string(m % 60)}});
  if (!hours.empty() && !minutes.empty())
    return fill_template(language.file.formats.durationHM,
                         {{"h", std::move(hours)}, {"m", std::move(minutes)}});
  // When m is 0, as for 29,999 ms, both parts are empty and the result is an empty string.
  return hours.empty() ? minutes : hours;
}

std::string format_diff(std::string_view reference_zone, std::string_view zone, Instant t,
                        const Language& language) {
  const Formats& formats = language.file.formats;
  const LocalReading ref = read_local(reference_zone, t);
  const LocalReading here = read_local(zone, t);
  // Both offsets are widened to 64 bits before the subtraction.
  const std::int64_t d = static_cast<std::int64_t>(here.offset) - ref.offset;
  std::string diff;
  if (d == 0) {
    diff = formats.diffSame;
  } else {
    const std::int64_t magnitude = d < 0 ? -d : d;
    const std::int64_t h = magnitude / 60;
    const std::int64_t m = magnitude % 60;
    // Under an hour uses diffM, whole hours use diffH, and anything else uses diffHM. For example,
    // a difference of 330 minutes gives h = 5 and m = 30, so diffHM; a difference of 15 minutes
    // gives diffM.
    const std::string& tmpl = magnitude < 60 ? formats.diffM
                              : m != 0       ? formats.diffHM
                                             : formats.diffH;
    diff = fill_template(tmpl, {{"sign", d > 0 ? formats.signPlus : formats.signMinus},
                                {"h", std::to_string(h)},
                                {"m", std::to_string(m)}});
  }
  // The zone's weekday is added only when its local day differs from the reference zone's.
  if (here.day == ref.day) return diff;
  return fill_template(formats.diffDay,
                       {{"diff", std::move(diff)}, {"wd", weekday_word(language, here.day)}});
}

std::string format_selection_summary(std::string_view zone, Instant start, Instant end, bool hour12,
                                     Instant now, const Language& language) {
  const LocalParts parts = local_parts(zone, start);
  // The year is shown only when the span's start year differs from the current year in the same
  // zone.
  const bool show_year = parts.year != local_parts(zone, now).year;
  // The separator is the same in every language.
  return format_range(zone, start, end, hour12, language) + " \u00b7 " +
         format_date(parts, show_year, language) + " \u00b7 " +
         format_duration(ms_between(start, end), language);
}

}  // namespace tav

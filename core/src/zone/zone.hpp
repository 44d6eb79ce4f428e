#pragma once
// Zone lookup, offsets and the crossings between instants and local clocks.
//
// Instants are milliseconds since 1970-01-01T00:00:00Z; offsets are whole
// minutes east of Greenwich. Every zone goes through one process-wide cache.
#include <absl/time/time.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tav {

using Instant = std::int64_t;        // milliseconds since the epoch
using OffsetMinutes = std::int32_t;  // whole minutes east of Greenwich

inline constexpr Instant kMsPerMinute = 60'000;
inline constexpr Instant kMsPerHour = 3'600'000;
inline constexpr Instant kMsPerDay = 86'400'000;

// A resolved zone: cheap to copy, shares the zone's rules.
using ZoneHandle = absl::TimeZone;

// Absent when the identifier does not resolve (or is not shaped like an IANA name).
std::optional<ZoneHandle> zone_lookup(std::string_view id);

// Whether zone_lookup resolves the identifier, answered without loading the
// zone's rules wherever that can be avoided: every zone of the built-in copy
// resolves, whichever database is in use.
bool zone_resolves(std::string_view id);

// The current identifier for one of the legacy names, else the input itself.
std::string_view canonical_zone_id(std::string_view id);

// The last part of an identifier as words: "America/Los_Angeles" gives "Los Angeles".
std::string zone_place_name(std::string_view id);

// The system's zone: TZ, then the system's own setting, else "UTC".
std::string system_zone_name();

OffsetMinutes zone_offset_at(const ZoneHandle& zone, Instant t);
// 0 when the identifier does not resolve.
OffsetMinutes offset_minutes(std::string_view zone, Instant t);

struct ResolvedTime {
  Instant instant = 0;
  bool shifted = false;  // the asked time fell into a gap
};
ResolvedTime resolve_local_time(std::string_view zone, std::int32_t year, int month, int day,
                                int hour, int minute);

Instant local_midnight(std::string_view zone, Instant t);

// "1970-01-01T00:00:00.000Z"
std::string iso_timestamp(Instant t);

// Floor division helpers used wherever an instant is read as a local date.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  const std::int64_t r = a % b;  // a - floor_div(a, b) * b would overflow near the ends
  return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}
// Rounds towards positive infinity, also for negative values.
constexpr std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return -floor_div(-a, b); }

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d);
struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};
CivilDate civil_from_days(std::int64_t days);

// Saturating arithmetic on instants: values near the ends of the 64-bit range
// must never overflow.
Instant add_ms(Instant t, std::int64_t delta);
// end - start, held at the ends of the range.
std::int64_t ms_between(Instant start, Instant end);

}  // namespace tav

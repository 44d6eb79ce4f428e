/*
 * Resolves time-zone identifiers to absl::TimeZone handles through a process-wide cache, and does
 * millisecond calendar arithmetic on Instant values. zone_lookup checks and loads an identifier,
 * then keeps the outcome, failures included. offset_minutes builds on zone_lookup, so an unknown
 * zone reads as offset 0. resolve_local_time and local_midnight convert between wall-clock and UTC
 * by sampling offsets near the target. days_from_civil and civil_from_days convert between
 * proleptic Gregorian dates and day counts from 1970-01-01, which iso_timestamp uses to format
 * UTC.
 */
#include "engine/zone.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace tav {
namespace {

// One row of the rename table that canonical_zone_id uses to swap old_id for current_id; both
// views point at string literals, so a view taken from the table stays valid for the whole
// program.
struct LegacyPair {
  std::string_view old_id;
  std::string_view current_id;
};

constexpr std::array<LegacyPair, 19> kLegacyZones{{
    {"Africa/Asmera", "Africa/Asmara"},
    {"America/Buenos_Aires", "America/Argentina/Buenos_Aires"},
    {"America/Catamarca", "America/Argentina/Catamarca"},
    {"America/Coral_Harbour", "America/Atikokan"},
    {"America/Cordoba", "America/Argentina/Cordoba"},
    {"America/Godthab", "America/Nuuk"},
    {"America/Indianapolis", "America/Indiana/Indianapolis"},
    {"America/Jujuy", "America/Argentina/Jujuy"},
    {"America/Louisville", "America/Kentucky/Louisville"},
    {"America/Mendoza", "America/Argentina/Mendoza"},
    {"Asia/Calcutta", "Asia/Kolkata"},
    {"Asia/Katmandu", "Asia/Kathmandu"},
    {"Asia/Rangoon", "Asia/Yangon"},
    {"Asia/Saigon", "Asia/Ho_Chi_Minh"},
    {"Atlantic/Faeroe", "Atlantic/Faroe"},
    {"Europe/Kiev", "Europe/Kyiv"},
    {"Pacific/Enderbury", "Pacific/Kanton"},
    {"Pacific/Ponape", "Pacific/Pohnpei"},
    {"Pacific/Truk", "Pacific/Chuuk"},
}};

// Zone identifiers come from outside (state file, TZ); only IANA-shaped names
// may reach the database, so none can name a file path or a "file:" source.
bool is_iana_shaped(std::string_view id) {
  // A leading '/' is refused so an absolute path never passes, and the 128-byte cap bounds the
  // loop.
  if (id.empty() || id.size() > 128 || id.front() == '/') return false;
  std::size_t seg_start = 0;
  // Running i one past the end lets the last segment be checked like the others: "Etc/GMT+5"
  // passes, while "a//b", "a/" and "a/../b" fail on an empty or dot segment.
  for (std::size_t i = 0; i <= id.size(); ++i) {
    if (i == id.size() || id[i] == '/') {
      std::string_view seg = id.substr(seg_start, i - seg_start);
      if (seg.empty() || seg == "." || seg == "..") return false;
      seg_start = i + 1;
      continue;
    }
    char c = id[i];
    // Any other byte, including '.', ':' and '\', rejects the whole identifier.
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '+';
    if (!ok) return false;
  }
  return true;
}

// Shared by every zone_lookup call; the map also stores nullopt for identifiers that failed, so
// once cached a bad name is not checked or loaded again.
struct ZoneCache {
  std::shared_mutex lock;
  std::unordered_map<std::string, std::optional<ZoneHandle>> zones;
};

ZoneCache& zone_cache() {
  static auto* cache = new ZoneCache;  // never freed: lives until exit
  return *cache;
}

// "UTC" is answered without touching the database; any other identifier must pass is_iana_shaped
// before absl::LoadTimeZone sees it, and a failed load yields nullopt rather than whatever absl
// left in tz.
std::optional<ZoneHandle> resolve_uncached(std::string_view id) {
  if (id == "UTC") return absl::UTCTimeZone();
  if (!is_iana_shaped(id)) return std::nullopt;
  absl::TimeZone tz;
  if (!absl::LoadTimeZone(std::string(id), &tz)) return std::nullopt;
  return tz;
}

// The date-time library's supported range, in milliseconds.
constexpr Instant kRangeMin = -377'705'023'201'000;
constexpr Instant kRangeMax = 253'402'207'200'000;

}  // namespace

// Reads under a shared lock and resolves outside any lock, so a slow load never blocks other
// lookups; two threads that miss on the same id may both resolve it, and insert_or_assign lets the
// later result overwrite the earlier one.
std::optional<ZoneHandle> zone_lookup(std::string_view id) {
  ZoneCache& cache = zone_cache();
  std::string key(id);
  {
    std::shared_lock read(cache.lock);
    auto it = cache.zones.find(key);
    if (it != cache.zones.end()) return it->second;
  }
  std::optional<ZoneHandle> result = resolve_uncached(id);
  std::unique_lock write(cache.lock);
  cache.zones.insert_or_assign(std::move(key), result);
  return result;
}

// Returns current_id only when that identifier loads here, otherwise the caller's id unchanged;
// the returned view aliases either the static table or the caller's string.
std::string_view canonical_zone_id(std::string_view id) {
  for (const auto& pair : kLegacyZones) {
    if (pair.old_id == id) return zone_lookup(pair.current_id) ? pair.current_id : id;
  }
  return id;
}

// Leading colons are stripped, so "::Asia/Kolkata" yields "Asia/Kolkata"; an unset, empty or
// unloadable value falls back to "UTC".
std::string system_zone_name() {
  if (const char* tz = std::getenv("TZ")) {
    std::string_view rest(tz);
    while (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    if (!rest.empty() && zone_lookup(rest)) return std::string(rest);
  }
  return "UTC";
}

// Saturates instead of wrapping: add_ms(INT64_MAX - 5, 10) returns INT64_MAX and the mirror case
// returns INT64_MIN, so callers can shift extreme instants by a day safely.
Instant add_ms(Instant t, std::int64_t delta) {
  Instant out;
  if (__builtin_add_overflow(t, delta, &out)) {
    return delta > 0 ? INT64_MAX : INT64_MIN;
  }
  return out;
}

OffsetMinutes zone_offset_at(const ZoneHandle& zone, Instant t) {
  // Flooring toward negative infinity keeps t = -1 in the minute starting at -60000 rather than at
  // 0.
  Instant floored = floor_div(t, kMsPerMinute) * kMsPerMinute;
  // Instants outside the range are evaluated at the epoch instead, so an extreme t gets the zone's
  // offset in force at 1970-01-01.
  if (floored < kRangeMin || floored > kRangeMax) floored = 0;
  absl::TimeZone::CivilInfo info = zone.At(absl::FromUnixMillis(floored));
  std::int64_t seconds = info.offset;
  // Adding 30 before the floored division rounds to the nearest minute with halves going up:
  // +19800 s gives 330, and -17762 s gives floor(-17732 / 60) = -296.
  return static_cast<OffsetMinutes>(floor_div(seconds + 30, 60));
}

OffsetMinutes offset_minutes(std::string_view zone, Instant t) {
  std::optional<ZoneHandle> handle = zone_lookup(zone);
  return handle ? zone_offset_at(*handle, t) : 0;
}

// Years are counted from March so the leap day ends the year; y drops by one for January and
// February. For 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 4 * 146097
// + 135080 - 719468 = 0.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Inverse of days_from_civil on the same March-based eras; floor_div keeps negative counts right,
// so z = -1 gives yoe = 369, doy = 305, mp = 9 and thus 1969-12-31.
CivilDate civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const unsigned d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const unsigned m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return {y + (m <= 2), m, d};
}

ResolvedTime resolve_local_time(std::string_view zone, std::int32_t year, int month, int day,
                                int hour, int minute) {
  const Instant local = days_from_civil(year, static_cast<unsigned>(month),
                                        static_cast<unsigned>(day)) *
                            kMsPerDay +
                        hour * kMsPerHour + minute * kMsPerMinute;
  // Offsets a day either side are the two candidates, and the larger is tried first, so a repeated
  // hour picks the earlier instant: with -420 before and -480 after a change at 09:00 UTC, 01:30
  // local tests 08:30 UTC, finds -420 there and returns it.
  const OffsetMinutes before = offset_minutes(zone, add_ms(local, -kMsPerDay));
  const OffsetMinutes after = offset_minutes(zone, add_ms(local, kMsPerDay));
  const OffsetMinutes hi = std::max(before, after);
  const OffsetMinutes lo = std::min(before, after);
  const Instant at_hi = add_ms(local, -std::int64_t{hi} * kMsPerMinute);
  if (offset_minutes(zone, at_hi) == hi) return {at_hi, false};
  const Instant at_lo = add_ms(local, -std::int64_t{lo} * kMsPerMinute);
  if (offset_minutes(zone, at_lo) == lo) return {at_lo, false};
  // Neither candidate reproduced its own offset, so the wall time fell in a gap: with -480 before
  // and -420 after a change at 10:00 UTC, 02:30 local tests 09:30 UTC (-480) and 10:30 UTC (-420),
  // both mismatches, and the result uses the earlier offset with the flag set.
  return {add_ms(local, -std::int64_t{before} * kMsPerMinute), true};
}

// Shifts t into local time with its own offset, floors to the local day, then converts back with
// the offset found near that midnight rather than at t, so a change between midnight and t is
// taken into account.
Instant local_midnight(std::string_view zone, Instant t) {
  const OffsetMinutes d = offset_minutes(zone, t);
  const Instant local = add_ms(t, std::int64_t{d} * kMsPerMinute);
  const Instant midnight = add_ms(floor_div(local, kMsPerDay) * kMsPerDay, 0);
  const OffsetMinutes second =
      offset_minutes(zone, add_ms(midnight, -std::int64_t{d} * kMsPerMinute));
  return add_ms(midnight, -std::int64_t{second} * kMsPerMinute);
}

// Floored division keeps ms_of_day in [0, 86400000), so t = -1 prints 1969-12-31T23:59:59.999Z;
// the date fields are padded to a minimum width only.
std::string iso_timestamp(Instant t) {
  const std::int64_t days = floor_div(t, kMsPerDay);
  const std::int64_t ms_of_day = floor_mod(t, kMsPerDay);
  const CivilDate date = civil_from_days(days);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<long long>(date.year), date.month, date.day,
                static_cast<long long>(ms_of_day / kMsPerHour),
                static_cast<long long>(ms_of_day / kMsPerMinute % 60),
                static_cast<long long>(ms_of_day / 1000 % 60),
                static_cast<long long>(ms_of_day % 1000));
  return buf;
}

}  // namespace tav

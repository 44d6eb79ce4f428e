#include "zone/zone.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "zone/zone_source.hpp"

namespace tav {
namespace {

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

// Hits compare by string_view so a lookup allocates nothing.
struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};

struct ZoneCache {
  std::shared_mutex lock;
  std::unordered_map<std::string, std::optional<ZoneHandle>, IdHash, std::equal_to<>> zones;
};

ZoneCache& zone_cache() {
  static auto* cache = new ZoneCache;  // never freed: lives until exit
  return *cache;
}

std::optional<ZoneHandle> resolve_uncached(std::string_view id) {
  if (id == "UTC") return absl::UTCTimeZone();
  // Identifiers come from outside (state file, TZ): only IANA-shaped names
  // may reach the database, so none can name a path or a "file:" source.
  if (!is_safe_zone_id(id)) return std::nullopt;
  const ZoneDatabase database = zone_database();
  absl::TimeZone tz;
  if (absl::LoadTimeZone(std::string(id), &tz)) return tz;
  // The system's file exists but does not read (empty, truncated): the
  // built-in copy serves the zone, as it does one the system lacks, so a
  // saved city in it keeps its place.
  if (database == ZoneDatabase::system && builtin_zone_data(id) &&
      absl::LoadTimeZone(builtin_source_name(id), &tz))
    return tz;
  return std::nullopt;
}

// The date-time library's supported range, in milliseconds.
constexpr Instant kRangeMin = -377'705'023'201'000;
constexpr Instant kRangeMax = 253'402'207'200'000;

// The zone the system itself is set to: the /etc/localtime link's target
// below a zoneinfo folder, else the name in /etc/timezone; empty when neither
// names a zone that resolves.
std::string system_setting_zone() {
  char target[4096];
  const ssize_t n = ::readlink("/etc/localtime", target, sizeof target);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof target) {
    const std::string_view name =
        zone_name_from_link_target(std::string_view(target, static_cast<std::size_t>(n)));
    if (!name.empty() && zone_lookup(name)) return std::string(name);
  }
  std::ifstream file("/etc/timezone");
  std::string line;
  if (file && std::getline(file, line)) {
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    if (first != std::string::npos) {
      std::string name = line.substr(first, last - first + 1);
      if (zone_lookup(name)) return name;
    }
  }
  return {};
}

}  // namespace

std::optional<ZoneHandle> zone_lookup(std::string_view id) {
  ZoneCache& cache = zone_cache();
  {
    std::shared_lock read(cache.lock);
    auto it = cache.zones.find(id);
    if (it != cache.zones.end()) return it->second;
  }
  std::optional<ZoneHandle> result = resolve_uncached(id);
  std::unique_lock write(cache.lock);
  cache.zones.insert_or_assign(std::string(id), result);
  return result;
}

bool zone_resolves(std::string_view id) {
  if (id == "UTC") return true;
  if (!is_safe_zone_id(id)) return false;
  ZoneCache& cache = zone_cache();
  {
    std::shared_lock read(cache.lock);
    auto it = cache.zones.find(id);
    if (it != cache.zones.end()) return it->second.has_value();
  }
  if (builtin_zone_data(id)) return true;
  return zone_lookup(id).has_value();
}

std::string_view canonical_zone_id(std::string_view id) {
  for (const auto& pair : kLegacyZones) {
    if (pair.old_id == id) return zone_lookup(pair.current_id) ? pair.current_id : id;
  }
  return id;
}

std::string zone_place_name(std::string_view id) {
  const std::size_t slash = id.rfind('/');
  std::string name(slash == std::string_view::npos ? id : id.substr(slash + 1));
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

std::string system_zone_name() {
  if (const char* tz = std::getenv("TZ")) {
    std::string_view rest(tz);
    while (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    if (!rest.empty() && zone_lookup(rest)) return std::string(rest);
  }
  std::string own = system_setting_zone();
  if (!own.empty()) return own;
  return "UTC";
}

Instant add_ms(Instant t, std::int64_t delta) {
  Instant out;
  if (__builtin_add_overflow(t, delta, &out)) {
    return delta > 0 ? std::numeric_limits<Instant>::max() : std::numeric_limits<Instant>::min();
  }
  return out;
}

std::int64_t ms_between(Instant start, Instant end) {
  std::int64_t length = 0;
  if (__builtin_sub_overflow(end, start, &length)) {
    return end > start ? std::numeric_limits<std::int64_t>::max()
                       : std::numeric_limits<std::int64_t>::min();
  }
  return length;
}

namespace {

Instant mul_ms(std::int64_t count, std::int64_t unit) {
  Instant out;
  if (__builtin_mul_overflow(count, unit, &out)) {
    return (count < 0) != (unit < 0) ? std::numeric_limits<Instant>::min()
                                     : std::numeric_limits<Instant>::max();
  }
  return out;
}

Instant minutes_ms(OffsetMinutes offset) { return std::int64_t{offset} * kMsPerMinute; }

}  // namespace

OffsetMinutes zone_offset_at(const ZoneHandle& zone, Instant t) {
  // Outside the library's range (or past what flooring can represent) the
  // offset at the epoch stands in.
  Instant floored = 0;
  if (__builtin_mul_overflow(floor_div(t, kMsPerMinute), kMsPerMinute, &floored) ||
      floored < kRangeMin || floored > kRangeMax) {
    floored = 0;
  }
  const absl::TimeZone::CivilInfo info = zone.At(absl::FromUnixMillis(floored));
  return static_cast<OffsetMinutes>(floor_div(std::int64_t{info.offset} + 30, 60));
}

OffsetMinutes offset_minutes(std::string_view zone, Instant t) {
  std::optional<ZoneHandle> handle = zone_lookup(zone);
  return handle ? zone_offset_at(*handle, t) : 0;
}

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  const std::int64_t month = m;
  y -= month <= 2;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + std::int64_t{d} - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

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
  const std::int64_t days =
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const Instant local = add_ms(add_ms(mul_ms(days, kMsPerDay), mul_ms(hour, kMsPerHour)),
                               mul_ms(minute, kMsPerMinute));
  const OffsetMinutes before = offset_minutes(zone, add_ms(local, -kMsPerDay));
  const OffsetMinutes after = offset_minutes(zone, add_ms(local, kMsPerDay));
  const OffsetMinutes hi = std::max(before, after);
  const OffsetMinutes lo = std::min(before, after);
  // Where the time exists twice the larger offset, the earlier instant, wins.
  const Instant at_hi = add_ms(local, -minutes_ms(hi));
  if (offset_minutes(zone, at_hi) == hi) return {at_hi, false};
  const Instant at_lo = add_ms(local, -minutes_ms(lo));
  if (offset_minutes(zone, at_lo) == lo) return {at_lo, false};
  // In a gap: read the asked time with the offset in force before the change.
  return {add_ms(local, -minutes_ms(before)), true};
}

Instant local_midnight(std::string_view zone, Instant t) {
  const OffsetMinutes d = offset_minutes(zone, t);
  const Instant local = add_ms(t, minutes_ms(d));
  const Instant midnight = mul_ms(floor_div(local, kMsPerDay), kMsPerDay);
  // Taken where midnight would be if the offset at t held all day, so a day
  // that starts with a clock change begins at the change.
  const OffsetMinutes second = offset_minutes(zone, add_ms(midnight, -minutes_ms(d)));
  return add_ms(midnight, -minutes_ms(second));
}

std::string iso_timestamp(Instant t) {
  const std::int64_t days = floor_div(t, kMsPerDay);
  const std::int64_t ms_of_day = floor_mod(t, kMsPerDay);
  const CivilDate date = civil_from_days(days);
  char buf[64];
  // The sign stands before four zero-padded digits (year -1 is "-0001").
  std::snprintf(
      buf, sizeof buf, "%s%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", date.year < 0 ? "-" : "",
      static_cast<long long>(date.year < 0 ? -date.year : date.year), date.month, date.day,
      static_cast<long long>(ms_of_day / kMsPerHour),
      static_cast<long long>(ms_of_day / kMsPerMinute % 60),
      static_cast<long long>(ms_of_day / 1000 % 60), static_cast<long long>(ms_of_day % 1000));
  return buf;
}

}  // namespace tav

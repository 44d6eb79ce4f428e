/*
 * Tests time-zone lookup, the once-per-process choice between system and built-in zone data,
 * identifier safety, minute offsets, local-time resolution, local midnight and ISO timestamp text.
 * Cases that depend on the database choice derive from FreshProcess and run their body in a child
 * process. There TZDIR points at a scratch folder filled by ScratchDir::put_zone with compiled
 * data copied from the built-in copy. Each child collects failure texts and ends through finish,
 * whose exit status the parent checks. The other cases call the pure functions directly with
 * worked instants built by utc.
 */
#include "zone/zone.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "zone/zone_source.hpp"

namespace tav {
namespace {

namespace fs = std::filesystem;

// The extreme instants: iso_timestamp must print them as years 292278994 and -292275055, and the
// offset and midnight cases check that they saturate rather than overflow.
constexpr Instant kMax = std::numeric_limits<Instant>::max();
constexpr Instant kMin = std::numeric_limits<Instant>::min();

// Milliseconds of a UTC date and time.
Instant utc(int y, int mo, int d, int h = 0, int mi = 0) {
  // Days are counted from 1970-01-01, as the IsoTimestamp cases require; for example utc(1970, 1,
  // 1, 1, 30) is 0 + 3'600'000 + 1'800'000 = 5'400'000.
  return days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * kMsPerDay +
         h * kMsPerHour + mi * kMsPerMinute;
}

// The choice of database is made once per process, so cases that depend on
// it run in a fresh child process: gtest's "threadsafe" death-test style
// re-executes the test binary for the statement.
class FreshProcess : public ::testing::Test {
 protected:
  // Set per case, so only the FreshProcess cases pay for re-executing the binary.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Ends the child process that runs an EXPECT_EXIT statement, turning the collected failures into
// its exit status.
[[noreturn]] void finish(const std::vector<std::string>& failures) {
  // Each failure goes on its own line to stderr, so gtest shows which checks failed when the
  // status is not 0.
  for (const auto& f : failures) std::fprintf(stderr, "%s\n", f.c_str());
  // _Exit skips destructors and atexit handlers, and the status is 0 only for an empty list, which
  // is what ExitedWithCode(0) checks; the empty pattern matches any stderr.
  std::_Exit(failures.empty() ? 0 : 1);
}

// A scratch folder, removed at the end of the test.
struct ScratchDir {
  fs::path root;
  ScratchDir() {
    // mkdtemp rewrites the XXXXXX in place, so it needs the writable buffer of a std::string.
    std::string pattern = (fs::temp_directory_path() / "tav-zone-XXXXXX").string();
    root = mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    // The error_code overload keeps the destructor from throwing when the folder cannot be
    // removed.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // Writes a zone's compiled data (taken from the built-in copy) at a path.
  void put_zone(const fs::path& path, std::string_view zone) const {
    // Creates intermediate folders such as "America" for "America/Los_Angeles".
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    // The source zone must exist in the built-in copy. The path may name another zone, so a file
    // can carry a different zone's data, for example Local/Only holding Tokyo's.
    const std::string_view data = *builtin_zone_data(zone);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
  }
};

// An empty TZDIR offers no system files, yet "UTC" must resolve with offset 0 and must not trigger
// the database choice.
TEST_F(FreshProcess, UtcNeedsNoDatabase) {
  ScratchDir empty;
  EXPECT_EXIT(
      {
        setenv("TZDIR", empty.root.c_str(), 1);
        std::vector<std::string> failures;
        const auto utc_zone = zone_lookup("UTC");
        if (!utc_zone) failures.push_back("UTC did not resolve");
        if (utc_zone && zone_offset_at(*utc_zone, 1'700'000'000'000) != 0)
          failures.push_back("UTC offset");
        if (zone_database_if_chosen()) failures.push_back("UTC made the database be chosen");
        finish(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// With nothing readable under TZDIR, the built-in copy is chosen; -480 and -420 are the winter and
// summer offsets of Los Angeles in minutes.
TEST_F(FreshProcess, BuiltInCopyServesWhenSystemFilesAreMissing) {
  ScratchDir empty;
  EXPECT_EXIT(
      {
        setenv("TZDIR", empty.root.c_str(), 1);
        std::vector<std::string> failures;
        if (!zone_lookup("America/Los_Angeles")) failures.push_back("America/Los_Angeles");
        if (zone_database() != ZoneDatabase::builtin) failures.push_back("not the built-in copy");
        if (offset_minutes("America/Los_Angeles", utc(2024, 1, 15)) != -480)
          failures.push_back("PST");
        if (offset_minutes("America/Los_Angeles", utc(2024, 7, 15)) != -420)
          failures.push_back("PDT");
        // A backward-compatible link and a zone new in 2025.
        if (offset_minutes("US/Pacific", utc(2024, 7, 15)) != -420)
          failures.push_back("US/Pacific");
        if (offset_minutes("America/Coyhaique", utc(2025, 7, 15)) != -180)
          failures.push_back("Coyhaique");
        if (offset_minutes("Asia/Calcutta", utc(2024, 7, 15)) != 330)
          failures.push_back("Asia/Calcutta");
        if (zone_lookup("Mars/Olympus_Mons")) failures.push_back("an unknown name resolved");
        finish(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// Only two files exist under TZDIR. Zones the folder lacks, such as America/Coyhaique and
// Asia/Kolkata, must still come from the built-in copy while the system database stays chosen.
TEST_F(FreshProcess, SystemDatabaseServesAndTheBuiltInCopyFillsItsGaps) {
  // A system copy older than the built-in one: it lacks zones that the city
  // table offers, and a saved city in one of them must still resolve.
  ScratchDir tzdir;
  tzdir.put_zone(tzdir.root / "America/Los_Angeles", "America/Los_Angeles");
  // A name only the system folder has; it resolves with Tokyo's data, so its offset is 540.
  tzdir.put_zone(tzdir.root / "Local/Only", "Asia/Tokyo");
  // The system's own data wins where it has the zone, even when it differs.
  tzdir.put_zone(tzdir.root / "Europe/Paris", "Asia/Tokyo");
  EXPECT_EXIT(
      {
        setenv("TZDIR", tzdir.root.c_str(), 1);
        std::vector<std::string> failures;
        if (!zone_lookup("America/Los_Angeles")) failures.push_back("America/Los_Angeles");
        if (zone_database() != ZoneDatabase::system) failures.push_back("not the system database");
        if (offset_minutes("Local/Only", 0) != 540) failures.push_back("a system-only zone");
        if (offset_minutes("Europe/Paris", 0) != 540) failures.push_back("the system's Paris");
        if (!zone_lookup("America/Coyhaique")) failures.push_back("Coyhaique did not resolve");
        if (offset_minutes("America/Coyhaique", utc(2025, 7, 15)) != -180)
          failures.push_back("Coyhaique");
        if (offset_minutes("Asia/Kolkata", utc(2024, 7, 15)) != 330) failures.push_back("Kolkata");
        if (zone_lookup("Mars/Olympus_Mons")) failures.push_back("an unknown name resolved");
        finish(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// A system copy with damaged files (a disk error, an interrupted package
// update): the zones whose files do not read come from the built-in copy, so
// a saved city in one of them keeps its place.
TEST_F(FreshProcess, BuiltInCopyServesZonesWhoseSystemFilesAreDamaged) {
  // Berlin is left intact, as a control beside the damaged files.
  ScratchDir tzdir;
  tzdir.put_zone(tzdir.root / "America/Los_Angeles", "America/Los_Angeles");
  tzdir.put_zone(tzdir.root / "Europe/Berlin", "Europe/Berlin");
  const std::string_view paris = *builtin_zone_data("Europe/Paris");
  const std::string_view tokyo = *builtin_zone_data("Asia/Tokyo");
  struct Damage {
    const char* zone;
    std::string bytes;
  };
  // Four kinds of damage: half the file, one byte short, zero bytes, and only the four magic
  // bytes. Each zone also exists in the built-in copy, which supplies its offsets.
  const Damage damaged[] = {
      {"Europe/Paris", std::string(paris.substr(0, paris.size() / 2))},  // truncated
      {"Asia/Tokyo", std::string(tokyo.substr(0, tokyo.size() - 1))},    // its last byte gone
      {"Asia/Kolkata", ""},                                              // empty
      {"Asia/Dubai", "TZif"},                                            // a header cut short
  };
  // The bytes are written as they are, with no check, over names in the system folder.
  for (const Damage& d : damaged) {
    fs::create_directories((tzdir.root / d.zone).parent_path());
    std::ofstream(tzdir.root / d.zone, std::ios::binary) << d.bytes;
  }
  // Damaged and in neither copy: still unknown.
  fs::create_directories(tzdir.root / "Local");
  // A header prefix under a name the built-in copy lacks: no copy can serve it, so it must stay
  // unknown.
  std::ofstream(tzdir.root / "Local/Broken", std::ios::binary) << "TZif2";
  EXPECT_EXIT(
      {
        setenv("TZDIR", tzdir.root.c_str(), 1);
        std::vector<std::string> failures;
        if (zone_database() != ZoneDatabase::system) failures.push_back("not the system database");
        if (offset_minutes("Europe/Paris", utc(2024, 1, 15)) != 60) failures.push_back("CET");
        if (offset_minutes("Europe/Paris", utc(2024, 7, 15)) != 120) failures.push_back("CEST");
        if (offset_minutes("Asia/Tokyo", utc(2024, 7, 15)) != 540) failures.push_back("Tokyo");
        if (offset_minutes("Asia/Kolkata", utc(2024, 7, 15)) != 330) failures.push_back("Kolkata");
        if (offset_minutes("Asia/Dubai", utc(2024, 7, 15)) != 240) failures.push_back("Dubai");
        if (offset_minutes("Europe/Berlin", utc(2024, 7, 15)) != 120) failures.push_back("Berlin");
        for (const Damage& d : damaged) {
          // Both the lookup and zone_resolves must answer yes for every damaged zone.
          if (!zone_lookup(d.zone) || !zone_resolves(d.zone))
            failures.push_back(std::string("did not resolve: ") + d.zone);
        }
        if (zone_lookup("Local/Broken")) failures.push_back("Local/Broken resolved");
        // The fallback's own name is no way in for outside identifiers.
        if (zone_lookup(builtin_source_name("Europe/Paris")))
          failures.push_back("the built-in name resolved as an identifier");
        finish(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// zone_resolves must agree with zone_lookup on each kind of identifier. The list covers UTC, a
// system file, a system-only name, a built-in-only zone, a link and an unknown name, plus the
// empty, escaping, "localtime" and trailing-slash forms.
TEST_F(FreshProcess, ResolvesAnswersAsLookupWould) {
  ScratchDir tzdir;
  tzdir.put_zone(tzdir.root / "America/Los_Angeles", "America/Los_Angeles");
  tzdir.put_zone(tzdir.root / "Local/Only", "Asia/Tokyo");
  EXPECT_EXIT(
      {
        setenv("TZDIR", tzdir.root.c_str(), 1);
        std::vector<std::string> failures;
        for (const char* id :
             {"UTC", "America/Los_Angeles", "Local/Only", "Europe/Berlin", "America/Coyhaique",
              "US/Pacific", "Mars/Olympus_Mons", "", "../Local/Only", "localtime", "Local/Only/"}) {
          const bool answered = zone_resolves(id);
          if (answered != zone_lookup(id).has_value())
            failures.push_back(std::string("differs: ") + id);
        }
        finish(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// A miss is remembered: the child writes a valid file for the name after the first lookup, and the
// second lookup must still fail.
TEST_F(FreshProcess, UnresolvedIdentifierStaysUnresolved) {
  ScratchDir tzdir;
  tzdir.put_zone(tzdir.root / "America/Los_Angeles", "America/Los_Angeles");
  EXPECT_EXIT(
      {
        setenv("TZDIR", tzdir.root.c_str(), 1);
        std::vector<std::string> failures;
        if (zone_lookup("Late/Zone")) failures.push_back("resolved before it existed");
        tzdir.put_zone(tzdir.root / "Late/Zone", "Asia/Tokyo");
        if (zone_lookup("Late/Zone")) failures.push_back("the database was asked again");
        finish(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// Every unsafe identifier below names a valid zone file, so only the
// identifier check can keep it from resolving.
TEST_F(FreshProcess, UnsafeIdentifiersReadNoFile) {
  // The layout puts TZDIR two levels under the scratch root, so "../../etc/passwd" taken from
  // TZDIR reaches root/etc/passwd, which holds valid Tokyo data.
  ScratchDir scratch;
  const fs::path tzdir = scratch.root / "share/zoneinfo";
  scratch.put_zone(tzdir / "America/Los_Angeles", "America/Los_Angeles");
  // A valid zone file named "localtime" inside TZDIR itself, so both the bare name and the dotted
  // paths to it point at readable data.
  scratch.put_zone(tzdir / "localtime", "Asia/Tokyo");
  scratch.put_zone(scratch.root / "etc/passwd", "Asia/Tokyo");
  scratch.put_zone(scratch.root / "x", "Asia/Tokyo");
  // An escaping relative path, an absolute path, a "file:" form of it, the bare "localtime" name,
  // and two dotted paths into TZDIR.
  const std::vector<std::string> unsafe = {
      "../../etc/passwd", (scratch.root / "x").string(), "file:" + (scratch.root / "x").string(),
      "localtime",        "America/../localtime",        "./localtime",
  };
  EXPECT_EXIT(
      {
        setenv("TZDIR", tzdir.c_str(), 1);
        setenv("TZ", "Asia/Tokyo", 1);
        std::vector<std::string> failures;
        if (!zone_lookup("America/Los_Angeles")) failures.push_back("the fixture does not resolve");
        for (const auto& id : unsafe) {
          // Any success means a file was read through an identifier that the check should refuse.
          if (zone_lookup(id)) failures.push_back("resolved: " + id);
        }
        finish(failures);
      },
      ::testing::ExitedWithCode(0), "");
}

// The accepted forms carry letters, digits, '_', '-', '+' and '/' between non-empty segments. The
// rejected ones carry empty or dot segments, a leading or trailing slash, a scheme, spaces,
// backslashes, non-ASCII bytes or a NUL; "localtime" and "UTC0" are refused by name.
TEST(ZoneIds, OnlyIanaShapedNamesAreSafe) {
  struct Case {
    std::string_view id;
    bool safe;
  };
  const Case cases[] = {
      {"Europe/Paris", true},
      {"America/Argentina/Buenos_Aires", true},
      {"America/Port-au-Prince", true},
      {"Etc/GMT+5", true},
      {"EST5EDT", true},
      {"", false},
      {"/etc/localtime", false},
      {"../../etc/passwd", false},
      {"Europe/./Paris", false},
      {"Europe//Paris", false},
      {"Europe/Paris/", false},
      {"file:/tmp/x", false},
      {"localtime", false},
      {"UTC0", false},
      {"Fixed/UTC+01:00:00", false},
      {"Europe/Paris ", false},
      {"Europe\\Paris", false},
      {"Europe/Pari\xc3\xa9", false},
      {std::string_view("Europe/Paris\0x", 14), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_safe_zone_id(c.id), c.safe) << c.id;
}

// Matching is case-sensitive: a lower-case legacy name comes back unchanged, as do current,
// unknown and empty names.
TEST(ZoneIds, LegacyNamesMapToCurrentOnes) {
  EXPECT_EQ(canonical_zone_id("Asia/Calcutta"), "Asia/Kolkata");
  EXPECT_EQ(canonical_zone_id("Europe/Kiev"), "Europe/Kyiv");
  EXPECT_EQ(canonical_zone_id("America/Godthab"), "America/Nuuk");
  EXPECT_EQ(canonical_zone_id("asia/calcutta"), "asia/calcutta");
  EXPECT_EQ(canonical_zone_id("Asia/Tokyo"), "Asia/Tokyo");
  EXPECT_EQ(canonical_zone_id(""), "");
}

TEST(ZoneIds, EveryBuiltInNameIsSafe) {
  // Every name the built-in copy serves must also pass the identifier check, or it could never be
  // looked up.
  for (const auto name : builtin_zone_names()) EXPECT_TRUE(is_safe_zone_id(name)) << name;
  // Compares strings, so the order is lexicographic; this holds while releases keep the
  // year-then-letter form.
  EXPECT_GE(builtin_zone_release(), "2025b");
}

// Saves TZ, unsets it to learn the system's own zone name, and restores the old value or absence
// in TearDown, so later tests see the environment unchanged.
class SystemZone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
    unsetenv("TZ");
    own_ = system_zone_name();
  }
  void TearDown() override {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  }
  std::optional<std::string> saved_;
  // Filled in SetUp while TZ is unset; the cases compare against it whenever TZ cannot decide.
  std::string own_;  // the answer without TZ
};

// TZ decides only when, after any leading colons are dropped, it names a zone that resolves. Empty
// values, a lone colon, unknown names, POSIX rule strings and absolute paths all fall back to the
// system's own zone.
TEST_F(SystemZone, TzDecidesWhenItResolves) {
  EXPECT_FALSE(own_.empty());
  EXPECT_TRUE(zone_lookup(own_)) << own_;
  struct Case {
    const char* tz;
    const char* expected;  // nullptr: the system's own zone
  };
  const Case cases[] = {
      {"Europe/Paris", "Europe/Paris"},
      {":Europe/Paris", "Europe/Paris"},
      {":::Europe/Paris", "Europe/Paris"},
      {"UTC", "UTC"},
      {"", nullptr},
      {":", nullptr},
      {"Not/AZone", nullptr},
      {"EST5EDT,M3.2.0,M11.1.0", nullptr},
      {"/usr/share/zoneinfo/Europe/Paris", nullptr},
  };
  for (const auto& c : cases) {
    setenv("TZ", c.tz, 1);
    EXPECT_EQ(system_zone_name(), c.expected ? c.expected : own_) << "TZ=" << c.tz;
  }
}

// The name is what follows a whole "zoneinfo" path segment, with a "posix/" prefix dropped. A
// target with no such segment, or one where zoneinfo is only part of a segment name as in
// "notzoneinfo", gives an empty name.
TEST(SystemZoneLink, NameIsWhatFollowsTheZoneinfoFolder) {
  struct Case {
    std::string_view target, name;
  };
  const Case cases[] = {
      {"/usr/share/zoneinfo/Europe/Paris", "Europe/Paris"},
      {"../usr/share/zoneinfo/America/New_York", "America/New_York"},
      {"/usr/share/zoneinfo/posix/Asia/Tokyo", "Asia/Tokyo"},
      {"zoneinfo/UTC", "UTC"},
      {"/etc/my-zone", ""},
      {"/opt/notzoneinfo/Europe/Paris", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zone_name_from_link_target(c.target), c.name) << c.target;
}

// Unknown and empty zones give 0. The New York cases show -300 in winter and -240 in summer.
TEST(Offsets, WholeMinutesAtAnInstant) {
  struct Case {
    std::string_view zone;
    Instant t;
    OffsetMinutes expected;
  };
  const Case cases[] = {
      {"Asia/Kolkata", utc(2024, 6, 1), 330},
      {"Asia/Tokyo", utc(2024, 6, 1), 540},
      {"America/New_York", utc(2024, 1, 15), -300},
      {"America/New_York", utc(2024, 7, 15), -240},
      {"Nowhere/Zone", utc(2024, 7, 15), 0},
      {"", utc(2024, 7, 15), 0},
      // Historical offsets in seconds round to the nearest minute, halves up.
      {"America/Los_Angeles", utc(1850, 1, 1), -473},  // -7:52:58
      {"Africa/Monrovia", utc(1950, 1, 1), -44},       // -0:44:30
      {"Europe/Amsterdam", utc(1900, 1, 1), 20},       // +0:19:32
      {"Africa/Accra", utc(1800, 1, 1), -1},           // -0:00:52
      // The offset of the minute that holds t: 1 ms before a change still
      // has the old offset.
      {"America/New_York", utc(2024, 3, 10, 7) - 1, -300},
      {"America/New_York", utc(2024, 3, 10, 7), -240},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(offset_minutes(c.zone, c.t), c.expected) << c.zone << " at " << iso_timestamp(c.t);
  }
}

// Past the end of the covered range, the offset in force at 1970-01-01 applies again.
TEST(Offsets, OutsideTheLibraryRangeTheEpochOffsetHolds) {
  // Sydney had no daylight saving in January 1970 (+10) but has it in
  // December 9999 (+11); Los Angeles was on local mean time in -9999.
  constexpr Instant kLast = 253'402'207'200'000;
  // The first covered instant is a whole minute: at it the offset is -473, and 1 ms earlier it is
  // already the epoch offset of -480.
  constexpr Instant kFirstWholeMinute = -377'705'023'200'000;
  // The minute starting at kLast is the last one covered: +660 holds through kLast + 59'999 ms,
  // and from kLast + 60'000 the epoch offset of 600 takes over.
  EXPECT_EQ(offset_minutes("Australia/Sydney", kLast), 660);
  EXPECT_EQ(offset_minutes("Australia/Sydney", kLast + 59'999), 660);
  EXPECT_EQ(offset_minutes("Australia/Sydney", kLast + 60'000), 600);
  EXPECT_EQ(offset_minutes("Australia/Sydney", kMax), 600);
  EXPECT_EQ(offset_minutes("America/Los_Angeles", kFirstWholeMinute), -473);
  EXPECT_EQ(offset_minutes("America/Los_Angeles", kFirstWholeMinute - 1), -480);
  EXPECT_EQ(offset_minutes("America/Los_Angeles", kMin), -480);
}

// Each case gives the instant a local wall time maps to, and whether it fell in a gap.
TEST(LocalTime, GapsAndFolds) {
  struct Case {
    std::string_view zone;
    int y, mo, d, h, mi;
    Instant expected;
    bool shifted;
  };
  const Case cases[] = {
      // Clocks 02:00 -> 03:00: read with the offset before the change.
      {"America/New_York", 2024, 3, 10, 2, 30, utc(2024, 3, 10, 7, 30), true},
      // 01:30 happens twice: the first time (EDT) wins.
      {"America/New_York", 2024, 11, 3, 1, 30, utc(2024, 11, 3, 5, 30), false},
      {"America/New_York", 2024, 3, 10, 12, 0, utc(2024, 3, 10, 16, 0), false},
      {"America/New_York", 2024, 3, 10, 3, 0, utc(2024, 3, 10, 7, 0), false},
      // A half-hour gap (02:00 -> 02:30) and fold (02:00 -> 01:30).
      {"Australia/Lord_Howe", 2024, 10, 6, 2, 15, utc(2024, 10, 5, 15, 45), true},
      {"Australia/Lord_Howe", 2024, 4, 7, 1, 45, utc(2024, 4, 6, 14, 45), false},
      // Southern hemisphere gap, and a zone east of Greenwich.
      {"Pacific/Auckland", 2024, 9, 29, 2, 30, utc(2024, 9, 28, 14, 30), true},
      {"Asia/Tokyo", 2024, 1, 2, 0, 0, utc(2024, 1, 1, 15, 0), false},
      {"Nowhere/Zone", 2024, 1, 2, 9, 0, utc(2024, 1, 2, 9, 0), false},
  };
  for (const auto& c : cases) {
    const ResolvedTime r = resolve_local_time(c.zone, c.y, c.mo, c.d, c.h, c.mi);
    EXPECT_EQ(iso_timestamp(r.instant), iso_timestamp(c.expected)) << c.zone;
    EXPECT_EQ(r.shifted, c.shifted) << c.zone;
  }
}

// Years at the int32 limits saturate to kMax and kMin. Year -9999 lies before the covered range,
// so Tokyo uses its epoch offset of +540, which is nine hours subtracted.
TEST(LocalTime, ExtremeYearsSaturate) {
  EXPECT_EQ(
      resolve_local_time("UTC", std::numeric_limits<std::int32_t>::max(), 12, 31, 23, 59).instant,
      kMax);
  EXPECT_EQ(resolve_local_time("UTC", std::numeric_limits<std::int32_t>::min(), 1, 1, 0, 0).instant,
            kMin);
  EXPECT_EQ(resolve_local_time("Asia/Tokyo", -9999, 1, 1, 0, 0).instant,
            utc(-9999, 1, 1) - 540 * kMsPerMinute);
}

// The result is the instant at which the local day holding t began.
TEST(LocalMidnight, StartOfTheLocalDay) {
  struct Case {
    std::string_view zone;
    Instant t, expected;
  };
  const Case cases[] = {
      {"Asia/Tokyo", utc(2024, 1, 1, 20), utc(2024, 1, 1, 15)},
      {"Asia/Tokyo", utc(2024, 1, 1, 15), utc(2024, 1, 1, 15)},
      {"Asia/Tokyo", utc(2024, 1, 1, 15) - 1, utc(2023, 12, 31, 15)},
      // Clocks change later in the day: the true midnight.
      {"America/New_York", utc(2024, 3, 10, 20), utc(2024, 3, 10, 5)},
      {"America/New_York", utc(2024, 11, 3, 20), utc(2024, 11, 3, 4)},
      // Havana jumps from 00:00 to 01:00: the day starts at the change.
      {"America/Havana", utc(2024, 3, 10, 19), utc(2024, 3, 10, 5)},
      {"Nowhere/Zone", utc(2024, 3, 10, 19), utc(2024, 3, 10)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(iso_timestamp(local_midnight(c.zone, c.t)), iso_timestamp(c.expected)) << c.zone;
  }
}

// The difference is taken in __int128 because midnight minus t could leave the 64-bit range near
// kMin and kMax. The bound is one day plus 15 hours.
TEST(LocalMidnight, EndsOfTheRangeDoNotOverflow) {
  // The sanitizers catch any overflow; the result stays near the asked instant.
  for (const std::string_view zone : {"UTC", "America/Los_Angeles", "Asia/Tokyo"}) {
    for (const Instant t : {kMin, kMin + 1, kMax - 1, kMax}) {
      const __int128 distance = static_cast<__int128>(local_midnight(zone, t)) - t;
      EXPECT_LE(distance < 0 ? -distance : distance, kMsPerDay + 15 * kMsPerHour) << zone;
    }
  }
  // kMin's UTC day began before kMin, so the result clamps to kMin itself.
  EXPECT_EQ(local_midnight("UTC", kMin), kMin);
}

// Negative instants round toward the earlier millisecond: -1 prints as 23:59:59.999 on the
// previous day. Years print with at least four digits and a leading '-' before year 1.
TEST(IsoTimestamp, UtcTextWithMilliseconds) {
  struct Case {
    Instant t;
    std::string_view text;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {1'000'000'000'123, "2001-09-09T01:46:40.123Z"},
      {utc(2024, 2, 29, 23, 59) + 59'999, "2024-02-29T23:59:59.999Z"},
      {utc(9999, 12, 31), "9999-12-31T00:00:00.000Z"},
      {utc(1, 1, 1), "0001-01-01T00:00:00.000Z"},
      {utc(-1, 12, 31), "-0001-12-31T00:00:00.000Z"},
      {kMax, "292278994-08-17T07:12:55.807Z"},
      {kMin, "-292275055-05-16T16:47:04.192Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(iso_timestamp(c.t), c.text);
}

}  // namespace
}  // namespace tav

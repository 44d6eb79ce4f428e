/*
 * Tests the abbreviation table in two ways: the embedded copy and the reader fed small texts.
 * Checks on the embedded table cover its size and order, cover for every zone's January and July
 * offsets, and the zones resolving with only the built-in zone data. Label tests cover
 * abbreviations and computed offset texts, and the data's own "UTC" forms are checked against the
 * computed format. Reader tests pin what a key, an entry or a whole table may be.
 */
#include "abbr/abbr.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "embed.hpp"
#include "zone/zone_source.hpp"

TAV_EMBEDDED(abbreviations_json)

namespace tav {
namespace {

// Midnight UTC of the given civil date plus h hours, in milliseconds: the day count from
// days_from_civil times kMsPerDay.
Instant utc(int y, int mo, int d, int h = 0) {
  return days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * kMsPerDay +
         h * kMsPerHour;
}

TEST(AbbreviationTable, ZonesInFileOrder) {
  const auto& zones = abbreviation_zones();
  // These counts and end zones are pinned to the shipped JSON, so editing the table means updating
  // them.
  ASSERT_EQ(zones.size(), 360u);
  EXPECT_EQ(zones.front(), "Europe/Andorra");
  EXPECT_EQ(zones[1], "Asia/Dubai");
  EXPECT_EQ(zones.back(), "UTC");
  EXPECT_THAT(zones, ::testing::Contains("America/Coyhaique"));
}

// The shipped table must still match the zones' rules: each zone's offsets in
// January and July have an entry.
TEST(AbbreviationTable, CoversEveryZonesCurrentOffsets) {
  for (const auto& zone : abbreviation_zones()) {
    // Mid-January and mid-July fall on opposite sides of both northern and southern
    // daylight-saving seasons, so both offsets of a zone that shifts get checked.
    for (const Instant t : {utc(2025, 1, 15), utc(2025, 7, 15)}) {
      EXPECT_TRUE(zone_abbreviation(zone, offset_minutes(zone, t)))
          << zone << " at " << iso_timestamp(t);
    }
  }
}

TEST(AbbreviationTable, EveryZoneResolvesInTheBuiltInCopy) {
  // The threadsafe style runs the death-test body in a freshly started child, so the setenv below
  // affects only that child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // TZDIR is pointed at a path this test never creates, so lookups in the child cannot find system
  // zone files.
  const std::string empty = (std::filesystem::temp_directory_path() / "tav-no-zoneinfo").string();
  EXPECT_EXIT(
      {
        setenv("TZDIR", empty.c_str(), 1);
        int failures = 0;
        for (const auto& zone : abbreviation_zones()) {
          if (!zone_lookup(zone)) {
            std::fprintf(stderr, "%s\n", zone.c_str());
            ++failures;
          }
        }
        if (zone_database() != ZoneDatabase::builtin) ++failures;
        std::_Exit(failures == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ZoneAbbreviation, ExactIdentifierAndOffset) {
  EXPECT_EQ(zone_abbreviation("Europe/Paris", 60), "CET");
  EXPECT_EQ(zone_abbreviation("Europe/Paris", 120), "CEST");
  EXPECT_EQ(zone_abbreviation("America/Santiago", -180), "CLST");
  // The table has no entry for Paris at offset 0, and it holds no "Asia/Calcutta" even though
  // Asia/Kolkata has IST, so identifiers are matched exactly, case included.
  EXPECT_EQ(zone_abbreviation("Europe/Paris", 0), std::nullopt);
  EXPECT_EQ(zone_abbreviation("Asia/Calcutta", 330), std::nullopt);
  EXPECT_EQ(zone_abbreviation("europe/paris", 60), std::nullopt);
  EXPECT_EQ(zone_abbreviation("Nowhere/Zone", 0), std::nullopt);
}

TEST(ZoneLabel, AbbreviationElseOffset) {
  struct Case {
    std::string_view zone;
    Instant t;
    std::string_view label;
  };
  const Case cases[] = {
      {"UTC", utc(2024, 7, 1), "UTC"},
      {"UTC", 0, "UTC"},
      {"Africa/Abidjan", utc(2024, 7, 1), "GMT"},
      {"Europe/London", utc(2024, 1, 15), "GMT"},
      {"Europe/London", utc(2024, 7, 15), "BST"},
      {"America/New_York", utc(2024, 1, 15), "EST"},
      {"America/New_York", utc(2024, 7, 15), "EDT"},
      {"America/St_Johns", utc(2024, 1, 15), "NST"},
      {"America/St_Johns", utc(2024, 7, 15), "NDT"},
      {"Asia/Kolkata", utc(2024, 7, 15), "IST"},
      {"Asia/Calcutta", utc(2024, 7, 15), "UTC+5:30"},
      {"Asia/Kathmandu", utc(2024, 7, 15), "NPT"},
      {"Asia/Kabul", utc(2024, 7, 15), "UTC+4:30"},
      {"Nowhere/Zone", utc(2024, 7, 15), "UTC"},
      // Zones or offsets the table lacks.
      {"Etc/GMT+3", utc(2024, 7, 15), "UTC\u22123"},
      {"America/Caracas", utc(1960, 1, 1), "UTC\u22124:30"},
      {"Asia/Jakarta", utc(1900, 1, 1), "UTC+7:07"},  // +7:07:12, the table has +7
      {"Africa/Accra", utc(1800, 1, 1), "UTC\u22120:01"},
      {"Pacific/Kiritimati", utc(2024, 7, 15), "UTC+14"},
      {"Pacific/Pago_Pago", utc(2024, 7, 15), "UTC\u221211"},
  };
  for (const auto& c : cases) EXPECT_EQ(zone_label(c.zone, c.t), c.label) << c.zone;
}

// The table's label forms are data that must read exactly as computed
// labels do: U+2212 for minus, minutes only when not zero.
TEST(AbbreviationTable, LabelFormsAreWrittenLikeComputedLabels) {
  // Plain parse without the strict reader; every entry is assumed to be an object of strings, as
  // get<std::string> throws otherwise.
  const auto table = nlohmann::ordered_json::parse(embedded::abbreviations_json());
  int label_forms = 0;
  for (const auto& [zone, entry] : table.items()) {
    for (const auto& [key, text] : entry.items()) {
      const std::string value = text.get<std::string>();
      // rfind at position 0 is a prefix test: only values spelt as computed labels are checked.
      if (value.rfind("UTC", 0) != 0) continue;
      ++label_forms;
      const int o = std::stoi(key);
      char expected[32];
      if (o == 0) {
        std::snprintf(expected, sizeof expected, "UTC");
      } else if (o % 60 == 0) {
        std::snprintf(expected, sizeof expected, "UTC%s%d", o > 0 ? "+" : "\u2212",
                      std::abs(o) / 60);
      } else {
        std::snprintf(expected, sizeof expected, "UTC%s%d:%02d", o > 0 ? "+" : "\u2212",
                      std::abs(o) / 60, std::abs(o) % 60);
      }
      EXPECT_EQ(value, expected) << zone;
    }
  }
  // The lower bound keeps the test from passing vacuously if the label forms vanished from the
  // data.
  EXPECT_GT(label_forms, 173);
}

TEST(AbbreviationTable, ReadFromTextKeepsFileOrderAndRejectsWhatIsNoTable) {
  std::string error;
  const std::optional<AbbreviationTable> table = read_abbreviation_table(
      R"({"Z/B": {"60": "B1", "x": "skipped"}, "Z/A": {"-300": "A1"}, "Z/C": 5})", &error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->zones, (std::vector<std::string>{"Z/B", "Z/A", "Z/C"}));
  EXPECT_EQ(table->by_zone.at("Z/B"), (AbbreviationTable::List{{60, "B1"}}));
  EXPECT_EQ(table->by_zone.at("Z/A"), (AbbreviationTable::List{{-300, "A1"}}));
  EXPECT_TRUE(table->by_zone.at("Z/C").empty());

  // A repeated zone key, an array, truncated text and empty text are each refused, and each with a
  // message.
  for (const char* text : {R"({"Z/A": {}, "Z/A": {}})", R"(["Z/A"])", "{", ""}) {
    error.clear();
    EXPECT_FALSE(read_abbreviation_table(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(AbbreviationEntry, MalformedEntriesAreSkipped) {
  const auto entry = nlohmann::ordered_json::parse(R"({
    "60": "CET", "+120": "CEST", "-300": "EST", "0": "GMT", "-2147483648": "LOW",
    "": "x", "+": "x", "-": "x", "6a": "x", "+-5": "x", " 60": "x", "60 ": "x",
    "2147483648": "x", "1.5": "x", "90": 5, "100": null
  })");
  using Pairs = std::vector<std::pair<OffsetMinutes, std::string>>;
  EXPECT_EQ(
      parse_abbreviation_entry(entry),
      (Pairs{{60, "CET"}, {120, "CEST"}, {-300, "EST"}, {0, "GMT"}, {-2147483647 - 1, "LOW"}}));
  // A value that is not an object gives an empty list rather than an error.
  EXPECT_TRUE(parse_abbreviation_entry(nlohmann::ordered_json::parse(R"(["60"])")).empty());
  EXPECT_TRUE(parse_abbreviation_entry(nlohmann::ordered_json::parse(R"("CET")")).empty());
}

}  // namespace
}  // namespace tav

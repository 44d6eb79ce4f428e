/*
 * Builds the zone-abbreviation table once from the embedded JSON and answers lookups from it.
 * table() reads the text through read_abbreviation_table on first use, which goes through the
 * strict JSON reader and keeps both the zones in file order and each zone's (offset, text) pairs,
 * reachable by zone id. zone_abbreviation looks for an exact offset in one zone's pairs, and
 * zone_label uses that before falling back to "UTC" or a computed offset text. init_abbreviations
 * only forces the build, so a bad embedded table stops the program at that call.
 */
#include "abbr/abbr.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "embed.hpp"
#include "zone/fatal.hpp"
#include "json/strict_json.hpp"

TAV_EMBEDDED(abbreviations_json)

namespace tav {
namespace {

using AbbreviationList = AbbreviationTable::List;

// The table nests two levels (zones, then offsets); a little room is left
// for a later form of the file.
constexpr int kMaxNesting = 8;

const AbbreviationTable& table() {
  // The function-local static is initialised once, and C++ makes that initialisation thread-safe;
  // a table that fails to read ends the program through fatal_invariant instead of leaving an
  // empty table.
  static const AbbreviationTable* built = [] {
    std::string error;
    std::optional<AbbreviationTable> read =
        read_abbreviation_table(embedded::abbreviations_json(), &error);
    if (!read) fatal_invariant("abbreviations.json is valid JSON: " + error);
    return new AbbreviationTable(std::move(*read));  // never freed: lives until exit
  }();
  return *built;
}

}  // namespace

std::optional<OffsetMinutes> parse_offset_key(std::string_view key) {
  // A leading '-' is kept for from_chars, which accepts a minus but not a plus, so "+60" is parsed
  // from "60" and "-300" from the whole key; "+-5" leaves "-5", whose '-' fails the digit check
  // below.
  const bool negative = !key.empty() && key.front() == '-';
  std::string_view digits = key;
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Parsing the minus together with the digits lets "-2147483648" fit, where parsing the digits
  // alone and negating would overflow.
  const std::string_view number = negative ? key : digits;
  OffsetMinutes value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars reports result_out_of_range for "2147483648", so a key just past the 32-bit range
  // is rejected rather than wrapped.
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

AbbreviationList parse_abbreviation_entry(const nlohmann::ordered_json& value) {
  AbbreviationList list;
  if (!value.is_object()) return list;
  // ordered_json's items() walks keys in object order, so the pairs keep the file's order.
  for (const auto& [key, text] : value.items()) {
    const std::optional<OffsetMinutes> offset = parse_offset_key(key);
    if (!offset || !text.is_string()) continue;
    list.emplace_back(*offset, text.get<std::string>());
  }
  return list;
}

// Parses keeping key order; a key given twice in one object is an error,
// which the library would otherwise settle silently.
std::optional<AbbreviationTable> read_abbreviation_table(std::string_view text,
                                                         std::string* error) {
  StrictJson parsed = parse_strict_json(text, kMaxNesting);
  if (!parsed.value) {
    if (error) *error = parsed.error;
    return std::nullopt;
  }
  if (!parsed.value->is_object()) {
    if (error) *error = "not an object";
    return std::nullopt;
  }
  AbbreviationTable out;
  out.zones.reserve(parsed.value->size());
  for (const auto& [zone, value] : parsed.value->items()) {
    // The zone is recorded in both containers: zones keeps file order for abbreviation_zones,
    // by_zone serves lookups.
    out.zones.push_back(zone);
    out.by_zone.insert_or_assign(zone, parse_abbreviation_entry(value));
  }
  return out;
}

void init_abbreviations() { table(); }

std::optional<std::string_view> zone_abbreviation(std::string_view zone, OffsetMinutes offset) {
  const AbbreviationTable& t = table();
  const auto it = t.by_zone.find(zone);
  if (it == t.by_zone.end()) return std::nullopt;
  // A linear scan in which the first pair with the exact offset wins; tables hold only a few pairs
  // per zone.
  for (const auto& [entry_offset, text] : it->second) {
    if (entry_offset == offset) return std::string_view(text);
  }
  return std::nullopt;
}

std::string zone_label(std::string_view zone, Instant t) {
  const OffsetMinutes offset = offset_minutes(zone, t);
  if (const auto abbreviation = zone_abbreviation(zone, offset)) return std::string(*abbreviation);
  // Without this case a zero offset would read "UTC+0" from utc_offset_text.
  if (offset == 0) return "UTC";
  return utc_offset_text(offset);
}

std::string utc_offset_text(OffsetMinutes offset) {
  // Widening before llabs keeps the magnitude of the most negative 32-bit offset from overflowing.
  const std::int64_t magnitude = std::llabs(std::int64_t{offset});
  std::string text = offset < 0 ? "UTC\u2212" : "UTC+";
  text += std::to_string(magnitude / 60);
  // -210 gives magnitude 210: hours 3, minutes 30, so "UTC−3:30"; an offset of 5 gives "UTC+0:05"
  // through the zero pad.
  if (const std::int64_t minutes = magnitude % 60; minutes != 0) {
    text += ':';
    if (minutes < 10) text += '0';
    text += std::to_string(minutes);
  }
  return text;
}

const std::vector<std::string>& abbreviation_zones() { return table().zones; }

}  // namespace tav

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

struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};

using AbbreviationList = std::vector<std::pair<OffsetMinutes, std::string>>;

struct AbbreviationTable {
  std::vector<std::string> zones;  // file order
  std::unordered_map<std::string, AbbreviationList, IdHash, std::equal_to<>> by_zone;
};

// The table nests two levels (zones, then offsets); a little room is left
// for a later form of the file.
constexpr int kMaxNesting = 8;

// Parses keeping key order; a key given twice in one object is an error,
// which the library would otherwise settle silently.
nlohmann::ordered_json parse_table(std::string_view text) {
  StrictJson parsed = parse_strict_json(text, kMaxNesting);
  if (!parsed.value) fatal_invariant("abbreviations.json is valid JSON: " + parsed.error);
  if (!parsed.value->is_object())
    fatal_invariant("abbreviations.json is valid JSON: not an object");
  return std::move(*parsed.value);
}

const AbbreviationTable& table() {
  static const AbbreviationTable* built = [] {
    auto* out = new AbbreviationTable;  // never freed: lives until exit
    const nlohmann::ordered_json parsed = parse_table(embedded::abbreviations_json());
    out->zones.reserve(parsed.size());
    for (const auto& [zone, value] : parsed.items()) {
      out->zones.push_back(zone);
      out->by_zone.insert_or_assign(zone, parse_abbreviation_entry(value));
    }
    return out;
  }();
  return *built;
}

}  // namespace

std::optional<OffsetMinutes> parse_offset_key(std::string_view key) {
  const bool negative = !key.empty() && key.front() == '-';
  std::string_view digits = key;
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  const std::string_view number = negative ? key : digits;
  OffsetMinutes value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

AbbreviationList parse_abbreviation_entry(const nlohmann::ordered_json& value) {
  AbbreviationList list;
  if (!value.is_object()) return list;
  for (const auto& [key, text] : value.items()) {
    const std::optional<OffsetMinutes> offset = parse_offset_key(key);
    if (!offset || !text.is_string()) continue;
    list.emplace_back(*offset, text.get<std::string>());
  }
  return list;
}

void init_abbreviations() { table(); }

std::optional<std::string_view> zone_abbreviation(std::string_view zone, OffsetMinutes offset) {
  const AbbreviationTable& t = table();
  const auto it = t.by_zone.find(zone);
  if (it == t.by_zone.end()) return std::nullopt;
  for (const auto& [entry_offset, text] : it->second) {
    if (entry_offset == offset) return std::string_view(text);
  }
  return std::nullopt;
}

std::string zone_label(std::string_view zone, Instant t) {
  const OffsetMinutes offset = offset_minutes(zone, t);
  if (const auto abbreviation = zone_abbreviation(zone, offset)) return std::string(*abbreviation);
  if (offset == 0) return "UTC";
  return utc_offset_text(offset);
}

std::string utc_offset_text(OffsetMinutes offset) {
  const std::int64_t magnitude = std::llabs(std::int64_t{offset});
  std::string text = offset < 0 ? "UTC\u2212" : "UTC+";
  text += std::to_string(magnitude / 60);
  if (const std::int64_t minutes = magnitude % 60; minutes != 0) {
    text += ':';
    if (minutes < 10) text += '0';
    text += std::to_string(minutes);
  }
  return text;
}

const std::vector<std::string>& abbreviation_zones() { return table().zones; }

}  // namespace tav

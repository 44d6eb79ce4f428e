#pragma once
// Zone abbreviations ("EST", "CEST") and labels (an abbreviation, else "UTC+5:30").
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zone/zone.hpp"

namespace tav {

void init_abbreviations();

std::optional<std::string_view> zone_abbreviation(std::string_view zone, OffsetMinutes offset);

std::string zone_label(std::string_view zone, Instant t);

// "UTC", the sign ("+" or U+2212) and the hours, with ":mm" when the offset
// has minutes: "UTC+5:30", "UTC−3:30", "UTC+0".
std::string utc_offset_text(OffsetMinutes offset);

// An offset key of the zone tables ("+60", "-300", "0"): a signed 32-bit
// decimal with an optional sign and nothing else.
std::optional<OffsetMinutes> parse_offset_key(std::string_view key);

// One zone's entry of the table: its (offset, abbreviation) pairs in object
// order. Entries whose key is not a signed 32-bit decimal (optional sign,
// digits only) or whose value is not a string are skipped; a value that is not
// an object gives no pairs.
std::vector<std::pair<OffsetMinutes, std::string>> parse_abbreviation_entry(
    const nlohmann::ordered_json& value);

// The abbreviation table read from its JSON text: the zones in file order
// and each zone's pairs (parse_abbreviation_entry). Absent, with the reason
// in *error, when the text is not one JSON object without repeated keys; the
// built-in table that does not read stops the program.
struct AbbreviationTable {
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };
  using List = std::vector<std::pair<OffsetMinutes, std::string>>;

  std::vector<std::string> zones;  // file order
  std::unordered_map<std::string, List, IdHash, std::equal_to<>> by_zone;
};
std::optional<AbbreviationTable> read_abbreviation_table(std::string_view text,
                                                         std::string* error = nullptr);

// The zones of the built-in table, in file order (feeds the zone-only search pass).
const std::vector<std::string>& abbreviation_zones();

}  // namespace tav

#pragma once
// Localized city, country and long zone names read from a language's names
// file, and the built-in English long zone names.
//
// Every language's names are read on first use and kept until exit; a names
// file that does not read leaves its language without localized names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "zone/zone.hpp"

namespace tav {

// (offset in minutes east of Greenwich, name) pairs in file order.
using ZoneNameByOffset = std::vector<std::pair<std::int32_t, std::string>>;
// One name for the zone, or one per offset it takes during the year.
using ZoneName = std::variant<std::string, ZoneNameByOffset>;
using ZoneNames = std::unordered_map<std::string, ZoneName>;

struct NamesFile {
  std::vector<std::pair<std::string, std::string>> cities;  // row key text, name; file order
  std::unordered_map<std::string, std::string> countries;
  ZoneNames zones;  // empty when "zones" is absent or not an object
};

struct NamesFileRead {
  std::optional<NamesFile> file;  // absent on failure
  std::string error;
};

struct LanguageNames {
  std::unordered_map<std::uint32_t, std::string> cities;
  std::unordered_map<std::string, std::string> countries;
  ZoneNames zones;
};

NamesFileRead read_names_file(std::string_view text);

// City names keyed by row; keys that are not an unsigned 32-bit decimal
// number (optional '+', digits only) are dropped.
std::unordered_map<std::uint32_t, std::string> build_row_names(
    const std::vector<std::pair<std::string, std::string>>& cities);

// Reads a JSON object of zone identifier to name (the form of a names file's
// "zones" and of the built-in long-names table). Fails only on malformed JSON.
std::optional<ZoneNames> read_zone_names(std::string_view json_text, std::string* error = nullptr);

// The names of a names file's text; all three maps empty when it does not read.
LanguageNames language_names_from(std::string_view names_json);

// The names of the language with this code, read on first use from its
// built-in names file (none for a code without one).
const LanguageNames& language_names_for_code(std::string_view code);

// The built-in English long zone names, read on first use; stops the program
// when the built-in table does not read.
const ZoneNames& zone_long_names();

// The name a ZoneName gives a zone at an instant: the plain name, or the name
// of the zone's offset then. Absent when no entry fits.
std::optional<std::string> choose_zone_name(const ZoneName& name, std::string_view zone, Instant t);

}  // namespace tav

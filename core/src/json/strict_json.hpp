#pragma once
// Strict reading of one JSON text. The JSON library on its own settles a key
// given twice by keeping one of the values, skips a byte-order mark and nests
// as deep as memory allows; the files read here (saved state, install record,
// built-in tables) must not be read that leniently.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tav {

struct StrictJson {
  std::optional<nlohmann::ordered_json> value;  // absent when the text is refused
  std::string error;                            // why it was refused; empty on success
};

// Parses exactly one JSON value (keys kept in their order) followed by nothing
// but white space. Refuses invalid UTF-8, a byte-order mark, comments, a key
// given twice in one object, and arrays or objects nested more than
// `max_depth` levels deep (the outermost one is level 1).
StrictJson parse_strict_json(std::string_view text, int max_depth);

}  // namespace tav

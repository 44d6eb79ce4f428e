// The strict JSON reader on arbitrary bytes. What it accepts, written out
// again, must read back to the same value; the first byte picks the depth limit.
#include <cstdint>

#include "json/strict_json.hpp"
#include "targets.hpp"

namespace tav::fuzz {

void strict_json(std::string_view input) {
  const int max_depth = input.empty() ? 1 : 1 + static_cast<std::uint8_t>(input[0]) % 24;
  const StrictJson parsed = parse_strict_json(input, max_depth);
  require(parsed.value.has_value() == parsed.error.empty());
  if (!parsed.value) return;
  const StrictJson again = parse_strict_json(parsed.value->dump(), max_depth);
  require(again.value && *again.value == *parsed.value);
}

}  // namespace tav::fuzz

// The zone abbreviation table on arbitrary bytes, and the labels its entries
// give.
#include <glib.h>

#include <string>

#include "abbr/abbr.hpp"
#include "targets.hpp"

namespace tav::fuzz {

void abbreviations(std::string_view input) {
  std::string error;
  const std::optional<AbbreviationTable> table = read_abbreviation_table(input, &error);
  require(table.has_value() == error.empty());
  if (!table) return;
  // A zone given twice is a repeated key, which does not read.
  require(table->zones.size() == table->by_zone.size());
  for (const std::string& zone : table->zones) {
    const auto entry = table->by_zone.find(zone);
    require(entry != table->by_zone.end());
    for (const auto& [offset, text] : entry->second) {
      require(is_utf8(text));
      // The key reads back as the same offset.
      require(parse_offset_key(std::to_string(offset)) == offset);
      const std::string label = utc_offset_text(offset);
      require(label.starts_with("UTC"));
    }
  }
  // Offset keys on their own: what reads is a plain signed decimal.
  const std::string_view key = input.substr(0, 16);
  if (const std::optional<OffsetMinutes> offset = parse_offset_key(key)) {
    require(!key.empty());
    std::string_view digits = key;
    if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
    require(!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos);
  }
}

}  // namespace tav::fuzz

#pragma once
// Zone abbreviations ("EST", "CEST") and labels (an abbreviation, else "UTC+5:30").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/zone.hpp"

namespace tav {

void init_abbreviations();

std::optional<std::string_view> zone_abbreviation(std::string_view zone, OffsetMinutes offset);

std::string zone_label(std::string_view zone, Instant t);

// The zones of the built-in table, in file order (feeds the zone-only search pass).
const std::vector<std::string>& abbreviation_zones();

}  // namespace tav

#pragma once
// Turns fuzz input into a window model with arbitrary city names: the first
// byte is a knob for the caller, then one city per line, each line's first
// byte choosing its zone and the rest being its name, taken as raw bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"

namespace tav::fuzz {

struct CitiesInput {
  std::uint8_t knob = 0;
  std::vector<CityEntry> cities;
};

inline constexpr std::string_view kFuzzZones[] = {
    "Europe/Berlin",      "America/New_York", "Asia/Kolkata",
    "Pacific/Chatham",    "Etc/GMT+5",        "UTC",
    "America/St_Johns",   "Asia/Kathmandu",   "Australia/Lord_Howe",
    "Pacific/Kiritimati", "Asia/Calcutta",    "America/Argentina/Buenos_Aires",
};

inline CitiesInput read_cities_input(std::string_view input, std::size_t max_cities) {
  CitiesInput out;
  if (input.empty()) return out;
  out.knob = static_cast<std::uint8_t>(input[0]);
  input.remove_prefix(1);
  while (!input.empty() && out.cities.size() < max_cities) {
    const std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    if (line.empty()) continue;
    const auto zone_pick = static_cast<std::uint8_t>(line[0]) % std::size(kFuzzZones);
    out.cities.push_back(new_city_entry(line.substr(1), kFuzzZones[zone_pick]));
  }
  return out;
}

}  // namespace tav::fuzz

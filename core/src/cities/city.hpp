#pragma once
// A city as lookups and search return it.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace tav {

struct City {
  std::string name;
  std::string country;
  std::string region;
  std::string zone;
  std::string key;
  std::uint64_t population = 0;
  std::size_t row = 0;  // data-line number in the city table; kZoneOnlyRow for a zone-only hit
};

inline constexpr std::size_t kZoneOnlyRow = std::numeric_limits<std::size_t>::max();

}  // namespace tav

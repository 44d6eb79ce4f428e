#pragma once
// INTERIM: the view module's tile record, until that module lands.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tav {

struct TileView {
  std::string num;
  std::string label;
  std::optional<std::string> sup;
  std::optional<std::string_view> small;  // borrowed from the language
  bool is_day = false;
  bool is_now = false;
  bool in_selection = false;
  std::uint8_t kind = 0;
};

}  // namespace tav

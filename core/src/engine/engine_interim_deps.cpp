// INTERIM: removed once the cities module lands.
#include "engine/engine_interim_deps.hpp"

namespace tav::interim {
std::string localized_city_name_in(const Language&, std::string_view name, std::string_view) {
  return std::string(name);
}
}  // namespace tav::interim

#pragma once
// INTERIM: stand-in for the localized city name until the cities module lands.
#include <string>
#include <string_view>

#include "i18n/language.hpp"

namespace tav::interim {
std::string localized_city_name_in(const Language& language, std::string_view name,
                                   std::string_view zone);
}  // namespace tav::interim
namespace tav {
using interim::localized_city_name_in;
}  // namespace tav

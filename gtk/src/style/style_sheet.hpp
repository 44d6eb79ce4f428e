#pragma once
#include <string_view>

namespace tav {

// The application's style sheet with colour placeholders.
std::string_view style_sheet_template();

}  // namespace tav

#pragma once
#include <string>

namespace tav {

// The application's style sheet with {{slot}} colour placeholders, read from
// the resource bundle (registered first if nothing has done so yet).
std::string style_sheet_template();

}  // namespace tav

#include "style/style_sheet.hpp"

#include <gio/gio.h>

#include "lib/resources.hpp"
#include "zone/fatal.hpp"

namespace tav {
namespace {

// Not style.css at the bundle's base path: AdwApplication loads that by itself.
constexpr const char* kTemplatePath = "/com/tavimoren/Tavimoren/style/template.css";

}  // namespace

std::string style_sheet_template() {
  // The sheet may be built before any window exists (a test, a tool), so the
  // bundle is made sure of here rather than left to the window's start-up.
  register_resources();
  g_autoptr(GBytes) bytes =
      g_resources_lookup_data(kTemplatePath, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (bytes == nullptr) fatal_invariant("style sheet template");
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return std::string(data, size);
}

}  // namespace tav

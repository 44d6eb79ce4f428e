#pragma once
// The built-in resource bundle (logos and icons) and the application's style.

namespace tav {

inline constexpr const char* kResourcePrefix = "/com/tavimoren/Tavimoren/";
inline constexpr const char* kIconResourcePath = "/com/tavimoren/Tavimoren/icons";

// Registers the bundle with GLib; later calls do nothing.
void register_resources();

// Registers the bundle, makes its icons findable by name on the default
// display and installs the style sheet.
void install_resources_and_style();

}  // namespace tav

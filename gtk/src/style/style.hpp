#pragma once
// The application's style sheet on the default display, following the
// style manager's light or dark appearance.
#include <gtk/gtk.h>

#include "style/palette.hpp"

namespace tav {

// Creates the provider (once) for the default display and loads the sheet for
// the current appearance; nothing without a display.
void install_style();
// Creates and adds the provider and follows the style manager's dark flag;
// nothing when the provider exists already.
void install_css(GdkDisplay* display);
// Loads the dark or light sheet into the provider; nothing before it exists.
void reload_css(bool dark);
// Reloads for the style manager's current dark flag.
void reapply_css();

const Palette& current_palette();

}  // namespace tav

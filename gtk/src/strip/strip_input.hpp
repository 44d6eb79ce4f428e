#pragma once
// The strip's pointer input: presses, drags and motion become hours, handed
// on as the strip's own signals (listed in tile_strip.hpp), so the window
// never reads strip geometry.
#include <gtk/gtk.h>

#include "strip/tile_strip.hpp"

namespace tav {

// Called once from the strip's class set-up.
void register_strip_input_signals(GType strip_type);

// The drag gesture (primary button) and the motion controller of one strip.
void add_strip_pointer_input(TavimorenTileStrip* strip);

// What the input needs of the strip's own state (tile_strip.cpp): whether x
// lies in the second half of its tile, mirrored in right-to-left; and
// whether the pointer is over the strip, for its tooltip.
bool strip_in_second_half(TavimorenTileStrip* strip, double x);
void strip_set_pointer_inside(TavimorenTileStrip* strip, bool inside);

}  // namespace tav

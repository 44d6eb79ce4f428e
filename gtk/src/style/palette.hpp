#pragma once
// The two colour palettes and the style sheet text filled from one of them.
#include <array>
#include <string>
#include <string_view>

namespace tav {

// Every slot is a CSS colour text.
struct Palette {
  const char* surface;
  const char* surface_alt;
  const char* text;
  const char* text_muted;
  const char* text_subtle;
  const char* border;
  const char* accent;
  const char* accent_fill;
  const char* accent_soft;
  const char* now_line;
  const char* k2_tile;
  const char* k2_tile_text;
  const char* k1_tile;
  const char* k1_tile_text;
  const char* k0_tile;
  const char* k0_tile_text;
  const char* k0_tile_ring;
  const char* k2_dot;
  const char* k1_dot;
  const char* k0_dot;
  const char* hover_overlay;
};

const Palette& light_palette();
const Palette& dark_palette();

// A colour the style sheet template names as {{name}}.
struct CssSlot {
  std::string_view name;
  std::string_view value;
};

// The template's colours for one appearance: the palette's slots and the
// danger colours that go with it.
std::array<CssSlot, 25> css_slots(const Palette& palette);

// The style sheet template with every placeholder filled from css_slots.
std::string build_css_text(const Palette& palette);

}  // namespace tav

/*
 * Holds the light and dark colour palettes and turns either one into the finished style sheet
 * text. css_slots pairs each placeholder name with a colour from the palette, plus a danger set
 * chosen by the palette's surface colour. build_css_text then reads the template once, left to
 * right, and swaps each known {{name}} for its colour.
 */
#include "style/palette.hpp"

#include "style/style_sheet.hpp"

namespace tav {
namespace {

// Each text fills the Palette field at the same position, so the field order of Palette and of
// both tables has to stay in step.
constexpr Palette kLight{
    "#FFFFFF", "#F1F4F8", "#0F172A",     "#475569", "#5B6779", "#E2E8F0", "#2563EB",
    "#2563EB", "#EFF6FF", "#E11D48",     "#FDECB4", "#713F12", "#E2E8F0", "#334155",
    "#475569", "#F8FAFC", "transparent", "#F2B33D", "#CBD5E1", "#475569", "rgba(15, 23, 42, 0.08)",
};

constexpr Palette kDark{
    "#18191B", "#212225", "#EDEEF0", "#B0B4BA", "#8B8F97", "#2E3135", "#70B8FF",
    "#0B68CB", "#0D2847", "#FF6369", "#E8A838", "#2A1A02", "#565C66", "#F1F2F4",
    "#202C47", "#A3B6DB", "#2E3F64", "#FFC53D", "#8A909A", "#5B74A6", "rgba(255, 255, 255, 0.10)",
};

struct DangerColours {
  const char* bg;
  const char* border;
  const char* text;
  const char* fill;
};

constexpr DangerColours kLightDanger{"#FEF2F2", "#FECACA", "#991B1B", "#DC2626"};
constexpr DangerColours kDarkDanger{"#3B1219", "#7F1D1D", "#FECACA", "#E5484D"};

}  // namespace

const Palette& light_palette() { return kLight; }
const Palette& dark_palette() { return kDark; }

std::array<CssSlot, 25> css_slots(const Palette& p) {
  // The danger set is not part of the palette record; the dark surface tells
  // which appearance is being built.
  const DangerColours& danger =
      std::string_view(p.surface) == kDark.surface ? kDarkDanger : kLightDanger;
  // The 21 palette fields come first, then the four danger colours, which makes the 25 the array
  // type requires.
  return {{
      {"surface", p.surface},
      {"surface_alt", p.surface_alt},
      {"text", p.text},
      {"text_muted", p.text_muted},
      {"text_subtle", p.text_subtle},
      {"border", p.border},
      {"accent", p.accent},
      {"accent_fill", p.accent_fill},
      {"accent_soft", p.accent_soft},
      {"now_line", p.now_line},
      {"k2_tile", p.k2_tile},
      {"k2_tile_text", p.k2_tile_text},
      {"k1_tile", p.k1_tile},
      {"k1_tile_text", p.k1_tile_text},
      {"k0_tile", p.k0_tile},
      {"k0_tile_text", p.k0_tile_text},
      {"k0_tile_ring", p.k0_tile_ring},
      {"k2_dot", p.k2_dot},
      {"k1_dot", p.k1_dot},
      {"k0_dot", p.k0_dot},
      {"hover_overlay", p.hover_overlay},
      {"danger_bg", danger.bg},
      {"danger_border", danger.border},
      {"danger_text", danger.text},
      {"danger_fill", danger.fill},
  }};
}

std::string build_css_text(const Palette& p) {
  const std::array<CssSlot, 25> slots = css_slots(p);
  const std::string tmpl_text = style_sheet_template();
  // tmpl is a view into tmpl_text, so tmpl_text has to outlive the loop.
  const std::string_view tmpl = tmpl_text;
  std::string css;
  css.reserve(tmpl.size() + 1024);
  std::size_t pos = 0;
  while (pos < tmpl.size()) {
    const std::size_t open = tmpl.find("{{", pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = tmpl.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    css.append(tmpl.substr(pos, open - pos));
    // The name is taken exactly as written between the braces, so "{{ text }}" with spaces matches
    // no slot.
    const std::string_view name = tmpl.substr(open + 2, close - open - 2);
    bool filled = false;
    for (const CssSlot& slot : slots) {
      if (slot.name == name) {
        css.append(slot.value);
        filled = true;
        break;
      }
    }
    // A placeholder with no slot is kept as written, braces included; for example, with the light
    // palette "color: {{text}};" becomes "color: #0F172A;", while "{{nope}}" stays "{{nope}}".
    if (!filled) css.append(tmpl.substr(open, close + 2 - open));
    pos = close + 2;
  }
  css.append(tmpl.substr(pos));
  return css;
}

}  // namespace tav

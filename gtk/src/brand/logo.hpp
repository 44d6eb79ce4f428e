#pragma once
// TavimorenLogo: the header bar's title image, the light or dark logo drawn
// at the display's scale.
#include <gtk/gtk.h>

G_BEGIN_DECLS
#define TAVIMOREN_TYPE_LOGO (tavimoren_logo_get_type())
G_DECLARE_FINAL_TYPE(TavimorenLogo, tavimoren_logo, TAVIMOREN, LOGO, GtkWidget)
G_END_DECLS

namespace tav {

inline constexpr int kLogoWidth = 154;
inline constexpr int kLogoHeight = 24;

GtkWidget* logo_new();

// The pixel size of the cached texture, {0, 0} when there is none (tests).
struct LogoTextureSize {
  int width = 0;
  int height = 0;
};
LogoTextureSize logo_texture_size(TavimorenLogo* logo);

}  // namespace tav

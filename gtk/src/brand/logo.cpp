/*
 * A GTK widget that draws a fixed-size logo from SVG resources, picking the light or dark variant
 * from the Adwaita style manager. Its LogoData caches one texture together with the scale and
 * variant it was rendered for. The snapshot handler re-renders only when one of those differs.
 * logo_new connects dark-mode and scale-factor changes to a redraw so that the snapshot runs
 * again. logo_texture_size reports the cached texture's pixel size, or {} before the first
 * successful render.
 */
#include "brand/logo.hpp"

#include <adwaita.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "lib/gobject_ptr.hpp"
#include "lib/widget_children.hpp"
#include "lib/widget_data.hpp"

namespace {

// kNoTexture marks an empty cache; otherwise state records which variant the texture holds.
enum : guint8 { kLightTexture = 0, kDarkTexture = 1, kNoTexture = 2 };

constexpr const char* kLightLogo = "/com/tavimoren/Tavimoren/brand/header-logo-light.svg";
constexpr const char* kDarkLogo = "/com/tavimoren/Tavimoren/brand/header-logo-dark.svg";

}  // namespace

namespace {

struct LogoData {
  int scale = 1;
  guint8 state = kNoTexture;
  tav::GObjectPtr<GdkTexture> texture;  // rendered for `scale` and `state`
};

}  // namespace

// The instance holds only a pointer to LogoData, set up in init by tav::create_widget_data and
// released in finalize.
struct _TavimorenLogo {
  GtkWidget parent_instance;
  LogoData* d;
};

G_DEFINE_FINAL_TYPE(TavimorenLogo, tavimoren_logo, GTK_TYPE_WIDGET)

namespace {

void logo_finalize(GObject* object) {
  tav::destroy_widget_data(TAVIMOREN_LOGO(object)->d);
  G_OBJECT_CLASS(tavimoren_logo_parent_class)->finalize(object);
}

// The same value is used for minimum and natural size, the width horizontally and the height
// vertically; the for-size argument is ignored.
void logo_measure(GtkWidget*, GtkOrientation orientation, int, int* minimum, int* natural,
                  int* minimum_baseline, int* natural_baseline) {
  const int size = orientation == GTK_ORIENTATION_HORIZONTAL ? tav::kLogoWidth : tav::kLogoHeight;
  tav::answer_measure(size, size, minimum, natural, minimum_baseline, natural_baseline);
}

void logo_snapshot(GtkWidget* widget, GtkSnapshot* snapshot) {
  auto* logo = TAVIMOREN_LOGO(widget);
  const int factor = gtk_widget_get_scale_factor(widget);
  // Factors below 2 render at 1x.
  const int scale = factor >= 2 ? factor : 1;
  const bool dark = adw_style_manager_get_dark(adw_style_manager_get_default());
  const guint8 wanted = dark ? kDarkTexture : kLightTexture;
  // The cache is cleared before rendering, so a failed load leaves no texture and state
  // kNoTexture, and the next snapshot tries again.
  if (logo->d->state == kNoTexture || logo->d->scale != scale || logo->d->state != wanted) {
    logo->d->texture.reset();
    logo->d->state = kNoTexture;
    // Rendered at the device size rather than scaled, so the drawing stays sharp.
    auto pixbuf = tav::adopt_object(gdk_pixbuf_new_from_resource_at_scale(
        dark ? kDarkLogo : kLightLogo, tav::kLogoWidth * scale, tav::kLogoHeight * scale, FALSE,
        nullptr));
    if (pixbuf) {
      logo->d->texture = tav::adopt_object(gdk_texture_new_for_pixbuf(pixbuf.get()));
      logo->d->scale = scale;
      logo->d->state = wanted;
    }
  }
  if (!logo->d->texture) return;
  // Bounds are in logical units: at scale 2 a texture kLogoWidth*2 pixels wide fills the same
  // kLogoWidth-wide area.
  const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, tav::kLogoWidth, tav::kLogoHeight);
  gtk_snapshot_append_texture(snapshot, logo->d->texture.get(), &bounds);
}

}  // namespace

static void tavimoren_logo_class_init(TavimorenLogoClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = logo_finalize;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->measure = logo_measure;
  widget_class->snapshot = logo_snapshot;
  // The CSS node name is "logo", and the image role is paired with the label that logo_new sets.
  gtk_widget_class_set_css_name(widget_class, "logo");
  gtk_widget_class_set_accessible_role(widget_class, GTK_ACCESSIBLE_ROLE_IMG);
}

static void tavimoren_logo_init(TavimorenLogo* logo) { tav::create_widget_data(logo->d); }

namespace tav {

GtkWidget* logo_new() {
  // Centred alignment keeps the fixed-size logo from being stretched by extra allocated space.
  GtkWidget* widget = GTK_WIDGET(g_object_new(TAVIMOREN_TYPE_LOGO, "halign", GTK_ALIGN_CENTER,
                                              "valign", GTK_ALIGN_CENTER, nullptr));
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, "Tavimoren",
                                 -1);
  // Neither connection keeps the logo alive; both end with it.
  g_signal_connect_object(adw_style_manager_get_default(), "notify::dark",
                          G_CALLBACK(gtk_widget_queue_draw), widget, G_CONNECT_SWAPPED);
  // The handler is attached to the widget itself, and queue_draw ignores the extra pspec argument.
  g_signal_connect(widget, "notify::scale-factor", G_CALLBACK(gtk_widget_queue_draw), nullptr);
  return widget;
}

// Device pixels of the cached texture: kLogoWidth*2 by kLogoHeight*2 at scale 2, and {} when
// nothing has been rendered.
LogoTextureSize logo_texture_size(TavimorenLogo* logo) {
  const GdkTexture* texture = logo->d->texture.get();
  if (texture == nullptr) return {};
  return {gdk_texture_get_width(GDK_TEXTURE(texture)),
          gdk_texture_get_height(GDK_TEXTURE(texture))};
}

}  // namespace tav

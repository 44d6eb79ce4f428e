#pragma once
// The pixels a window shows, drawn by its own renderer from what it would
// paint now, in the coordinates of its X window (its shadow and border
// included), to judge what a person sees.
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "lib/gobject_ptr.hpp"

namespace tav::testing_window {

struct Colour {
  int red = 0;
  int green = 0;
  int blue = 0;

  friend bool operator==(const Colour&, const Colour&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Colour& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    return out << text;
  }
};

// Near enough that no eye tells them apart (the renderer rounds).
inline bool looks_alike(const Colour& a, const Colour& b) {
  return std::abs(a.red - b.red) <= 3 && std::abs(a.green - b.green) <= 3 &&
         std::abs(a.blue - b.blue) <= 3;
}

struct WindowPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // premultiplied B, G, R, A per pixel

  Colour at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {bytes.at(i + 2), bytes.at(i + 1), bytes.at(i)};
  }
};

struct RenderNodeUnref {
  void operator()(GskRenderNode* node) const { gsk_render_node_unref(node); }
};

// The toplevel `window` as its renderer draws it now; a point of it lies
// where x_middle_of (window_driver.hpp) and the X server place it.
inline WindowPixels pixels_of(GtkWidget* window) {
  const GObjectPtr<GdkPaintable> paintable = adopt_object(gtk_widget_paintable_new(window));
  WindowPixels pixels;
  pixels.width = gdk_paintable_get_intrinsic_width(paintable.get());
  pixels.height = gdk_paintable_get_intrinsic_height(paintable.get());
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable.get(), snapshot, pixels.width, pixels.height);
  const std::unique_ptr<GskRenderNode, RenderNodeUnref> node(gtk_snapshot_free_to_node(snapshot));
  if (node == nullptr) return pixels;
  const graphene_rect_t area =
      GRAPHENE_RECT_INIT(0, 0, static_cast<float>(pixels.width), static_cast<float>(pixels.height));
  const GObjectPtr<GdkTexture> texture = adopt_object(
      gsk_renderer_render_texture(gtk_native_get_renderer(GTK_NATIVE(window)), node.get(), &area));
  pixels.bytes.resize(static_cast<std::size_t>(pixels.width) * pixels.height * 4);
  gdk_texture_download(texture.get(), pixels.bytes.data(),
                       static_cast<std::size_t>(pixels.width) * 4);
  return pixels;
}

}  // namespace tav::testing_window

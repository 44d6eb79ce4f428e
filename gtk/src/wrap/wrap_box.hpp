#pragma once
// TavimorenWrapBox: flows its children into lines like words in a paragraph
// (a city row's tags and its tag form).
#include <gtk/gtk.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "layout/layout.hpp"

G_BEGIN_DECLS
#define TAVIMOREN_TYPE_WRAP_BOX (tavimoren_wrap_box_get_type())
G_DECLARE_FINAL_TYPE(TavimorenWrapBox, tavimoren_wrap_box, TAVIMOREN, WRAP_BOX, GtkWidget)
G_END_DECLS

namespace tav {

GtkWidget* wrap_box_new(std::int32_t column_spacing, std::int32_t row_spacing);

struct WrapBoxLayout {
  std::vector<GtkWidget*> children;                          // the visible ones, in child order
  std::vector<std::pair<std::int32_t, std::int32_t>> sizes;  // their natural sizes
  FlowLayout flow;
};
WrapBoxLayout wrap_box_layout(TavimorenWrapBox* box, std::int32_t width);

}  // namespace tav

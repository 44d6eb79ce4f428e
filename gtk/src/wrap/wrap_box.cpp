/*
 * Flows a widget's children left to right in rows and wraps them to a new row when the width runs
 * out. wrap_box_layout measures each child that takes part in layout at its natural size and
 * passes those sizes to flow_layout. Both measuring and allocating go through wrap_box_layout;
 * measuring uses the width saved from the last allocation. When an allocation brings a new width,
 * an idle callback asks for a new size so the height is measured again for that width.
 */
#include "wrap/wrap_box.hpp"

#include <algorithm>
#include <utility>

#include "lib/gobject_ptr.hpp"
#include "lib/main_loop.hpp"
#include "lib/widget_children.hpp"
#include "lib/widget_data.hpp"

namespace {

struct WrapBoxData {
  std::int32_t column_spacing = 4;
  std::int32_t row_spacing = 4;
  // Width of the last allocation: the toolkit measures height before it
  // offers a width, so the box answers for the width it last had.
  std::int32_t width = 220;
  // True while an idle resize is queued, so several width changes within one layout pass queue
  // only one resize.
  bool resize_pending = false;
};

}  // namespace

struct _TavimorenWrapBox {
  GtkWidget parent_instance;
  // Created in init and destroyed in finalize; every vfunc reads spacing and the saved width
  // through it.
  WrapBoxData* d;
};

G_DEFINE_FINAL_TYPE(TavimorenWrapBox, tavimoren_wrap_box, GTK_TYPE_WIDGET)

namespace tav {

WrapBoxLayout wrap_box_layout(TavimorenWrapBox* box, std::int32_t width) {
  WrapBoxLayout layout;
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(box)); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (!gtk_widget_should_layout(child)) continue;
    int w = 0, h = 0;
    gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &w, nullptr, nullptr);
    // The height is asked for at the child's natural width, so a child whose height depends on its
    // width reports its height at that width.
    gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, w, nullptr, &h, nullptr, nullptr);
    layout.children.push_back(child);
    layout.sizes.emplace_back(w, h);
  }
  // flow_layout's rects line up with sizes, so rects[i] places children[i].
  layout.flow = flow_layout(layout.sizes, width, box->d->column_spacing, box->d->row_spacing);
  return layout;
}

GtkWidget* wrap_box_new(std::int32_t column_spacing, std::int32_t row_spacing) {
  auto* box = static_cast<TavimorenWrapBox*>(g_object_new(TAVIMOREN_TYPE_WRAP_BOX, nullptr));
  box->d->column_spacing = column_spacing;
  box->d->row_spacing = row_spacing;
  return GTK_WIDGET(box);
}

}  // namespace tav

namespace {

void wrap_box_dispose(GObject* object) {
  tav::unparent_children(GTK_WIDGET(object));
  G_OBJECT_CLASS(tavimoren_wrap_box_parent_class)->dispose(object);
}

void wrap_box_finalize(GObject* object) {
  tav::destroy_widget_data(TAVIMOREN_WRAP_BOX(object)->d);
  G_OBJECT_CLASS(tavimoren_wrap_box_parent_class)->finalize(object);
}

void wrap_box_size_allocate(GtkWidget* widget, int width, int, int) {
  auto* box = TAVIMOREN_WRAP_BOX(widget);
  if (width != box->d->width) {
    box->d->width = width;
    if (!box->d->resize_pending) {
      box->d->resize_pending = true;
      // The height was measured for the old width; ask again once this
      // layout pass is over.
      tav::run_when_idle([weak = std::make_shared<tav::WeakObject>(box)] {
        if (auto self = weak->get<TavimorenWrapBox>()) {
          self->d->resize_pending = false;
          gtk_widget_queue_resize(GTK_WIDGET(self.get()));
        }
      });
    }
  }
  const tav::WrapBoxLayout layout = tav::wrap_box_layout(box, width);
  const bool rtl = gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL;
  for (std::size_t i = 0; i < layout.children.size(); ++i) {
    const tav::FlowRect& r = layout.flow.rects[i];
    // In right-to-left text, rects are mirrored: with width 220 and a rect at x 10, width 50, the
    // child goes to x 160.
    GtkAllocation a{rtl ? width - r.x - r.width : r.x, r.y, r.width, r.height};
    gtk_widget_size_allocate(layout.children[i], &a, -1);
  }
}

// The box ignores the for-size argument and always measures against its saved width.
GtkSizeRequestMode wrap_box_request_mode(GtkWidget*) { return GTK_SIZE_REQUEST_CONSTANT_SIZE; }

void wrap_box_measure(GtkWidget* widget, GtkOrientation orientation, int, int* minimum,
                      int* natural, int* minimum_baseline, int* natural_baseline) {
  auto* box = TAVIMOREN_WRAP_BOX(widget);
  const tav::WrapBoxLayout layout = tav::wrap_box_layout(box, box->d->width);
  int size = 0;
  if (orientation == GTK_ORIENTATION_VERTICAL) {
    size = layout.flow.height;
  } else {
    // The width asked for is that of the widest child, so rows can narrow until each holds one
    // child.
    for (const auto& [w, h] : layout.sizes) size = std::max(size, w);
  }
  tav::answer_measure(size, size, minimum, natural, minimum_baseline, natural_baseline);
}

}  // namespace

static void tavimoren_wrap_box_class_init(TavimorenWrapBoxClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = wrap_box_dispose;
  G_OBJECT_CLASS(klass)->finalize = wrap_box_finalize;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->size_allocate = wrap_box_size_allocate;
  widget_class->get_request_mode = wrap_box_request_mode;
  widget_class->measure = wrap_box_measure;
  gtk_widget_class_set_css_name(widget_class, "wrapbox");
  gtk_widget_class_set_accessible_role(widget_class, GTK_ACCESSIBLE_ROLE_GROUP);
}

static void tavimoren_wrap_box_init(TavimorenWrapBox* box) { tav::create_widget_data(box->d); }

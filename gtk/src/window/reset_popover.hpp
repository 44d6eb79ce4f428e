#pragma once
// The reset confirmation: a question, its detail and Cancel / Reset.
#include <gtk/gtk.h>

#include "lib/gobject_ptr.hpp"

namespace tav {

using WidgetRef = GObjectPtr<GtkWidget>;

struct ResetPopover {
  WidgetRef popover;
  WidgetRef question;
  WidgetRef detail;
  WidgetRef cancel;
  WidgetRef confirm;
};

// The popover is parented to `anchor` (the header's end box).
void build_reset_popover(ResetPopover& reset, GtkWidget* anchor);

// Cancel pops the popover down.
void connect_reset_popover(const ResetPopover& reset);

}  // namespace tav

#include "window/search_dismissal.hpp"

#include <gtk/gtk.h>

#include "lib/signals.hpp"
#include "lib/widget_children.hpp"
#include "window/main_window.hpp"
#include "window/x11_input_focus.hpp"

namespace tav {
namespace {

bool is_open(const MainWindow& w) { return gtk_widget_get_mapped(w.search.popover.get()); }

void close_popover(const MainWindow& w) {
  gtk_popover_popdown(GTK_POPOVER(w.search.popover.get()));
}

bool inside(GtkWidget* widget, GtkWidget* popover) {
  return widget != nullptr && (widget == popover || gtk_widget_is_ancestor(widget, popover));
}

bool pressed_outside(const MainWindow& w, GdkEvent* event) {
  GtkWidget* popover = w.search.popover.get();
  GtkNative* native = gtk_native_get_for_surface(gdk_event_get_surface(event));
  return !inside(native != nullptr ? GTK_WIDGET(native) : nullptr, popover);
}

std::optional<PointerStep> pointer_step(GdkEvent* event) {
  const GdkEventType type = gdk_event_get_event_type(event);
  const auto step = [event, type](PointerStep::Kind kind) {
    const bool button = type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE;
    return PointerStep{kind, button ? gdk_button_event_get_button(event) : 0u,
                       button ? nullptr : gdk_event_get_event_sequence(event)};
  };
  switch (type) {
    case GDK_BUTTON_PRESS:
    case GDK_TOUCH_BEGIN:
      return step(PointerStep::Kind::press);
    case GDK_BUTTON_RELEASE:
    case GDK_TOUCH_END:
      return step(PointerStep::Kind::release);
    case GDK_TOUCH_CANCEL:
      return step(PointerStep::Kind::cancel);
    case GDK_GRAB_BROKEN:
      return PointerStep{PointerStep::Kind::grab_lost};
    default:
      return std::nullopt;
  }
}

// Every pointer event of the window and its popovers passes the window
// first, in the capture phase.
bool on_window_event(const MainWindowPtr& window, GdkEvent* event) {
  MainWindow& w = *window;
  const std::optional<PointerStep> step = pointer_step(event);
  if (!step) return false;
  if (ends_closing_press(w.search_dismissal.owed, *step)) return true;
  if (step->kind != PointerStep::Kind::press || !is_open(w) || !pressed_outside(w, event)) {
    return false;
  }
  close_popover(w);
  w.search_dismissal.owed = ClosingPress{step->button, step->sequence};
  return true;
}

// Checked once the focus change is done: the focus passes through other
// controls on its way (the field's own menu hands it back to the field).
// With no grab of the popover's, keys go where the window's focus is: a
// focus dropped to nothing comes back to the field, with its cursor where
// it was and nothing selected for the next key to replace.
void on_focus_moved(const MainWindowPtr& window) {
  window->search_dismissal.focus_moved.start_idle(weakly(window, [](const MainWindowPtr& win) {
    GtkWidget* popover = win->search.popover.get();
    if (!is_open(*win)) return;
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(win->window.get()));
    if (focus == nullptr) {
      if (GtkText* text = text_of_field(win->search.entry.get())) {
        gtk_text_grab_focus_without_selecting(text);
      }
    } else if (!inside(focus, popover)) {
      close_popover(*win);
    }
  }));
}

void close_when_still_inactive(const MainWindowPtr& window);

void check_again_after_inactive(const MainWindowPtr& window) {
  window->search_dismissal.after_inactive.start_timeout(
      window_clock(*window), kInactiveCloseMs, weakly(window, close_when_still_inactive));
}

void close_when_still_inactive(const MainWindowPtr& window) {
  MainWindow& w = *window;
  GtkWindow* toplevel = GTK_WINDOW(w.window.get());
  if (!is_open(w) || gtk_window_is_active(toplevel)) return;
  // Inactive in name only: keys still come here. Looked at again while the
  // window reads inactive, so the popover closes once they go elsewhere.
  if (keyboard_reaches(toplevel)) {
    check_again_after_inactive(window);
    return;
  }
  close_popover(w);
}

void on_active_changed(const MainWindowPtr& window) {
  MainWindow& w = *window;
  if (gtk_window_is_active(GTK_WINDOW(w.window.get()))) {
    w.search_dismissal.after_inactive.cancel();
  } else if (is_open(w)) {
    check_again_after_inactive(window);
  }
}

}  // namespace

bool ends_closing_press(std::optional<ClosingPress>& owed, const PointerStep& step) {
  if (!owed) return false;
  const bool ends = step.kind == PointerStep::Kind::release || step.kind == PointerStep::Kind::cancel;
  if (ends && (step.button != owed->button || step.sequence != owed->sequence)) return false;
  // Its own end, or a new press or a broken grab: its release was lost.
  owed.reset();
  return ends;
}

void connect_search_dismissal(const MainWindowPtr& window) {
  MainWindow& w = *window;
  gtk_popover_set_autohide(GTK_POPOVER(w.search.popover.get()), FALSE);
  GtkEventController* presses = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(presses, GTK_PHASE_CAPTURE);
  connect_signal<gboolean, GdkEvent*>(presses, "event",
                                      [handler = weakly(window, on_window_event)](GdkEvent* event) {
                                        return handler(event) ? TRUE : FALSE;
                                      });
  gtk_widget_add_controller(w.window.get(), presses);
  connect_plain(w.window.get(), "notify::focus-widget", weakly(window, on_focus_moved));
  connect_plain(w.window.get(), "notify::is-active", weakly(window, on_active_changed));
  connect_plain(w.search.popover.get(), "closed", weakly(window, [](const MainWindowPtr& win) {
                  win->search_dismissal.after_inactive.cancel();
                  win->search_dismissal.focus_moved.cancel();
                }));
}

}  // namespace tav

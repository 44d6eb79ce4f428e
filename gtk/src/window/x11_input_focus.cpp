/*
 * Tells whether key presses would reach a given GTK window. On X11 it asks the server for the
 * input focus; when focus is on the root window or PointerRoot, keys follow the pointer, so the
 * top-level under it is checked instead. A window matches when the X window belongs to it or to
 * any surface whose root widget is that window, such as a popover. Other backends, or builds
 * without X11, fall back to GTK's active state.
 */
#include "window/x11_input_focus.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace tav {
namespace {

#ifdef GDK_WINDOWING_X11
// Whether X window `xid` is the surface of `window` or of one of its
// popovers.
bool surface_of(GdkDisplay* display, Window xid, GtkWindow* window) {
  // Returns null for an X window that GDK did not create on this display, which counts as not
  // ours.
  GdkSurface* surface = gdk_x11_surface_lookup_for_display(GDK_X11_DISPLAY(display), xid);
  if (surface == nullptr) return false;
  GtkNative* native = gtk_native_get_for_surface(surface);
  return native != nullptr &&
         gtk_widget_get_root(GTK_WIDGET(native)) == GTK_ROOT(window);
}

bool x_keyboard_reaches(GdkDisplay* display, GtkWindow* window) {
  Display* x = gdk_x11_display_get_xdisplay(display);
  Window focus = None;
  int revert_to = 0;
  XGetInputFocus(x, &focus, &revert_to);
  const Window root = DefaultRootWindow(x);
  if (focus != PointerRoot && focus != root) return surface_of(display, focus, window);
  // Keys go to the top-level window under the pointer.
  Window pointer_root = 0;
  Window under_pointer = 0;
  int root_x = 0;
  int root_y = 0;
  int x_in = 0;
  int y_in = 0;
  unsigned int mask = 0;
  // XQueryPointer fails when the pointer lies on another screen; keys are then taken not to reach
  // the window.
  if (!XQueryPointer(x, root, &pointer_root, &under_pointer, &root_x, &root_y, &x_in, &y_in,
                     &mask)) {
    return false;
  }
  return under_pointer != None && surface_of(display, under_pointer, window);
}
#endif

}  // namespace

bool keyboard_reaches(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  if (GDK_IS_X11_DISPLAY(display)) return x_keyboard_reaches(display, window);
#endif
  return gtk_window_is_active(window);
}

}  // namespace tav

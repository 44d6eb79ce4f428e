/*
 * Adds capture-phase key controllers to the window, the add-city popover and its field, each bound
 * to a handler that holds the window weakly. On the window, Escape goes to handle_escape,
 * Control+C copies the selected hours and a bare "/" pops up the header's add button's menu unless
 * an entry has focus. The popover handles Escape and Control+C the same way, and the field uses Up
 * and Down to move the result selection. key_means lets Control+C and "/" work under non-Latin
 * layouts by matching the physical key.
 */
#include "window/key_handlers.hpp"

#include <functional>
#include <memory>
#include <utility>

#include "lib/signals.hpp"
#include "window/copy_actions.hpp"
#include "window/main_window.hpp"
#include "window/search_results.hpp"

namespace tav {
namespace {

// Lock and the button masks are left out here, so Caps Lock or a held mouse button does not stop
// Control+C from matching; kAnyModifierMask includes them.
constexpr auto kControlMask =
    GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK | GDK_SUPER_MASK | GDK_META_MASK;
constexpr auto kAnyModifierMask = GDK_SHIFT_MASK | GDK_LOCK_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK |
                                  GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK |
                                  GDK_BUTTON4_MASK | GDK_BUTTON5_MASK | GDK_SUPER_MASK |
                                  GDK_HYPER_MASK | GDK_META_MASK;

// What a key handler learns about its key.
struct KeyPress {
  GtkEventController* controller;
  guint keyval;
  guint keycode;
  GdkModifierType state;

  // The level comes from the event being handled, or is 0 when there is none, so the keycode
  // lookup in key_means compares at that level.
  bool is(guint target) const {
    GdkEvent* event = gtk_event_controller_get_current_event(controller);
    const guint level = event != nullptr ? gdk_key_event_get_level(event) : 0;
    return key_means(gtk_widget_get_display(gtk_event_controller_get_widget(controller)), keyval,
                     keycode, level, target);
  }
};

using KeyHandler = std::function<bool(const KeyPress&)>;

void add_key_controller(GtkWidget* widget, KeyHandler handler) {
  GtkEventController* controller = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
  // The controller owns the connection, so the handler never outlives it.
  connect_signal<gboolean, guint, guint, GdkModifierType>(
      controller, "key-pressed",
      [controller, handler = std::move(handler)](guint keyval, guint keycode,
                                                 GdkModifierType state) -> gboolean {
        // True consumes the key, so the focused widget below never receives it.
        return handler(KeyPress{controller, keyval, keycode, state}) ? TRUE : FALSE;
      });
  gtk_widget_add_controller(widget, controller);
}

// Control+C copies the selected hours, unless selected text should be
// copied instead.
bool copy_key(const MainWindowPtr& window, const KeyPress& key) {
  // Control+Shift+C fails control_only, and so does any key whose keyval or physical place is not
  // c.
  if (!control_only(key.state) || !key.is(GDK_KEY_c)) return false;
  if (!window->engine.selection || text_selection_focused(*window)) return false;
  copy_selection(window);
  return true;
}

bool on_window_key_pressed(const MainWindowPtr& window, const KeyPress& key) {
  // Escape is compared by keyval alone, whatever modifiers are held.
  if (key.keyval == GDK_KEY_Escape) return handle_escape(window);
  if (copy_key(window, key)) return true;
  if (no_modifier(key.state) && key.is(GDK_KEY_slash) && !entry_focused(*window)) {
    gtk_menu_button_popup(GTK_MENU_BUTTON(window->header.add_button.get()));
    return true;
  }
  return false;
}

bool on_search_popover_key_pressed(const MainWindowPtr& window, const KeyPress& key) {
  if (key.keyval == GDK_KEY_Escape) return handle_escape(window);
  return copy_key(window, key);
}

bool on_search_entry_key_pressed(const MainWindowPtr& window, const KeyPress& key) {
  // Up and Down are always consumed, so the field itself never acts on them.
  if (key.keyval == GDK_KEY_Up) {
    move_result_selection(window, -1);
    return true;
  }
  if (key.keyval == GDK_KEY_Down) {
    move_result_selection(window, +1);
    return true;
  }
  return false;
}

}  // namespace

bool control_only(GdkModifierType state) { return (state & kControlMask) == GDK_CONTROL_MASK; }

bool no_modifier(GdkModifierType state) { return (state & kAnyModifierMask) == 0; }

bool key_means(GdkDisplay* display, guint keyval, guint keycode, guint level, guint target) {
  // Lower-casing lets a Shift-produced "C" still match the target "c".
  if (gdk_keyval_to_lower(keyval) == target) return true;
  // A Latin layout means what it types; only a key that types something
  // else (Arabic, Cyrillic, ...) is looked up by its place on the keyboard.
  const gunichar typed = gdk_keyval_to_unicode(keyval);
  // A key that types any ASCII character other than the target never matches by position, so a
  // Latin "x" never counts as "c".
  if (typed != 0 && typed < 0x80) return false;
  g_autofree GdkKeymapKey* keys = nullptr;
  int count = 0;
  if (display == nullptr || !gdk_display_map_keyval(display, target, &keys, &count)) return false;
  bool found = false;
  // It matches only when the keymap places the target on this keycode at the event's level, and
  // the loop stops at the first match.
  for (int i = 0; i < count && !found; ++i) {
    found = keys[i].keycode == keycode && static_cast<guint>(keys[i].level) == level;
  }
  return found;
}

void connect_key_handlers(const MainWindowPtr& window) {
  const MainWindow& w = *window;
  // Wraps each plain handler so it does nothing and returns false once the window is gone.
  auto with = [&window](bool (*handler)(const MainWindowPtr&, const KeyPress&)) -> KeyHandler {
    return weakly(window, handler);
  };
  add_key_controller(w.window.get(), with(on_window_key_pressed));
  add_key_controller(w.search.popover.get(), with(on_search_popover_key_pressed));
  add_key_controller(w.search.entry.get(), with(on_search_entry_key_pressed));
}

}  // namespace tav

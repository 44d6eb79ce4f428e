#pragma once
// Driving the real window on the virtual display the way a person would:
// pointer clicks and keys through xdotool, the clipboard read back through
// xclip. Those programs talk to the X server while this process must keep
// answering it (a clipboard request is served by our main loop), so every
// command runs asynchronously while the main loop turns.
#include <adwaita.h>
#include <gdk/x11/gdkx.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "i18n/messages.hpp"
#include "lib/gobject_ptr.hpp"
#include "lib/widget_children.hpp"
#include "strip/tile_strip.hpp"
#include "tests/window_fixture.hpp"
#include "window/main_window.hpp"

namespace tav::testing_window {

// The type of the window's focused control, for a failure's message.
inline std::string focus_of(MainWindow& w) {
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(w.window.get()));
  return focus != nullptr ? G_OBJECT_TYPE_NAME(focus) : "nothing";
}

// Whether the window's focus is on `widget` or inside it.
inline bool focus_within(MainWindow& w, GtkWidget* widget) {
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(w.window.get()));
  return focus != nullptr && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

struct CommandResult {
  bool exited_ok = false;
  std::string out;
};

// Runs a program to its end while the main loop turns; `input` goes to its
// standard input. A program that leaves a child running in the background
// must not have its output captured: the child would hold the pipe open.
inline CommandResult run_command(const std::vector<std::string>& argv,
                                 const std::string& input = {}, bool capture = true) {
  std::vector<const char*> args;
  for (const std::string& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  GError* error = nullptr;
  auto process = adopt_object(g_subprocess_newv(
      args.data(),
      static_cast<GSubprocessFlags>(
          G_SUBPROCESS_FLAGS_STDIN_PIPE |
          (capture ? G_SUBPROCESS_FLAGS_STDOUT_PIPE
                   : G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE)),
      &error));
  if (!process) {
    ADD_FAILURE() << argv[0] << ": " << error->message;
    g_error_free(error);
    return {};
  }
  struct Pending {
    bool done = false;
    CommandResult result;
  } pending;
  GBytes* stdin_bytes = g_bytes_new(input.data(), input.size());
  g_subprocess_communicate_async(
      process.get(), stdin_bytes, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        GBytes* out = nullptr;
        if (g_subprocess_communicate_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr)) {
          if (out != nullptr) {
            gsize size = 0;
            const auto* bytes = static_cast<const char*>(g_bytes_get_data(out, &size));
            p->result.out.assign(bytes != nullptr ? bytes : "", size);
          }
          p->result.exited_ok = g_subprocess_get_successful(G_SUBPROCESS(source));
        }
        if (out != nullptr) g_bytes_unref(out);
        p->done = true;
      },
      &pending);
  g_bytes_unref(stdin_bytes);
  // The callback writes into this frame: wait for it whatever happens.
  const gint64 until = g_get_monotonic_time() + 60'000'000;
  bool killed = false;
  while (!pending.done) {
    if (!killed && g_get_monotonic_time() > until) {
      ADD_FAILURE() << g_strjoinv(" ", const_cast<char**>(args.data())) << " did not end";
      g_subprocess_force_exit(process.get());
      killed = true;
    }
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(500);
  }
  // The command may have made the window do something: `settle` brings the
  // events it caused from the X server and lets the window handle them.
  settle();
  return pending.result;
}

// One target of the clipboard, as another program gets it.
inline CommandResult read_clipboard(std::string_view target) {
  return run_command({"xclip", "-selection", "clipboard", "-t", std::string(target), "-o"});
}

inline std::vector<std::string> clipboard_targets() {
  std::vector<std::string> targets;
  const std::string out = read_clipboard("TARGETS").out;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end == std::string::npos ? end : end - start);
    if (!line.empty()) targets.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return targets;
}

// Another program takes the clipboard with `text` (xclip stays the owner in
// the background until someone else takes it).
inline void put_on_clipboard_elsewhere(const std::string& text) {
  run_command({"xclip", "-selection", "clipboard", "-i"}, text, false);
}

inline unsigned long x_window_of(GtkWidget* widget) {
  GdkSurface* surface = gtk_native_get_surface(gtk_widget_get_native(widget));
  return gdk_x11_surface_get_xid(surface);
}

// The middle of `widget` in its X window's coordinates.
inline std::pair<int, int> x_middle_of(GtkWidget* widget) {
  GtkNative* native = gtk_widget_get_native(widget);
  double dx = 0, dy = 0;
  gtk_native_get_surface_transform(native, &dx, &dy);
  const graphene_point_t middle =
      GRAPHENE_POINT_INIT(static_cast<float>(gtk_widget_get_width(widget)) / 2,
                          static_cast<float>(gtk_widget_get_height(widget)) / 2);
  graphene_point_t at;
  EXPECT_TRUE(gtk_widget_compute_point(widget, GTK_WIDGET(native), &middle, &at));
  return {static_cast<int>(at.x + dx), static_cast<int>(at.y + dy)};
}

// Moves the pointer to `x`, `y` of the X window `xid` and clicks there with
// `button`, held down for a moment as a hand holds it: the toolkit's
// popovers on X11 can act differently on a press and release that come in
// the same instant. The hold is the hand's, not a wait for the window.
inline void click_at(unsigned long xid, int x, int y, int button = 1) {
  // A synchronous move to where the pointer already is waits for a motion
  // that never comes: step one pixel aside first.
  const std::string window = std::to_string(xid);
  const std::string which = std::to_string(button);
  run_command({"xdotool", "mousemove", "--window", window, std::to_string(x + 1), std::to_string(y),
               "mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y),
               "mousedown", which, "sleep", "0.12", "mouseup", which});
}

// Moves the pointer to `x`, `y` of the X window `xid`, pressing nothing.
inline void move_pointer(unsigned long xid, int x, int y) {
  run_command({"xdotool", "mousemove", "--sync", "--window", std::to_string(xid),
               std::to_string(x), std::to_string(y)});
}

// Moves the pointer to `x`, `y` of the X window `xid` and presses `button`
// the moment it arrives, as a hand that clicks while still moving, held
// for `hold` seconds (xdotool's sleep). The pointer must not be there yet.
inline void press_on_arrival(unsigned long xid, int x, int y, int button = 1,
                             const char* hold = "0.12") {
  const std::string which = std::to_string(button);
  run_command({"xdotool", "mousemove", "--sync", "--window", std::to_string(xid),
               std::to_string(x), std::to_string(y), "mousedown", which, "sleep", hold, "mouseup",
               which});
}

// Moves the pointer over the middle of `widget` and clicks it, held as a
// hand holds it; `button` 3 opens a context menu.
inline void click(GtkWidget* widget, int button = 1) {
  const auto [x, y] = x_middle_of(widget);
  click_at(x_window_of(widget), x, y, button);
}

// The popover of the toolkit's own that hangs from text field `field` (its
// context menu or emoji chooser) once it shows; none, and a failure, when
// none does.
inline GtkWidget* shown_field_popover(GtkWidget* field) {
  GtkWidget* shown = nullptr;
  EXPECT_TRUE(run_until([&] { return (shown = shown_popover_within(field)) != nullptr; }))
      << "no popover of the field's own";
  return shown;
}

// Whether a popover of the field's own shows, now.
inline bool field_popover_shown(GtkWidget* field) { return shown_popover_within(field) != nullptr; }

// The entry of a text field's context menu on screen that the toolkit words
// as `gtk_words` ("Select _All"), which the entry shows without the
// mnemonic's mark; none when there is none.
inline GtkWidget* field_menu_entry(GtkWidget* menu, const char* gtk_words) {
  std::string words = g_dgettext("gtk40", gtk_words);
  std::erase(words, '_');
  return find_widget(menu, [&words](GtkWidget* widget) {
    if (!gtk_widget_get_mapped(widget) ||
        g_object_class_find_property(G_OBJECT_GET_CLASS(widget), "text") == nullptr ||
        !gtk_widget_get_focusable(widget)) {
      return false;
    }
    g_autofree char* text = nullptr;
    g_object_get(widget, "text", &text, nullptr);
    return text != nullptr && words == text;
  });
}

// Gives the X input focus to the surface of `widget`, so keys typed through
// the X server reach it.
inline void give_x_focus(GtkWidget* widget) {
  run_command({"xdotool", "windowfocus", "--sync", std::to_string(x_window_of(widget))});
}

// Gives the X input focus to the surface of `widget` and types `keys`
// (xdotool's names, such as "ctrl+c").
inline void press_keys(GtkWidget* widget, const std::string& keys) {
  give_x_focus(widget);
  run_command({"xdotool", "key", keys});
}

// Opens the menu of `menu_button` with the pointer and waits for its entry
// showing `text`; none, and a failure, when it never shows.
inline GtkWidget* open_menu_entry(GtkWidget* menu_button, const std::string& text) {
  click(menu_button);
  GtkWidget* entry = nullptr;
  EXPECT_TRUE(run_until([&] { return (entry = shown_label(popover_of(menu_button), text)); }))
      << "no menu entry " << text;
  return entry;
}

// Main menu, "Reset cities…", "Reset", with the pointer; returns once the
// reset is done.
inline void reset_from_the_menu(MainWindow& w) {
  const std::uint64_t before = w.notices.resets;
  GtkWidget* entry = open_menu_entry(w.header.menu_button.get(), tr("settings.reset"));
  ASSERT_NE(entry, nullptr);
  click(entry);
  ASSERT_TRUE(run_until([&] { return gtk_widget_get_mapped(w.reset.confirm.get()); }));
  click(w.reset.confirm.get());
  ASSERT_TRUE(run_until([&] { return w.notices.resets == before + 1; }));
}

// The tile `offset` hours right of the first visible one on row `row`.
inline GtkWidget* visible_tile(const MainWindow& w, std::size_t row, std::uint32_t offset) {
  TavimorenTileStrip* strip = w.rows.rows.at(row).tile_strip();
  const std::uint32_t hour = strip_eff_first(*w.strips) + offset;
  return strip_tiles(strip).at(hour - strip_first_tile_hour(strip));
}

// A press on a tile of the first row, three hours in, selects that hour.
inline void select_an_hour(const MainWindow& w) {
  click(visible_tile(w, 0, 3));
  ASSERT_TRUE(run_until([&] { return w.engine.selection.has_value(); }));
}

// The widget showing the notice on screen, or none while no notice shows
// (the bar may still be sliding out).
inline GtkWidget* toast_on_screen(const MainWindow& w) {
  if (w.notices.shown == NoticeKind::none) return nullptr;
  return w.notices.bar.pill.get();
}

// The text of the notice on screen as the toast shows it: the labels of its
// title, joined (a button's label is not one of them).
inline std::vector<std::string> toast_labels(const MainWindow& w) {
  std::vector<std::string> labels;
  GtkWidget* toast = toast_on_screen(w);
  std::vector<GtkWidget*> pending{toast};
  while (!pending.empty()) {
    GtkWidget* widget = pending.back();
    pending.pop_back();
    if (widget == nullptr || GTK_IS_BUTTON(widget) || !gtk_widget_get_visible(widget)) continue;
    if (GTK_IS_LABEL(widget)) labels.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
    // Children last first, so they come off the stack in order.
    for (GtkWidget* c = gtk_widget_get_last_child(widget); c; c = gtk_widget_get_prev_sibling(c)) {
      pending.push_back(c);
    }
  }
  return labels;
}

}  // namespace tav::testing_window

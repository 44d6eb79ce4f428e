/*
 * Registers the window's actions and builds the main and language menus that name them. Each
 * action comes from a GSimpleAction subtype registered at run time, whose activation drops
 * parameters of the wrong type before any handler runs. Text actions keep their chosen value as
 * their state, so the menu items whose detailed target matches that state show as the marked radio
 * choice. Each model becomes a new popover menu when it is set on its menu button, and only then
 * can the custom rows be added under the ids the model's "custom" attributes name. Because of
 * that, connect_window_commands runs once and install_menus runs on each rebuild.
 */
#include "window/actions.hpp"

#include <gio/gio.h>

#include <string>
#include <string_view>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/signals.hpp"
#include "window/about.hpp"
#include "window/main_window.hpp"
#include "window/state_commands.hpp"
#include "window/web_links.hpp"
#include "window/widget_build.hpp"

namespace tav {
namespace {

// A GSimpleAction that ignores an activation whose parameter is missing or
// of another type. The plain action would print a GLib critical first (which
// the log routing reports as a crash); anyone on the session bus can send
// such an activation.
GActionInterface* simple_action_iface = nullptr;

// An action with no parameter type takes only a missing parameter; one with a type takes only a
// value of that type. For example, "win.theme" with an integer, or "win.about" with any value,
// returns here without a word.
void activate_if_typed(GAction* action, GVariant* parameter) {
  const GVariantType* type = g_action_get_parameter_type(action);
  const bool typed = type == nullptr
                         ? parameter == nullptr
                         : parameter != nullptr && g_variant_is_of_type(parameter, type);
  if (typed) simple_action_iface->activate(action, parameter);
}

// Runs when the derived type's GAction table is set up. Keeping the parent's table lets
// activate_if_typed forward to GSimpleAction's own activation.
void checked_action_iface_init(gpointer table, gpointer) {
  // The parent's table is copied into ours; only activation changes.
  auto* iface = static_cast<GActionInterface*>(table);
  simple_action_iface = static_cast<GActionInterface*>(g_type_interface_peek_parent(iface));
  iface->activate = activate_if_typed;
}

// Registered once, on first use, in a thread-safe static. Re-adding GAction to the derived type is
// what gives it a table of its own to patch; with no init functions of its own, the parent's class
// and instance setup run unchanged.
GType checked_action_type() {
  static const GType type = [] {
    // GSimpleAction's class and instance records are private; their sizes
    // are all a derived type needs.
    GTypeQuery query;
    g_type_query(G_TYPE_SIMPLE_ACTION, &query);
    const GType derived = g_type_register_static_simple(
        G_TYPE_SIMPLE_ACTION, "TavimorenCheckedAction", query.class_size, nullptr,
        query.instance_size, nullptr, GTypeFlags{});
    const GInterfaceInfo action_info{checked_action_iface_init, nullptr, nullptr};
    g_type_add_interface_static(derived, G_TYPE_ACTION, &action_info);
    return derived;
  }();
  return type;
}

using TextHandler = void (*)(const MainWindowPtr&, const std::string&);
using ActivateHandler = std::function<void(GVariant*)>;
using PlainHandler = void (*)(const MainWindowPtr&);

// A radio action: a text parameter that is also its state.
void add_text_action(const MainWindowPtr& window, const char* name, const std::string& state,
                     TextHandler handler) {
  // The string parameter type makes activate_if_typed let through only strings. That is why the
  // handler below can read the parameter with g_variant_get_string without checking it.
  g_autoptr(GSimpleAction) action = G_SIMPLE_ACTION(
      g_object_new(checked_action_type(), "name", name, "parameter-type", G_VARIANT_TYPE_STRING,
                   "state", g_variant_new_string(state.c_str()), nullptr));
  connect_signal<void, GVariant*>(
      action, "activate",
      ActivateHandler(weakly(window, [handler](const MainWindowPtr& w, GVariant* parameter) {
        handler(w, g_variant_get_string(parameter, nullptr));
      })));
  // The window's map keeps the action, and g_autoptr drops the local reference. Menu items reach
  // it under the "win." prefix.
  g_action_map_add_action(G_ACTION_MAP(window->window.get()), G_ACTION(action));
}

void add_plain_action(const MainWindowPtr& window, const char* name, PlainHandler handler) {
  g_autoptr(GSimpleAction) action =
      G_SIMPLE_ACTION(g_object_new(checked_action_type(), "name", name, nullptr));
  connect_signal<void, GVariant*>(
      action, "activate",
      ActivateHandler(
          weakly(window, [handler](const MainWindowPtr& w, GVariant*) { handler(w); })));
  g_action_map_add_action(G_ACTION_MAP(window->window.get()), G_ACTION(action));
}

// An empty optional, meaning follow the system, compares equal to neither value and becomes
// "system".
const char* theme_state(const std::optional<Theme>& theme) {
  if (theme == Theme::light) return "light";
  if (theme == Theme::dark) return "dark";
  return "system";
}

void set_text_state(MainWindow& w, const char* name, const char* state) {
  GAction* action = g_action_map_lookup_action(G_ACTION_MAP(w.window.get()), name);
  g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_string(state));
}

void on_clock(const MainWindowPtr& w, const std::string& value) { set_clock(w, value == "12"); }

// The state is set by hand from the parsed value rather than from the text sent. Sending
// "win.theme::sepia" stores "system", so the "system" item is the one marked.
void on_theme(const MainWindowPtr& w, const std::string& value) {
  std::optional<Theme> theme;
  if (value == "light") theme = Theme::light;
  if (value == "dark") theme = Theme::dark;
  // Any other text follows the system, and the radio marks say so.
  set_text_state(*w, "theme", theme_state(theme));
  set_theme(w, theme);
}

void on_lang(const MainWindowPtr& w, const std::string& value) { set_language(w, value); }

void on_reset(const MainWindowPtr& w) { show_reset_popover(*w); }

void on_about(const MainWindowPtr& w) { show_about_dialog(*w); }

void on_search(const MainWindowPtr& w) {
  gtk_menu_button_popup(GTK_MENU_BUTTON(w->header.add_button.get()));
}

// GtkPopoverMenu puts the child added with the same id where this item stands. That ties these ids
// to the calls in install_menus.
GMenuItem* custom_item(const char* label, const char* id) {
  GMenuItem* item = g_menu_item_new(label, nullptr);
  g_menu_item_set_attribute(item, "custom", "s", id);
  return item;
}

void append_item(GMenu* menu, const std::string& label, const char* detailed_action) {
  g_menu_append(menu, label.c_str(), detailed_action);
}

void append_custom(GMenu* menu, const char* label, const char* id) {
  g_autoptr(GMenuItem) item = custom_item(label, id);
  g_menu_append_item(menu, item);
}

// The parent menu keeps the section, so the caller's reference is dropped here; a section must not
// be used after it is appended.
void append_section(GMenu* menu, const char* title, GMenu* section) {
  g_menu_append_section(menu, title, G_MENU_MODEL(section));
  g_object_unref(section);
}

GMenuModel* main_menu_model() {
  GMenu* menu = g_menu_new();
  GMenu* clock = g_menu_new();
  // The targets "12" and "24" are the same strings as the action's state. If the state is "12",
  // this item is the one marked.
  append_item(clock, tr("clock.12Long"), "win.clock::12");
  append_item(clock, tr("clock.24Long"), "win.clock::24");
  append_section(menu, nullptr, clock);

  GMenu* appearance = g_menu_new();
  append_item(appearance, tr("theme.light"), "win.theme::light");
  append_item(appearance, tr("theme.dark"), "win.theme::dark");
  append_item(appearance, tr("theme.auto"), "win.theme::system");
  append_section(menu, tr("linux.appearance").c_str(), appearance);

  GMenu* site = g_menu_new();
  append_item(site, tr("settings.visit") + " \u2197", "win.visit");
  append_custom(site, tr("share.tellFriend").c_str(), "tell-friend");
  append_item(site, tr("settings.reset"), "win.reset");
  append_section(menu, nullptr, site);

  GMenu* about = g_menu_new();
  append_item(about, tr("app.about"), "win.about");
  // Has no label: the about line's labels fill the row.
  append_custom(about, nullptr, "about-line");
  append_section(menu, nullptr, about);
  return G_MENU_MODEL(menu);
}

GtkWidget* tell_friend_row(const MainWindowPtr& window) {
  const std::string text = tr("share.tellFriend");
  GtkWidget* button = button_with_role(GTK_ACCESSIBLE_ROLE_MENU_ITEM);
  gtk_widget_add_css_class(button, "flat");
  gtk_widget_add_css_class(button, "menu-share");
  GtkWidget* content = hbox(8);
  append_all(content, {decorative_icon("tavimoren-share-symbolic"), label_x0(text)});
  gtk_button_set_child(GTK_BUTTON(button), content);
  set_accessible_label(button, text);
  connect_plain(button, "clicked", weakly(window, [](const MainWindowPtr& w) {
                  // The row is a custom child, not a model item, so the menu is closed here before
                  // the share starts.
                  gtk_menu_button_popdown(GTK_MENU_BUTTON(w->header.menu_button.get()));
                  tell_a_friend(w);
                }));
  return button;
}

// Version, privacy and terms, each in a label of its own and the separators
// between them too: the box mirrors the parts in a right-to-left language,
// and no part's own direction (a Latin name in an Arabic menu) can carry a
// separator to the wrong side of it.
GtkWidget* about_line(const MainWindowPtr& window) {
  GtkWidget* line = with_class(hbox(0), "menu-note");
  append_all(
      line,
      {label_x0(tr("settings.about", {{"version", TAV_VERSION}})), label_x0(" \u00B7 "),
       footer_link_label(window, "settings.privacy", "settings.privacyUrl"), label_x0(" \u00B7 "),
       footer_link_label(window, "settings.terms", "settings.termsUrl")});
  arrows_follow_links(line);
  return line;
}

GMenuModel* language_menu_model() {
  GMenu* section = g_menu_new();
  append_item(section, tr("language.auto"), "win.lang::auto");
  append_custom(section, nullptr, "lang-note");
  // Each target is "win.lang::" plus the language's code, matched against the saved language.
  // "auto" is the marked item when that is the saved value.
  for (const Language* language : languages()) {
    append_item(section, language->file.language.name, ("win.lang::" + language->code()).c_str());
  }
  GMenu* menu = g_menu_new();
  append_section(menu, tr("settings.language").c_str(), section);
  return G_MENU_MODEL(menu);
}

// Names the language the environment picks, also while another is chosen.
GtkWidget* language_note() {
  // Calls detect_language rather than reading the saved choice, so the note still names the
  // environment's language after another one is picked.
  const std::string text = tr("language.follows", {{"source", tr("language.source.system")}}) +
                           " \u00B7 " + detect_language().file.language.name;
  return label_x0(text, "menu-note");
}

// A menu model makes a new popover menu each time: its custom rows must be
// added again. A popover that is not a popover menu gets none.
GtkPopoverMenu* set_menu(GtkWidget* menu_button, GMenuModel* model) {
  // The menu button keeps the model, so the reference handed in is released. A caller must not use
  // the model afterwards.
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(menu_button), model);
  g_object_unref(model);
  GtkPopover* popover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(menu_button));
  return GTK_IS_POPOVER_MENU(popover) ? GTK_POPOVER_MENU(popover) : nullptr;
}

}  // namespace

void connect_window_commands(const MainWindowPtr& window) {
  const AppState& state = window->engine.state;
  // Each action starts from the engine's saved state, so the right radio items are marked before
  // the first activation.
  add_text_action(window, "clock", state.hour12 ? "12" : "24", on_clock);
  add_text_action(window, "theme", theme_state(state.theme), on_theme);
  add_text_action(window, "lang", state.lang, on_lang);
  add_plain_action(window, "visit", visit_website);
  add_plain_action(window, "tell-friend", tell_a_friend);
  add_plain_action(window, "reset", on_reset);
  add_plain_action(window, "about", on_about);
  add_plain_action(window, "search", on_search);
  connect_plain(window->reset.confirm.get(), "clicked",
                weakly(window, [](const MainWindowPtr& w) { reset_cities_confirmed(w); }));
}

void install_menus(const MainWindowPtr& window) {
  MainWindow& w = *window;
  // The custom rows go in only after the new popover exists; rows added to an earlier popover are
  // lost along with it.
  if (GtkPopoverMenu* menu = set_menu(w.header.menu_button.get(), main_menu_model())) {
    gtk_popover_menu_add_child(menu, tell_friend_row(window), "tell-friend");
    gtk_popover_menu_add_child(menu, about_line(window), "about-line");
  }
  if (GtkPopoverMenu* menu = set_menu(w.header.lang_button.get(), language_menu_model())) {
    gtk_popover_menu_add_child(menu, language_note(), "lang-note");
  }
}

}  // namespace tav

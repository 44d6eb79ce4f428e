// The main window's widget tree and its construction.
#include <adwaita.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "brand/logo.hpp"
#include "cities/city_index.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "lib/css_class.hpp"
#include "lib/resources.hpp"
#include "lib/signals.hpp"
#include "analytics.hpp"
#include "style/style.hpp"
#include "window/main_window.hpp"
#include "window/widget_build.hpp"
#include "window/window_texts.hpp"

namespace tav {

// Milliseconds since the Unix epoch from the system clock, which can jump when the system time is
// changed.
Instant current_time_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

namespace {

// A copyable strong reference, for handlers that hold a widget.
std::shared_ptr<GtkWidget> share_widget(GtkWidget* widget) {
  // The extra reference taken here is dropped by the deleter, so the widget lives at least as long
  // as any copy of the returned pointer.
  g_object_ref(widget);
  return {widget, [](GtkWidget* w) { g_object_unref(w); }};
}

// A copyable weak reference, for handlers on a widget inside the one they
// act on: a strong one would keep that ancestor, and so the handler itself,
// alive forever.
std::shared_ptr<WeakObject> weak_widget(GtkWidget* widget) {
  return std::make_shared<WeakObject>(widget);
}

GtkWidget* icon_button(const char* icon) { return gtk_button_new_from_icon_name(icon); }

// Buttons whose role is not a plain button must get it at creation.
GtkWidget* button_with_role(GtkAccessibleRole role) {
  // accessible-role can only be given at construction, which is why these buttons go through
  // g_object_new instead of gtk_button_new.
  return GTK_WIDGET(g_object_new(GTK_TYPE_BUTTON, "accessible-role", role, nullptr));
}

// The order of this array is the order of the format items in the copy menu.
const CopyFormat kCopyFormats[] = {CopyFormat::full, CopyFormat::oneLine, CopyFormat::calendar};

std::vector<CopyFormatItem> build_copy_format_items(GtkWidget* menu_box) {
  // Each item is one radio-role button holding a line of check, name and hint above a wrapped
  // preview; every part is kept in the item so later code can set its texts and check state
  // directly.
  std::vector<CopyFormatItem> items;
  for (CopyFormat format : kCopyFormats) {
    CopyFormatItem item;
    GtkWidget* button = button_with_role(GTK_ACCESSIBLE_ROLE_MENU_ITEM_RADIO);
    gtk_widget_add_css_class(button, "flat");
    gtk_widget_add_css_class(button, "cm-item");
    GtkWidget* content = vbox(4);
    GtkWidget* line = hbox(8);
    GtkWidget* check = with_class(gtk_image_new_from_icon_name("object-select-symbolic"), "cm-check");
    // The check is hidden by opacity rather than visibility, so it keeps its space and the names
    // line up whether or not the item is chosen.
    gtk_widget_set_opacity(check, 0);
    GtkWidget* name = with_class(label_x0(), "cm-name");
    GtkWidget* hint = with_class(label_x0(), "cm-hint");
    append_all(line, {check, name, hint});
    GtkWidget* preview = with_class(label_x0(), "cm-preview");
    gtk_label_set_wrap(GTK_LABEL(preview), TRUE);
    gtk_label_set_wrap_mode(GTK_LABEL(preview), PANGO_WRAP_WORD_CHAR);
    // The preview wraps at word or character bounds, asks for 40 characters of width and grows to
    // at most 52.
    gtk_label_set_max_width_chars(GTK_LABEL(preview), 52);
    gtk_label_set_width_chars(GTK_LABEL(preview), 40);
    append(content, line);
    append(content, preview);
    gtk_button_set_child(GTK_BUTTON(button), content);
    append(menu_box, button);
    item.button = keep_object(button);
    item.check = keep_object(check);
    item.name = keep_object(name);
    item.hint = keep_object(hint);
    item.preview = keep_object(preview);
    item.format = format;
    items.push_back(std::move(item));
  }
  return items;
}

// Builds the copy menu's popover: a share-link item, a separator, a row with the language
// drop-down, and the format items; it hangs from nothing yet, as build_content attaches it to the
// copy-more button, so this must run first.
void build_copy_menu(MainWindow& w) {
  GtkWidget* popover = with_class(gtk_popover_new(), "copy-menu");
  gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
  GtkWidget* menu = with_class(vbox(2), "copy-menu");
  // Fixed 400-pixel width; -1 leaves the height to the content.
  gtk_widget_set_size_request(menu, 400, -1);
  GtkWidget* share_head = with_class(label_x0(), "cm-head");
  GtkWidget* share_button = button_with_role(GTK_ACCESSIBLE_ROLE_MENU_ITEM);
  gtk_widget_add_css_class(share_button, "flat");
  gtk_widget_add_css_class(share_button, "cm-link");
  GtkWidget* share_line = hbox(10);
  GtkWidget* share_icon =
      with_class(gtk_image_new_from_icon_name("tavimoren-link-symbolic"), "cm-link-icon");
  GtkWidget* share_texts = vbox(1);
  GtkWidget* share_name = with_class(label_x0(), "cm-name");
  GtkWidget* share_hint = with_class(label_x0(), "cm-hint");
  gtk_label_set_wrap(GTK_LABEL(share_hint), TRUE);
  append(share_texts, share_name);
  append(share_texts, share_hint);
  append(share_line, share_icon);
  append(share_line, share_texts);
  gtk_button_set_child(GTK_BUTTON(share_button), share_line);
  GtkWidget* separator = with_class(gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), "cm-sep");
  GtkWidget* lang_line = with_class(hbox(8), "cm-lang");
  GtkWidget* lang_head = with_class(label_x0(), "cm-head");
  gtk_widget_set_hexpand(lang_head, TRUE);
  gtk_widget_set_valign(lang_head, GTK_ALIGN_CENTER);
  GtkWidget* lang_drop = with_class(
      gtk_drop_down_new(G_LIST_MODEL(gtk_string_list_new(nullptr)), nullptr), "cm-lang-drop");
  gtk_widget_set_valign(lang_drop, GTK_ALIGN_CENTER);
  append(lang_line, lang_head);
  append(lang_line, lang_drop);
  GtkWidget* formats_head = with_class(label_x0(), "cm-head");
  append_all(menu, {share_head, share_button, separator, lang_line, formats_head});
  // The format items are appended to the same box after formats_head, so they come last in the
  // menu.
  w.format_items = build_copy_format_items(menu);
  gtk_popover_set_child(GTK_POPOVER(popover), menu);

  w.copy_popover = keep_object(popover);
  w.share_head = keep_object(share_head);
  w.share_button = keep_object(share_button);
  w.share_icon = keep_object(share_icon);
  w.share_name = keep_object(share_name);
  w.share_hint = keep_object(share_hint);
  w.formats_head = keep_object(formats_head);
  w.copy_lang_head = keep_object(lang_head);
  w.copy_lang_drop = keep_object(lang_drop);
}

// The header bar; returns the end box the reset popover hangs from.
GtkWidget* build_header(MainWindow& w, GtkWidget* header) {
  // The logo takes the place of a title in the header bar.
  adw_header_bar_set_title_widget(ADW_HEADER_BAR(header), logo_new());

  GtkWidget* add_button = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(add_button), "list-add-symbolic");
  GtkWidget* search_popover = gtk_popover_new();
  GtkWidget* search_box = with_class(vbox(6), "search-box");
  gtk_widget_set_size_request(search_box, 440, -1);
  GtkWidget* search_line = hbox(8);
  GtkWidget* search_entry = gtk_search_entry_new();
  gtk_widget_set_hexpand(search_entry, TRUE);
  // A zero delay makes the entry report a change on every keystroke, with no pause.
  gtk_search_entry_set_search_delay(GTK_SEARCH_ENTRY(search_entry), 0);
  GtkWidget* add_result_button = with_class(gtk_button_new_with_label(""), "add-btn");
  gtk_widget_set_valign(add_result_button, GTK_ALIGN_CENTER);
  append(search_line, search_entry);
  append(search_line, add_result_button);
  GtkWidget* results_list = gtk_list_box_new();
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(results_list), GTK_SELECTION_SINGLE);
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(results_list), TRUE);
  // The results list starts hidden, so the popover first shows only the entry line.
  gtk_widget_set_visible(results_list, FALSE);
  append(search_box, search_line);
  append(search_box, results_list);
  gtk_popover_set_child(GTK_POPOVER(search_popover), search_box);
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(add_button), search_popover);
  adw_header_bar_pack_start(ADW_HEADER_BAR(header), add_button);

  GtkWidget* end_box = hbox(6);
  GtkWidget* lang_button = with_class(gtk_menu_button_new(), "lang-pill");
  gtk_widget_set_valign(lang_button, GTK_ALIGN_CENTER);
  GtkWidget* lang_content = hbox(5);
  GtkWidget* globe = gtk_image_new_from_icon_name("tavimoren-globe-symbolic");
  gtk_image_set_pixel_size(GTK_IMAGE(globe), 14);
  GtkWidget* lang_label = gtk_label_new("");
  append(lang_content, globe);
  append(lang_content, lang_label);
  gtk_menu_button_set_child(GTK_MENU_BUTTON(lang_button), lang_content);
  GtkWidget* menu_button = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(menu_button), "open-menu-symbolic");
  // Marking this button as primary lets F10 open its menu.
  gtk_menu_button_set_primary(GTK_MENU_BUTTON(menu_button), TRUE);
  append(end_box, lang_button);
  append(end_box, menu_button);

  GtkWidget* reset_popover = with_class(gtk_popover_new(), "reset-popover");
  gtk_popover_set_position(GTK_POPOVER(reset_popover), GTK_POS_BOTTOM);
  // The reset popover has no menu button; it is parented directly to end_box, so it must be opened
  // by code and anchors below that box.
  gtk_widget_set_parent(reset_popover, end_box);
  GtkWidget* confirm = with_class(vbox(6), "reset-confirm");
  gtk_widget_set_size_request(confirm, 300, -1);
  GtkWidget* question = with_class(label_x0(), "rc-question");
  gtk_label_set_wrap(GTK_LABEL(question), TRUE);
  GtkWidget* detail = with_class(label_x0(), "rc-detail");
  gtk_label_set_wrap(GTK_LABEL(detail), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(detail), 36);
  GtkWidget* buttons = hbox(8);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  gtk_widget_set_margin_top(buttons, 4);
  GtkWidget* cancel = gtk_button_new_with_label("");
  // destructive-action gives the confirm button the toolkit's warning style.
  GtkWidget* confirm_button = with_class(gtk_button_new_with_label(""), "destructive-action");
  append(buttons, cancel);
  append(buttons, confirm_button);
  append_all(confirm, {question, detail, buttons});
  gtk_popover_set_child(GTK_POPOVER(reset_popover), confirm);
  adw_header_bar_pack_end(ADW_HEADER_BAR(header), end_box);

  w.add_button = keep_object(add_button);
  w.search_popover = keep_object(search_popover);
  w.search_entry = keep_object(search_entry);
  w.add_result_button = keep_object(add_result_button);
  w.results_list = keep_object(results_list);
  w.lang_button = keep_object(lang_button);
  w.lang_label = keep_object(lang_label);
  w.menu_button = keep_object(menu_button);
  w.reset_popover = keep_object(reset_popover);
  w.reset_question = keep_object(question);
  w.reset_detail = keep_object(detail);
  w.reset_cancel = keep_object(cancel);
  w.reset_confirm = keep_object(confirm_button);
  // end_box is returned for callers that anchor to it; build_window does not use the return value.
  return end_box;
}

// The day bar and the stack of pages; returns the spacer of the day bar.
GtkWidget* build_content(MainWindow& w, GtkWidget* content) {
  // Builds the day bar (prev, day label, next, then either the spacer or the selection bar, and
  // the now button) above a stack with the rows page and the empty page.
  GtkWidget* day_bar = with_class(hbox(4), "daynav");
  GtkWidget* prev = with_class(icon_button("go-previous-symbolic"), "flat");
  GtkWidget* day_label = with_class(label_x0(), "day");
  GtkWidget* next = with_class(icon_button("go-next-symbolic"), "flat");
  GtkWidget* spacer = hbox(0);
  gtk_widget_set_hexpand(spacer, TRUE);
  GtkWidget* sel_bar = with_class(hbox(6), "sel-info");
  gtk_widget_set_hexpand(sel_bar, TRUE);
  // The selection bar starts hidden; connect_window ties the spacer's visibility to it.
  gtk_widget_set_visible(sel_bar, FALSE);
  GtkWidget* sel_label = label_x0();
  gtk_widget_set_hexpand(sel_label, TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(sel_label), PANGO_ELLIPSIZE_END);
  GtkWidget* split = with_class(with_class(hbox(0), "linked"), "copy-split");
  gtk_widget_set_valign(split, GTK_ALIGN_CENTER);
  GtkWidget* copy_button = with_class(gtk_button_new(), "copy-btn");
  GtkWidget* copy_content = hbox(5);
  GtkWidget* copy_label = gtk_label_new("");
  append(copy_content, gtk_image_new_from_icon_name("edit-copy-symbolic"));
  append(copy_content, copy_label);
  gtk_button_set_child(GTK_BUTTON(copy_button), copy_content);
  GtkWidget* copy_more = with_class(gtk_menu_button_new(), "copy-more");
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(copy_more), "pan-down-symbolic");
  // Uses the copy popover made by build_copy_menu, which must therefore run before this function.
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(copy_more), w.copy_popover.get());
  append(split, copy_button);
  append(split, copy_more);
  GtkWidget* clear = with_class(icon_button("window-close-symbolic"), "flat");
  gtk_widget_set_valign(clear, GTK_ALIGN_CENTER);
  append_all(sel_bar, {sel_label, split, clear});
  GtkWidget* now_button = with_class(gtk_button_new_with_label(""), "now-pill");
  gtk_widget_set_valign(now_button, GTK_ALIGN_CENTER);
  // apply_ui_texts later gives all three of these buttons their tooltip and accessible label.
  for (GtkWidget* b : {prev, next, clear}) {
    gtk_widget_set_tooltip_text(b, "");
    gtk_accessible_update_property(GTK_ACCESSIBLE(b), GTK_ACCESSIBLE_PROPERTY_LABEL, "", -1);
  }
  append_all(day_bar, {prev, day_label, next, spacer, sel_bar, now_button});

  GtkWidget* stack = gtk_stack_new();
  GtkWidget* scroller = with_class(gtk_scrolled_window_new(), "cities");
  // No horizontal scrolling, a vertical bar only when needed, and with overlay scrolling off the
  // bar takes its own space instead of floating over the rows.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
  gtk_widget_set_vexpand(scroller, TRUE);
  // Propagating the natural size lets the scroller report the rows' full size upward instead of a
  // minimal one.
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scroller), TRUE);
  GtkWidget* rows_box = with_class(vbox(0), "rows");
  gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), rows_box);
  // The pages are named "rows" and "empty", the names by which other code can switch between them.
  gtk_stack_add_named(GTK_STACK(stack), scroller, "rows");
  GtkWidget* empty_box = with_class(vbox(10), "empty-state");
  gtk_widget_set_valign(empty_box, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(empty_box, GTK_ALIGN_CENTER);
  gtk_stack_add_named(GTK_STACK(stack), empty_box, "empty");

  append(content, day_bar);
  append(content, stack);

  w.day_bar = keep_object(day_bar);
  w.prev_button = keep_object(prev);
  w.day_label = keep_object(day_label);
  w.next_button = keep_object(next);
  w.sel_bar = keep_object(sel_bar);
  w.sel_label = keep_object(sel_label);
  w.copy_button = keep_object(copy_button);
  w.copy_label = keep_object(copy_label);
  w.copy_more = keep_object(copy_more);
  w.clear_button = keep_object(clear);
  w.now_button = keep_object(now_button);
  w.stack = keep_object(stack);
  w.scroller = keep_object(scroller);
  w.rows_box = keep_object(rows_box);
  w.empty_box = keep_object(empty_box);
  return spacer;
}

// Wires handlers among widgets the builders created, so it must run after build_header and
// build_content.
void connect_window(const MainWindowPtr& window, GtkWidget* spacer) {
  MainWindow& w = *window;
  auto reset_popover = weak_widget(w.reset_popover.get());
  // The cancel button sits inside the reset popover, hence the weak hold; once the popover is gone
  // the click does nothing.
  connect_plain(w.reset_cancel.get(), "clicked", [reset_popover] {
    if (auto popover = reset_popover->get<GtkPopover>()) gtk_popover_popdown(popover.get());
  });
  auto shared_spacer = share_widget(spacer);
  GtkWidget* sel_bar = w.sel_bar.get();
  // The spacer is shown exactly when the selection bar is hidden; both expand, so one of them
  // always takes the free width of the day bar.
  connect_notify(sel_bar, "notify::visible", [shared_spacer, sel_bar] {
    gtk_widget_set_visible(shared_spacer.get(), !gtk_widget_get_visible(sel_bar));
  });
  auto search_popover = weak_widget(w.search_popover.get());
  // stop-search is emitted on Escape; it closes the search popover, held weakly because the entry
  // lies inside it.
  connect_plain(w.search_entry.get(), "stop-search", [search_popover] {
    if (auto popover = search_popover->get<GtkPopover>()) gtk_popover_popdown(popover.get());
  });
  auto entry = share_widget(w.search_entry.get());
  // Each time the popover shows, focus moves to the entry; on closing the text is cleared so the
  // next search starts empty.
  connect_plain(w.search_popover.get(), "show", [entry] { gtk_widget_grab_focus(entry.get()); });
  connect_plain(w.search_popover.get(), "closed",
                [entry] { gtk_editable_set_text(GTK_EDITABLE(entry.get()), ""); });
}

// A missing theme, or any value other than light or dark, leaves the system preference in charge.
void apply_color_scheme(const std::optional<Theme>& theme) {
  AdwColorScheme scheme = ADW_COLOR_SCHEME_DEFAULT;
  if (theme == Theme::light) scheme = ADW_COLOR_SCHEME_FORCE_LIGHT;
  if (theme == Theme::dark) scheme = ADW_COLOR_SCHEME_FORCE_DARK;
  adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
}

// Both hooks lock a weak pointer, so the hooks stored in the strips do not keep the window alive;
// a layout change also updates the strip labels, a position change only the strips and the day
// label.
void install_strip_hooks(const MainWindowPtr& window) {
  MainWindowWeak weak = window;
  set_strip_layout_hook(*window->strips, [weak] {
    if (auto w = weak.lock()) {
      refresh_all_strips(*w);
      update_day_label(*w);
      update_strip_labels(*w);
    }
  });
  set_strip_position_hook(*window->strips, [weak](std::uint32_t) {
    if (auto w = weak.lock()) {
      refresh_all_strips(*w);
      update_day_label(*w);
    }
  });
}

// floor_div rounds down, so instants before timeline.start give negative hours; e.g. 90 minutes
// after start gives 1, 30 minutes before gives -1.
std::int64_t hour_of(const Timeline& timeline, Instant now) {
  return floor_div(now - timeline.start, kMsPerHour);
}

// The current hour one tile from the left edge, moving the time window to now
// first when it lies outside.
void set_first_position(MainWindow& w, Instant now) {
  Engine& engine = w.engine;
  const auto count = static_cast<std::int64_t>(w.strips->count);
  auto first_for = [&](std::int64_t now_hour) {
    const auto hours = static_cast<std::int64_t>(engine.timeline.hours);
    // Example: with 48 hours and 10 tiles, now_hour 0 gives 0, now_hour 20 gives 19, and now_hour
    // 47 gives min(46, 38) = 38, so the tiles never run past the timeline's end.
    return std::min(std::max<std::int64_t>(now_hour - 1, 0), std::max<std::int64_t>(hours - count, 0));
  };
  std::int64_t now_hour = hour_of(engine.timeline, now);
  std::int64_t first = 0;
  if (now_hour >= 0 && now_hour < static_cast<std::int64_t>(engine.timeline.hours)) {
    first = first_for(now_hour);
  } else {
    // When now lies outside the timeline, the anchor moves to now and the view is recomputed; if
    // now still falls outside, the strips start at tile 0.
    engine.anchor = now;
    refresh_view(engine);
    now_hour = hour_of(engine.timeline, now);
    first = now_hour >= 0 && now_hour < static_cast<std::int64_t>(engine.timeline.hours)
                ? first_for(now_hour)
                : 0;
  }
  // The hour count is set on the strips before the position, and both after any change of the
  // timeline above.
  set_strip_hours(w.strips, engine.timeline.hours);
  set_strip_position(w.strips, static_cast<std::uint64_t>(first));
}

}  // namespace

void install_usage_tracker(MainWindow& window) {
  // Every usage event goes to track_event; a window without this sink sends none, since
  // track_window_opened and debounce_selection check for it first.
  window.usage_sink = [](std::string_view event, nlohmann::ordered_json properties) {
    track_event(event, std::move(properties));
  };
}

void track_window_opened(MainWindow& window) {
  if (!window.usage_sink) return;
  (*window.usage_sink)("window_opened", {{"cities", window.engine.state.cities.size()}});
}

MainWindowPtr build_window(AdwApplication* application, WindowOptions options) {
  install_resources_and_style();

  // Language and text direction are set before any widget is created, so the widgets start with
  // the right direction.
  const Language& language = language_by_code(options.state.lang);
  set_current_language(language);
  const GtkTextDirection direction = language.rtl ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR;
  // The default direction is touched only when it differs from the one needed.
  if (gtk_widget_get_default_direction() != direction) {
    gtk_widget_set_default_direction(direction);
  }

  auto window = std::make_shared<MainWindow>();
  MainWindow& w = *window;
  // A null application is allowed and yields a window tied to no application.
  GtkWidget* win = adw_application_window_new(application != nullptr ? GTK_APPLICATION(application)
                                                                     : nullptr);
  gtk_window_set_title(GTK_WINDOW(win), "Tavimoren");
  gtk_window_set_default_size(GTK_WINDOW(win), 820, 420);
  // Opens at 820 by 420 pixels and never shrinks below 560 by 300.
  gtk_widget_set_size_request(win, 560, 300);
  gtk_window_set_icon_name(GTK_WINDOW(win), "com.tavimoren.Tavimoren");
  gtk_widget_add_css_class(win, "tavimoren");
  w.window = keep_object(win);

  GtkWidget* toasts = adw_toast_overlay_new();
  GtkWidget* header = adw_header_bar_new();
  GtkWidget* content = vbox(0);
  // Order matters: the copy menu must exist before build_content hangs it from the copy-more
  // button.
  build_copy_menu(w);
  build_header(w, header);
  GtkWidget* spacer = build_content(w, content);
#if ADW_CHECK_VERSION(1, 4, 0)
  GtkWidget* toolbar = adw_toolbar_view_new();
  adw_toolbar_view_add_top_bar(ADW_TOOLBAR_VIEW(toolbar), header);
  adw_toolbar_view_set_content(ADW_TOOLBAR_VIEW(toolbar), content);
#else
  GtkWidget* toolbar = vbox(0);
  append(toolbar, header);
  append(toolbar, content);
#endif
  adw_toast_overlay_set_child(ADW_TOAST_OVERLAY(toasts), toolbar);
  adw_application_window_set_content(ADW_APPLICATION_WINDOW(win), toasts);
  w.toasts = keep_object(toasts);

  // A single reading of the time feeds both the engine and the first strip position, so they
  // agree.
  const Instant now = current_time_ms();
  w.engine = make_engine(std::move(options.state), now);
  w.save_path = std::move(options.save_path);
  w.strips = std::make_shared<StripShared>();
  w.name_group = adopt_object(gtk_size_group_new(GTK_SIZE_GROUP_HORIZONTAL));

  // Connected only after the builders have stored the widgets the handlers use.
  connect_window(window, spacer);

  apply_color_scheme(w.engine.state.theme);
  reapply_css();
  apply_ui_texts(w);
  install_strip_hooks(window);
  // The position is set before the first render so the rows are drawn at the current hour.
  set_first_position(w, now);
  render_rows(window);
  fit_initial_size(w);
  // The minute tick is armed last, once the window is fully built and rendered.
  schedule_minute_tick(window);
  // Built while the user looks at the window, so the first search is instant.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer) -> gboolean {
        // Returning G_SOURCE_REMOVE runs this once; the index's return value is not used here.
        city_index();
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
  return window;
}

}  // namespace tav

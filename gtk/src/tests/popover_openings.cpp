/*
 * Collects every way a person opens one of the window's popovers into one table that tests walk
 * through or look up by popover kind. Each entry drives the window through the X server with
 * clicks or keys, then waits in `wait_shown` until the popover is mapped and its card has width,
 * so callers get a laid-out popover or null with a failure already recorded. `popover_card` picks
 * the "contents" child that carries the visible card. `opening_of` returns the first table entry
 * for a kind.
 */
#include "tests/popover_openings.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "window/main_window.hpp"

namespace tav::testing_window {
namespace {

// A null popover skips the wait and counts as never shown; either way the caller gets null plus a
// recorded failure, never a half-open popover.
GtkWidget* wait_shown(GtkWidget* popover, const char* what) {
  const bool shown = popover != nullptr && run_until([&] {
                       return gtk_widget_get_mapped(popover) &&
                              gtk_widget_get_width(popover_card(popover)) > 0;
                     });
  EXPECT_TRUE(shown) << what << " never opened";
  return shown ? popover : nullptr;
}

// The popover is looked up only after the click, so a menu that builds its popover on opening is
// still found.
GtkWidget* click_open(GtkWidget* button, const char* what) {
  click(button);
  return wait_shown(popover_of(button), what);
}

GtkWidget* open_add_city(MainWindow& w) { return click_open(w.header.add_button.get(), "add-city"); }

// The copy menu belongs to a selection: one is made first where none is.
GtkWidget* open_copy_menu(MainWindow& w) {
  // When a selection already exists it is kept, so callers that made one first see the menu for
  // that selection.
  if (!w.engine.selection) select_an_hour(w);
  return click_open(w.selection_bar.copy_more.get(), "copy menu");
}

const PopoverOpening kOpenings[] = {
    {"MainMenuByPointer", Popover::mainMenu,
     [](MainWindow& w) { return click_open(w.header.menu_button.get(), "main menu"); }},
    {"MainMenuByF10", Popover::mainMenu,
     [](MainWindow& w) {
       press_keys(w.window.get(), "F10");
       return wait_shown(popover_of(w.header.menu_button.get()), "main menu");
     }},
    {"LanguageMenuByPointer", Popover::languageMenu,
     [](MainWindow& w) { return click_open(w.header.lang_button.get(), "language menu"); }},
    // A language change builds both menus anew once they are closed.
    {"LanguageMenuBuiltAnew", Popover::languageMenu,
     [](MainWindow& w) -> GtkWidget* {
       // Kept from before the change, so the wait below can tell the menu was rebuilt by its
       // popover pointer changing.
       GtkWidget* before = popover_of(w.header.lang_button.get());
       // Arabic goes to English and any other language to Arabic, so the chosen entry always
       // changes the language.
       const Language& other = language_by_code(w.engine.state.lang == "ar" ? "en" : "ar");
       GtkWidget* entry = open_menu_entry(w.header.lang_button.get(), other.file.language.name);
       if (entry == nullptr) return nullptr;
       click(entry);
       EXPECT_TRUE(run_until([&] {
         return w.engine.state.lang == other.code() &&
                popover_of(w.header.lang_button.get()) != before;
       }));
       return click_open(w.header.lang_button.get(), "language menu built anew");
     }},
    {"AddCityByPointer", Popover::addCity, open_add_city},
    {"CopyMenuByPointer", Popover::copyMenu, open_copy_menu},
    {"ResetQuestionByPointer", Popover::resetQuestion,
     [](MainWindow& w) -> GtkWidget* {
       GtkWidget* entry = open_menu_entry(w.header.menu_button.get(), tr("settings.reset"));
       if (entry == nullptr) return nullptr;
       click(entry);
       return wait_shown(w.reset.popover.get(), "reset question");
     }},
    {"CopyLanguageListByPointer", Popover::copyLanguageList,
     [](MainWindow& w) -> GtkWidget* {
       // The language drop-down lives inside the copy menu, so that menu is opened first, with its
       // selection.
       if (open_copy_menu(w) == nullptr) return nullptr;
       click(w.copy_menu.lang_drop.get());
       return wait_shown(drop_down_list(w.copy_menu.lang_drop.get()), "copy-language list");
     }},
    // The Menu key in the add-city field, where the popover puts the focus.
    {"AddCityFieldMenuByMenuKey", Popover::addCityFieldMenu,
     [](MainWindow& w) -> GtkWidget* {
       if (open_add_city(w) == nullptr) return nullptr;
       // The Menu key goes to the focused widget, so the field must hold the focus before it is
       // pressed.
       EXPECT_TRUE(run_until([&] { return focus_within(w, w.search.entry.get()); }));
       press_keys(w.window.get(), "Menu");
       GtkWidget* menu = shown_field_popover(w.search.entry.get());
       return wait_shown(menu, "the add-city field's context menu");
     }},
};

}  // namespace

std::span<const PopoverOpening> every_popover_opening() { return kOpenings; }

GtkWidget* popover_card(GtkWidget* popover) {
  for (GtkWidget* child = gtk_widget_get_first_child(popover); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (std::strcmp(gtk_widget_get_css_name(child), "contents") == 0) return child;
  }
  // With no "contents" child the popover itself is the card.
  return popover;
}

const PopoverOpening& opening_of(Popover popover) {
  for (const PopoverOpening& opening : kOpenings) {
    if (opening.popover == popover) return opening;
  }
  // Returns the first entry so callers keep a valid reference, while the recorded failure marks
  // the test as failed.
  ADD_FAILURE() << "no way to open that popover";
  return kOpenings[0];
}

}  // namespace tav::testing_window

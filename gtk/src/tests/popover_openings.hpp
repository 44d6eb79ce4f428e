#pragma once
// Every popover of the window and the ways a person opens it, in one table
// for every test that goes through them all.
#include <gtk/gtk.h>

#include <ostream>
#include <span>

#include "window/window_fwd.hpp"

namespace tav::testing_window {

enum class Popover {
  mainMenu,
  languageMenu,
  addCity,
  copyMenu,
  resetQuestion,
  copyLanguageList,
  addCityFieldMenu,  // the text field's own context menu, the toolkit's
};

struct PopoverOpening {
  const char* name;  // as a test case's name: the popover and the way
  Popover popover;
  // Opens it as a person does, through the X server, from the window as it
  // opened; the popover once it is shown and laid out, or none (and a
  // failure) when it never is.
  GtkWidget* (*open)(MainWindow&);

  friend void PrintTo(const PopoverOpening& opening, std::ostream* out) { *out << opening.name; }
};

std::span<const PopoverOpening> every_popover_opening();

// The node that carries a popover's background and border, inside the
// margin where its shadow is drawn; the popover itself when it has none.
GtkWidget* popover_card(GtkWidget* popover);

// The first way of opening `popover` in the table.
const PopoverOpening& opening_of(Popover popover);

}  // namespace tav::testing_window

#pragma once
// The widgets of the window's notice: one rounded pill near the bottom of
// the window, over its content, holding a title (with an optional check
// mark), an optional Undo button and a close button.
//
// Built once with the window and never destroyed while the window lives:
// a notice taking the place of another changes the texts and the buttons in
// place, and showing or hiding one only slides the pill in or out. Nothing
// here is ever freed while it animates, so no sequence of notices, however
// quick, can leave an animation holding a widget that is gone (which is
// what the toolkit's own toast overlay does on libadwaita 1.2).
#include <gtk/gtk.h>

#include <string>

#include "lib/gobject_ptr.hpp"

namespace tav {

using WidgetRef = GObjectPtr<GtkWidget>;

struct NoticeBar {
  WidgetRef overlay;   // the window's content with the pill over it
  WidgetRef revealer;  // slides the pill in and out
  WidgetRef pill;
  WidgetRef check;  // the check mark before the title
  WidgetRef title;
  WidgetRef undo;
  WidgetRef close;
};

struct NoticeContent {
  std::string title;
  bool ok = false;    // a check mark before the title
  bool undo = false;  // the Undo button
};

// Builds the bar over `content` and returns the overlay to put in the
// window in its place.
GtkWidget* build_notice_bar(NoticeBar& bar, GtkWidget* content);

// The close button's name, in the interface's language.
void apply_notice_bar_texts(NoticeBar& bar);

// Shows `content` in the pill, in place.
void set_notice_content(NoticeBar& bar, const NoticeContent& content);

// Slides the pill in or out (at once when animations are off).
void set_notice_shown(NoticeBar& bar, bool shown);

// Whether the pointer rests on the pill now, as laid out: the toolkit says
// nothing of a pill that comes up, or changes size, under a still pointer.
bool pointer_on_notice(const NoticeBar& bar);

}  // namespace tav

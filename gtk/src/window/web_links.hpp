#pragma once
// Links to the product's site in the user's browser, and tell-a-friend,
// which copies a recommendation with the site's address instead.
#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "window/window_fwd.hpp"

namespace tav {

// The path of a link, the only part of it a usage event carries: from the
// first "/" after "://" up to a "?" or "#"; "/" without one; empty without
// "://".
std::string link_path(std::string_view url);

// Sends "link_clicked" and hands the address to the browser, whatever its
// scheme. A launch that fails is written to standard error and reported.
void open_link(const MainWindowPtr& window, const std::string& url);

// The site's address in the current language.
void visit_website(const MainWindowPtr& window);

// Copies the recommendation and the site's address; "tell_friend" only when
// the clipboard took it.
void tell_a_friend(const MainWindowPtr& window);

// A label showing one link (texts of the two message keys) that opens
// through open_link and closes the main menu; a screen reader meets it as a
// link named by its text.
GtkWidget* footer_link_label(const MainWindowPtr& window, std::string_view text_key,
                             std::string_view url_key);

// Up and Down move from link to link along `line`, a row of labels in a
// menu, as Tab does, and past its first or last link on to the menu's
// entries. The menu alone would only look for something above or below.
void arrows_follow_links(GtkWidget* line);

}  // namespace tav

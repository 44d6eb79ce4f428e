// The rows list keeps its place when its rows are built anew, and its scroll
// bar lies inside the window, drags the list in either direction and looks
// like the toolkit's own; on the real window, driven through the X server
// with xdotool.
#include <adwaita.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lib/gobject_ptr.hpp"
#include "state/state.hpp"
#include "tests/toolkit_complaints.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"
#include "tests/window_pixels.hpp"
#include "window/main_window.hpp"
#include "window/search_results.hpp"
#include "window/state_commands.hpp"

namespace tav {
namespace {

using namespace testing_window;

// Eight cities, more than the test screen has room for, so the list
// scrolls; London, in the middle, with a person tag.
AppState eight_cities(const std::string& lang) {
  AppState state = six_cities();
  state.cities.push_back(new_city_entry("Mumbai", "Asia/Kolkata"));
  state.cities.push_back(new_city_entry("Santiago", "America/Santiago"));
  state.cities[3].tags = {Tag{TagKind::Person, "Ana"}};
  state.lang = lang;
  return state;
}

class RowsScrollTest : public WindowFixture {
 protected:
  MainWindow& open_scrolling(const std::string& lang = "en",
                             std::optional<Theme> theme = std::nullopt) {
    AppState state = eight_cities(lang);
    state.theme = theme;
    MainWindow& w = open(std::move(state));
    give_x_focus(w.window.get());
    EXPECT_GT(bottom(), 100) << "the list does not scroll";
    return w;
  }

  GtkAdjustment* adjustment() {
    return gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(window_->rows.scroller.get()));
  }
  double value() { return gtk_adjustment_get_value(adjustment()); }
  double bottom() {
    return gtk_adjustment_get_upper(adjustment()) - gtk_adjustment_get_page_size(adjustment());
  }

  GtkWidget* focused() { return gtk_root_get_focus(GTK_ROOT(window_->window.get())); }

  // The wheel over the name of a row in view, turned `clicks` times down as
  // a person scrolls the list.
  void scroll_down(int clicks) {
    GtkWidget* name = nullptr;
    for (const RowWidgets& row : window_->rows.rows) {
      if (in_view(row.name.get())) {
        name = row.name.get();
        break;
      }
    }
    ASSERT_NE(name, nullptr);
    const auto [x, y] = x_middle_of(name);
    run_command({"xdotool", "mousemove", "--sync", "--window",
                 std::to_string(x_window_of(window_->window.get())), std::to_string(x),
                 std::to_string(y), "click", "--repeat", std::to_string(clicks), "--delay", "10",
                 "5"});
    ASSERT_TRUE(run_until([&] { return value() > 0; })) << "the wheel never moved the list";
  }

  void scroll_to_bottom() {
    scroll_down(40);
    ASSERT_TRUE(run_until([&] { return value() >= bottom() - 0.5; }))
        << "the wheel left the list at " << value() << " of " << bottom();
  }

  // The row now showing the city, found by its name as the rows were built.
  const RowWidgets& row_of(const std::string& city) {
    const RowsList& rows = window_->rows;
    for (std::size_t i = 0; i < rows.identities.size(); ++i) {
      if (rows.identities[i].city.rfind(city + '@', 0) == 0) return rows.rows.at(i);
    }
    ADD_FAILURE() << "no row shows " << city;
    return rows.rows.at(0);
  }

  // The top of `widget` below the top of the list's view.
  double top_in_view(GtkWidget* widget) {
    const graphene_point_t origin = GRAPHENE_POINT_INIT(0, 0);
    graphene_point_t at;
    EXPECT_TRUE(gtk_widget_compute_point(widget, window_->rows.scroller.get(), &origin, &at));
    return at.y;
  }

  // Wholly inside the list's view.
  ::testing::AssertionResult in_view(GtkWidget* widget) {
    graphene_rect_t bounds;
    if (widget == nullptr ||
        !gtk_widget_compute_bounds(widget, window_->rows.scroller.get(), &bounds)) {
      return ::testing::AssertionFailure() << "no bounds";
    }
    const double view = gtk_widget_get_height(window_->rows.scroller.get());
    const double top = bounds.origin.y;
    const double end = top + bounds.size.height;
    if (top >= -0.5 && end <= view + 0.5) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << G_OBJECT_TYPE_NAME(widget) << " lies at " << top << ".."
                                         << end << " of a view " << view << " high";
  }
};

// The issue's own steps: at the bottom of the list, the last row's tag "+",
// "Ops" and Shift+Return.
TEST_F(RowsScrollTest, ATeamTagTypedInTheLastRowLeavesItWhereItWas) {
  MainWindow& w = open_scrolling();
  scroll_to_bottom();
  const double bottom_before = bottom();
  click(w.rows.rows[7].tag_add.get());
  ASSERT_TRUE(run_until([&] {
    return focused() != nullptr &&
           gtk_widget_is_ancestor(focused(), w.rows.rows[7].tag_entry.get());
  }));
  // The form opened below the row's tags shows whole, the list scrolled down
  // by no more than the form is high.
  EXPECT_TRUE(in_view(w.rows.rows[7].tag_entry.get()));
  EXPECT_GE(value(), bottom_before - 0.5);
  const double row_top = top_in_view(w.rows.rows[7].row.get());
  run_command({"xdotool", "type", "--delay", "20", "Ops"});
  run_command({"xdotool", "key", "shift+Return"});
  ASSERT_TRUE(run_until([&] { return w.engine.state.cities[7].tags.size() == 1; }));
  EXPECT_EQ(w.engine.state.cities[7].tags[0].label, "Ops");
  EXPECT_EQ(w.engine.state.cities[7].tags[0].kind, TagKind::Team);

  EXPECT_NEAR(top_in_view(w.rows.rows[7].row.get()), row_top, 2);
  EXPECT_TRUE(gtk_widget_is_ancestor(focused(), w.rows.rows[7].row.get()));
  EXPECT_TRUE(in_view(focused()));
}

// A change that builds the rows anew, made while the focus is on a control
// of a row of the scrolled list: that city's row stays where it was in the
// view, and the focused control shows.
struct ChangeCase {
  const char* name;
  const char* lang;  // the window's language before the change
  bool time_row;     // a time question's row is added first, and
                     // the list scrolled to its bottom
  std::string city;  // acted on
  GtkWidget* (*focus)(const RowWidgets&);
  void (*change)(const MainWindowPtr&, std::size_t row);

  friend void PrintTo(const ChangeCase& change, std::ostream* out) { *out << change.name; }
};

class RowsKeepTheirPlaceTest : public RowsScrollTest,
                               public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RowsKeepTheirPlaceTest, TheCityActedOnStaysWhereItWas) {
  const ChangeCase& change = GetParam();
  MainWindow& w = open_scrolling(change.lang);
  if (change.time_row) {
    go_to_time_result(window_, *parse_search_query(w, "3pm osaka"));
    ASSERT_TRUE(run_until([&] { return w.engine.pending.has_value(); }));
    advance(2000);  // past the new row's flash and its scrolling into view
  }
  // One turn of the wheel leaves the list neither at its top nor at its
  // bottom, where a row that grows or shrinks would move the rest.
  change.time_row ? scroll_to_bottom() : scroll_down(1);
  const RowWidgets& acted = row_of(change.city);
  const auto index = static_cast<std::size_t>(&acted - w.rows.rows.data());
  ASSERT_TRUE(gtk_widget_grab_focus(change.focus(acted)));
  ASSERT_TRUE(in_view(acted.row.get()));
  const double row_top = top_in_view(acted.row.get());

  change.change(window_, index);
  settle();
  EXPECT_NEAR(top_in_view(row_of(change.city).row.get()), row_top, 2);
  EXPECT_TRUE(gtk_widget_is_ancestor(focused(), w.rows.rows_box.get()));
  EXPECT_TRUE(in_view(focused()));
}

GtkWidget* tag_add(const RowWidgets& row) { return row.tag_add.get(); }

INSTANTIATE_TEST_SUITE_P(
    Changes, RowsKeepTheirPlaceTest,
    ::testing::Values(
        ChangeCase{"TagRemoved", "en", false, "London",
                   [](const RowWidgets& row) { return row.tag_buttons.at(0).get(); },
                   [](const MainWindowPtr& w, std::size_t row) { remove_tag(w, row, 0); }},
        ChangeCase{"TagAdded", "en", false, "London", tag_add,
                   [](const MainWindowPtr& w, std::size_t row) {
                     add_tag_from_form(w, row, TagKind::Team, "Ops");
                   }},
        ChangeCase{"MadeHome", "en", false, "London",
                   [](const RowWidgets& row) { return row.make_home.get(); }, make_home_city},
        ChangeCase{"TimeRowKept", "en", true, "Osaka",
                   [](const RowWidgets& row) { return row.keep_button.get(); },
                   [](const MainWindowPtr& w, std::size_t) { keep_temporary_city(w); }},
        ChangeCase{"ToArabic", "en", false, "London", tag_add,
                   [](const MainWindowPtr& w, std::size_t) { set_language(w, "ar"); }},
        ChangeCase{"FromArabic", "ar", false, "London", tag_add,
                   [](const MainWindowPtr& w, std::size_t) { set_language(w, "en"); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// A removed row at the bottom: the list stays at its new bottom, the focus
// on the list itself, and the row above the removed one still shows.
TEST_F(RowsScrollTest, RemovingTheLastRowLeavesTheListAtItsNewBottom) {
  MainWindow& w = open_scrolling();
  scroll_to_bottom();
  ASSERT_TRUE(gtk_widget_grab_focus(w.rows.rows[7].remove.get()));
  remove_city_row(window_, 7);
  settle();
  ASSERT_EQ(w.rows.rows.size(), 7u);
  EXPECT_GT(value(), 0);
  EXPECT_NEAR(value(), bottom(), 0.5);
  EXPECT_EQ(focused(), w.rows.rows_box.get());
  EXPECT_TRUE(in_view(w.rows.rows[6].row.get()));
}

// A change whose layout never comes, the window closed at once: the wait for
// it ends with the window and leaves no place noted; a new window keeps its
// own place.
TEST_F(RowsScrollTest, AWindowClosedBeforeItsRowsAreLaidOutLeavesNothingWaiting) {
  // GLib's object system warns of a handler disconnected from an object
  // already disposed.
  const ToolkitComplaints warnings{"GLib-GObject"};
  MainWindow& w = open_scrolling();
  scroll_down(1);
  remove_tag(window_, 3, 0);
  ASSERT_TRUE(w.rows.place.noted.has_value()) << "the change noted no place";
  gtk_window_destroy(GTK_WINDOW(w.window.get()));
  drain_pending();
  EXPECT_FALSE(w.rows.place.noted.has_value()) << "the closed window's place is still noted";
  window_.reset();
  drain_pending();
  EXPECT_THAT(warnings.messages(), ::testing::IsEmpty());

  MainWindow& again = open_scrolling();
  scroll_down(1);
  ASSERT_TRUE(gtk_widget_grab_focus(row_of("London").tag_add.get()));
  const double row_top = top_in_view(row_of("London").row.get());
  remove_tag(window_, 3, 0);
  settle();
  EXPECT_NEAR(top_in_view(row_of("London").row.get()), row_top, 2);
  EXPECT_FALSE(again.rows.place.noted.has_value());
}

// The scroll bar in either direction: inside the window, and a drag of its
// slider with the pointer scrolls the list down.
class ScrollBarTest : public RowsScrollTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScrollBarTest, LiesInsideTheWindowAndDragsTheList) {
  MainWindow& w = open_scrolling(GetParam());
  GtkWidget* bar = w.rows.scroll_bar.get();
  ASSERT_TRUE(gtk_widget_get_mapped(bar));
  graphene_rect_t bounds;
  ASSERT_TRUE(gtk_widget_compute_bounds(bar, w.window.get(), &bounds));
  EXPECT_GE(bounds.origin.x, 0);
  EXPECT_LE(bounds.origin.x + bounds.size.width, gtk_widget_get_width(w.window.get()));
  EXPECT_GE(bounds.size.width, 6);
  // On the side the rows end: the right in English, the left in Arabic.
  const bool rtl = std::string(GetParam()) == "ar";
  graphene_rect_t rows;
  ASSERT_TRUE(gtk_widget_compute_bounds(w.rows.rows[0].row.get(), w.window.get(), &rows));
  if (rtl) {
    EXPECT_LE(bounds.origin.x + bounds.size.width, rows.origin.x);
  } else {
    EXPECT_GE(bounds.origin.x, rows.origin.x + rows.size.width);
  }

  GtkWidget* slider = find_widget(bar, [](GtkWidget* widget) {
    return g_strcmp0(gtk_widget_get_css_name(widget), "slider") == 0;
  });
  ASSERT_NE(slider, nullptr);
  const std::string window = std::to_string(x_window_of(w.window.get()));
  const auto [x, y] = x_middle_of(slider);
  std::vector<std::string> drag{"xdotool",         "mousemove", "--sync",
                                "--window",        window,      std::to_string(x),
                                std::to_string(y), "mousedown", "1"};
  for (int step = 1; step <= 5; ++step) {
    const std::vector<std::string> move{"mousemove",       "--sync",
                                        "--window",        window,
                                        std::to_string(x), std::to_string(y + 30 * step)};
    drag.insert(drag.end(), move.begin(), move.end());
  }
  drag.emplace_back("mouseup");
  drag.emplace_back("1");
  run_command(drag);
  EXPECT_TRUE(run_until([&] { return value() > 50; })) << "the list stays at " << value();

  // Gone once the rows fit, and back when they no longer do.
  while (bottom() > 0 && w.engine.state.cities.size() > 1) {
    remove_city_row(window_, 0);
    settle();
  }
  EXPECT_TRUE(run_until([&] { return !gtk_widget_get_mapped(bar); }));
  add_offered_city(window_, new_city_entry("Mumbai", "Asia/Kolkata"));
  add_offered_city(window_, new_city_entry("Santiago", "America/Santiago"));
  EXPECT_TRUE(run_until([&] { return bottom() > 0 && gtk_widget_get_mapped(bar); }));
}

INSTANTIATE_TEST_SUITE_P(Directions, ScrollBarTest, ::testing::Values("en", "ar"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

// The rows' scroll bar as a person sees it, against the toolkit's own bar of
// a list styled as the rows are, in a small window of its own on the rows'
// background: one slider, of the same colour at rest, under the pointer and
// held; and nothing of it beside the list, in the window's border.
enum class Touch { none, hovered, held };

struct LookCase {
  const char* name;
  const char* lang;
  Theme theme;
  Touch touch;

  friend void PrintTo(const LookCase& look, std::ostream* out) { *out << look.name; }
};

class ScrollBarLookTest : public RowsScrollTest, public ::testing::WithParamInterface<LookCase> {
 protected:
  void TearDown() override {
    if (reference_ != nullptr) gtk_window_destroy(GTK_WINDOW(reference_));
    if (background_ != nullptr) {
      gtk_style_context_remove_provider_for_display(gdk_display_get_default(),
                                                    GTK_STYLE_PROVIDER(background_.get()));
    }
    RowsScrollTest::TearDown();
  }

  static GtkWidget* slider_of(GtkWidget* bar) {
    return find_widget(bar, [](GtkWidget* widget) {
      return g_strcmp0(gtk_widget_get_css_name(widget), "slider") == 0;
    });
  }

  // A scrolled list with the rows' style class and far more to show than it
  // has room for, in a window of the given background, over the main one.
  GtkWidget* reference_bar(const Colour& background) {
    std::ostringstream css;
    css << "window.bar-reference { background: " << background << "; }";
    background_ = adopt_object(gtk_css_provider_new());
    gtk_css_provider_load_from_data(background_.get(), css.str().c_str(), -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                               GTK_STYLE_PROVIDER(background_.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_USER + 1);
    reference_ = gtk_window_new();
    gtk_widget_add_css_class(reference_, "bar-reference");
    gtk_window_set_default_size(GTK_WINDOW(reference_), 240, 400);
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_widget_add_css_class(scroller, "cities");
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
    GtkWidget* tall = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_size_request(tall, 200, 1200);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), tall);
    gtk_window_set_child(GTK_WINDOW(reference_), scroller);
    // Left to right, where the toolkit places its bar inside the list.
    GtkWidget* bar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(scroller));
    for (GtkWidget* widget : {reference_, scroller, bar}) {
      gtk_widget_set_direction(widget, GTK_TEXT_DIR_LTR);
    }
    gtk_window_present(GTK_WINDOW(reference_));
    EXPECT_TRUE(run_until([&] { return gtk_widget_get_mapped(bar) && next_frame(bar); }));
    return bar;
  }

  // The colour at the middle of `bar`'s slider once the pointer has done
  // `touch` to it, the pointer then taken away again.
  Colour slider_colour(GtkWidget* bar, Touch touch) {
    GtkWidget* slider = slider_of(bar);
    EXPECT_NE(slider, nullptr);
    if (slider == nullptr) return {};
    const std::string window = std::to_string(x_window_of(bar));
    const auto [x, y] = x_middle_of(slider);
    const auto flags = [slider] { return gtk_widget_get_state_flags(slider); };
    if (touch != Touch::none) {
      run_command({"xdotool", "mousemove", "--window", window, std::to_string(x + 1),
                   std::to_string(y), "mousemove", "--sync", "--window", window, std::to_string(x),
                   std::to_string(y)});
      EXPECT_TRUE(run_until([&] { return (flags() & GTK_STATE_FLAG_PRELIGHT) != 0; }))
          << "the pointer never came over the slider";
    }
    if (touch == Touch::held) {
      run_command({"xdotool", "mousedown", "1"});
      EXPECT_TRUE(run_until([&] { return (flags() & GTK_STATE_FLAG_ACTIVE) != 0; }))
          << "the slider was never held";
    }
    settle();
    const Colour colour = pixels_of(GTK_WIDGET(gtk_widget_get_root(bar))).at(x, y);
    if (touch == Touch::held) run_command({"xdotool", "mouseup", "1"});
    if (touch != Touch::none) {
      run_command({"xdotool", "mousemove", "--sync", "--window", window, "1", "1"});
      EXPECT_TRUE(run_until([&] { return (flags() & GTK_STATE_FLAG_PRELIGHT) == 0; }));
    }
    return colour;
  }

  GtkWidget* reference_ = nullptr;
  GObjectPtr<GtkCssProvider> background_;
};

TEST_P(ScrollBarLookTest, OneSliderOfTheToolkitsLookInsideTheList) {
  const LookCase& look = GetParam();
  MainWindow& w = open_scrolling(look.lang, look.theme);
  GtkWidget* bar = w.rows.scroll_bar.get();
  ASSERT_TRUE(gtk_widget_get_mapped(bar));
  GtkWidget* slider = slider_of(bar);
  ASSERT_NE(slider, nullptr);

  // Where the bar lies in the window's pixels; the list at its top, so the
  // bar's lowest pixel shows the rows' background.
  double dx = 0;
  double dy = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(w.window.get()), &dx, &dy);
  graphene_rect_t bounds;
  ASSERT_TRUE(gtk_widget_compute_bounds(bar, w.window.get(), &bounds));
  const int top = static_cast<int>(bounds.origin.y + dy);
  const int end = static_cast<int>(bounds.origin.y + bounds.size.height + dy);
  const WindowPixels at_rest = pixels_of(w.window.get());
  const Colour background = at_rest.at(x_middle_of(slider).first, end - 1);

  // The window's border, left and right of the list, is the same on both
  // sides all along the bar.
  for (int y = top; y < end; ++y) {
    for (int x = 0; x < static_cast<int>(dx); ++x) {
      const Colour left = at_rest.at(x, y);
      const Colour right = at_rest.at(at_rest.width - 1 - x, y);
      ASSERT_EQ(left, right) << "the border at x " << x << " and " << at_rest.width - 1 - x
                             << ", y " << y << " differs: something of the bar lies outside";
    }
  }

  const Colour ours = slider_colour(bar, look.touch);
  const Colour toolkit = slider_colour(reference_bar(background), look.touch);
  EXPECT_FALSE(looks_alike(toolkit, background)) << "the toolkit's slider does not show";
  EXPECT_TRUE(looks_alike(ours, toolkit))
      << "the rows' slider is " << ours << ", the toolkit's " << toolkit << " on " << background;
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ScrollBarLookTest,
    ::testing::Values(LookCase{"EnglishLightAtRest", "en", Theme::light, Touch::none},
                      LookCase{"EnglishLightHovered", "en", Theme::light, Touch::hovered},
                      LookCase{"EnglishLightHeld", "en", Theme::light, Touch::held},
                      LookCase{"EnglishDarkAtRest", "en", Theme::dark, Touch::none},
                      LookCase{"EnglishDarkHovered", "en", Theme::dark, Touch::hovered},
                      LookCase{"EnglishDarkHeld", "en", Theme::dark, Touch::held},
                      LookCase{"ArabicLightAtRest", "ar", Theme::light, Touch::none},
                      LookCase{"ArabicLightHovered", "ar", Theme::light, Touch::hovered},
                      LookCase{"ArabicLightHeld", "ar", Theme::light, Touch::held},
                      LookCase{"ArabicDarkAtRest", "ar", Theme::dark, Touch::none},
                      LookCase{"ArabicDarkHovered", "ar", Theme::dark, Touch::hovered},
                      LookCase{"ArabicDarkHeld", "ar", Theme::dark, Touch::held}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tav

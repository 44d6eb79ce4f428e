// The main window on a virtual display: rows, aligned strips, mirroring,
// palettes and the state it starts from.
#include <adwaita.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zone/zone.hpp"
#include "state/other_group_test_support.hpp"
#include "state/state.hpp"
#include "strip/tile_strip.hpp"
#include "style/style.hpp"
#include "window/main_window.hpp"
#include "window/render_rows.hpp"
#include "window/commit.hpp"
#include "tests/window_driver.hpp"
#include "tests/window_fixture.hpp"

namespace tav {
namespace {

namespace fs = std::filesystem;
using namespace testing_window;

// Fixture that finds a strip's tiles by the hour they show, so tests can compare the same column
// across rows.
class WindowTest : public WindowFixture {
 protected:
  // The tile showing the first visible hour of row i.
  GtkWidget* first_visible_tile(std::size_t i, std::uint32_t offset = 0) {
    // The first visible hour is shared by all strips, while each strip starts its tiles at its own
    // hour; subtracting the strip's first tile hour turns the hour into a tile index. For example,
    // with a first visible hour of 40, offset 1 and a first tile hour of 38, the index is 3. `.at`
    // throws rather than reading past the tiles.
    auto* strip = TAVIMOREN_TILE_STRIP(window_->rows.rows[i].strip.get());
    const std::uint32_t hour = strip_eff_first(*window_->strips) + offset;
    return strip_tiles(strip).at(hour - strip_first_tile_hour(strip));
  }

  // Bounds in the toplevel's coordinates, so tiles in different rows can be compared directly.
  graphene_rect_t bounds_in_window(GtkWidget* widget) {
    graphene_rect_t bounds;
    EXPECT_TRUE(gtk_widget_compute_bounds(widget, window_->window.get(), &bounds));
    return bounds;
  }
};

TEST_F(WindowTest, OpensWithTheDefaultCitiesAndOneStripPerRow) {
  // The default cities are built around the system zone, so the home row is that zone's city.
  const AppState state = default_state(system_zone_name());
  ASSERT_GE(state.cities.size(), 2u);
  MainWindow& w = open(state);

  ASSERT_EQ(w.rows.rows.size(), state.cities.size());
  EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(w.rows.stack.get())), "rows");
  EXPECT_TRUE(gtk_widget_get_visible(w.day_bar.bar.get()));
  EXPECT_STRNE(gtk_label_get_text(GTK_LABEL(w.day_bar.day_label.get())), "");
  for (std::size_t i = 0; i < w.rows.rows.size(); ++i) {
    const RowWidgets& row = w.rows.rows[i];
    EXPECT_STRNE(gtk_label_get_text(GTK_LABEL(row.name.get())), "") << i;
    EXPECT_THAT(gtk_label_get_text(GTK_LABEL(row.time.get())),
                ::testing::ContainsRegex("[0-9]:[0-9][0-9]"))
        << i;
    auto* strip = TAVIMOREN_TILE_STRIP(row.strip.get());
    // Each strip must hold at least as many tiles as the shared count of visible hours, or the
    // later offset lookups would run off the end.
    EXPECT_GE(strip_tiles(strip).size(), w.strips->count) << i;
  }
  // The home row (Berlin's city for this TZ) has no difference text.
  EXPECT_FALSE(gtk_widget_get_visible(w.rows.rows[0].diff.get()));
  // Row 1 is not the home row, so it shows its difference from home.
  EXPECT_TRUE(gtk_widget_get_visible(w.rows.rows[1].diff.get()));
}

TEST_F(WindowTest, TheCurrentHourStartsOneTileFromTheLeftEdge) {
  MainWindow& w = open(default_state(system_zone_name()));
  // `floor_div` rounds down even when now lies before the timeline start. For example, 5.5 hours
  // after the start gives hour 5, so the first visible hour must be 4 and the tile at offset 1
  // carries "now".
  const std::int64_t now_hour = floor_div(window_now(w) - w.engine.timeline.start, kMsPerHour);
  EXPECT_EQ(static_cast<std::int64_t>(strip_eff_first(*w.strips)), now_hour - 1);
  EXPECT_TRUE(gtk_widget_has_css_class(first_visible_tile(0, 1), "now"));
}

TEST_F(WindowTest, TheSameColumnIsTheSameHourInEveryRow) {
  MainWindow& w = open(default_state(system_zone_name()));
  ASSERT_GE(w.rows.rows.size(), 2u);
  // Checks the first, the second and the last visible column.
  for (std::uint32_t offset : {0u, 1u, w.strips->count - 1}) {
    const graphene_rect_t first = bounds_in_window(first_visible_tile(0, offset));
    for (std::size_t i = 1; i < w.rows.rows.size(); ++i) {
      const graphene_rect_t other = bounds_in_window(first_visible_tile(i, offset));
      // Exact float equality is expected: every row's strip must lay out its tiles in the same
      // place.
      EXPECT_EQ(other.origin.x, first.origin.x) << "row " << i << " offset " << offset;
      EXPECT_EQ(other.size.width, first.size.width) << "row " << i << " offset " << offset;
    }
  }
}

TEST_F(WindowTest, RightToLeftMirrorsTheStrips) {
  AppState state = default_state(system_zone_name());
  // Arabic makes the default text direction right to left, so each strip's earlier hour sits to
  // the right of the later one.
  state.lang = "ar";
  MainWindow& w = open(state);
  EXPECT_EQ(gtk_widget_get_default_direction(), GTK_TEXT_DIR_RTL);
  for (std::size_t i = 0; i < w.rows.rows.size(); ++i) {
    const graphene_rect_t first = bounds_in_window(first_visible_tile(i, 0));
    const graphene_rect_t second = bounds_in_window(first_visible_tile(i, 1));
    EXPECT_GT(first.origin.x, second.origin.x) << i;
  }
  // The strips still line up with each other.
  EXPECT_EQ(bounds_in_window(first_visible_tile(0)).origin.x,
            bounds_in_window(first_visible_tile(1)).origin.x);
}

TEST_F(WindowTest, TheSavedThemePicksThePalette) {
  // Each case pairs a saved theme with the color scheme it must force; no saved theme leaves the
  // system's choice (`ADW_COLOR_SCHEME_DEFAULT`).
  const struct {
    std::optional<Theme> theme;
    AdwColorScheme scheme;
  } cases[] = {{Theme::light, ADW_COLOR_SCHEME_FORCE_LIGHT},
               {Theme::dark, ADW_COLOR_SCHEME_FORCE_DARK},
               {std::nullopt, ADW_COLOR_SCHEME_DEFAULT}};
  for (const auto& c : cases) {
    AppState state = default_state(system_zone_name());
    state.theme = c.theme;
    MainWindow& w = open(state);
    AdwStyleManager* manager = adw_style_manager_get_default();
    EXPECT_EQ(adw_style_manager_get_color_scheme(manager), c.scheme);
    const bool dark = adw_style_manager_get_dark(manager);
    // Palettes are compared by address: the current palette must be the very dark or light palette
    // object, not a copy of one.
    EXPECT_EQ(&current_palette(), dark ? &dark_palette() : &light_palette());
    GdkRGBA colour;
    GdkRGBA expected;
    gtk_style_context_get_color(gtk_widget_get_style_context(w.window.get()), &colour);
    gdk_rgba_parse(&expected, dark ? dark_palette().text : light_palette().text);
    EXPECT_TRUE(gdk_rgba_equal(&colour, &expected));
    // The dark flag must match the theme only when one is forced; with the default scheme it
    // follows the system.
    if (c.theme) {
      EXPECT_EQ(dark, *c.theme == Theme::dark);
    }
    // The window is destroyed and its record dropped so that the next case opens a fresh one.
    gtk_window_destroy(GTK_WINDOW(w.window.get()));
    window_.reset();
  }
}

TEST_F(WindowTest, NoCitiesShowsTheEmptyPageWithoutTheDayBar) {
  AppState state = default_state(system_zone_name());
  state.cities.clear();
  // Home 0 with no cities at all; the timeline then falls back to UTC, as checked below.
  state.home = 0;
  MainWindow& w = open(state);
  EXPECT_STREQ(gtk_stack_get_visible_child_name(GTK_STACK(w.rows.stack.get())), "empty");
  EXPECT_FALSE(gtk_widget_get_visible(w.day_bar.bar.get()));
  int children = 0;
  for (GtkWidget* c = gtk_widget_get_first_child(w.rows.empty_box.get()); c;
       c = gtk_widget_get_next_sibling(c)) {
    ++children;
  }
  // The empty page is expected to hold exactly four children.
  EXPECT_EQ(children, 4);
  EXPECT_EQ(w.engine.timeline.zone, "UTC");
}

TEST_F(WindowTest, RowsAreRebuiltOnlyWhenTheCityListChanges) {
  MainWindow& w = open(default_state(system_zone_name()));
  GtkWidget* first_row = w.rows.rows[0].row.get();
  int touched = 0;
  // Counts every label or tooltip change on row 0, to prove a re-render leaves unchanged text
  // alone.
  auto count = +[](GObject*, GParamSpec*, gpointer n) { ++*static_cast<int*>(n); };
  g_signal_connect(w.rows.rows[0].name.get(), "notify::label", G_CALLBACK(count), &touched);
  g_signal_connect(w.rows.rows[0].zone.get(), "notify::label", G_CALLBACK(count), &touched);
  g_signal_connect(w.rows.rows[0].zone.get(), "notify::tooltip-text", G_CALLBACK(count), &touched);
  render_rows(window_);
  EXPECT_EQ(w.rows.rows[0].row.get(), first_row);  // a plain re-render updates in place
  EXPECT_EQ(touched, 0);                           // and leaves unchanged texts alone

  // Adding a tag changes the city list, so the next render must build new row widgets instead of
  // updating in place.
  w.engine.state.cities[0].tags.push_back(Tag{TagKind::Person, "émile"});
  render_rows(window_);
  ASSERT_NE(w.rows.rows[0].row.get(), first_row);
  // The tag shows its initial in upper case, and the tag-add button moved into the tags box.
  GtkWidget* tag_add_parent = gtk_widget_get_parent(w.rows.rows[0].tag_add.get());
  EXPECT_TRUE(gtk_widget_has_css_class(tag_add_parent, "tags"));
  GtkWidget* tag = gtk_widget_get_first_child(tag_add_parent);
  GtkWidget* initial = gtk_widget_get_first_child(gtk_button_get_child(GTK_BUTTON(tag)));
  // The initial of "émile" shows upper-cased as "É", a non-ASCII letter.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(initial)), "É");
}

TEST_F(WindowTest, PopoversCloseFromTheirOwnControls) {
  MainWindow& w = open(default_state(system_zone_name()));
  auto* search = GTK_POPOVER(w.search.popover.get());
  gtk_popover_popup(search);
  run_until([&] { return gtk_widget_get_mapped(w.search.entry.get()); });
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(w.window.get()));
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == w.search.entry.get() || gtk_widget_is_ancestor(focus, w.search.entry.get()));
  gtk_editable_set_text(GTK_EDITABLE(w.search.entry.get()), "tokyo");
  // "stop-search" is what the search entry emits on Escape; it must both close the popover and
  // clear the typed text.
  g_signal_emit_by_name(w.search.entry.get(), "stop-search");
  run_until([&] { return !gtk_widget_get_visible(w.search.popover.get()); });
  EXPECT_FALSE(gtk_widget_get_visible(w.search.popover.get()));
  EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(w.search.entry.get())), "");

  gtk_popover_popup(GTK_POPOVER(w.reset.popover.get()));
  run_until([&] { return gtk_widget_get_mapped(w.reset.cancel.get()); });
  ASSERT_TRUE(gtk_widget_get_visible(w.reset.popover.get()));
  // The reset popover's own cancel button closes it.
  g_signal_emit_by_name(w.reset.cancel.get(), "clicked");
  run_until([&] { return !gtk_widget_get_visible(w.reset.popover.get()); });
  EXPECT_FALSE(gtk_widget_get_visible(w.reset.popover.get()));
}

// Handlers on a popover's own descendants must not keep the popover (and so
// themselves) alive once the window and its record are gone.
TEST_F(WindowTest, ClosingTheWindowReleasesItsWidgets) {
  MainWindow& w = open(default_state(system_zone_name()));
  // Weak references report null once each widget is finalized.
  std::vector<std::unique_ptr<WeakObject>> watched;
  for (GtkWidget* widget :
       {w.window.get(), w.reset.popover.get(), w.search.popover.get(), w.search.entry.get(),
        w.copy_menu.popover.get(), w.rows.rows[0].strip.get()}) {
    watched.push_back(std::make_unique<WeakObject>(widget));
  }
  gtk_window_destroy(GTK_WINDOW(w.window.get()));
  // Dropping the record and settling lets pending idle work finish, so any widget still alive is
  // held by a reference cycle rather than by a queued callback.
  window_.reset();
  settle();
  for (std::size_t i = 0; i < watched.size(); ++i) {
    EXPECT_EQ(watched[i]->get(), nullptr) << "widget " << i << " is still alive";
  }
}

TEST_F(WindowTest, AStateFileWithAnUnknownZoneStartsWithTheDefaultsAndIsKept) {
  const fs::path path = state_file();
  const std::string original =
      R"({"hour12":true,"theme":null,"home":0,"cities":[{"name":"Nowhere","zone":"Mars/Olympus","tags":[]}]})";
  std::ofstream(path) << original;
  std::optional<AppState> loaded = load_state(path);
  EXPECT_FALSE(loaded.has_value());
  const AppState defaults = default_state(system_zone_name());
  MainWindow& w = open(loaded.value_or(defaults));
  EXPECT_EQ(w.rows.rows.size(), defaults.cities.size());

  // Nothing is written at start; the first save keeps the user's bytes aside.
  std::ifstream unchanged(path);
  // The file stays byte for byte as the user left it until the first save, which copies those
  // bytes to the backup path and then writes a loadable file.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(unchanged), {}), original);
  save_state_or_report(window_);
  std::ifstream backup(state_backup_path(path));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backup), {}), original);
  EXPECT_TRUE(load_state(path).has_value());
}

// Who may read the state file a person or their tools set: its bits, and a
// group other than the saver's own; and the bits the file that replaces it
// gets.
struct FileAccessCase {
  // Name printed by gtest for the case.
  const char* name;
  // Bits set on the existing state file before the window opens.
  mode_t mode;
  // Whether the file is handed to a group other than the saver's effective group.
  bool other_group;
  // Bits the freshly written state file must get. For example, 0000 becomes 0600 so the owner can
  // read and write it, and 0440 becomes 0640.
  mode_t fresh_mode;

  friend void PrintTo(const FileAccessCase& access, std::ostream* out) { *out << access.name; }
};

// Saves that fail as on a full disk: the temporary file takes its first
// bytes, then every write is refused with ENOSPC. Everything else the save
// does meets the real temporary file and nothing outside it.
WriteHooks full_disk() {
  WriteHooks hooks;
  // `room` starts at 16 bytes, is kept across calls and caps each write. For example, a 40-byte
  // write stores 16 bytes, and the next write fails with ENOSPC.
  hooks.write = [room = std::size_t{16}](int fd, const void* data,
                                         std::size_t size) mutable -> ssize_t {
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t written = ::write(fd, data, std::min(size, room));
    // A failed or empty write leaves `room` unchanged.
    if (written > 0) room -= static_cast<std::size_t>(written);
    return written;
  };
  return hooks;
}

class OversizedStateTest : public WindowTest,
                           public ::testing::WithParamInterface<FileAccessCase> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // Under umask 022 a file created with 0666 would come out 0644, which no case expects, so
    // matching `fresh_mode` shows the save sets the bits itself. The previous umask is restored in
    // TearDown.
    saved_umask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(saved_umask_);
    WindowTest::TearDown();
  }
  mode_t saved_umask_ = 0;
};

// A file too large to load would refuse every save and lose every change:
// the first change moves it aside, as it is, even when the disk is too full
// for the save that follows; the first save that works writes a fresh file
// exactly as readable by others as the moved one, whatever the umask gives a
// new file, and always readable and writable by its owner.
TEST_P(OversizedStateTest, AStateFilePastTheSizeLimitIsMovedAsideAndItsBitsReachTheFirstSave) {
  const FileAccessCase& access = GetParam();
  const std::optional<gid_t> other_group = test_groups::other_group();
  // Cases that need another group are skipped on systems where the process belongs to no other
  // group.
  if (access.other_group && !other_group) GTEST_SKIP() << test_groups::kNoOtherGroup;
  const gid_t group = access.other_group ? *other_group : ::getegid();
  const fs::path path = state_file();
  std::string original = R"({"cities":[{"name":"Lima","zone":"America/Lima","tags":[]}]})";
  // Padding to the limit, plus the newline, makes the file exactly one byte too large.
  original.resize(kMaxStateFileBytes, ' ');
  original += '\n';
  std::ofstream(path, std::ios::binary) << original;
  // Passing uid -1 leaves the owner as it is and changes only the group.
  ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), group), 0);
  ASSERT_EQ(::chmod(path.c_str(), access.mode), 0);
  ASSERT_FALSE(load_state(path).has_value());
  MainWindow& w = open(default_state(system_zone_name()));

  ::testing::internal::CaptureStderr();
  // The first change runs with a full disk: the file must still be moved aside, and the failed
  // save must raise the notice.
  w.save_hooks = full_disk();
  click(open_menu_entry(w.header.menu_button.get(), tr("clock.24Long")));
  const bool clock_changed = run_until([&] { return !w.engine.state.hour12; });
  const bool failed_save_shown = w.notices.save_failed;
  // The second change saves normally and must clear the notice.
  w.save_hooks = {};
  click(open_menu_entry(w.header.menu_button.get(), tr("theme.dark")));
  const bool theme_changed = run_until([&] { return w.engine.state.theme == Theme::dark; });
  const std::string printed = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(clock_changed);
  ASSERT_TRUE(theme_changed);
  EXPECT_TRUE(failed_save_shown);
  EXPECT_FALSE(w.notices.save_failed);

  // Index 1 is the first aside name.
  const fs::path aside = oversized_state_path(path, 1);
  const std::string moved_line = "tavimoren: " + path.string() +
                                 " is larger than a state file can be (32 MiB); moved it to " +
                                 aside.string() + "\n";
  const std::string failed_line = "tavimoren: could not save " + path.string() + ": " +
                                  std::make_error_code(std::errc::no_space_on_device).message() + "\n";
  // stderr must hold exactly the move line, then the failure line.
  EXPECT_EQ(printed, moved_line + failed_line);
  EXPECT_EQ(fs::file_size(aside), original.size());
  // Its bits may keep even its owner out (all but root).
  if (::access(aside.c_str(), R_OK) == 0) {
    std::ifstream moved(aside, std::ios::binary);
    const std::string kept{std::istreambuf_iterator<char>(moved), {}};
    EXPECT_TRUE(kept == original) << "the moved file holds other bytes";
  }
  const std::optional<AppState> saved = load_state(path);
  ASSERT_TRUE(saved.has_value());
  EXPECT_FALSE(saved->hour12);
  EXPECT_EQ(saved->theme, Theme::dark);
  // The fresh file gets `fresh_mode`, the moved one keeps its original bits, and both keep the
  // chosen group.
  const std::pair<fs::path, mode_t> files[] = {{path, access.fresh_mode}, {aside, access.mode}};
  for (const auto& [file, mode] : files) {
    SCOPED_TRACE(file.filename().string());
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode);
    EXPECT_EQ(status.st_gid, group);
  }
}

// Each case is named after its `name` field.
INSTANTIATE_TEST_SUITE_P(
    Access, OversizedStateTest,
    ::testing::Values(FileAccessCase{"Private", 0600, false, 0600},
                      FileAccessCase{"SharedWithAGroup", 0640, true, 0640},
                      FileAccessCase{"ClosedToEveryone", 0000, false, 0600},
                      FileAccessCase{"ReadOnlyInAGroup", 0440, true, 0640}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ASelectionIsReportedOnceItStaysUnchanged) {
  MainWindow& w = open(default_state(system_zone_name()));
  // The selection starts 30 hours after the timeline start and grows by one hour each round,
  // ending at 3 hours (180 minutes).
  const Instant start = w.engine.timeline.start + 30 * kMsPerHour;
  for (int hours = 1; hours <= 3; ++hours) {
    w.engine.selection = Selection{start, start + hours * kMsPerHour, 0};
    // Each new selection restarts the report delay, while the second render with the same
    // selection must not restart it.
    render_rows(window_);
    render_rows(window_);  // an unchanged selection does not restart the delay
  }
  EXPECT_TRUE(gtk_widget_get_visible(w.selection_bar.bar.get()));
  // The spacer gives way to the selection bar, so the now pill stays at the end.
  GtkWidget* spacer = gtk_widget_get_prev_sibling(w.selection_bar.bar.get());
  EXPECT_FALSE(gtk_widget_get_visible(spacer));
  EXPECT_EQ(gtk_widget_get_next_sibling(w.selection_bar.bar.get()), w.day_bar.now_button.get());
  // With the selection's last field 0, row 0's time is marked "anchor" and row 1's time
  // "selected".
  EXPECT_TRUE(gtk_widget_has_css_class(w.rows.rows[0].time.get(), "anchor"));
  EXPECT_TRUE(gtk_widget_has_css_class(w.rows.rows[1].time.get(), "selected"));
  // The report waits 1500 ms of an unchanged selection: 1499 ms gives nothing, and one more gives
  // exactly one event for the final 180 minutes.
  advance(1499);
  EXPECT_TRUE(events_.events.empty());
  advance(1);
  ASSERT_EQ(events_.events.size(), 1u);
  EXPECT_EQ(events_.events[0].first, "tool_time_selected");
  EXPECT_EQ(events_.events[0].second, (nlohmann::ordered_json{{"minutes", 180}}));

  // Clearing the selection hides the bar, brings back the spacer and removes both time classes.
  w.engine.selection.reset();
  render_rows(window_);
  EXPECT_FALSE(gtk_widget_get_visible(w.selection_bar.bar.get()));
  EXPECT_TRUE(gtk_widget_get_visible(spacer));
  EXPECT_FALSE(gtk_widget_has_css_class(w.rows.rows[0].time.get(), "anchor"));
  EXPECT_FALSE(gtk_widget_has_css_class(w.rows.rows[1].time.get(), "selected"));
}

}  // namespace
}  // namespace tav

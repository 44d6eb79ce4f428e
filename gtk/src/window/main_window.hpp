#pragma once
// The one main window: its record, widget tree and rows.
//
// The record is held by a counted handle; the application's "activate"
// handler keeps the only lasting strong one. Every signal handler, timer and
// strip hook keeps a weak one and does nothing once the record is gone.
#include <adwaita.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "lib/gobject_ptr.hpp"
#include "state/state.hpp"
#include "strip/strip_shared.hpp"

namespace tav {

using WidgetRef = GObjectPtr<GtkWidget>;

struct WindowOptions {
  AppState state;
  std::filesystem::path save_path;
};

// One entry of the copy menu's format list.
struct CopyFormatItem {
  WidgetRef button;
  WidgetRef check;
  WidgetRef name;
  WidgetRef hint;
  WidgetRef preview;
  CopyFormat format = CopyFormat::full;
};

// The widgets of one city row that later renders update in place.
struct RowWidgets {
  WidgetRef row;
  WidgetRef name;
  WidgetRef zone;
  WidgetRef time;
  WidgetRef dot;
  WidgetRef status;
  WidgetRef diff;
  WidgetRef actions;
  WidgetRef tag_add;
  WidgetRef tag_form;
  WidgetRef tag_entry;
  WidgetRef strip;
  WidgetRef keep_button;  // the temporary row's only; empty on saved rows
};

using UsageSink = std::function<void(std::string_view event, nlohmann::ordered_json properties)>;

// Timeline start, whether now lies on the axis, and now's tile.
struct RenderSignature {
  Instant start = 0;
  bool now_on_axis = false;
  std::int64_t now_hour = 0;
  friend bool operator==(const RenderSignature&, const RenderSignature&) = default;
};

struct MainWindow {
  std::vector<CopyFormatItem> format_items;
  WidgetRef copy_popover;
  WidgetRef share_head;
  WidgetRef share_button;
  WidgetRef share_icon;
  WidgetRef share_name;
  WidgetRef share_hint;
  WidgetRef formats_head;
  WidgetRef copy_lang_head;
  WidgetRef copy_lang_drop;
  std::filesystem::path save_path;
  WidgetRef window;
  StripSharedPtr strips;
  WidgetRef stack;
  WidgetRef rows_box;
  WidgetRef day_bar;
  WidgetRef prev_button;
  WidgetRef next_button;
  WidgetRef menu_button;
  WidgetRef lang_button;
  WidgetRef lang_label;
  WidgetRef reset_popover;
  WidgetRef reset_question;
  WidgetRef reset_detail;
  WidgetRef reset_cancel;
  WidgetRef reset_confirm;
  WidgetRef day_label;
  WidgetRef now_button;
  WidgetRef sel_bar;
  WidgetRef sel_label;
  WidgetRef clear_button;
  WidgetRef copy_label;
  WidgetRef copy_button;
  WidgetRef copy_more;
  WidgetRef toasts;
  WidgetRef empty_box;
  WidgetRef add_button;
  WidgetRef search_popover;
  WidgetRef search_entry;
  WidgetRef results_list;
  WidgetRef add_result_button;
  WidgetRef scroller;
  GObjectPtr<GtkSizeGroup> name_group;
  Engine engine;
  std::vector<RowWidgets> rows;
  std::string list_key;
  std::optional<std::size_t> tag_form_row;
  RenderSignature render_signature;
  std::optional<RenderSignature> activation_memo;
  guint minute_timer = 0;  // 0: none armed
  std::optional<UsageSink> usage_sink;
  struct {
    bool present = false;
    Instant start = 0;
    Instant end = 0;
  } debounce_last;
  guint debounce_timer = 0;  // 0: none armed
};

using MainWindowPtr = std::shared_ptr<MainWindow>;
using MainWindowWeak = std::weak_ptr<MainWindow>;

// Builds and wires the window and returns it unpresented.
MainWindowPtr build_window(AdwApplication* application, WindowOptions options);
void install_usage_tracker(MainWindow& window);
void track_window_opened(MainWindow& window);

// Brings every widget in line with the model; rebuilds the rows only when the
// list of cities changed.
void render_rows(const MainWindowPtr& window);
void refresh_all_strips(MainWindow& window);
void update_strip_labels(MainWindow& window);
void update_day_label(MainWindow& window);
// Makes the instant's hour the first visible one, moving the time window
// there when it lies outside (after the home zone changed).
void keep_instant_in_view(MainWindow& window, Instant t);
void save_state_or_report(MainWindow& window);

// Renders and brings the current hour back into view (a later activation).
void refresh_window(const MainWindowPtr& window);
void schedule_minute_tick(const MainWindowPtr& window);

// The key of the row list: home index, every city with its tags, and the
// temporary row; it differs whenever the rows must be built anew.
std::string row_list_key(const Engine& engine);

Instant current_time_ms();

}  // namespace tav

#pragma once
// Ready-made view records of the main window: where now and the selection
// fall on the shared hour axis, the texts of every row's header and the hour
// tiles of a range of columns. The window copies them into its widgets and
// formats nothing itself. Texts are in the thread's current language.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "abbr/abbr.hpp"  // utc_offset_text
#include "engine/engine.hpp"

namespace tav {

struct SelectionInfo {
  std::string city;  // localized name of the selected row's city
  std::string text;  // a space, then the selection summary
};

struct RowView {
  std::string name;         // localized city name
  std::string zone;         // as stored
  std::string zone_label;   // abbreviation, else "UTC" with the offset
  std::string offset_text;  // "Asia/Kolkata · UTC+5:30"
  std::string time_text;    // local time now, or the selected span
  std::string diff_text;    // empty on the home row
  std::vector<Tag> tags;
  std::string status;
  std::uint8_t status_kind = 0;  // 2 work, 1 morning or evening, 0 night
  bool is_home = false;
  bool is_temp = false;
  std::uint8_t sel_state = 0;  // 0 no selection, 2 the selected row, 1 another row
};

struct RowsView {
  bool now_visible = false;
  std::int64_t now_hour = 0;  // tile holding now, also when off the axis
  bool sel_visible = false;
  std::size_t sel_first = 0;  // meaningful only when sel_visible
  std::size_t sel_last = 0;
  std::string day_label;
  std::string now_text;
  std::vector<RowView> rows;  // saved cities, then the temporary row
  std::optional<SelectionInfo> selection;
  std::size_t hours = 0;
  std::size_t day_hours = 0;  // tiles of the home-zone day holding the first visible tile
  double now_fraction = 0;    // part of the current hour passed, 0 when now is off the axis
};

struct TileView {
  std::string num;                        // hour number on the row's clock
  std::string label;                      // accessible label
  std::optional<std::string> sup;         // ":mm" where the minute differs from the day's
  std::optional<std::string_view> small;  // weekday or am/pm word; borrowed from the language
  bool is_day = false;                    // local hour 0
  bool is_now = false;
  bool in_selection = false;
  std::uint8_t kind = 0;  // 2 work, 1 shoulder, 0 night
};

RowsView rows_view(const Engine& engine, Instant now, std::int64_t first_visible);

// The header records of every row in order; `reference` is the selection's
// start, or now without a selection.
std::vector<RowView> build_row_view(const Engine& engine, Instant now, Instant reference,
                                    std::string_view home_zone, const Language& language);

// Tiles [first, min(end, hours)) of one row, at most `hours` of them (a
// range reaching far before the axis is cut at its end); empty when the range
// is empty or the row does not exist.
std::vector<TileView> row_tiles(const Engine& engine, std::size_t row, std::int64_t first,
                                std::int64_t end, Instant now);

}  // namespace tav

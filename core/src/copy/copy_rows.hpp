#pragma once
// The rows of a copy: one entry per model row, cities that see the same local
// span under the same zone label merged into one row, rows ordered west to
// east and grouped by the local date they start on.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "zone/zone.hpp"
#include "i18n/language.hpp"
#include "i18n/time_text.hpp"

namespace tav {

struct CopyCity {
  std::string name;  // in the copy language, else as stored
  std::string zone;  // as stored
  bool is_home = false;
  bool is_selected_row = false;
};

struct CopyRow {
  std::vector<std::string> names;  // distinct, in the order their cities came
  std::string zone;                // of the city that created the row
  std::string label;               // zone label at the selection start
  LocalParts start;
  LocalParts end;
  Instant local_start = 0;  // wall-clock reading of the start, in ms
  std::size_t order = 0;    // position of the city that created the row
  bool crosses = false;     // the span runs into another local date
  bool has_selected = false;
  bool has_home = false;
};

struct CopyDay {
  LocalParts date;  // start of the group's first row
  std::vector<CopyRow> rows;
};

// The finished copy of a selection.
struct CopyText {
  std::string text;
  std::optional<std::string> html;  // the full format only
  std::size_t cities = 0;           // city names the copy holds
};

// The copy city of model row `row` (saved cities, then the temporary row);
// absent past the last row.
std::optional<CopyCity> next_copy_city(const Engine& engine, std::size_t row,
                                       const Language& copy_language);

// Every row's copy city, in row order.
std::vector<CopyCity> copy_cities(const Engine& engine, const Language& copy_language);

// The merged rows in the order they were created.
std::vector<CopyRow> copy_rows(const std::vector<CopyCity>& cities, Instant start, Instant end);

// By local start, then the selected row's, then the home city's, then creation order.
void sort_copy_rows(std::vector<CopyRow>& rows);

std::vector<CopyDay> group_rows_by_day(std::vector<CopyRow> sorted_rows);

}  // namespace tav

#pragma once
// INTERIM: stand-ins for language and city functions until their modules land.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/zone.hpp"
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>
#include "cities/city.hpp"

namespace tav::interim {
enum class TagKind : std::uint8_t { Person = 0, Team = 1 };
struct Tag {
  TagKind kind = TagKind::Person;
  std::string label;
  friend bool operator==(const Tag&, const Tag&) = default;
};
enum class Theme : std::uint8_t { light = 0, dark = 1 };
enum class CopyFormat : std::uint8_t { full = 0, oneLine = 1, calendar = 2 };
struct CityEntry {
  std::string name;
  std::string zone;
  std::vector<Tag> tags;
  friend bool operator==(const CityEntry&, const CityEntry&) = default;
};
struct AppState {
  bool hour12 = true;
  std::optional<Theme> theme;
  std::size_t home = 0;
  std::vector<CityEntry> cities;
  CopyFormat copyFormat = CopyFormat::full;
  std::string lang = "auto";
  std::string copyLang = "app";
};
struct SavedCities {
  std::vector<CityEntry> cities;
  std::size_t home = 0;
};
CityEntry new_city_entry(std::string_view name, std::string_view zone);
std::pair<bool, std::size_t> add_city(AppState& state, const City& city);
void remove_city(AppState& state, std::size_t row);
SavedCities reset_cities(AppState& state, std::string_view zone);
struct DateWords {
  std::vector<std::string> weekdays, weekdaysTile, months;
  std::string am, pm, amTile, pmTile;
};
struct Formats {
  std::string time12, time24, range, dayNav, listSep;
};
struct LangFile {
  DateWords date;
  Formats formats;
  std::unordered_map<std::string, std::variant<std::string, int>> strings;
};
struct Language {
  LangFile file;
  bool rtl = false;
};
using TemplateArgs = std::vector<std::pair<std::string, std::string>>;
const Language& current_language();
std::string fill_template(std::string_view tmpl, const TemplateArgs& args);
std::string tr_in(const Language& language, std::string_view key, const TemplateArgs& args);
std::string_view lookup_text(const Language& language, std::string_view key);
std::string format_time(int hour, int minute, bool hour12, const Language& language);
std::string format_hour_number(int hour, bool hour12);
std::string format_day_nav(std::string_view zone, Instant t, const Language& language);
std::string format_day_nav_current(std::string_view zone, Instant t);
std::string format_now_label(std::string_view zone, Instant t, bool hour12, const Language& language);
std::string format_range_label(std::string_view zone, Instant start, Instant end, bool hour12,
                               Instant reference, const Language& language);
std::string format_diff(std::string_view reference_zone, std::string_view zone, Instant t,
                        const Language& language);
std::string format_selection_summary(std::string_view zone, Instant start, Instant end,
                                     bool hour12, Instant now, const Language& language);
std::string zone_label(std::string_view zone, Instant t);
std::string localized_city_name_in(const Language& language, std::string_view name,
                                   std::string_view zone);
}  // namespace tav::interim
namespace tav {
using namespace interim;  // NOLINT: interim only
}  // namespace tav

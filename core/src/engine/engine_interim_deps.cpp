// INTERIM: English-only stand-ins, removed once the real modules land.
#include "engine/engine_interim_deps.hpp"

#include <cstdio>

#include "abbr/abbr.hpp"

namespace tav::interim {
namespace {
std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}
Language* make_english() {
  auto* l = new Language;
  auto& d = l->file.date;
  d.weekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  d.weekdaysTile = d.weekdays;
  d.months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  d.am = "AM";
  d.pm = "PM";
  d.amTile = "am";
  d.pmTile = "pm";
  auto& f = l->file.formats;
  f.time12 = "{h}:{mm} {ap}";
  f.time24 = "{HH}:{mm}";
  f.range = "{a} – {b}";
  f.dayNav = "{wd}, {d} {mon}";
  f.listSep = ", ";
  l->file.strings = {{"status.work", "Work hours"}, {"status.morning", "Morning"},
                     {"status.evening", "Evening"}, {"status.night", "Night"},
                     {"nav.now", "Now {time}"},     {"row.tile", "{name}: {time}"}};
  return l;
}
}  // namespace
const Language& current_language() {
  static const Language* english = make_english();
  return *english;
}
std::string fill_template(std::string_view tmpl, const TemplateArgs& args) {
  std::string out(tmpl);
  for (const auto& [k, v] : args) {
    const std::string p = "{" + k + "}";
    for (auto at = out.find(p); at != std::string::npos; at = out.find(p, at + v.size()))
      out.replace(at, p.size(), v);
  }
  return out;
}
std::string_view lookup_text(const Language& language, std::string_view key) {
  auto it = language.file.strings.find(std::string(key));
  if (it == language.file.strings.end()) return {};
  return std::get<std::string>(it->second);
}
std::string tr_in(const Language& language, std::string_view key, const TemplateArgs& args) {
  return fill_template(lookup_text(language, key), args);
}
std::string format_time(int hour, int minute, bool hour12, const Language& language) {
  const auto& f = language.file.formats;
  return fill_template(hour12 ? f.time12 : f.time24,
                       {{"h", std::to_string(hour % 12 == 0 ? 12 : hour % 12)},
                        {"HH", two(hour)},
                        {"mm", two(minute)},
                        {"ap", hour < 12 ? language.file.date.am : language.file.date.pm}});
}
std::string format_hour_number(int hour, bool hour12) {
  return std::to_string(hour12 ? (hour % 12 == 0 ? 12 : hour % 12) : hour);
}
std::string format_day_nav(std::string_view zone, Instant t, const Language& language) {
  const Instant local = add_ms(t, std::int64_t{offset_minutes(zone, t)} * kMsPerMinute);
  const std::int64_t days = floor_div(local, kMsPerDay);
  const CivilDate date = civil_from_days(days);
  return fill_template(language.file.formats.dayNav,
                       {{"wd", language.file.date.weekdays[floor_mod(days + 4, 7)]},
                        {"d", std::to_string(date.day)},
                        {"mon", language.file.date.months[date.month - 1]}});
}
std::string format_day_nav_current(std::string_view zone, Instant t) {
  return format_day_nav(zone, t, current_language());
}
std::string format_now_label(std::string_view zone, Instant t, bool hour12,
                             const Language& language) {
  const std::int64_t tod =
      floor_mod(add_ms(t, std::int64_t{offset_minutes(zone, t)} * kMsPerMinute), kMsPerDay);
  return tr_in(language, "nav.now",
               {{"time", format_time(static_cast<int>(tod / kMsPerHour),
                                     static_cast<int>(tod % kMsPerHour / kMsPerMinute), hour12,
                                     language)}});
}
std::string format_range_label(std::string_view zone, Instant start, Instant end, bool hour12,
                               Instant, const Language& language) {
  auto at = [&](Instant t) {
    const std::int64_t tod =
        floor_mod(add_ms(t, std::int64_t{offset_minutes(zone, t)} * kMsPerMinute), kMsPerDay);
    return format_time(static_cast<int>(tod / kMsPerHour),
                       static_cast<int>(tod % kMsPerHour / kMsPerMinute), hour12, language);
  };
  return fill_template(language.file.formats.range, {{"a", at(start)}, {"b", at(end)}});
}
std::string format_diff(std::string_view reference_zone, std::string_view zone, Instant t,
                        const Language&) {
  const int d = offset_minutes(zone, t) - offset_minutes(reference_zone, t);
  if (d == 0) return "Same time";
  return std::string(d > 0 ? "+" : "−") + std::to_string(std::abs(d) / 60) + "h";
}
std::string format_selection_summary(std::string_view zone, Instant start, Instant end,
                                     bool hour12, Instant now, const Language& language) {
  return format_range_label(zone, start, end, hour12, now, language);
}
std::string localized_city_name_in(const Language&, std::string_view name, std::string_view) {
  return std::string(name);
}
CityEntry new_city_entry(std::string_view name, std::string_view zone) {
  return CityEntry{std::string(name), std::string(zone), {}};
}
std::pair<bool, std::size_t> add_city(AppState& state, const City& city) {
  for (std::size_t i = 0; i < state.cities.size(); ++i)
    if (state.cities[i].name == city.name && state.cities[i].zone == city.zone) return {true, i};
  state.cities.push_back(new_city_entry(city.name, city.zone));
  return {false, state.cities.size() - 1};
}
void remove_city(AppState& state, std::size_t row) {
  if (row >= state.cities.size()) return;
  state.cities.erase(state.cities.begin() + static_cast<std::ptrdiff_t>(row));
  if (row < state.home) --state.home;
  else if (state.home >= state.cities.size()) state.home = 0;
}
SavedCities reset_cities(AppState& state, std::string_view zone) {
  SavedCities old{std::move(state.cities), state.home};
  state.cities = {new_city_entry("Home", zone), new_city_entry("Tokyo", "Asia/Tokyo")};
  state.home = 0;
  return old;
}
std::string zone_label(std::string_view zone, Instant t) {
  const int o = offset_minutes(zone, t);
  if (o == 0) return "UTC";
  return "UTC" + std::string(o > 0 ? "+" : "−") + std::to_string(std::abs(o) / 60);
}
}  // namespace tav::interim

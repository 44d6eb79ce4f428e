/*
 * Builds the default cities and start-up state, and applies the edits to AppState that keep home a
 * valid index. default_state puts the home city for the zone first, then the sample cities of
 * other zones, and reset_cities uses that same list with its tags stripped. Tag labels are made
 * valid UTF-8, trimmed and cut before they are stored, and language codes that no built-in
 * language has fall back to the defaults.
 */
#include "state/state.hpp"

#include "cities/fold.hpp"
#include "cities/lookup.hpp"
#include "zone/zone.hpp"
#include "i18n/language.hpp"

#include <glib.h>

#include <algorithm>

namespace tav {
namespace {

// Counted in UTF-8 characters, not bytes.
constexpr std::size_t kTagLabelChars = 24;

bool is_built_in_language(std::string_view code) {
  const auto& all = languages();
  return std::any_of(all.begin(), all.end(),
                     [code](const Language* language) { return language->code() == code; });
}

// Trims Unicode White_Space from both ends, then keeps the first
// kTagLabelChars characters; the cut is not trimmed again.
std::string clean_tag_label(std::string_view label) {
  std::string valid;
  // Invalid bytes are replaced first, so stepping by g_utf8_next_char only meets well-formed
  // sequences.
  if (!g_utf8_validate_len(label.data(), static_cast<gsize>(label.size()), nullptr)) {
    gchar* repaired = g_utf8_make_valid(label.data(), static_cast<gssize>(label.size()));
    valid = repaired;
    g_free(repaired);
  } else {
    valid.assign(label);
  }
  const std::string_view trimmed = trim_white_space(valid);
  const char* cut = trimmed.data();
  const char* const end = trimmed.data() + trimmed.size();
  // A 30-character label keeps its first 24 characters, a two-byte "é" counting once. A shorter
  // label stops at its end.
  for (std::size_t n = 0; n < kTagLabelChars && cut < end; ++n) cut = g_utf8_next_char(cut);
  return std::string(trimmed.substr(0, static_cast<std::size_t>(cut - trimmed.data())));
}

}  // namespace

CityEntry new_city_entry(std::string_view name, std::string_view zone) {
  return CityEntry{std::string(name), std::string(zone), {}};
}

CityEntry home_city_for_zone(std::string_view zone) {
  std::string_view usable = zone;
  // An empty or unknown zone falls back to UTC for both the city and its stored zone.
  if (usable.empty() || !zone_lookup(usable)) usable = "UTC";
  if (std::optional<City> city = city_for_zone(usable)) return new_city_entry(city->name, usable);
  return new_city_entry(zone_place_name(usable), usable);
}

std::vector<CityEntry> default_cities() {
  return {
      {"San Francisco", "America/Los_Angeles", {}},
      {"New York", "America/New_York", {{TagKind::Person, "Ebrel"}, {TagKind::Team, "Sales"}}},
      {"London", "Europe/London", {{TagKind::Team, "Design team"}}},
      {"Bengaluru", "Asia/Kolkata", {{TagKind::Person, "Tovan"}, {TagKind::Team, "Eng"}}},
      {"Tokyo", "Asia/Tokyo", {{TagKind::Person, "Yorvi"}}},
  };
}

void append_other_zones(std::vector<CityEntry>& cities, const std::vector<CityEntry>& defaults,
                        std::string_view home_zone) {
  for (const CityEntry& city : defaults) {
    // Only byte equality is checked, so a home zone spelled as another identifier for the same
    // place keeps the sample city too.
    if (city.zone != home_zone) cities.push_back(city);
  }
}

AppState default_state(std::string_view zone) {
  CityEntry home = home_city_for_zone(zone);
  AppState state;
  state.cities.push_back(home);
  // Compared against the home entry's zone, which is "UTC" after a fallback, not the zone passed
  // in.
  append_other_zones(state.cities, default_cities(), home.zone);
  return state;
}

std::pair<bool, std::size_t> add_city(AppState& state, const City& city) {
  for (std::size_t i = 0; i < state.cities.size(); ++i) {
    // Both name and zone must match; the same name in another zone is appended as a new row.
    if (state.cities[i].name == city.name && state.cities[i].zone == city.zone) return {true, i};
  }
  state.cities.push_back(new_city_entry(city.name, city.zone));
  return {false, state.cities.size() - 1};
}

void remove_city(AppState& state, std::size_t row) {
  if (row >= state.cities.size()) return;
  state.cities.erase(state.cities.begin() + static_cast<std::ptrdiff_t>(row));
  // Rows before home shift it down, so home 3 after removing row 1 becomes 2 and still names the
  // same city. Removing the home row keeps the index on the next row, or sets 0 when it was the
  // last row or the list is now empty.
  if (row < state.home) {
    --state.home;
  } else if (state.home >= state.cities.size()) {
    state.home = 0;
  }
}

SavedCities reset_cities(AppState& state, std::string_view zone) {
  AppState fresh = default_state(zone);
  for (CityEntry& city : fresh.cities) city.tags.clear();
  // The defaults are built before the old cities are moved out, and home is read here before it is
  // reset to 0.
  SavedCities saved{std::move(state.cities), state.home};
  state.cities = std::move(fresh.cities);
  state.home = 0;
  return saved;
}

bool add_tag(AppState& state, std::size_t row, TagKind kind, std::string_view label) {
  if (row >= state.cities.size()) return false;
  std::string cleaned = clean_tag_label(label);
  // A label of only white space is empty after trimming and adds no tag.
  if (cleaned.empty()) return false;
  state.cities[row].tags.push_back(Tag{kind, std::move(cleaned)});
  return true;
}

void set_lang(AppState& state, std::string_view code) {
  state.lang = is_built_in_language(code) ? std::string(code) : default_lang();
}

void set_copy_lang(AppState& state, std::string_view code) {
  state.copyLang = is_built_in_language(code) ? std::string(code) : default_copy_lang();
}

}  // namespace tav

#include "state/state.hpp"

#include "cities/lookup.hpp"
#include "engine/zone.hpp"
#include "i18n/language.hpp"

#include <glib.h>
#include <unicode/uchar.h>

#include <algorithm>

namespace tav {
namespace {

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
  if (!g_utf8_validate_len(label.data(), static_cast<gsize>(label.size()), nullptr)) {
    gchar* repaired = g_utf8_make_valid(label.data(), static_cast<gssize>(label.size()));
    valid = repaired;
    g_free(repaired);
  } else {
    valid.assign(label);
  }
  // Character boundaries of the whole text, so both ends can be trimmed.
  std::vector<std::pair<std::size_t, gunichar>> chars;
  for (const char* p = valid.data(); p < valid.data() + valid.size(); p = g_utf8_next_char(p)) {
    chars.emplace_back(static_cast<std::size_t>(p - valid.data()), g_utf8_get_char(p));
  }
  std::size_t first = 0;
  std::size_t last = chars.size();
  while (first < last && u_isUWhiteSpace(static_cast<UChar32>(chars[first].second))) ++first;
  while (last > first && u_isUWhiteSpace(static_cast<UChar32>(chars[last - 1].second))) --last;
  last = std::min(last, first + kTagLabelChars);
  if (first == last) return {};
  std::size_t begin = chars[first].first;
  std::size_t end = last < chars.size() ? chars[last].first : valid.size();
  return valid.substr(begin, end - begin);
}

}  // namespace

CityEntry new_city_entry(std::string_view name, std::string_view zone) {
  return CityEntry{std::string(name), std::string(zone), {}};
}

CityEntry home_city_for_zone(std::string_view zone) {
  std::string_view usable = zone;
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
    if (city.zone != home_zone) cities.push_back(city);
  }
}

AppState default_state(std::string_view zone) {
  CityEntry home = home_city_for_zone(zone);
  AppState state;
  state.cities.push_back(home);
  append_other_zones(state.cities, default_cities(), home.zone);
  return state;
}

std::pair<bool, std::size_t> add_city(AppState& state, const City& city) {
  for (std::size_t i = 0; i < state.cities.size(); ++i) {
    if (state.cities[i].name == city.name && state.cities[i].zone == city.zone) return {true, i};
  }
  state.cities.push_back(new_city_entry(city.name, city.zone));
  return {false, state.cities.size() - 1};
}

void remove_city(AppState& state, std::size_t row) {
  if (row >= state.cities.size()) return;
  state.cities.erase(state.cities.begin() + static_cast<std::ptrdiff_t>(row));
  if (row < state.home) {
    --state.home;
  } else if (state.home >= state.cities.size()) {
    state.home = 0;
  }
}

SavedCities reset_cities(AppState& state, std::string_view zone) {
  AppState fresh = default_state(zone);
  for (CityEntry& city : fresh.cities) city.tags.clear();
  SavedCities saved{std::move(state.cities), state.home};
  state.cities = std::move(fresh.cities);
  state.home = 0;
  return saved;
}

bool add_tag(AppState& state, std::size_t row, TagKind kind, std::string_view label) {
  if (row >= state.cities.size()) return false;
  std::string cleaned = clean_tag_label(label);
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

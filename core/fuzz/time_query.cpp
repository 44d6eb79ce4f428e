// The time-query parser on arbitrary text, with the real city search. The
// first byte picks a moment, the clock and the language, so the runs reach
// both sides of clock changes and year ends in both languages. An answer must
// come out the same when the text is asked again, and must lie on the
// window's axis once it is shown there.
#include <cstdint>
#include <string>
#include <vector>

#include "cities/localized.hpp"
#include "cities/search.hpp"
#include "engine/engine.hpp"
#include "i18n/language.hpp"
#include "targets.hpp"
#include "time_query/time_query.hpp"
#include "view/view_position.hpp"

namespace tav::fuzz {
namespace {

bool same_place(const QueryPlace& a, const QueryPlace& b) {
  return a.name == b.name && a.zone == b.zone && a.country == b.country;
}

bool same_answer(const QueryResult& a, const QueryResult& b) {
  return same_place(a.place, b.place) && a.headline == b.headline && a.home_line == b.home_line &&
         a.gap_line == b.gap_line && a.start == b.start && a.end == b.end && a.shifted == b.shifted;
}

}  // namespace

void time_query(std::string_view input) {
  static const std::vector<CityEntry> saved{
      {"London", "Europe/London", {}},
      {"Tokyo", "Asia/Tokyo", {}},
      {"Los Angeles", "America/Los_Angeles", {}},
      {"Lord Howe Island", "Australia/Lord_Howe", {}},
      {"Kathmandu", "Asia/Kathmandu", {}},
  };
  const auto knob = input.empty() ? std::uint8_t{0} : static_cast<std::uint8_t>(input[0]);
  const Language& language = (knob & 2) != 0 ? language_by_code("ar") : english_language();
  // The search answers in the thread's language, as in the window.
  set_current_language(language);

  AppState state;
  state.cities = saved;
  state.hour12 = (knob & 1) != 0;
  QueryContext context;
  context.home = {"London", "Europe/London", "United Kingdom"};
  context.search = search_places;
  for (const CityEntry& city : saved) context.cities.push_back({city.name, city.zone, {}});
  context.now = 1'700'000'000'000 + static_cast<Instant>(knob) * 37 * kMsPerDay;
  context.hour12 = state.hour12;
  const PlaceLabel label = [](std::string_view name, std::string_view zone) {
    return localized_city_name(name, zone);
  };

  const std::optional<QueryResult> answer = parse_time_query(input, context, language, label);
  const std::optional<QueryResult> again = parse_time_query(input, context, language, label);
  require(answer.has_value() == again.has_value());
  if (!answer) return;
  require(same_answer(*answer, *again));
  require(answer->end - answer->start == kMsPerHour);
  require(zone_lookup(answer->place.zone).has_value());

  Engine engine = make_engine(state, context.now);
  const std::size_t row = go_to_place_time(engine, answer->place, answer->start, answer->end);
  require(row < row_count(engine));
  const Timeline& axis = engine.timeline;
  const Instant axis_end = axis.start + static_cast<Instant>(axis.hours) * kMsPerHour;
  require(axis.hours > 0);
  require(axis.start <= answer->start && answer->end <= axis_end);
  require(selection_tiles(engine).has_value());
}

}  // namespace tav::fuzz

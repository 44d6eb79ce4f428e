// The time-query parser on arbitrary text. The first byte picks a moment, the
// clock and the language, so the runs reach both sides of clock changes and
// year ends in both languages.
#include <cstdint>
#include <string>
#include <vector>

#include "i18n/language.hpp"
#include "targets.hpp"
#include "time_query/time_query.hpp"

namespace tav::fuzz {

void time_query(std::string_view input) {
  static const std::vector<QueryPlace> places{
      {"Tokyo", "Asia/Tokyo", "Japan"},
      {"Los Angeles", "America/Los_Angeles", "United States"},
      {"Lord Howe Island", "Australia/Lord_Howe", "Australia"},
  };
  QueryContext context;
  context.home = {"London", "Europe/London", "United Kingdom"};
  context.cities = places;
  const auto knob = input.empty() ? std::uint8_t{0} : static_cast<std::uint8_t>(input[0]);
  context.now = 1'700'000'000'000 + static_cast<Instant>(knob) * 37 * kMsPerDay;
  context.hour12 = (knob & 1) != 0;
  // A stand-in for city search keeps each run fast; the search has targets of its own.
  context.search = [](std::string_view text, std::size_t limit) {
    std::vector<QueryPlace> out;
    if (!text.empty() && limit > 0) out.push_back(places[text.size() % places.size()]);
    return out;
  };
  const Language& language = (knob & 2) != 0 ? language_by_code("ar") : english_language();
  auto answer =
      parse_time_query(input, context, language,
                       [](std::string_view name, std::string_view) { return std::string(name); });
  if (answer) require(answer->end - answer->start == kMsPerHour);
}

}  // namespace tav::fuzz

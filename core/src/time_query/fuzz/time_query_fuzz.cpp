// Drives the time-query parser with arbitrary bytes. Built two ways: with
// clang's libFuzzer (scripts/fuzz-time-query) for open-ended fuzzing, and as a
// plain test that replays the seed corpus on every test run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/language.hpp"
#include "time_query/time_query.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tav;
  static const std::vector<QueryPlace> places{
      {"Tokyo", "Asia/Tokyo", "Japan"},
      {"Los Angeles", "America/Los_Angeles", "United States"},
      {"Lord Howe Island", "Australia/Lord_Howe", "Australia"},
  };
  QueryContext context;
  context.home = {"London", "Europe/London", "United Kingdom"};
  context.cities = places;
  // The first byte picks a moment and the clock, so the fuzzer reaches both
  // sides of clock changes and year ends.
  const std::uint8_t knob = size > 0 ? data[0] : 0;
  context.now = 1'700'000'000'000 + static_cast<Instant>(knob) * 37 * kMsPerDay;
  context.hour12 = (knob & 1) != 0;
  context.search = [](std::string_view text, std::size_t limit) {
    std::vector<QueryPlace> out;
    if (!text.empty() && limit > 0) out.push_back(places[text.size() % places.size()]);
    return out;
  };
  const Language& language = (knob & 2) != 0 ? language_by_code("ar") : english_language();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto answer = parse_time_query(text, context, language,
                                 [](std::string_view name, std::string_view) { return std::string(name); });
  if (answer && answer->end - answer->start != kMsPerHour) __builtin_trap();
  return 0;
}

#include "i18n/widest_time_texts.hpp"

#include <algorithm>
#include <cstdint>

#include "i18n/time_text.hpp"
#include "zone/zone.hpp"

namespace tav {
namespace {

constexpr int kDaysInWeek = 7;
// Two-digit hours before and after noon.
constexpr int kMorning = 10;
constexpr int kEvening = 22;

void add_unique(std::vector<std::string>& texts, std::string text) {
  if (std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(std::move(text));
}

}  // namespace

WidestTimeTexts widest_time_texts(const Language& language, bool hour12) {
  WidestTimeTexts texts;
  for (const int hour : {0, kMorning, 12, kEvening}) {
    add_unique(texts.clock, format_time(hour, 0, hour12, language));
  }

  // One span of each form: within a half of the day, from one half to the
  // other, and up to midnight.
  struct Span {
    int start_hour;
    int end_hour;  // 24: the next midnight
  };
  constexpr Span kSpans[] = {
      {kMorning, kMorning + 1}, {kEvening, kEvening + 1}, {kMorning, kEvening}, {kEvening, 24}};
  const std::string_view utc = "UTC";
  // 2023-01-01, a Sunday; the spans start on each day of that week.
  const Instant sunday = days_from_civil(2023, 1, 1) * kMsPerDay;
  for (int day = 0; day < kDaysInWeek; ++day) {
    const Instant midnight = sunday + day * kMsPerDay;
    auto at = [midnight](int hour) { return midnight + hour * kMsPerHour; };
    for (const Span& span : kSpans) {
      const Instant start = at(span.start_hour);
      const Instant end = at(span.end_hour);
      // Seen on the same day, and seen from another day (with its weekday).
      add_unique(texts.span, format_range_label(utc, start, end, hour12, start, language));
      add_unique(texts.span,
                 format_range_label(utc, start, end, hour12, start + 2 * kMsPerDay, language));
    }
    // Across midnight; a week long, so that both ends name the same weekday
    // and the widest weekday shows on both.
    for (const int from : {kMorning, kEvening}) {
      for (const int to : {kMorning, kEvening}) {
        add_unique(texts.span, format_range_label(utc, at(from), at(to) + kDaysInWeek * kMsPerDay,
                                                  hour12, at(from), language));
      }
    }
  }
  return texts;
}

}  // namespace tav

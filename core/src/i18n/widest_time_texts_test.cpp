#include "i18n/widest_time_texts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "i18n/time_text.hpp"

namespace tav {
namespace {

// Text widths as a font with tabular figures gives them: every digit
// equally wide, other characters each their own width.
using Width = std::function<double(char32_t)>;

double text_width(std::string_view text, const Width& width) {
  double total = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (text[i + k] & 0x3F);
    total += code >= U'0' && code <= U'9' ? 7 : width(code);
    i += length;
  }
  return total;
}

double widest(const std::vector<std::string>& texts, const Width& width) {
  double most = 0;
  for (const std::string& text : texts) most = std::max(most, text_width(text, width));
  return most;
}

const Width kWidths[] = {
    [](char32_t) { return 7.0; },
    // Uneven widths that differ between letters, so the widest weekday and
    // day-half word decide.
    [](char32_t code) { return 3.0 + static_cast<double>((code * 2654435761u) % 97) / 9; },
    [](char32_t code) { return code == U' ' ? 2.0 : 4.0 + static_cast<double>(code % 13); },
};

struct Case {
  const char* language;
  bool hour12;
};

class WidestTimeTextsTest : public ::testing::TestWithParam<Case> {};

// No time text a row shows, on any clock and in any zone, is wider than the
// widest sample of its kind.
TEST_P(WidestTimeTextsTest, NoRowTextIsWiderThanTheSamples) {
  const Language& language = language_by_code(GetParam().language);
  const bool hour12 = GetParam().hour12;
  const WidestTimeTexts samples = widest_time_texts(language, hour12);
  ASSERT_FALSE(samples.clock.empty());
  ASSERT_FALSE(samples.span.empty());

  const std::string_view zones[] = {"UTC", "Asia/Kathmandu", "America/New_York",
                                    "Australia/Lord_Howe", "Pacific/Chatham"};
  const std::int64_t durations_min[] = {30, 60, 150, 300, 840, 1500, 3000, 11520};
  // Over a week around a daylight-saving change in New York.
  const Instant from = resolve_local_time("UTC", 2024, 3, 6, 0, 0).instant;
  for (const Width& width : kWidths) {
    const double clock_room = widest(samples.clock, width);
    const double span_room = widest(samples.span, width);
    for (const std::string_view zone : zones) {
      for (Instant start = from; start < from + 8 * kMsPerDay; start += 90 * kMsPerMinute) {
        const LocalParts clock = local_parts(zone, start);
        const std::string time = format_time(clock.hour, clock.minute, hour12, language);
        EXPECT_LE(text_width(time, width), clock_room) << time;
        for (const std::int64_t minutes : durations_min) {
          const Instant end = start + minutes * kMsPerMinute;
          for (const Instant now : {start, start - kMsPerDay, end}) {
            const std::string span = format_range_label(zone, start, end, hour12, now, language);
            ASSERT_LE(text_width(span, width), span_room) << span << " in " << zone;
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Clocks, WidestTimeTextsTest,
                         ::testing::Values(Case{"en", true}, Case{"en", false}, Case{"ar", true},
                                           Case{"ar", false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.language) +
                                  (info.param.hour12 ? "12" : "24");
                         });

// The samples are few: they are laid out with the window.
TEST(WidestTimeTexts, AFewDozenSamples) {
  const WidestTimeTexts samples = widest_time_texts(english_language(), true);
  EXPECT_LE(samples.clock.size(), 4u);
  EXPECT_LE(samples.span.size(), 70u);
}

}  // namespace
}  // namespace tav

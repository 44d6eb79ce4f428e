// The language file reader on arbitrary bytes. A file it accepts becomes a
// language whose templates, plurals and date words are then all put to use.
#include <cstdint>
#include <string>

#include "copy/copy_text.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "i18n/time_text.hpp"
#include "targets.hpp"

namespace tav::fuzz {

void lang_file(std::string_view input) {
  const LangFileRead read = read_lang_file(input);
  require(read.file.has_value() == read.error.empty());
  if (!read.file) return;
  std::string error;
  const std::optional<Language> language = make_language(input, &error);
  require(language.has_value());

  for (std::int64_t n : {0, 1, 2, 3, 11, 101, -7}) {
    (void)plural_category(n, *language);
    (void)tr_in(*language, "copy.toast", {{"n", std::to_string(n)}});
  }
  for (const auto& [key, value] : language->file.strings) {
    (void)tr_in(*language, key, {{"n", "2"}, {"name", "{n}"}});
  }
  for (int hour : {0, 11, 12, 23}) {
    (void)format_time(hour, 30, true, *language);
    (void)format_time(hour, 0, false, *language);
  }
  constexpr Instant kSample = 1'767'600'000'000;
  (void)format_day_nav("Asia/Tokyo", kSample, *language);
  (void)format_range("America/New_York", kSample, kSample + 25 * kMsPerHour, true, *language);
  (void)format_duration(90 * kMsPerMinute, *language);
  (void)format_diff("Europe/London", "Asia/Kolkata", kSample, *language);
  (void)format_selection_summary("Asia/Tokyo", kSample, kSample + 150 * kMsPerMinute, false,
                                 kSample, *language);

  // The copy templates, with a row that crosses midnight and one that does not.
  const std::vector<CopyCity> cities{{"Berlin", "Europe/Berlin", true, true},
                                     {"Auckland", "Pacific/Auckland", false, false}};
  for (CopyFormat format : {CopyFormat::full, CopyFormat::oneLine, CopyFormat::calendar}) {
    CopyText copy = build_copy_text(cities, kSample, kSample + 3 * kMsPerHour, true, format,
                                    kSample, copy_zone_names(*language), *language);
    (void)append_open_in_link(std::move(copy), "https://example.invalid/?c=berlin", format,
                              *language);
  }
}

}  // namespace tav::fuzz

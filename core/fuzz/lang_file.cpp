// The language file reader on arbitrary bytes. A file it accepts must hold
// what the texts rely on (date-word lists long enough to index, texts in
// UTF-8, the record's derived label and direction), and then becomes a
// language whose templates, plurals and date words are all put to use.
#include <glib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "copy/copy_text.hpp"
#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "i18n/time_text.hpp"
#include "targets.hpp"

namespace tav::fuzz {
namespace {

bool utf8(std::string_view text) { return is_utf8(text); }

// True for an empty list too; the minimum lengths are checked separately in check_accepted.
bool all_utf8(const std::vector<std::string>& texts) {
  return std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return utf8(t); });
}

// What every accepted file holds, whatever else it says.
void check_accepted(const LangFile& file) {
  const LangInfo& info = file.language;
  require(utf8(info.code) && utf8(info.name) && utf8(info.shortName) && utf8(info.englishName) &&
          utf8(info.dir));
  const DateWords& date = file.date;
  // Only minimums are checked: seven weekday forms and twelve month forms, so any weekday or month
  // index stays in range, while longer lists are allowed.
  require(date.weekdays.size() >= 7 && date.weekdaysTile.size() >= 7 &&
          date.weekdaysLong.size() >= 7 && date.months.size() >= 12 &&
          date.monthsLong.size() >= 12);
  require(all_utf8(date.weekdays) && all_utf8(date.weekdaysTile) && all_utf8(date.weekdaysLong) &&
          all_utf8(date.months) && all_utf8(date.monthsLong));
  require(utf8(date.am) && utf8(date.pm) && utf8(date.amTile) && utf8(date.pmTile) &&
          utf8(date.amCalendar) && utf8(date.pmCalendar));
  for (const PluralRule& rule : file.plural) require(utf8(rule.category));
  for (const auto& [key, value] : file.strings) {
    require(utf8(key));
    // A string value is a plain text; any other value is taken as plural forms, and each category
    // and form is checked.
    if (const auto* text = std::get_if<std::string>(&value)) {
      require(utf8(*text));
    } else {
      for (const auto& [category, form] : std::get<PluralForms>(value))
        require(utf8(category) && utf8(form));
    }
  }
  require(utf8(file.formats.time12) && utf8(file.formats.copyCalendarLine));
  // The shared 12-hour range format is optional, so only a present one has to be UTF-8.
  require(!file.formats.range12Shared || utf8(*file.formats.range12Shared));
}

}  // namespace

void lang_file(std::string_view input) {
  const LangFileRead read = read_lang_file(input);
  require(read.file.has_value() == read.error.empty());
  std::string error;
  // make_language reads the same bytes on its own; it must accept exactly the files read_lang_file
  // accepts and leave an error whenever it rejects one.
  const std::optional<Language> language = make_language(input, &error);
  require(language.has_value() == read.file.has_value());
  if (!read.file) {
    require(!error.empty());
    return;
  }
  check_accepted(*read.file);

  // The record's derived fields.
  const LangInfo& info = language->file.language;
  require(language->rtl == (info.dir == "rtl"));
  // The short label is the short name when one is given; otherwise an all-ASCII code is
  // upper-cased, e.g. "pt-br" gives "PT-BR", and a code with any byte of 0x80 or above only needs
  // a non-empty UTF-8 label.
  if (!info.shortName.empty()) {
    require(language->shortLabel == info.shortName);
  } else if (std::all_of(info.code.begin(), info.code.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string upper = info.code;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    require(language->shortLabel == upper);
  } else {
    require(utf8(language->shortLabel) && !language->shortLabel.empty());
  }
  // Building the language keeps as many string entries as the reader found.
  require(language->file.strings.size() == read.file->strings.size());

  // Zero, a negative count and multi-digit counts put the plural rules to more than the common
  // cases.
  for (std::int64_t n : {0, 1, 2, 3, 11, 101, -7}) {
    // A category is one the rules name, or "other".
    const std::string_view category = plural_category(n, *language);
    require(category == "other" ||
            std::any_of(language->file.plural.begin(), language->file.plural.end(),
                        [category](const PluralRule& r) { return r.category == category; }));
    (void)tr_in(*language, "copy.toast", {{"n", std::to_string(n)}});
  }
  // The name argument is itself the placeholder text "{n}", so every template is also rendered
  // with an argument that holds braces.
  for (const auto& [key, value] : language->file.strings) {
    (void)tr_in(*language, key, {{"n", "2"}, {"name", "{n}"}});
  }
  // Hours on both sides of midnight and noon, each with minute 30 and the flag on and with minute
  // 0 and the flag off; every result must be UTF-8.
  for (int hour : {0, 11, 12, 23}) {
    require(utf8(format_time(hour, 30, true, *language)));
    require(utf8(format_time(hour, 0, false, *language)));
  }
  // A fixed instant keeps every run the same; the date, range and duration results are discarded,
  // since these calls only need to return.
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
  // Each format is built and then handed by move to the link append, so the built copy is not
  // reused afterwards.
  for (CopyFormat format : {CopyFormat::full, CopyFormat::oneLine, CopyFormat::calendar}) {
    CopyText copy = build_copy_text(cities, kSample, kSample + 3 * kMsPerHour, true, format,
                                    kSample, copy_zone_names(*language), *language);
    (void)append_open_in_link(std::move(copy), "https://example.invalid/?c=berlin", format,
                              *language);
  }
}

}  // namespace tav::fuzz

#pragma once
// The language file: one JSON document per language holding its identity,
// plural rules, date words, text templates and messages.
//
// Reading is lenient about keys a record does not define (skipped with their
// values) and strict about the ones it does: a key given twice in one record,
// a missing required key or a value of the wrong type fails the whole file.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tav {

struct LangInfo {
  std::string code;
  std::string name;
  std::string shortName;  // "short" in the file; may be empty
  std::string englishName;
  std::string dir;  // "rtl" makes the language right-to-left
};

struct IntRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
};

// Every condition present must hold on the number's absolute value.
struct PluralRule {
  std::string category;
  std::optional<std::vector<std::int64_t>> is;
  std::optional<IntRange> mod10;
  std::optional<IntRange> mod100;
  std::optional<IntRange> notMod100;
};

struct DateWords {
  std::vector<std::string> weekdays;      // 7, Sunday first
  std::vector<std::string> weekdaysTile;  // 7
  std::vector<std::string> weekdaysLong;  // 7
  std::vector<std::string> months;        // 12, January first
  std::vector<std::string> monthsLong;    // 12
  std::string am, pm;
  std::string amTile, pmTile;
  std::string amCalendar, pmCalendar;
};

// The templates, in the order the array form of the record lists them.
struct Formats {
  std::string time12;
  std::string time12Bare;
  std::string time24;
  std::string range;
  std::optional<std::string> range12Shared;  // absent: the language has no shared 12-hour range
  std::string rangeOnDay;
  std::string rangeCrossing;
  std::string dayNav;
  std::string date;
  std::string dateYear;
  std::string signPlus;
  std::string signMinus;
  std::string diffSame;
  std::string diffH;
  std::string diffM;
  std::string diffHM;
  std::string diffDay;
  std::string durationHM;
  std::string listSep;
  std::string copyFullLine;
  std::string copyFullCrossing;
  std::string copyShortTime;
  std::string copyShortTimeMin;
  std::string copyShortRange;
  std::optional<std::string> copyShortShared12;
  std::string copyShortRange12;
  std::string copyShortCrossing;
  std::string copyOneLineItem;
  std::string copyOneLineDay;
  std::string copyDaySep;
  std::string calTime12;
  std::string calTime12Min;
  std::string calRange;
  std::string calCrossing;
  std::string copyCalendarLine;
};

// Lets the text maps be searched with a string_view, without a copy of the key.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// Plural category ("one", "few", "other", ...) to text.
using PluralForms = TextMap<std::string>;
// One message: a plain text, or its plural forms.
using StrValue = std::variant<std::string, PluralForms>;

struct LangFile {
  LangInfo language;
  std::vector<PluralRule> plural;
  DateWords date;
  Formats formats;
  TextMap<StrValue> strings;
};

struct LangFileRead {
  std::optional<LangFile> file;  // absent on failure
  std::string error;             // the reason with its line and column, on failure
};

// Reads the whole text of a language file. The date-word lists must be long
// enough for every weekday and month the texts index (7 and 12 entries).
LangFileRead read_lang_file(std::string_view text);

}  // namespace tav

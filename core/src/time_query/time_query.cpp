/*
 * Turns a short typed question such as "3pm tomorrow in tokyo" into a one-hour span and display
 * lines. parse_time_query lower-cases and splits the text, then claims exactly one clock time and
 * at most one day phrase, marking each consumed token as used. The tokens left over, trimmed of
 * filler words, name the place. A lone known zone abbreviation resolves through home, the saved
 * cities and then the search callback, while other place text goes straight to search. The date is
 * then worked out in the place's own zone, the local time is resolved to an instant, and the
 * headline, home line and gap line are filled from message templates.
 */
#include "time_query/time_query.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>

#include "i18n/language.hpp"
#include "i18n/messages.hpp"
#include "i18n/time_text.hpp"

namespace tav {
namespace {

// Questions with more tokens than this get no answer; split_tokens also stops once it passes this
// count, so a long paste costs little.
constexpr std::size_t kMaxTokens = 16;
// Result count asked of the search callback for each of the two lookups that a zone abbreviation
// can make.
constexpr std::size_t kAbbreviationSearchLimit = 8;

struct DayWord {
  std::string_view word;
  int days;
};
// Matched after trailing dots are stripped; misspellings of tomorrow map to the same offset.
// "tonight" is also flagged, so that "midnight tonight" lands on the following day.
constexpr auto kRelativeDays = std::to_array<DayWord>({
    {"today", 0},
    {"tonight", 0},
    {"tomorrow", 1},
    {"tomorow", 1},
    {"tommorow", 1},
    {"tmrw", 1},
    {"tmr", 1},
    {"yesterday", -1},
});

struct NumberedWord {
  std::string_view word;
  int number;
};
// Numbers run from 0 for Sunday to 6 for Saturday; the weekday step compares them with the weekday
// from local_parts.
constexpr auto kWeekdays = std::to_array<NumberedWord>({
    {"sun", 0},
    {"sunday", 0},
    {"mon", 1},
    {"monday", 1},
    {"tue", 2},
    {"tues", 2},
    {"tuesday", 2},
    {"wed", 3},
    {"weds", 3},
    {"wednesday", 3},
    {"thu", 4},
    {"thur", 4},
    {"thurs", 4},
    {"thursday", 4},
    {"fri", 5},
    {"friday", 5},
    {"sat", 6},
    {"saturday", 6},
});
// Months numbered 1 to 12, each with its short and full names. A month word only counts as a day
// when a day number sits next to it.
constexpr auto kMonths = std::to_array<NumberedWord>({
    {"jan", 1},  {"january", 1},  {"feb", 2},    {"february", 2},  {"mar", 3},  {"march", 3},
    {"apr", 4},  {"april", 4},    {"may", 5},    {"jun", 6},       {"june", 6}, {"jul", 7},
    {"july", 7}, {"aug", 8},      {"august", 8}, {"sep", 9},       {"sept", 9}, {"september", 9},
    {"oct", 10}, {"october", 10}, {"nov", 11},   {"november", 11}, {"dec", 12}, {"december", 12},
});

struct ZoneWord {
  std::string_view word;
  std::string_view zone;
};
// Consulted only when the place text is a single word, after its dots are removed, so "e.s.t."
// matches "est". Summer and winter names share one zone id.
constexpr auto kZoneWords = std::to_array<ZoneWord>({
    {"utc", "UTC"},
    {"gmt", "UTC"},
    {"z", "UTC"},
    {"et", "America/New_York"},
    {"est", "America/New_York"},
    {"edt", "America/New_York"},
    {"ct", "America/Chicago"},
    {"cst", "America/Chicago"},
    {"cdt", "America/Chicago"},
    {"mt", "America/Denver"},
    {"mst", "America/Denver"},
    {"mdt", "America/Denver"},
    {"pt", "America/Los_Angeles"},
    {"pst", "America/Los_Angeles"},
    {"pdt", "America/Los_Angeles"},
    {"akst", "America/Anchorage"},
    {"akdt", "America/Anchorage"},
    {"hst", "Pacific/Honolulu"},
    {"ast", "America/Halifax"},
    {"adt", "America/Halifax"},
    {"nst", "America/St_Johns"},
    {"ndt", "America/St_Johns"},
    {"brt", "America/Sao_Paulo"},
    {"art", "America/Argentina/Buenos_Aires"},
    {"wet", "Europe/Lisbon"},
    {"west", "Europe/Lisbon"},
    {"bst", "Europe/London"},
    {"cet", "Europe/Berlin"},
    {"cest", "Europe/Berlin"},
    {"eet", "Europe/Athens"},
    {"eest", "Europe/Athens"},
    {"msk", "Europe/Moscow"},
    {"wat", "Africa/Lagos"},
    {"cat", "Africa/Maputo"},
    {"sast", "Africa/Johannesburg"},
    {"eat", "Africa/Nairobi"},
    {"gst", "Asia/Dubai"},
    {"pkt", "Asia/Karachi"},
    {"ist", "Asia/Kolkata"},
    {"npt", "Asia/Kathmandu"},
    {"ict", "Asia/Bangkok"},
    {"wib", "Asia/Jakarta"},
    {"sgt", "Asia/Singapore"},
    {"hkt", "Asia/Hong_Kong"},
    {"pht", "Asia/Manila"},
    {"jst", "Asia/Tokyo"},
    {"kst", "Asia/Seoul"},
    {"awst", "Australia/Perth"},
    {"acst", "Australia/Adelaide"},
    {"acdt", "Australia/Adelaide"},
    {"aest", "Australia/Sydney"},
    {"aedt", "Australia/Sydney"},
    {"nzst", "Pacific/Auckland"},
    {"nzdt", "Pacific/Auckland"},
});

// Dropped only at the edges of a run of place words: "in tokyo" becomes "tokyo", but a filler
// inside a run stays.
constexpr auto kPlaceFillers = std::to_array<std::string_view>({"in", "at", "on", "time"});
// Pins the table's length, so adding or removing an abbreviation means updating this count.
static_assert(kZoneWords.size() == 54);

// Linear scan for an exact match on the entry's word; returns a pointer into the table, or nullptr
// when no entry matches.
template <typename Table>
auto find_word(const Table& table, std::string_view word) -> const typename Table::value_type* {
  auto it = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.word == word; });
  return it == table.end() ? nullptr : &*it;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Code points that end a token are ASCII and Unicode white space, the range U+2000..U+200A, and
// the marks ! , ; ?. Colons and dots are not separators, so "3:30" and "p.m." stay whole.
bool is_separator(UChar32 c) {
  switch (c) {
    case '\t':
    case '\n':
    case 0x0B:
    case 0x0C:
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case '!':
    case ',':
    case ';':
    case '?':
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Unicode full lower case without regard to the user's locale (a Turkish
// locale must not change what "ISTANBUL" means).
std::string lower_case(std::string_view text) {
  // The length is clamped to INT32_MAX because ICU takes 32-bit lengths.
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(
      text.data(), static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX))));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

// Walks the text one code point at a time, remembering where each token's bytes start and cutting
// at separators; the views point into text, so text must outlive them. For example, "3pm, tokyo"
// gives "3pm" and "tokyo".
std::vector<std::string_view> split_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  std::int32_t token_start = -1;
  while (i < length) {
    const std::int32_t at = i;
    UChar32 c;
    // U8_NEXT moves i past one code point; a malformed sequence yields a negative c, which is not
    // a separator and so stays inside the token.
    U8_NEXT(s, i, length, c);
    if (is_separator(c)) {
      if (token_start >= 0) tokens.push_back(text.substr(token_start, at - token_start));
      token_start = -1;
      // More tokens than a question can hold: stop early, the answer is none anyway.
      if (tokens.size() > kMaxTokens) return tokens;
    } else if (token_start < 0) {
      token_start = at;
    }
  }
  // Closes a token that runs to the end of the text.
  if (token_start >= 0) tokens.push_back(text.substr(token_start));
  return tokens;
}

// used marks a token claimed by the time or day step; the unused tokens make up the place text.
struct Token {
  std::string_view text;
  bool used = false;
};

struct ClockTime {
  int hour;
  int minute;
};

// Outcome of trying the time forms on one token.
enum class TimeFit { none, fits, out_of_range };

// tokens counts how many tokens the match covers (two for "3 pm"); midnight is set only for the
// word "midnight".
struct TimeMatch {
  TimeFit fit = TimeFit::none;
  ClockTime time{0, 0};
  std::size_t tokens = 1;
  bool midnight = false;
};

bool two_digits(std::string_view s) { return s.size() == 2 && is_digit(s[0]) && is_digit(s[1]); }

// Maps 12-hour input to 0..23 through hour % 12: 12am gives 0, 12pm gives 12, and 3pm gives 3 + 12
// = 15. An hour outside 1..12 rejects the whole question rather than being skipped.
TimeMatch twelve_hour(int hour, int minute, AmPm ap, std::size_t tokens) {
  if (hour < 1 || hour > 12 || minute < 0 || minute > 59) return {TimeFit::out_of_range};
  return {TimeFit::fits, {hour % 12 + (ap == AmPm::pm ? 12 : 0), minute}, tokens};
}

// Always covers one token; "24:00" and "15:60" are out of range.
TimeMatch twenty_four_hour(int hour, int minute) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return {TimeFit::out_of_range};
  return {TimeFit::fits, {hour, minute}, 1};
}

// Tries the forms in a fixed order: am/pm inside one token, a number followed by an am/pm token,
// colon 24-hour, then the hour letter. A leading number with any other rest gives none, so "5th"
// is left for the day step, and "2024" has too many digits to start a time at all.
TimeMatch match_time(const std::vector<Token>& tokens, std::size_t i) {
  std::string_view token = tokens[i].text;
  if (auto lead = leading_number(token)) {
    const int hour = lead->value;
    std::string_view rest = lead->rest;
    // One token: "3pm", "3:30pm", "3.30p.m.".
    {
      int minute = 0;
      std::string_view suffix = rest;
      // Minutes are read only as a colon or dot followed by exactly two digits: "3.30pm" gives
      // minute 30 and suffix "pm". With any other shape, the whole rest is tried as the suffix.
      if (rest.size() >= 3 && (rest[0] == ':' || rest[0] == '.') && two_digits(rest.substr(1, 2))) {
        minute = (rest[1] - '0') * 10 + (rest[2] - '0');
        suffix = rest.substr(3);
      }
      if (auto ap = am_pm_suffix(suffix)) return twelve_hour(hour, minute, *ap, 1);
    }
    // Two tokens: "3 pm", "3:30 a.m.".
    const bool bare = rest.empty();
    const bool with_minutes =
        rest.size() == 3 && (rest[0] == ':' || rest[0] == '.') && two_digits(rest.substr(1));
    // A bare number, or one with minutes, may take the next token as its am/pm: "3:30" then "a.m."
    // gives 3:30 and covers two tokens.
    if ((bare || with_minutes) && i + 1 < tokens.size()) {
      if (auto ap = am_pm_suffix(tokens[i + 1].text)) {
        const int minute = with_minutes ? (rest[1] - '0') * 10 + (rest[2] - '0') : 0;
        return twelve_hour(hour, minute, *ap, 2);
      }
    }
    // 24-hour clock: "15:30", "3:30".
    if (rest.size() == 3 && rest[0] == ':' && two_digits(rest.substr(1))) {
      return twenty_four_hour(hour, (rest[1] - '0') * 10 + (rest[2] - '0'));
    }
    // Hour letter: "15h", "15h30".
    if (rest == "h") return twenty_four_hour(hour, 0);
    if (rest.size() == 3 && rest[0] == 'h' && two_digits(rest.substr(1))) {
      return twenty_four_hour(hour, (rest[1] - '0') * 10 + (rest[2] - '0'));
    }
    return {};
  }
  // These compare with lower-cased tokens, since the text is lowered before it is split.
  if (token == "noon" || token == "midday") return {TimeFit::fits, {12, 0}, 1};
  if (token == "midnight") return {TimeFit::fits, {0, 0}, 1, true};
  return {};
}

std::string_view strip_trailing_dots(std::string_view s) {
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  return s;
}

std::string without_dots(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '.') out.push_back(c);
  return out;
}

// kind decides which fields matter: value for relative and weekday, month and day for month_day,
// and year as well for date.
struct DaySpec {
  enum class Kind { none, relative, weekday, date, month_day } kind = Kind::none;
  int value = 0;  // relative days or weekday
  int month = 0;
  int day = 0;
  std::optional<int> year;
};

// The modulo keeps any weekday number inside the language's list, and an empty list gives empty
// text.
std::string_view weekday_word(const Language& language, unsigned weekday) {
  const auto& words = language.file.date.weekdays;
  return words.empty() ? std::string_view() : std::string_view(words[weekday % words.size()]);
}

}  // namespace

// Accepts "am", "a.m", "am." and "a.m.", and the same with p. Anything after the optional final
// dot rejects the text, so "amber" is not an am marker.
std::optional<AmPm> am_pm_suffix(std::string_view text) {
  if (text.empty() || (text[0] != 'a' && text[0] != 'p')) return std::nullopt;
  const AmPm which = text[0] == 'a' ? AmPm::am : AmPm::pm;
  std::string_view rest = text.substr(1);
  if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
  if (rest.empty() || rest[0] != 'm') return std::nullopt;
  rest.remove_prefix(1);
  if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
  if (!rest.empty()) return std::nullopt;
  return which;
}

// Takes only one or two leading digits; three or more give nothing, so years never read as hours
// or days. For example, "15h30" gives 15 with the rest "h30".
std::optional<LeadingNumber> leading_number(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && is_digit(text[digits])) ++digits;
  if (digits == 0 || digits > 2) return std::nullopt;
  int value = 0;
  for (std::size_t k = 0; k < digits; ++k) value = value * 10 + (text[k] - '0');
  return LeadingNumber{value, text.substr(digits)};
}

// Accepts a bare number or one with an English ordinal ending: "3rd" gives 3. The ending is not
// checked against the number, and the range is left to days_from_civil_checked.
std::optional<int> parse_day_number(std::string_view text) {
  auto lead = leading_number(text);
  if (!lead) return std::nullopt;
  const std::string_view r = lead->rest;
  if (r.empty() || r == "st" || r == "nd" || r == "rd" || r == "th") return lead->value;
  return std::nullopt;
}

// Only four-digit years starting with 19 or 20 count, which is 1900 to 2099.
std::optional<int> parse_query_year(std::string_view text) {
  if (text.size() != 4 || !std::all_of(text.begin(), text.end(), is_digit)) return std::nullopt;
  if (text.substr(0, 2) != "19" && text.substr(0, 2) != "20") return std::nullopt;
  return (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
}

// exists is true only when converting the days back gives the same year, month and day; callers
// must check it before they use days.
CheckedDays days_from_civil_checked(std::int64_t year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > 31) return {0, false};
  const std::int64_t days =
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const CivilDate back = civil_from_days(days);
  const bool exists = back.year == year && back.month == static_cast<unsigned>(month) &&
                      back.day == static_cast<unsigned>(day);
  return {days, exists};
}

// Returns the earliest year in the range whose date exists and falls no more than seven days
// before today, so a date from a few days ago still counts as this occurrence.
std::optional<std::int64_t> next_valid_year(std::int64_t first_year, std::int64_t last_year,
                                            int month, int day, std::int64_t today_days) {
  for (std::int64_t year = first_year; year <= last_year; ++year) {
    const CheckedDays checked = days_from_civil_checked(year, month, day);
    if (checked.exists && checked.days >= today_days - 7) return checked.days;
  }
  return std::nullopt;
}

// A place made from a zone alone carries no country.
QueryPlace new_query_place(std::string_view name, std::string_view zone) {
  return QueryPlace{std::string(name), std::string(zone), std::nullopt};
}

// Returns a pointer into places: the first place whose zone, after canonical_zone_id, equals zone.
// Places with an empty zone are skipped.
const QueryPlace* find_place_in_zone(const std::vector<QueryPlace>& places, std::string_view zone) {
  for (const QueryPlace& place : places) {
    if (!place.zone.empty() && canonical_zone_id(place.zone) == zone) return &place;
  }
  return nullptr;
}

std::optional<QueryResult> parse_time_query(std::string_view text, const QueryContext& context,
                                            const Language& language,
                                            const PlaceLabel& place_label) {
  // 1. Tokens.
  const std::string lowered = lower_case(text);
  const std::vector<std::string_view> pieces = split_tokens(lowered);
  // Empty input, or more than kMaxTokens tokens, gets no answer.
  if (pieces.empty() || pieces.size() > kMaxTokens) return std::nullopt;
  std::vector<Token> tokens;
  tokens.reserve(pieces.size());
  for (std::string_view piece : pieces) tokens.push_back(Token{piece});

  // 2. Time: exactly one.
  std::optional<ClockTime> time;
  bool midnight = false;
  // Scans from left to right, and a match skips the tokens it covered. A second time anywhere, or
  // any out-of-range time, rejects the question: "3pm 4pm" and "13pm" both give nothing.
  for (std::size_t i = 0; i < tokens.size();) {
    const TimeMatch match = match_time(tokens, i);
    if (match.fit == TimeFit::out_of_range) return std::nullopt;
    if (match.fit == TimeFit::none) {
      ++i;
      continue;
    }
    if (time) return std::nullopt;
    time = match.time;
    midnight = match.midnight;
    for (std::size_t k = 0; k < match.tokens; ++k) tokens[i + k].used = true;
    i += match.tokens;
  }
  if (!time) return std::nullopt;

  // 3. Day: at most one.
  DaySpec day;
  bool tonight = false;
  // Day words are compared after trailing dots are stripped, so "tues." matches "tues". A second
  // day phrase rejects the question.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].used) continue;
    const std::string_view word = strip_trailing_dots(tokens[i].text);
    if (word.empty()) continue;
    if (const auto* rel = find_word(kRelativeDays, word)) {
      if (day.kind != DaySpec::Kind::none) return std::nullopt;
      day.kind = DaySpec::Kind::relative;
      day.value = rel->days;
      if (word == "tonight") tonight = true;
      tokens[i].used = true;
    } else if (const auto* wd = find_word(kWeekdays, word)) {
      if (day.kind != DaySpec::Kind::none) return std::nullopt;
      day.kind = DaySpec::Kind::weekday;
      day.value = wd->number;
      tokens[i].used = true;
    } else if (const auto* month = find_word(kMonths, word)) {
      std::optional<std::size_t> number_at;
      std::optional<int> number;
      if (i + 1 < tokens.size() && !tokens[i + 1].used) {
        if ((number = parse_day_number(tokens[i + 1].text))) number_at = i + 1;
      }
      if (!number_at && i > 0 && !tokens[i - 1].used) {
        if ((number = parse_day_number(tokens[i - 1].text))) number_at = i - 1;
      }
      if (!number_at) continue;  // no day number: the month word belongs to the place
      if (day.kind != DaySpec::Kind::none) return std::nullopt;
      day.kind = DaySpec::Kind::month_day;
      day.month = month->number;
      day.day = *number;
      tokens[i].used = true;
      tokens[*number_at].used = true;
      // For "5 jan 2025" the number is at i - 1, so after is i + 1 and "2025" becomes the year.
      const std::size_t after = std::max(i, *number_at) + 1;
      if (after < tokens.size() && !tokens[after].used) {
        if (auto year = parse_query_year(tokens[after].text)) {
          day.kind = DaySpec::Kind::date;
          day.year = *year;
          tokens[after].used = true;
        }
      }
    }
  }

  // 4. Place text: runs of unused tokens without filler words at their edges.
  std::vector<std::string_view> place_words;
  // Each run of unused tokens is trimmed of fillers at both ends, and its words are kept in order.
  // For example, "in tokyo at 3pm" gives "tokyo".
  for (std::size_t i = 0; i < tokens.size();) {
    if (tokens[i].used) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < tokens.size() && !tokens[end].used) ++end;
    std::size_t first = i;
    std::size_t last = end;
    auto is_filler = [&](std::size_t k) {
      return std::find(kPlaceFillers.begin(), kPlaceFillers.end(), tokens[k].text) !=
             kPlaceFillers.end();
    };
    while (first < last && is_filler(first)) ++first;
    while (last > first && is_filler(last - 1)) --last;
    for (std::size_t k = first; k < last; ++k) place_words.push_back(tokens[k].text);
    i = end;
  }
  std::string place_text;
  for (std::string_view w : place_words) {
    if (!place_text.empty()) place_text.push_back(' ');
    place_text.append(w);
  }

  // 5. Place.
  std::optional<QueryPlace> place;
  // A zone word is tried only when the place is exactly one word, so "pt" alone means Pacific
  // time, but two words go to search.
  const ZoneWord* zone_word =
      place_words.size() == 1 ? find_word(kZoneWords, without_dots(place_words[0])) : nullptr;
  // No place words means the home place.
  if (place_words.empty()) {
    place = context.home;
  } else if (zone_word) {
    const std::string_view zone = zone_word->zone;
    // Prefers home, then a saved city in that zone, before searching, first with the typed word
    // and then with the zone's city words. A hit is kept only if its zone matches; if none does, a
    // place is made from the zone, with no country.
    if (!context.home.zone.empty() && canonical_zone_id(context.home.zone) == zone) {
      place = context.home;
    } else if (const QueryPlace* saved = find_place_in_zone(context.cities, zone)) {
      place = *saved;
    } else {
      const std::string city_words = zone_place_name(zone);
      if (context.search) {
        const auto typed = context.search(place_words[0], kAbbreviationSearchLimit);
        if (const QueryPlace* found = find_place_in_zone(typed, zone)) place = *found;
        if (!place) {
          const auto by_zone = context.search(city_words, kAbbreviationSearchLimit);
          if (const QueryPlace* found = find_place_in_zone(by_zone, zone)) place = *found;
        }
      }
      if (!place) place = new_query_place(city_words, zone);
    }
  } else {
    // Without a search callback, free-form place text cannot be resolved. Otherwise the first
    // search hit is taken as it is.
    if (!context.search) return std::nullopt;
    auto found = context.search(place_text, 1);
    if (found.empty()) return std::nullopt;
    place = std::move(found.front());
  }

  // 6. Date and instant, in the place's zone.
  const std::string_view zone = place->zone;
  // Today and this year come from the place's local clock, not the home clock; near midnight the
  // two can fall on different days.
  const LocalParts today_parts = local_parts(zone, context.now);
  const std::int64_t today = days_from_civil(today_parts.year, today_parts.month, today_parts.day);
  const std::int64_t this_year = today_parts.year;
  std::int64_t date_days = today;
  switch (day.kind) {
    case DaySpec::Kind::none:
      break;
    case DaySpec::Kind::relative:
      date_days = today + day.value;
      break;
    case DaySpec::Kind::weekday:
      // Adds 0 to 6 days, so today's weekday means today. On a Wednesday (3), "fri" adds (5 - 3 +
      // 7) mod 7 = 2 days.
      date_days = today + floor_mod(day.value - today_parts.weekday + 7, 7);
      break;
    case DaySpec::Kind::date: {
      const CheckedDays checked = days_from_civil_checked(*day.year, day.month, day.day);
      // An explicit date that does not exist, such as 31 June 2025, gets no answer.
      if (!checked.exists) return std::nullopt;
      date_days = checked.days;
      break;
    }
    case DaySpec::Kind::month_day: {
      // Searches from last year through eight years ahead, so "feb 29" can reach the next leap
      // year, and a date a few days past is not pushed out by a year.
      auto found = next_valid_year(this_year - 1, this_year + 8, day.month, day.day, today);
      if (!found) return std::nullopt;
      date_days = *found;
      break;
    }
  }
  // Midnight tonight means the midnight at the end of today, one day after the date found.
  if (midnight && tonight) date_days += 1;
  const CivilDate date = civil_from_days(date_days);
  // The texts below are formatted from the instant this returns; shifted reports that the asked
  // local time was moved.
  const ResolvedTime resolved =
      resolve_local_time(zone, static_cast<std::int32_t>(date.year), static_cast<int>(date.month),
                         static_cast<int>(date.day), time->hour, time->minute);

  // 7. Texts.
  QueryResult result;
  // Formats the resolved instant back in the place's zone, so a shifted time shows the time
  // actually used. The year appears only when it differs from this year.
  const LocalParts start_parts = local_parts(zone, resolved.instant);
  const std::string time_text =
      format_time(start_parts.hour, start_parts.minute, context.hour12, language);
  const std::string date_text = format_date(start_parts, start_parts.year != this_year, language);
  const std::string label = place_label ? place_label(place->name, place->zone) : place->name;
  result.headline =
      tr_in(language, "query.result", {{"date", date_text}, {"time", time_text}, {"place", label}});
  // The home line is added only when the two zones differ after canonical_zone_id; it gives the
  // home weekday and time at the same instant.
  if (canonical_zone_id(context.home.zone) != canonical_zone_id(zone)) {
    const LocalParts home_parts = local_parts(context.home.zone, resolved.instant);
    result.home_line =
        tr_in(language, "query.home",
              {{"wd", std::string(weekday_word(language, home_parts.weekday))},
               {"time", format_time(home_parts.hour, home_parts.minute, context.hour12, language)},
               {"place", place_label ? place_label(context.home.name, context.home.zone)
                                     : context.home.name}});
  }
  // Pairs the asked clock time with the time actually shown.
  if (resolved.shifted) {
    result.gap_line =
        tr_in(language, "query.gap",
              {{"asked", format_time(time->hour, time->minute, context.hour12, language)},
               {"shown", time_text}});
  }
  // The span is always one hour long, starting at the resolved instant.
  result.place = std::move(*place);
  result.start = resolved.instant;
  result.end = add_ms(resolved.instant, kMsPerHour);
  result.shifted = resolved.shifted;
  return result;
}

}  // namespace tav

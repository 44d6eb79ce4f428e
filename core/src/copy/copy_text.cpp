/*
 * Turns merged copy rows into clipboard text in one of three formats. build_copy_text runs
 * copy_rows, sort_copy_rows and group_rows_by_day, counts the names, then hands the days to
 * full_format (text plus HTML), one_line_format or calendar_format. For right-to-left languages it
 * then wraps each text line in embedding marks and the HTML in an rtl div. copy_text_of_selection
 * feeds it the engine's selection and cities. copy_text_with_link then appends an open-in line and
 * the share url with append_open_in_link.
 */
#include "copy/copy_text.hpp"

#include <utility>

#include "cities/localized.hpp"
#include "i18n/messages.hpp"
#include "i18n/time_text.hpp"
#include "share/share_link.hpp"

namespace tav {
namespace {

constexpr std::string_view kRightToLeftEmbedding = "\u202B";
constexpr std::string_view kPopDirectionalFormatting = "\u202C";
constexpr std::string_view kRtlDivOpen = "<div dir=\"rtl\">";
constexpr std::string_view kRtlDivClose = "</div>";

const std::string& weekday_word(const std::vector<std::string>& words, unsigned weekday) {
  // The modulo keeps the index within seven words for any weekday value.
  return words[weekday % 7];
}

const std::string& month_word(const Language& language, unsigned month) {
  // Clamps out-of-range months: 0 maps to the first month word and anything above 12 to the last.
  const unsigned index = month < 1 ? 0 : month > 12 ? 11 : month - 1;
  return language.file.date.months[index];
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += separator;
    out += pieces[i];
  }
  return out;
}

std::string joined_names(const CopyRow& row, const Language& language) {
  return join(row.names, language.file.formats.listSep);
}

std::string embed_right_to_left(std::string_view text) {
  std::string out;
  // Each of the two marks is three bytes in UTF-8.
  out.reserve(text.size() + 6);
  out += kRightToLeftEmbedding;
  out += text;
  out += kPopDirectionalFormatting;
  return out;
}

// Each non-empty line gets its own embedding so that every line keeps its
// direction wherever it is pasted; blank lines stay blank.
std::string embed_lines_right_to_left(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // The piece after the last line feed is taken whole. A trailing line feed leaves an empty last
    // piece, which adds nothing.
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty()) out += embed_right_to_left(line);
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string in_rtl_div(std::string_view html) {
  std::string out;
  out.reserve(html.size() + kRtlDivOpen.size() + kRtlDivClose.size());
  out += kRtlDivOpen;
  out += html;
  out += kRtlDivClose;
  return out;
}

// Works one character at a time, so each character is escaped once and an input "&amp;" becomes
// "&amp;amp;". Apostrophes are escaped only when asked.
std::string escape_markup(std::string_view text, bool escape_apostrophe) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        if (escape_apostrophe) {
          out += "&#39;";
          break;
        }
        [[fallthrough]];
      default:
        out += c;
    }
  }
  return out;
}

std::string full_range_text(const CopyRow& row, bool hour12, const Language& language) {
  const Formats& formats = language.file.formats;
  std::string a = format_time(row.start.hour, row.start.minute, hour12, language);
  std::string b = format_time(row.end.hour, row.end.minute, hour12, language);
  // A crossing range takes the crossing template with the end's weekday. Otherwise the shared form
  // is tried, and the plain a–b range is used when it gives nothing.
  if (row.crosses)
    return fill_template(formats.copyFullCrossing,
                         {{"a", std::move(a)},
                          {"b", std::move(b)},
                          {"wdB", weekday_word(language.file.date.weekdays, row.end.weekday)}});
  if (std::optional<std::string> shared = format_shared_range(
          row.start.hour, row.start.minute, row.end.hour, row.end.minute, hour12, language))
    return std::move(*shared);
  return fill_template(formats.range, {{"a", std::move(a)}, {"b", std::move(b)}});
}

struct FullText {
  std::string text;
  std::string html;
};

FullText full_format(const std::vector<CopyDay>& days, bool hour12, Instant now,
                     const std::optional<std::string>& home_zone, const Language& language) {
  const std::string& line_template = language.file.formats.copyFullLine;
  // Escaped before filling: filling is one pass, so nothing a value brings
  // in is read as a placeholder or as markup.
  const std::string html_line_template = html_escape(line_template);
  std::vector<std::string> day_texts;
  std::vector<std::string> day_htmls;
  for (const CopyDay& day : days) {
    const std::string heading = copy_date_text(day, now, home_zone, language);
    std::vector<std::string> lines{heading};
    // The heading is escaped and then bolded, so only the bold tags added here are live markup.
    std::vector<std::string> html_lines{"<b>" + html_escape(heading) + "</b>"};
    for (const CopyRow& row : day.rows) {
      const std::string range = full_range_text(row, hour12, language);
      const std::string names = joined_names(row, language);
      lines.push_back(
          fill_template(line_template, {{"names", names}, {"range", range}, {"abbr", row.label}}));
      html_lines.push_back(
          fill_template(html_line_template, {{"names", html_escape(names)},
                                             {"range", "<b>" + html_escape(range) + "</b>"},
                                             {"abbr", html_escape(row.label)}}));
    }
    day_texts.push_back(join(lines, "\n"));
    day_htmls.push_back(join(html_lines, "<br>"));
  }
  // Days are separated by a blank line in text and by two breaks in HTML.
  return {join(day_texts, "\n\n"), join(day_htmls, "<br><br>")};
}

std::string one_line_format(const std::vector<CopyDay>& days, bool hour12, Instant now,
                            const std::optional<std::string>& home_zone, const Language& language) {
  const Formats& formats = language.file.formats;
  std::vector<std::string> day_texts;
  for (const CopyDay& day : days) {
    std::vector<std::string> items;
    for (const CopyRow& row : day.rows)
      items.push_back(
          fill_template(formats.copyOneLineItem, {{"range", copy_range_text(row, hour12, language)},
                                                  {"names", joined_names(row, language)},
                                                  {"abbr", row.label}}));
    // Each day becomes its heading plus its items joined by the list separator. Days are joined
    // with copyDaySep.
    day_texts.push_back(fill_template(formats.copyOneLineDay,
                                      {{"heading", copy_date_text(day, now, home_zone, language)},
                                       {"items", join(items, formats.listSep)}}));
  }
  return join(day_texts, formats.copyDaySep);
}

std::string calendar_format(const std::vector<CopyDay>& days, bool hour12, Instant start,
                            const ZoneNames& zone_names, const Language& language) {
  const Formats& formats = language.file.formats;
  const DateWords& words = language.file.date;
  std::vector<std::string> lines;
  for (const CopyDay& day : days) {
    for (const CopyRow& row : day.rows) {
      // The calendar line repeats the full date on every row. Zone names are chosen at the
      // selection start, so one name holds for the whole span.
      std::string range =
          fill_template(formats.calRange,
                        {{"a", copy_time_text(row.start.hour, row.start.minute, hour12, language)},
                         {"b", copy_time_text(row.end.hour, row.end.minute, hour12, language)}});
      if (row.crosses)
        range = fill_template(formats.calCrossing,
                              {{"range", std::move(range)},
                               {"wdLongB", weekday_word(words.weekdaysLong, row.end.weekday)}});
      lines.push_back(
          fill_template(formats.copyCalendarLine,
                        {{"wdLong", weekday_word(words.weekdaysLong, row.start.weekday)},
                         {"d", std::to_string(row.start.day)},
                         {"mon", month_word(language, row.start.month)},
                         {"yyyy", std::to_string(row.start.year)},
                         {"range", std::move(range)},
                         {"zone", zone_long_name(zone_names, row.zone, start)},
                         {"names", joined_names(row, language)}}));
    }
  }
  return join(lines, "\n");
}

}  // namespace

// ---- texts of single values ---------------------------------------------

std::string copy_date_text(const CopyDay& day, Instant now, const std::optional<std::string>& zone,
                           const Language& language) {
  // The year is judged in the home zone, else in the first row's zone, else in UTC, and is shown
  // only when now's year there differs.
  std::string_view year_zone;
  if (zone) {
    year_zone = *zone;
  } else if (!day.rows.empty()) {
    year_zone = day.rows.front().zone;
  } else {
    year_zone = "UTC";
  }
  const LocalParts now_parts = local_parts(year_zone, now);
  return format_date(day.date, now_parts.year != day.date.year, language);
}

std::string short_time_text(int hour, int minute, bool hour12, const Language& language) {
  if (hour12) {
    const Formats& formats = language.file.formats;
    return fill_time_template(minute == 0 ? formats.copyShortTime : formats.copyShortTimeMin,
                              time_parts(hour, minute, language));
  }
  std::string text = format_time(hour, minute, false, language);
  if (minute != 0) return text;
  // The 24-hour template ends in ":{mm}"; a whole hour drops it.
  if (text.size() <= 3) return {};
  text.resize(text.size() - 3);
  return text;
}

std::string copy_range_text(const CopyRow& row, bool hour12, const Language& language) {
  const Formats& formats = language.file.formats;
  const DateWords& words = language.file.date;
  std::string a = short_time_text(row.start.hour, row.start.minute, hour12, language);
  std::string b = short_time_text(row.end.hour, row.end.minute, hour12, language);
  std::string range;
  // In 12-hour mode, hour 12 counts as PM and hour 0 as AM. The shared marker form, such as 3–4
  // AM, needs the language to have that template, equal markers and no crossing. Otherwise each
  // side gets its own marker, as in 11:30 AM–12:30 PM.
  if (hour12) {
    const std::string& ap_a = row.start.hour < 12 ? words.am : words.pm;
    const std::string& ap_b = row.end.hour < 12 ? words.am : words.pm;
    if (formats.copyShortShared12 && ap_a == ap_b && !row.crosses) {
      range = fill_template(*formats.copyShortShared12,
                            {{"a", std::move(a)}, {"b", std::move(b)}, {"ap", ap_a}});
    } else {
      range =
          fill_template(formats.copyShortRange12,
                        {{"a", std::move(a)}, {"apA", ap_a}, {"b", std::move(b)}, {"apB", ap_b}});
    }
  } else {
    range = fill_template(formats.copyShortRange, {{"a", std::move(a)}, {"b", std::move(b)}});
  }
  if (!row.crosses) return range;
  return fill_template(
      formats.copyShortCrossing,
      {{"range", std::move(range)}, {"wdB", weekday_word(words.weekdays, row.end.weekday)}});
}

std::string copy_time_text(int hour, int minute, bool hour12, const Language& language) {
  if (!hour12) return format_time(hour, minute, false, language);
  TimeParts parts = time_parts(hour, minute, language);
  const DateWords& words = language.file.date;
  // The calendar form swaps in its own am/pm words, giving 3am or 3:30pm.
  parts.ap = hour < 12 ? words.amCalendar : words.pmCalendar;
  const Formats& formats = language.file.formats;
  return fill_time_template(minute == 0 ? formats.calTime12 : formats.calTime12Min,
                            std::move(parts));
}

std::string zone_long_name(const ZoneNames& zone_names, std::string_view zone, Instant t) {
  // Uses the table entry when it yields a name, then the UTC aliases, then the place name plus "
  // Time", as with Tell City Time.
  if (auto it = zone_names.find(std::string(zone)); it != zone_names.end()) {
    if (std::optional<std::string> name = choose_zone_name(it->second, zone, t)) return *name;
  }
  if (zone == "UTC" || zone == "Etc/UTC" || zone == "Etc/UCT" || zone == "Etc/Zulu" ||
      zone == "Etc/Universal")
    return "Coordinated Universal Time";
  return zone_place_name(zone) + " Time";
}

std::string html_escape(std::string_view text) { return escape_markup(text, true); }

std::string escape_link_text(std::string_view text) { return escape_markup(text, false); }

// ---- whole copies ----------------------------------------------------------

const ZoneNames& copy_zone_names(const Language& copy_language) {
  // The copy language's own zone names, or the default table when it has none.
  const ZoneNames& own = language_names(copy_language).zones;
  return own.empty() ? zone_long_names() : own;
}

CopyText build_copy_text(const std::vector<CopyCity>& cities, Instant start, Instant end,
                         bool hour12, CopyFormat format, Instant now, const ZoneNames& zone_names,
                         const Language& copy_language) {
  std::vector<CopyRow> rows = copy_rows(cities, start, end);
  sort_copy_rows(rows);
  CopyText copy;
  // Names are counted before the empty check, so an empty copy reports 0.
  for (const CopyRow& row : rows) copy.cities += row.names.size();
  if (rows.empty()) return copy;

  std::optional<std::string> home_zone;
  // The first city marked home sets the zone for year decisions. Without one the day's first row
  // decides.
  for (const CopyCity& city : cities) {
    if (city.is_home) {
      home_zone = city.zone;
      break;
    }
  }
  const std::vector<CopyDay> days = group_rows_by_day(std::move(rows));

  switch (format) {
    case CopyFormat::full: {
      FullText full = full_format(days, hour12, now, home_zone, copy_language);
      copy.text = std::move(full.text);
      copy.html = std::move(full.html);
      break;
    }
    case CopyFormat::oneLine:
      copy.text = one_line_format(days, hour12, now, home_zone, copy_language);
      break;
    case CopyFormat::calendar:
      copy.text = calendar_format(days, hour12, start, zone_names, copy_language);
      break;
  }

  if (copy_language.rtl) {
    copy.text = embed_lines_right_to_left(copy.text);
    // The HTML is wrapped once as a whole, while the text gets marks line by line.
    if (copy.html) copy.html = in_rtl_div(*copy.html);
  }
  return copy;
}

std::optional<CopyText> copy_text_of_selection(const Engine& engine, CopyFormat format, Instant now,
                                               const Language& copy_language) {
  if (!engine.selection) return std::nullopt;
  zone_long_names();  // built before any text, whatever the format
  const std::vector<CopyCity> cities = copy_cities(engine, copy_language);
  CopyText copy =
      build_copy_text(cities, engine.selection->start, engine.selection->end, engine.state.hour12,
                      format, now, copy_zone_names(copy_language), copy_language);
  // An empty text means there were no rows, and it gives no copy.
  if (copy.text.empty()) return std::nullopt;
  return copy;
}

std::optional<CopyText> copy_text_with_link(const Engine& engine, CopyFormat format, Instant now,
                                            const Language& copy_language) {
  std::optional<CopyText> copy = copy_text_of_selection(engine, format, now, copy_language);
  if (!copy) return std::nullopt;
  const std::string base = tr_in(copy_language, "settings.visitUrl");
  const std::string url = share_url(base, engine, engine.state.home, engine.selection);
  return append_open_in_link(std::move(*copy), url, format, copy_language);
}

CopyText append_open_in_link(CopyText copy, std::string_view url, CopyFormat format,
                             const Language& language) {
  // With no text, no url or the one-line format, the copy is returned unchanged.
  if (copy.text.empty() || url.empty() || format == CopyFormat::oneLine) return copy;
  const std::string label = tr_in(language, "copy.openIn");
  copy.text += "\n\n";
  // Only the label is embedded. The url line gets no marks, so it stays a plain link when pasted.
  copy.text += language.rtl ? embed_right_to_left(label) : label;
  copy.text += '\n';
  copy.text += url;
  if (copy.html) {
    // Escaped without touching apostrophes, and used both as the href and as the visible link
    // text.
    const std::string escaped_label = escape_link_text(label);
    const std::string escaped_url = escape_link_text(url);
    std::string& html = *copy.html;
    html += "<br><br>";
    if (language.rtl) {
      html += in_rtl_div(escaped_label);
    } else {
      html += escaped_label;
      html += "<br>";
    }
    html += "<a href=\"";
    html += escaped_url;
    html += "\">";
    html += escaped_url;
    html += "</a>";
  }
  return copy;
}

// ---- toast and menu texts --------------------------------------------------

std::string copy_toast_text_in(std::size_t cities, const Language& language) {
  // The count fills the n placeholder of the toast message.
  return tr_in(language, "copy.toast", {{"n", std::to_string(cities)}});
}

std::string copy_toast_text(std::size_t cities) {
  return copy_toast_text_in(cities, current_language());
}

std::string copy_format_label(CopyFormat format) {
  // The label key is "copy." plus the format's text. The hint key adds "Hint", and both are read
  // in the current language.
  const std::string key = "copy." + std::string(copy_format_text(format));
  return std::string(lookup_text(current_language(), key));
}

std::string copy_format_hint(CopyFormat format) {
  const std::string key = "copy." + std::string(copy_format_text(format)) + "Hint";
  return std::string(lookup_text(current_language(), key));
}

}  // namespace tav

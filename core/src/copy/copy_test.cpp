/*
 * Tests the copy pipeline end to end on small fixed models. It checks how rows are merged, sorted
 * and grouped, then the finished text and HTML in each of the three formats. Further cases cover
 * 12- and 24-hour clocks, spans that cross midnight, and when the year is shown. Other tests cover
 * escaping, right-to-left embedding for Arabic, the open-in link, long zone names, and the toast
 * and menu texts. engine_of builds an Engine with a selection, and text_of reduces a copy to its
 * text.
 */
#include "copy/copy_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cities/localized.hpp"
#include "i18n/messages.hpp"

namespace tav {
namespace {

constexpr Instant kJan5At0800Utc = 1'767'600'000'000;  // Monday 2026-01-05T08:00:00Z
// Fifteen hours after the first fixture instant, so spans built around it reach local midnight in
// London.
constexpr Instant kJan5At2300Utc = kJan5At0800Utc + 15 * kMsPerHour;
constexpr Instant kJul1At1200Utc = 1'782'907'200'000;  // 2026-07-01T12:00:00Z
// The link expected for five_cities. New York carries its name and zone, and there is no d
// parameter, unlike the two-hour span in the midnight test.
const std::string kLink =
    "https://tavimoren.app/?c=berlin,paris,london,New+York~America/New_York,tokyo"
    "&t=2026-01-05T08:00Z";

const Language& english() { return english_language(); }
const Language& arabic() { return language_by_code("ar"); }

// Just the state the copy reads. home defaults to the first row and the clock to 12 hours.
struct Model {
  std::vector<CityEntry> cities;
  std::size_t home = 0;
  bool hour12 = true;
};

// Makes an Engine at start and selects start to end on the given row.
Engine engine_of(const Model& model, Instant start, Instant end, std::size_t row) {
  AppState state;
  state.cities = model.cities;
  state.home = model.home;
  state.hour12 = model.hour12;
  Engine engine = make_engine(std::move(state), start);
  engine.selection = Selection{start, end, row};
  return engine;
}

// Berlin is home and holds the selection, 08:00 to 09:00 UTC on Monday 5 January 2026.
Engine five_cities(bool hour12 = true) {
  // Five cities in this order, home at row 0, with the clock mode passed through.
  Model model{
      {new_city_entry("Berlin", "Europe/Berlin"), new_city_entry("Paris", "Europe/Paris"),
       new_city_entry("London", "Europe/London"), new_city_entry("New York", "America/New_York"),
       new_city_entry("Tokyo", "Asia/Tokyo")},
      0,
      hour12};
  return engine_of(model, kJan5At0800Utc, kJan5At0800Utc + kMsPerHour, 0);
}

std::string text_of(const Engine& engine, CopyFormat format, const Language& language = english(),
                    Instant now = kJan5At0800Utc) {
  std::optional<CopyText> copy = copy_text_with_link(engine, format, now, language);
  return copy ? copy->text : "<none>";
}

// For the same UTC hour, the wall-clock starts are New York 03:00, London 08:00, Berlin and Paris
// 09:00, and Tokyo 17:00. Sorting by local start therefore runs west to east. Berlin and Paris
// share span and label, so five cities give four rows, and the merged row holds both home and
// selection. All four rows start on the same local date, so there is one day.
TEST(CopyRows, MergeSameSpanAndLabelOrderWestToEastAndCountNames) {
  const Engine engine = five_cities();
  std::vector<CopyRow> rows =
      copy_rows(copy_cities(engine, english()), kJan5At0800Utc, kJan5At0800Utc + kMsPerHour);
  sort_copy_rows(rows);
  std::vector<std::vector<std::string>> names;
  std::vector<std::string> labels;
  for (const CopyRow& row : rows) {
    names.push_back(row.names);
    labels.push_back(row.label);
  }
  EXPECT_EQ(names, (std::vector<std::vector<std::string>>{
                       {"New York"}, {"London"}, {"Berlin", "Paris"}, {"Tokyo"}}));
  EXPECT_EQ(labels, (std::vector<std::string>{"EST", "GMT", "CET", "JST"}));
  EXPECT_TRUE(rows[2].has_home && rows[2].has_selected);
  const std::vector<CopyDay> days = group_rows_by_day(rows);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].date.weekday, 1);
}

// All three cities read 08:00 but under three labels, so they stay three rows with equal local
// starts. The ties fall to rank: London (selected), then UTC (home), then Lisbon, even though
// Lisbon came first.
TEST(CopyRows, EqualStartsPutTheSelectedRowFirstThenHomeThenRowOrder) {
  // All at UTC+0 in January, under three different labels.
  const std::vector<CopyCity> cities = {
      {"Lisbon", "Europe/Lisbon", false, false},
      {"UTC", "UTC", true, false},
      {"London", "Europe/London", false, true},
  };
  std::vector<CopyRow> rows = copy_rows(cities, kJan5At0800Utc, kJan5At0800Utc + kMsPerHour);
  sort_copy_rows(rows);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].names.front(), "London");
  EXPECT_EQ(rows[1].names.front(), "UTC");
  EXPECT_EQ(rows[2].names.front(), "Lisbon");
}

// From 22:00 to 02:00 the last millisecond is on the next day, so the row crosses. From 22:00 to
// 00:00 the last millisecond is 23:59:59.999, still the same day. A zero-length span never checks.
TEST(CopyRows, CrossingIsDecidedByTheLastMillisecond) {
  const std::vector<CopyCity> london = {{"London", "Europe/London", true, true}};
  EXPECT_TRUE(copy_rows(london, kJan5At2300Utc - kMsPerHour, kJan5At2300Utc + 2 * kMsPerHour)[0]
                  .crosses);  // 22:00 to 02:00
  EXPECT_FALSE(copy_rows(london, kJan5At2300Utc - kMsPerHour, kJan5At2300Utc + kMsPerHour)[0]
                   .crosses);  // 22:00 to 00:00
  EXPECT_FALSE(copy_rows(london, kJan5At2300Utc, kJan5At2300Utc)[0].crosses);
}

// The full format gives a heading, then one line per merged row with names joined by the list
// separator and a shared AM/PM range. A blank line and the link follow. The HTML bolds the heading
// and each range, and the link's ampersand becomes &amp; there. cities counts five names over four
// rows.
TEST(CopyText, FullFormatEnglishTwelveHourWithLinkAndHtml) {
  const std::optional<CopyText> copy =
      copy_text_with_link(five_cities(), CopyFormat::full, kJan5At0800Utc, english());
  ASSERT_TRUE(copy);
  const std::string html_link =
      "https://tavimoren.app/?c=berlin,paris,london,New+York~America/New_York,tokyo"
      "&amp;t=2026-01-05T08:00Z";
  EXPECT_EQ(copy->text,
            "Mon 5 Jan\n"
            "New York: 3:00 – 4:00 AM (EST)\n"
            "London: 8:00 – 9:00 AM (GMT)\n"
            "Berlin, Paris: 9:00 – 10:00 AM (CET)\n"
            "Tokyo: 5:00 – 6:00 PM (JST)\n\n"
            "Open in Tavimoren:\n" +
                kLink);
  EXPECT_EQ(copy->html,
            "<b>Mon 5 Jan</b><br>"
            "New York: <b>3:00 – 4:00 AM</b> (EST)<br>"
            "London: <b>8:00 – 9:00 AM</b> (GMT)<br>"
            "Berlin, Paris: <b>9:00 – 10:00 AM</b> (CET)<br>"
            "Tokyo: <b>5:00 – 6:00 PM</b> (JST)<br><br>"
            "Open in Tavimoren:<br><a href=\"" +
                html_link + "\">" + html_link + "</a>");
  EXPECT_EQ(copy->cities, 5u);
}

// One line shortens the times and appends no link. Calendar repeats the full date and year on each
// row, uses long zone names, and adds the link. Only the full format carries HTML.
TEST(CopyText, OneLineAndCalendarFormats) {
  EXPECT_EQ(text_of(five_cities(), CopyFormat::oneLine),
            "Mon 5 Jan: 3–4 AM New York (EST), 8–9 AM London (GMT), 9–10 AM Berlin, Paris (CET), "
            "5–6 PM Tokyo (JST)");
  EXPECT_EQ(text_of(five_cities(), CopyFormat::calendar),
            "Monday 5 Jan 2026 · 3am – 4am (Eastern Time - New York)\n"
            "Monday 5 Jan 2026 · 8am – 9am (Greenwich Mean Time - London)\n"
            "Monday 5 Jan 2026 · 9am – 10am (Central European Time - Berlin, Paris)\n"
            "Monday 5 Jan 2026 · 5pm – 6pm (Japan Standard Time - Tokyo)\n\n"
            "Open in Tavimoren:\n" +
                kLink);
  EXPECT_FALSE(
      copy_text_with_link(five_cities(), CopyFormat::oneLine, kJan5At0800Utc, english())->html);
  EXPECT_FALSE(
      copy_text_with_link(five_cities(), CopyFormat::calendar, kJan5At0800Utc, english())->html);
}

// In 24-hour mode the full format keeps minutes. The one-line form drops ":00" from whole hours
// but keeps the leading zero, as in 03–04 and 17–18.
TEST(CopyText, TwentyFourHourClock) {
  const Engine engine = five_cities(false);
  EXPECT_EQ(
      text_of(engine, CopyFormat::full).rfind("Mon 5 Jan\nNew York: 03:00 – 04:00 (EST)\n", 0), 0u);
  EXPECT_EQ(text_of(engine, CopyFormat::oneLine),
            "Mon 5 Jan: 03–04 New York (EST), 08–09 London (GMT), 09–10 Berlin, Paris (CET), "
            "17–18 Tokyo (JST)");
  EXPECT_EQ(text_of(engine, CopyFormat::calendar)
                .rfind("Monday 5 Jan 2026 · 03:00 – 04:00 (Eastern Time - New York)\n", 0),
            0u);
}

// London starts at 23:00 and ends on the next weekday, so its range names that weekday. Tokyo is
// already on the next date, so it opens a second day group. One line joins the days with " / ",
// and the two-hour span adds d=120 to the link.
TEST(CopyText, SpanCrossingMidnightOpensASecondDay) {
  // 23:00 Monday to 01:00 Tuesday in London; already Tuesday morning in Tokyo.
  const Model model{
      {new_city_entry("London", "Europe/London"), new_city_entry("Tokyo", "Asia/Tokyo")}};
  const Engine engine = engine_of(model, kJan5At2300Utc, kJan5At2300Utc + 2 * kMsPerHour, 0);
  const std::string link = "https://tavimoren.app/?c=london,tokyo&t=2026-01-05T23:00Z&d=120";
  EXPECT_EQ(text_of(engine, CopyFormat::full),
            "Mon 5 Jan\nLondon: 11:00 PM – 1:00 AM Tue (GMT)\n\n"
            "Tue 6 Jan\nTokyo: 8:00 – 10:00 AM (JST)\n\n"
            "Open in Tavimoren:\n" +
                link);
  EXPECT_EQ(text_of(engine, CopyFormat::oneLine),
            "Mon 5 Jan: 11 PM–1 AM Tue London (GMT) / Tue 6 Jan: 8–10 AM Tokyo (JST)");
  EXPECT_EQ(text_of(engine, CopyFormat::calendar),
            "Monday 5 Jan 2026 · 11pm – 1am Tuesday (Greenwich Mean Time - London)\n"
            "Tuesday 6 Jan 2026 · 8am – 10am (Japan Standard Time - Tokyo)\n\n"
            "Open in Tavimoren:\n" +
                link);
}

// Across noon the two sides take different markers, so no shared form is used. An end at 00:00 is
// hour 0, shown as 12 AM, and does not cross because the last millisecond is still the same day.
TEST(CopyText, RangesAcrossNoonAndEndingAtMidnight) {
  const Model model{{new_city_entry("London", "Europe/London")}};
  const Instant half_past_eleven = kJan5At0800Utc + 3 * kMsPerHour + 30 * kMsPerMinute;
  const Engine noon = engine_of(model, half_past_eleven, half_past_eleven + kMsPerHour, 0);
  EXPECT_EQ(text_of(noon, CopyFormat::oneLine), "Mon 5 Jan: 11:30 AM–12:30 PM London (GMT)");
  EXPECT_NE(text_of(noon, CopyFormat::full).find("London: 11:30 AM – 12:30 PM (GMT)"),
            std::string::npos);
  const Engine midnight =
      engine_of(model, kJan5At2300Utc - kMsPerHour, kJan5At2300Utc + kMsPerHour, 0);
  EXPECT_EQ(text_of(midnight, CopyFormat::oneLine), "Mon 5 Jan: 10 PM–12 AM London (GMT)");
}

// The year is shown only when now's year in the home zone differs from the day's year. One hour
// before the start, Tokyo (home by default) has already reached the new year while UTC has not, so
// the year is left out.
TEST(CopyText, HeadingShowsTheYearOnlyOutsideTheCurrentLocalYear) {
  const Model model{{new_city_entry("Tokyo", "Asia/Tokyo")}};
  const Instant jan1_2027_0900_tokyo = 1'798'761'600'000;  // 2027-01-01T00:00:00Z
  const Engine engine =
      engine_of(model, jan1_2027_0900_tokyo, jan1_2027_0900_tokyo + kMsPerHour, 0);
  EXPECT_EQ(text_of(engine, CopyFormat::oneLine, english(), kJan5At0800Utc),
            "Fri 1 Jan 2027: 9–10 AM Tokyo (JST)");
  // Already 2027 in Tokyo, the home zone, though still 2026 in UTC.
  EXPECT_EQ(text_of(engine, CopyFormat::oneLine, english(), jan1_2027_0900_tokyo - kMsPerHour),
            "Fri 1 Jan: 9–10 AM Tokyo (JST)");
}

// The pending Tokyo becomes row 5 and takes the selection. It lands in the same row as the saved
// Tokyo under the same name, so the count stays 5.
TEST(CopyText, SameCitySavedAndTemporaryIsOneName) {
  Engine engine = five_cities();
  engine.pending = new_city_entry("Tokyo", "Asia/Tokyo");
  engine.selection->row = 5;
  const std::optional<CopyText> copy =
      copy_text_of_selection(engine, CopyFormat::oneLine, kJan5At0800Utc, english());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->cities, 5u);
  EXPECT_NE(copy->text.find("5–6 PM Tokyo (JST)"), std::string::npos);
}

// With no selection there is no copy. With no cities there are no rows, the text stays empty, and
// again no copy is made.
TEST(CopyText, NoSelectionOrNoRowsGivesNoCopy) {
  Engine engine = five_cities();
  engine.selection.reset();
  EXPECT_FALSE(copy_text_with_link(engine, CopyFormat::full, kJan5At0800Utc, english()));
  const Engine empty = engine_of(Model{}, kJan5At0800Utc, kJan5At0800Utc + kMsPerHour, 0);
  EXPECT_FALSE(copy_text_with_link(empty, CopyFormat::full, kJan5At0800Utc, english()));
}

// The name holds markup, a placeholder and quotes. The plain text keeps it verbatim. The HTML
// escapes it, and {range} stays literal because filling makes one pass. The link text escapes
// everything but apostrophes.
TEST(CopyText, HtmlFormEscapesEveryStoredTextAndFillsOnce) {
  Model model{{new_city_entry("<b>{range}</b> & 'Co'", "Europe/London")}};
  const Engine engine = engine_of(model, kJan5At0800Utc, kJan5At0800Utc + kMsPerHour, 0);
  const std::optional<CopyText> copy =
      copy_text_with_link(engine, CopyFormat::full, kJan5At0800Utc, english());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy->text.find("<b>{range}</b> & 'Co': 8:00 – 9:00 AM (GMT)"), std::string::npos);
  ASSERT_TRUE(copy->html);
  // The name's apostrophes are escaped; the link's (a name token keeps them) are not.
  const std::string link =
      "https://tavimoren.app/?c=%3Cb%3E%7Brange%7D%3C%2Fb%3E+%26+'Co'~Europe/London"
      "&amp;t=2026-01-05T08:00Z";
  EXPECT_EQ(*copy->html,
            "<b>Mon 5 Jan</b><br>"
            "&lt;b&gt;{range}&lt;/b&gt; &amp; &#39;Co&#39;: <b>8:00 – 9:00 AM</b> (GMT)<br><br>"
            "Open in Tavimoren:<br><a href=\"" +
                link + "\">" + link + "</a>");
}

// Every non-empty line is wrapped in RLE and PDF marks, but the link line is not, so the text ends
// with the link's last character. The HTML puts the body and the open-in label each in an rtl div.
// The calendar form is wrapped the same way.
TEST(CopyText, ArabicEmbedsEveryLineRightToLeft) {
  const std::optional<CopyText> copy =
      copy_text_with_link(five_cities(), CopyFormat::full, kJan5At0800Utc, arabic());
  ASSERT_TRUE(copy);
  const std::string rle = "\u202B", pdf = "\u202C";
  const std::string berlin = localized_city_name_in(arabic(), "Berlin", "Europe/Berlin");
  const std::string paris = localized_city_name_in(arabic(), "Paris", "Europe/Paris");
  ASSERT_NE(berlin, "Berlin");
  const std::string link_base = tr_in(arabic(), "settings.visitUrl");
  EXPECT_EQ(link_base.substr(link_base.size() - 3), "ar/");
  const std::string new_york = localized_city_name_in(arabic(), "New York", "America/New_York");
  const std::string expected_start = rle + "الاثنين 5 يناير" + pdf + "\n" + rle + new_york +
                                     ": 3:00 ص – 4:00 ص (EST)" + pdf + "\n";
  EXPECT_EQ(copy->text.substr(0, expected_start.size()), expected_start);
  EXPECT_NE(copy->text.find(rle + berlin + "، " + paris + ": 9:00 ص – 10:00 ص (CET)" + pdf),
            std::string::npos);
  const std::string open_in = tr_in(arabic(), "copy.openIn");
  const std::string tail = pdf + "\n\n" + rle + open_in + pdf + "\n" + link_base + "?c=";
  EXPECT_NE(copy->text.find(tail), std::string::npos);
  EXPECT_EQ(copy->text.back(), 'Z');  // the link line carries no marks
  ASSERT_TRUE(copy->html);
  EXPECT_EQ(copy->html->rfind("<div dir=\"rtl\"><b>الاثنين 5 يناير</b><br>", 0), 0u);
  EXPECT_NE(copy->html->find("</div><br><br><div dir=\"rtl\">" + open_in + "</div><a href=\""),
            std::string::npos);

  EXPECT_EQ(text_of(five_cities(), CopyFormat::oneLine, arabic()).substr(0, 3), rle);
  const std::string calendar = text_of(five_cities(), CopyFormat::calendar, arabic());
  EXPECT_NE(calendar.find(rle + "الاثنين 5 يناير 2026 · 3 ص – 4 ص ("), std::string::npos);
}

// The open-in line is added only when there is text, a non-empty url and a format other than one
// line.
TEST(CopyText, OpenInLineOnlyWhenThereIsTextAndALink) {
  const CopyText copy{"Mon 5 Jan", std::nullopt, 1};
  EXPECT_EQ(append_open_in_link(copy, "", CopyFormat::full, english()).text, "Mon 5 Jan");
  EXPECT_EQ(append_open_in_link(copy, "u", CopyFormat::oneLine, english()).text, "Mon 5 Jan");
  EXPECT_EQ(append_open_in_link(CopyText{}, "u", CopyFormat::full, english()).text, "");
  EXPECT_EQ(append_open_in_link(copy, "u", CopyFormat::calendar, english()).text,
            "Mon 5 Jan\n\nOpen in Tavimoren:\nu");
}

// Names are chosen by the offset a zone has at the instant, with fallbacks. A table entry for an
// offset the zone never takes falls back to the place name plus " Time". Etc/UTC, absent from the
// odd table, still gets the UTC name.
TEST(ZoneLongName, NamesByOffsetTheLondonRuleAndFallbacks) {
  const ZoneNames& names = zone_long_names();
  struct Case {
    std::string zone;
    Instant t;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"America/Denver", kJan5At0800Utc, "Mountain Time"},
      {"Europe/London", kJul1At1200Utc, "British Summer Time"},
      {"Europe/Jersey", kJul1At1200Utc, "British Summer Time"},
      {"Europe/Isle_of_Man", kJan5At0800Utc, "Greenwich Mean Time"},
      {"Europe/Dublin", kJul1At1200Utc, "Irish Standard Time"},
      {"Etc/Zulu", kJan5At0800Utc, "Coordinated Universal Time"},
      {"America/Indiana/Tell_City", kJan5At0800Utc, "Tell City Time"},
      {"Factory", kJan5At0800Utc, "Factory Time"},
  };
  for (const Case& c : cases) EXPECT_EQ(zone_long_name(names, c.zone, c.t), c.name) << c.zone;

  // An entry that names no offset the zone takes falls back to the identifier.
  ZoneNames odd;
  odd["Europe/Dublin"] = ZoneNameByOffset{{999, "Never"}};
  EXPECT_EQ(zone_long_name(odd, "Europe/Dublin", kJan5At0800Utc), "Dublin Time");
  EXPECT_EQ(zone_long_name(odd, "Etc/UTC", kJan5At0800Utc), "Coordinated Universal Time");
}

// In 12-hour mode a whole hour drops its minutes and hour 0 shows as 12. In 24-hour mode the short
// form drops ":00" but the calendar form keeps it.
TEST(CopyHelpers, ShortAndCalendarTimes) {
  struct Case {
    int hour, minute;
    bool hour12;
    std::string short_text, calendar_text;
  };
  const std::vector<Case> cases = {
      {3, 0, true, "3", "3am"},     {15, 30, true, "3:30", "3:30pm"},
      {0, 0, true, "12", "12am"},   {15, 0, false, "15", "15:00"},
      {9, 0, false, "09", "09:00"}, {15, 30, false, "15:30", "15:30"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(short_time_text(c.hour, c.minute, c.hour12, english()), c.short_text);
    EXPECT_EQ(copy_time_text(c.hour, c.minute, c.hour12, english()), c.calendar_text);
  }
}

// Only html_escape turns apostrophes into &#39;. An existing entity is escaped again.
TEST(CopyHelpers, Escaping) {
  EXPECT_EQ(html_escape("\"a\" & 'b' <c>"), "&quot;a&quot; &amp; &#39;b&#39; &lt;c&gt;");
  EXPECT_EQ(escape_link_text("\"a\" & 'b' <c>"), "&quot;a&quot; &amp; 'b' &lt;c&gt;");
  EXPECT_EQ(html_escape("&amp;"), "&amp;amp;");
}

// The Arabic toast for 2 contains no digit 2, while the one for 5 does contain 5.
TEST(CopyHelpers, ToastAndMenuTexts) {
  EXPECT_EQ(copy_toast_text(1), "Copied for 1 city");
  EXPECT_EQ(copy_toast_text(3), "Copied for 3 cities");
  EXPECT_EQ(copy_toast_text_in(2, arabic()).find('2'), std::string::npos);
  EXPECT_NE(copy_toast_text_in(5, arabic()).find('5'), std::string::npos);
  EXPECT_EQ(copy_format_label(CopyFormat::oneLine), "One line");
  EXPECT_EQ(copy_format_hint(CopyFormat::oneLine), "For a quick chat reply");
  EXPECT_EQ(copy_format_label(CopyFormat::calendar), "Calendar style");
  EXPECT_EQ(copy_format_hint(CopyFormat::full), "For email, Slack, Teams");
}

}  // namespace
}  // namespace tav

#pragma once
// The clipboard texts of a selection in the three copy formats, written in
// the copy language, with the closing "open in" line and share link.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cities/names.hpp"
#include "copy/copy_rows.hpp"
#include "engine/engine.hpp"
#include "i18n/language.hpp"
#include "state/state.hpp"

namespace tav {

// The copy of the engine's selection; none without a selection or when
// there is nothing to write.
std::optional<CopyText> copy_text_of_selection(const Engine& engine, CopyFormat format, Instant now,
                                               const Language& copy_language);

// The same with the "open in" line and the share link (not in one line).
std::optional<CopyText> copy_text_with_link(const Engine& engine, CopyFormat format, Instant now,
                                            const Language& copy_language);

// The long zone names the copies use: the language's own when it has any,
// else the built-in English ones.
const ZoneNames& copy_zone_names(const Language& copy_language);

CopyText build_copy_text(const std::vector<CopyCity>& cities, Instant start, Instant end,
                         bool hour12, CopyFormat format, Instant now, const ZoneNames& zone_names,
                         const Language& copy_language);

CopyText append_open_in_link(CopyText copy, std::string_view url, CopyFormat format,
                             const Language& language);

// "Copied for 3 cities"
std::string copy_toast_text(std::size_t cities);  // in the current language
std::string copy_toast_text_in(std::size_t cities, const Language& language);

// The copy menu's name and hint of a format, in the current language.
std::string copy_format_label(CopyFormat format);
std::string copy_format_hint(CopyFormat format);

// Day heading; the year is shown when it is not the current local year in
// `zone` (the home zone), else in the zone of the day's first row.
std::string copy_date_text(const CopyDay& day, Instant now, const std::optional<std::string>& zone,
                           const Language& language);
// "3", "3:30" (12-hour); "15", "15:30", "09" (24-hour).
std::string short_time_text(int hour, int minute, bool hour12, const Language& language);
// "3–4 AM", "11:30 AM–12:30 PM", "11 PM–1 AM Tue"
std::string copy_range_text(const CopyRow& row, bool hour12, const Language& language);
// "9am", "9:30pm" (12-hour); "09:00" (24-hour).
std::string copy_time_text(int hour, int minute, bool hour12, const Language& language);
// "Eastern Time"; a zone without a name gives "Buenos Aires Time".
std::string zone_long_name(const ZoneNames& zone_names, std::string_view zone, Instant t);

// For HTML text and attribute values: " & ' < > escaped.
std::string html_escape(std::string_view text);
// For the open-in label and the link: & < > " escaped, apostrophes kept.
std::string escape_link_text(std::string_view text);

}  // namespace tav

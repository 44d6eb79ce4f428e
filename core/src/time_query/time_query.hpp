#pragma once
// Plain-language time questions typed into the add-city field: "3pm tokyo",
// "9:30 am tomorrow in london", "noon fri pst". The parser keeps no state and
// changes nothing; a text it does not understand simply gets no answer.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zone/zone.hpp"
#include "cities/query_place.hpp"

namespace tav {

struct Language;

using PlaceSearch =
    std::function<std::vector<QueryPlace>(std::string_view text, std::size_t limit)>;
// Name and zone of a place in, the text to show for it out.
using PlaceLabel = std::function<std::string(std::string_view name, std::string_view zone)>;

struct QueryContext {
  QueryPlace home;
  PlaceSearch search;
  std::vector<QueryPlace> cities;
  Instant now = 0;
  bool hour12 = true;
};

struct QueryResult {
  QueryPlace place;
  std::string headline;
  std::optional<std::string> home_line;
  std::optional<std::string> gap_line;
  Instant start = 0;
  Instant end = 0;
  bool shifted = false;
};

std::optional<QueryResult> parse_time_query(std::string_view text, const QueryContext& context,
                                            const Language& language,
                                            const PlaceLabel& place_label);

// Token helpers, exposed for their own tests.
enum class AmPm { am, pm };
std::optional<AmPm> am_pm_suffix(std::string_view text);

struct LeadingNumber {
  int value;
  std::string_view rest;
};
std::optional<LeadingNumber> leading_number(std::string_view text);
std::optional<int> parse_day_number(std::string_view text);
std::optional<int> parse_query_year(std::string_view text);

struct CheckedDays {
  std::int64_t days;
  bool exists;
};
CheckedDays days_from_civil_checked(std::int64_t year, int month, int day);
std::optional<std::int64_t> next_valid_year(std::int64_t first_year, std::int64_t last_year,
                                            int month, int day, std::int64_t today_days);

QueryPlace new_query_place(std::string_view name, std::string_view zone);
const QueryPlace* find_place_in_zone(const std::vector<QueryPlace>& places, std::string_view zone);

}  // namespace tav

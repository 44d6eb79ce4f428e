// The share writer fed with arbitrary city names and zones. Every city token
// stays one field of the query (nothing a query reader splits at) and reads
// back to exactly the name and zone it was made from, or is a plain slug.
#include <algorithm>
#include <string>
#include <vector>

#include "cities_input.hpp"
#include "share/share_link.hpp"
#include "targets.hpp"

namespace tav::fuzz {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What an ordinary query-string reader makes of one field: "+" is a space,
// "%XX" a byte.
std::string query_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%') {
      require(i + 2 < text.size());
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      require(high >= 0 && low >= 0);
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool is_token_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!'()*-._~%+/").find(c) != std::string_view::npos;
}

void check_token(std::string_view token, std::string_view name, std::string_view zone) {
  for (char c : token) require(is_token_char(c));
  const std::size_t tilde = token.find('~');
  if (tilde == std::string_view::npos) {
    require(token.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") ==
            std::string_view::npos);
    return;
  }
  require(query_decode(token.substr(0, tilde)) == name);
  require(query_decode(token.substr(tilde + 1)) == zone);
}

}  // namespace

void share_link(std::string_view input) {
  CitiesInput parsed = read_cities_input(input, kShareLinkCityLimit + 2);
  for (const CityEntry& city : parsed.cities)
    check_token(city_token(city.name, city.zone), city.name, city.zone);
  // The name field also as a zone: identifiers from a share or a state file are outside input too.
  for (const CityEntry& city : parsed.cities)
    check_token(city_token(city.zone, city.name), city.zone, city.name);
  if (parsed.cities.empty()) return;

  AppState state;
  state.cities = parsed.cities;
  state.home = parsed.knob % state.cities.size();
  constexpr Instant kStart = 1'767'600'000'000;
  Engine engine = make_engine(std::move(state), kStart);
  std::optional<Selection> selection;
  if (parsed.knob & 0x80)
    selection = Selection{kStart, kStart + (parsed.knob % 5) * kMsPerHour, parsed.knob % 7u};
  const std::string url =
      share_url("https://example.invalid/#x", engine, parsed.knob % 9u, selection);

  const std::size_t begin = url.find("?c=");
  require(begin != std::string::npos);
  const std::size_t end = url.find('&', begin);
  const std::string_view list = std::string_view(url).substr(
      begin + 3, end == std::string::npos ? std::string::npos : end - begin - 3);
  const std::size_t expected = std::min(engine.state.cities.size(), kShareLinkCityLimit);
  require(static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1 == expected);
}

}  // namespace tav::fuzz

/*
 * Tests the share link from single escapes up to whole URLs. It also checks that each city token
 * comes back through a form decoder as the stored name and zone. Engines are built from city
 * entries at one fixed instant. query_of splits a URL into its parameters so that each can be
 * checked on its own.
 */
#include "share/share_link.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <string>
#include <vector>

namespace tav {
namespace {

// Every selection starts here; the t parameter must show this instant to the minute.
constexpr Instant kJan5At0800Utc = 1'767'600'000'000;  // 2026-01-05T08:00:00Z
const std::string kBase = "https://tavimoren.app/";

// The saved cities and home are exactly those given, and the clock stands at the fixed instant.
Engine engine_with(std::vector<CityEntry> cities, std::size_t home = 0) {
  AppState state;
  state.cities = std::move(cities);
  state.home = home;
  return make_engine(std::move(state), kJan5At0800Utc);
}

CityEntry entry(std::string name, std::string zone) { return new_city_entry(name, zone); }

// The query string as a form decoder reads it: split at "&" and "=", "+" as
// a space, %XX as its byte.
std::string form_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Takes the text after the first "?", split at each "&" and then at the first "=". Values stay
// encoded, and a repeated name keeps its last value.
std::map<std::string, std::string> query_of(const std::string& url) {
  std::map<std::string, std::string> params;
  std::string_view query = std::string_view(url).substr(url.find('?') + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    params[std::string(pair.substr(0, eq))] = std::string(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return params;
}

TEST(PercentEncode, KeepsUnreservedAndEscapesEveryOtherByte) {
  EXPECT_EQ(percent_encode("AZaz09!'()*-._~"), "AZaz09!'()*-._~");
  EXPECT_EQ(percent_encode("a b,c"), "a%20b%2Cc");
  EXPECT_EQ(percent_encode("é/+%"), "%C3%A9%2F%2B%25");
}

// Also covers a no-break space counting as white space, punctuation kept as it is, and upper case
// lowered after the ring is dropped.
TEST(Slugify, DecomposesDropsMarksLowersAndHyphenatesWhiteSpace) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"São Paulo", "sao-paulo"},   {"  New \t York\u00A0City ", "new-york-city"},
      {"St. John's", "st.-john's"}, {"ÅLESUND", "alesund"},
      {"Zürich", "zurich"},         {"", ""},
  };
  for (const auto& [text, slug] : cases) EXPECT_EQ(slugify(text), slug) << text;
}

// Each fallback case shows a different reason: a slug finding another zone, a slug matching no
// key, a slug with punctuation that never qualifies, a name that differs only in case, and a
// non-ASCII name.
TEST(CityToken, SlugWhenItFindsTheSameCityBackElseNameAndZone) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"São Paulo", "America/Sao_Paulo", "sao-paulo"},
      {"Berlin", "Europe/Berlin", "berlin"},
      // A legacy identifier names the same zone.
      {"Kolkata", "Asia/Calcutta", "kolkata"},
      // The slug finds London, United Kingdom: another zone.
      {"London", "America/Toronto", "London~America/Toronto"},
      // Keyed under "new york city", so the slug finds nothing.
      {"New York", "America/New_York", "New+York~America/New_York"},
      {"St. John's", "America/St_Johns", "St.+John's~America/St_Johns"},
      // Found back, but the name differs byte for byte.
      {"berlin", "Europe/Berlin", "berlin~Europe/Berlin"},
      {"Zürich Airport", "Europe/Zurich", "Z%C3%BCrich+Airport~Europe/Zurich"},
  };
  for (const auto& [name, zone, token] : cases) EXPECT_EQ(city_token(name, zone), token) << name;
}

TEST(CityToken, ReadsBackThroughAFormDecoder) {
  // A "+" in a zone would read as a space and a "~" in a name as the
  // separator; both are escaped so that the pair comes back as stored.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Sea Base", "Etc/GMT+5"},
      {"Tilde~Town", "Europe/Paris"},
      {"A&B=C,D#E%F+G", "America/Argentina/Buenos_Aires"},
      // The city table's names with commas, and a comma in a zone: a reader
      // splits the city list at commas.
      {"Mianzhu, Deyang, Sichuan", "Asia/Shanghai"},
      {"Sant Pere, Santa Caterina i La Ribera", "Europe/Madrid"},
      {"Comma", "Etc/Comma,Zone"},
  };
  // Each token needs exactly one "~" and no "+" from the separator on. It must contain no "&",
  // "=", ",", "#" or space, since a reader splits at or alters those characters. Only then is the
  // decode round trip checked.
  for (const auto& [name, zone] : cases) {
    const std::string token = city_token(name, zone);
    const std::size_t tilde = token.find('~');
    ASSERT_NE(tilde, std::string::npos) << token;
    EXPECT_EQ(token.find('~', tilde + 1), std::string::npos) << token;
    EXPECT_EQ(token.find('+', tilde), std::string::npos) << token;
    EXPECT_EQ(token.find_first_of("&=,# "), std::string::npos) << token;
    EXPECT_EQ(form_decode(token.substr(0, tilde)), name) << token;
    EXPECT_EQ(form_decode(token.substr(tilde + 1)), zone) << token;
  }
  EXPECT_EQ(city_token("Sea Base", "Etc/GMT+5"), "Sea+Base~Etc/GMT%2B5");
  EXPECT_EQ(city_token("Tilde~Town", "Europe/Paris"), "Tilde%7ETown~Europe/Paris");
}

// Home 1 is written and home 0 is omitted. An empty engine still yields "c=" with nothing after
// it. Commas in a name are escaped, so the list splits only between tokens.
TEST(ShareUrl, CitiesAndHomeWithoutSelection) {
  Engine engine = engine_with({entry("Berlin", "Europe/Berlin"),
                               entry("New York", "America/New_York"), entry("Tokyo", "Asia/Tokyo")},
                              1);
  EXPECT_EQ(share_url(kBase, engine, 1, std::nullopt),
            "https://tavimoren.app/?c=berlin,New+York~America/New_York,tokyo&h=1");
  EXPECT_EQ(share_url(kBase, engine, 0, std::nullopt),
            "https://tavimoren.app/?c=berlin,New+York~America/New_York,tokyo");
  EXPECT_EQ(share_url(kBase, engine_with({}), 0, std::nullopt), "https://tavimoren.app/?c=");

  Engine commas = engine_with(
      {entry("Mianzhu, Deyang, Sichuan", "Asia/Shanghai"), entry("Berlin", "Europe/Berlin")});
  EXPECT_EQ(share_url(kBase, commas, 0, std::nullopt),
            "https://tavimoren.app/?c=Mianzhu%2C+Deyang%2C+Sichuan~Asia/Shanghai,berlin");
}

TEST(ShareUrl, BaseLosesItsFragmentAndQuery) {
  Engine engine = engine_with({entry("Tokyo", "Asia/Tokyo")});
  EXPECT_EQ(share_url("https://x.example/ar/#top", engine, 0, std::nullopt),
            "https://x.example/ar/?c=tokyo");
  EXPECT_EQ(share_url("https://x.example/?x=1#y", engine, 0, std::nullopt),
            "https://x.example/?c=tokyo");
}

TEST(ShareUrl, SelectionWritesTimeLengthAndRow) {
  Engine engine = engine_with({entry("Berlin", "Europe/Berlin"), entry("Tokyo", "Asia/Tokyo"),
                               entry("Paris", "Europe/Paris")},
                              1);
  struct Case {
    Instant length_ms;
    std::size_t row;
    std::string d, p;  // "" = absent
  };
  // The length is rounded to whole minutes and omitted only at 60. p is omitted on the home row
  // (1) and for row 7, which is past the three listed rows.
  const std::vector<Case> cases = {
      {60 * kMsPerMinute, 1, "", ""},  // one hour on the home row
      {90 * kMsPerMinute, 0, "90", "0"},
      {89 * kMsPerMinute + 31'000, 2, "90", "2"},
      {29'000, 2, "0", "2"},
      {30 * kMsPerMinute, 7, "30", ""},  // no such row
  };
  for (const Case& c : cases) {
    const Selection selection{kJan5At0800Utc, kJan5At0800Utc + c.length_ms, c.row};
    const auto params = query_of(share_url(kBase, engine, 1, selection));
    EXPECT_EQ(params.at("t"), "2026-01-05T08:00Z");
    EXPECT_EQ(params.at("h"), "1");
    EXPECT_EQ(params.count("d") ? params.at("d") : "", c.d) << c.length_ms;
    EXPECT_EQ(params.count("p") ? params.at("p") : "", c.p) << c.row;
  }
  // A start 59.999 s into the minute still prints as that minute, because seconds are cut. The
  // length of 5,400,000 - 59,999 ms is 89 min 0.001 s, which rounds to 89.
  EXPECT_EQ(share_url(kBase, engine, 1,
                      Selection{kJan5At0800Utc + 59'999, kJan5At0800Utc + 5'400'000, 0}),
            "https://tavimoren.app/?c=berlin,tokyo,paris&h=1&t=2026-01-05T08:00Z&d=89&p=0");
}

// Of 25 cities only 20 are listed, which gives 19 commas, with "Place 19" last. Home 21 lies past
// them, so h is absent and row 0 acts as home. Selecting row 0 therefore writes no p, and row 22
// is not listed at all.
TEST(ShareUrl, TwentyCitiesAtMostAndHomeBeyondThemCountsAsRowZero) {
  std::vector<CityEntry> cities;
  for (int i = 0; i < 25; ++i) cities.push_back(entry("Place " + std::to_string(i), "Asia/Tokyo"));
  Engine engine = engine_with(cities, 21);
  const Selection on_first{kJan5At0800Utc, kJan5At0800Utc + kMsPerHour, 0};
  const Selection beyond{kJan5At0800Utc, kJan5At0800Utc + kMsPerHour, 22};
  for (const Selection& selection : {on_first, beyond}) {
    const auto params = query_of(share_url(kBase, engine, 21, selection));
    EXPECT_EQ(params.count("h"), 0u);
    EXPECT_EQ(params.count("p"), 0u);
    const std::string& c = params.at("c");
    EXPECT_EQ(std::count(c.begin(), c.end(), ','), 19);
    EXPECT_NE(c.find("Place+19~"), std::string::npos);
    EXPECT_EQ(c.find("Place+20~"), std::string::npos);
  }
}

// The pending entry follows the two saved cities as row 2. Selecting it writes p=2, while home 0
// leaves h out and the one-hour length leaves d out.
TEST(ShareUrl, TemporaryRowIsTheLastTokenAndItsSelectionWritesP) {
  Engine engine = engine_with({entry("Berlin", "Europe/Berlin"), entry("Tokyo", "Asia/Tokyo")});
  engine.pending = entry("São Paulo", "America/Sao_Paulo");
  const Selection selection{kJan5At0800Utc, kJan5At0800Utc + kMsPerHour, 2};
  EXPECT_EQ(share_url(kBase, engine, 0, selection),
            "https://tavimoren.app/?c=berlin,tokyo,sao-paulo&t=2026-01-05T08:00Z&p=2");
}

}  // namespace
}  // namespace tav

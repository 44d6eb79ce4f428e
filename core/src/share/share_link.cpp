/*
 * Builds a share URL from an engine. Up to the city limit, the leading rows' stored names and
 * zones become tokens: a slug when the city table resolves it to the same city, otherwise the
 * escaped name, "~" and the escaped zone. The tokens are joined by commas into c, and h, t, d and
 * p are added only where they differ from the defaults. The three encoders share is_unreserved and
 * append_escaped and differ only in how they treat space, "~" and "/". slugify validates,
 * normalises and steps through UTF-8 with GLib and tests white space with ICU.
 */
#include "share/share_link.hpp"

#include <glib.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <memory>

#include "cities/fold.hpp"
#include "cities/lookup.hpp"
#include "zone/zone.hpp"

namespace tav {
namespace {

// Lets a unique_ptr release GLib-allocated text with g_free.
struct GFreeDeleter {
  void operator()(gchar* p) const { g_free(p); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

// Letters, digits and ! ' ( ) * - . _ ~ pass unescaped in every encoder here, except that a name
// escapes "~".
bool is_unreserved(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '_':
    case '~':
      return true;
    default:
      return false;
  }
}

// Writes the high nibble first, in upper-case hex. For example, ',' (0x2C) becomes "%2C".
void append_escaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0x0F]);
}

// A space is written "+", as form-encoded queries read it. A "~" is escaped
// so that the name can never be mistaken for the name-zone separator.
std::string encode_token_name(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 8);
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out.push_back('+');
    } else if (c == '~' || !is_unreserved(c)) {
      append_escaped(out, c);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// Identifiers keep their "/" so that the usual ones read as written; only a
// character a query decoder would change or split at ("Etc/GMT+5") is escaped.
std::string encode_token_zone(std::string_view zone) {
  std::string out;
  out.reserve(zone.size() + 4);
  for (char ch : zone) {
    const auto c = static_cast<unsigned char>(ch);
    // Unlike in a name, "+" and "," are escaped here. "Etc/GMT+5" becomes "Etc/GMT%2B5", so a form
    // decoder does not read a space and the city list does not split inside a zone.
    if (c == '/' || is_unreserved(c)) {
      out.push_back(ch);
    } else {
      append_escaped(out, c);
    }
  }
  return out;
}

// Non-empty parts of a-z and 0-9 between single hyphens.
bool slug_qualifies(std::string_view slug) {
  // Anything else, for example the "." and "'" in "st.-john's", makes the token fall back to name
  // and zone.
  if (slug.empty() || slug.front() == '-' || slug.back() == '-') return false;
  char previous = '\0';
  for (char c : slug) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum && c != '-') return false;
    if (c == '-' && previous == '-') return false;
    previous = c;
  }
  return true;
}

// end - start rounded to whole minutes, without overflow at the far ends.
std::int64_t span_minutes(Instant start, Instant end) {
  // Adding 30 s before the floor division rounds to the nearest minute, with halves going up. For
  // example, 89 min 31 s gives 90 and 29 s gives 0.
  return floor_div(add_ms(ms_between(start, end), 30 * 1000), kMsPerMinute);
}

}  // namespace

std::string percent_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_unreserved(c)) {
      out.push_back(ch);
    } else {
      append_escaped(out, c);
    }
  }
  return out;
}

std::string slugify(std::string_view text) {
  // Invalid bytes are replaced first so that normalisation gets valid UTF-8. If normalisation
  // still yields null, the slug is empty.
  GText nfd(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  nfd.reset(g_utf8_normalize(nfd.get(), -1, G_NORMALIZE_NFD));
  if (!nfd) return {};
  std::string unmarked;
  unmarked.reserve(text.size());
  for (const gchar* p = nfd.get(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    // NFD splits accents into combining marks in this range, and they are skipped; "ü" leaves "u".
    if (c >= 0x0300 && c <= 0x036F) continue;
    unmarked.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  const std::string lower = lower_full(unmarked);

  std::string slug;
  slug.reserve(lower.size());
  bool pending_hyphen = false;
  for (const gchar* p = lower.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    // White space only records that a hyphen is due, and it is written before the next other
    // character. A run of any length therefore makes one hyphen, and leading or trailing runs make
    // none because the slug is empty or nothing follows.
    if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
      pending_hyphen = !slug.empty();
      continue;
    }
    if (pending_hyphen) slug.push_back('-');
    pending_hyphen = false;
    slug.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  return slug;
}

// The slug becomes a table key once its hyphens are turned back into spaces. It is returned only
// if the found city has byte-for-byte the same name and a zone with the same canonical id. Reading
// the slug back then yields the stored pair.
std::string city_token(std::string_view name, std::string_view zone) {
  std::string slug = slugify(name);
  if (slug_qualifies(slug)) {
    std::string key = slug;
    for (char& c : key)
      if (c == '-') c = ' ';
    if (std::optional<City> city = find_city_by_key(key)) {
      if (city->name == name && canonical_zone_id(city->zone) == canonical_zone_id(zone))
        return slug;
    }
  }
  return encode_token_name(name) + "~" + encode_token_zone(zone);
}

std::vector<CityPair> link_city_pairs(const Engine& engine, std::size_t limit) {
  std::vector<CityPair> pairs;
  // Rows are read from 0 until the limit is reached or row_city returns null, so the pairs keep
  // row order.
  for (std::size_t row = 0; pairs.size() < limit; ++row) {
    const CityEntry* city = row_city(engine, row);
    if (!city) break;
    pairs.emplace_back(city->name, city->zone);
  }
  return pairs;
}

std::vector<std::string> collect_city_tokens(const std::vector<CityPair>& pairs) {
  std::vector<std::string> tokens;
  tokens.reserve(pairs.size());
  for (const auto& [name, zone] : pairs) tokens.push_back(city_token(name, zone));
  return tokens;
}

std::string share_url(std::string_view base, const Engine& engine, std::size_t home,
                      const std::optional<Selection>& selection) {
  const std::vector<std::string> tokens =
      collect_city_tokens(link_city_pairs(engine, kShareLinkCityLimit));
  const std::size_t n = tokens.size();

  std::vector<std::string> params;
  std::string cities = "c=";
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) cities += ',';
    cities += tokens[i];
  }
  params.push_back(std::move(cities));
  // Home 0 is the default and is left out. A home outside the listed rows is left out too.
  if (home > 0 && home < n) params.push_back("h=" + std::to_string(home));
  if (selection) {
    // The first 16 characters of the timestamp stop at the minutes, and "Z" is appended, so
    // seconds are dropped rather than rounded.
    params.push_back("t=" + iso_timestamp(selection->start).substr(0, 16) + "Z");
    const std::int64_t minutes = span_minutes(selection->start, selection->end);
    // A span of exactly one hour is the default length and is not written.
    if (minutes != 60) params.push_back("d=" + std::to_string(minutes));
    // A home outside the list reads as row 0. p is therefore written only for a listed row other
    // than that effective home.
    const std::size_t effective_home = home < n ? home : 0;
    if (selection->row < n && selection->row != effective_home)
      params.push_back("p=" + std::to_string(selection->row));
  }

  // Everything from the base's first "#" or "?" onward is cut before the new query is added.
  std::string url(base.substr(0, base.find_first_of("#?")));
  url += '?';
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) url += '&';
    url += params[i];
  }
  return url;
}

}  // namespace tav

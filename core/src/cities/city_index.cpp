/*
 * Builds the city search index from the embedded tab-separated city table, the '|'-separated
 * featured list and two zone lists. build_city_index walks the table once: populated rows get
 * consecutive row numbers, their search keys (from row_keys, shaped by a featured line when one
 * claims the row) are appended to one newline-separated search_text indexed by line_starts, and
 * zones and countries are interned as small ids. Unpopulated lines are held back and become extras
 * afterwards, then each country gets a few representative rows and resolvable zone ids are
 * gathered. city_index builds the whole thing on first call and keeps it for the process;
 * city_row_of keeps its own (name, zone) to data-line map over the same table.
 */
#include "cities/city_index.hpp"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "abbr/abbr.hpp"
#include "cities/fold.hpp"
#include "cities/text_scan.hpp"
#include "embed.hpp"
#include "zone/fatal.hpp"
#include "zone/zone.hpp"

TAV_EMBEDDED(cities_tsv)
TAV_EMBEDDED(featured_tsv)
TAV_EMBEDDED(extra_zones_txt)

namespace tav {
namespace {

// Lines with fewer tab-separated fields than this are skipped, though they still use up a
// data-line number.
constexpr std::size_t kTableFields = 7;
// Caps for the per-country picks below: at most six distinct zones, or three leading rows for a
// country of one zone.
constexpr std::size_t kMaxGroupZones = 6;
constexpr std::size_t kMaxFirstRows = 3;

// The words are copied because the text passed in is often a temporary fold_key result.
std::vector<std::string> split_owned_words(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view w : text_scan::words(text)) out.emplace_back(w);
  return out;
}

// Second key of a row a featured line claimed: the row's alias column holds the
// featured words, so only what it adds beyond them is worth a key.
std::optional<std::string> reduce_aliases(std::string_view aliases,
                                          const std::vector<std::string>& featured_words,
                                          std::string_view folded_name) {
  // The featured words minus the folded name itself, without repeats, in first-seen order.
  std::vector<std::string_view> kept;
  for (const std::string& w : featured_words) {
    if (w == folded_name) continue;
    if (std::find(kept.begin(), kept.end(), w) == kept.end()) kept.push_back(w);
  }
  auto join = [](const std::vector<std::string_view>& ws, std::size_t skip) {
    std::string out;
    for (std::size_t i = 0; i < ws.size(); ++i) {
      if (i == skip) continue;
      if (!out.empty()) out.push_back(' ');
      out.append(ws[i]);
    }
    return out;
  };
  // Skipping index kept.size() skips nothing, so this is all kept words joined by spaces.
  std::string joined = join(kept, kept.size());
  // With name "washington" and featured words "washington dc", kept is ["dc"]: aliases "dc" add
  // nothing and give no key, while "capital dc" ends with " dc" and gives "capital".
  if (aliases == joined) return std::nullopt;
  if (joined.empty()) return std::string(aliases);
  std::string suffix = " " + joined;
  if (aliases.size() >= suffix.size() && aliases.substr(aliases.size() - suffix.size()) == suffix)
    return std::string(aliases.substr(0, aliases.size() - suffix.size()));
  // When the alias column is one kept word followed by the others, as "b a" for kept ["a", "b"],
  // that leading word becomes the key; any other shape gives no second key.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::string rest = join(kept, i);
    std::string expected(kept[i]);
    if (!rest.empty()) expected += " " + rest;
    if (aliases == expected) return std::string(kept[i]);
  }
  return std::nullopt;
}

struct PendingExtra {
  std::vector<std::string_view> fields;
  std::size_t data_line;
};

struct PairHash {
  std::size_t operator()(const std::pair<std::string_view, std::string_view>& p) const {
    std::size_t a = std::hash<std::string_view>{}(p.first);
    std::size_t b = std::hash<std::string_view>{}(p.second);
    // Mixes the second hash with shifted copies of the first, so swapping the pair usually changes
    // the result.
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
  }
};

}  // namespace

// An optional '+' then decimal digits only; a value past the 64-bit range fails in from_chars. "0"
// parses, and the index builder treats it as unpopulated.
std::optional<std::uint64_t> parse_population(std::string_view field) {
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  for (char c : field)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// Fields are name, an unused field, zone, aliases and an optional alternative spelling; the key is
// the folded alternative when given, else the folded name, and words are the folded name and
// aliases split apart.
FeaturedLine parse_featured_line(std::string_view line) {
  std::vector<std::string_view> fields = text_scan::split(line, '|');
  if (fields.size() < 3)
    fatal_invariant("index out of range: featured city line with fewer than three fields");
  FeaturedLine out;
  out.name = fields[0];
  out.zone = fields[2];
  std::string_view aliases = fields.size() > 3 ? fields[3] : std::string_view{};
  std::string_view alternative = fields.size() > 4 ? fields[4] : std::string_view{};
  out.key = fold_key(alternative.empty() ? out.name : alternative);
  std::string all(out.name);
  all.push_back(' ');
  all.append(aliases);
  out.words = split_owned_words(fold_key(all));
  return out;
}

RowKeys row_keys(const std::vector<std::string_view>& fields, const FeaturedLine* claimed) {
  RowKeys keys;
  if (claimed != nullptr) {
    keys.first = claimed->key;
    std::string folded_name = fold_key(claimed->name);
    // fields[6] is the table's alias column, which the featured words are compared against.
    keys.second = reduce_aliases(fields[6], claimed->words, folded_name);
    // A preferred spelling as the first key must not hide the name the city
    // is shown with ("Washington DC" keyed as "washington").
    if (!keys.second && !folded_name.empty() && !keys.first.starts_with(folded_name))
      keys.second = std::move(folded_name);
  } else {
    // An unclaimed row keeps the table's own key and alias columns as they stand.
    keys.first = std::string(fields[5]);
    if (!fields[6].empty()) keys.second = std::string(fields[6]);
  }
  // An empty second key, or one equal to the first, would only repeat a match, so it is dropped.
  if (keys.second && (keys.second->empty() || *keys.second == keys.first)) keys.second.reset();
  return keys;
}

// Maps a byte position in search_text to its row by binary search over the row starts, leaving the
// closing sentinel out: with starts [0, 10, 25], position 12 finds 25 and gives row 1.
std::size_t CityIndex::row_at(std::size_t pos) const {
  if (row_count == 0) return 0;
  auto end = line_starts.begin() + static_cast<std::ptrdiff_t>(row_count);
  auto it = std::upper_bound(line_starts.begin(), end, pos);
  if (it == line_starts.begin()) return 0;
  return static_cast<std::size_t>(it - line_starts.begin()) - 1;
}

// A linear scan; ids were handed out as uint16, so the cast holds any index found.
std::optional<std::uint16_t> CityIndex::zone_index(std::string_view zone) const {
  for (std::size_t i = 0; i < zones.size(); ++i)
    if (zones[i] == zone) return static_cast<std::uint16_t>(i);
  return std::nullopt;
}

CityIndex build_city_index(std::string_view table, std::string_view featured,
                           const std::vector<std::string>& abbreviation_zone_ids,
                           std::string_view extra_zones) {
  CityIndex index;
  index.table = table;

  std::vector<FeaturedLine> featured_lines;
  for (std::string_view line : text_scan::lines(featured))
    featured_lines.push_back(parse_featured_line(line));
  std::map<std::pair<std::string_view, std::string_view>, std::size_t> featured_by_place;
  for (std::size_t i = 0; i < featured_lines.size(); ++i)
    featured_by_place.emplace(std::pair{featured_lines[i].name, featured_lines[i].zone}, i);

  index.search_text.reserve(table.size() / 3);
  // Every line but the header may become a row; sizing the per-row lists once
  // keeps them from growing (and over-allocating) as rows arrive.
  auto line_count = static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n'));
  index.line_starts.reserve(line_count + 1);
  index.row_spans.reserve(line_count);
  index.row_zones.reserve(line_count);
  // Both maps key on views into table, so the table text must outlive the index that keeps these
  // views.
  std::unordered_map<std::string_view, std::uint16_t> zone_ids;
  std::unordered_map<std::string_view, std::uint32_t> country_ids;
  std::vector<std::uint32_t> row_countries;
  row_countries.reserve(line_count);
  std::vector<PendingExtra> pending_extras;

  std::size_t line_start = 0;
  std::size_t piece = 0;
  std::size_t data_line = 0;
  while (line_start < table.size()) {
    std::size_t line_end = table.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = table.size();
    std::string_view line = table.substr(line_start, line_end - line_start);
    std::size_t this_start = line_start;
    line_start = line_end + 1;
    // piece counts every line, so the first line is taken as the header; data_line counts
    // non-empty lines after it, the same numbering city_row_of uses.
    if (piece++ == 0 || line.empty()) continue;
    std::size_t this_data_line = data_line++;

    std::vector<std::string_view> f = text_scan::split(line, '\t');
    if (f.size() < kTableFields) continue;
    std::optional<std::uint64_t> population = parse_population(f[4]);
    // A missing, malformed or zero population makes the line an extra city, handled after all
    // rows.
    if (!population || *population == 0) {
      pending_extras.push_back({f, this_data_line});
      continue;
    }
    // Populated rows are numbered 0 up and unpopulated lines after them; a
    // populated line further down would give one row number to two cities.
    if (!pending_extras.empty())
      fatal_invariant("city table: populated line " + std::to_string(this_data_line) +
                      " after the unpopulated line " +
                      std::to_string(pending_extras.front().data_line));

    auto row = static_cast<std::uint32_t>(index.row_count++);
    FeaturedLine* claimed = nullptr;
    // A featured line claims only the first row with its exact name and zone; later matches fall
    // back to the table's own keys.
    auto claim = featured_by_place.find({f[0], f[3]});
    if (claim != featured_by_place.end() && !featured_lines[claim->second].matched) {
      claimed = &featured_lines[claim->second];
      claimed->matched = true;
      index.featured_words.emplace_back(row, claimed->words);
    }
    const RowKeys keys = row_keys(f, claimed);

    // Each row's text is '\n', its first key, then '\t' and the second key when present;
    // line_starts points at that '\n'.
    index.line_starts.push_back(static_cast<std::uint32_t>(index.search_text.size()));
    index.search_text.push_back('\n');
    index.search_text.append(keys.first);
    if (keys.second) {
      index.search_text.push_back('\t');
      index.search_text.append(*keys.second);
    }
    // The row's byte range in the table, newline excluded.
    index.row_spans.emplace_back(static_cast<std::uint32_t>(this_start),
                                 static_cast<std::uint32_t>(this_start + line.size()));

    // The first appearance of a zone or country gets the next id; later rows reuse it.
    auto [zone_it, new_zone] =
        zone_ids.emplace(f[3], static_cast<std::uint16_t>(index.zones.size()));
    if (new_zone) index.zones.push_back(f[3]);
    index.row_zones.push_back(zone_it->second);

    auto [country_it, new_country] =
        country_ids.emplace(f[1], static_cast<std::uint32_t>(index.country_names.size()));
    if (new_country) index.country_names.push_back(f[1]);
    row_countries.push_back(country_it->second);
  }
  // The closing '\n' ends the last row's keys, and this extra start marks where that row stops.
  index.line_starts.push_back(static_cast<std::uint32_t>(index.search_text.size()));
  index.search_text.push_back('\n');

  // Extras keep their data-line number as row and their raw alias words, unless a featured line
  // with the same name exists in any zone; then they take its words and are marked hidden.
  for (const PendingExtra& p : pending_extras) {
    ExtraCity e;
    e.city.name = std::string(p.fields[0]);
    e.city.country = std::string(p.fields[1]);
    e.city.region = std::string(p.fields[2]);
    e.city.zone = std::string(p.fields[3]);
    e.city.key = fold_key(e.city.name);
    e.city.population = 0;
    e.city.row = p.data_line;
    e.words = split_owned_words(p.fields[6]);
    for (const FeaturedLine& fl : featured_lines) {
      if (fl.name == e.city.name) {
        e.words = fl.words;
        e.hidden = true;
        break;
      }
    }
    index.extras.push_back(std::move(e));
  }

  for (std::string_view name : index.country_names) index.country_keys.push_back(fold_key(name));
  std::size_t country_count = index.country_names.size();
  std::vector<std::vector<std::uint16_t>> group_zones(country_count);
  std::vector<std::vector<std::uint32_t>> first_rows(country_count);
  index.country_rows.assign(country_count, {});
  // Rows are visited in order, so a country's picks are the first row of each of its first six
  // zones.
  for (std::uint32_t r = 0; r < index.row_count; ++r) {
    std::uint32_t c = row_countries[r];
    std::uint16_t z = index.row_zones[r];
    std::vector<std::uint16_t>& zs = group_zones[c];
    if (zs.size() < kMaxGroupZones && std::find(zs.begin(), zs.end(), z) == zs.end()) {
      zs.push_back(z);
      index.country_rows[c].push_back(r);
    }
    if (first_rows[c].size() < kMaxFirstRows) first_rows[c].push_back(r);
  }
  // A country seen in one zone only would get a single row; its first three rows stand in, so rows
  // 0, 5 and 9 all in one zone give [0, 5, 9].
  for (std::size_t c = 0; c < country_count; ++c)
    if (index.country_rows[c].size() == 1) index.country_rows[c] = first_rows[c];

  // Empty and already listed ids are skipped, so each zone name appears at most once.
  auto offer_zone = [&index](std::string_view id) {
    if (id.empty()) return;
    if (std::find(index.zone_names.begin(), index.zone_names.end(), id) != index.zone_names.end())
      return;
    // Only asks whether the zone exists: loading the rules of some 380 zones
    // would cost more than the rest of the build.
    if (zone_resolves(id)) index.zone_names.push_back(id);
  };
  for (const std::string& id : abbreviation_zone_ids) offer_zone(id);
  for (std::string_view id : text_scan::lines(extra_zones)) offer_zone(id);

  return index;
}

const CityIndex& city_index() {
  // Allocated once and never freed; building it also builds the abbreviation table, whose failure
  // stops the program.
  static const CityIndex* index =
      new CityIndex(build_city_index(embedded::cities_tsv(), embedded::featured_tsv(),
                                     abbreviation_zones(), embedded::extra_zones_txt()));
  return *index;
}

// Keyed on the name and the fourth field (zone) as views into the embedded table; for a repeated
// (name, zone) emplace keeps the first line's number.
std::optional<std::size_t> city_row_of(std::string_view name, std::string_view zone) {
  using RowMap =
      std::unordered_map<std::pair<std::string_view, std::string_view>, std::size_t, PairHash>;
  static const RowMap* rows = [] {
    auto* map = new RowMap;
    std::string_view table = embedded::cities_tsv();
    std::vector<std::string_view> lines = text_scan::split(table, '\n');
    std::size_t number = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      std::string_view line = lines[i];
      if (line.empty()) continue;
      // Lines with too few tabs are skipped after taking a number, so numbers stay in step with
      // build_city_index's data lines.
      std::size_t this_number = number++;
      std::size_t t1 = line.find('\t');
      if (t1 == std::string_view::npos) continue;
      std::size_t t2 = line.find('\t', t1 + 1);
      if (t2 == std::string_view::npos) continue;
      std::size_t t3 = line.find('\t', t2 + 1);
      if (t3 == std::string_view::npos) continue;
      std::size_t t4 = line.find('\t', t3 + 1);
      std::string_view zone_field =
          line.substr(t3 + 1, t4 == std::string_view::npos ? std::string_view::npos : t4 - t3 - 1);
      map->emplace(std::pair{line.substr(0, t1), zone_field}, this_number);
    }
    return map;
  }();
  auto it = rows->find({name, zone});
  if (it == rows->end()) return std::nullopt;
  return it->second;
}

}  // namespace tav

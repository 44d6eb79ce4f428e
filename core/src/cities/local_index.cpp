/*
 * Builds a per-language searchable text of folded localized city names and maps byte offsets in
 * that text back to table rows. build_local_search_index folds each name, sorts the entries by
 * row, and joins them with line feeds into one text. As it goes, it records each entry's starting
 * offset and row in two parallel vectors, and it pairs city-index country groups with folded
 * localized country names. local_search_index_for_code builds that index once per code through a
 * cache, and returns nullptr when the language has no city names. row_at depends on starts being
 * ascending, which the build keeps by appending in text order.
 */
#include "cities/local_index.hpp"

#include <algorithm>

#include "cities/fold.hpp"
#include "cities/per_code_cache.hpp"

namespace tav {

std::uint32_t LocalSearchIndex::row_at(std::size_t pos) const {
  // upper_bound finds the first start greater than pos, so the entry just before it holds pos.
  // With starts {0, 7, 15} and pos 9, it points at index 2, giving rows[1]. With pos 7, the line
  // feed itself, it also gives rows[1]: a feed belongs to the entry after it.
  auto it = std::upper_bound(starts.begin(), starts.end(), pos);
  // For an index from build_local_search_index the first start is 0, so this branch is reached
  // only when starts is empty; an empty index answers row 0.
  if (it == starts.begin()) return rows.empty() ? 0 : rows.front();
  return rows[static_cast<std::size_t>(it - starts.begin()) - 1];
}

LocalSearchIndex build_local_search_index(const LanguageNames& names, const CityIndex& index) {
  std::vector<std::pair<std::uint32_t, std::string>> entries;
  entries.reserve(names.cities.size());
  for (const auto& [row, name] : names.cities) entries.emplace_back(row, fold_localized(name));
  // The map's iteration order is unspecified. Rows are unique map keys, so sorting by row alone
  // gives one fixed order for the text.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  LocalSearchIndex local;
  // One closing feed, plus a feed and the name for each entry. For the names "ab" and "cde", 1 + 3
  // + 4 = 8 bytes, giving "\nab\ncde\n".
  std::size_t bytes = 1;
  for (const auto& e : entries) bytes += e.second.size() + 1;
  local.text.reserve(bytes);
  local.starts.reserve(entries.size());
  local.rows.reserve(entries.size());
  for (const auto& [row, folded] : entries) {
    // The recorded start is the feed before the name, so a needle that begins with "\n" lands
    // exactly on a start.
    local.starts.push_back(static_cast<std::uint32_t>(local.text.size()));
    local.rows.push_back(row);
    local.text.push_back('\n');
    local.text.append(folded);
  }
  // The closing feed leaves every name, the last one included, between two feeds.
  local.text.push_back('\n');

  if (!names.countries.empty()) {
    // g is the country group's position in index.country_names. Countries without a localized
    // name, or whose name folds to empty, are left out.
    for (std::size_t g = 0; g < index.country_names.size(); ++g) {
      auto it = names.countries.find(std::string(index.country_names[g]));
      if (it == names.countries.end()) continue;
      std::string folded = fold_localized(it->second);
      if (!folded.empty())
        local.countries.emplace_back(static_cast<std::uint32_t>(g), std::move(folded));
    }
  }
  return local;
}

const LocalSearchIndex* local_search_index_for_code(std::string_view code) {
  // The cache is allocated once and never deleted, so the pointers handed out stay valid for the
  // rest of the run.
  static auto* cache = new PerCodeCache<LocalSearchIndex>;
  const LanguageNames& names = language_names_for_code(code);
  // This check runs before the cache is consulted, so a language without city names never gets an
  // entry built for it.
  if (names.cities.empty()) return nullptr;
  return &cache->get(code, [&names] { return build_local_search_index(names, city_index()); });
}

}  // namespace tav

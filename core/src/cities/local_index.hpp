#pragma once
// The search index of a language's localized city names: one text with an
// entry per name, so a localized search is a substring scan like the main one.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cities/city_index.hpp"
#include "cities/names.hpp"

namespace tav {

struct LocalSearchIndex {
  std::string text;                   // "\n" + each folded name + "\n" ... ends with "\n"
  std::vector<std::uint32_t> starts;  // offset of the line feed before each entry
  std::vector<std::uint32_t> rows;    // table row of each entry, parallel to starts
  // (country group in the city index, folded localized country name)
  std::vector<std::pair<std::uint32_t, std::string>> countries;

  // Table row of the entry holding byte offset pos of text.
  std::uint32_t row_at(std::size_t pos) const;
};

LocalSearchIndex build_local_search_index(const LanguageNames& names, const CityIndex& index);

// The index of the built-in language with this code, built on first need;
// nullptr for a language without localized city names.
const LocalSearchIndex* local_search_index_for_code(std::string_view code);

}  // namespace tav

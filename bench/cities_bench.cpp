// City index build, keystroke searches and the memory the index adds.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "abbr/abbr.hpp"
#include "cities/city_index.hpp"
#include "cities/local_index.hpp"
#include "cities/lookup.hpp"
#include "cities/names.hpp"
#include "cities/search.hpp"
#include "cities/text_scan.hpp"
#include "zone/zone.hpp"
#include "i18n/language.hpp"
#include "embed.hpp"

TAV_EMBEDDED(cities_tsv)
TAV_EMBEDDED(featured_tsv)
TAV_EMBEDDED(extra_zones_txt)

namespace {

using tav::CityIndex;

// Large blocks are mapped on their own and counted apart from the arena.
std::size_t heap_in_use() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The first use pays for the process-wide build and the allocations it keeps.
void BM_FirstUseMemory(benchmark::State& state) {
  // The build only asks whether zones exist, so no zone rules are loaded here.
  std::size_t before_index = heap_in_use();
  const CityIndex& index = tav::city_index();
  std::size_t after_index = heap_in_use();
  tav::language_names_for_code("ar");
  std::size_t after_names = heap_in_use();
  tav::local_search_index_for_code("ar");
  std::size_t after_local = heap_in_use();
  for (auto _ : state) benchmark::DoNotOptimize(index.row_count);
  state.counters["index_KiB"] = static_cast<double>(after_index - before_index) / 1024.0;
  state.counters["search_text_KiB"] = static_cast<double>(index.search_text.size()) / 1024.0;
  state.counters["ar_names_KiB"] = static_cast<double>(after_names - after_index) / 1024.0;
  state.counters["ar_local_index_KiB"] = static_cast<double>(after_local - after_names) / 1024.0;
  state.counters["rows"] = static_cast<double>(index.row_count);
}
BENCHMARK(BM_FirstUseMemory)->Iterations(1);

void BM_IndexBuild(benchmark::State& state) {
  const std::vector<std::string>& abbreviation_zones = tav::abbreviation_zones();
  for (auto _ : state) {
    CityIndex index =
        tav::build_city_index(tav::embedded::cities_tsv(), tav::embedded::featured_tsv(),
                              abbreviation_zones, tav::embedded::extra_zones_txt());
    benchmark::DoNotOptimize(index.search_text.data());
  }
  state.SetLabel("first-use build");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);

// What a first start does before its first frame instead of building the
// index: find the home city of the default state in the table text.
// Berlin's key is found early; New York's key is not its zone's last part, so
// the whole table is read.
void BM_HomeCityWithoutIndex(benchmark::State& state, const char* zone) {
  for (auto _ : state) {
    std::optional<tav::City> city = tav::city_for_zone(zone);
    benchmark::DoNotOptimize(city);
  }
}
BENCHMARK_CAPTURE(BM_HomeCityWithoutIndex, Berlin, "Europe/Berlin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HomeCityWithoutIndex, NewYork, "America/New_York")
    ->Unit(benchmark::kMillisecond);

void BM_LocalIndexBuild(benchmark::State& state) {
  const tav::LanguageNames& names = tav::language_names_for_code("ar");
  const CityIndex& index = tav::city_index();
  for (auto _ : state) {
    tav::LocalSearchIndex local = tav::build_local_search_index(names, index);
    benchmark::DoNotOptimize(local.text.data());
  }
}
BENCHMARK(BM_LocalIndexBuild)->Unit(benchmark::kMillisecond);

std::vector<std::string> keystroke_queries() {
  std::vector<std::string> queries;
  for (std::string word : {"london", "new york", "sao paulo", "tokyo"})
    for (std::size_t n = 1; n <= word.size(); ++n) queries.push_back(word.substr(0, n));
  for (const char* q : {"ist", "gmt", "asia/calcutta", "zzzz",
                        "qwertyuiop asdfghjkl zxcvbnm qwertyuiop asdfghjkl zxcvbnm"})
    queries.emplace_back(q);
  return queries;
}

// Arabic names typed in the Arabic interface: London, Cairo (without teh
// marbuta), Tokyo, Dubai.
const char* const kArabicQueries[] = {
    "\xD9\x84\xD9\x86\xD8\xAF\xD9\x86",
    "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD9\x87",
    "\xD8\xB7\xD9\x88\xD9\x83\xD9\x8A\xD9\x88",
    "\xD8\xAF\xD8\xA8\xD9\x8A",
};

void search(benchmark::State& state, const std::string& query, const char* code) {
  const tav::Language& language = tav::language_by_code(code);
  tav::search_cities_in(query, 7, language);  // first use builds the indexes
  for (auto _ : state) {
    std::vector<tav::City> found = tav::search_cities_in(query, 7, language);
    benchmark::DoNotOptimize(found.data());
  }
}

// Text pasted into the search field: a long block must cost time in
// proportion to its length, not once more for every country.
std::string repeated_to(std::string_view piece, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text.append(piece);
  text.resize(bytes);
  return text;
}

struct LongQuery {
  const char* label;
  std::string text;
  const char* code;
};

std::vector<LongQuery> long_queries() {
  constexpr std::size_t kMiB = 1 << 20;
  return {
      {"en/1MB of \"new york \"", repeated_to("new york ", kMiB), "en"},
      {"en/1MB of \"a\"", std::string(kMiB, 'a'), "en"},
      {"en/256KB of \"london \"", repeated_to("london ", kMiB / 4), "en"},
      {"ar/1MB of \"new york \"", repeated_to("new york ", kMiB), "ar"},
      {"ar/1MB of Arabic words", repeated_to(std::string(kArabicQueries[0]) + " ", kMiB), "ar"},
  };
}

int register_searches() {
  for (const std::string& q : keystroke_queries())
    benchmark::RegisterBenchmark(("BM_Search/en/\"" + q + "\"").c_str(), [q](benchmark::State& s) {
      search(s, q, "en");
    })->Unit(benchmark::kMicrosecond);
  for (const char* q : kArabicQueries)
    benchmark::RegisterBenchmark((std::string("BM_Search/ar/\"") + q + "\"").c_str(),
                                 [q = std::string(q)](benchmark::State& s) { search(s, q, "ar"); })
        ->Unit(benchmark::kMicrosecond);
  for (LongQuery& q : long_queries())
    benchmark::RegisterBenchmark((std::string("BM_SearchLong/") + q.label).c_str(),
                                 [text = std::move(q.text), code = q.code](benchmark::State& s) {
                                   search(s, text, code);
                                   s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations()) *
                                                       static_cast<std::int64_t>(text.size()));
                                 })
        ->Unit(benchmark::kMillisecond);
  return 0;
}
const int registered = register_searches();

}  // namespace

BENCHMARK_MAIN();

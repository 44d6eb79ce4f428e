// Reading the state file at start-up, for lists far longer than anyone keeps:
// the time must grow in step with the file, so that a huge or hostile file
// cannot stall the start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "state/state.hpp"

namespace {

const char* const kZones[] = {"Europe/Berlin",
                              "America/New_York",
                              "Asia/Kolkata",
                              "Asia/Tokyo",
                              "America/Argentina/Buenos_Aires",
                              "Pacific/Chatham"};

tav::AppState state_with_cities(std::size_t count) {
  tav::AppState state;
  state.cities.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    tav::CityEntry city = tav::new_city_entry("City " + std::to_string(i), kZones[i % 6]);
    if (i % 4 == 0) city.tags.push_back({tav::TagKind::Team, "Team " + std::to_string(i % 10)});
    state.cities.push_back(std::move(city));
  }
  return state;
}

// A private folder holding one file, removed at the end of the benchmark.
class BenchFile {
 public:
  BenchFile() {
    std::string folder = (std::filesystem::temp_directory_path() / "tav-bench-XXXXXX").string();
    if (::mkdtemp(folder.data())) folder_ = folder;
  }
  ~BenchFile() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  BenchFile(const BenchFile&) = delete;
  BenchFile& operator=(const BenchFile&) = delete;
  bool ok() const { return !folder_.empty(); }
  std::filesystem::path path() const { return folder_ / "state.json"; }

 private:
  std::filesystem::path folder_;
};

void load_repeatedly(benchmark::State& bench, const std::filesystem::path& path,
                     std::size_t count) {
  const auto bytes = std::filesystem::file_size(path);
  for (auto _ : bench) {
    std::optional<tav::AppState> loaded = tav::load_state(path);
    if (!loaded || loaded->cities.size() != count) bench.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * bytes));
}

// The file as the program saves it (indented, every fourth city tagged):
// 10k, 40k and 100k cities, the last about 11 MB.
void BM_LoadStateFile(benchmark::State& bench) {
  const auto count = static_cast<std::size_t>(bench.range(0));
  const BenchFile file;
  if (!file.ok() || tav::save_state(state_with_cities(count), file.path())) {
    bench.SkipWithError("no file to read");
    return;
  }
  load_repeatedly(bench, file.path(), count);
}
BENCHMARK(BM_LoadStateFile)->Arg(10'000)->Arg(40'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The same cities on one line without tags, as a hand-made or hostile file
// would hold them: 100k cities in about 4 MB.
void BM_LoadCompactStateFile(benchmark::State& bench) {
  const auto count = static_cast<std::size_t>(bench.range(0));
  const BenchFile file;
  std::string text = "{\"cities\":[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    text += "{\"name\":\"City " + std::to_string(i) + "\",\"zone\":\"" + kZones[i % 6] + "\"}";
  }
  text += "]}";
  if (!file.ok() || !(std::ofstream(file.path(), std::ios::binary) << text)) {
    bench.SkipWithError("no file to read");
    return;
  }
  load_repeatedly(bench, file.path(), count);
}
BENCHMARK(BM_LoadCompactStateFile)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

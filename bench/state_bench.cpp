// Reading the state file at start-up, for lists far longer than anyone keeps:
// the time must grow in step with the file, so that a huge or hostile file
// cannot stall the start.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "state/state.hpp"

namespace {

const char* const kZones[] = {"Europe/Berlin", "America/New_York", "Asia/Kolkata", "Asia/Tokyo",
                              "America/Argentina/Buenos_Aires", "Pacific/Chatham"};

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

// Cities: 10k, 40k and 100k (about 4 MB); the file is saved once and then read.
void BM_LoadStateFile(benchmark::State& bench) {
  const auto count = static_cast<std::size_t>(bench.range(0));
  std::string folder = (std::filesystem::temp_directory_path() / "tav-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) {
    bench.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path path = std::filesystem::path(folder) / "state.json";
  if (tav::save_state(state_with_cities(count), path)) {
    bench.SkipWithError("save failed");
    return;
  }
  const auto bytes = std::filesystem::file_size(path);
  for (auto _ : bench) {
    std::optional<tav::AppState> loaded = tav::load_state(path);
    if (!loaded || loaded->cities.size() != count) bench.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * bytes));
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadStateFile)->Arg(10'000)->Arg(40'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

/*
 * Replays every seed file in the time-query fuzz corpus through the fuzz entry point, so a seed
 * that makes it abort fails an ordinary test run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

TEST(TimeQueryFuzzCorpus, EverySeedRunsClean) {
  const char* root = std::getenv("TAV_SOURCE_ROOT");
  // Without the source root there is no corpus path to read.
  ASSERT_NE(root, nullptr);
  const std::filesystem::path corpus =
      std::filesystem::path(root) / "core/src/time_query/fuzz/corpus";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++seeds;
  }
  // Catches an empty corpus folder, which would otherwise pass with nothing replayed.
  EXPECT_GT(seeds, 0);
}

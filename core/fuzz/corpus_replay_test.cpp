/*
 * Replays each fuzz target's saved seeds as a parameterized test: the target list becomes name and
 * function pairs, and each test instance reads every file in core/fuzz/corpus/<name> below
 * TAV_SOURCE_ROOT as raw bytes and feeds it to that target.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_target_list.hpp"
#include "targets.hpp"

namespace tav::fuzz {
namespace {

struct Target {
  const char* name;  // also the folder of its seeds under core/fuzz/corpus
  void (*run)(std::string_view);
};

// Each list entry expands to a braced pair whose stringized name is both the corpus folder and the
// test's name suffix.
#define TAV_FUZZ_TARGET(name) {#name, name},
constexpr Target kTargets[] = {TAV_FUZZ_TARGETS};
#undef TAV_FUZZ_TARGET

class FuzzCorpus : public testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, EverySeedRunsClean) {
  const char* root = std::getenv("TAV_SOURCE_ROOT");
  ASSERT_NE(root, nullptr);
  const std::filesystem::path corpus =
      std::filesystem::path(root) / "core/fuzz/corpus" / GetParam().name;
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    GetParam().run(bytes);
    ++seeds;
  }
  // A folder with no seeds fails, so a target cannot pass by having nothing to replay.
  EXPECT_GT(seeds, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tav::fuzz

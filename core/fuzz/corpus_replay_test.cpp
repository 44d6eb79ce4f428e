#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "targets.hpp"

namespace tav::fuzz {
namespace {

struct Target {
  const char* name;  // also the folder of its seeds under core/fuzz/corpus
  void (*run)(std::string_view);
};

constexpr Target kTargets[] = {
    {"state_file", state_file},         {"lang_file", lang_file},
    {"strict_json", strict_json},       {"fold", fold},
    {"search_en", search_en},           {"search_ar", search_ar},
    {"time_query", time_query},         {"copy_text", copy_text},
    {"share_link", share_link},         {"names_file", names_file},
    {"city_table", city_table},         {"abbreviations", abbreviations},
    {"environment", environment},       {"scrub", scrub},
    {"install_record", install_record},
};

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
  EXPECT_GT(seeds, 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tav::fuzz

#pragma once
// Access to data files linked into the executable (see tools/embed.py).
// TAV_EMBEDDED(abbreviations_json) declares tav::embedded::abbreviations_json(),
// returning the file's bytes; the name is the file name with every character
// other than a letter or digit made '_'.
#include <string_view>

#define TAV_EMBEDDED(name)                                                                \
  extern "C" const char tav_embed_##name##_start[];                                       \
  extern "C" const char tav_embed_##name##_end[];                                         \
  namespace tav::embedded {                                                               \
  inline std::string_view name() {                                                        \
    return {tav_embed_##name##_start,                                                     \
            static_cast<std::size_t>(tav_embed_##name##_end - tav_embed_##name##_start)}; \
  }                                                                                       \
  }

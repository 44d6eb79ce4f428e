#pragma once
// The fuzz targets: one function per reader or writer of outside input, fed
// with arbitrary bytes. Each stops the process (a trap) when an invariant of
// its subject breaks, so libFuzzer and the corpus replay both see the fault.
//
// scripts/fuzz builds each one alone as a libFuzzer program (fuzzer_main.cpp);
// the ordinary test run replays every committed seed corpus through them.
#include <glib.h>

#include <string>
#include <string_view>

namespace tav::fuzz {

void state_file(std::string_view input);
void lang_file(std::string_view input);
void strict_json(std::string_view input);
void fold(std::string_view input);
void search_en(std::string_view input);
void search_ar(std::string_view input);
void time_query(std::string_view input);
void copy_text(std::string_view input);
void share_link(std::string_view input);
void names_file(std::string_view input);
void city_table(std::string_view input);
void abbreviations(std::string_view input);
void environment(std::string_view input);
void scrub(std::string_view input);
void install_record(std::string_view input);

// Valid UTF-8, U+0000 included (JSON may spell it "\u0000"), which
// g_utf8_validate would call invalid when a length is given.
inline bool is_utf8(std::string_view text) {
  std::string copy(text);
  for (char& c : copy)
    if (c == '\0') c = ' ';
  return g_utf8_validate(copy.data(), static_cast<gssize>(copy.size()), nullptr);
}

// Traps when `holds` is false: a failed invariant must look like a crash.
inline void require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace tav::fuzz

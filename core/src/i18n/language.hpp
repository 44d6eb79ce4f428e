#pragma once
// The built-in languages, the language the environment asks for, and the
// language current for the calling thread.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/lang_file.hpp"

namespace tav {

// One built-in language. Built once with the language list and never freed,
// so a reference or pointer to it stays valid for the life of the process.
// Localized names and the localized city index are kept by the cities module,
// keyed by the record's address or code.
struct Language {
  LangFile file;
  std::string shortLabel;  // `short`, or the code in upper case when that is empty
  bool rtl = false;        // `dir` is exactly "rtl"
  std::size_t index = 0;   // position in languages()

  const std::string& code() const { return file.language.code; }
};

// Builds a language record from the text of its file; nullopt with the
// reader's error in `error` when the file does not read.
std::optional<Language> make_language(std::string_view file_text, std::string* error);

// Every built-in language: English first, the others by English name.
const std::vector<const Language*>& languages();

// Stops the program when no built-in language has the code "en".
const Language& english_language();

// "auto" and unknown codes give detect_language().
const Language& language_by_code(std::string_view code);

// The first built-in language the environment's locale variables name, else English.
const Language& detect_language();

// The built-in language whose code is the locale's language part, if any.
const Language* language_for_locale(std::string_view locale);

// The language part of a locale name: "ar_EG.UTF-8" gives "ar".
std::string normalize_locale(std::string_view locale);

// The values of the named environment variables, in order; a variable that is
// unset or not valid UTF-8 gives nullopt.
std::vector<std::optional<std::string>> read_locale_vars(std::span<const char* const> names);

// Walks the values in order, each split at ':', and returns the first
// language a part names; nullptr when none does.
const Language* next_locale_language(std::span<const std::optional<std::string>> values);

// The thread's current language; nullptr means English.
const Language*& current_language_cell();
// The thread's current language, English when none is set.
const Language& current_language();
void set_current_language(const Language& language);

}  // namespace tav

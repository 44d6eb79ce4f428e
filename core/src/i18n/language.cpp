/*
 * Builds the list of built-in languages from the embedded language files, picks a language from
 * the environment's locale variables, and keeps a current language for each thread. The list is
 * made once, on the first call to languages(): each record comes from make_language, is sorted,
 * numbered with its position and kept for the life of the process, so every lookup hands out
 * references into it. Detection reads the locale variables, splits each value at ':' and takes the
 * first part whose language part is a built-in code. The current language is a thread_local
 * pointer, where null means English.
 */
#include "i18n/language.hpp"

#include <algorithm>
#include <cstdlib>

#include <glib.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "cities/fold.hpp"
#include "embed.hpp"
#include "zone/fatal.hpp"

TAV_EMBEDDED(en_json)
TAV_EMBEDDED(ar_json)

namespace tav {
namespace {

// Example: "xé" gives "XÉ", and under a Turkish default locale "it" still gives "IT" rather than a
// dotted capital.
std::string unicode_upper(std::string_view text) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toUpper(icu::Locale::getRoot())  // the same label under every user locale
      .toUTF8String(out);
  return out;
}

// The built-in table, in the order the files are linked; the list sorts it.
std::vector<const Language*>* build_languages() {
  const std::string_view files[] = {embedded::ar_json(), embedded::en_json()};
  auto* list = new std::vector<const Language*>();
  for (std::string_view text : files) {
    std::string error;
    std::optional<Language> language = make_language(text, &error);
    // A bundled file that fails to read stops the program here, so the list never holds a partial
    // set.
    if (!language) fatal_invariant("a valid shared/i18n language file: " + error);
    list->push_back(new Language(std::move(*language)));
  }
  // English sorts first and the rest by English name; stable_sort keeps link order among equal
  // names. Sorting comes before numbering so each index is the final position.
  std::stable_sort(list->begin(), list->end(), [](const Language* a, const Language* b) {
    const bool a_en = a->code() == "en";
    const bool b_en = b->code() == "en";
    if (a_en != b_en) return a_en;
    return a->file.language.englishName < b->file.language.englishName;
  });
  // The const_cast touches only records this function just allocated, before the list is handed
  // out as const.
  for (std::size_t i = 0; i < list->size(); ++i) const_cast<Language*>((*list)[i])->index = i;
  return list;
}

thread_local const Language* t_current_language = nullptr;

}  // namespace

std::optional<Language> make_language(std::string_view file_text, std::string* error) {
  LangFileRead read = read_lang_file(file_text);
  if (!read.file) {
    if (error) *error = std::move(read.error);
    return std::nullopt;
  }
  Language language;
  language.file = std::move(*read.file);
  const LangInfo& info = language.file.language;
  language.rtl = info.dir == "rtl";
  language.shortLabel = info.shortName.empty() ? unicode_upper(info.code) : info.shortName;
  return language;
}

const std::vector<const Language*>& languages() {
  // A function-local static is built on first use, exactly once even when several threads call,
  // and is never deleted.
  static const std::vector<const Language*>* list = build_languages();
  return *list;
}

const Language& english_language() {
  static const Language* english = [] {
    for (const Language* language : languages()) {
      if (language->code() == "en") return language;
    }
    fatal_invariant("shared/i18n/en.json is bundled");
  }();
  return *english;
}

std::string normalize_locale(std::string_view locale) {
  // The name is cut at the first '-', '.', '@' or '_' before trimming and lowering: "en-US" keeps
  // "en", "sr@latin" keeps "sr", and a name with none of these is kept whole.
  std::string_view part = locale.substr(0, std::min(locale.find_first_of("-.@_"), locale.size()));
  std::string out(trim_white_space(part));
  for (char& c : out) {
    // Only ASCII letters are lowered, so "ÄR" becomes "Är".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// "C" normalizes to "c", which matches no code, so the result is nullptr.
const Language* language_for_locale(std::string_view locale) {
  const std::string code = normalize_locale(locale);
  for (const Language* language : languages()) {
    if (language->code() == code) return language;
  }
  return nullptr;
}

std::vector<std::optional<std::string>> read_locale_vars(std::span<const char* const> names) {
  std::vector<std::optional<std::string>> values;
  values.reserve(names.size());
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // Values that are not valid UTF-8 become nullopt, so the later steps only ever see UTF-8 text.
    if (value && g_utf8_validate(value, -1, nullptr))
      values.emplace_back(value);
    else
      values.emplace_back(std::nullopt);
  }
  return values;
}

const Language* next_locale_language(std::span<const std::optional<std::string>> values) {
  for (const std::optional<std::string>& value : values) {
    if (!value) continue;
    std::string_view rest = *value;
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view part = rest.substr(0, colon);
      // Empty parts from leading, doubled or trailing colons are skipped: "::fr:" tries only "fr".
      if (!part.empty()) {
        if (const Language* language = language_for_locale(part)) return language;
      }
      // The last part has no colon after it, and substr with npos already took the rest, so the
      // walk of this value ends.
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return nullptr;
}

const Language& detect_language() {
  // Walked in this order on purpose: a LANGUAGE list wins even over LC_ALL.
  static constexpr const char* kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  const std::vector<std::optional<std::string>> values = read_locale_vars(kVars);
  if (const Language* language = next_locale_language(values)) return *language;
  return english_language();
}

const Language& language_by_code(std::string_view code) {
  // Unknown codes fall through to detection as well: with LANG set to "ar_EG.UTF-8", "de" gives
  // Arabic.
  if (code != "auto") {
    for (const Language* language : languages()) {
      if (language->code() == code) return *language;
    }
  }
  return detect_language();
}

// The thread_local pointer itself is returned, so callers can also clear it back to English with
// nullptr.
const Language*& current_language_cell() { return t_current_language; }

const Language& current_language() {
  return t_current_language ? *t_current_language : english_language();
}

void set_current_language(const Language& language) { t_current_language = &language; }

}  // namespace tav

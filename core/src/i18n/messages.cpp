/*
 * Turns a message key and named arguments into text. The key is looked up in the given language
 * and then in English, the argument "n" picks a plural form through that language's rules, and
 * fill_template puts argument values into the "{name}" placeholders. tr uses the thread's current
 * language, and lookup_text gives the text unfilled. A plural category comes from walking the
 * rules in order and taking the first whose conditions all hold, with "other" when none does.
 */
#include "i18n/messages.hpp"

#include <charconv>

namespace tav {
namespace {

// The argument "n" as a signed 64-bit number; anything that is not one counts as 0.
std::int64_t plural_number(Args args) {
  // Only the first argument named n is read: "+7" gives 7, while "+-7" and "" give 0.
  for (const Arg& arg : args) {
    if (arg.name != "n") continue;
    std::string_view digits = arg.value;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    // from_chars would take a second sign after the '+'; only digits may follow.
    if (digits.empty() || (arg.value.front() == '+' && digits.front() == '-')) return 0;
    std::int64_t n = 0;
    // Overflow sets ec and trailing text leaves end short, so "99999999999999999999" and "3 " both
    // count as 0.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return n;
  }
  return 0;
}

const StrValue* find_message(const Language& language, std::string_view key) {
  const auto& strings = language.file.strings;
  const auto it = strings.find(key);
  return it == strings.end() ? nullptr : &it->second;
}

bool in_range(std::uint64_t value, const IntRange& range) {
  // value is below 100, so it fits the signed comparison.
  const auto v = static_cast<std::int64_t>(value);
  return range.low <= v && v <= range.high;
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string_view plural_category(std::int64_t n, const Language& language) {
  // The magnitude in unsigned arithmetic, so the most negative number has one too.
  const std::uint64_t a =
      n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  // Rules are tried in file order and the first match wins. Worked example: n = -112 gives a =
  // 112, a % 10 = 2 and a % 100 = 12, so a rule with mod10 2..4 and notMod100 12..14 is skipped at
  // its notMod100 test.
  for (const PluralRule& rule : language.file.plural) {
    if (rule.is) {
      bool listed = false;
      for (std::int64_t value : *rule.is)
        listed = listed || (value >= 0 && static_cast<std::uint64_t>(value) == a);
      if (!listed) continue;
    }
    if (rule.mod10 && !in_range(a % 10, *rule.mod10)) continue;
    if (rule.mod100 && !in_range(a % 100, *rule.mod100)) continue;
    if (rule.notMod100 && in_range(a % 100, *rule.notMod100)) continue;
    return rule.category;
  }
  return "other";
}

std::string_view plural_form(const StrValue& value, std::int64_t n, const Language& language) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const auto& forms = std::get<PluralForms>(value);
  auto it = forms.find(plural_category(n, language));
  // A category the message does not spell out falls back to its "other" form, and then to empty
  // text.
  if (it == forms.end()) it = forms.find("other");
  return it == forms.end() ? std::string_view() : std::string_view(it->second);
}

std::string_view lookup_text(const Language& language, std::string_view key) {
  const StrValue* value = find_message(language, key);
  if (!value) value = find_message(english_language(), key);
  if (!value) return {};
  if (const auto* text = std::get_if<std::string>(value)) return *text;
  const auto& forms = std::get<PluralForms>(*value);
  const auto it = forms.find("other");
  return it == forms.end() ? std::string_view() : std::string_view(it->second);
}

std::string tr_in(const Language& language, std::string_view key, Args args) {
  const std::int64_t n = plural_number(args);
  // The fallback is per key: a message the language has keeps that
  // language's plural rules even when a form is missing.
  if (const StrValue* value = find_message(language, key))
    return fill_template(plural_form(*value, n, language), args);
  const Language& english = english_language();
  if (const StrValue* value = find_message(english, key))
    return fill_template(plural_form(*value, n, english), args);
  // With the key in neither language, the key itself is returned, unfilled.
  return std::string(key);
}

std::string tr(std::string_view key, Args args) { return tr_in(current_language(), key, args); }

std::string fill_template(std::string_view text, Args args) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    if (open == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    std::size_t end = open + 1;
    while (end < text.size() && is_name_char(text[end])) ++end;
    // A placeholder is '{', one or more name characters and '}'; "{}", "{ x}" and an unclosed "{x"
    // do not count.
    if (end > open + 1 && end < text.size() && text[end] == '}') {
      const std::string_view name = text.substr(open + 1, end - open - 1);
      const Arg* found = nullptr;
      for (const Arg& arg : args) {
        if (arg.name == name) {
          found = &arg;
          break;
        }
      }
      // A found value is appended without being scanned, so a value holding "{n}" stays literal;
      // an unknown name is copied back with its braces.
      if (found)
        out.append(found->value);
      else
        out.append(text.substr(open, end - open + 1));
      i = end + 1;
    } else {
      // Only the brace is copied and the scan resumes after it, so with n = 3, "{{n}" gives "{3}".
      out.push_back('{');
      i = open + 1;
    }
  }
  return out;
}

}  // namespace tav

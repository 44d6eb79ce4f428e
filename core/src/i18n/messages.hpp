#pragma once
// Message lookup with English as the per-key fallback, plural forms, and the
// filling of named placeholders such as "{name}" in messages and templates.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/language.hpp"

namespace tav {

// One named argument; numbers are passed as decimal text. The argument named
// "n" also selects the plural form.
struct Arg {
  std::string_view name;
  std::string value;
};

// A borrowed view of arguments, from a braced list or a vector:
//   tr("copy.toast", {{"n", "3"}})
class Args {
 public:
  Args() = default;
  // The list's elements live until the end of the caller's full expression,
  // as long as any call taking Args.
  Args(std::initializer_list<Arg> list) : list_(list) {}
  Args(const std::vector<Arg>& list) : vector_(&list) {}
  const Arg* begin() const { return vector_ ? vector_->data() : list_.begin(); }
  const Arg* end() const { return vector_ ? vector_->data() + vector_->size() : list_.end(); }

 private:
  std::initializer_list<Arg> list_;
  const std::vector<Arg>* vector_ = nullptr;
};

// The key's text in the thread's current language (English when none is set).
std::string tr(std::string_view key, Args args = {});
// The key's text in `language`, else in English, else the key itself; the
// plural form follows the argument "n" and placeholders are filled.
std::string tr_in(const Language& language, std::string_view key, Args args = {});
// The key's plain text, unfilled; a plural message gives its "other" form and
// a key known to neither language the empty text.
std::string_view lookup_text(const Language& language, std::string_view key);

std::string_view plural_form(const StrValue& value, std::int64_t n, const Language& language);
std::string_view plural_category(std::int64_t n, const Language& language);

// Replaces each "{name}" that has an argument, in one pass; values are not
// filled again, and unknown placeholders and stray braces stay as they are.
std::string fill_template(std::string_view text, Args args = {});

}  // namespace tav

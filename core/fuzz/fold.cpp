// The search-key folds on arbitrary bytes: each is idempotent and gives valid
// UTF-8 whatever it is fed; the key form holds only its own alphabet.
#include <glib.h>

#include <string>

#include "cities/fold.hpp"
#include "targets.hpp"

namespace tav::fuzz {
namespace {

bool valid_utf8(std::string_view text) {
  return g_utf8_validate_len(text.data(), static_cast<gsize>(text.size()), nullptr);
}

// Lower-case ASCII letters and digits in words joined by single spaces.
bool is_key_form(std::string_view key) {
  if (key.empty()) return true;
  if (key.front() == ' ' || key.back() == ' ') return false;
  char previous = '\0';
  for (char c : key) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!kept && !(c == ' ' && previous != ' ')) return false;
    previous = c;
  }
  return true;
}

}  // namespace

void fold(std::string_view input) {
  const std::string key = fold_key(input);
  require(is_key_form(key));
  require(fold_key(key) == key);

  const std::string localized = fold_localized(input);
  require(valid_utf8(localized));
  require(fold_localized(localized) == localized);

  const std::string lower = lower_full(input);
  require(valid_utf8(lower));

  const std::string_view trimmed = trim_white_space(input);
  require(trimmed.empty() || (trimmed.data() >= input.data() &&
                              trimmed.data() + trimmed.size() <= input.data() + input.size()));
  require(trim_white_space(trimmed) == trimmed);
}

}  // namespace tav::fuzz

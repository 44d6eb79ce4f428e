#pragma once
// The two folded forms that city search compares texts in.
//
// fold_key: lower-case ASCII letters, digits and single spaces, the form of
// the city table's key and alias columns. fold_localized: a gentle form for
// names in other scripts (Arabic) that keeps the script and only evens out
// case and spelling variants. Neither depends on the process locale.
#include <string>
#include <string_view>

namespace tav {

std::string fold_key(std::string_view text);

std::string fold_localized(std::string_view text);

// Appends the folded form of one (already lower-cased) character to out.
void fold_arabic_char(char32_t c, std::string& out);

// Full Unicode lower case, character by character, whatever the locale.
std::string lower_full(std::string_view text);

// The text without Unicode White_Space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace tav

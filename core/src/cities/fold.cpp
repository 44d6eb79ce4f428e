/*
 * Folds text for city search without depending on the process locale. GLib validates, decodes,
 * encodes and normalizes UTF-8, and ICU supplies case mapping and the White_Space property.
 * fold_key lower-cases plain ASCII directly; other text is decomposed to NFD, stripped of
 * combining diacritical marks and cut down to a–z and 0–9, which KeyWriter joins with single
 * spaces. fold_localized and lower_full share for_each_lower, a full lower-case pass that repairs
 * malformed UTF-8 first, and fold_localized then evens out Arabic spellings one character at a
 * time.
 */
#include "cities/fold.hpp"

#include <glib.h>
#include <unicode/uchar.h>

#include <memory>

namespace tav {
namespace {

// Frees GLib-allocated strings with g_free whenever their owner leaves scope.
struct GFreeDeleter {
  void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFreeDeleter>;

constexpr char32_t kDotlessCapitalIWithDot = 0x0130;  // İ: its full lower case is two characters
constexpr char32_t kCombiningDotAbove = 0x0307;

bool is_ascii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// Replaces malformed UTF-8 with U+FFFD so the decoders below never stall;
// returns the text unchanged (no copy) when it is already valid.
std::string_view ensure_valid(std::string_view text, GString_& holder) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  // The returned view points into holder's buffer, so callers keep holder alive for as long as
  // they read the view.
  holder.reset(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return holder.get();
}

void append_utf8(char32_t c, std::string& out) {
  char buf[6];
  int n = g_unichar_to_utf8(static_cast<gunichar>(c), buf);
  out.append(buf, static_cast<std::size_t>(n));
}

// u_tolower is ICU's locale-independent simple mapping; the one character whose
// full mapping differs from it is U+0130, handled by the callers.
char32_t lower_simple(char32_t c) {
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

// Hands each character of the text's full lower case to visit.
template <class Visit>
void for_each_lower(std::string_view text, Visit visit) {
  GString_ holder;
  std::string_view valid = ensure_valid(text, holder);
  const gchar* end = valid.data() + valid.size();
  for (const gchar* p = valid.data(); p < end; p = g_utf8_next_char(p)) {
    char32_t c = g_utf8_get_char(p);
    if (c == kDotlessCapitalIWithDot) {
      visit(U'i');
      visit(kCombiningDotAbove);
    } else {
      visit(lower_simple(c));
    }
  }
}

class KeyWriter {
 public:
  explicit KeyWriter(std::string& out) : out_(out) {}
  // Any character other than a–z or 0–9 only marks a pending space, and only once something has
  // been written, so leading, repeated and trailing separators vanish: "  Zürich!! " gives
  // "zurich".
  void put(char32_t c) {
    bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!kept) {
      separator_ = !out_.empty();
      return;
    }
    if (separator_) out_.push_back(' ');
    separator_ = false;
    out_.push_back(static_cast<char>(c));
  }

 private:
  std::string& out_;
  bool separator_ = false;
};

}  // namespace

std::string fold_key(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  KeyWriter writer(out);
  if (is_ascii(text)) {
    for (char ch : text) {
      char32_t c = static_cast<unsigned char>(ch);
      if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
      writer.put(c);
    }
    return out;
  }
  GString_ holder;
  std::string_view valid = ensure_valid(text, holder);
  // NFD splits an accented letter into its base and marks, for example ã into a and U+0303, which
  // the loop below drops, so São becomes sao.
  GString_ nfd(g_utf8_normalize(valid.data(), static_cast<gssize>(valid.size()), G_NORMALIZE_NFD));
  if (!nfd) return out;
  for (const gchar* p = nfd.get(); *p; p = g_utf8_next_char(p)) {
    char32_t c = g_utf8_get_char(p);
    // Only the combining diacritical marks block is skipped; other non-ASCII letters and marks
    // reach KeyWriter and act as separators.
    if (c >= 0x0300 && c <= 0x036F) continue;
    writer.put(c == kDotlessCapitalIWithDot ? U'i' : lower_simple(c));
  }
  return out;
}

void fold_arabic_char(char32_t c, std::string& out) {
  // Arabic vowel marks U+064B–U+065F and superscript alef U+0670 are dropped; the alef variants
  // become plain alef, teh marbuta becomes heh and alef maksura becomes yeh.
  if ((c >= 0x064B && c <= 0x065F) || c == 0x0670) return;
  switch (c) {
    case 0x0622:
    case 0x0623:
    case 0x0625:
    case 0x0671:
      append_utf8(0x0627, out);
      return;
    case 0x0629:
      append_utf8(0x0647, out);
      return;
    case 0x0649:
      append_utf8(0x064A, out);
      return;
    default:
      append_utf8(c, out);
  }
}

std::string fold_localized(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_lower(text, [&out](char32_t c) { fold_arabic_char(c, out); });
  return out;
}

std::string lower_full(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_lower(text, [&out](char32_t c) { append_utf8(c, out); });
  return out;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t first = text.size();
  std::size_t last_end = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Malformed or truncated bytes come back as GLib's negative codes, which as unsigned values
    // exceed 0x10FFFF and fail the check below.
    gunichar c = g_utf8_get_char_validated(text.data() + i, static_cast<gssize>(text.size() - i));
    std::size_t len = 1;
    bool space = false;
    if (c < 0x110000) {  // malformed bytes (negative codes) count as text, one byte each
      len = static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(text[i])]);
      space = u_isUWhiteSpace(static_cast<UChar32>(c));
    }
    if (!space) {
      if (first == text.size()) first = i;
      // last_end is one past the last non-space character, so " a b " gives first 1 and last_end
      // 4, which is "a b".
      last_end = i + len;
    }
    i += len;
  }
  // Empty or all-space text leaves first at the end and yields an empty view.
  if (first == text.size()) return {};
  return text.substr(first, last_end - first);
}

}  // namespace tav

// The copy writers fed with arbitrary city names: every format in both
// languages. Valid names give valid UTF-8, and the HTML form holds no markup
// but the writer's own: a name with markup characters is always escaped.
#include <glib.h>

#include <string>

#include "cities_input.hpp"
#include "copy/copy_text.hpp"
#include "targets.hpp"

namespace tav::fuzz {
namespace {

bool valid_utf8(std::string_view text) {
  return g_utf8_validate_len(text.data(), static_cast<gsize>(text.size()), nullptr);
}

// Every "<" opens one of the writer's tags, a link's address holds no quote,
// and no ">" or quote stands outside a tag.
bool only_own_markup(std::string_view html) {
  static constexpr std::string_view kTags[] = {"<b>",    "</b>", "<br>", "<div dir=\"rtl\">",
                                               "</div>", "</a>"};
  constexpr std::string_view kLinkOpen = "<a href=\"";
  std::size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '>' || c == '"') return false;
    if (c != '<') {
      ++i;
      continue;
    }
    const std::string_view rest = html.substr(i);
    bool known = false;
    for (std::string_view tag : kTags) {
      if (rest.starts_with(tag)) {
        i += tag.size();
        known = true;
        break;
      }
    }
    if (known) continue;
    if (!rest.starts_with(kLinkOpen)) return false;
    const std::size_t quote = rest.find('"', kLinkOpen.size());
    if (quote == std::string_view::npos || quote + 1 >= rest.size() || rest[quote + 1] != '>')
      return false;
    const std::string_view address = rest.substr(kLinkOpen.size(), quote - kLinkOpen.size());
    if (address.find_first_of("<>") != std::string_view::npos) return false;
    i += quote + 2;
  }
  return true;
}

}  // namespace

void copy_text(std::string_view input) {
  CitiesInput parsed = read_cities_input(input, 12);
  if (parsed.cities.empty()) return;
  const std::uint8_t knob = parsed.knob;
  constexpr Instant kStart = 1'767'600'000'000;  // Monday 2026-01-05T08:00Z
  AppState state;
  state.cities = parsed.cities;
  state.home = knob % state.cities.size();
  state.hour12 = (knob & 0x10) != 0;
  Engine engine = make_engine(std::move(state), kStart);
  const Instant start = kStart + (knob >> 5) * 7 * kMsPerHour;
  const Instant end = start + (1 + knob % 3) * kMsPerHour - ((knob & 0x08) ? 30 * kMsPerMinute : 0);
  engine.selection = Selection{start, end, (knob >> 2) % engine.state.cities.size()};

  bool names_valid = true;
  for (const CityEntry& city : engine.state.cities)
    names_valid = names_valid && valid_utf8(city.name);

  const Language& language = (knob & 1) != 0 ? language_by_code("ar") : english_language();
  for (CopyFormat format : {CopyFormat::full, CopyFormat::oneLine, CopyFormat::calendar}) {
    const std::optional<CopyText> copy = copy_text_with_link(engine, format, kStart, language);
    if (!copy) continue;
    require(copy->cities <= engine.state.cities.size());
    require(copy->html.has_value() == (format == CopyFormat::full));
    if (names_valid) require(valid_utf8(copy->text) && (!copy->html || valid_utf8(*copy->html)));
    if (copy->html) require(only_own_markup(*copy->html));
  }
}

}  // namespace tav::fuzz

// What the program reads from its environment: the locale variables that
// choose the language, TZ and the /etc/localtime link target that name the
// system's zone, XDG_CONFIG_HOME and HOME that give the state path, and the
// home folders and names the crash-report scrubber removes.
//
// The input is NUL-separated fields: LANGUAGE, LC_ALL, LC_MESSAGES, LANG, TZ,
// a link target, XDG_CONFIG_HOME, HOME, USER. A field that is missing leaves
// its variable unset; a field starting with byte 0x01 unsets it too.
#include <glib.h>
#include <stdlib.h>

#include <array>
#include <string>

#include "i18n/language.hpp"
#include "scrub.hpp"
#include "state/state.hpp"
#include "targets.hpp"
#include "zone/zone.hpp"
#include "zone/zone_source.hpp"

namespace tav::fuzz {
namespace {

constexpr std::array<const char*, 9> kVariables = {
    "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "TZ", nullptr, "XDG_CONFIG_HOME", "HOME", "USER"};
constexpr std::size_t kTz = 4;
constexpr std::size_t kLinkTarget = 5;
constexpr std::size_t kConfig = 6;

// Each distinct identifier looked up stays in the zone cache for the rest of
// the process, so TZ values are kept to few distinct ones: short raw values,
// or a known zone chosen by a longer one, behind the field's leading colons.
std::string bounded_tz(std::string_view field) {
  std::size_t colons = 0;
  while (colons < field.size() && field[colons] == ':') ++colons;
  std::string_view rest = field.substr(colons);
  std::string value(field.substr(0, std::min<std::size_t>(colons, 3)));
  if (rest.size() <= 3) {
    value += rest;
  } else {
    static const std::array kKnown = {"Europe/Paris", "Asia/Kolkata", "America/Los_Angeles",
                                      "UTC",          "Etc/GMT+5",    "Mars/Olympus",
                                      "localtime"};
    value += kKnown[static_cast<unsigned char>(rest[0]) % kKnown.size()];
  }
  return value;
}

}  // namespace

void environment(std::string_view input) {
  std::array<std::optional<std::string>, kVariables.size()> fields;
  for (std::size_t i = 0; i < fields.size() && !input.empty(); ++i) {
    const std::size_t end = input.find('\0');
    const std::string_view field = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    if (field.starts_with('\1')) continue;
    fields[i] = std::string(field);
  }
  if (fields[kTz]) fields[kTz] = bounded_tz(*fields[kTz]);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (kVariables[i] == nullptr) continue;
    if (fields[i])
      ::setenv(kVariables[i], fields[i]->c_str(), 1);
    else
      ::unsetenv(kVariables[i]);
  }

  // The language: the first built-in one a locale part names, else English.
  const Language& language = detect_language();
  bool listed = false;
  for (const Language* known : languages()) listed = listed || known == &language;
  require(listed);
  for (std::size_t i = 0; i < 4; ++i) {
    if (!fields[i]) continue;
    const std::string code = normalize_locale(*fields[i]);
    for (char c : code) require(!(c >= 'A' && c <= 'Z'));
  }

  // The system's zone: always one that resolves; TZ wins when it resolves.
  const std::string zone = system_zone_name();
  require(!zone.empty() && zone_lookup(zone).has_value());
  if (fields[kTz] && g_utf8_validate(fields[kTz]->data(), -1, nullptr)) {
    std::string_view rest = *fields[kTz];
    while (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    if (!rest.empty() && zone_lookup(rest)) require(zone == rest);
  }
  if (fields[kLinkTarget]) {
    const std::string& target = *fields[kLinkTarget];
    const std::string_view name = zone_name_from_link_target(target);
    require(name.empty() || std::string_view(target).ends_with(name));
    require(name.empty() || target.find("zoneinfo/") != std::string::npos);
    // Only an identifier of IANA shape may reach the zone files.
    if (!is_safe_zone_id(name)) require(name.empty() || !zone_resolves(name));
  }

  // The state path: always ".../tavimoren/state.json", under an absolute
  // XDG_CONFIG_HOME when one is given.
  const std::filesystem::path path = state_path();
  require(path.filename() == "state.json" && path.parent_path().filename() == "tavimoren");
  if (fields[kConfig] && fields[kConfig]->starts_with('/'))
    require(path.native().starts_with(*fields[kConfig]));

  // What the scrubber takes from the environment.
  for (const std::string& home : collect_home_dirs()) require(home.size() > 1);
  for (const std::string& name : collect_private_names()) require(!name.empty());
}

}  // namespace tav::fuzz

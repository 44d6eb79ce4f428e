/*
 * Locates, reads and writes the saved AppState as JSON. Loading runs read_regular_file (regular
 * files only, size cap), then parse_strict_json (depth cap), then read_state. read_state walks the
 * value with helpers that throw Rejected on any wrong type or value. parse_state then checks each
 * zone and clamps home. Saving builds the text by hand in a fixed layout that leaves
 * default-valued optional keys out. It then backs up an existing file that does not parse and
 * writes atomically. Rejected never escapes this file: parse_state turns it into nullopt.
 */
#include "state/state.hpp"

#include "zone/zone.hpp"
#include "json/strict_json.hpp"
#include "state/atomic_file.hpp"
#include "state/regular_file.hpp"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace tav {
namespace {

using Json = nlohmann::ordered_json;

// A valid file nests five levels (state, cities, city, tags, tag); unknown
// keys may add a little. Anything deeper is hostile or broken, and refusing it
// keeps every later walk of the value shallow.
constexpr int kMaxNesting = 64;

// An empty type thrown by the readers below on any deviation; the only handler is in parse_state.
struct Rejected {};

[[noreturn]] void reject() { throw Rejected{}; }

// Returns nullptr when the key is absent, otherwise a pointer into `object`, which stays valid
// only while the parsed value lives.
const Json* member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The returned reference points into `value`; callers copy it into their own strings.
const std::string& as_text(const Json& value) {
  if (!value.is_string()) reject();
  return value.get_ref<const std::string&>();
}

const Json& as_object(const Json& value) {
  if (!value.is_object()) reject();
  return value;
}

const Json& as_array(const Json& value) {
  if (!value.is_array()) reject();
  return value;
}

// Both keys are required, and any other keys are ignored. kind must be exactly "person" or "team",
// so "Team" is rejected.
Tag read_tag(const Json& value) {
  const Json& object = as_object(value);
  const Json* kind = member(object, "kind");
  const Json* label = member(object, "label");
  if (!kind || !label) reject();
  Tag tag;
  const std::string& kind_text = as_text(*kind);
  if (kind_text == "person") {
    tag.kind = TagKind::Person;
  } else if (kind_text == "team") {
    tag.kind = TagKind::Team;
  } else {
    reject();
  }
  tag.label = as_text(*label);
  return tag;
}

// tags may be absent, but if present it must be an array (null is rejected). One bad tag rejects
// the city, and with it the whole file.
CityEntry read_city(const Json& value) {
  const Json& object = as_object(value);
  const Json* name = member(object, "name");
  const Json* zone = member(object, "zone");
  if (!name || !zone) reject();
  CityEntry city;
  city.name = as_text(*name);
  city.zone = as_text(*zone);
  if (const Json* tags = member(object, "tags")) {
    for (const Json& tag : as_array(*tags)) city.tags.push_back(read_tag(tag));
  }
  return city;
}

// Only cities is required; absent keys keep the AppState defaults and unknown keys are skipped.
// Every present key must have the right type, except copyFormat, which is read leniently.
AppState read_state(const Json& value) {
  const Json& object = as_object(value);
  AppState state;
  if (const Json* hour12 = member(object, "hour12")) {
    if (!hour12->is_boolean()) reject();
    state.hour12 = hour12->get<bool>();
  }
  if (const Json* theme = member(object, "theme")) {
    // null clears the theme, while any string other than exactly "light" or "dark" is rejected.
    if (theme->is_null()) {
      state.theme.reset();
    } else if (as_text(*theme) == "light") {
      state.theme = Theme::light;
    } else if (as_text(*theme) == "dark") {
      state.theme = Theme::dark;
    } else {
      reject();
    }
  }
  if (const Json* home = member(object, "home")) {
    // "-0" reads as an integer zero; every other negative value and every
    // number with a fraction or exponent is refused.
    if (home->is_number_unsigned()) {
      // No range check here; parse_state clamps home once the number of cities is known. For
      // example, the largest uint64 with no cities ends up as 0.
      state.home = static_cast<std::size_t>(home->get<std::uint64_t>());
    } else if (home->is_number_integer() && home->get<std::int64_t>() == 0) {
      state.home = 0;
    } else {
      reject();
    }
  }
  // cities must be present and be an array, but it may be empty.
  const Json* cities = member(object, "cities");
  if (!cities) reject();
  for (const Json& city : as_array(*cities)) state.cities.push_back(read_city(city));
  // Any value other than the exact strings "oneLine" or "calendar", whatever its type, gives full
  // instead of a rejection.
  if (const Json* format = member(object, "copyFormat")) {
    state.copyFormat = CopyFormat::full;
    if (format->is_string()) {
      const std::string& text = format->get_ref<const std::string&>();
      if (text == "oneLine") state.copyFormat = CopyFormat::oneLine;
      if (text == "calendar") state.copyFormat = CopyFormat::calendar;
    }
  }
  // Both must be strings if present, but their values are not checked against any list here.
  if (const Json* lang = member(object, "lang")) state.lang = as_text(*lang);
  if (const Json* copy_lang = member(object, "copyLang")) state.copyLang = as_text(*copy_lang);
  return state;
}

// Writes `text` as a quoted JSON string. Only the quote, the backslash and bytes below 0x20 are
// escaped; all other bytes, including non-ASCII ones, are copied as they are.
void append_escaped(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    // Converted to unsigned char so that bytes from 0x80 up do not compare as negative and land in
    // the `< 0x20` branch.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// Keeps a copy of a file that exists but does not load before it is replaced.
std::error_code back_up_rejected_file(const std::filesystem::path& path, const WriteHooks& hooks) {
  // Reads with the same cap and the same regular-file rule as load_state, so the backup decision
  // matches what loading would see.
  const RegularFile existing = read_regular_file(path, kMaxStateFileBytes);
  switch (existing.outcome) {
    case ReadOutcome::missing:
    // A pipe or a device holds no file to keep, and the save puts a regular
    // file in its place.
    case ReadOutcome::not_regular:
      return {};
    // Not a file this program wrote; too large to copy at every save, and
    // not to be lost either, so it must not be replaced. The caller moves
    // it out of the way first (set_aside_oversized_state).
    case ReadOutcome::too_large:
      return std::make_error_code(std::errc::file_too_large);
    // A file we cannot read cannot be kept either, so it must not be replaced.
    case ReadOutcome::failed:
      return existing.error;
    case ReadOutcome::read:
      break;
  }
  // An empty file or one that parses needs no copy. Only a non-empty file that parse_state rejects
  // is written to the ".bak" path.
  if (existing.bytes.empty() || parse_state(existing.bytes)) return {};
  // The copy holds what the file held, so it is no more readable than the
  // file: the same bits, and the same group.
  const FileAccess access{existing.status.st_mode & 0777, existing.status.st_gid};
  return write_file_atomically(state_backup_path(path), existing.bytes, access, hooks);
}

}  // namespace

// These are the same literals serialize_state compares against when it leaves lang and copyLang
// out.
std::string default_lang() { return "auto"; }
std::string default_copy_lang() { return "app"; }

// No theme gives "null". Any other value than dark gives "light".
std::string_view theme_text(std::optional<Theme> theme) {
  if (!theme) return "null";
  return *theme == Theme::dark ? "dark" : "light";
}

std::string_view copy_format_text(CopyFormat format) {
  switch (format) {
    case CopyFormat::oneLine:
      return "oneLine";
    case CopyFormat::calendar:
      return "calendar";
    case CopyFormat::full:
      break;
  }
  return "full";
}

// Any kind other than Team gives "person", matching read_tag's two accepted strings.
std::string_view tag_kind_text(TagKind kind) { return kind == TagKind::Team ? "team" : "person"; }

// Used through the operator<< overloads below, so gtest prints tags in a readable form in failure
// messages.
std::string debug_text(TagKind kind) { return kind == TagKind::Team ? "Team" : "Person"; }

std::string debug_text(const Tag& tag) {
  std::string out = "Tag { kind: " + debug_text(tag.kind) + ", label: ";
  append_escaped(out, tag.label);
  out += " }";
  return out;
}

std::ostream& operator<<(std::ostream& out, TagKind kind) { return out << debug_text(kind); }
std::ostream& operator<<(std::ostream& out, const Tag& tag) { return out << debug_text(tag); }

// XDG_CONFIG_HOME is used only when it is absolute; otherwise HOME/.config is used, and without
// HOME the current directory. An empty HOME gives the relative path ".config/…".
std::filesystem::path state_path() {
  std::filesystem::path base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (config && config[0] == '/') {
    base = config;
  } else if (home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = ".";
  }
  return base / "tavimoren" / "state.json";
}

// One city with an empty or unknown zone rejects the whole file, not just that city. A home past
// the end is reset to 0 instead of being refused.
std::optional<AppState> parse_state(std::string_view text) {
  StrictJson parsed = parse_strict_json(text, kMaxNesting);
  if (!parsed.value) return std::nullopt;
  try {
    AppState state = read_state(*parsed.value);
    for (const CityEntry& city : state.cities) {
      if (city.zone.empty() || !zone_lookup(city.zone)) return std::nullopt;
    }
    if (state.home >= state.cities.size()) state.home = 0;
    return state;
  } catch (const Rejected&) {
    return std::nullopt;
  }
}

std::optional<AppState> load_state(const std::filesystem::path& path) {
  const RegularFile file = read_regular_file(path, kMaxStateFileBytes);
  // A missing, non-regular, oversized or unreadable file all come back as nullopt, the same result
  // as a file that fails to parse.
  if (file.outcome != ReadOutcome::read) return std::nullopt;
  return parse_state(file.bytes);
}

// The layout is fixed: two-space indent, and the keys hour12, theme, home and cities always appear
// in that order. copyFormat, lang and copyLang follow only when they differ from their defaults,
// and empty lists are written as "[]".
std::string serialize_state(const AppState& state) {
  std::string out;
  out.reserve(128);
  out += "{\n  \"hour12\": ";
  out += state.hour12 ? "true" : "false";
  out += ",\n  \"theme\": ";
  if (state.theme) {
    append_escaped(out, theme_text(state.theme));
  } else {
    out += "null";
  }
  out += ",\n  \"home\": ";
  // Written as stored, even when out of range; parse_state resets such a value to 0 on the next
  // load.
  out += std::to_string(state.home);
  out += ",\n  \"cities\": ";
  if (state.cities.empty()) {
    out += "[]";
  } else {
    out += "[";
    for (std::size_t i = 0; i < state.cities.size(); ++i) {
      const CityEntry& city = state.cities[i];
      // Only the first element goes without a leading comma, which keeps the array valid JSON.
      out += i == 0 ? "\n    {\n      \"name\": " : ",\n    {\n      \"name\": ";
      append_escaped(out, city.name);
      out += ",\n      \"zone\": ";
      append_escaped(out, city.zone);
      out += ",\n      \"tags\": ";
      if (city.tags.empty()) {
        out += "[]";
      } else {
        out += "[";
        for (std::size_t j = 0; j < city.tags.size(); ++j) {
          out +=
              j == 0 ? "\n        {\n          \"kind\": " : ",\n        {\n          \"kind\": ";
          append_escaped(out, tag_kind_text(city.tags[j].kind));
          out += ",\n          \"label\": ";
          append_escaped(out, city.tags[j].label);
          out += "\n        }";
        }
        out += "\n      ]";
      }
      out += "\n    }";
    }
    out += "\n  ]";
  }
  // Leaving a default out keeps the round trip exact, because an absent key reads back as the same
  // default.
  if (state.copyFormat != CopyFormat::full) {
    out += ",\n  \"copyFormat\": ";
    append_escaped(out, copy_format_text(state.copyFormat));
  }
  if (state.lang != "auto") {
    out += ",\n  \"lang\": ";
    append_escaped(out, state.lang);
  }
  if (state.copyLang != "app") {
    out += ",\n  \"copyLang\": ";
    append_escaped(out, state.copyLang);
  }
  out += "\n}";
  return out;
}

std::filesystem::path state_backup_path(const std::filesystem::path& path) {
  std::filesystem::path backup = path;
  backup += ".bak";
  return backup;
}

// Clears stale temporary files of both the state file and its backup, and returns the total number
// removed.
std::size_t remove_state_leftovers(const std::filesystem::path& path) {
  return remove_stale_temporaries(path) + remove_stale_temporaries(state_backup_path(path));
}

// The steps run in a fixed order: create the parent folders, build the text, back up (or refuse to
// replace) an existing file that does not load, then write atomically. fresh_access is used only
// when nothing stands at the path.
std::error_code save_state(const AppState& state, const std::filesystem::path& path,
                           const WriteHooks& hooks, const std::optional<FileAccess>& fresh_access) {
  std::error_code error;
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    std::filesystem::create_directories(parent, error);
    if (error) return error;
  }
  const std::string text = serialize_state(state);

  // Any error here (file too large, unreadable, or a failed backup) returns before the state file
  // is touched, so the old file stays as it was.
  if ((error = back_up_rejected_file(path, hooks))) return error;
  // A file standing there keeps its own bits and group.
  std::error_code unknown;
  // symlink_status is used so that a link at the path, even a dangling one, counts as present; the
  // write is then passed no fresh access and the file keeps its own bits and group.
  const bool missing = !std::filesystem::exists(std::filesystem::symlink_status(path, unknown));
  return write_file_atomically(path, text, missing ? fresh_access : std::nullopt, hooks);
}

}  // namespace tav

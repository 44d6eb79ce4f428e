#pragma once
// The user's lasting settings and cities, and the one JSON file they live in.
//
// The file is read once at start-up and rewritten after every change. Reading
// is lenient about what the records do not define (unknown keys are skipped,
// an unknown copy format reads as full) and strict about what they do: a
// repeated key, a missing required key, a wrong type, an empty zone or one the
// zone database does not know rejects the whole file.
//
// Nothing of the user's is lost when a file is rejected: the first save that
// would replace a file which exists but does not load first copies its bytes,
// flushed to disk, to "state.json.bak" beside it. Once a save has succeeded the
// file on disk loads again, so this happens once per rejected file and needs
// nothing from the caller. The copy is written as atomically as the state
// itself, so a failed copy leaves the previous one whole.
//
// A file past the size that loads is too large to copy at every save, and
// save_state never replaces it; set_aside_oversized_state moves it aside by
// a rename in the same folder, after which saving works again.
#include "cities/city.hpp"
#include "state/atomic_file.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tav {

enum class TagKind : std::uint8_t { Person = 0, Team = 1 };

struct Tag {
  TagKind kind = TagKind::Person;
  std::string label;

  friend bool operator==(const Tag&, const Tag&) = default;
};

// Absent (std::nullopt) means: follow the system's colour scheme.
enum class Theme : std::uint8_t { light = 0, dark = 1 };

enum class CopyFormat : std::uint8_t { full = 0, oneLine = 1, calendar = 2 };

struct CityEntry {
  std::string name;  // as stored, in English
  std::string zone;  // IANA identifier, used exactly as stored
  std::vector<Tag> tags;

  friend bool operator==(const CityEntry&, const CityEntry&) = default;
};

// `home` is 0 when `cities` is empty and otherwise smaller than its size; every
// edit below keeps it so.
struct AppState {
  bool hour12 = true;
  std::optional<Theme> theme;
  std::size_t home = 0;
  std::vector<CityEntry> cities;
  CopyFormat copyFormat = CopyFormat::full;
  std::string lang = "auto";
  std::string copyLang = "app";

  friend bool operator==(const AppState&, const AppState&) = default;
};

// What a reset takes out, kept for undo.
struct SavedCities {
  std::vector<CityEntry> cities;
  std::size_t home = 0;

  friend bool operator==(const SavedCities&, const SavedCities&) = default;
};

// Diagnostic forms, e.g. `Tag { kind: Team, label: "Sales" }`; the rows
// renderer folds them into the key that tells whether the rows changed.
std::string debug_text(TagKind kind);
std::string debug_text(const Tag& tag);
std::ostream& operator<<(std::ostream& out, TagKind kind);
std::ostream& operator<<(std::ostream& out, const Tag& tag);

// The values an absent key reads as.
std::string default_lang();       // "auto"
std::string default_copy_lang();  // "app"

// The texts the file stores for each value.
std::string_view theme_text(std::optional<Theme> theme);  // "light", "dark", "null"
std::string_view copy_format_text(CopyFormat format);     // "full", "oneLine", "calendar"
std::string_view tag_kind_text(TagKind kind);             // "person", "team"

// ---- the state file ------------------------------------------------------

// $XDG_CONFIG_HOME (when absolute), else $HOME/.config, else "."; then
// "tavimoren/state.json". Nothing is created or checked.
std::filesystem::path state_path();

// The largest state file that loads: well above any file a save writes
// (100,000 cities with tags take about 11 MB), and small enough that reading
// and checking it stays quick.
inline constexpr std::size_t kMaxStateFileBytes = std::size_t{32} << 20;

// The checked state, or absent when the file cannot be used for any reason:
// among them anything but a regular file (a pipe or a device is never read
// from) and a file past kMaxStateFileBytes.
std::optional<AppState> load_state(const std::filesystem::path& path);

// The same check on text already in memory.
std::optional<AppState> parse_state(std::string_view text);

// The file's exact bytes: two-space indent, no final line feed.
std::string serialize_state(const AppState& state);

// Creates missing directories and replaces the file through
// write_file_atomically: a symbolic link at `path` to a regular file stays a
// link and its target gets the new contents; a pipe, a device or a link to
// one gives way to a regular file. A file that does not load is first copied
// to the backup with its bits and group; one that cannot be read, or is past
// the size that loads, is not replaced at all. An empty error code is
// success; on failure the previous file is untouched. `hooks` see each
// temporary file (the backup's and the state's). Where no file stands at
// `path`, the new one gets `fresh_access` when given (what
// set_aside_oversized_state hands on from the file it just moved away, which
// could not be loaded but was the same person's) instead of the default for
// a new file.
std::error_code save_state(const AppState& state, const std::filesystem::path& path,
                           const WriteHooks& hooks = {},
                           const std::optional<FileAccess>& fresh_access = std::nullopt);

// Where save_state keeps a rejected file: "<path>.bak".
std::filesystem::path state_backup_path(const std::filesystem::path& path);

// Where set_aside_oversized_state moves a file: "<path>.too-large" for the
// first name tried, then "<path>.too-large-2", "-3" and so on.
std::filesystem::path oversized_state_path(const std::filesystem::path& path, int attempt);

// Beyond this many names taken, something other than this program is at
// work: the move is given up.
inline constexpr int kMaxOversizedStateNames = 100;

struct SetAside {
  std::optional<std::filesystem::path> moved_to;  // absent: nothing was moved
  // For the fresh file that takes its place: the moved file's group and its
  // permission bits (those of the file a moved link leads to), with read and
  // write for the owner always.
  std::optional<FileAccess> access;
  std::error_code error;
};

// Moves a state file past kMaxStateFileBytes to the first free
// oversized_state_path, never overwriting anything there, so that the next
// save can write a fresh file. A file within the cap, a missing one, or
// anything but a regular file is left alone and is no error. A symbolic link
// to a big file is moved itself: its target stays where it is, reachable
// through the moved link. On failure (a folder that cannot be written, every
// name taken) nothing has moved. A save that follows passes `access` on, so
// a private file's replacement is as private as it was.
SetAside set_aside_oversized_state(const std::filesystem::path& path);

// Run at start-up: removes the temporary files that saves of the state file
// and of its backup left behind when they were killed before their rename
// (remove_stale_temporaries). Returns how many were removed.
std::size_t remove_state_leftovers(const std::filesystem::path& path);

// ---- defaults and edits --------------------------------------------------

CityEntry new_city_entry(std::string_view name, std::string_view zone);

// The representative city of the zone ("UTC" when the zone is empty or does
// not resolve); without one, the zone's last part with spaces for '_'.
CityEntry home_city_for_zone(std::string_view zone);

// The five sample cities, with their sample tags.
std::vector<CityEntry> default_cities();

// Appends every default city whose zone differs byte for byte from home_zone.
void append_other_zones(std::vector<CityEntry>& cities, const std::vector<CityEntry>& defaults,
                        std::string_view home_zone);

AppState default_state(std::string_view zone);

// (already present, index): an existing entry of the same name and zone, or
// the appended one.
std::pair<bool, std::size_t> add_city(AppState& state, const City& city);

void remove_city(AppState& state, std::size_t row);

// Replaces the cities by the untagged defaults for the zone, home 0; returns
// the old cities and home.
SavedCities reset_cities(AppState& state, std::string_view zone);

// Trims Unicode white space and keeps at most 24 characters; false when the
// row does not exist or nothing is left.
bool add_tag(AppState& state, std::size_t row, TagKind kind, std::string_view label);

// A built-in language's code is kept; anything else becomes "auto" / "app".
void set_lang(AppState& state, std::string_view code);
void set_copy_lang(AppState& state, std::string_view code);

}  // namespace tav

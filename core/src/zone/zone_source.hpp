#pragma once
// Which zone database answers lookups, and the copy of the IANA database
// carried inside the program. zone.hpp is the interface other modules use;
// this header exposes the pieces below it for diagnostics and tests.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tav {

enum class ZoneDatabase {
  system,   // the system's zone files (TZDIR, else /usr/share/zoneinfo)
  builtin,  // the copy inside the program
};

// Decides once per process (on first need) and returns the database in use.
ZoneDatabase zone_database();

// The decision if one has been made, without making it.
std::optional<ZoneDatabase> zone_database_if_chosen();

// True when an identifier may be handed to a zone database: the shape of an
// IANA name (ASCII letters, digits, '/', '_', '-', '+'; no empty, "." or ".."
// segment; not absolute) and none of the date-time library's special names.
bool is_safe_zone_id(std::string_view id);

// The compiled (TZif) data of a zone in the built-in copy; links share their
// target's data. Absent for a name the copy does not hold.
std::optional<std::string_view> builtin_zone_data(std::string_view id);

// The name under which the date-time library loads a zone from the built-in
// copy even when the system's database is in use: for a zone whose system
// file is damaged (empty, truncated) and so does not load. No outside
// identifier has this form (it fails is_safe_zone_id).
std::string builtin_source_name(std::string_view id);

// Every name the built-in copy holds (zones and links), sorted.
const std::vector<std::string_view>& builtin_zone_names();

// The tz release the built-in copy was made from ("2025b").
std::string_view builtin_zone_release();

// The zone named by the target of the /etc/localtime link: what follows a
// "zoneinfo/" folder ("../usr/share/zoneinfo/Europe/Paris" gives
// "Europe/Paris"); empty when the target is not below such a folder.
std::string_view zone_name_from_link_target(std::string_view target);

}  // namespace tav

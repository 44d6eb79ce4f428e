#pragma once
// Usage events: the allow-list, the properties sent with every event and the
// records handed to the sender thread.
#include "zone/zone.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tav {

// Queues an allow-listed event for the sender thread. Any thread; silent:
// unknown names and events outside start and shutdown are dropped. Only an
// object as properties is used.
void track_event(std::string_view name, nlohmann::ordered_json properties);

bool is_allowed_event(std::string_view name);

// Properties sent with every event, in their fixed order; a key without a
// value is left out.
nlohmann::ordered_json build_common_properties();
nlohmann::ordered_json common_properties(const std::optional<std::string>& os_version,
                                         std::string_view package,
                                         const std::optional<std::string>& desktop);

// PRETTY_NAME of the first os-release file that reads.
std::optional<std::string> os_pretty_name();
std::optional<std::string> os_pretty_name_from(const std::vector<std::filesystem::path>& files);

// "flatpak", "snap", "package" (run from under /usr) or "tarball".
std::string package_kind();
std::string package_kind_for(bool flatpak, bool snap,
                             const std::optional<std::filesystem::path>& executable);

// The first element of an XDG_CURRENT_DESKTOP value.
std::optional<std::string> desktop_name(const char* current_desktop);

// {"event","distinct_id","timestamp","properties"}; the event's own
// properties are merged over the common ones, keeping the common order.
nlohmann::ordered_json build_usage_event(std::string_view name, const std::string& distinct_id,
                                         const nlohmann::ordered_json& common,
                                         const nlohmann::ordered_json& properties, Instant now);

// The events a start represents: installed or updated when due, then opened.
std::vector<std::pair<std::string, nlohmann::ordered_json>> lifecycle_events(
    const std::optional<std::string>& previous_version);

// Milliseconds of the system clock; 0 for a clock set before 1970.
Instant system_now_ms();

}  // namespace tav

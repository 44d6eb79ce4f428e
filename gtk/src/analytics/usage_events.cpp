/*
 * Builds usage-analytics event records and the properties sent with every event, and queues them
 * on the shared sender. Each environment probe (os-release files, the executable's path, the
 * FLATPAK_ID and SNAP variables, XDG_CURRENT_DESKTOP) has a variant that takes its inputs
 * directly, plus a thin wrapper that reads the live system. start_usage_reports stores the result
 * of build_common_properties in the shared analytics state. track_event then merges each event's
 * own properties over it, adds the id and a timestamp, and sends the record while holding the
 * state's mutex. Names outside the allow-list, and events that arrive while the state is empty,
 * are dropped without a word.
 */
#include "usage_events.hpp"

#include "usage_sender.hpp"

#include <glib.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tav {
namespace {

using Json = nlohmann::ordered_json;

// Exact, case-sensitive names: "Tool_copy", "copy" or "tool_copy " with a trailing space never
// match.
constexpr std::array<std::string_view, 12> kAllowedEvents = {
    "Application Installed", "Application Updated", "Application Opened", "window_opened",
    "tool_city_added",       "tool_city_removed",   "language_changed",   "share_link_copied",
    "link_clicked",          "tool_copy",           "tool_time_selected", "tell_friend",
};

// Any failure gives nullopt, which os_pretty_name_from treats as unreadable and skips: a file that
// cannot be opened, a read error, or content that is not valid UTF-8.
std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses stop this line from being parsed as a function declaration.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !g_utf8_validate(content.data(), static_cast<gssize>(content.size()), nullptr))
    return std::nullopt;
  return content;
}

}  // namespace

bool is_allowed_event(std::string_view name) {
  for (std::string_view allowed : kAllowedEvents) {
    if (allowed == name) return true;
  }
  return false;
}

// Within the first readable file, the first line starting with PRETTY_NAME= decides. Every leading
// and trailing double quote is stripped, so PRETTY_NAME=""X""" gives X. A value that is empty
// after stripping gives nullopt, and later lines are not read.
std::optional<std::string> os_pretty_name_from(const std::vector<std::filesystem::path>& files) {
  for (const auto& file : files) {
    auto content = read_text_file(file);
    if (!content) continue;
    std::string_view rest = *content;
    while (!rest.empty()) {
      std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      // With no newline left, the rest is the last line and the loop ends after it.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      constexpr std::string_view kKey = "PRETTY_NAME=";
      // Only a key at column zero matches; there is no whitespace trimming, so " PRETTY_NAME=x" is
      // skipped.
      if (line.substr(0, kKey.size()) != kKey) continue;
      std::string_view value = line.substr(kKey.size());
      while (!value.empty() && value.front() == '"') value.remove_prefix(1);
      while (!value.empty() && value.back() == '"') value.remove_suffix(1);
      if (value.empty()) return std::nullopt;
      return std::string(value);
    }
    // The first readable file decides, even without a usable line.
    return std::nullopt;
  }
  return std::nullopt;
}

// Paths seen from inside a sandbox come before the process's own /etc and /usr/lib files, so the
// host's name wins whenever it is visible.
std::optional<std::string> os_pretty_name() {
  return os_pretty_name_from({"/run/host/os-release", "/var/lib/snapd/hostfs/etc/os-release",
                              "/etc/os-release", "/usr/lib/os-release"});
}

// Flatpak beats snap, and snap beats the path. The path check compares whole components:
// "/usr/bin/x" gives package, while "/usrlocal/x", "/opt/usr/x" and no path give tarball.
std::string package_kind_for(bool flatpak, bool snap,
                             const std::optional<std::filesystem::path>& executable) {
  if (flatpak) return "flatpak";
  if (snap) return "snap";
  if (executable) {
    auto it = executable->begin();
    if (it != executable->end() && *it == "/" && ++it != executable->end() && *it == "usr")
      return "package";
  }
  return "tarball";
}

std::string package_kind() {
  std::optional<std::filesystem::path> executable;
  std::error_code error;
  // The error_code overload does not throw; on failure executable stays empty and the result is
  // tarball unless a sandbox variable is set.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) executable = std::move(path);
  // Only whether the variables exist counts, not their values.
  return package_kind_for(std::getenv("FLATPAK_ID") != nullptr, std::getenv("SNAP") != nullptr,
                          executable);
}

// Returns the text before the first ':', or the whole value if there is none. ":X" gives an empty
// string, not nullopt. Null or invalid UTF-8 gives nullopt.
std::optional<std::string> desktop_name(const char* current_desktop) {
  if (current_desktop == nullptr || !g_utf8_validate(current_desktop, -1, nullptr))
    return std::nullopt;
  std::string_view value = current_desktop;
  return std::string(value.substr(0, value.find(':')));
}

// ordered_json keeps insertion order, so the order of the assignments below is the key order in
// the dumped JSON.
Json common_properties(const std::optional<std::string>& os_version, std::string_view package,
                       const std::optional<std::string>& desktop) {
  Json common = Json::object();
  common["$lib"] = "tavimoren-linux";
  common["$lib_version"] = TAV_VERSION;
  common["$app_version"] = TAV_VERSION;
  common["$os"] = "Linux";
  if (os_version) common["$os_version"] = *os_version;
  common["$device_type"] = "Desktop";
  common["$process_person_profile"] = false;
  common["package"] = package;
  if (desktop) common["desktop"] = *desktop;
  return common;
}

Json build_common_properties() {
  return common_properties(os_pretty_name(), package_kind(),
                           desktop_name(std::getenv("XDG_CURRENT_DESKTOP")));
}

// merged starts as a copy of common. Properties that are not an object (null, array, string,
// number) are ignored, so the event carries only the common keys.
Json build_usage_event(std::string_view name, const std::string& distinct_id, const Json& common,
                       const Json& properties, Instant now) {
  Json merged = common;
  if (properties.is_object()) {
    // ordered_json keeps a replaced key where it was and appends new ones.
    for (const auto& [key, value] : properties.items()) merged[key] = value;
  }
  Json event = Json::object();
  event["event"] = name;
  event["distinct_id"] = distinct_id;
  event["timestamp"] = iso_timestamp(now);
  event["properties"] = std::move(merged);
  return event;
}

// No previous version gives Installed then Opened. A different version gives Updated, with
// previous_version, then Opened. The same version gives only Opened.
std::vector<std::pair<std::string, Json>> lifecycle_events(
    const std::optional<std::string>& previous_version) {
  std::vector<std::pair<std::string, Json>> events;
  Json version = {{"version", TAV_VERSION}};
  if (!previous_version) {
    events.emplace_back("Application Installed", version);
  } else if (*previous_version != TAV_VERSION) {
    Json updated = version;
    updated["previous_version"] = *previous_version;
    events.emplace_back("Application Updated", std::move(updated));
  }
  events.emplace_back("Application Opened", version);
  return events;
}

Instant system_now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  // A clock set before the epoch gives a negative count, which is clamped to 0.
  return ms < 0 ? 0 : ms;
}

// The name is checked before the lock is taken. The lock orders this call against
// start_usage_reports and analytics_shutdown, which fill and empty the content. The state mutex is
// held while send takes the queue mutex.
void track_event(std::string_view name, Json properties) {
  if (!is_allowed_event(name)) return;
  try {
    AnalyticsState& state = analytics_state();
    std::lock_guard lock(state.mutex);
    if (!state.content) return;
    AnalyticsContent& content = *state.content;
    content.sender.send(
        build_usage_event(name, content.distinct_id, content.common, properties, system_now_ms()));
  } catch (...) {
    // A usage event is optional work: anything going wrong drops it.
  }
}

}  // namespace tav

#include "install_record.hpp"

#include "json/strict_json.hpp"
#include "state/atomic_file.hpp"
#include "state/regular_file.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

namespace tav {
namespace {

using Json = nlohmann::ordered_json;

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_hyphenated_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? text[i] != '-' : !is_hex(text[i])) return false;
  }
  return true;
}

bool is_plain_uuid(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!is_hex(c)) return false;
  }
  return true;
}

// The record itself nests one level. The limit is generous so that unknown
// keys never cost an installation its identifier; it only bounds what a
// hostile file can make the reader build. A key given twice makes a record as
// foreign as one that does not parse.
constexpr int kMaxNesting = 128;

}  // namespace

bool is_accepted_uuid(std::string_view text) {
  if (is_hyphenated_uuid(text) || is_plain_uuid(text)) return true;
  if (text.size() == 38 && text.front() == '{' && text.back() == '}')
    return is_hyphenated_uuid(text.substr(1, 36));
  constexpr std::string_view kUrn = "urn:uuid:";
  if (text.substr(0, kUrn.size()) == kUrn) return is_hyphenated_uuid(text.substr(kUrn.size()));
  return false;
}

std::string new_install_id() {
  g_autofree gchar* uuid = g_uuid_string_random();
  return uuid;
}

std::filesystem::path install_record_path(const std::filesystem::path& state_file) {
  std::filesystem::path path = state_file;
  path.replace_filename("install.json");
  return path;
}

InstallRecord parse_install_record(std::string_view text) {
  StrictJson parsed = parse_strict_json(text, kMaxNesting);
  Json record = parsed.value ? std::move(*parsed.value) : Json();
  auto id = record.is_object() ? record.find("id") : record.end();
  if (id != record.end() && id->is_string() &&
      is_accepted_uuid(id->get_ref<const std::string&>())) {
    InstallRecord result{id->get<std::string>(), std::nullopt};
    auto version = record.find("version");
    if (version != record.end() && version->is_string())
      result.previous_version = version->get<std::string>();
    return result;
  }
  return {new_install_id(), std::nullopt};
}

std::string install_record_text(const std::string& distinct_id) {
  Json record = Json::object();
  record["id"] = distinct_id;
  record["version"] = TAV_VERSION;
  return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

InstallRecord read_install_state(const std::filesystem::path& path) {
  const RegularFile file = read_regular_file(path, kMaxInstallRecordBytes);
  if (file.outcome == ReadOutcome::read) return parse_install_record(file.bytes);
  // Unreadable or foreign: this start counts as a new installation.
  return {new_install_id(), std::nullopt};
}

void write_install_state(const std::filesystem::path& path, const std::string& distinct_id,
                         const WriteHooks& hooks) {
  try {
    std::error_code ignored;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);

    const std::string text = install_record_text(distinct_id);

    // Runs once per start: the leftovers of writes killed before their rename go.
    remove_stale_temporaries(path);
    // A record that cannot be written waits for the next start.
    (void)write_file_atomically(path, text, std::nullopt, hooks);
  } catch (...) {
    // The identifier chosen for this run is still used; the record waits for the next start.
  }
}

}  // namespace tav

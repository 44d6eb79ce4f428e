#include "json/strict_json.hpp"

#include <glib.h>

#include <functional>
#include <set>
#include <vector>

namespace tav {
namespace {

using Json = nlohmann::ordered_json;

// Thrown from the parser callback to stop at the first fault, so neither a
// repeated key nor a deep nest is ever built in full.
struct Refused {
  std::string why;
};

}  // namespace

StrictJson parse_strict_json(std::string_view text, int max_depth) {
  StrictJson result;
  if (!g_utf8_validate_len(text.data(), static_cast<gsize>(text.size()), nullptr)) {
    result.error = "invalid UTF-8";
    return result;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    result.error = "byte-order mark";
    return result;
  }

  std::vector<std::set<std::string, std::less<>>> open_objects;
  // `depth` counts the containers already open around the event.
  auto guard = [&open_objects, max_depth](int depth, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        if (depth >= max_depth) throw Refused{"nested deeper than " + std::to_string(max_depth)};
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::array_start:
        if (depth >= max_depth) throw Refused{"nested deeper than " + std::to_string(max_depth)};
        break;
      case Json::parse_event_t::key: {
        const std::string& key = parsed.get_ref<const std::string&>();
        if (open_objects.empty() || !open_objects.back().insert(key).second) {
          throw Refused{"duplicate key \"" + key + "\""};
        }
        break;
      }
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      default:
        break;
    }
    return true;
  };
  try {
    result.value = Json::parse(text.begin(), text.end(), guard, /*allow_exceptions=*/true,
                               /*ignore_comments=*/false);
  } catch (const Refused& refused) {
    result.error = refused.why;
  } catch (const Json::exception& e) {
    result.error = e.what();
  }
  return result;
}

}  // namespace tav

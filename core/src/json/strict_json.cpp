#include "json/strict_json.hpp"

#include <glib.h>

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tav {
namespace {

using Json = nlohmann::ordered_json;

// Builds the value from the parser's events, refusing at the first fault so
// that neither a repeated key nor a deep nest is ever built in full.
//
// The library's own callback parser is not used: after every object it scans
// the enclosing container for discarded values, which makes a long array of
// objects quadratic to read. Members are appended to an object's storage
// directly for the same reason, since its own insert searches the keys first;
// the key set below already rules out a repeat.
class StrictBuilder {
 public:
  explicit StrictBuilder(int max_depth) : max_depth_(max_depth) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool value) { return put(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return put(Json(value)); }
  bool string(Json::string_t& value) { return put(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return put(Json(std::move(value))); }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }

  bool key(Json::string_t& key) {
    Container& object = open_.back();
    auto& members = static_cast<Members&>(object.value->get_ref<Json::object_t&>());
    if (!is_new_key(object, members, key)) return refuse("duplicate key \"" + key + "\"");
    members.emplace_back(std::move(key), nullptr);
    member_slot_ = &members.back().second;
    return true;
  }

  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
    if (error_.empty()) error_ = e.what();
    return false;
  }

  Json& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  using Members = std::vector<std::pair<const std::string, Json>>;

  // Objects up to this many members are checked for a repeated key by a
  // scan, larger ones through a set of their keys.
  static constexpr std::size_t kScannedMembers = 16;

  struct Container {
    Json* value;
    std::unordered_set<std::string> keys;  // every member name, once scanning stops
  };

  static bool is_new_key(Container& object, const Members& members, const std::string& key) {
    if (members.size() < kScannedMembers) {
      for (const auto& member : members)
        if (member.first == key) return false;
      return true;
    }
    if (object.keys.empty())
      for (const auto& member : members) object.keys.insert(member.first);
    return object.keys.insert(key).second;
  }

  // Places a value where the parser is: the root, the member just keyed, or
  // the end of the open array. Returns where it now lives.
  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& container = *open_.back().value;
    if (container.is_array()) {
      auto& items = container.get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    *member_slot_ = std::move(value);
    return member_slot_;
  }

  bool put(Json value) {
    place(std::move(value));
    return true;
  }

  // A container's place in its parent stays put while it is open: the parent
  // gains its next element only after this one is closed.
  bool open(Json container) {
    if (static_cast<int>(open_.size()) >= max_depth_)
      return refuse("nested deeper than " + std::to_string(max_depth_));
    open_.push_back({place(std::move(container)), {}});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  bool refuse(std::string why) {
    error_ = std::move(why);
    return false;
  }

  int max_depth_;
  Json root_;
  std::vector<Container> open_;
  Json* member_slot_ = nullptr;
  std::string error_;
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
  StrictBuilder builder(max_depth);
  const bool read = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json,
                                    /*strict=*/true,
                                    /*ignore_comments=*/false);
  if (read) {
    result.value = std::move(builder.root());
  } else {
    result.error = builder.error().empty() ? "parse error" : builder.error();
  }
  return result;
}

}  // namespace tav

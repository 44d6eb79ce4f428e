/*
 * Reads language names files and the zone long-name file from embedded JSON through a SAX handler,
 * and serves cached per-language names and zone names. NamesReader keeps a stack of frames for the
 * objects it is inside and fills the cities, countries and zones of a NamesFile. It reads past any
 * other value by counting depth in skip_. read_names_file and read_zone_names wrap the reader.
 * language_names_from turns numeric city keys into rows, and language_names_for_code caches that
 * result per code. choose_zone_name returns a plain name, or picks an offset-keyed one by the
 * zone's offset at an instant.
 */
#include "cities/names.hpp"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "abbr/abbr.hpp"
#include "cities/per_code_cache.hpp"
#include "embed.hpp"
#include "zone/fatal.hpp"

TAV_EMBEDDED(zone_long_names_json)
TAV_EMBEDDED(names_en_json)
TAV_EMBEDDED(names_ar_json)

namespace tav {
namespace {

using json = nlohmann::json;

// Streams a names file (or, with zones_at_top, a bare zone-name object) into
// its maps without building a document: the Arabic file holds thousands of
// city names, and zone offsets must keep their file order.
class NamesReader : public nlohmann::json_sax<json> {
 public:
  // With zones_at_top, the outermost object is itself the zone map rather than a names file.
  NamesReader(NamesFile& out, bool zones_at_top) : out_(out), zones_at_top_(zones_at_top) {}

  // Holds the first failure message; sax_parse stops once a handler returns false.
  std::string error;

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t) override { return scalar(); }
  bool number_unsigned(number_unsigned_t) override { return scalar(); }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }

  bool string(string_t& value) override {
    if (skip_ > 0) return true;
    // A top-level scalar is ignored for a zone file but refused for a names file.
    if (stack_.empty()) return zones_at_top_ ? true : top_level_not_object();
    Frame& top = stack_.back();
    switch (top.kind) {
      case Kind::Root:
        // "cities" and "countries" must be objects. Any other scalar under the root is ignored.
        if (top.key == "cities" || top.key == "countries") return fail(top.key, "a map");
        return true;
      case Kind::Cities:
        // City pairs are kept in file order, repeats included. Countries and zones below overwrite
        // on a repeated key.
        out_.cities.emplace_back(std::move(top.key), std::move(value));
        return true;
      case Kind::Countries:
        out_.countries[std::move(top.key)] = std::move(value);
        return true;
      case Kind::Zones:
        out_.zones[std::move(top.key)] = ZoneName(std::move(value));
        return true;
      case Kind::Offsets:
        // Offset keys that do not parse are dropped silently.
        if (std::optional<OffsetMinutes> offset = parse_offset_key(top.key))
          offsets_.emplace_back(*offset, std::move(value));
        return true;
    }
    return true;
  }

  bool start_object(std::size_t) override {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    if (stack_.empty()) {
      // The first object opened is the root, or the zone map for a zone file.
      stack_.push_back({zones_at_top_ ? Kind::Zones : Kind::Root, {}});
      return true;
    }
    Frame& top = stack_.back();
    switch (top.kind) {
      case Kind::Root:
        if (top.key == "cities")
          stack_.push_back({Kind::Cities, {}});
        else if (top.key == "countries")
          stack_.push_back({Kind::Countries, {}});
        else if (top.key == "zones")
          stack_.push_back({Kind::Zones, {}});
        else
          skip_ = 1;
        return true;
      case Kind::Cities:
      case Kind::Countries:
        return fail(top.key, "a string");
      case Kind::Zones:
        // A zone whose value is an object collects offset and name pairs, in file order, into a
        // fresh list.
        offsets_.clear();
        stack_.push_back({Kind::Offsets, {}});
        return true;
      case Kind::Offsets:
        // An object nested inside an offset map is read past.
        skip_ = 1;
        return true;
    }
    return true;
  }

  bool start_array(std::size_t) override {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    if (stack_.empty()) {
      if (!zones_at_top_) return top_level_not_object();
      // A top-level array in a zone file is read past whole.
      skip_ = 1;
      return true;
    }
    const Frame& top = stack_.back();
    if (top.kind == Kind::Root && (top.key == "cities" || top.key == "countries"))
      return fail(top.key, "a map");
    if (top.kind == Kind::Cities || top.kind == Kind::Countries) return fail(top.key, "a string");
    // Arrays under the root's other keys, under a zone or inside an offset map are read past.
    skip_ = 1;
    return true;
  }

  bool key(string_t& key) override {
    if (skip_ > 0) return true;
    Frame& top = stack_.back();
    // Keys the file does not define are read past, repeated or not.
    if (top.kind == Kind::Root && is_defined_key(key) && !root_keys_.insert(key).second) {
      error = "duplicate field `" + key + "` in struct NamesFile";
      return false;
    }
    // The key is held in the frame until its value arrives.
    top.key = std::move(key);
    return true;
  }

  bool end_object() override { return end_container(); }
  bool end_array() override { return end_container(); }

  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    if (error.empty()) error = ex.what();
    return false;
  }

 private:
  enum class Kind { Root, Cities, Countries, Zones, Offsets };
  struct Frame {
    Kind kind;
    std::string key;  // the key whose value comes next
  };

  bool scalar() {
    if (skip_ > 0) return true;
    if (stack_.empty()) return zones_at_top_ ? true : top_level_not_object();
    const Frame& top = stack_.back();
    if (top.kind == Kind::Root && (top.key == "cities" || top.key == "countries"))
      return fail(top.key, "a map");
    if (top.kind == Kind::Cities || top.kind == Kind::Countries) return fail(top.key, "a string");
    return true;
  }

  bool end_container() {
    if (skip_ > 0) {
      // The container that started a skip set skip_ to 1, so closing it brings the count back to
      // 0.
      --skip_;
      return true;
    }
    Kind kind = stack_.back().kind;
    stack_.pop_back();
    // Closing an offset map stores the collected list under the zone key held by the enclosing
    // zones frame.
    if (kind == Kind::Offsets)
      out_.zones[std::move(stack_.back().key)] = ZoneName(std::move(offsets_));
    offsets_ = {};
    return true;
  }

  static bool is_defined_key(std::string_view key) {
    return key == "cities" || key == "countries" || key == "zones";
  }

  bool top_level_not_object() {
    error = "invalid type: expected struct NamesFile";
    return false;
  }

  bool fail(const std::string& where, const char* expected) {
    error = "invalid type at `" + where + "`: expected " + expected;
    return false;
  }

  NamesFile& out_;
  bool zones_at_top_;
  std::vector<Frame> stack_;
  std::unordered_set<std::string> root_keys_;
  ZoneNameByOffset offsets_;
  std::size_t skip_ = 0;  // depth inside a value that is read past
};

std::string_view builtin_names_json(std::string_view code) {
  if (code == "en") return embedded::names_en_json();
  if (code == "ar") return embedded::names_ar_json();
  // Any other code gives empty text, which language_names_from turns into empty names.
  return {};
}

}  // namespace

NamesFileRead read_names_file(std::string_view text) {
  NamesFileRead result;
  NamesFile file;
  NamesReader reader(file, false);
  bool ok = json::sax_parse(text.begin(), text.end(), &reader);
  if (!ok) {
    // A parse can fail without a handler message, so a generic one stands in.
    result.error = reader.error.empty() ? "names file does not read" : reader.error;
    return result;
  }
  result.file = std::move(file);
  return result;
}

std::optional<ZoneNames> read_zone_names(std::string_view json_text, std::string* error) {
  NamesFile file;
  NamesReader reader(file, true);
  if (!json::sax_parse(json_text.begin(), json_text.end(), &reader)) {
    if (error) *error = reader.error;
    return std::nullopt;
  }
  return std::move(file.zones);
}

std::unordered_map<std::uint32_t, std::string> build_row_names(
    const std::vector<std::pair<std::string, std::string>>& cities) {
  std::unordered_map<std::uint32_t, std::string> rows;
  rows.reserve(cities.size());
  for (const auto& [key, name] : cities) {
    std::string_view digits = key;
    // An optional leading '+' is allowed: "+12" gives row 12. "-3", "x1" and "" are dropped, and
    // from_chars reports any value past 32 bits, such as "4294967296", which is dropped too.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) continue;
    bool all_digits = true;
    for (char c : digits) all_digits = all_digits && c >= '0' && c <= '9';
    if (!all_digits) continue;
    std::uint32_t row = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), row);
    if (ec != std::errc() || end != digits.data() + digits.size()) continue;
    // Keys that land on the same row, such as "7" and "+7", leave the later name.
    rows[row] = name;
  }
  return rows;
}

LanguageNames language_names_from(std::string_view names_json) {
  LanguageNames names;
  if (names_json.empty()) return names;
  NamesFileRead read = read_names_file(names_json);
  // A file that does not read gives empty names, and no error is passed on.
  if (!read.file) return names;
  names.cities = build_row_names(read.file->cities);
  names.countries = std::move(read.file->countries);
  names.zones = std::move(read.file->zones);
  return names;
}

const LanguageNames& language_names_for_code(std::string_view code) {
  // Never deleted, so the returned references stay valid for the rest of the run.
  static auto* cache = new PerCodeCache<LanguageNames>;
  return cache->get(code, [code] { return language_names_from(builtin_names_json(code)); });
}

const ZoneNames& zone_long_names() {
  // The lambda runs once, on first use. If the embedded file does not read, the program stops.
  static const ZoneNames* names = [] {
    std::string error;
    std::optional<ZoneNames> read = read_zone_names(embedded::zone_long_names_json(), &error);
    if (!read) fatal_invariant("zone-long-names.json: " + error);
    return new ZoneNames(std::move(*read));
  }();
  return *names;
}

std::optional<std::string> choose_zone_name(const ZoneName& name, std::string_view zone,
                                            Instant t) {
  // A plain string applies at every instant.
  if (const auto* plain = std::get_if<std::string>(&name)) return *plain;
  // The Channel Islands and Man keep British time; their offsets follow London's.
  std::string_view offset_zone = zone;
  if (zone == "Europe/Jersey" || zone == "Europe/Guernsey" || zone == "Europe/Isle_of_Man")
    offset_zone = "Europe/London";
  OffsetMinutes offset = offset_minutes(offset_zone, t);
  // The first entry in file order whose offset equals the zone's offset at t wins. No equal offset
  // gives nullopt.
  for (const auto& [minutes, text] : std::get<ZoneNameByOffset>(name))
    if (minutes == offset) return text;
  return std::nullopt;
}

}  // namespace tav

#include "zone/zone_source.hpp"

#include <absl/time/internal/cctz/include/cctz/zone_info_source.h>
#include <absl/time/time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "embed.hpp"
#include "zone/fatal.hpp"

TAV_EMBEDDED(tzdb_bin)

namespace tav {
namespace {

namespace cctz = absl::time_internal::cctz;

// The zone whose presence decides that the system's database is usable.
constexpr std::string_view kTestZone = "America/Los_Angeles";
// The name under which the test zone is loaded while deciding. It cannot pass
// is_safe_zone_id, so no outside identifier can reach this path, and a failed
// test load (which the library remembers) never shadows the real name.
constexpr std::string_view kProbeName = "tav:probe:America/Los_Angeles";
// Prefix of builtin_source_name; the colon keeps it apart from every safe id.
constexpr std::string_view kBuiltinPrefix = "tav:builtin:";

// ---- the built-in copy ------------------------------------------------------

struct BuiltinDatabase {
  std::string_view release;
  std::vector<std::string_view> names;  // sorted
  std::unordered_map<std::string_view, std::string_view> data;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  std::string_view take(std::size_t n) {
    if (n > bytes_.size() - pos_) fail();
    std::string_view out = bytes_.substr(pos_, n);
    pos_ += n;
    return out;
  }
  std::uint32_t u32() {
    std::string_view b = take(4);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = (v << 8) | static_cast<unsigned char>(b[static_cast<std::size_t>(i)]);
    return v;
  }
  std::uint16_t u16() {
    std::string_view b = take(2);
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[0]) |
                                      (static_cast<unsigned char>(b[1]) << 8));
  }
  bool done() const { return pos_ == bytes_.size(); }
  [[noreturn]] static void fail() { fatal_invariant("the built-in zone database is well formed"); }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

const BuiltinDatabase& builtin_database() {
  static const BuiltinDatabase* db = [] {
    auto* out = new BuiltinDatabase;  // never freed: lives until exit
    Reader in(embedded::tzdb_bin());
    if (in.take(8) != "TAVTZDB1") Reader::fail();
    out->release = in.take(in.u32());
    std::vector<std::string_view> blobs(in.u32());
    for (auto& blob : blobs) blob = in.take(in.u32());
    const std::uint32_t count = in.u32();
    out->names.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string_view name = in.take(in.u16());
      const std::uint32_t index = in.u32();
      if (index >= blobs.size()) Reader::fail();
      out->names.push_back(name);
      out->data.emplace(name, blobs[index]);
    }
    if (!in.done() || !std::is_sorted(out->names.begin(), out->names.end())) Reader::fail();
    return out;
  }();
  return *db;
}

class EmbeddedZoneSource final : public cctz::ZoneInfoSource {
 public:
  EmbeddedZoneSource(std::string_view data, std::string_view release)
      : data_(data), release_(release) {}

  std::size_t Read(void* ptr, std::size_t size) override {
    const std::size_t n = std::min(size, data_.size() - pos_);
    std::memcpy(ptr, data_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  int Skip(std::size_t offset) override {
    if (offset > data_.size() - pos_) return -1;
    pos_ += offset;
    return 0;
  }
  std::string Version() const override { return std::string(release_); }

 private:
  std::string_view data_;
  std::string_view release_;
  std::size_t pos_ = 0;
};

// ---- the choice -------------------------------------------------------------

using SystemSource = std::function<std::unique_ptr<cctz::ZoneInfoSource>(const std::string& name)>;

std::atomic<int> g_choice{-1};  // -1 while undecided, else a ZoneDatabase

std::unique_ptr<cctz::ZoneInfoSource> serve_zone(const std::string& name,
                                                 const SystemSource& system) {
  if (name == kProbeName) return system(std::string(kTestZone));
  std::string_view id = name;
  const bool builtin_only = id.starts_with(kBuiltinPrefix);
  if (builtin_only) id.remove_prefix(kBuiltinPrefix.size());
  // Names that are not plain IANA identifiers (paths, "file:" sources,
  // "localtime") would make the library read arbitrary files.
  if (!is_safe_zone_id(id)) return nullptr;
  if (!builtin_only && zone_database() == ZoneDatabase::system) {
    if (auto source = system(name)) return source;
    // A system copy older than ours lacks the newest zones, which the city
    // table may offer: a saved city in such a zone must still resolve on
    // the next start.
  }
  std::optional<std::string_view> data = builtin_zone_data(id);
  if (!data) return nullptr;
  return std::make_unique<EmbeddedZoneSource>(*data, builtin_zone_release());
}

}  // namespace

ZoneDatabase zone_database() {
  static std::once_flag once;
  std::call_once(once, [] {
    absl::TimeZone probe;
    const bool system_works = absl::LoadTimeZone(std::string(kProbeName), &probe);
    g_choice.store(static_cast<int>(system_works ? ZoneDatabase::system : ZoneDatabase::builtin),
                   std::memory_order_release);
  });
  return static_cast<ZoneDatabase>(g_choice.load(std::memory_order_acquire));
}

std::optional<ZoneDatabase> zone_database_if_chosen() {
  const int choice = g_choice.load(std::memory_order_acquire);
  if (choice < 0) return std::nullopt;
  return static_cast<ZoneDatabase>(choice);
}

bool is_safe_zone_id(std::string_view id) {
  if (id.empty() || id.size() > 255 || id.front() == '/') return false;
  // Names the date-time library answers itself or maps to the local zone.
  if (id == "localtime" || id == "UTC0") return false;
  std::size_t segment_start = 0;
  for (std::size_t i = 0; i <= id.size(); ++i) {
    if (i == id.size() || id[i] == '/') {
      const std::string_view segment = id.substr(segment_start, i - segment_start);
      if (segment.empty() || segment == "." || segment == "..") return false;
      segment_start = i + 1;
      continue;
    }
    const char c = id[i];
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '+';
    if (!allowed) return false;
  }
  return true;
}

std::optional<std::string_view> builtin_zone_data(std::string_view id) {
  const BuiltinDatabase& db = builtin_database();
  auto it = db.data.find(id);
  if (it == db.data.end()) return std::nullopt;
  return it->second;
}

std::string builtin_source_name(std::string_view id) {
  std::string name(kBuiltinPrefix);
  name += id;
  return name;
}

const std::vector<std::string_view>& builtin_zone_names() { return builtin_database().names; }

std::string_view builtin_zone_release() { return builtin_database().release; }

std::string_view zone_name_from_link_target(std::string_view target) {
  constexpr std::string_view kFolder = "zoneinfo/";
  std::size_t pos = target.find(kFolder);
  while (pos != std::string_view::npos && pos != 0 && target[pos - 1] != '/') {
    pos = target.find(kFolder, pos + 1);
  }
  if (pos == std::string_view::npos) return {};
  std::string_view name = target.substr(pos + kFolder.size());
  // Debian's "posix/" folder holds the same zones under the same names.
  if (name.substr(0, 6) == "posix/") name.remove_prefix(6);
  return name;
}

}  // namespace tav

// The library asks this factory for every zone it loads; it is the one door
// through which zone data enters the program.
namespace absl {
ABSL_NAMESPACE_BEGIN
namespace time_internal {
namespace cctz_extension {
ZoneInfoSourceFactory zone_info_source_factory = tav::serve_zone;
}  // namespace cctz_extension
}  // namespace time_internal
ABSL_NAMESPACE_END
}  // namespace absl

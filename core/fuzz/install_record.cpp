// The install record on arbitrary bytes. An accepted record keeps its stored
// identifier exactly; anything else gives a fresh random one and no previous
// version. The text written for an identifier reads back as that identifier.
#include <string>

#include "install_record.hpp"
#include "targets.hpp"

namespace tav::fuzz {
namespace {

bool is_fresh_id(std::string_view id) {
  if (id.size() != 36 || id[14] != '4') return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

void install_record(std::string_view input) {
  const InstallRecord record = parse_install_record(input);
  require(is_accepted_uuid(record.distinct_id));
  // A stored id comes back each time; a rejected record gets a new one each time.
  const bool accepted = parse_install_record(input).distinct_id == record.distinct_id;
  if (!accepted) require(is_fresh_id(record.distinct_id) && !record.previous_version);
  const InstallRecord again = parse_install_record(install_record_text(record.distinct_id));
  require(again.distinct_id == record.distinct_id);
  require(again.previous_version == std::optional<std::string>(TAV_VERSION));
  // The id check alone, on the raw bytes.
  (void)is_accepted_uuid(input.substr(0, 48));
}

}  // namespace tav::fuzz

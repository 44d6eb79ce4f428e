// The state file reader on arbitrary bytes. Whatever it accepts must survive
// a save and a reload unchanged, through the real file as well as in memory.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "state/state.hpp"
#include "targets.hpp"

namespace tav::fuzz {
namespace {

// A private folder for the saved files, removed when the process ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tav-fuzz-XXXXXX").string();
    require(::mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

void state_file(std::string_view input) {
  const std::optional<AppState> state = parse_state(input);
  if (!state) return;
  require(state->cities.empty() ? state->home == 0 : state->home < state->cities.size());

  const std::string text = serialize_state(*state);
  const std::optional<AppState> again = parse_state(text);
  require(again && *again == *state);
  require(serialize_state(*again) == text);

  static const ScratchFolder folder;
  const std::filesystem::path path = folder.path() / "state.json";
  require(!save_state(*state, path));
  const std::optional<AppState> loaded = load_state(path);
  require(loaded && *loaded == *state);
}

}  // namespace tav::fuzz

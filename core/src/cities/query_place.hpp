#pragma once
// A place as city search hands it to the time-query parser and the engine.
#include <optional>
#include <string>

namespace tav {

struct QueryPlace {
  std::string name;
  std::string zone;
  std::optional<std::string> country;  // absent for places made from a zone alone
};

}  // namespace tav

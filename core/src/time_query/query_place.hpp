#pragma once
// A place as the time-query parser and the engine see it.
#include <optional>
#include <string>

namespace tav {

struct QueryPlace {
  std::string name;
  std::string zone;
  std::optional<std::string> country;  // absent for places made from a zone alone
};

}  // namespace tav
